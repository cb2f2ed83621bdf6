// The price links against the loopback broker's price servers: after the
// trade login the three price slots get their addresses, connect, log in and
// load the product list; subscriptions then receive updates on the price
// slot, books on the long-price slot and ticks on the information slot.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Msgdata.h"
#include "core/Proofconst.h"
#include "core/Textids.h"
#include "core/Wiretags.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Qpclink.h"
#include "links/Qpctestkit.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "sim/Pricesim.h"
#include "sim/Simcommand.h"
#include "sim/Simcontrol.h"
#include "sim/Simserver.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr int kPricelinkWaitSeconds = 30;

constexpr const char* kPricelinkSimData = R"(
[server]
system_id = SYSPRICE
[user USER01]
password = secret01
rights = 0, 0, 0, 0, 0, 0
accounts = ACC1
[user USER02]
password = secret02
rights = 0, 0, 0, 0, 0, 0
[user SCRAMBLE]
password = scramble
rights = 0, 0, 0, 0, 0, 0x04000000
[account ACC1]
name = Price Account
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
type = 1
last_price = 20000
[product 00005]
name = Demo Bank
instrument = SEHK
market = SEHK
decimals = 3
type = 4
lot = 400
tick = 50
tick_table = 01
last_price = 62500
)";

struct PriceFaults {
    const char* name;
    bool textFrames;
    bool outOfOrder;
};

class PriceLinkTest : public ::testing::TestWithParam<PriceFaults> {
  protected:
    qm::Installation loginReq_;
    void SetUp() override
    {
        ASSERT_EQ(broker_.Start("price", kPricelinkSimData), "");
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            price.updatesPerSecond = 200;
            price.textFrames = GetParam().textFrames;
            price.outOfOrder = GetParam().outOfOrder;
            price.countedStamps = true; // the link's checks count updates
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(broker_.Data(), price));
            ASSERT_EQ(prices_.back()->Start(broker_.TlsOptions()), "");
            broker_.Trade().Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices_.back()->Port()}});
        }
        LoginSettings.priceLink.ascMode = LoginSettings.longPriceLink.ascMode =
            LoginSettings.informationLink.ascMode = GetParam().textFrames;
        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InitPriceData();
        InitLongPriceData();
        CliCallInit();
    }
    void TearDown() override
    {
        CliCallFree();
        FreeGenMsg();
        FreeLongPriceData();
        FreePriceData();
        LoginLinkHooks = {};
        LinkSetHooks.changeLanguage = nullptr;
    }
    void Poll()
    {
        CliPoll();
        PollPriceData();
        PollLongPriceData();
        broker_.Trade().Poll();
        for (auto& price : prices_)
            price->Poll();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kPricelinkWaitSeconds);
    }
    void Login(const char* user, const char* password)
    {
        broker_.RequestLogin(user, password);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
        ASSERT_TRUE(PollUntil([] {
            return LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
                   LinkLoginStatus[kLinkLongPrice] == LinkStatus::LoggedIn &&
                   LinkLoginStatus[kLinkInformation] == LinkStatus::LoggedIn;
        })) << "price slots "
            << int(LinkLoginStatus[0]) << int(LinkLoginStatus[1]) << int(LinkLoginStatus[2]);
    }

    // Plain price servers in place of the TLS ones, and price links that ask
    // for no TLS: as a profile that turned SslEnabled off.
    void UsePlainPriceServers(bool keyless)
    {
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        prices_.clear();
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            price.textFrames = GetParam().textFrames;
            price.acceptKeyless = keyless;
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(broker_.Data(), price));
            ASSERT_EQ(prices_.back()->Start(), "");
            broker_.Trade().Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices_.back()->Port()}});
        }
        LoginSettings.priceLink.sslEnabled = LoginSettings.longPriceLink.sslEnabled =
            LoginSettings.informationLink.sslEnabled = false;
    }
    // Every price login the servers took went without the login key.
    void ExpectNoLoginKeySent() const
    {
        int logins = 0;
        for (const auto& server : prices_) {
            for (const auto& received : server->Logic().Received()) {
                if (received.id != kMsgPriceLogin)
                    continue;
                ++logins;
                const TMsgData body(GetParam().textFrames ? TMsgData::kText : TMsgData::kBinary,
                                    static_cast<const void*>(received.body.data()),
                                    static_cast<uint32_t>(received.body.size()));
                char key[64] = {};
                EXPECT_NE(body.GetBytes(tag::LinkLoginKey, key, sizeof key - 1), 0) << key;
            }
        }
        EXPECT_GE(logins, 3);
    }

    qm::testsupport::SimBroker broker_;
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices_;
    qm::test::RecordingQpcUpward upward_;
};

