// Price-server navigation against the loopback broker: a user with the
// navigation right logs in, the broker's navigation page hands out price-side
// hosts whose first one is down, and every price-side link logs in on the
// next host; the manual page's server groups arrive and are kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Kvtsslsock.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Navpage.h"
#include "session/Pricelogin.h"
#include "session/Servernav.h"
#include "sim/Pricesim.h"
#include "sim/Simnav.h"
#include "sim/Simserver.h"
#include "sim/Simweb.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

// This user name and password are repeated in the test's login call, so change them together. The
// data sets up no navigation page, which is why the test announces one itself.
constexpr const char* kServernavSimData = R"(
[server]
system_id = SYSNAV
[user NAVUSER]
password = secret01
rights = 0, 0, 0, 0x00040000
)";

// Runs the client and all the servers in one thread. SetUp makes two sources of price-side hosts
// disagree: the trade server hands out the live host alone, while the web page puts a dead one
// before it. What the client ends up with therefore shows which source it used and whether it
// moved on.
class ServerNavigationRoad : public ::testing::Test {
  protected:
    // Declared first, so it is destroyed last: what is installed through it stays in place while
    // the broker's destructor resets the session. installed_ is cleared earlier, in TearDown.
    qm::Installation loginReq_;
    void SetUp() override
    {
        // Has to come first: the price servers need the broker's parsed data and its certificate,
        // and Trade() has no server to return before this.
        ASSERT_EQ(broker_.Start("nav", kServernavSimData), "");
        ServerNav = TServerNavigation();
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        // Runs parallel to roles. The test reads deadPorts_ by link kind, so the slots must keep
        // the order of kLinkPrice, kLinkLongPrice and kLinkInformation.
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(broker_.Data(), price));
            ASSERT_EQ(prices_.back()->Start(broker_.TlsOptions()), "");
            deadPorts_[slot] = qm::sim::SimDeadPort();
            // The trade server's own answer: only the live host.
            broker_.Trade().Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices_.back()->Port()}});
            // The navigation page: the dead host first.
            navigation_[codes[slot]] = {{"127.0.0.1", deadPorts_[slot]},
                                        {"127.0.0.1", prices_.back()->Port()}};
        }
        // The page is served with the broker's own certificate, so the test CA set up in Start
        // covers it as well.
        qm::sim::SimWebOptions web;
        web.certFile = broker_.Cert().certFile;
        web.keyFile = broker_.Cert().keyFile;
        web.navigationAnswer = qm::sim::SimNavigationAnswer(navigation_);
        // The group lists price-side hosts and no trade host, so the test can see the login's
        // trade host being filled in.
        qm::sim::SimNavGroup group{3, {"Site A", "A", "A"}, navigation_};
        web.manualNavAnswer = qm::sim::SimManualNavAnswer({group});
        ASSERT_EQ(web_.Start(web), "");
        pageLink_ = web_.Base() + "/vqnavigation.php?";
        // The lambda below captures nothing and reaches the string through this static pointer.
        // The pointer outlives the fixture, so each SetUp has to aim it at its own pageLink_.
        static std::string* link = nullptr;
        link = &pageLink_;
        NavPageSource.pageLink = [](int) { return *link; };

        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InstallLinkCheck(loginReq_);
        InstallNavPageLoader(installed_);
        // One hook starts both the automatic page and the manual list, so a single login drives
        // both halves of the test.
        LoginMainHooks.startServerNavigation = [] {
            StartServerNavigation();
            StartManualNavList();
        };
        CliCallInit();
    }
    void TearDown() override
    {
        CliCallFree();
        FreeNavPageLoader();
        installed_.Clear();
        // Drops the lambda while pageLink_ still exists; after the fixture is gone its static
        // pointer would dangle.
        NavPageSource = TNavPageSource();
        ServerNav = TServerNavigation();
    }
    // The client's steps come before the servers', so a request sent in a round can be answered in
    // that same round.
    void Poll()
    {
        CliPoll();
        PollNavPageLoader();
        PollServerNavigation();
        broker_.Trade().Poll();
        web_.Poll();
        for (auto& price : prices_)
            price->Poll();
    }
    // Gives up after 30 seconds and returns false, so callers assert on the result.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, 30);
    }

    qm::testsupport::SimBroker broker_;
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices_;
    std::map<int, std::vector<qm::sim::SimHost>> navigation_;
    uint16_t deadPorts_[3] = {};
    qm::sim::SimWebServer web_;
    std::string pageLink_;
    qm::Installation installed_;
};

TEST_F(ServerNavigationRoad, AutomaticNavigationSkipsTheHostThatIsDown)
{
    const std::string host = broker_.TradeHost();
    // This records the hosts and the request but sends nothing. The navigation's trade hosts can
    // still be set afterwards, as long as that happens before the first poll.
    broker_.RequestLogin("NAVUSER", "secret01");
    SetNavigationTradeHosts(host.c_str(), "", "");
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
    // The trade server sends no navigation pages in this data; they are announced here.
    NavWebLinkCategory(20);
    ASSERT_TRUE(PollUntil([] {
        return LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
               LinkLoginStatus[kLinkLongPrice] == LinkStatus::LoggedIn &&
               LinkLoginStatus[kLinkInformation] == LinkStatus::LoggedIn;
    })) << "price slots "
        << int(LinkLoginStatus[0]) << int(LinkLoginStatus[1]) << int(LinkLoginStatus[2]);
    EXPECT_EQ(ServerNav.autoState, NavAutoState::Done);
    for (int kind : {kLinkPrice, kLinkLongPrice, kLinkInformation}) {
        SCOPED_TRACE(kind);
        const TServerHostList& list = *OtherHosts[kind].list;
        // Two hosts prove that the page's list was taken, since the trade server gives one per
        // kind.
        ASSERT_EQ(list.size(), 2u) << "the navigation page's hosts";
        EXPECT_EQ(list[0].port, deadPorts_[kind]);
        EXPECT_EQ(OtherHosts[kind].hostIndex, 1) << "moved past the host that is down";
    }
    bool posted = false;
    // The web server answers both pages, so the loop looks for one fitting request and does not
    // count them. The colon before the port arrives percent-encoded as %3A.
    for (const auto& request : web_.Received())
        posted = posted || (request.query.find("action=vqnavigation") != std::string::npos &&
                            request.body.find("prclink[]=127.0.0.1%3A") != std::string::npos);
    EXPECT_TRUE(posted) << "the page is asked with the trade server's hosts";

    // A page that failed is asked again only after 30 s: the state and the
    // retries tell a failed page from one that never went.
    ASSERT_TRUE(PollUntil([] { return ServerNav.listState == NavListState::Done; }))
        << "list state " << int(ServerNav.listState) << ", retries " << ServerNav.listRetries;
    ASSERT_EQ(ServerNav.groups.Count(), 1);
    const TServerHostGroup& site = *ServerNav.groups.At(0);
    EXPECT_STREQ(site.name[0], "Site A");
    // The dead host and the live one: the manual list keeps both without trying them.
    EXPECT_EQ(site.kinds[kNavPrice].count, 2);
    ASSERT_EQ(site.kinds[kNavTrade].count, 1) << "the login's trade host fills a group without one";
    EXPECT_EQ(std::string(site.kinds[kNavTrade].hosts[0].host), host);
}

} // namespace
