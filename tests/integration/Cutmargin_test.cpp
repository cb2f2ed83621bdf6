// The cut-margin process against the loopback broker: the margin-check
// server puts a client account under margin call, and the dealer's terminal
// switches to it, locks the client out, deletes its working order, closes its
// position with a fill-and-kill order and gives the client its level back;
// once the call is lifted nothing more goes out for the account. An account
// listed without a margin level is skipped and keeps its level, and a trade
// link lost in the middle of a cut leaves no account locked once the process
// resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Kvtrawsock.h"
#include "core/Loopsteps.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "dealer/Accmgndata.h"
#include "dealer/Cutmargin.h"
#include "dealer/Install.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "services/Shareddlgs.h"
#include "session/Dealerlogin.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "sim/Simmargin.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"

namespace {

// The dealer's terminal and both broker servers run in one process and on one thread, joined by
// plain loopback links. Nothing moves unless a test polls: Poll() sends queued requests, serves
// the links and the servers, and runs the installed margin watch, which carries the cut forward. A
// test prepares ACC2, sets the process going, puts the account under call on the margin server,
// and then judges the cut by the messages the broker received and by the log lines. The terminal's
// state is global, so SetUp() builds it before logging in and TearDown() has to take it all down
// again.
constexpr int kCutmarginWaitSeconds = 30;

// The login opens ACC1, so ACC2 is not the current account and the cut has to switch to it first.
// The trading price of 20150 lies between the bid and ask that SetUp() gives the terminal.
constexpr const char* kCutmarginSimData = R"(
[server]
system_id = SYSCUT
[user DEALER1]
password = dealer01
rights = 0x4
accounts = ACC1, ACC2
open_account = ACC1
[account ACC1]
name = Dealer Own
cash = 1000000
[account ACC2]
name = Client Two
cash = 100000
[product HSIF6]
name = Index Future
instrument = HSI
decimals = 0
last_price = 20150
)";

// The dealer's account switches go out on the test's trade link.
class AccessHost : public qm::wm::TSharedDialogHost {
  public:
    explicit AccessHost(TTccLink& link) : link_(link) {}
    int32_t SendAccAccessReq(char* account, int32_t mode) override
    {
        const int32_t result = link_.SendAccAccess(account, 0, mode);
        // Only a request that went out changes the status; the link's access result later moves it
        // on to Accessed or Error.
        if (result == 0)
            AccLoginStatus = AccStatus::Requested;
        return result;
    }
    void ClearCurrentAccount() override { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); }

  private:
    TTccLink& link_;
};

// What the broker received for an account, in order: "3121", "3130 1"
// (the control level), "3103 t3", "3103 t1 S 3 v1".
std::vector<std::string> ReceivedFor(const qm::sim::SimTradeLogic& logic, const std::string& account)
{
    std::vector<std::string> out;
    for (const qm::sim::SimReceived& r : logic.Received()) {
        const TMsgData body(static_cast<const void*>(r.body.data()), static_cast<uint32_t>(r.body.size()));
        // One byte longer than the most that is read, and zeroed, so the name is terminated even
        // at 16 characters.
        char named[17] = {};
        body.GetBytes(tag::Account, named, 16);
        // Messages of another account or class are passed over, and below, ids other than access,
        // control and order leave no line.
        if (account != named || r.msgClass != 0)
            continue;
        if (r.id == kMsgAccAccess) {
            out.push_back("3121");
        } else if (r.id == kMsgAccControl) {
            // Stays -1 when the message carries no level, which then shows as "3130 -1" and
            // matches no expected line.
            int8_t level = -1;
            body.GetNthInt8(tag::CtrlLevel, 0, &level);
            out.push_back("3130 " + std::to_string(level));
        } else if (r.id == kMsgOrder) {
            uint8_t type = 0;
            TAccOrder order{};
            body.GetUInt8(tag::Action, &type);
            TTccLink::GetOrderFields(body, order);
            std::string line = "3103 t" + std::to_string(type);
            // Only a type 1 order gets side, quantity and validity. Selling 3 with validity 1
            // reads "3103 t1 S 3 v1", while a deletion is just "3103 t3".
            if (type == 1)
                line += std::string(" ") + order.BuySell + " " + std::to_string(order.Qty) + " v" +
                        std::to_string(order.ValidType);
            out.push_back(line);
        }
    }
    return out;
}

