// quelmont-sim: the loopback broker for the integration tests and the demo.
//
//   quelmont-sim --data FILE [--trade-port N] [--web-port N] (--cert PEM --key PEM | --plain)
//                [--price-port N] [--long-price-port N] [--info-port N]
//                [--price-hosts 1|2] [--price-dead-host 0|1] [--price-rate N] [--price-seed N]
//                [--price-fault out-of-order|legacy-depth|text-frames|keyless]... [--price-refuse CODE]
//                [--commands FILE]
//                [--second-data FILE] [--fault COMMAND]...
//                [--ctp-trade-port N] [--ctp-md-port N] [--ctp-price-rate N]
//                [--other-name-cert PEM --other-name-key PEM]
//
// Binds 127.0.0.1 only. Once listening it prints one line that scripts can
// parse, e.g. "quelmont-sim listening trade=127.0.0.1:40123 tls=on
// price=127.0.0.1:40124 long_price=127.0.0.1:40125 information=127.0.0.1:40126",
// and runs until SIGINT or SIGTERM. With --web-port the broker's web services
// answer on that port too (HTTPS with the same certificate), on a thread of
// their own, and the line ends with " web=127.0.0.1:P". The trade server hands
// the price servers' addresses out; with --price-hosts 2 each price slot has
// two servers (the first port as given, the second ephemeral); with
// --price-dead-host 1 each slot's list starts with a host that is down. The
// web service answers the navigation pages (web links 20 and 21) with the
// price-side hosts and two server groups of them. --price-rate is
// the steps per second of the market's walk (at most 5000), which every
// price server streams. The price servers speak TLS with the trade server's
// certificate (plain with --plain); --price-fault keyless lets a login
// without the login key in, as a broker that allows plain price links does.
// --price-refuse CODE refuses every subscription of that known product with
// "No permission", as a server refuses a product the user may not see.
// The margin-check and trade-blotter servers listen on ports of their own,
// handed out by the trade server and printed as " margin_check=127.0.0.1:P
// trade_blotter=127.0.0.1:Q"; SIGUSR1 makes the blotter server reset every
// terminal's blotter. With --commands, lines appended to FILE while the broker
// runs become pushes to every connected terminal (general messages, market
// states, business dates, rates, approval and quote requests) or act on the
// broker (a product's last price, and the faults: drop a server's
// connections, stop and start it, send garbage, slow its answers, refuse
// logins; see Simcommand.h). Each --fault is such a line, run once the first
// terminal is connected. One market per product is shared by every server:
// the price servers walk it at --price-rate steps a second from
// --price-seed, and the trade servers fill orders against it. Each refused
// message and each broken connection is logged once with the server's port.
// With --second-data the broker runs a second trading system: a trade server
// of its own with the users and accounts of that file, on its file's
// trade_port (0: ephemeral), handing out the same price servers. The web
// service's system profile lists it after the first, so a user whom both
// files give the two systems can switch between them; the line then names
// it as " second_trade=127.0.0.1:P".
// When the data file has a [ctp] part (or a --ctp port is given) the
// futures front listens too, its trade and market-data ports named as
// " ctp_trade=127.0.0.1:P ctp_md=127.0.0.1:Q"; --ctp-price-rate sets its
// depth records a second per instrument (the data's price_rate otherwise).
// Its faults are the command file's "ctp ..." lines.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <poll.h>

#include <memory>
#include <vector>

#include "core/Clock.h"
#include "sim/Pricesetup.h"
#include "sim/Simblotter.h"
#include "sim/Simcommand.h"
#include "sim/Simcontrol.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"
#include "sim/Simmargin.h"
#include "sim/Simnav.h"
#include "sim/Simserver.h"
#include "sim/Simweb.h"
#include "sim/Simwebpages.h"
#include "sim/Simwebtrades.h"