TEST_P(PriceLinkTest, EachSlotLogsInAndItsSubscriptionReceivesData)
{
    Login("USER01", "secret01");
    for (int slot : {kLinkPrice, kLinkLongPrice, kLinkInformation})
        EXPECT_TRUE(QpcLinks[slot]->TlsOn()) << "slot " << slot; // the key went inside TLS
    ASSERT_TRUE(PollUntil([] { return ProductDataComplete == 1; }));
    ASSERT_NE(FindProduct("HSIZ6"), nullptr);
    ASSERT_NE(FindProduct("00005"), nullptr);
    EXPECT_EQ(std::string(FindProduct("00005")->TickTableId, 2), "01");
    EXPECT_EQ(FindProduct("00005")->LotSize, 400);

    SubscribePrice("HSIZ6", kPriceKindFull);
    int32_t lastSequence = 0;
    bool wentBack = false;
    ASSERT_TRUE(PollUntil([&] {
        const int32_t sequence = FindProduct("HSIZ6")->UpdateSeq;
        wentBack = wentBack || sequence < lastSequence;
        lastSequence = sequence;
        return sequence >= 10;
    }));
    EXPECT_FALSE(wentBack); // an older sequence is dropped, never applied
    const TProduct& future = *FindProduct("HSIZ6");
    EXPECT_GT(future.BidPrice[0], 0);
    EXPECT_GT(future.AskPrice[0], future.BidPrice[0]);
    EXPECT_GT(future.TradePrice[0], 0);
    EXPECT_GT(future.BidQty[0], 0);

    ASSERT_TRUE(PollUntil([] { return LongPriceListComplete == 1; }));
    SubscribeLongPrice("HSIZ6");
    ASSERT_TRUE(PollUntil([] {
        char key[kCodeSize];
        qm::CopyCode(key, "HSIZ6");
        const TOrderbookData* book = OrderbookList->FindRecord(key);
        return book && book->Count == 20;
    }));

    TTradeClassData futures{};
    qm::CopyCode(futures.InstrumentCode, "HSI");
    if (!TradeClassList->FindRecord(futures.InstrumentCode)) { // the trade server may have named it
        ASSERT_EQ(TradeClassList->AddRecord(futures), 0);
    }
    ASSERT_EQ(QpcLinks[kLinkInformation]->SendSubscribe("HSIZ6", kPriceKindFull, kFeedInformation), 0);
    ASSERT_TRUE(PollUntil([this] { return upward_.ticks.size() >= 3; }));
    EXPECT_EQ(qm::CodeText(upward_.ticks.back().ProductCode), "HSIZ6");

    // The information slot turned both feeds on after its login.
    int switches = 0;
    for (const auto& received : prices_[2]->Logic().Received())
        switches += received.id == kMsgInfoFeedSwitch || received.id == kMsgInfoFeedSwitch2;
    EXPECT_EQ(switches, 2);
}

TEST_P(PriceLinkTest, ScrambledLoginCarriesNoClearUserId)
{
    Login("SCRAMBLE", "scramble");
    for (const auto& server : prices_) {
        ASSERT_FALSE(server->Logic().Received().empty());
        const auto& login = server->Logic().Received().front();
        ASSERT_EQ(login.id, kMsgPriceLogin);
        EXPECT_TRUE(login.refusal.empty()) << login.refusal;
        const TMsgData body(GetParam().textFrames ? TMsgData::kText : TMsgData::kBinary,
                            static_cast<const void*>(login.body.data()),
                            static_cast<uint32_t>(login.body.size()));
        char field[17] = {};
        EXPECT_NE(body.GetBytes(tag::UserId, field, 16), 0); // no clear user id
        EXPECT_NE(body.GetBytes(tag::SystemId, field, 16), 0);
        EXPECT_EQ(body.GetBytes(tag::ScrambledUserId, field, 16), 0);
        EXPECT_EQ(server->Logic().LoggedInUser(login.connection), "SCRAMBLE");
    }
}

