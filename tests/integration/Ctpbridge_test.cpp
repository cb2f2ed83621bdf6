// The bridge library loaded from the build tree by its path, used only
// through its exports: every export is there, the demo futures user logs
// in, confirms the statement, lists instruments, trades and receives
// prices; callbacks without a function or without a slot reach nothing;
// a front silent past its heartbeats is warned of and given up; Release
// detaches and frees in the right order.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/os/Dynlib.h"
#include "bridge/Bridgeexports.h"
#include "sim/Simdata.h"
#include "tests/integration/Ctpfronttestkit.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::testsupport::CtpEvent;
using qm::testsupport::CtpLimitOrder;
using qm::testsupport::CtpLogin;

// Makes the inherited Add public, because the callbacks generated below are free functions and not
// members of the recorder.
class BridgeRecorder : public qm::testsupport::CtpRecorder {
  public:
    using CtpRecorder::Add;
};

// The registered callbacks are plain functions with no argument for a context, so they find their
// recorder through these two pointers. SetUp points them at the fixture's members, and TearDown
// clears them after the library is closed.
BridgeRecorder* gBridgeTrader = nullptr;
BridgeRecorder* gBridgeMd = nullptr;

// One plain function per forwarded callback, recording into the recorders above.
// clang-format off
#define QM_BRIDGE_TEST_ARGS_Conn(record) ()
#define QM_BRIDGE_TEST_ARGS_Int(record) (int value)
// The record name is pasted into the type: Trade gives CThostFtdcTradeField. Each shape has an
// ARGS macro for the parameters and an ADD macro for the recording call, and the two must agree on
// the parameter names.
#define QM_BRIDGE_TEST_ARGS_Rsp(record) \
    (CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info, int requestId, bool isLast)
#define QM_BRIDGE_TEST_ARGS_Err(record) (CThostFtdcRspInfoField* info, int requestId, bool isLast)
#define QM_BRIDGE_TEST_ARGS_Rtn(record) (CThostFtdc##record##Field* data)
#define QM_BRIDGE_TEST_ARGS_ErrRtn(record) (CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info)
// A connection event has no data, so a typed null pointer stands in for the record, with no error
// info, request number 0 and the last-answer flag set.
#define QM_BRIDGE_TEST_ADD_Conn(to, name) to->Add(name, static_cast<CThostFtdcRspInfoField*>(nullptr), nullptr, 0, true)
#define QM_BRIDGE_TEST_ADD_Int(to, name) \
    to->Add(name, static_cast<CThostFtdcRspInfoField*>(nullptr), nullptr, 0, true, value)
#define QM_BRIDGE_TEST_ADD_Rsp(to, name) to->Add(name, data, info, requestId, isLast)
#define QM_BRIDGE_TEST_ADD_Err(to, name) \
    to->Add(name, static_cast<CThostFtdcRspInfoField*>(nullptr), info, requestId, isLast)
// Pushed returns belong to no request, hence the fixed 0 and true where an answer would give its
// own values.
#define QM_BRIDGE_TEST_ADD_Rtn(to, name) to->Add(name, data, nullptr, 0, true)
#define QM_BRIDGE_TEST_ADD_ErrRtn(to, name) to->Add(name, data, info, 0, true)
// Defines one recording function. With prefix Trader and name FrontConnected it becomes
// BridgeTraderFrontConnected and records the event under the name "FrontConnected".
#define QM_BRIDGE_TEST_FN_Fwd(prefix, to, name, shape, record) \
    void Bridge##prefix##name QM_BRIDGE_TEST_ARGS_##shape(record) { QM_BRIDGE_TEST_ADD_##shape(to, #name); }
// Entries marked Own get no function: the bridge offers no slot for them, so there is nothing to
// register.
#define QM_BRIDGE_TEST_FN_Own(prefix, to, name, shape, record)
// The callback lists pass four values per entry. This adapter adds the prefix and the recorder,
// and pastes fwd to choose between the Fwd and Own macros.
#define QM_BRIDGE_TEST_TRADER_FN(fwd, name, shape, record) \
    QM_BRIDGE_TEST_FN_##fwd(Trader, gBridgeTrader, name, shape, record)
#define QM_BRIDGE_TEST_MD_FN(fwd, name, shape, record) QM_BRIDGE_TEST_FN_##fwd(Md, gBridgeMd, name, shape, record)
QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TEST_TRADER_FN)
QM_CTP_MD_CALLBACKS(QM_BRIDGE_TEST_MD_FN)
// clang-format on

