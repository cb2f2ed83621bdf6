#include "shell/Mainloop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsockcli.h"
#include "core/Kvtsocksvr.h"
#include "links/Clicall.h"

namespace {

namespace fs = std::filesystem;

// Every slot records its name; a test makes one of them throw.
// Records the status-bar texts.
class MainLoopIoHost final : public qm::TCommonioHost {
  public:
    explicit MainLoopIoHost(std::vector<std::string>& statusTexts) : statusTexts_(statusTexts) {}
    void StatusText(const std::string& text) override { statusTexts_.push_back(text); }

  private:
    std::vector<std::string>& statusTexts_;
};

class MainLoopTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("mainloop_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        SetDataFolder(dir_.string());
        qm::testing::ResetCommonio();
        qm::SetCommonioHost(&io_);
        qm::testing::ClearMainLoopSlots();
        for (int slot = 0; slot < kInitSlotCount; ++slot)
            SetInitStep(TInitSlot(slot), [this, slot] {
                trace.push_back(InitSlotName(TInitSlot(slot)));
                return slot == isInitPriceData ? priceDataResult : 0;
            });
        for (int slot = 0; slot < kPollSlotCount; ++slot)
            SetPollStep(TPollSlot(slot), [this, slot] { trace.push_back(PollSlotName(TPollSlot(slot))); });
        for (int slot = 0; slot < kReqPollSlotCount; ++slot)
            SetReqPollStep(TReqPollSlot(slot),
                           [this, slot] { trace.push_back(ReqPollSlotName(TReqPollSlot(slot))); });
        for (int slot = 0; slot < kFreeSlotCount; ++slot)
            SetFreeStep(TFreeSlot(slot), [this, slot] { trace.push_back(FreeSlotName(TFreeSlot(slot))); });
    }
    void TearDown() override
    {
        qm::testing::RestoreMainLoopSlots();
        qm::SetCommonioHost(nullptr);
        qm::testing::ResetCommonio();
        SetDataFolder("");
        fs::remove_all(dir_);
    }

    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    qm::FakeClock clock{1767225600};
    qm::ScopedClock scopedClock{clock};
    fs::path dir_;
    std::vector<std::string> trace;
    std::vector<std::string> statusTexts;
    MainLoopIoHost io_{statusTexts};
    int priceDataResult = 0;
};

TEST_F(MainLoopTest, StartUpListRunsInItsOrderAndNeverStops)
{
    priceDataResult = 7;
    EXPECT_EQ(MainLoopInit(), 0);
    ASSERT_EQ(trace.size(), 39u);
    EXPECT_EQ(trace.front(), "ReadGeneralSettings");
    EXPECT_EQ(trace[1], "CliCallInit");
    EXPECT_EQ(trace[2], "InitLanguage");
    EXPECT_EQ(trace[37], "CtpDataInit");
    EXPECT_EQ(trace.back(), "HttpGlobalInit");
    EXPECT_EQ(statusTexts, std::vector<std::string>{"Price Data Init Failed (7)!"});
}

TEST_F(MainLoopTest, ShutDownListWipesThePasswordFirstAndFreesTheLinksLast)
{
    SetFreeStep(fsCtpDataFree, [this] {
        trace.push_back("CtpDataFree");
        throw std::runtime_error("free failed");
    });
    MainLoopFree();
    ASSERT_EQ(trace.size(), size_t(kFreeSlotCount));
    EXPECT_EQ(trace.front(), "ClearStoredPassword");
    EXPECT_EQ(trace[1], "HttpGlobalCleanup");
    EXPECT_EQ(trace[14], "DdePrcSvrClose");
    EXPECT_EQ(trace[15], "DdePrcSvrFree");
    EXPECT_EQ(trace.back(), "CliCallFree");
    EXPECT_NE(LogText().find("CtpDataFree Exception: free failed"), std::string::npos);
}

TEST_F(MainLoopTest, OnePollStepCallsTheFourteenPollsInOrder)
{
    MainLoopPoll();
    const std::vector<std::string> expected = {
        "CliCall",  "PriceData", "LongPrice", "LogData",    "PollDataChg",    "AccMgn",   "ReplyMsg",
        "QuoteReq", "ReqApiSvr", "ReqApiCli", "PriceAlert", "FinanInspector", "ChartApi", "TraderApi"};
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(IsFatalErrorSet());
}

struct ThrowCase {
    const char* name;
    std::function<void()> raise;
    std::string logged;
};

class PollExceptionTest : public MainLoopTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(PollExceptionTest, AnyExceptionIsFatalAndEndsTheStep)
{
    SetPollStep(psPollTickerRequests, [this] {
        trace.push_back("LogData");
        GetParam().raise();
    });
    MainLoopPoll();
    EXPECT_EQ(trace, (std::vector<std::string>{"CliCall", "PriceData", "LongPrice", "LogData"}));
    EXPECT_TRUE(IsFatalErrorSet());
    const std::string log = LogText();
    const size_t at = log.find(GetParam().logged);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find('\n', at), at + GetParam().logged.size()) << "the text is cut at 100 characters";

    trace.clear();
    MainLoopPoll();
    EXPECT_TRUE(trace.empty()) << "no poll runs once the fatal flag is up";
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, PollExceptionTest,
    ::testing::Values(ThrowCase{"StdException", [] { throw std::runtime_error("socket gone"); },
                                "LogData Exception: socket gone"},
                      ThrowCase{"NonStdException", [] { throw 42; }, "LogData Exception: "},
                      ThrowCase{"LongMessage", [] { throw std::runtime_error(std::string(150, 'x')); },
                                "LogData Exception: " + std::string(100, 'x')}),
    [](const auto& info) { return info.param.name; });

