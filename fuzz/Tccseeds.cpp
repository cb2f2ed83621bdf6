// tcc-seeds: records what the loopback broker's trade server sends, as the
// seed corpus of fuzz_tcclink. The broker runs in this process on the given
// data file (the demo's), on plain TCP; a client user and a dealer log in,
// access their accounts and walk the requests the terminal sends, while the
// broker fills orders and pushes its commands and the pushes of its own that
// no request brings; a third user (added to the data here) brings the web
// links, the system list and the second-factor challenge. Every message a
// link receives is written to <folder>/<id>-<class>-<n> in the target's input
// form (id, class with bit 7 for the dealer's link, body), each distinct
// input once and at most kPerRoute of one id and class. A route that the
// broker never sends gets the bodies of a done trade, an order update, an
// order reply and a general message under its id (they hold the fields most
// messages share), and an empty body.
//
//   tcc-seeds <sim data file> <folder>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvtrawsock.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "session/Loginkey.h"
#include "sim/Simcommand.h"
#include "sim/Simdata.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"

namespace {

constexpr int kPerRoute = 6;

// The user with what the demo's users lack, and the web links.
constexpr const char* kExtraData = R"(
[weblinks]
1 = https://127.0.0.1/chart
3 = https://127.0.0.1/pane

[user SEEDS1]
password = seeds1
rights = 0x98600000, 0x40, 0x04080100, 0, 0, 0x00000004
accounts = DEMO1, DEMO2
open_account = DEMO1
system = DEMOSYS, SEEDS1, Demo System, Demo Trad, Demo Simp
system = OTHERSYS, SEEDS9, Other System
challenge = 246810
device = DEVICE-1 Office desktop
)";

// Writes the seed files and keeps what FillRoutes needs later. Its maps are keyed by id << 8 |
// class, so id 3109 in class 0 becomes 795904. The dealer bit is not part of the key: both links
// count toward the same route and the same limit.
class Recorder {
  public:
    explicit Recorder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Puts the input together as the id with its low byte first, the class byte and the body. Id
    // 3103 is 0x0C1F, so a class 3 message on the dealer's link starts with the bytes 1F 0C 83.
    void Keep(uint16_t id, uint8_t msgClass, bool dealer, const uint8_t* body, uint16_t length)
    {
        std::string input;
        input.push_back(static_cast<char>(id & 0xFF));
        input.push_back(static_cast<char>(id >> 8));
        input.push_back(static_cast<char>(msgClass | (dealer ? 0x80 : 0)));
        input.append(reinterpret_cast<const char*>(body), length);
        ++received_;
        // Noted ahead of the filter below, because Settle waits for silence on the links and a
        // message that yields no file still counts as traffic.
        lastMs_ = qm::NowMilliseconds();
        // Updated for messages past the limit too, so a longer body that comes late can still
        // serve as a donor. On equal length the earlier body stays.
        std::string& largest = largest_[(id << 8) | msgClass];
        if (length > largest.size())
            largest.assign(reinterpret_cast<const char*>(body), length);
        // The first message of a route is always a new input, so an entry in this map means that
        // the broker sent the route. FillRoutes relies on that.
        int& count = perRoute_[(id << 8) | msgClass];
        // The limit is tested before the insert, so seen_ takes in just the inputs that get a file
        // and its size is the number of recorded seeds. Swapping the two tests would break that
        // count.
        if (count >= kPerRoute || !seen_.insert(input).second)
            return;
        ++count;
        // Numbers start at 1 here, which leaves the ending -0 free for the empty body that
        // FillRoutes writes.
        const std::string name =
            std::to_string(id) + "-" + std::to_string(msgClass) + "-" + std::to_string(count);
        std::ofstream(folder_ / name, std::ios::binary) << input;
    }
    // Seeds for every route the broker did not send.
    void FillRoutes()
    {
        // Donors are route keys, class included: 3103 is looked up in class 3, as 794371.
        static constexpr int kDonors[] = {(3109 << 8) | 0, (3119 << 8) | 0, (3103 << 8) | 3, (3162 << 8) | 0};
        for (const TTccLink::TRouteKey& route : TTccLink::Routes()) {
            const int key = (route.id << 8) | route.msgClass;
            // Uses count() and not the index operator, which would add an entry and make an unsent
            // route appear in PerRoute().
            if (perRoute_.count(key) > 0)
                continue;
            const std::string head = {static_cast<char>(route.id & 0xFF), static_cast<char>(route.id >> 8),
                                      static_cast<char>(route.msgClass)};
            const std::string name = std::to_string(route.id) + "-" + std::to_string(route.msgClass);
            // A route 3200 in class 0, for example, gets 3200-0-0 with the three head bytes alone,
            // then 3200-0-from-3109 and so on for each donor. A donor that was never received is
            // left out.
            std::ofstream(folder_ / (name + "-0"), std::ios::binary) << head;
            for (int donor : kDonors)
                if (auto found = largest_.find(donor); found != largest_.end())
                    std::ofstream(folder_ / (name + "-from-" + std::to_string(donor >> 8)), std::ios::binary)
                        << head << found->second;
            ++filled_;
        }
    }
    int Received() const { return received_; }
    int Filled() const { return filled_; }
    int64_t LastMs() const { return lastMs_; }
    // Counts recorded messages only; the files of FillRoutes do not go into seen_.
    size_t Written() const { return seen_.size(); }
    std::map<int, int> PerRoute() const { return perRoute_; }

