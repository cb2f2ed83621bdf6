// The dealer links against the loopback broker: a dealer's trade login
// brings up the margin-check and trade-blotter links over TLS; the blotter
// store loads the day's orders through packed messages, takes new orders as
// they come and reloads after a reset; the margin link lists the dealer's
// accounts and receives their figures as the server pushes them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "accounts/Tradeblotter.h"
#include "base/seam/Installation.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "links/Tbclink.h"
#include "session/Dealerlogin.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "sim/Simblotter.h"
#include "sim/Simmargin.h"
#include "sim/Simserver.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr int kDealerlinksWaitSeconds = 30;
constexpr int kDayOrders = 600;

constexpr const char* kDealerlinksSimData = R"(
[server]
system_id = SYSDEAL
[user DEALER1]
password = dealer01
rights = 0x4, 0, 0, 0, 0, 0x200000
accounts = ACC1, ACC2
[user AE1]
password = ae01
rights = 0x4
accounts = ACC2
[account ACC1]
name = Dealer Account One
cash = 100000
[account ACC2]
name = Dealer Account Two
)";

// The margin link's login asks the server for the user's accounts directly.
class UserQueryOnLogin : public TDealerLoginHost {
  public:
    void AccMgnQueryUser(const char* userId) override { (void)MccLink->SendUserQuery(userId); }
};

class DealerLinksTest : public ::testing::Test {
  protected:
    qm::SeamToken dealerLoginToken_;
    qm::Installation loginReq_;
    void SetUp() override
    {
        ASSERT_EQ(broker_.Start("dealer", kDealerlinksSimData), "");
        const qm::sim::SimServerOptions options = broker_.TlsOptions();
        for (int i = 0; i < kDayOrders; ++i)
            SeedOrder(i % 2 ? "ACC1" : "ACC2");
        blotter_ = std::make_unique<qm::sim::SimBlotterServer>(broker_.Trade().Logic());
        ASSERT_EQ(blotter_->Start(options), "");
        margin_ = std::make_unique<qm::sim::SimMarginServer>(broker_.Trade().Logic());
        ASSERT_EQ(margin_->Start(options), "");
        broker_.Trade().Logic().SetAddresses(kLinkCodeTradeBlotter, {{"127.0.0.1", blotter_->Port()}});
        broker_.Trade().Logic().SetAddresses(kLinkCodeMarginCheck, {{"127.0.0.1", margin_->Port()}});

        TTbcHooks& blotterHooks = TbcHooks();
        blotterHooks.addOrUpdate = [](const TBlotterRecord& r, bool notify) {
            TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
        };
        blotterHooks.resetStore = TradeBlotterReset;
        blotterHooks.bulkLoadStarts = [this] { ++packs_; };
        blotterHooks.blotterComplete = [this] { ++completes_; };
        TMccHooks& marginHooks = MccHooks();
        marginHooks.clearAccounts = [this] { watched_.clear(); };
        marginHooks.addAccount = [this](const TAccMgnData& r) { watched_[r.AccNo] = r; };
        marginHooks.findAccount = [this](const char* account, TAccMgnData& r) {
            const auto found = watched_.find(account);
            if (found != watched_.end())
                r = found->second;
            return found != watched_.end();
        };
        marginHooks.replaceAccount = [this](const TAccMgnData& r) {
            watched_[r.AccNo] = r;
            ++marginFigures_;
        };
        dealerLoginToken_ = DealerLoginHost.Install(marginLists_);
        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InstallDealerLogin();
        ASSERT_EQ(TradeBlotterCreate(), 0);
        CliCallInit();
    }
    void TearDown() override
    {
        CliCallFree();
        TradeBlotterFree();
        TbcHooks() = {};
        MccHooks() = {};
        dealerLoginToken_.Release();
        LoginLinkHooks = {};
        LinkSetHooks.changeLanguage = nullptr;
    }
    void SeedOrder(const char* account)
    {
        qm::sim::SimOrder order;
        order.product = "HSIZ6";
        order.side = 'S';
        order.qty = 2;
        order.price = 20000;
        order.initiator = "DEALER1";
        order.status = 2;
        broker_.Trade().Logic().Accounts().SeedOrder(account, order);
    }
    void Poll()
    {
        CliPoll();
        TradeBlotterPoll();
        broker_.Trade().Poll();
        blotter_->Poll();
        margin_->Poll();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kDealerlinksWaitSeconds);
    }
    void Login(const char* user, const char* password)
    {
        broker_.RequestLogin(user, password);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
    }

    qm::testsupport::SimBroker broker_;
    UserQueryOnLogin marginLists_;
    std::unique_ptr<qm::sim::SimBlotterServer> blotter_;
    std::unique_ptr<qm::sim::SimMarginServer> margin_;
    std::map<std::string, TAccMgnData> watched_;
    int marginFigures_ = 0;
    int packs_ = 0;
    int completes_ = 0;
};