// A front that names a heartbeat of 100 ms on every connection and then
// says nothing more, noting the client's heartbeats.
class SilentFront {
  public:
    SilentFront()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one, and getsockname reads it back. If any
        // of the three calls fails, port_ remains 0, which the test checks for.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 4) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        // Started last, when the listener is ready and all members, including those declared after
        // thread_, have been initialised.
        thread_ = std::thread([this] { Run(); });
    }
    ~SilentFront()
    {
        // The order matters: the thread uses the listener until it has been joined, so the socket
        // is closed only afterwards. The thread sees the flag within about one poll timeout.
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    uint16_t Port() const { return port_; }
    int Connections() const { return connections_; }
    int ClientHeartbeats() const { return heartbeats_; }

  private:
    void Run()
    {
        std::vector<int> clients;
        // Both vectors run in step: readers[i] holds the unread bytes of clients[i]. Entries are
        // added and erased in pairs.
        std::vector<qm::ctpapi::FrameReader> readers;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int client : clients)
                fds.push_back({client, POLLIN, 0});
            // The 20 ms timeout brings the loop back to the stop flag even when no socket has
            // anything to report.
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                qm::ctpapi::Json hello = qm::ctpapi::NewMessage("Heartbeat");
                cJSON_AddNumberToObject(hello.get(), "interval", 100);
                const std::string frame = qm::ctpapi::EncodeFrame(hello.get());
                // A connection counts only once its greeting has gone out. MSG_NOSIGNAL turns a
                // send to a vanished client into an error instead of a signal that would end the
                // process.
                if (client >= 0 && send(client, frame.data(), frame.size(), MSG_NOSIGNAL) > 0) {
                    clients.push_back(client);
                    readers.emplace_back();
                    ++connections_;
                }
            }
            // Entry 0 is the listener, so entry i belongs to client i - 1. The bound is the polled
            // list, not the clients: one accepted in this round has no entry yet and is read in
            // the next.
            for (size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                char bytes[4096];
                const ssize_t n = recv(fds[i].fd, bytes, sizeof bytes, 0);
                if (n <= 0)
                    continue; // closed: kept until the end, read no more
                readers[i - 1].Append(bytes, static_cast<size_t>(n));
                qm::ctpapi::Json message;
                std::string error;
                // One read may bring several frames or only part of one. The loop takes all that
                // are complete; the rest waits in the reader for more bytes.
                while (readers[i - 1].Next(message, error) == qm::ctpapi::FrameReader::Result::Message)
                    heartbeats_ += qm::ctpapi::MessageType(message.get()) == "Heartbeat";
            }
            // A closed client reads as ready for ever: its socket goes.
            for (size_t i = clients.size(); i-- > 0;) {
                char probe;
                // Looks at one byte without taking it or waiting. A result of 0 means the client
                // closed; -1, as when there is simply no data, keeps it. Going from the back, an
                // erase does not shift the entries still to be visited.
                if (recv(clients[i], &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
                    close(clients[i]);
                    clients.erase(clients.begin() + static_cast<long>(i));
                    readers.erase(readers.begin() + static_cast<long>(i));
                }
            }
        }
        for (int client : clients)
            close(client);
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    // These three are shared between the test's thread and Run(), hence atomic.
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> heartbeats_{0};
};