// The fixture is itself the log sink of the cut: AddLine() collects the lines that Logged()
// searches, so the sink must be released before the fixture goes.
class CutMarginRoad : public ::testing::Test, public TCutMarginLog {
  protected:
    qm::SeamToken dealerLoginToken_;
    qm::SeamToken sharedDialogsToken_;
    qm::SeamToken logToken_;
    void AddLine(const char* line) override { log_.push_back(line); }
    qm::Installation installed_;
    void SetUp() override
    {
        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kCutmarginSimData, data), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        // Both servers share these options, which is why the links have to be told to send secrets
        // unencrypted.
        options.tls = false;
        ASSERT_EQ(trade_->Start(options), "");
        // Built on the trade server's logic, so both servers see the same accounts and positions.
        margin_ = std::make_unique<qm::sim::SimMarginServer>(trade_->Logic());
        ASSERT_EQ(margin_->Start(options), "");

        ASSERT_EQ(InitPriceData(), 0);
        TProduct product{};
        qm::CopyCode(product.ProductCode, "HSIF6");
        qm::CopyCode(product.InstrumentCode, "HSI");
        product.ProductType = 1;
        product.LotSize = 1;
        product.TickSize = 1;
        product.GatewayType = 1;
        // The book the sim's market opens with around its last price.
        product.BidPrice[0] = 20149;
        product.AskPrice[0] = 20151;
        ASSERT_EQ(PriceList->AddRecord(product), 0);
        ASSERT_EQ(InitUpdateAcc(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        UserRights.Clear();
        SetRight(Right::SentOrderMatching, true);
        SetRight(Right::MarginCallList, true); // 113.5: the margin-call list

        link_.AllowUnencryptedPassword(true); // plain loopback in this test only
        link_.SetPasswordReader([](char(&field)[16]) { std::memcpy(field, "dealer01", 8); });
        link_.Session().onAccAccessResult = [](const TAccAccessResult& access) {
            if (access.returnCode != 0) {
                AccLoginStatus = AccStatus::Error;
                return;
            }
            // The reply's counts size the lists, so they are made here, before the account can be
            // shown as accessed.
            ASSERT_EQ(ClientAcc.CreateLists(access.balanceCount, access.positionCount, access.orderCount), 0);
            std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
            // Cleared first and then copied up to the field's size, so nothing of a longer earlier
            // name remains. A full-length name has no terminator, hence the bounded compare in
            // Access().
            std::memcpy(ClientAcc.AccNo, access.account, strnlen(access.account, sizeof ClientAcc.AccNo));
            // Without this reset, Access() could take the previous account's finished load for
            // that of the new one.
            AccLoadFlags = {};
            AccLoginStatus = AccStatus::Accessed;
        };
        SetOrderLink(&link_);
        TccLink = &link_;
        MccLink = &mcc_;
        sharedDialogsToken_ = qm::wm::SharedDialogs.Install(host_);
        ASSERT_EQ(AccMgnInit(), 0);
        // Registers the margin watch that Poll() looks up by name and runs, so it has to come
        // before the first login, which already polls.
        InstallDealer(installed_);
        logToken_ = CutMarginLog.Install(*this);
        MachineOptions.MarginMode = 0;
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(MarginLogIn());
        ASSERT_EQ(CutMargin().rules->AddRecord(HsiRule()), 0);
        CutMargin().mode = 1;
        CutMargin().toLevel = 0;
    }

    void TearDown() override
    {
        // The process is stopped first, so that no cut is active while the hooks, links and lists
        // it works with are taken away.
        CutMargin().started = false;
        logToken_.Release();
        MccHooks() = {};
        dealerLoginToken_.Release();
        qm::loop::testing::ClearLoopSteps();
        AccMgnFree();
        sharedDialogsToken_.Release();
        // These global pointers lead to members of the fixture and must not outlive it.
        MccLink = nullptr;
        TccLink = nullptr;
        SetOrderLink(nullptr);
        FreeMultiReq();
        FreeUpdateAcc();
        qm::testing::ResetSession();
        FreePriceData();
    }

    static TCutMarginRule HsiRule()
    {
        TCutMarginRule rule{};
        // Copies the letters without a terminator; the zeroed rule supplies it.
        std::memcpy(rule.MarginClass, "STD", 3); // the broker's class of every account
        std::memcpy(rule.InstCode, "HSI", 3);
        // The tests put ACC2 under call at 0.3, which is below this level, so the rule applies to
        // it.
        rule.CutLevel = 0.5;
        return rule;
    }

    void Poll()
    {
        PollMRList();
        link_.Poll();
        mcc_.Poll();
        trade_->Poll();
        margin_->Poll();
        qm::loop::Table(qm::loop::TLoopTable::Poll).Find("AccMgn")->run(); // the installed margin watch
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kCutmarginWaitSeconds);
    }
    bool LogIn()
    {
        // Cleared so that the wait sees the event of this connection and not one left from before,
        // such as the close in the lost-link test.
        link_.LinkEvent = kLinkEventNone;
        if (link_.ConnectIp(TextToIp("127.0.0.1"), trade_->Port(), 0) != 0 ||
            !PollUntil([this] { return link_.LinkEvent == kLinkEventConnected; }))
            return false;
        // The same time goes into the login key and into the request, so the two agree.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        if (LoginKey("DEALER1", now, key, sizeof(key)) != 0)
            return false;
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "DEALER1");
        request.readPassword = [](char(&field)[16]) { std::memcpy(field, "dealer01", 8); };
        request.terminalInfo = "T";
        request.macAddress = "M";
        request.publicIp = "1.1.1.1";
        request.localIp = "1.1.1.1";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "D";
        // Waits for the opened account's margin load and balance list and not just for an accepted
        // login, since the tests use that data at once.
        if (link_.SendUserLogin(request) != 0 ||
            !PollUntil([] { return AccLoadFlags.margin && ClientAcc.AccBalList != nullptr; }))
            return false;
        // The login is sent on the link directly, so the fixture sets the session's state itself.
        UserLoginStatus = UserStatus::LoggedIn;
        AccLoginStatus = AccStatus::Accessed;
        return true;
    }
    bool MarginLogIn()
    {
        mcc_.AllowUnencryptedSecrets(true);
        if (mcc_.ConnectIp(TextToIp("127.0.0.1"), margin_->Port(), 0) != 0 ||
            !PollUntil([this] { return mcc_.LinkEvent == kLinkEventConnected; }))
            return false;
        TMarginLoginRequest request{};
        request.userId = "DEALER1";
        request.serverText = "";
        request.systemId = "SYSCUT";
        request.readLoginKey = [](char* key, int size) { std::snprintf(key, size, "KEY-DEALER1"); };
        if (mcc_.SendLogin(request) != 0 ||
            !PollUntil([this] { return mcc_.LinkEvent == kLinkEventLoginAccepted; }))
            return false;
        AccMgnQueryUser("DEALER1");
        // DEALER1 has two accounts in the sim's data, and the list is complete once both are in.
        return PollUntil([] { return AccMgnList->Count() == 2; });
    }
    // Makes the account current and waits for its whole load.
    bool Access(const char* account)
    {
        if (qm::wm::AccessAccount(account, 0) != 0)
            return false;
        // The status alone is not enough: the account must be the one asked for, and its info,
        // orders, positions and margin arrive separately after the access result.
        return PollUntil([account] {
            return AccLoginStatus == AccStatus::Accessed && std::strncmp(ClientAcc.AccNo, account, 16) == 0 &&
                   AccLoadFlags.info && AccLoadFlags.orders && AccLoadFlags.positions && AccLoadFlags.margin;
        });
    }
    // ACC2 long 3 HSIF6 with one working order, the dealer back on ACC1.
    void GiveAcc2APositionAndAnOrder()
    {
        ASSERT_TRUE(Access("ACC2"));
        TAccOrder buy{};
        qm::CopyCode(buy.ProdCode, "HSIF6");
        buy.BuySell = 'B';
        buy.Qty = 3;
        buy.Price = 20200; // crosses the book
        ASSERT_EQ(AddReq(1, "ACC2", buy, 0, 0, nullptr, 0), 0);
        TAccOrder resting = buy;
        resting.Qty = 1;
        // Far below the bid of 20149, so this order stays working and gives the cut something to
        // delete; the buy at 20200 is above the ask of 20151 and trades.
        resting.Price = 19000;
        ASSERT_EQ(AddReq(1, "ACC2", resting, 0, 0, nullptr, 0), 0);
        ASSERT_TRUE(PollUntil([] {
            char code[16] = "HSIF6";
            const TAccPos* pos = ClientAcc.AccPosList->FindRecord(code);
            // The traded buy left the working list; the resting one stays.
            return pos && pos->DayLong == 3 && ClientAcc.AccOrderList->Count() == 1;
        }));
        // Leaves ACC1 current so that the cut must switch accounts, then empties the broker's
        // record so that it holds only what comes after.
        ASSERT_TRUE(Access("ACC1"));
        trade_->Logic().ClearReceived();
    }
    // The net position in the broker's own book, not the terminal's copy: 3 bought and 3 sold give
    // 0. An account without a book or without this product also counts as 0.
    int32_t SimPosition(const char* account)
    {
        const qm::sim::SimBook* book = trade_->Logic().Accounts().Book(account);
        if (!book || !book->positions.count("HSIF6"))
            return 0;
        const qm::sim::SimPosition& p = book->positions.at("HSIF6");
        return p.dayLong - p.dayShort;
    }
    bool Logged(const std::string& line) const
    {
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }
    // Polls for a while: anything sent by then has arrived.
    void Settle(int seconds)
    {
        // The clock counts whole seconds, so the wait can be up to a second shorter than asked. It
        // must stay below kCutmarginWaitSeconds, where PollUntil() gives up.
        const int64_t until = qm::NowSeconds() + seconds;
        PollUntil([until] { return qm::NowSeconds() >= until; });
    }

    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    std::unique_ptr<qm::sim::SimMarginServer> margin_;
    TTccLink link_;
    TMccLink mcc_;
    // Declared after link_, because it holds a reference to it.
    AccessHost host_{link_};
    std::vector<std::string> log_;
};

