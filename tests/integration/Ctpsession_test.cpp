// The futures session from the gateway's own installation against the
// loopback futures front, on a fake clock: the login's states with and
// without the statement, the query cycle's order and pacing, the request
// ids, failed sends and their popups, reconnections of either front, and
// the subscriptions. The login box's part is played by the session values
// it sets and by the settlement window's OK; the API objects run their own
// threads, so the sanitizer trees run them beside the poll.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "ctp/Install.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"
#include "tests/integration/Ctpdemofront.h"
#include "tests/support/Pollwait.h"

namespace {

using qm::ctpapi::SetText;

// The windows the session reaches, as calls into one list; and the popups.
class SessionLoginBox final : public TCtpLoginBoxHost {
  public:
    explicit SessionLoginBox(std::vector<std::string>& calls) : calls_(calls) {}
    void ShowSettlement() override { calls_.push_back("ShowSettlement"); }
    void LoginCompleted() override { calls_.push_back("LoginCompleted"); }
    void LoginRefused() override { calls_.push_back("LoginRefused"); }

  private:
    std::vector<std::string>& calls_;
};

class SessionMainWindow final : public TCtpMainWindowHost {
  public:
    explicit SessionMainWindow(std::vector<std::string>& calls) : calls_(calls) {}
    void Open() override { calls_.push_back("Open"); }
    void SetStatusText(const std::string& text) override { calls_.push_back("Status " + text); }
    void SetStatusTextOf(TextId id) override { calls_.push_back("Status " + std::string(GetLangText(id))); }

  private:
    std::vector<std::string>& calls_;
};

class SessionPopups final : public qm::TCommonioHost {
  public:
    std::vector<std::string> popups;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        popups.push_back(caption + ": " + text);
    }
};

class CtpSessionTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallCtp(program_);
        program_.Install(CtpBridgeFolder, folder_);
        program_.Install(CtpLoginBoxHost, loginBox_);
        program_.Install(CtpMainWindowHost, mainWindow_);
        program_.Install(qm::CommonioHost, popups_);
        ASSERT_EQ(CtpDataInit(), 0);
        data_ = CtpData();
        ASSERT_EQ(kit_.Start("ctpsession"), "");
    }
    void TearDown() override
    {
        CtpShutdown();
        kit_.Stop();
        CtpDataFree();
    }

    // What the login box does at Login: the session values, the bridge, the
    // timers and the trader.
    void StartSession() { ASSERT_EQ(kit_.StartSession(*data_), 0) << data_->Bridge.Error(); }

    // One pass of the program's data-change poll as far as the session goes,
    // noting each state the poll finds.
    void Poll()
    {
        const uint8_t state = data_->SessionState;
        if (states_.empty() || states_.back() != state)
            states_.push_back(state);
        CtpSessionPoll();
        CtpApplyStatusTexts();
        if (states_.back() != data_->SessionState)
            states_.push_back(data_->SessionState);
    }
    // Polls without moving the clock.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(done, [this] { Poll(); });
    }
    // Polls with the clock moving 50 ms before each pass: the clock stands
    // at the time of the pass that made `done` hold.
    bool AdvanceUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(done, [this] {
            clock_.AdvanceMilliseconds(50);
            Poll();
        });
    }
    // As the login box with its settlement window: the statement shown is
    // confirmed.
    bool RunUntilReady()
    {
        const bool ready = AdvanceUntil([this] {
            if (Count("ShowSettlement") > confirmed_) {
                ++confirmed_;
                EXPECT_EQ(CtpReqSettlementInfoConfirm(), 0);
            }
            return Count("Status " + std::string(GetLangText(txt::CtpReady))) > ready_;
        });
        if (!ready)
            ADD_FAILURE() << "not ready: " << Describe();
        return ready && ++ready_ > 0;
    }
    // The session's states, the windows' calls and the front's requests, for a failure.
    std::string Describe() const
    {
        std::string text = "states";
        for (const uint8_t state : states_)
            text += " " + std::to_string(state);
        text += "; step " + std::to_string(data_->QueryStepNo) + "; calls";
        for (const std::string& call : calls_)
            text += " [" + call + "]";
        text += "; requests";
        for (const std::string& line : front_->Requests())
            text += " [" + line + "]";
        return text;
    }

    // The front's requests of one kind, trade side unless "md " leads.
    // The demo user's carried IF2601 position takes its price: wait until
    // that subscription went out.
    bool HeldPositionSubscribed()
    {
        return AdvanceUntil(
            [this] { return data_->AccPosList->Count() > 0 && Logged("md SubscribeMarketData") == 1; });
    }
    size_t Logged(const std::string& kind) const
    {
        const std::vector<std::string> requests = front_->Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [&kind](const std::string& line) { return line.rfind(kind + " ", 0) == 0; });
    }
    std::vector<std::string> TradeKinds() const
    {
        std::vector<std::string> kinds;
        for (const std::string& line : front_->Requests())
            if (line.rfind("md ", 0) != 0)
                kinds.push_back(line.substr(0, line.find(' ')));
        return kinds;
    }
    // The next `count` trade requests answer `code` once the object knows it;
    // a status push behind the switch shows that it arrived.
    void FlowControl(int code, int count)
    {
        static char status = '0';
        status = status == '2' ? '3' : '2';
        front_->FlowControl(code, count);
        ASSERT_TRUE(front_->PushStatus("CFFEX", status));
        ASSERT_TRUE(PollUntil([this] {
            const auto* known = data_->InstStatusList->FindRecord("CFFEX");
            return known && known->InstrumentStatus == status;
        }));
    }
    size_t Count(const std::string& call) const { return std::count(calls_.begin(), calls_.end(), call); }
    std::vector<std::string> TakePopups() { return std::exchange(popups_.popups, {}); }

    qm::FakeClock clock_;
    qm::ScopedClock scopedClock_{clock_};
    qm::Installation program_;
    qm::testsupport::CtpBridgeBesideProgram folder_;
    std::vector<std::string> calls_;
    SessionLoginBox loginBox_{calls_};
    SessionMainWindow mainWindow_{calls_};
    SessionPopups popups_;
    TCtpDataLink* data_ = nullptr;
    qm::testsupport::CtpDemoFront kit_;
    qm::sim::SimCtpData& demo_ = kit_.demo;
    std::unique_ptr<qm::sim::SimCtpFront>& front_ = kit_.front;
    std::vector<uint8_t> states_;
    size_t confirmed_ = 0;
    size_t ready_ = 0;
};

