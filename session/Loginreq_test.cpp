/*
 * Runs the login's public functions against the program's real global state and checks what they
 * leave in the host lists, the session values and the link slots. The fixture gives each test a
 * settings folder of its own, a reset session and a fresh installation of the login's hooks. Tests
 * then act either as the login dialog, by passing in typed hosts and a password, or as the trade
 * server, by handing a reply or a push to the trade link's handlers. Because that state is global,
 * a test that changes the cloud state or a link slot puts it back before it ends.
 */
#include "session/Loginreq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvtrawsock.h"
#include "core/Kvtsockcli.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "links/Tcctestkit.h"
#include "session/Cloudstate.h"
#include "session/Loginhooks.h"
#include "session/Loginsettings.h"
#include "session/Sessionreset.h"
#include "tests/support/Programstate.h"
#include "tests/support/Servicefixtures.h"

namespace {

// The installation is a member, so the login's hooks stand for the whole test body and `TearDown`;
// trade links attached in a test get their handlers from it.
class LoginReqTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation loginReq_;
    void SetUp() override
    {
        // The process id and the test's name keep runs side by side from sharing a folder, which
        // `remove_all` would otherwise delete under each other.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-loginreq-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // The configuration home is redirected before the registry root is set and the login
        // installed, so that neither starts out on the user's own configuration folder.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        qm::testing::ResetSession();
        InstallLoginReq(loginReq_);
        CliCallInit();
    }
    void TearDown() override
    {
        CliCallFree();
        qm::testing::ResetSession();
        std::filesystem::remove_all(folder_);
    }

    // Writes the trade host list as "host:port" texts in list order, so one comparison covers the
    // hosts, their ports, their order and their number.
    std::vector<std::string> TradeHostTexts() const
    {
        std::vector<std::string> texts;
        for (const TServerHost& entry : *TradeHosts.list)
            texts.push_back(std::string(entry.host) + ":" + std::to_string(entry.port));
        return texts;
    }

    std::filesystem::path folder_;
};

TEST_F(LoginReqTest, HostsComeFromTheJsonListOrTheTypedHosts)
{
    struct Case {
        const char* json;
        int32_t index;
        std::vector<std::string> hosts;
        int32_t hostIndex;
    };
    // A host without a port takes the default, 8080 here, while "second.test:9000" keeps its own.
    // Index -1 picks the typed hosts even when a JSON list is given. With three JSON hosts the
    // valid indexes are 0 to 2, so 3 empties the list yet stays as the host index. Text that is
    // not JSON at index 0 also gives an empty list and does not fall back to the typed hosts.
    const Case cases[] = {
        {"", -1, {"typed.test:8080", "second.test:9000"}, 0},
        {R"(["a.test:1","b.test"])", 1, {"a.test:1", "b.test:8080"}, 1},
        {R"(["a.test","b.test","c.test"])", 3, {}, 3}, // beyond the list: nothing to connect to
        {R"(["a.test"])", -1, {"typed.test:8080", "second.test:9000"}, 0},
        {"not json", 0, {}, 0},
    };
    for (const Case& c : cases) {
        // A new array for each case, since `SetLoginHosts` wipes the caller's buffer in place.
        char password[] = "pw";
        SetLoginHosts("typed.test", "second.test:9000", "", "user01", password, true, false, c.json, c.index,
                      false);
        EXPECT_EQ(TradeHostTexts(), c.hosts) << c.json;
        EXPECT_EQ(TradeHosts.hostIndex, c.hostIndex) << c.json;
        EXPECT_EQ(TradeHosts.roundStart, c.hostIndex) << c.json;
        EXPECT_STREQ(password, "") << "the typed password is wiped";
        EXPECT_STREQ(LoginSession.userId, "user01");
        EXPECT_FALSE(LoginSession.password.empty());
        // The kept password must not contain the typed text, which shows that it was stored
        // encrypted.
        EXPECT_EQ(LoginSession.password.find("pw"), std::string::npos);
    }
}

