// The web box, offscreen against the loopback broker's web price page: its
// caption, its page and the product the page hands over.
#include "base/registry/Reginifile.h"
#include "core/Commondata.h"
#include "core/Options.h"
#include "platform/web/Webbrowser.h"
#include "services/Weblinks.h"
#include "session/Loginreq.h"
#include "shell/Webbox.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Webinstall.h"
#include "tests/gui/Simwebservice.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps the addresses handed to the desktop's browser.
class WebboxDesktopBrowser : public qm::web::TWebHost {
  public:
    void OpenExternal(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class WebBoxWindow : public testing::Test {
  protected:
    qm::Installation installed_;
    qm::SeamToken webToken_;
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        InstallWebWindows(installed_);
        std::strcpy(LoginSession.userId, "USER1");
    }
    void TearDown() override
    {
        webToken_.Release();
        WindowOptions.WebPriceNewWin = false;
        LoginSession.userId[0] = '\0';
        qm::testing::ResetWebLinks();
    }
    SimWebService web_;
    WebboxDesktopBrowser desktop_;
};

TEST_F(WebBoxWindow, WithoutItsLinkTheWebPriceBoxShowsNoPage)
{
    TfrmWebBox box;
    box.SetMode(kWebBoxPrice);
    EXPECT_EQ(box.windowTitle().toStdString(), "Web Price");
    EXPECT_TRUE(box.txtUrl->text().isEmpty());
}

TEST_F(WebBoxWindow, WebPricePageHandsOverAProductThatIsSubscribedUntilItsPriceComes)
{
    ASSERT_EQ(web_.Start(), "");
    OnWebCategory((web_.Base() + "/web/price.php?uname=").c_str(), kWebPricePage);
    TfrmWebBox box;
    box.Show();
    box.SetMode(kWebBoxPrice);
    EXPECT_TRUE(box.Home().starts_with(web_.Base() + "/web/price.php?uname=user1&lang_no=")) << box.Home();
    ASSERT_TRUE(web_.ServeUntil([&] { return box.HeldProduct() == "0005.HK"; }));
    box.Close();
    EXPECT_EQ(box.HeldProduct(), "");
}

// With the price page in a window of its own the page goes to the desktop's
// browser, and only over https, as its address carries the login's name.
TEST_F(WebBoxWindow, ANewWindowPricePageOpensInTheDesktopsBrowserOnlyOverHttps)
{
    qm::SeamToken webToken = qm::web::WebHost.Install(desktop_);
    WindowOptions.WebPriceNewWin = true;
    OnWebCategory("http://web.broker.test/price.php?uname=", kWebPricePage);
    {
        TfrmWebBox plain;
        plain.SetMode(kWebBoxPrice);
    }
    EXPECT_TRUE(desktop_.opened.empty());

    OnWebCategory("https://web.broker.test/price.php?uname=", kWebPricePage);
    TfrmWebBox box;
    box.SetMode(kWebBoxPrice);
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_TRUE(desktop_.opened[0].starts_with("https://web.broker.test/price.php?uname=user1&lang_no="))
        << desktop_.opened[0];
}

TEST_F(WebBoxWindow, DesktopKeepsThePageAndReloadsTheModeOnlyWhenItsLinkIsThere)
{
    ASSERT_EQ(web_.Start(), "");
    OnWebCategory((web_.Base() + "/web/price.php?uname=").c_str(), kWebPricePage);
    TfrmWebBox saved;
    saved.Show();
    saved.SetMode(kWebBoxPrice);
    saved.SetBounds(20, 30, 500, 400);
    TRegIniFile file("WebBoxDesktop");
    file.EraseSection("WEB");
    saved.SaveDesktop(file, "WEB");
    EXPECT_EQ(file.ReadSection("WEB"), (std::vector<std::string>{"WindowState", "Left", "Top", "Width",
                                                                 "Height", "Page", "ToolBar", "WebId"}));
    EXPECT_EQ(file.ReadString("WEB", "Page", ""), saved.Home());
    EXPECT_EQ(file.ReadInteger("WEB", "WebId", 0), kWebBoxPrice);

    // The link changed since: the restored box loads the page of today's link.
    OnWebCategory((web_.Base() + "/web/price.php?moved=1&uname=").c_str(), kWebPricePage);
    TfrmWebBox restored;
    restored.Show();
    restored.LoadDesktop(file, "WEB");
    EXPECT_EQ(restored.Mode(), kWebBoxPrice);
    EXPECT_EQ(restored.windowTitle().toStdString(), "Web Price");
    EXPECT_EQ(restored.Left(), 20);
    EXPECT_EQ(restored.Width(), 500);
    EXPECT_TRUE(restored.Home().starts_with(web_.Base() + "/web/price.php?moved=1&uname=user1"))
        << restored.Home();

    // Without the link the saved page stays the home address and nothing loads.
    qm::testing::ResetWebLinks();
    TfrmWebBox unlinked;
    unlinked.LoadDesktop(file, "WEB");
    EXPECT_EQ(unlinked.Home(), saved.Home());
    EXPECT_TRUE(unlinked.txtUrl->text().isEmpty());
}

} // namespace