  private:
    std::filesystem::path folder_;
    std::set<std::string> seen_;
    std::map<int, int> perRoute_;
    int received_ = 0;
    int filled_ = 0;
    std::map<int, std::string> largest_; // the longest body of each id and class
    int64_t lastMs_ = 0;
};

// One user's link to the broker, with every received message passed to the recorder. Server and
// recorder are held by reference and must outlive the session. The message handler captures
// `this`, so a session must stay at its address.
class Session {
  public:
    Session(qm::sim::SimTradeServer& server, Recorder& recorder, bool dealer)
        : server_(server), recorder_(recorder), dealer_(dealer)
    {
        // Needed because main starts the broker with TLS off and the password therefore travels
        // over a plain connection.
        link_.AllowUnencryptedPassword(true);
        KvtSockCliEvents& events = link_.Events();
        // The link's own handler is copied before it is replaced and called after the recording,
        // so the link works on as usual. Without that call no reply would reach it and LogIn would
        // time out.
        auto dispatch = events.OnMsgReceived;
        events.OnMsgReceived = [this, dispatch](int sock, uint16_t id, uint8_t type, const uint8_t* body,
                                                uint16_t length) {
            recorder_.Keep(id, type, dealer_, body, length);
            dispatch(sock, id, type, body, length);
        };
    }
    TTccLink& Link() { return link_; }

    // Connects first and then sends the login, returning false at the first step that fails or
    // takes too long. LinkEvent is cleared before each step so that the event of an earlier one is
    // not taken for the answer.
    bool LogIn(const char* user, const char* password)
    {
        link_.LinkEvent = kLinkEventNone;
        // The conditions run in order: start connecting, wait for any link event, then make sure
        // that the event was a connection and not something else.
        if (link_.ConnectIp(TextToIp("127.0.0.1"), server_.Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent != kLinkEventNone; }) ||
            link_.LinkEvent != kLinkEventConnected)
            return false;
        // Read once because the login key is made from this time and the request carries it too;
        // two readings could fall in different seconds.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey(user, now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "%s", user);
        request.appId = 3;
        request.version = 1.0;
        request.release = 8.8;
        request.build = 6.0;
        // Shorter passwords are padded with zeros to the full 16 bytes by strncpy.
        request.readPassword = [password](char(&field)[16]) { std::strncpy(field, password, sizeof(field)); };
        request.terminalInfo = "VER:8.80.6";
        request.macAddress = "AA-BB-CC-DD-EE-FF";
        request.publicIp = "203.0.113.7";
        request.localIp = "192.168.1.5";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "DEVICE-1";
        link_.LinkEvent = kLinkEventNone;
        // Only an acceptance ends this wait, so a login that is not accepted returns false after
        // the ten seconds of PollUntil.
        return link_.SendUserLogin(request) == 0 &&
               PollUntil([this] { return link_.LinkEvent == kLinkEventLoginAccepted; });
    }

    // Tests the condition before polling, so one that already holds returns at once. Otherwise it
    // polls for about ten seconds before giving up.
    bool PollUntil(const std::function<bool()>& done)
    {
        const int64_t until = qm::NowMilliseconds() + 10000;
        while (!done()) {
            if (qm::NowMilliseconds() > until)
                return false;
            Poll();
        }
        return true;
    }

    // Client and broker share this thread, so the server has to be polled as well or no request
    // would be answered. The short sleep keeps the waiting loops from taking a whole processor.
    void Poll()
    {
        link_.Poll();
        server_.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

  private:
    qm::sim::SimTradeServer& server_;
    Recorder& recorder_;
    bool dealer_;
    TTccLink link_;
};