// The cast checks nothing, so Fn has to match the export's real signature. A missing name is
// reported by a non-fatal check, since gtest's ASSERT macros cannot be used in a function that
// returns a value; the result is then null.
template <class Fn> Fn BridgeExport(const qm::os::Dynlib& lib, const char* name)
{
    void* symbol = lib.Symbol(name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Fn>(symbol);
}

class CtpBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        gBridgeTrader = &trader_;
        gBridgeMd = &md_;
        ASSERT_TRUE(lib_.Open(QM_BRIDGE_LIBRARY)) << lib_.Error();
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::LoadSimData(QM_SIM_DEMO_DATA, data), "");
        demo_ = data.ctp;
        front_ = std::make_unique<qm::sim::SimCtpFront>(demo_);
        ASSERT_EQ(front_->Start({}), "");
        // Only the path is made up here, not the folder. Process number and test name keep
        // parallel runs apart.
        flow_ = std::filesystem::temp_directory_path() /
                ("qm-bridgeflow-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        if (lib_.IsOpen()) {
            // Both objects are released before the slots are cleared and the library is unloaded,
            // because their threads call into both. Releasing again after a test has already done
            // so, or with nothing created, is allowed.
            Call<void (*)()>("Release")();
            Call<void (*)()>("Md_Release")();
            RegisterAll(false);
        }
        lib_.Close();
        gBridgeTrader = nullptr;
        gBridgeMd = nullptr;
        std::filesystem::remove_all(flow_);
    }

    template <class Fn> Fn Call(const char* name) { return BridgeExport<Fn>(lib_, name); }

    // Hands every slot its recording function (or clears them all).
    void RegisterAll(bool on)
    {
// The export's name is put together from text: an empty exportPrefix gives
// "RegisterFrontConnected", Md gives "RegisterMdFrontConnected". Each export must return the
// function it was handed, or null when the slot is cleared.
#define QM_BRIDGE_TEST_REG_Fwd(prefix, exportPrefix, name)                                                   \
    {                                                                                                        \
        using Fn = qm::bridge::prefix##name##Fn;                                                             \
        const Fn fn = on ? &Bridge##prefix##name : nullptr;                                                  \
        EXPECT_EQ(Call<Fn (*)(Fn)>("Register" #exportPrefix #name)(fn), fn);                                 \
    }
#define QM_BRIDGE_TEST_REG_Own(prefix, exportPrefix, name)
#define QM_BRIDGE_TEST_TRADER_REG(fwd, name, shape, record) QM_BRIDGE_TEST_REG_##fwd(Trader, , name)
#define QM_BRIDGE_TEST_MD_REG(fwd, name, shape, record) QM_BRIDGE_TEST_REG_##fwd(Md, Md, name)
        QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TEST_TRADER_REG)
        QM_CTP_MD_CALLBACKS(QM_BRIDGE_TEST_MD_REG)
    }

    // The trader object on the demo front, connected.
    void StartTrader()
    {
        // The order is that of the CTP API: create the object, attach the callbacks, name the
        // front, choose the topics, and only then Init, which starts connecting. Callers register
        // their functions beforehand so that the first event is not missed.
        ASSERT_EQ(
            Call<int (*)(const char*, bool)>("CreateFtdcUserTraderApi")((flow_ / "flow").c_str(), false), 0);
        Call<void (*)()>("RegisterSpi")();
        std::string front = qm::testsupport::CtpFrontText(front_->TradePort());
        Call<void (*)(char*)>("RegisterFront")(front.data());
        Call<void (*)(int)>("SubscribePrivateTopic")(THOST_TERT_QUICK);
        Call<void (*)(int)>("SubscribePublicTopic")(THOST_TERT_RESTART);
        Call<void (*)()>("Init")();
        ASSERT_GE(trader_.WaitFor("FrontConnected"), 0);
    }
    // Needs a connected trader object. WaitFor gives the position of the event in the recorder, so
    // a value of 0 or more means that the answer arrived, and At() then reads its error number.
    void LogIn(const char* user, const char* password)
    {
        CThostFtdcReqUserLoginField login = CtpLogin(user, password, demo_.brokerId.c_str());
        ASSERT_EQ(Call<int (*)(CThostFtdcReqUserLoginField*, int)>("ReqUserLogin")(&login, 1), 0);
        const int answer = trader_.WaitFor("RspUserLogin");
        ASSERT_GE(answer, 0);
        ASSERT_EQ(trader_.At(answer).errorId, 0);
    }
    // The market-data object on a front, logged in as the demo user and
    // subscribed to IF2601.
    void SubscribeMd(uint16_t port)
    {
        // The creating export has no Md_ prefix, unlike the other market-data exports used here.
        // The trader and market-data objects are separate, so a test may have both at once.
        ASSERT_EQ(Call<int (*)(const char*, bool)>("CreateFtdcMdApi")("", false), 0);
        Call<void (*)()>("Md_RegisterSpi")();
        std::string front = qm::testsupport::CtpFrontText(port);
        Call<void (*)(char*)>("Md_RegisterFront")(front.data());
        Call<void (*)()>("Md_Init")();
        ASSERT_GE(md_.WaitFor("FrontConnected"), 0);
        CThostFtdcReqUserLoginField login = CtpLogin("DEMOF1", "demof1", demo_.brokerId.c_str());
        ASSERT_EQ(Call<int (*)(CThostFtdcReqUserLoginField*, int)>("Md_ReqUserLogin")(&login, 1), 0);
        ASSERT_GE(md_.WaitFor("RspUserLogin"), 0);
        char id[] = "IF2601";
        char* ids[] = {id};
        ASSERT_EQ(Call<int (*)(char*[], int)>("Md_SubscribeMarketData")(ids, 1), 0);
    }
    // Takes the record by value, so a caller can pass a temporary and still have its address
    // handed on. The result is the export's own: 0 when sent, -1 when there is no API object.
    template <class Record> int Request(const char* name, Record record, int requestId)
    {
        return Call<int (*)(Record*, int)>(name)(&record, requestId);
    }

    BridgeRecorder trader_;
    BridgeRecorder md_;
    qm::os::Dynlib lib_;
    qm::sim::SimCtpData demo_;
    std::unique_ptr<qm::sim::SimCtpFront> front_;
    std::filesystem::path flow_;
};

