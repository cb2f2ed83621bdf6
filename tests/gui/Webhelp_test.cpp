// The help and report windows: one window per request, reports only for the
// administrator, and the broker's pages loaded from the loopback broker's
// web service, whose account page picks an account through its title.
#include "core/Commondata.h"
#include "core/Rights.h"
#include "platform/gui/Timer.h"
#include "platform/web/Webbrowser.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Loginreq.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Webinstall.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simwebpages.h"
#include "tests/gui/Eventwait.h"
#include "tests/gui/Simwebservice.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the addresses handed to the desktop's browser.
class WebhelpDesktopBrowser : public qm::web::TWebHost {
  public:
    void OpenExternal(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class WebHelpWindows : public testing::Test {
  protected:
    qm::Installation installed_;
    qm::SeamToken webToken_;
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        InstallWebWindows(installed_);
        TfrmWebHelp::Register();
        InstallWebPageWindows(installed_);
        UserRights.Clear();
        std::strcpy(LoginSession.userId, "USER1");
    }
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfrmWebHelp*>(widget))
                delete window;
        ClearAccountPickHandler();
        webToken_.Release();
        UserRights.Clear();
        LoginSession.userId[0] = '\0';
        qm::testing::ResetWebLinks();
    }
    static std::vector<TfrmWebHelp*> OpenWindows()
    {
        std::vector<TfrmWebHelp*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfrmWebHelp*>(widget);
                window && window->isVisible() && !window->Closing())
                windows.push_back(window);
        return windows;
    }
    // The loopback broker's pages are the broker's web links.
    void StartWebService() { ASSERT_EQ(web_.Start(), ""); }

    SimWebService web_;
    WebhelpDesktopBrowser desktop_;
};

TEST_F(WebHelpWindows, EachHelpRequestGetsItsOwnWindow)
{
    OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    OpenWebHelp("help=00000000");
    OpenWebHelp("help=02040000");
    EXPECT_EQ(OpenWindows().size(), 2u);
    auto* latest = qm::wm::LatestWindow<TfrmWebHelp>();
    ASSERT_NE(latest, nullptr);
    EXPECT_TRUE(latest->PageAddress().ends_with("&action=vqhelp&help=02040000")) << latest->PageAddress();
}

TEST_F(WebHelpWindows, OrderLogOfOneOrderOpensOnlyForTheAdministratorTheAccountsLogForEveryone)
{
    OnWebCategory("https://web.broker.test/rpt/", kWebReportBase);
    OpenSingleOrderLog("USER1", "ACC1", 5);
    EXPECT_TRUE(OpenWindows().empty());
    OpenAllOrderLog("USER1", "ACC1");
    EXPECT_EQ(OpenWindows().size(), 1u);
    SetRight(Right::Administrator, true); // right byte 100 bit 2: the administrator
    OpenSingleOrderLog("USER1", "ACC1", 5);
    ASSERT_EQ(OpenWindows().size(), 2u);
    EXPECT_EQ(qm::wm::LatestWindow<TfrmWebHelp>()->windowTitle().toStdString(), "Order Log - ACC1:5");
}

TEST_F(WebHelpWindows, ReportWindowClosesOnceNobodyIsLoggedInWhileTheFaqStays)
{
    OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    OnWebCategory("https://web.broker.test/rpt/", kWebReportBase);
    OpenWebHelp("help=faq");
    OpenAllOrderLog("USER1", "");
    ASSERT_EQ(OpenWindows().size(), 2u);
    ASSERT_TRUE(qm::test::WaitInEventLoop([] { return OpenWindows().size() == 1; }, 30000));
    EXPECT_NE(OpenWindows().front()->PageAddress().find("help=faq"), std::string::npos);
}

TEST_F(WebHelpWindows, HelpPageLoadsFromTheBrokersWebService)
{
    StartWebService();
    OnWebCategory((web_.Base() + "/web/help.php").c_str(), kWebHelpLink);
    OpenWebHelp("help=00000000&is_login=0"); // stays open while nobody is logged in
    ASSERT_EQ(OpenWindows().size(), 1u);
    QPointer<TfrmWebHelp> window = OpenWindows().front();
    ASSERT_TRUE(
        web_.ServeUntil([&] { return window && window->CppWebBrowser1->DocumentTitle() == "Sim help.php"; }));
    ASSERT_FALSE(web_.Server().Received().empty());
    EXPECT_EQ(web_.Server().Received().back().path, "/web/help.php");
}

// Portfolio Distribution opens the report the demo broker serves at its
// report base, not a page it does not know.
TEST_F(WebHelpWindows, PortfolioDistributionOpensTheDemoBrokersPage)
{
    StartWebService();
    OnWebCategory((web_.Base() + "/").c_str(), kWebReportBase);
    OnWebCategory(qm::sim::kSimPosDistPage, 7);
    SetRight(Right::Administrator, true);
    OpenPosDistPage("DEALER1", "AE01");
    ASSERT_EQ(OpenWindows().size(), 1u);
    QPointer<TfrmWebHelp> window = OpenWindows().front();
    window->Timer1->SetEnabled(false); // nobody is logged in here
    ASSERT_TRUE(web_.ServeUntil(
        [&] { return window && window->CppWebBrowser1->DocumentTitle() == "Sim pos_dist.php"; }));
    EXPECT_EQ(web_.Server().Received().back().path, "/pos_dist.php");
}

TEST_F(WebHelpWindows, AccountPagePicksTheAccountThroughItsTitleAndCloses)
{
    StartWebService();
    OnWebCategory((web_.Base() + "/web/").c_str(), kWebReportBase);
    OnWebCategory("accinfo.php", 16);
    SetRight(Right::Administrator, true);
    std::vector<std::string> picks;
    SetAccountPickHandler([&](const std::string& picked) { picks.push_back(picked); });
    OpenAccInfoPage("USER1", "ACC9");
    ASSERT_EQ(OpenWindows().size(), 1u);
    OpenWindows().front()->Timer1->SetEnabled(false); // nobody is logged in here
    ASSERT_TRUE(web_.ServeUntil([&] { return !picks.empty(); }));
    EXPECT_EQ(picks, std::vector<std::string>{"ACC9"});
    EXPECT_TRUE(OpenWindows().empty());
}

// A web pane inside another window (the account window's logo): a page's
// new window opens in the desktop's browser at the address the pane's owner
// names, only when that is a web address, and never inside the program.
TEST_F(WebHelpWindows, AWebPaneOpensTheAddressItsOwnerNamesInTheDesktopsBrowser)
{
    qm::SeamToken webToken = qm::web::WebHost.Install(desktop_);
    std::vector<std::string> asked;
    std::string answer;
    QWidget owner;
    auto* pane = qobject_cast<qm::web::TCppWebBrowser*>(NewWebPane(
        &owner, {.statusText = {}, .newWindow = [&](const std::string& url, const std::string& firstScript) {
                     asked.push_back(url + " | " + firstScript);
                     return answer;
                 }}));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->OnNewWindowRequest);
    for (const char* address : {"", "https://promo.broker.test/offer.php", "file:///etc/hostname"}) {
        answer = address;
        pane->OnNewWindowRequest("https://req.broker.test/r", "var a;");
    }
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.front(), "https://req.broker.test/r | var a;");
    EXPECT_EQ(desktop_.opened, std::vector<std::string>{"https://promo.broker.test/offer.php"});
}

} // namespace