// Polls both links until nothing arrived for a while.
void Settle(Session& a, Session& b, const Recorder& recorder)
{
    // Silence is measured from the later of this start and the last message. A link that was
    // already quiet thus still gets 300 ms to answer, and each message extends the wait: started
    // at 1000 with the last message at 1200, it ends at 1500.
    const int64_t start = qm::NowMilliseconds();
    while (qm::NowMilliseconds() - std::max(start, recorder.LastMs()) < 300) {
        a.Poll();
        // The call above has already polled the server and slept, so the second session needs only
        // its link polled.
        b.Link().Poll();
    }
}

// Fields not set here stay zero. The order number is left at 0 for a new order and given when an
// existing one is changed or deleted.
TAccOrder MakeOrder(const char* product, char side, int32_t qty, int32_t price, int32_t orderNo = 0)
{
    TAccOrder order{};
    std::memcpy(order.ProdCode, product, strnlen(product, sizeof(order.ProdCode)));
    order.BuySell = side;
    order.Qty = qty;
    order.Price = price;
    order.OrderNo = orderNo;
    return order;
}

// Reports a request that could not be sent and lets the run go on; it does not change the exit
// code.
void Check(int32_t result, const char* what)
{
    if (result != 0)
        std::fprintf(stderr, "tcc-seeds: %s not sent (%d)\n", what, result);
}

// Broker commands to every terminal, as the demo's command file gives them.
void PushCommands(qm::sim::SimTradeServer& server)
{
    uint16_t rateSequence = 5000;
    for (const char* line : {"message 7 1 Market opens at 09:15", "message 8 9 DEMO1 close position HSIZ6",
                             "market 2", "date 20250102", "rate USD 7.8", "quote HSIZ6 5 B",
                             "approval DEMO1 3 HSIZ6 B 10 20000 Above the limit"}) {
        qm::sim::SimFrame push;
        std::string error;
        // A line the parser refuses is reported with the parser's own text and skipped, and the
        // remaining commands are still sent.
        if (!qm::sim::ParseSimCommand(line, rateSequence, push, error)) {
            std::fprintf(stderr, "tcc-seeds: %s: %s\n", line, error.c_str());
            continue;
        }
        server.SendToAll(push.id, push.msgClass, push.body);
    }
}

// Pushes the broker's encoders make but no request of these users brings.
void PushOwnPushes(qm::sim::SimTradeServer& server)
{
    const qm::sim::SimOrderFields order{4, "HSIZ6", 'B', 2, 20000};
    std::vector<qm::sim::SimFrame> pushes = {
        qm::sim::AEOrderPush("DEALER1", 1, "DEMO2", order),
        qm::sim::AEOrderPush("DEALER1", 3, "DEMO2", order),
        qm::sim::ClientAccListPush({"DEMO1", "DEMO2"}),
        qm::sim::ApprovalActionReply(1, 'O', "DEMO1", order, 0, 0, "Approved"),
        qm::sim::AdminMsgReply(0, "Sent"),
        qm::sim::MarketStatusPush(3),
    };
    qm::sim::SimApproval approval;
    approval.kind = 'C';
    approval.account = "DEMO2";
    approval.amount = 15000;
    approval.reason = "Withdrawal";
    approval.begin = approval.end = true;
    pushes.push_back(qm::sim::ApprovalPush(approval));
    // Both users are logged in at this point, so one push can give two seeds, which differ in bit
    // 7 of the class byte.
    for (const qm::sim::SimFrame& push : pushes)
        server.SendToAll(push.id, push.msgClass, push.body);
}

// The third user: the web links and the system list at login, then the
// second-factor challenge, answered with the code, and the device list.
void WalkSecondFactor(qm::sim::SimTradeServer& server, Recorder& recorder)
{
    Session user(server, recorder, false);
    int32_t requestNo = 0;
    // Set before LogIn because the challenge may arrive while the login is still being polled. The
    // request number is needed for the answers below; 0 means that none has come yet.
    user.Link().Data().userChallenge = [&requestNo](int32_t, int32_t request, uint8_t, const char*, uint8_t,
                                                    uint8_t) { requestNo = request; };
    if (!user.LogIn("SEEDS1", "seeds1") || !user.PollUntil([&requestNo] { return requestNo != 0; })) {
        std::fprintf(stderr, "tcc-seeds: the second-factor user got no challenge\n");
        return;
    }
    // The wrong answer goes first, while the challenge is still open. For request 7 it names
    // request 8 and a code other than the user's 246810, and the right answer for 7 follows.
    Check(user.Link().AckChallenge(requestNo + 1, 2, "000000", 1), "wrong challenge answer");
    Check(user.Link().AckChallenge(requestNo, 2, "246810", 1), "challenge answer");
    Check(user.Link().SendChallengeAnswer(0, "246810"), "challenge code");
    Check(user.Link().SendDeviceListQuery(), "device list");
    Check(user.Link().SendRemoveDevice(2, "DEVICE-1"), "device removal");
    // The other two sessions are closed by now, so this one is passed in both places.
    Settle(user, user, recorder);
    Check(user.Link().SendUserLogout(), "logout");
    Settle(user, user, recorder);
}