TEST_F(LoginReqTest, CopiedHostListsTakePort80OnlyOnThePriceSide)
{
    // One entry has a port of its own and one has port 0, which stands for the connecting link's
    // default. With port 80 on, the price copy turns both into 80; the margin copy keeps 9083 and
    // 0.
    const TServerHostList source = {MakeServerHost("p1.test", 9083), MakeServerHost("", 0)};
    TServerHostList price;
    TServerHostList margin;
    LoginSettings.defPort80 = true;
    CopyHostList(price, source, false);
    CopyHostList(margin, source, true);
    EXPECT_EQ(price[0].port, 80);
    EXPECT_EQ(price[1].port, 80);
    EXPECT_EQ(margin[0].port, 9083);
    EXPECT_EQ(margin[1].port, 0);
    LoginSettings.defPort80 = false;
    CopyHostList(price, source, false);
    EXPECT_EQ(price[0].port, 9083);
}

TEST_F(LoginReqTest, EmptyLinkHostMeansTheTradeHostAtTheDefaultPort)
{
    char password[] = "pw";
    SetLoginHosts("127.0.0.1:1", "", "", "user01", password, true, false, "", -1, false);
    KvtSockCli link;
    const TServerHostList list = {MakeServerHost("", 0)};
    int32_t mapping = 0;
    EXPECT_EQ(ConnectLinkHost(&link, list, 8083, 1, mapping), -1); // no such entry
    ASSERT_EQ(ConnectLinkHost(&link, list, 8083, 0, mapping), 0);
    EXPECT_EQ(link.RemoteAddress(), TextToIp("127.0.0.1"));
    EXPECT_EQ(link.RemotePort(), 8083);
    link.Close();
}

TEST_F(LoginReqTest, RefusedAddressReplyConnectsNothing)
{
    KvtSockCli link;
    LinkSlots[kLinkPrice] = &link;
    // `OnLinkAddresses` finds the reply's addresses in the shared work list. The leftover entry
    // shows that a reply with return code -5 does not copy that list into the price hosts.
    LoginHostLists->work = {MakeServerHost("stale.test", 9999)}; // another kind's addresses
    LinkLoginStatus[kLinkPrice] = LinkStatus::AddressRequested;
    OnLinkAddresses(kLinkCodePrice, "", 0, -5, "no price server");
    // The slot is cleared before the local link goes out of scope, or the table would keep a
    // dangling pointer.
    LinkSlots[kLinkPrice] = nullptr;
    EXPECT_EQ(LinkLoginStatus[kLinkPrice], LinkStatus::Idle);
    EXPECT_TRUE(LoginHostLists->price.empty());
    EXPECT_TRUE(link.IsClosed());
}

TEST_F(LoginReqTest, ChartAddressIsKept)
{
    // The chart reply ends in session values: its host is kept as text and a flag records that it
    // came.
    OnLinkAddresses(kLinkCodeChart, "chart.test", 0, 0, "");
    EXPECT_STREQ(LoginSession.chartHost, "chart.test");
    EXPECT_TRUE(LoginSession.chartLinkReceived);
}

// A profile login: the price-side links the trade server names no address
// for keep its list aside and wait for the cloud's hosts, which the third
// price-side reply asks for; a reply with an address connects as usual.
TEST_F(LoginReqTest, ProfileLoginRepliesWithoutAddressWaitForTheCloudHosts)
{
    const TCloudState saved = CloudState;
    CloudState.profileReplyCount = 0;
    std::fill(std::begin(CloudState.cloudMarks), std::end(CloudState.cloudMarks), false);
    // Plays one address reply: the work list is filled first, then the handler runs, as the
    // handler takes the addresses from that list.
    const auto reply = [](int16_t code, const char* host) {
        LoginHostLists->work = {MakeServerHost(host, 0)};
        TccLink->Session().readLoginProfileList(code, host, 0, 0, "");
    };
    reply(kLinkCodePrice, "");
    EXPECT_TRUE(CloudState.cloudMarks[0]);
    EXPECT_EQ(LoginHostLists->savedPrice.size(), 1u);
    EXPECT_TRUE(LoginHostLists->work.empty());
    reply(kLinkCodeLongPrice, "depth.test");
    EXPECT_FALSE(CloudState.cloudMarks[1]);
    // The reply that brought an address counts too, so the third price-side reply completes the
    // set whichever of them came without one.
    EXPECT_EQ(CloudState.profileReplyCount, 2);
    reply(kLinkCodeInformation, "");
    EXPECT_TRUE(CloudState.cloudMarks[2]);
    EXPECT_EQ(CloudState.profileReplyCount, 0) << "the third reply builds the cloud's host lists";
    CloudState = saved;
}