using States = std::vector<uint8_t>;

// Whether the poll saw the states in the login's order. The futures thread
// moves the state on its own (to 4, 5, 13 and 16), so a state may come and
// go between two polls; the ones a poll waits in are always seen.
bool SeenInOrder(const States& seen, const States& login, const States& alwaysSeen)
{
    auto next = login.begin();
    for (const uint8_t state : seen) {
        if (state == 0 && next == login.begin())
            continue;
        next = std::find(next, login.end(), state);
        if (next == login.end())
            return false;
    }
    for (const uint8_t state : alwaysSeen)
        if (std::find(seen.begin(), seen.end(), state) == seen.end())
            return false;
    return !seen.empty() && seen.back() == login.back();
}

TEST_F(CtpSessionTest, AConfirmedStatementLeadsStraightToTheRunningSessionWithQueriesOnePerTwoSeconds)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(AdvanceUntil([this] { return data_->SessionState == 17 && data_->QueryStepNo == 4; }));
    EXPECT_TRUE(SeenInOrder(states_, {4, 5, 12, 16, 17}, {17})) << Describe();
    EXPECT_EQ(calls_, (std::vector<std::string>{"LoginCompleted", "Open"}));
    EXPECT_EQ(data_->MdStarted, 1);

    // Step 3 went out in the last poll: the next step waits its two seconds.
    for (int i = 0; i < 20; ++i)
        Poll();
    clock_.AdvanceMilliseconds(1990);
    Poll();
    EXPECT_EQ(data_->QueryStepNo, 4);
    clock_.AdvanceMilliseconds(20);
    Poll();
    EXPECT_EQ(data_->QueryStepNo, 5);

    ASSERT_TRUE(RunUntilReady());
    ASSERT_TRUE(PollUntil([this] { return Logged("ReqQryTrade") == 1; }));
    EXPECT_EQ(TradeKinds(),
              (std::vector<std::string>{"ReqUserLogin", "ReqQryInvestor", "ReqQrySettlementInfoConfirm",
                                        "ReqQryInstrument", "ReqQryTradingAccount",
                                        "ReqQryInvestorPositionDetail", "ReqQryOrder", "ReqQryTrade"}));
    EXPECT_EQ(data_->QueryStepNo, 9);
    EXPECT_GT(data_->AccPosDetailList->Count(), 0);

    // Every request and the market-data login carry the next id.
    std::vector<int> ids;
    for (const std::string& line : front_->Requests()) {
        const std::string kind = line.rfind("md ", 0) == 0 ? line.substr(3) : line;
        if (kind.rfind("ReqUserLogin ", 0) == 0 || line.rfind("md ", 0) != 0)
            ids.push_back(std::stoi(kind.substr(kind.find(' ') + 1)));
    }
    std::sort(ids.begin(), ids.end());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.front(), 1);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], static_cast<int>(i) + ids.front()) << i;
}