TEST_F(CtpBridgeTest, ExportsEveryNameAndARegistrationReturnsItsFunction)
{
    std::vector<std::string> names;
#define X(name) names.push_back(#name);
    QM_BRIDGE_EXPORT_NAMES(X)
#undef X
    EXPECT_EQ(names.size(), 138u);
    // A set drops repeated names, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names)
        EXPECT_NE(lib_.Symbol(name.c_str()), nullptr) << name;
    // These positions pin down the order of the list: two entries that changed places would leave
    // the count and the lookups above as they were.
    EXPECT_EQ(names[9], "ReqUserLogin");
    EXPECT_EQ(names[50], "RegisterFrontConnected");
    EXPECT_EQ(names[117], "RegisterRspQueryBankAccountMoneyByFuture");
    EXPECT_EQ(names[129], "RegisterMdFrontConnected");
    RegisterAll(true);
}

// Follows a trading day in its usual order: log in, read and confirm the statement, list the
// instruments, then trade. The market-data object joins last, on its own port.
TEST_F(CtpBridgeTest, DemoUserLogsInConfirmsListsTradesAndReceivesPrices)
{
    RegisterAll(true);
    StartTrader();
    LogIn("DEMOF1", "demof1");
    EXPECT_STREQ(Call<const char* (*)()>("GetTradingDay")(), demo_.tradingDay.c_str());
    ASSERT_EQ(Request("ReqQrySettlementInfoConfirm", CThostFtdcQrySettlementInfoConfirmField{}, 2), 0);
    // Before the confirmation the query is answered without a record, which is how the front says
    // that nothing has been confirmed yet.
    const int unconfirmed = trader_.WaitFor("RspQrySettlementInfoConfirm");
    ASSERT_GE(unconfirmed, 0);
    EXPECT_FALSE(trader_.At(unconfirmed).record);
    ASSERT_EQ(Request("ReqQrySettlementInfo", CThostFtdcQrySettlementInfoField{}, 3), 0);
    ASSERT_GE(trader_.WaitFor("RspQrySettlementInfo"), 0);
    ASSERT_EQ(Request("ReqSettlementInfoConfirm", CThostFtdcSettlementInfoConfirmField{}, 4), 0);
    ASSERT_GE(trader_.WaitFor("RspSettlementInfoConfirm"), 0);
    ASSERT_EQ(Request("ReqQryInstrument", CThostFtdcQryInstrumentField{}, 5), 0);
    // Each instrument comes as an answer of its own, so the wait is for as many answers as the
    // demo data has instruments.
    ASSERT_TRUE(trader_.WaitForCount("RspQryInstrument", demo_.instruments.size()));
    std::set<std::string> listed;
    for (size_t i = 0; i < trader_.Size(); ++i) {
        if (trader_.At(i).name == "RspQryInstrument")
            listed.insert(trader_.At(i).Field("InstrumentID"));
    }
    EXPECT_EQ(listed.count("IF2601"), 1u);
    EXPECT_EQ(listed.count("SP IF2601&IF2602"), 1u);
    CThostFtdcInputOrderField order = CtpLimitOrder("DEMOF1", '0', 3512, 1);
    qm::ctpapi::SetText(order.BrokerID, demo_.brokerId.c_str());
    ASSERT_EQ(Request("ReqOrderInsert", order, 6), 0);
    const int trade = trader_.WaitFor("RtnTrade");
    ASSERT_GE(trade, 0);
    EXPECT_EQ(trader_.At(trade).Field("InstrumentID"), "IF2601");
    // The order's own update has to come directly before its trade, so it sits at trade - 1. In
    // CTP status "0" means that the order is fully traded.
    EXPECT_EQ(trader_.At(trade - 1).Field("OrderStatus"), "0");
    // Prices through the market-data exports.
    SubscribeMd(front_->MdPort());
    const int depth = md_.WaitFor("RtnDepthMarketData");
    ASSERT_GE(depth, 0);
    EXPECT_EQ(md_.At(depth).Field("InstrumentID"), "IF2601");
    // The price comes on the same thread as the first market-data event, while the trader's
    // callbacks come on another.
    EXPECT_EQ(md_.At(depth).thread, md_.At(0).thread);
    EXPECT_NE(md_.At(depth).thread, trader_.At(0).thread);
}

