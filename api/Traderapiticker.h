// The ticker port of the Trader API: a local client subscribes products one
// by one and receives their ticks while the terminal is logged in. The list
// of up to 20 products belongs to the port, not to a connection: a client
// that comes back finds its subscriptions in place. Each subscription also
// holds the product's ticker in the terminal's price links.
//
// Unlike every other push of the Trader API, the ticks carry kind 3 on the
// wire; clients rely on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/Textapimsg.h"
#include "links/Clientlog.h"

// The terminal's ticker subscriptions as the port takes and drops them.
struct TApiTickerFeed {
    std::function<void(const char* code)> subscribe;
    std::function<void(const char* code)> release;
};

// A subscribed product.
struct TAPITickerUpdData {
    char productCode[16];
};

class TTraderAPITickerSvr {
  public:
    using TSend = std::function<int32_t(int sock, const char* bytes, int32_t length)>;
    using TLog = std::function<void(const std::string& line)>;

    static constexpr size_t kListCapacity = 20;

    TTraderAPITickerSvr(TApiTickerFeed feed, TSend send, TLog log);

    void SetLocalOnly(bool on) { localOnly_ = on; }
    // A peer not on this machine while Local Only is on is refused (false:
    // the owner closes it).
    bool OnAccepted(int sock, uint32_t peerAddress);
    void OnClosed(int sock);
    int32_t OnReceived(int sock, const char* bytes, int32_t length);

    // A new tick of the terminal: -1 when there is no client, 1 when the
    // port does not pass it on, else the send result. `loggedIn`: the
    // terminal's user is logged in.
    int32_t Push(const TTickerData& tick, bool loggedIn);

    int TickerClient() const { return tickerClient_; }
    bool AllTypes() const { return allTypes_; }
    const std::vector<TAPITickerUpdData>& Subscriptions() const { return list_; }

  private:
    int HandleLine(int sock, int32_t id, TTextAPIMsg& line);
    // 0 taken, 1 already there, 2 list full.
    int32_t Add(const char* code);
    // 0 removed, 1 not there.
    int32_t Remove(const char* code);
    bool Subscribed(const char* code) const;
    void Send(int sock, TTextAPIMsg& msg);
    void Log(const std::string& line) const;

    TApiTickerFeed feed_;
    TSend send_;
    TLog log_;
    bool localOnly_ = true;
    int tickerClient_ = -1;
    bool allTypes_ = false;
    std::vector<TAPITickerUpdData> list_;
    char buffer_[TTextAPIMsg::kWriteBufferSize] = {};
};

// The tick as the port sends it: 5102 (types 1 and 20 only) or, with all
// types on, 5103 with the ticker type.
void WriteTickerPush(TTextAPIMsg& msg, const TTickerData& tick, bool allTypes);