TEST_F(CutMarginRoad, AnAccountUnderCallIsCutAndNothingMoreGoesOutOnceTheCallIsLifted)
{
    GiveAcc2APositionAndAnOrder();
    CutMargin().started = true;
    margin_->GetLogic().PutUnderCall("ACC2", 0.3);
    // Giving the level back is the last step of a cut, so this line at the end of the record means
    // the cut is through.
    ASSERT_TRUE(PollUntil([this] {
        const std::vector<std::string> got = ReceivedFor(trade_->Logic(), "ACC2");
        return !got.empty() && got.back() == "3130 0";
    })) << ::testing::PrintToString(ReceivedFor(trade_->Logic(), "ACC2"));
    // Lifted with no poll in between, so the record compared next still ends where the wait
    // stopped. In order it reads: switch, lock, delete the working order, sell 3, give level 0
    // back.
    margin_->GetLogic().LiftCall("ACC2");
    EXPECT_EQ(ReceivedFor(trade_->Logic(), "ACC2"),
              (std::vector<std::string>{"3121", "3130 1", "3103 t3", "3103 t1 S 3 v1", "3130 0"}));
    EXPECT_EQ(SimPosition("ACC2"), 0);
    EXPECT_EQ(trade_->Logic().Accounts().ControlLevel("ACC2"), 0);
    EXPECT_TRUE(Logged("ACC2: Switch Acc"));
    // The sale is priced at the bid in the terminal's price list, 20149.
    EXPECT_TRUE(Logged("  ACC2: Close Position HSIF6 Sell 3 @20149 (Auto)"));

    // Once the terminal holds the lifted list, the account is left alone.
    ASSERT_TRUE(PollUntil([] { return MgnCallHasAcc("ACC2") != 0; }));
    // Lets messages already on their way arrive before they are counted; the count must then stay
    // the same for the longer wait.
    Settle(1);
    const size_t sent = ReceivedFor(trade_->Logic(), "ACC2").size();
    Settle(5);
    EXPECT_EQ(ReceivedFor(trade_->Logic(), "ACC2").size(), sent);
}