TEST_F(CtpSessionTest, AStatementToConfirmIsAskedForAfterItsWaitAndShownUntilConfirmed)
{
    front_->SetConfirmed(false);
    StartSession();
    ASSERT_TRUE(AdvanceUntil([this] { return data_->StatementDelay.interval >= 0; }));
    EXPECT_EQ(data_->SessionState, 13);
    // The wait is the poll's: the GUI thread goes on.
    for (int i = 0; i < 20; ++i)
        Poll();
    clock_.AdvanceMilliseconds(690);
    Poll();
    EXPECT_EQ(data_->SessionState, 13);
    EXPECT_EQ(Logged("ReqQrySettlementInfo"), 0u);
    clock_.AdvanceMilliseconds(20);
    Poll();
    EXPECT_EQ(data_->SessionState, 14);
    EXPECT_EQ(calls_, std::vector<std::string>{"ShowSettlement"});
    ASSERT_TRUE(PollUntil([this] { return data_->SettlementInfoList->Count() > 0; }));

    ASSERT_TRUE(RunUntilReady());
    EXPECT_TRUE(SeenInOrder(states_, {4, 5, 12, 13, 14, 16, 17}, {13, 14, 17})) << Describe();
    EXPECT_EQ(Logged("ReqSettlementInfoConfirm"), 1u);
}

TEST_F(CtpSessionTest, AStatementRefusedEndsTheSession)
{
    front_->SetConfirmed(false);
    StartSession();
    ASSERT_TRUE(AdvanceUntil([this] { return data_->SessionState == 14; }));
    data_->SessionState = 15; // the settlement window closed unconfirmed
    Poll();
    EXPECT_EQ(calls_, (std::vector<std::string>{"ShowSettlement", "LoginRefused"}));
    EXPECT_EQ(data_->SessionState, 0);
    EXPECT_FALSE(IsCtpBridgeLoaded());
    EXPECT_TRUE(PollUntil([this] { return front_->TradeConnections() == 0; }));
}

TEST_F(CtpSessionTest, ALoginTheFrontDoesNotAnswerWaitsInStateFour)
{
    front_->SetSilent(true);
    StartSession();
    ASSERT_TRUE(PollUntil([this] { return Logged("ReqUserLogin") == 1; }));
    for (int i = 0; i < 20; ++i)
        Poll();
    EXPECT_EQ(data_->SessionState, 4);
}

// Requests that report a failed send raise their popup; a query leaves the
// failure to the query cycle.
TEST_F(CtpSessionTest, FailedSendsRaiseThePopupOfTheirRequest)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    struct Case {
        int code;
        const char* caption; // null: no popup
        std::function<int()> send;
    };
    const std::string overload = GetLangText(txt::CtpRequestsOverload);
    const std::string rate = GetLangText(txt::CtpRateOverload);
    const Case cases[] = {
        {-3, "Trade Login", CtpReqUserLogin},
        {-2, "Investor Info", CtpReqQryInvestor},
        {-3, "Sett Info Confirm", CtpReqSettlementInfoConfirm},
        {-2, "Order Insert",
         [] {
             CThostFtdcInputOrderField order{};
             SetText(order.InstrumentID, "IF2601");
             order.Direction = '0';
             order.LimitPrice = 3500;
             order.VolumeTotalOriginal = 1;
             return CtpReqOrderInsert(order, 0);
         }},
        {-3, "Order Del", [] { return CtpReqOrderAction(CThostFtdcInputOrderActionField{}); }},
        {-3, nullptr, CtpReqQryTradingAccount},
    };
    for (const Case& c : cases) {
        FlowControl(c.code, 1);
        TakePopups();
        EXPECT_EQ(c.send(), c.code) << (c.caption ? c.caption : "query");
        CtpApplyStatusTexts();
        const std::string text = c.code == -2 ? overload : rate;
        EXPECT_EQ(TakePopups(), c.caption ? std::vector<std::string>{c.caption + (": " + text)}
                                          : std::vector<std::string>{});
    }
    EXPECT_EQ(data_->SessionState, 17) << "a refused login request leaves the state";

    // The market-data front gone, a subscription cannot go out.
    front_->DropMd();
    ASSERT_TRUE(PollUntil([this] { return data_->MdConnected == 0; }));
    char id[] = "IF2601";
    char* ids[] = {id};
    EXPECT_EQ(CtpMdSubscribe(ids, 1), -1);
    CtpApplyStatusTexts();
    EXPECT_EQ(TakePopups(),
              std::vector<std::string>{"Market: " + std::string(GetLangText(txt::CtpNetworkFails))});
}