TEST_F(DealerLinksTest, DealerLoginBringsUpBothLinksAndTheirDataFlows)
{
    Login("DEALER1", "dealer01");
    ASSERT_TRUE(PollUntil([] {
        return LinkLoginStatus[kLinkMarginCheck] == LinkStatus::LoggedIn &&
               LinkLoginStatus[kLinkTradeBlotter] == LinkStatus::LoggedIn;
    })) << "margin "
        << int(LinkLoginStatus[kLinkMarginCheck]) << " blotter " << int(LinkLoginStatus[kLinkTradeBlotter]);

    // The whole blotter through packed messages, then its end.
    ASSERT_TRUE(PollUntil([this] { return completes_ == 1; }));
    EXPECT_EQ(TradeBlotterCount(), kDayOrders);
    EXPECT_GE(packs_, 3);

    // A new order reaches the store singly.
    SeedOrder("ACC1");
    ASSERT_TRUE(PollUntil([] { return TradeBlotterCount() == kDayOrders + 1; }));

    // The margin lists: both accounts, then their figures as pushed.
    ASSERT_TRUE(PollUntil([this] { return watched_.size() == 2 && marginFigures_ >= 4; }));
    EXPECT_DOUBLE_EQ(watched_["ACC1"].TotalCash, 100000);
    EXPECT_STREQ(watched_["ACC2"].AccName, "Dealer Account Two");

    // A reset empties the store and loads it again.
    qm::sim::SimOutbox reset;
    blotter_->GetLogic().Reset(reset);
    blotter_->Deliver(reset);
    ASSERT_TRUE(PollUntil([this] { return completes_ == 2; }));
    EXPECT_EQ(TradeBlotterCount(), kDayOrders + 1);
}

// The user's logout sends each dealer link its own logout, and each waits
// for its answer.
TEST_F(DealerLinksTest, TheLogoutReachesBothDealerLinks)
{
    Login("DEALER1", "dealer01");
    ASSERT_TRUE(PollUntil([] {
        return LinkLoginStatus[kLinkMarginCheck] == LinkStatus::LoggedIn &&
               LinkLoginStatus[kLinkTradeBlotter] == LinkStatus::LoggedIn;
    }));
    (void)UserLogout();
    EXPECT_EQ(LinkLoginStatus[kLinkMarginCheck], LinkStatus::LoggingOut);
    EXPECT_EQ(LinkLoginStatus[kLinkTradeBlotter], LinkStatus::LoggingOut);
}

TEST_F(DealerLinksTest, AnAEWithoutTheBlotterRightGetsOnlyTheMarginLink)
{
    Login("AE1", "ae01");
    ASSERT_TRUE(PollUntil([] { return LinkLoginStatus[kLinkMarginCheck] == LinkStatus::LoggedIn; }));
    ASSERT_TRUE(PollUntil([this] { return watched_.size() == 1; }));
    for (int i = 0; i < 50; ++i)
        Poll();
    EXPECT_NE(LinkLoginStatus[kLinkTradeBlotter], LinkStatus::LoggedIn);
    EXPECT_EQ(TradeBlotterCount(), 0);
}

// A margin link brought back while the next user logs in logs in with that
// user's id and key once the login is accepted, and the next session keeps
// its trade link.
TEST_F(DealerLinksTest, AMarginLinkBackDuringTheNextLoginLogsInAsTheNextUser)
{
    InstallLinkCheck(loginReq_);
    Login("DEALER1", "dealer01");
    ASSERT_TRUE(PollUntil([] { return LinkLoginStatus[kLinkMarginCheck] == LinkStatus::LoggedIn; }));
    ASSERT_EQ(CliLogout(), 0);
    ASSERT_TRUE(PollUntil([] {
        return (UserLoginStatus == UserStatus::LoggedOut || UserLoginStatus == UserStatus::Idle) &&
               MccLink->IsClosed();
    }));
    LinkLoginStatus[kLinkMarginCheck] = LinkStatus::Idle;
    RequestLinkAddress(kLinkCodeMarginCheck); // connects at the next poll, after AE1's login has set its user
    Login("AE1", "ae01");
    ASSERT_TRUE(PollUntil([this] {
        return LinkLoginStatus[kLinkMarginCheck] == LinkStatus::LoggedIn && watched_.size() == 1 &&
               watched_.count("ACC2") == 1;
    })) << "margin "
        << int(LinkLoginStatus[kLinkMarginCheck]);
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_NE(TradeHosts.reloginMark, kReloginBroken);
}

} // namespace