TEST_F(CutMarginRoad, AnAccountListedWithoutAMarginLevelIsSkippedAndKeepsItsLevel)
{
    // A level other than 0 and 1, so that either a lock or a reset to 0 would show.
    trade_->Logic().Accounts().SetControlLevel("ACC2", 4);
    CutMargin().started = true;
    margin_->GetLogic().PutUnderCall("ACC2", -9999999999.0);
    // The log line proves that the process has looked at the account; without it an empty record
    // could just mean that it had not got that far.
    ASSERT_TRUE(PollUntil([this] { return Logged("ACC2: SKIP to Cut Position, Reason - No Margin Level"); }));
    Settle(1);
    EXPECT_TRUE(ReceivedFor(trade_->Logic(), "ACC2").empty());
    EXPECT_EQ(trade_->Logic().Accounts().ControlLevel("ACC2"), 4);
}

TEST_F(CutMarginRoad, ATradeLinkLostMidCutLeavesNoAccountLockedOnceTheProcessResumes)
{
    GiveAcc2APositionAndAnOrder();
    trade_->Logic().Accounts().SetControlLevel("ACC2", 4);
    CutMargin().started = true;
    margin_->GetLogic().PutUnderCall("ACC2", 0.3);
    // Searches the whole record, because further steps may already have followed the lock by the
    // time it is checked.
    ASSERT_TRUE(PollUntil([this] {
        const std::vector<std::string> got = ReceivedFor(trade_->Logic(), "ACC2");
        return std::find(got.begin(), got.end(), "3130 1") != got.end();
    }));
    // The broker drops the trade link right after the lock; the session is
    // gone until the terminal logs in again.
    trade_->DropConnections();
    // Puts the terminal's state back by hand to that of a session without a login or current
    // account. The process stays started throughout.
    UserLoginStatus = UserStatus::Idle;
    AccLoginStatus = AccStatus::Released;
    AccLoadFlags = {};
    ClientAcc.FreeLists();
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    // The terminal has to notice the close before it connects again, and the short wait after it
    // runs the process with no session.
    ASSERT_TRUE(PollUntil([this] { return link_.LinkEvent == kLinkEventClosed; }));
    Settle(1);
    ASSERT_TRUE(LogIn());
    // The level to return is the 4 from before the lock, not the lock's own 1, so it has to be
    // kept across the lost link.
    ASSERT_TRUE(PollUntil([this] {
        const std::vector<std::string> got = ReceivedFor(trade_->Logic(), "ACC2");
        return !got.empty() && got.back() == "3130 4";
    })) << ::testing::PrintToString(ReceivedFor(trade_->Logic(), "ACC2"));
    margin_->GetLogic().LiftCall("ACC2");
    EXPECT_EQ(trade_->Logic().Accounts().ControlLevel("ACC2"), 4);
    EXPECT_EQ(SimPosition("ACC2"), 0);
    const std::vector<std::string> got = ReceivedFor(trade_->Logic(), "ACC2");
    // The record is not cleared at the second login, so a count of 1 shows that the resumed
    // process finished the cut without locking the account again.
    EXPECT_EQ(std::count(got.begin(), got.end(), "3130 1"), 1) << ::testing::PrintToString(got);
}

} // namespace