// Margins only: step 9 asks for one and moves to 10, which asks for the next
// and stays; a failed send keeps the entry for the next tick.
TEST_F(CtpSessionTest, MarginEntriesAloneKeepTheCycleAtStepTen)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    ASSERT_EQ(data_->QueryStepNo, 9);
    data_->MarginQueryQueue = {"IF2601", "IF2602"};
    data_->CommissionQueryQueue.clear();
    ASSERT_TRUE(AdvanceUntil([this] { return data_->QueryStepNo == 10; }));
    EXPECT_EQ(data_->MarginQueryQueue, std::vector<std::string>{"IF2602"});

    FlowControl(-3, 1);
    clock_.AdvanceSeconds(2);
    Poll();
    EXPECT_EQ(data_->MarginQueryQueue, std::vector<std::string>{"IF2602"}) << "kept after the failed send";
    EXPECT_EQ(data_->QueryStepNo, 10);
    clock_.AdvanceSeconds(2);
    Poll();
    EXPECT_TRUE(data_->MarginQueryQueue.empty());
    EXPECT_EQ(data_->QueryStepNo, 10);
    clock_.AdvanceSeconds(2);
    Poll();
    EXPECT_EQ(data_->QueryStepNo, 10) << "nothing queued: retried every two seconds";
    ASSERT_TRUE(PollUntil([this] { return Logged("ReqQryInstrumentMarginRate") == 2; }));
    EXPECT_EQ(Logged("ReqQryInstrumentCommissionRate"), 0u);
    ASSERT_TRUE(PollUntil([this] {
        const TCtpInstCodeData* instrument = data_->InstrumentList->FindRecord("IF2602");
        return instrument && instrument->MarginReceived;
    }));
}

// The trader front drops in the running state: the status says so, the
// queries wait, and after the reconnection the session logs in again and
// runs from step 3, with its one market-data API and its prices.
TEST_F(CtpSessionTest, ATraderReconnectionRestartsTheCycleWithTheOneMarketDataApi)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    SubscribeArbLegPrice("IF2601", kPriceSourceByCode);
    ASSERT_TRUE(AdvanceUntil([this] { return data_->PriceList->FindRecord("IF2601") != nullptr; }));

    front_->DropTrade();
    const std::string lost = "Status " + std::string(GetLangText(txt::CtpConnectionLost));
    ASSERT_TRUE(PollUntil([this, &lost] { return Count(lost) == 1; }));
    EXPECT_EQ(data_->SessionState, 17) << "kept until the front logs in again";
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(Logged("ReqUserLogin"), 2u);
    EXPECT_EQ(Logged("ReqQryInstrument"), 2u);
    EXPECT_EQ(Count("LoginCompleted"), 1u);
    EXPECT_EQ(Count("Open"), 1u);
    EXPECT_EQ(front_->MdConnections(), 1);
    EXPECT_EQ(data_->InstrumentList->Count(), static_cast<int32_t>(demo_.instruments.size()));

    data_->PriceList->FindRecord("IF2601")->Depth.LastPrice = 0;
    EXPECT_TRUE(AdvanceUntil([this] { return data_->PriceList->FindRecord("IF2601")->Depth.LastPrice > 0; }));
}

