// The loopback broker's web service: HTTPS on 127.0.0.1 with the sim's
// certificate, one request per connection, polled from the sim's loop. It
// serves the cloud's speed probe, init, new and system profiles, catalogue,
// broker list, disclaimer, demo account, the done-trade report of the trades
// the trade server booked with the orders marked as reported to their
// clients (markedTrade), and the client information page, plus a few plain paths for
// HTTP client tests. Each path can be switched to answer slowly, with an HTTP
// error, with an empty body, with text that is not JSON, or with a text of
// the test's choosing.
#pragma once

#include "base/os/Uniquefd.h"
#include "sim/Simaccount.h"
#include "sim/Simchart.h"
#include "sim/Simdata.h"
#include "sim/Simwebdesktop.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qm::sim {

// The ten characters the cloud's probe path answers.
constexpr const char* kSimProbeToken = "QMSPEED-OK";

struct SimWebOptions {
    uint16_t port = 0; // 0: a port the system chooses
    std::string certFile;
    std::string keyFile;
    // What the profiles hand out.
    std::string systemId = "SIM";
    std::string tradeHost; // "127.0.0.1:P", the system profile's login host
    // The broker's other trading systems, listed after this one in the
    // system profile so that a switch finds their trade servers.
    struct OtherSystem {
        std::string systemId;
        std::string tradeHost; // "127.0.0.1:P"
    };
    std::vector<OtherSystem> otherSystems;
    std::string priceHost; // "127.0.0.1", with priceport for the price-side groups
    uint16_t pricePort = 0;
    // Whose bars and ticks the chart data paths (below "/chart") answer.
    std::map<std::string, SimProduct> products;
    // The navigation pages (path "/vqnavigation.php"): the automatic answer,
    // and the manual one for "manualnav=1" (see Simnav.h).
    std::string navigationAnswer;
    std::string manualNavAnswer;
    // The account the demo service (a POST to "/demo" or
    // ".../apiDemoAccount/demo/login") hands out for a trial login on
    // `tradeHost`; the service answers "no demo account" while it is empty.
    std::string demoUserId;
    std::string demoPassword;
    // How the classic chart's answers go wrong, when they do.
    SimClassicFault classicChartFault = SimClassicFault::None;
    // The accounts whose trades each user's done-trade report lists.
    std::map<std::string, std::vector<std::string>> userAccounts;
    // A certificate and key for another host name, from the authority that
    // signed `certFile`: what connections see while the host-name switch is
    // on. Empty: the service has no such switch.
    std::string otherNameCertFile;
    std::string otherNameKeyFile;
};

enum class SimWebFault {
    None,
    Slow,     // the normal answer after `delayMs`
    Status,   // the HTTP status `status` with a short body
    Empty,    // 200 with no body
    BadJson,  // 200 with a body that is not JSON
    Text,     // 200 with `text`
    Short,    // 200 with `text`, its length announced twice over, then closed
    OtherCid, // 200 with the catalogue node answer of another node than asked
};

struct SimWebSwitch {
    SimWebFault fault = SimWebFault::None;
    int delayMs = 0;
    int status = 500;
    std::string text;
};

inline SimWebSwitch SlowAnswer(int delayMs)
{
    SimWebSwitch s;
    s.fault = SimWebFault::Slow;
    s.delayMs = delayMs;
    return s;
}
inline SimWebSwitch StatusAnswer(int status)
{
    SimWebSwitch s;
    s.fault = SimWebFault::Status;
    s.status = status;
    return s;
}
inline SimWebSwitch TextAnswer(std::string text)
{
    SimWebSwitch s;
    s.fault = SimWebFault::Text;
    s.text = std::move(text);
    return s;
}
inline SimWebSwitch FaultAnswer(SimWebFault fault)
{
    SimWebSwitch s;
    s.fault = fault;
    return s;
}

// A success without data, plain JSON whose first key is "data" (so the
// terminal reads it without deciphering).
constexpr const char* kSimNoDataAnswer = R"({"data":[],"resultCode":0,"resultMsg":"SUCCESS"})";