// A connect that cannot even start (here: no host at the index) ends a
// switch under way: a system switch pops up why and hands the login tick to
// the ordinary login (6); an account switch hears of the failure.
TEST_F(LoginReqTest, ConnectThatCannotStartEndsASwitch)
{
    std::vector<std::string> popups;
    // Records the pop-ups ("caption: text").
    class PopupRecorder final : public qm::TCommonioHost {
      public:
        explicit PopupRecorder(std::vector<std::string>& popups) : popups_(popups) {}
        void QueuePopup(const std::string& text, const std::string& caption) override
        {
            popups_.push_back(caption + ": " + text);
        }

      private:
        std::vector<std::string>& popups_;
    } io{popups};
    qm::SeamToken commonioToken = qm::CommonioHost.Install(io);
    int connectFailures = 0;
    LoginModuleHooks.onConnectFailed = [&] { ++connectFailures; };
    // With no hosts any index is beyond the list, so the connect gives -1, the number shown in the
    // pop-up text.
    TradeHosts.list->clear();

    SwitchSystemState = SwitchState::LoggingIn;
    Connect2();
    EXPECT_EQ(SwitchSystemState, SwitchState::Refused);
    EXPECT_EQ(popups, (std::vector<std::string>{"Switch: Unable to connect: Error -1!"}));
    EXPECT_EQ(connectFailures, 1);

    // The same failure without a switch under way: the failure hook runs again, taking the count
    // to 2, but no pop-up is queued.
    popups.clear();
    SwitchSystemState = SwitchState::None;
    Connect2();
    EXPECT_EQ(SwitchSystemState, SwitchState::None);
    EXPECT_TRUE(popups.empty()) << "the login dialog shows an ordinary failure";
    EXPECT_EQ(connectFailures, 2);
    commonioToken.Release();
}

// The login installed again beside the fixture's installation answers in
// its place, once: a later folder's listener still runs, once, after it.
TEST_F(LoginReqTest, InstallingTheLoginAgainKeepsTheOtherTradeLinkListeners)
{
    // One entry is added per call, so a listener that ran twice would give two entries. The value
    // tells whether the login's handlers were already on the link when this listener ran.
    std::vector<bool> sawLoginHandlers;
    LinkSetHooks.attachTradeLink.Connect(
        [&sawLoginHandlers](TTccLink& link) {
            sawLoginHandlers.push_back(static_cast<bool>(link.Session().onAccAccessResult));
        },
        TLinkSetHooks::kRankTradeServices);
    qm::Installation again;
    InstallLoginReq(again);
    qm::test::RecordingTccLink link;
    LinkSetHooks.attachTradeLink.Emit(link);
    EXPECT_EQ(sawLoginHandlers, std::vector<bool>{true});
}

// A multi-account user's client account list is handed to the main window,
// which keeps it and has the open windows refresh their account lists.
TEST_F(LoginReqTest, TheClientAccountListGoesToTheMainWindow)
{
    qm::test::RecordingTccLink link;
    // Attaching the link by hand puts the login's handlers on it; without this the push below
    // would reach none of them.
    LinkSetHooks.attachTradeLink.Emit(link);
    std::vector<std::string> lists;
    LoginMainHooks.setClientAccountList = [&lists](int32_t count, const char* accounts) {
        lists.push_back(std::to_string(count) + " " + accounts);
    };
    SetRight(Right::AccountList, true);
    const std::vector<uint8_t>& push = qm::testsupport::kClientAccList;
    // The push is passed with its full length, so zero bytes inside it do not cut it short.
    link.Receive(kMsgClientAccList, kMsgClassRequest, std::string(push.begin(), push.end()));
    EXPECT_EQ(lists, std::vector<std::string>{"2 CLI1;CLI2"});
}

} // namespace