// What the account shows of its positions, orders, trades and money, in
// one comparable text: the figures a re-query must leave as they were.
std::string AccountPicture(TCtpDataLink& data)
{
    std::string text;
    char line[256];
    for (int32_t i = 0; i < data.AccPosList->Count(); ++i) {
        const TCTPAccPos& p = *data.AccPosList->At(i);
        std::snprintf(line, sizeof line,
                      "[%s %c yd %d today %d ydStart %d ydClose %d open %d close %d avg %.2f margin %.2f "
                      "profit %.2f commission %.4f]",
                      p.Code, p.PosDirection, p.YdPosition, p.TodayPosition, p.YdStartVolume, p.YdCloseVolume,
                      p.TodayOpenVolume, p.TodayCloseVolume, p.AvgPrice, p.Margin, p.CloseProfit,
                      p.Commission);
        text += line;
    }
    for (int32_t i = 0; i < data.AccOrderList->Count(); ++i) {
        const CThostFtdcOrderField& o = data.AccOrderList->At(i)->Order;
        std::snprintf(line, sizeof line, " [order %d %c %d]", o.BrokerOrderSeq, o.OrderStatus, o.VolumeTotal);
        text += line;
    }
    CThostFtdcTradingAccountField account = *data.AccMktRec->At(0);
    CtpRecalcAccount(account);
    std::snprintf(line, sizeof line,
                  " orders %d trades %d margin %.2f frozen %.2f commission %.4f closed %.2f",
                  data.AccOrderList->Count(), data.TradeLogList->Count(), account.CurrMargin,
                  account.FrozenCash, account.Commission, account.CloseProfit);
    return text + line;
}

// A reconnection asks for the account's tables again; their answers take
// the place of what the session held, so a carried position, a trade
// opened and one closed today, a working order and the rates that price
// them all read as before.
TEST_F(CtpSessionTest, AReconnectionsQueriesRebuildTheAccountInsteadOfAddingToIt)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    ASSERT_TRUE(HeldPositionSubscribed());
    const auto rated = [this] {
        const TCtpInstCodeData* instrument = data_->InstrumentList->FindRecord("IF2601");
        return instrument && instrument->MarginReceived && instrument->CommissionReceived;
    };
    // The trades take their margin rate from the instrument.
    ASSERT_TRUE(AdvanceUntil(rated));
    ASSERT_TRUE(front_->SetDepth("IF2601", 3511, 4, 3511.4, 6, 3511.2));
    const auto send = [](char direction, double price, int openClose) {
        CThostFtdcInputOrderField order{};
        SetText(order.InstrumentID, "IF2601");
        order.Direction = direction;
        order.LimitPrice = price;
        order.VolumeTotalOriginal = 1;
        return CtpReqOrderInsert(order, openClose);
    };
    ASSERT_EQ(send('0', 3511.4, 0), 0); // fills: opened today
    ASSERT_EQ(send('1', 3511, 1), 0);   // fills: one carried lot closed
    ASSERT_EQ(send('0', 3400, 0), 0);   // rests: holds margin
    const auto resting = [this] {
        for (int32_t i = 0; i < data_->AccOrderList->Count(); ++i)
            if (data_->AccOrderList->At(i)->Order.OrderStatus == '3')
                return true;
        return false;
    };
    const auto settled = [this, &rated, &resting] {
        const TCTPAccPos* held = data_->AccPosList->FindRecord("IF2601");
        return rated() && held && held->TodayPosition == 1 && held->YdPosition == 1 &&
               data_->TradeLogList->Count() == 2 && data_->AccOrderList->Count() == 3 && resting();
    };
    ASSERT_TRUE(AdvanceUntil(settled)) << AccountPicture(*data_);
    const std::string before = AccountPicture(*data_);

    front_->DropTrade();
    const std::string lost = "Status " + std::string(GetLangText(txt::CtpConnectionLost));
    ASSERT_TRUE(PollUntil([this, &lost] { return Count(lost) == 1; }));
    ASSERT_TRUE(RunUntilReady());
    // The trades are asked for after the details: once they are back, the
    // details' answer was drained before them.
    EXPECT_TRUE(AdvanceUntil(settled)) << AccountPicture(*data_);
    EXPECT_EQ(AccountPicture(*data_), before);
}