// The service's own refusal: {"result_code":code,"result_msg":message}.
SimWebSwitch RefusalAnswer(int32_t code, const std::string& message);

struct SimWebRequest {
    std::string method;
    std::string path;
    std::string query;
    std::string contentType;
    std::string body;
};

class SimWebServer {
  public:
    SimWebServer();
    ~SimWebServer();
    SimWebServer(const SimWebServer&) = delete;
    SimWebServer& operator=(const SimWebServer&) = delete;

    // Listens on 127.0.0.1. Empty on success, else why it could not.
    std::string Start(const SimWebOptions& options);
    // Accepts, reads, answers; never waits.
    void Poll();
    // Sleeps until a socket needs the server, a slow answer falls due or
    // `wakeFd` (when not -1) becomes readable.
    void WaitForWork(int wakeFd);

    uint16_t Port() const { return port_; }
    // "https://127.0.0.1:P"
    std::string Base() const;

    // A switch for one path (without query), e.g. "/c2/vqmpserver/testspeed.php".
    void SetSwitch(const std::string& path, const SimWebSwitch& value) { switches_[path] = value; }
    void ClearSwitches() { switches_.clear(); }
    // A switch set from another thread (the sim's command file), taken at
    // the next poll; no value answers the path as usual again.
    void QueueSwitch(const std::string& path, std::optional<SimWebSwitch> value);
    // While on, new connections see a certificate of the server's own that
    // no one the terminal trusts has signed; taken at the next poll.
    void QueueUntrusted(bool on);
    // While on, new connections see the certificate for another host name
    // (taken at the next poll); false when the service was given none.
    bool QueueOtherName(bool on);
    // What the blotter download page ("/load_tradeblotter.php") zips; set
    // from the sim's loop while this server runs on its own thread.
    void SetBlotterPage(std::string text);
    // The done trades of each account the clear-trade page ("/load_cleartrade.php")
    // answers; set from the sim's loop as the blotter page is.
    void SetClearTrades(std::map<std::string, std::vector<SimTrade>> trades);
    const std::vector<SimWebRequest>& Received() const { return received_; }

  private:
    struct Connection;
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string location;
        bool cutShort = false;
    };

    void TakeQueued();
    void Accept();
    void Step(Connection& connection);
    bool ReadRequest(Connection& connection);
    Answer Route(const SimWebRequest& request) const;
    Answer Normal(const SimWebRequest& request) const;
    Answer ClearTradePage(const SimWebRequest& request) const;
    Answer DoneTradeReport(const SimWebRequest& request) const;
    Answer MarkTrades(const SimWebRequest& request) const;
    void Queue(Connection& connection, const Answer& answer);

    SimWebOptions options_;
    os::UniqueFd listenFd_;
    uint16_t port_ = 0;
    struct CtxFree {
        void operator()(void* ctx) const;
    };
    std::unique_ptr<void, CtxFree> ctx_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::map<std::string, SimWebSwitch> switches_;
    std::unique_ptr<void, CtxFree> untrustedCtx_;
    bool untrusted_ = false;
    std::unique_ptr<void, CtxFree> otherNameCtx_;
    bool otherName_ = false;
    std::optional<bool> queuedOtherName_;
    std::mutex queuedMutex_;
    std::vector<std::pair<std::string, std::optional<SimWebSwitch>>> queuedSwitches_;
    std::optional<bool> queuedUntrusted_;
    mutable std::mutex blotterPageMutex_;
    std::string blotterPage_;
    mutable std::mutex clearTradesMutex_;
    std::map<std::string, std::vector<SimTrade>> clearTrades_;
    // The orders (account, order number) marked as reported, and the log
    // number each listed trade (account, trade number) keeps.
    mutable std::set<std::pair<std::string, int32_t>> markedOrders_;
    mutable std::map<std::pair<std::string, int64_t>, int32_t> logNumbers_;
    // Kept by the desktop page's saves, answered by its loads.
    mutable SimWebDesktops desktops_;
    std::vector<SimWebRequest> received_;
};

} // namespace qm::sim