// Walks a client's requests in an order where later steps need earlier ones: the account is
// accessed before any order is sent, and Settle lets the replies come in before the next group.
void WalkClient(Session& client, Session& dealer, qm::sim::SimTradeServer& server, const Recorder& recorder)
{
    TTccLink& link = client.Link();
    Check(link.SendServerAddressReq(102), "server address");
    Check(link.SendAccAccess("DEMO1", 0, 0), "account access");
    Settle(client, dealer, recorder);
    Check(link.SendOrderRequest(11, "DEMO1", kReqAddOrder, MakeOrder("HSIZ6", 'B', 3, 19900), 0, 0, 0, ""),
          "order add");
    Check(link.SendOrderRequest(12, "DEMO1", kReqAddOrder, MakeOrder("00005", 'S', 400, 99000), 0, 0, 0, ""),
          "order add");
    Settle(client, dealer, recorder);
    // The price of 19800 lies below the limit of 19900 on the buy order above, so the broker can
    // fill it; the next Settle records what that brings.
    server.SetLastPrice("HSIZ6", 19800);
    Settle(client, dealer, recorder);
    // This sell order with number 2 is neither of the two added above, so it has to come from the
    // data file for the change and the deletion to succeed.
    Check(link.SendOrderRequest(13, "DEMO1", kReqChangeOrder, MakeOrder("HSIZ6", 'S', 2, 20450, 2), 0, 0, 0,
                                ""),
          "order change");
    Check(link.SendOrderRequest(14, "DEMO1", kReqDeleteOrder, MakeOrder("HSIZ6", 'S', 2, 20450, 2), 0, 0, 0,
                                ""),
          "order delete");
    // Asks for an order number that is not expected to exist, to record the broker's reply to that
    // case as well.
    Check(link.SendOrderRequest(15, "DEMO1", kReqDeleteOrder, MakeOrder("HSIZ6", 'S', 2, 20450, 999), 0, 0, 0,
                                ""),
          "order delete of no order");
    Settle(client, dealer, recorder);
    PushCommands(server);
    PushOwnPushes(server);
    Settle(client, dealer, recorder);
    Check(link.SendQuoteRequest("HSIZ6", 5, 'B'), "quote request");
    Check(link.SendTextQuery("", "00005", 'O'), "odd-lot query");
    Check(link.SendTargetPos(21, "DEMO1", "HSIZ6", 'B', 2, 19900.0, 0), "target position");
    Check(link.SendTargetPosCancel(1), "target position cancel");
    Check(link.SendAccControlQuery("DEMO1"), "account control query");
    Check(link.SendDeviceListQuery(), "device list");
    Check(link.SendChallengeRenew(1), "challenge renew");
    Check(link.SendUserCtrl("DEMO1", 1), "user control");
    Check(link.SendIdleTime(30), "idle time");
    Check(link.SendChangeLanguage(1), "language");
    // The old password differs from the one DEMO1 logged in with, so this asks for a refusal. The
    // arrays are zero-filled up to 16 bytes.
    const char wrong[16] = "not-the-one";
    const char next[16] = "demo1new";
    Check(link.SendPasswordChange("DEMO1", wrong, next, 0), "password change");
    Settle(client, dealer, recorder);
}