namespace {

std::atomic<bool> gStop{false}; // lock-free: safe in a signal handler and across threads
std::atomic<bool> gResetBlotter{false};
// Written by the signal handler so that the server's wait in poll ends.
int gWakeWrite = -1;
int gWebWakeWrite = -1;

void OnResetSignal(int)
{
    const int savedErrno = errno;
    gResetBlotter = true;
    [[maybe_unused]] ssize_t written = write(gWakeWrite, "r", 1);
    errno = savedErrno;
}

void OnSignal(int)
{
    const int savedErrno = errno;
    gStop = true;
    [[maybe_unused]] ssize_t written = write(gWakeWrite, "s", 1);
    if (gWebWakeWrite >= 0)
        written = write(gWebWakeWrite, "s", 1);
    errno = savedErrno;
}

int Usage(const char* problem)
{
    std::fprintf(
        stderr,
        "quelmont-sim: %s\n"
        "usage: quelmont-sim --data FILE [--trade-port N] [--web-port N] (--cert PEM --key PEM | --plain)\n"
        "       [--price-port N] [--long-price-port N] [--info-port N] [--price-hosts 1|2]\n"
        "       [--price-rate N] [--price-seed N]\n"
        "       [--price-fault out-of-order|legacy-depth|text-frames|keyless]\n"
        "       [--price-refuse CODE]\n"
        "       [--commands FILE] [--second-data FILE] [--fault COMMAND]...\n"
        "       [--ctp-trade-port N] [--ctp-md-port N] [--ctp-price-rate N]\n"
        "       [--classic-chart-fault bytes|status|lines|short]\n"
        "       [--ticker-query-fault empty|slow]\n"
        "       [--other-name-cert PEM --other-name-key PEM]\n",
        problem);
    return 2;
}

void SendCommands(qm::sim::SimCommandFile& commands, qm::sim::SimTradeServer& server,
                  qm::sim::SimMarginLogic& margin, qm::sim::SimControls& controls)
{
    std::vector<qm::sim::SimFrame> pushes;
    std::vector<std::string> errors;
    std::vector<qm::sim::SimMarginCall> calls;
    std::vector<qm::sim::SimControl> actions;
    std::vector<qm::sim::SimApproval> approvals;
    commands.Poll(pushes, errors, &calls, &actions, &approvals);
    // The broker keeps each request until an approver answers it.
    for (qm::sim::SimApproval& approval : approvals)
        server.Logic().Approvals().push_back(std::move(approval));
    for (const qm::sim::SimControl& action : actions) {
        if (const std::string error = controls.Apply(action); !error.empty())
            errors.push_back(action.verb + " " + action.target + ": " + error);
    }
    using Verb = qm::sim::SimMarginCall::Verb;
    for (const qm::sim::SimMarginCall& call : calls) {
        if (call.verb == Verb::Uncomputed)
            margin.HoldUncomputed(call.account, !call.lift);
        else if (call.verb == Verb::Equity && call.lift)
            margin.ClearEquity(call.account);
        else if (call.verb == Verb::Equity)
            margin.SetEquity(call.account, call.level);
        else if (call.lift)
            margin.LiftCall(call.account);
        else
            margin.PutUnderCall(call.account, call.level);
    }
    for (const std::string& error : errors)
        std::fprintf(stderr, "quelmont-sim: command %s\n", error.c_str());
    for (const qm::sim::SimFrame& push : pushes)
        server.SendToAll(push.id, push.msgClass, push.body);
}

// The second system's trade server hands out the first one's price servers.
std::string StartSecondSystem(qm::sim::SimTradeServer& second, const qm::sim::SimServerOptions& options,
                              const qm::sim::SimTradeLogic& first)
{
    for (int code : {83, 87, 88}) {
        const auto found = first.Data().addresses.find(code);
        if (found != first.Data().addresses.end())
            second.Logic().SetAddresses(code, found->second);
    }
    return second.Start(options);
}

bool ParsePort(const char* text, uint16_t& port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dataPath;
    std::string commandPath;
    std::string secondDataPath;
    std::vector<std::string> faults;
    qm::sim::SimServerOptions options;
    bool portGiven = false;
    bool plain = false;
    bool web = false;
    uint16_t webPort = 0;
    qm::sim::SimPriceSetup prices;
    qm::sim::SimCtpOptions ctpOptions;
    bool ctpPortGiven = false;
    qm::sim::SimClassicFault classicFault = qm::sim::SimClassicFault::None;
    std::string tickerQueryFault;
    std::string otherNameCert, otherNameKey;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--plain") {
            plain = true;
        } else if (flag == "--data" && hasValue) {
            dataPath = argv[++i];
        } else if (flag == "--second-data" && hasValue) {
            secondDataPath = argv[++i];
        } else if (flag == "--commands" && hasValue) {
            commandPath = argv[++i];
        } else if (flag == "--fault" && hasValue) {
            faults.emplace_back(argv[++i]);
        } else if (flag == "--cert" && hasValue) {
            options.certFile = argv[++i];
        } else if (flag == "--key" && hasValue) {
            options.keyFile = argv[++i];
        } else if (flag == "--other-name-cert" && hasValue) {
            otherNameCert = argv[++i];
        } else if (flag == "--other-name-key" && hasValue) {
            otherNameKey = argv[++i];
        } else if (flag == "--classic-chart-fault" && hasValue) {
            if (!qm::sim::ParseClassicFault(argv[++i], classicFault))
                return Usage("--classic-chart-fault takes bytes, status, lines or short");
        } else if (flag == "--ticker-query-fault" && hasValue) {
            tickerQueryFault = argv[++i];
            if (tickerQueryFault != "empty" && tickerQueryFault != "slow")
                return Usage("--ticker-query-fault takes empty or slow");
        } else if (flag == "--web-port" && hasValue) {
            if (!ParsePort(argv[++i], webPort))
                return Usage("--web-port takes 0-65535");
            web = true;
        } else if ((flag == "--ctp-trade-port" || flag == "--ctp-md-port") && hasValue) {
            if (!ParsePort(argv[++i], flag == "--ctp-md-port" ? ctpOptions.mdPort : ctpOptions.tradePort))
                return Usage((flag + " takes 0-65535").c_str());
            ctpPortGiven = true;
        } else if (flag == "--ctp-price-rate" && hasValue) {
            char* end = nullptr;
            const long rate = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || rate < 0 || rate > 1000)
                return Usage("--ctp-price-rate takes 0-1000");
            ctpOptions.priceRate = static_cast<int>(rate);
        } else if (flag == "--trade-port" && hasValue) {
            if (!ParsePort(argv[++i], options.port))
                return Usage("--trade-port takes 0-65535");
            portGiven = true;
        } else if (const std::string problem =
                       qm::sim::ParsePriceFlag(flag, hasValue ? argv[i + 1] : nullptr, prices);
                   problem != "not a price flag") {
            if (!problem.empty())
                return Usage(problem.c_str());
            ++i;
        } else {
            return Usage(("unknown or incomplete option " + flag).c_str());
        }
    }
    if (dataPath.empty())
        return Usage("--data is required");
    if (plain && (!options.certFile.empty() || !options.keyFile.empty()))
        return Usage("--plain takes no certificate");
    options.tls = !plain;
    if (web && plain)
        return Usage("--web-port needs a certificate");
    if (otherNameCert.empty() != otherNameKey.empty())
        return Usage("--other-name-cert and --other-name-key go together");

    qm::sim::SimData data;
    const std::string error = qm::sim::LoadSimData(dataPath, data);
    if (!error.empty()) {
        std::fprintf(stderr, "quelmont-sim: %s\n", error.c_str());
        return 2;
    }
    if (!portGiven)
        options.port = data.tradePort;
    qm::sim::SimData secondData;
    if (!secondDataPath.empty()) {
        if (const std::string secondError = qm::sim::LoadSimData(secondDataPath, secondData);
            !secondError.empty()) {
            std::fprintf(stderr, "quelmont-sim: %s\n", secondError.c_str());
            return 2;
        }
    }

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("quelmont-sim: pipe");
        return 1;
    }
    gWakeWrite = wake[1];
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnResetSignal);
    qm::sim::SimTradeServer server(data);
    const std::string startError = server.Start(options);
    if (!startError.empty()) {
        std::fprintf(stderr, "quelmont-sim: %s\n", startError.c_str());
        return 1;
    }
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> priceServers;
    prices.listener = options; // the price servers speak TLS as the trade server does
    const std::string priceError = qm::sim::StartPriceServers(data, prices, server.Logic(), priceServers);
    if (!priceError.empty()) {
        std::fprintf(stderr, "quelmont-sim: %s\n", priceError.c_str());
        return 1;
    }
    qm::sim::SimServerOptions dealerOptions = options;
    dealerOptions.port = 0;
    qm::sim::SimMarginServer marginServer(server.Logic());
    qm::sim::SimBlotterServer blotterServer(server.Logic());
    for (const std::string& error : {marginServer.Start(dealerOptions), blotterServer.Start(dealerOptions)}) {
        if (!error.empty()) {
            std::fprintf(stderr, "quelmont-sim: dealer server: %s\n", error.c_str());
            return 1;
        }
    }
    server.Logic().SetAddresses(85, {{"127.0.0.1", marginServer.Port()}});
    server.Logic().SetAddresses(89, {{"127.0.0.1", blotterServer.Port()}});
    std::unique_ptr<qm::sim::SimTradeServer> secondServer;
    if (!secondDataPath.empty()) {
        // The second system trades on the same market.
        server.Logic().Market().AddProducts(secondData);
        secondServer = std::make_unique<qm::sim::SimTradeServer>(secondData, &server.Logic().Market());
        qm::sim::SimServerOptions secondOptions = options;
        secondOptions.port = secondData.tradePort;
        if (const std::string secondError = StartSecondSystem(*secondServer, secondOptions, server.Logic());
            !secondError.empty()) {
            std::fprintf(stderr, "quelmont-sim: second system: %s\n", secondError.c_str());
            return 1;
        }
    }
    std::unique_ptr<qm::sim::SimCtpFront> ctpFront;
    if (ctpPortGiven || !data.ctp.users.empty()) {
        ctpFront = std::make_unique<qm::sim::SimCtpFront>(data.ctp);
        if (const std::string ctpError = ctpFront->Start(ctpOptions); !ctpError.empty()) {
            std::fprintf(stderr, "quelmont-sim: %s\n", ctpError.c_str());
            return 1;
        }
    }
    qm::sim::SimWebServer webServer;
    std::thread webThread;
    if (web) {
        qm::sim::SimWebOptions webOptions;
        webOptions.port = webPort;
        webOptions.certFile = options.certFile;
        webOptions.keyFile = options.keyFile;
        webOptions.otherNameCertFile = otherNameCert;
        webOptions.otherNameKeyFile = otherNameKey;
        webOptions.systemId = data.systemId;
        webOptions.tradeHost = "127.0.0.1:" + std::to_string(server.Port());
        if (secondServer)
            webOptions.otherSystems.push_back(
                {secondData.systemId, "127.0.0.1:" + std::to_string(secondServer->Port())});
        webOptions.priceHost = "127.0.0.1";
        webOptions.pricePort = priceServers.front()->Port();
        webOptions.products = data.products;
        webOptions.classicChartFault = classicFault;
        // The trial login hands out the demo data's plain client user.
        if (const auto demo = data.users.find("DEMO2"); demo != data.users.end()) {
            webOptions.demoUserId = demo->second.id;
            webOptions.demoPassword = demo->second.password;
        }
        for (const auto& [id, user] : data.users)
            webOptions.userAccounts[user.id] = user.accounts;
        qm::sim::ServeNavigationPages(server.Logic(), webOptions);
        const std::string webError = webServer.Start(webOptions);
        // The daily chart's bar query answers nothing, or after 15 s (its
        // client gives up after 10).
        if (!tickerQueryFault.empty())
            webServer.SetSwitch("/chart/pserver/ticker_query.php",
                                tickerQueryFault == "slow"
                                    ? qm::sim::SlowAnswer(15000)
                                    : qm::sim::FaultAnswer(qm::sim::SimWebFault::Empty));
        server.Logic().SetWebLink(20, webServer.Base() + "/vqnavigation.php?");
        server.Logic().SetWebLink(21, webServer.Base() + "/vqnavigation.php?");
        // The data pages (blotter and clear-trade downloads) and the desktop
        // page are on the same service.
        server.Logic().SetWebLink(22, webServer.Base());
        server.Logic().SetWebLink(23, webServer.Base());
        // The report pages, the client information page among them, unless
        // the data names a base of its own.
        if (!data.webLinks.count(9))
            server.Logic().SetWebLink(9, webServer.Base() + "/");
        if (!data.webLinks.count(7))
            server.Logic().SetWebLink(7, qm::sim::kSimPosDistPage);
        // The logo banner and the web price page (its user parameter last),
        // unless the data names pages of their own; the price page hands a
        // product over to the order tickets through its title.
        if (!data.webLinks.count(3))
            server.Logic().SetWebLink(3, webServer.Base() + "/web/logo.php");
        if (!data.webLinks.count(10))
            server.Logic().SetWebLink(10, webServer.Base() + "/web/price.php?uname=");
        // The help pages, on the same service at the help page's usual path.
        if (!data.webLinks.count(2))
            server.Logic().SetWebLink(2, webServer.Base() + "/vqhelp/vqhelp_query.php");
        // The chart link names the chart data service.
        server.Logic().SetAddresses(102, {{webServer.Base() + "/chart", 0}});
        int webWake[2];
        if (!webError.empty() || pipe2(webWake, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::fprintf(stderr, "quelmont-sim: %s\n", webError.empty() ? "pipe failed" : webError.c_str());
            return 1;
        }
        gWebWakeWrite = webWake[1];
        webThread = std::thread([&webServer, wakeFd = webWake[0]] {
            while (!gStop) {
                webServer.Poll();
                webServer.WaitForWork(wakeFd);
            }
        });
    }
    std::printf("quelmont-sim listening trade=127.0.0.1:%u tls=%s%s", server.Port(),
                options.tls ? "on" : "off", qm::sim::PriceServerText(priceServers).c_str());
    std::printf(" margin_check=127.0.0.1:%u trade_blotter=127.0.0.1:%u", marginServer.Port(),
                blotterServer.Port());
    if (web)
        std::printf(" web=127.0.0.1:%u", webServer.Port());
    if (secondServer)
        std::printf(" second_trade=127.0.0.1:%u", secondServer->Port());
    if (ctpFront)
        std::printf(" ctp_trade=127.0.0.1:%u ctp_md=127.0.0.1:%u", ctpFront->TradePort(), ctpFront->MdPort());
    std::printf("\n");
    std::fflush(stdout);
    qm::sim::SimCommandFile commands(commandPath);
    for (const std::string& fault : faults)
        commands.Queue(fault);
    qm::sim::SimControls controls;
    controls.AddTradeServer("trade", server);
    controls.AddPriceData(data);
    if (secondServer)
        controls.AddTradeServer("second_trade", *secondServer);
    const char* slotNames[3] = {"price", "long_price", "information"};
    for (size_t i = 0; i < priceServers.size(); ++i)
        controls.AddPriceServer(slotNames[i * 3 / priceServers.size()], *priceServers[i]);
    controls.AddServer("margin_check", marginServer);
    controls.AddServer("trade_blotter", blotterServer);
    if (web)
        controls.AddWebServer(webServer);
    if (ctpFront)
        controls.AddCtpFront(*ctpFront);
    const bool hasCommands = !commandPath.empty() || !faults.empty();
    int64_t blotterPageTime = 0;
    while (!gStop) {
        server.Poll();
        if (secondServer)
            secondServer->Poll();
        // Commands wait in the file until a terminal is there to receive them.
        if (hasCommands && server.ClientCount() > 0)
            SendCommands(commands, server, marginServer.GetLogic(), controls);
        std::vector<pollfd> fds{{wake[0], POLLIN, 0}};
        server.AddPollFds(fds);
        if (secondServer)
            secondServer->AddPollFds(fds);
        if (gResetBlotter.exchange(false)) {
            qm::sim::SimOutbox reset;
            blotterServer.GetLogic().Reset(reset);
            blotterServer.Deliver(reset);
        }
        int timeoutMs = server.NextDueMs();
        if (const int due = secondServer ? secondServer->NextDueMs() : -1;
            due >= 0 && (timeoutMs < 0 || due < timeoutMs))
            timeoutMs = due;
        auto pollDealer = [&fds, &timeoutMs](auto& dealer) {
            dealer.Poll();
            dealer.AddPollFds(fds);
            if (const int due = dealer.NextDueMs(); due >= 0 && (timeoutMs < 0 || due < timeoutMs))
                timeoutMs = due;
        };
        pollDealer(marginServer);
        pollDealer(blotterServer);
        // The download page follows the blotter once a second.
        if (const int64_t now = qm::NowSeconds(); web && now != blotterPageTime) {
            blotterPageTime = now;
            webServer.SetBlotterPage(blotterServer.GetLogic().DownloadText(now));
            webServer.SetClearTrades(qm::sim::DoneTradesByAccount(server.Logic()));
        }
        for (auto& price : priceServers) {
            price->Poll();
            price->AddPollFds(fds);
            const int due = price->NextDueMs();
            if (due >= 0 && (timeoutMs < 0 || due < timeoutMs))
                timeoutMs = due;
        }
        // A failure (a signal) only ends this wait early; the loop polls anyway.
        poll(fds.data(), fds.size(), timeoutMs);
        char drained[16];
        while (read(wake[0], drained, sizeof drained) > 0) {
        }
    }
    if (webThread.joinable())
        webThread.join();
    return 0;
}