TEST_F(CtpBridgeTest, CallbacksWithoutAFunctionOrASlotReachNothing)
{
    RegisterAll(true);
    StartTrader();
    // Before the login the front answers with an error: three arguments.
    ASSERT_EQ(Request("ReqQryInvestor", CThostFtdcQryInvestorField{}, 7), 0);
    const int error = trader_.WaitFor("RspError");
    ASSERT_GE(error, 0);
    EXPECT_EQ(trader_.At(error).errorId, 6);
    // The error carries the number of the request that caused it: 7 went out and 7 comes back.
    EXPECT_EQ(trader_.At(error).requestId, 7);
    LogIn("DEMOF1", "demof1");
    using Fn = qm::bridge::TraderRspQryInvestorFn;
    EXPECT_EQ(Call<Fn (*)(Fn)>("RegisterRspQryInvestor")(nullptr), nullptr);
    // Marks the current end of the record, so the wait and the list of names below cover only what
    // comes after the slot was cleared.
    const size_t from = trader_.Size();
    ASSERT_EQ(Request("ReqQryInvestor", CThostFtdcQryInvestorField{}, 8), 0);
    ASSERT_EQ(Request("ReqQryTradingAccount", CThostFtdcQryTradingAccountField{}, 9), 0);
    // Answered in order: the investor's answer came first and went nowhere.
    ASSERT_GE(trader_.WaitFor("RspQryTradingAccount", from), 0);
    // These five have no slot in the bridge, so their arrival cannot be seen from here. The notice
    // pushed after them acts as a marker: once it is recorded, the five have already passed.
    for (const char* unforwarded : {"RspAuthenticate", "RspQryBankAccountRegistration", "RtnBankOpenAccount",
                                    "RtnBankCancelAccount", "RtnBankChangeAccount"})
        front_->PushEmpty(unforwarded);
    front_->PushEmpty("RtnTradingNotice");
    ASSERT_GE(trader_.WaitFor("RtnTradingNotice", from), 0);
    EXPECT_EQ(trader_.Names(from), (std::vector<std::string>{"RspQryTradingAccount", "RtnTradingNotice"}));
}

// A front that names its heartbeat and then falls silent: the trader object
// keeps sending its own heartbeats, warns of the silence after two
// intervals, gives the connection up after four and connects again.
TEST_F(CtpBridgeTest, AFrontSilentPastItsHeartbeatsIsWarnedOfThenGivenUpAndConnectedAgain)
{
    SilentFront silent;
    // Port 0 would mean that the front could not listen, and the waits below would then fail for
    // the wrong reason.
    ASSERT_NE(silent.Port(), 0);
    RegisterAll(true);
    ASSERT_EQ(Call<int (*)(const char*, bool)>("CreateFtdcUserTraderApi")((flow_ / "flow").c_str(), false),
              0);
    Call<void (*)()>("RegisterSpi")();
    std::string front = qm::testsupport::CtpFrontText(silent.Port());
    Call<void (*)(char*)>("RegisterFront")(front.data());
    Call<void (*)()>("Init")();
    // With an interval of 100 ms the warning is due after about 200 ms of silence and the
    // disconnection after about 400 ms. The second connection closes the first full round.
    ASSERT_TRUE(trader_.WaitForCount("FrontConnected", 2));
    const std::vector<std::string> names = trader_.Names();
    ASSERT_GE(names.size(), 4u);
    // Only the first four events are compared, because the new connection is just as silent and
    // the same round may already have begun again.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"FrontConnected", "HeartBeatWarning", "FrontDisconnected",
                                        "FrontConnected"}));
    // CTP's reason code for a heartbeat that did not arrive in time, as opposed to a failed read
    // or write on the network.
    EXPECT_EQ(trader_.At(2).value, 0x2001);
    EXPECT_GE(trader_.At(1).value, 0);
    // The front's side of it, as its thread gets there: the client's
    // heartbeats, and the second connection.
    EXPECT_TRUE(qm::testsupport::PollUntil(
        [&silent] { return silent.ClientHeartbeats() >= 1 && silent.Connections() >= 2; },
        [] { std::this_thread::yield(); }))
        << silent.ClientHeartbeats() << " heartbeats, " << silent.Connections() << " connections";
}