// The account window's status line after a lost connection: once the front
// answers the login again it says how the login went, then "CTP Ready".
TEST_F(CtpSessionTest, TheStatusLineLeavesTheLostConnectionWhenTheFrontAnswersTheLoginAgain)
{
    const std::string lost = "Status " + std::string(GetLangText(txt::CtpConnectionLost));
    const auto lastStatus = [this] {
        for (auto call = calls_.rbegin(); call != calls_.rend(); ++call)
            if (call->rfind("Status ", 0) == 0)
                return *call;
        return std::string();
    };
    struct Case {
        const char* name;
        int refusal; // the front's error for the login; 0 accepts it
        std::string status;
    };
    const Case cases[] = {
        {"accepted", 0, "Status " + std::string(GetLangText(txt::LoadSettlementInfo))},
        {"refused", 3, "Status " + CtpErrorText(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        front_->SetConfirmed(true);
        StartSession();
        ASSERT_TRUE(RunUntilReady());
        const size_t logins = Logged("ReqUserLogin");
        if (c.refusal != 0)
            front_->RefuseNextLogin(c.refusal);
        front_->DropTrade();
        ASSERT_TRUE(PollUntil([&] { return lastStatus() == lost; }));
        ASSERT_TRUE(PollUntil([&] { return Logged("ReqUserLogin") == logins + 1 && lastStatus() != lost; }))
            << Describe();
        EXPECT_EQ(lastStatus(), c.status);
        if (c.refusal == 0)
            EXPECT_TRUE(RunUntilReady());
        CtpShutdown();
    }
}

// The exchanges' statuses come with every login: one pushed before the
// session began, and one that changed while the front was down.
TEST_F(CtpSessionTest, AnExchangeStatusThatChangedWhileTheFrontWasDownComesWithTheNextLogin)
{
    front_->SetConfirmed(true);
    ASSERT_TRUE(front_->PushStatus("CFFEX", '2'));
    const auto status = [this] {
        const auto* known = data_->InstStatusList->FindRecord("CFFEX");
        return known ? known->InstrumentStatus : '\0';
    };
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_TRUE(PollUntil([&status] { return status() == '2'; }));

    front_->SetFrontDown(true);
    ASSERT_TRUE(front_->PushStatus("CFFEX", '6'));
    front_->SetFrontDown(false);
    ASSERT_TRUE(RunUntilReady());
    EXPECT_TRUE(PollUntil([&status] { return status() == '6'; }));
}

TEST_F(CtpSessionTest, PricesComeBackAfterTheMarketDataFrontReconnects)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    ASSERT_TRUE(HeldPositionSubscribed());
    SubscribeArbLegPrice("IF2601", kPriceSourceByCode);
    SubscribeArbLegPrice("IF2602", kPriceSourceCtp);
    ASSERT_TRUE(AdvanceUntil([this] { return data_->PriceList->Count() == 2; }));
    EXPECT_EQ(Logged("md SubscribeMarketData"), 2u) << "only the one not yet subscribed";

    front_->DropMd();
    ASSERT_TRUE(PollUntil([this] { return data_->MdConnected == 0; }));
    ASSERT_TRUE(AdvanceUntil([this] { return Logged("md SubscribeMarketData") == 3; }));
    data_->PriceList->FindRecord("IF2601")->Depth.LastPrice = 0;
    EXPECT_TRUE(AdvanceUntil([this] { return data_->PriceList->FindRecord("IF2601")->Depth.LastPrice > 0; }));
    EXPECT_TRUE(TakePopups().empty()) << "nothing was sent while the front was away";
}

// What the subscriptions send, a flush a second: subscribe, then
// unsubscribe (last to first).
TEST_F(CtpSessionTest, EachFlushSendsTheNewReferencesThenTheOnesNobodyHolds)
{
    front_->SetConfirmed(true);
    StartSession();
    ASSERT_TRUE(RunUntilReady());
    ASSERT_TRUE(HeldPositionSubscribed());
    const auto flush = [this](size_t subscribes, size_t unsubscribes) {
        clock_.AdvanceSeconds(1);
        Poll();
        return PollUntil([&] {
            return Logged("md SubscribeMarketData") == subscribes &&
                   Logged("md UnSubscribeMarketData") == unsubscribes;
        });
    };
    const auto last = [this](const std::string& kind) {
        const std::vector<std::string> requests = front_->Requests();
        for (auto line = requests.rbegin(); line != requests.rend(); ++line)
            if (line->rfind(kind + " ", 0) == 0)
                return line->substr(line->rfind(' ') + 1);
        return std::string();
    };
    // Two references and one release: subscribed once, not released.
    SubscribeArbLegPrice("IF2601", kPriceSourceCtp);
    SubscribeArbLegPrice("IF2601", kPriceSourceCtp);
    ReleaseArbLegPrice("IF2601", kPriceSourceCtp);
    ASSERT_TRUE(flush(1, 0));
    EXPECT_EQ(last("md SubscribeMarketData"), "IF2601");

    // A reference taken and dropped within the second goes; the held
    // position keeps its own reference when the last other one is dropped.
    SubscribeArbLegPrice("IF2602", kPriceSourceCtp);
    ReleaseArbLegPrice("IF2602", kPriceSourceCtp);
    ReleaseArbLegPrice("IF2601", kPriceSourceCtp);
    ASSERT_TRUE(flush(1, 1));
    EXPECT_EQ(last("md UnSubscribeMarketData"), "IF2602");
    EXPECT_EQ(data_->PriceReqList->Count(), 1);
}

} // namespace