// The dealer's counterpart of WalkClient, working mainly on DEMO2. The client's link is polled
// along in each Settle, so pushes that reach the client because of the dealer's requests are
// recorded too.
void WalkDealer(Session& dealer, Session& client, qm::sim::SimTradeServer& server, const Recorder& recorder)
{
    TTccLink& link = dealer.Link();
    Check(link.SendAccAccess("DEMO2", 0, 0), "dealer account access");
    Settle(dealer, client, recorder);
    Check(link.SendAccControl("DEMO1", 1, 2), "account control");
    Check(link.SendAccControl("DEMO1", 1, 0), "account control");
    Check(link.SendCashChange("DEMO2", 1, "USD", 5000, 0, 0, 0, "deposit"), "cash change");
    Check(link.SendPosChange("DEMO2", "00005", 'B', 400, 2500000, 3, "transfer in"), "position change");
    Check(link.SendCreditLimit("DEMO2", 50000), "credit limit");
    Check(link.SendMaxMargin("DEMO2", 60000), "max margin");
    Check(link.SendMaxLoan("DEMO2", 70000), "max loan");
    Check(link.SendTradingLimit("DEMO2", 80000), "trading limit");
    Check(link.SendTradeAction("DEMO2", 21, 'B', "00005", 400, 62500, 0, 0, "", 3, 0, "added trade"),
          "trade action");
    Check(link.SendApprovalQuery("DEALER1"), "approval query");
    Check(link.SendDealOrderQuery("DEALER1"), "deal order query");
    Check(link.SendAEInfoQuery(), "AE info query");
    Check(link.SendLoadData("DEMO2", "AE01", 0x7F, 0, 0, 0), "load data");
    Check(link.SendLoadAEOrder("DEMO2", 1, 0), "load AE order");
    Check(link.SendLoadTrades(0), "load trades");
    Check(link.SendMarketControl(0), "market control");
    Check(link.SendAdminMsg("DEALER1", 1, "Hello"), "admin message");
    Settle(dealer, client, recorder);
    Check(link.SendOrderRequest(31, "DEMO2", kReqAddOrder, MakeOrder("00005", 'B', 400, 63000), 0, 0, 0, ""),
          "dealer order add");
    Settle(dealer, client, recorder);
    // A price of 62000 is under the buy limit of 63000, which lets the order just added fill.
    server.SetLastPrice("00005", 62000);
    Settle(dealer, client, recorder);
    // Uses the product, quantity and limit price of that order, so it has to wait until the fill
    // has settled.
    Check(link.SendReallocTrade("DEMO2", "DEMO1", 'B', "00005", 400, 63000, 0, 0, "", "", 3, 1), "realloc");
    Settle(dealer, client, recorder);
}

// Releases the account while the user is still logged in, and settles after each step so that both
// replies are recorded.
void Close(Session& session, Session& other, const Recorder& recorder)
{
    Check(session.Link().SendAccRelease(), "account release");
    Settle(session, other, recorder);
    Check(session.Link().SendUserLogout(), "logout");
    Settle(session, other, recorder);
}

// A file that cannot be opened gives an empty text and no error of its own.
std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Returns 2 for wrong arguments, 1 when the data, the server or one of the first two logins fails,
// and 0 otherwise, even if single requests were not sent.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tcc-seeds <sim data file> <folder>\n");
        return 2;
    }
    qm::sim::SimData data;
    // The added text begins with a line break, so its first section starts on a line of its own
    // even if the data file does not end with one.
    const std::string error = qm::sim::ParseSimData(ReadFile(argv[1]) + kExtraData, data);
    if (!error.empty()) {
        std::fprintf(stderr, "tcc-seeds: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // A folder that already exists is kept with its content; files of the same name are
    // overwritten.
    std::filesystem::create_directories(argv[2]);
    qm::sim::SimTradeServer server(data);
    qm::sim::SimServerOptions options;
    options.tls = false;
    if (const std::string failed = server.Start(options); !failed.empty()) {
        std::fprintf(stderr, "tcc-seeds: %s\n", failed.c_str());
        return 1;
    }
    // Declared after the server and before the sessions: destruction runs in reverse, so the
    // sessions go first and their references stay valid.
    Recorder recorder(argv[2]);
    Session client(server, recorder, false);
    Session dealer(server, recorder, true);
    if (!client.LogIn("DEMO1", "demo1") || !dealer.LogIn("DEALER1", "dealer1")) {
        std::fprintf(stderr, "tcc-seeds: login failed\n");
        return 1;
    }
    Settle(client, dealer, recorder);
    WalkClient(client, dealer, server, recorder);
    WalkDealer(dealer, client, server, recorder);
    Close(client, dealer, recorder);
    Close(dealer, client, recorder);
    WalkSecondFactor(server, recorder);
    // Has to follow all traffic, since it fills the routes for which nothing was received and
    // draws on the longest bodies seen.
    recorder.FillRoutes();
    std::printf("tcc-seeds: %d messages received, %zu seeds written, %d routes never sent\n",
                recorder.Received(), recorder.Written(), recorder.Filled());
    // Takes the route key apart again: 795904 prints as 3109-0.
    for (const auto& [key, count] : recorder.PerRoute())
        std::printf("  %d-%d: %d\n", key >> 8, key & 0xFF, count);
    return 0;
}
