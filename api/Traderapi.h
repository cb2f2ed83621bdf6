// The Trader API module: the order port's socket server, start and stop
// with the rights that let it listen, the main-loop poll, the settings and
// the Trader API log (the control window's memo and a weekly ring of seven
// log files in the data folder).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api/Traderapiprc.h"
#include "api/Traderapisvr.h"
#include "api/Traderapiticker.h"
#include "base/seam/Seam.h"
#include "core/Kvtsocksvr.h"

// Rights that let a port listen.
constexpr int kRightApiOrders = 97;
constexpr int kRightApiPrices = 98;

constexpr uint16_t kDefaultOrderPort = 8092;
constexpr uint16_t kDefaultPricePort = 8093;
constexpr uint16_t kDefaultTickerPort = 8098;

struct TTraderApiSettings {
    bool autoStart = false;
    bool autoLoadOrder = false;
    // On unless the user turns it off: the ports listen on 127.0.0.1 only.
    bool localOnly = true;
    uint16_t orderPort = kDefaultOrderPort;
    uint16_t pricePort = kDefaultPricePort;
    uint16_t tickerPort = kDefaultTickerPort;
};

class TTraderApiModule {
  public:
    // Without a price store the price port serves nothing; without a feed
    // the ticker port subscribes nothing in the terminal.
    explicit TTraderApiModule(TTraderApiCore& core, TApiPriceStore* prices = nullptr,
                              TApiTickerFeed tickers = {});
    ~TTraderApiModule();
    TTraderApiModule(const TTraderApiModule&) = delete;
    TTraderApiModule& operator=(const TTraderApiModule&) = delete;

    TTraderApiSettings& Settings() { return settings_; }
    TTraderAPISvr& OrderPort() { return orderPort_; }
    TTraderAPIPrcSvr& PricePort() { return pricePort_; }
    TTraderAPITickerSvr& TickerPort() { return tickerPort_; }
    bool Started() const { return orderPort_.State().started; }
    // The ports the servers listen on (the ones the system chose for 0).
    uint16_t OrderListenPort() const { return server_.ListenPort(); }
    uint16_t PriceListenPort() const { return priceServer_.ListenPort(); }
    uint16_t TickerListenPort() const { return tickerServer_.ListenPort(); }

    // Listens where its right (or the test menu) allows: 0, or the listen error.
    int32_t Start();
    void Stop();
    // At the main window's first show, with Auto Start on: listens before
    // anyone is logged in; the login then closes a port its user may not run.
    void AutoStart();
    // After each user login: a port started without its right stops.
    void CheckRights();
    void Poll();
    // The data-change poll's turn while started: the price port marks what
    // changed and sends what is due.
    void PushPrices();
    // A new tick of the terminal, passed on while started and logged in.
    void PushTicker(const TTickerData& tick);

    // "Show API Messages" and "Auto Start", kept under the root key.
    void LoadRootSettings();
    void SaveRootSettings() const;

    // A line of the Trader API log with the user prefix.
    void Log(const std::string& text);
    // A line as the control window writes it: the memo and the day's file.
    void WriteLine(const std::string& text);
    // The control window's memo; unset while it has none.
    void SetMemo(std::function<void(const std::string& line)> memo) { memo_ = std::move(memo); }
    // The log file of a weekday (0 Sunday) in the data folder.
    static std::string LogFilePath(int weekday);

  private:
    // The three servers in their start order: order, price, ticker.
    struct TApiServer {
        TApiServer(int right, const char* name, const char* debugTag)
            : right(right), name(name), debugTag(debugTag)
        {
        }
        KvtSockSvr socket{1};
        int right;
        const char* name;     // of the log lines
        const char* debugTag; // of the debug lines
        // The client left lines in the receive buffer for the next poll.
        int moreLinesSock = -1;
        // Tells the port a client is gone.
        std::function<void(int sock)> closed;
    };

    bool MayRun(const TApiServer& server) const;
    bool Polled(const TApiServer& server) const;
    int32_t Listen(TApiServer& server);
    static void Close(TApiServer& server);
    static bool Open(const TApiServer& server);
    const char* ListenAddress(const TApiServer& server) const;
    void ApplyLocalOnly();
    void MarkStarted();
    template <class Port> void InstallSocketEvents(TApiServer& server, Port& port);

    TTraderApiCore& core_;
    TTraderApiSettings settings_;
    TApiServer orders_{kRightApiOrders, "Order", "APISvr"};
    TApiServer prices_{kRightApiPrices, "Price", "APIPrc"};
    TApiServer tickers_{kRightApiPrices, "Ticker", "APITickerSvr"};
    KvtSockSvr& server_ = orders_.socket;
    KvtSockSvr& priceServer_ = prices_.socket;
    KvtSockSvr& tickerServer_ = tickers_.socket;
    TTraderAPISvr orderPort_;
    // The store of a module given none.
    std::unique_ptr<TApiPriceStore> noPrices_;
    TTraderAPIPrcSvr pricePort_;
    TTraderAPITickerSvr tickerPort_;
    std::function<void(const std::string&)> memo_;
};

// A port typed by the user: an optional sign and fewer than ten digits,
// naming a port from 1 to 65535; -1 otherwise.
int32_t ParseApiPortText(const std::string& text);

// The local weekday of today, 0 Sunday.
int TodayWeekday();

// The program's module, for the main loop's steps, the login hooks and the
// control window: the installation that owns it answers; null before the
// start-up list made it and after the shut-down list freed it.
class TTraderApiService {
  public:
    virtual ~TTraderApiService() = default;
    virtual TTraderApiModule* Module() { return nullptr; }
    // The start-up list makes the module, the shut-down list frees it.
    virtual void MakeModule() {}
    virtual void FreeModule() {}
};
extern qm::Seam<TTraderApiService> TraderApiService;

TTraderApiModule* TraderApiModule();