TEST_F(MainLoopTest, RequestStepSurvivesAnExceptionAndRunsAgain)
{
    bool fail = true;
    SetReqPollStep(rsPollMRList, [&] {
        trace.push_back("PollMRList");
        if (fail)
            throw std::runtime_error("queue broken");
    });
    MainLoopReqPoll();
    EXPECT_EQ(trace, std::vector<std::string>{"PollMRList"});
    EXPECT_NE(LogText().find("PollMRList Exception: queue broken"), std::string::npos);
    EXPECT_FALSE(IsFatalErrorSet());

    fail = false;
    trace.clear();
    MainLoopReqPoll();
    EXPECT_EQ(trace, (std::vector<std::string>{"PollMRList", "CheckServerTime"}));
}

TEST_F(MainLoopTest, KeepAliveRunsOnlyWhileAPollStepWaitsOutsideTheLinkPolls)
{
    // Without links there is nothing to poll; what matters is that the
    // keep-alive never runs the poll step's slots themselves.
    std::vector<bool> running;
    SetPollStep(psPollDataChg, [&] {
        running.push_back(IsMainLoopPollRunning());
        MainLoopKeepAlive();
    });
    EXPECT_FALSE(IsMainLoopPollRunning());
    MainLoopKeepAlive();
    MainLoopPoll();
    EXPECT_EQ(running, std::vector<bool>{true});
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "CliCall"), 1);
    EXPECT_FALSE(IsMainLoopPollRunning());
}

// A tunnel that fails while a box keeps the links alive ends the program as
// in the poll step: the failure neither escapes into the box's event loop nor
// leaves the keep-alive marked as running for good.
TEST_F(MainLoopTest, ATunnelFailingInTheKeepAliveIsFatalAsInThePollStep)
{
    static THttportExports exports{};
    exports.H_Poll = [] { throw std::runtime_error("tunnel broken"); };
    HttportProvide(&exports);
    ASSERT_EQ(HttportLoad(), 0);
    SetPollStep(psPollDataChg, [] { EXPECT_NO_THROW(MainLoopKeepAlive()); });
    MainLoopPoll();
    HttportUnload();
    HttportProvide(nullptr);
    EXPECT_TRUE(IsFatalErrorSet());
    EXPECT_NE(LogText().find("CliCall Exception: tunnel broken"), std::string::npos);
}

// The loop sleeps on every open link, market data marked as a stream, and
// on the tunnel's own sockets as the tunnel names them.
TEST_F(MainLoopTest, TheLoopSleepsOnTheOpenLinksWithMarketDataAsStreamsAndOnTheTunnel)
{
    KvtSockSvr server(8);
    ASSERT_EQ(server.ListenOn("127.0.0.1", 0, 8, kAcceptNonBlocking), 0);
    std::vector<std::unique_ptr<KvtSockCli>> links;
    for (int kind = 0; kind < kLinkKindCount; ++kind) {
        links.push_back(std::make_unique<KvtSockCli>());
        ASSERT_EQ(links.back()->ConnectHost("127.0.0.1", server.ListenPort(), 0), 0);
        LinkSlots[kind] = links.back().get();
    }
    KvtSockCli closed;
    LinkSlots[kLinkPrice] = &closed; // never connected: nothing to wait on
    const auto allConnected = [&] {
        return std::all_of(links.begin(), links.end(), [](const auto& link) { return link->IsConnected(); });
    };
    for (int round = 0; round < 100000 && !allConnected(); ++round) {
        server.Poll();
        for (auto& link : links)
            link->Poll();
    }
    ASSERT_TRUE(allConnected());

    static THttportExports tunnel{};
    tunnel.H_Start = [] { return 0; };
    tunnel.H_GetWaits = [](THttportWait* waits, int32_t max) {
        EXPECT_GE(max, 2);
        waits[0] = {41, 1, 0};
        waits[1] = {42, 0, 1};
        return 2;
    };
    HttportProvide(&tunnel);
    ASSERT_EQ(HttportLoad(), 0);
    const std::vector<TLoopSocket> sockets = MainLoopSockets();
    HttportUnload();
    HttportProvide(nullptr);
    for (KvtSockCli*& slot : LinkSlots)
        slot = nullptr;

    const auto socketOf = [&](TLinkKind kind) { return links[size_t(kind)]->Socket(); };
    EXPECT_EQ(sockets, (std::vector<TLoopSocket>{
                           {socketOf(kLinkLongPrice), true, false, true},
                           {socketOf(kLinkInformation), true, false, true},
                           {socketOf(kLinkMarginCheck), true, false, false},
                           {socketOf(kLinkTradeBlotter), true, false, false},
                           {41, true, false, false},
                           {42, false, true, false},
                       }));
    EXPECT_FALSE(MainLoopHasBufferedInput());
}

} // namespace
