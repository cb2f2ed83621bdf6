// The live prices of one product, handed as text lines to an outside chart
// program on this machine. The terminal starts that program, connects to it
// on 127.0.0.1 port 8888 and writes one line per value: a snapshot of the
// product's quote whenever it changes, and every trade as it arrives. It
// reads nothing back. The peer is not authenticated: the chart program's
// protocol has no such step, and what it receives is only the market prices
// of one product, sent to the loopback address and never to a name that a
// lookup could turn elsewhere.
//
// One feed exists per process, made by the start-up list and freed by the
// shut-down list (ChartFeedService). Everything runs on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/seam/Seam.h"
#include "core/Kvtsockcli.h"

struct TProduct;
struct TTickerData;

// Field ids of the lines.
enum : int32_t {
    kFeedLast = 133,
    kFeedBid = 129,
    kFeedAsk = 130,
    kFeedHigh = 144,
    kFeedLow = 145,
    kFeedOpen = 154,
    kFeedClose = 153,
    kFeedQty = 190,
};
constexpr uint16_t kChartProgramPort = 8888;
constexpr const char* kChartProgramName = "vezuz-er.exe";

// The snapshot lines of a quote under `symbol` (16 characters at most,
// ending at its first zero byte): each value only when present.
std::string FeedSnapshotLines(const char* symbol, const TProduct& quote);
// The trade lines: the price unless it is 0, then the quantity unless it is 0.
std::string FeedTradeLines(const char* symbol, const TTickerData& trade);

// The connection to the chart program: a raw byte stream without heartbeats,
// whose received bytes are dropped; its events go to the Debug window.
class TCacLink : public KvtSockCli {
  public:
    TCacLink();
};

// What the feed needs from outside: its subscriptions, where the chart
// program is and how it starts. Tests record them.
struct TChartFeedPorts {
    std::function<void(const char* product)> subscribe;
    std::function<void(const char* product)> release;
    // The chart program's absolute path.
    std::function<std::string()> programPath;
    // 0 when started; else -1 with the reason in `error`.
    std::function<int(const std::string& path, std::string& error)> startProgram;
    uint16_t port = kChartProgramPort;
};

class TChartFeed {
  public:
    explicit TChartFeed(TChartFeedPorts ports);
    ~TChartFeed();
    TChartFeed(const TChartFeed&) = delete;
    TChartFeed& operator=(const TChartFeed&) = delete;

    // The price windows' "ZADoriz Uvoro": the feed on for the product under
    // its own code, the program started and connected.
    void StartChartProgram(const char* product);
    // Moves the subscription from the old product to the new one while it is held.
    void SetChartSymbol(const char* symbol, const char* product);
    void RunChartProgram();
    // Wants the connection and subscribes the product, once however often it runs.
    void ConnectChartProgram();
    // Drops the connection and the subscription, whatever FeedEnabled says.
    void DisconnectChartProgram();

    // One poll of the link: connection progress, writing, reconnect.
    void Poll();
    // The data-change step: the snapshot lines when the product's quote changed.
    void SendSnapshot();
    // Every live trade, before any window sees it.
    void OnTicker(const TTickerData& trade);

    bool FeedEnabled() const { return enabled_; }
    void SetFeedEnabled(bool on) { enabled_ = on; }
    bool FeedConnected() const { return connected_; }
    std::string Symbol() const;
    std::string Product() const;
    TCacLink& Link() { return link_; }

  private:
    void SubscribeFeedProduct();
    void ReleaseFeedProduct();
    // Lines go only to a connected link: while it is down they are dropped,
    // so nothing piles up for a program that may never come back.
    void SendFeedLine(const std::string& text);

    TChartFeedPorts ports_;
    TCacLink link_;
    bool enabled_ = false;
    bool connected_ = false;
    bool linkWanted_ = false;
    bool subscribed_ = false;
    char symbol_[16] = {};
    char product_[16] = {};
};

// The feed's subscriptions as the program takes them: the product's full
// price (kind 5) and its trades.
void SubscribeFeedQuotes(const char* product);
void ReleaseFeedQuotes(const char* product);

// The program's feed, made at start-up and freed at shut-down.
class TChartFeedService {
  public:
    virtual ~TChartFeedService() = default;
    virtual TChartFeed* Feed() { return nullptr; }
    virtual void MakeFeed() {}
    virtual void FreeFeed() {}
    // The main poll's step: the link, and the ends of the programs started.
    virtual void Poll() {}
};
inline qm::Seam<TChartFeedService> ChartFeedService{"ChartFeedService"};

// Null before the start-up list and after the shut-down list.
TChartFeed* ChartFeed();
// The chart program's path: the absolute path in the settings (root key,
// section "ChartApi", value "ProgramPath"), or the program folder's "vezuz-er.exe".
std::string ChartProgramPath();