TEST_F(CtpBridgeTest, ReleaseDetachesFirstFreesAfterAndLeavesNothingRunning)
{
    // Nothing to release; a callback object without an API object is freed.
    Call<void (*)()>("Release")();
    // The slot for callbacks exists apart from the API object, so registering before creating must
    // be accepted and released again.
    Call<void (*)()>("RegisterSpi")();
    Call<void (*)()>("Release")();
    // A flow folder that cannot be made: no object.
    std::filesystem::create_directories(flow_);
    // A plain file stands where a folder would be needed, so "file/flow" cannot be created and the
    // export reports -1.
    std::ofstream(flow_ / "file") << "x";
    EXPECT_EQ(
        Call<int (*)(const char*, bool)>("CreateFtdcUserTraderApi")((flow_ / "file" / "flow").c_str(), false),
        -1);
    // With no API object Init has to return quietly, and a request has to answer -1.
    Call<void (*)()>("Init")();
    EXPECT_EQ(Request("ReqQryInvestor", CThostFtdcQryInvestorField{}, 1), -1);
    // Market data streaming fast: Md_Release ends it while callbacks arrive.
    qm::sim::SimCtpFront fast(demo_);
    qm::sim::SimCtpOptions options;
    // At a high rate callbacks are likely to be on their way at the moment of release, which is
    // the case under test.
    options.priceRate = 500;
    ASSERT_EQ(fast.Start(options), "");
    RegisterAll(true);
    SubscribeMd(fast.MdPort());
    ASSERT_TRUE(md_.WaitForCount("RtnDepthMarketData", 20));
    Call<void (*)()>("Md_Release")();
    // Taken after Md_Release has returned. From here on the recorder must not grow, although its
    // functions are still registered.
    const size_t atRelease = md_.Size();
    char id[] = "IF2601";
    char* ids[] = {id};
    EXPECT_EQ(Call<int (*)(char*[], int)>("Md_SubscribeMarketData")(ids, 1), -1);
    // The front kept pushing: another object subscribed there sees more.
    qm::testsupport::RecordingMdSpi clockSpi;
    CThostFtdcMdApi* clock = CThostFtdcMdApi::CreateFtdcMdApi("");
    // This object is used directly, not through the bridge, and serves as a clock. Its handler is
    // set before Init because it runs on the API's thread: it logs in once connected and
    // subscribes once logged in.
    clockSpi.onEvent = [clock](const CtpEvent& event) {
        if (event.name == "FrontConnected") {
            CThostFtdcReqUserLoginField again = CtpLogin("DEMOF1", "demof1", "9999");
            clock->ReqUserLogin(&again, 1);
        } else if (event.name == "RspUserLogin") {
            char instrument[] = "IF2601";
            char* list[] = {instrument};
            clock->SubscribeMarketData(list, 1);
        }
    };
    clock->RegisterSpi(&clockSpi);
    std::string front = qm::testsupport::CtpFrontText(fast.MdPort());
    clock->RegisterFront(front.data());
    clock->Init();
    // Twenty prices here show that the front went on pushing after the release. An unchanged md_
    // then means that the bridge is silent, not the front.
    EXPECT_TRUE(clockSpi.WaitForCount("RtnDepthMarketData", 20));
    // Released before the test ends, since its callbacks use clockSpi, a local variable that is
    // about to go.
    clock->Release();
    EXPECT_EQ(md_.Size(), atRelease);
}

} // namespace