// The broker's "pricemessage" command reaches the general messages (type 0
// is what the General Message window lists) once, though the terminal is
// logged in to all three price slots.
TEST_P(PriceLinkTest, PriceServerMessageCommandReachesTheGeneralMessagesOnce)
{
    ASSERT_EQ(InitGenMsg(), 0);
    Login("USER01", "secret01");
    qm::sim::SimControls controls;
    const char* names[] = {"price", "long_price", "information"};
    for (size_t slot = 0; slot < prices_.size(); ++slot)
        controls.AddPriceServer(names[slot], *prices_[slot]);
    qm::sim::SimControl control;
    std::string error;
    ASSERT_TRUE(qm::sim::ParseControlCommand("pricemessage 0 Trading halts at 16:10", control, error));
    ASSERT_EQ(error, "");
    ASSERT_EQ(controls.Apply(control), "");

    ASSERT_TRUE(PollUntil([] { return GenMsgList()->Count() > 0; }));
    for (int round = 0; round < 50; ++round) // room for a repeat from another slot
        Poll();
    ASSERT_EQ(GenMsgList()->Count(), 1);
    const TGenMsgData& message = *GenMsgList()->At(0);
    EXPECT_EQ(message.type, 0);
    EXPECT_STREQ(message.text, "Trading halts at 16:10");
    EXPECT_GT(message.time, 0);
}

// A profile that asks for plain price links: the login key stays home, and
// a broker that allows it lets the links in.
TEST_P(PriceLinkTest, PlainPriceLinkLogsInWithoutTheKeyWhereTheBrokerAllows)
{
    UsePlainPriceServers(true);
    Login("USER01", "secret01");
    ExpectNoLoginKeySent();
}

// A broker that needs the key refuses the plain login, and the user is told why.
TEST_P(PriceLinkTest, PlainPriceLinkRefusedForItsKeySaysWhy)
{
    ASSERT_EQ(InitGenMsg(), 0);
    UsePlainPriceServers(false);
    broker_.RequestLogin("USER01", "secret01");
    const std::string why = GetLangText(txt::PriceKeyNeedsTls);
    ASSERT_TRUE(PollUntil([&why] {
        for (int i = 0; i < GenMsgList()->Count(); ++i)
            if (why == GenMsgList()->At(i)->text)
                return true;
        return false;
    }));
    ExpectNoLoginKeySent();
}

// One user logs out and the next logs in while a price link comes back up:
// a link dropped by a language change just before the logout, which the
// relogin check reconnects, or a link brought back while the next login is
// under way. Each price login carries the id and key of one session, and a
// refused price login never cuts off the next user's session.
TEST_P(PriceLinkTest, PriceLoginsAcrossAUserSwitchCarryOneSessionsIdAndKey)
{
    enum class Reconnect { LanguageChangeBeforeLogout, DuringTheNextLogin };
    struct Case {
        const char* name;
        Reconnect reconnect;
    };
    const Case cases[] = {
        {"language change before the logout", Reconnect::LanguageChangeBeforeLogout},
        {"link brought back during the next login", Reconnect::DuringTheNextLogin},
    };
    InstallLinkCheck(loginReq_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Login("USER01", "secret01");
        const auto& received = prices_[0]->Logic().Received();
        const size_t seen = received.size();
        if (c.reconnect == Reconnect::LanguageChangeBeforeLogout)
            CliChangeLanguage(CurrentLanguage());
        ASSERT_EQ(CliLogout(), 0);
        ASSERT_TRUE(PollUntil(
            [] { return UserLoginStatus == UserStatus::LoggedOut || UserLoginStatus == UserStatus::Idle; }));
        // A link brought back here connects at the next poll, after the
        // next login has set its user.
        if (c.reconnect == Reconnect::DuringTheNextLogin) {
            ASSERT_TRUE(PollUntil([] { return QpcLinks[kLinkPrice]->IsClosed(); }));
            LinkLoginStatus[kLinkPrice] = LinkStatus::Idle;
            RequestLinkAddress(kLinkCodePrice);
        }
        Login("USER02", "secret02");
        EXPECT_NE(TradeHosts.reloginMark, kReloginBroken);

        std::string lastUser;
        for (size_t i = seen; i < received.size(); ++i) {
            if (received[i].id != kMsgPriceLogin)
                continue;
            EXPECT_EQ(received[i].refusal, "");
            const TMsgData body(GetParam().textFrames ? TMsgData::kText : TMsgData::kBinary,
                                static_cast<const void*>(received[i].body.data()),
                                static_cast<uint32_t>(received[i].body.size()));
            char user[17] = {};
            body.GetBytes(tag::UserId, user, 16);
            lastUser = user;
        }
        EXPECT_EQ(lastUser, "USER02"); // the price link of USER02's session is USER02's

        ASSERT_EQ(CliLogout(), 0);
        ASSERT_TRUE(PollUntil([] {
            return UserLoginStatus == UserStatus::Idle && QpcLinks[kLinkPrice]->IsClosed() &&
                   QpcLinks[kLinkLongPrice]->IsClosed() && QpcLinks[kLinkInformation]->IsClosed();
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PriceLinkTest,
                         ::testing::Values(PriceFaults{"Plain", false, false},
                                           PriceFaults{"TextFrames", true, false},
                                           PriceFaults{"OutOfOrder", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
