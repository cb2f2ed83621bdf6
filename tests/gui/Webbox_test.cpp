// The web box, offscreen against the loopback broker's web price page: its
// caption, its page and the product the page hands over.
#include "core/Commondata.h"
#include "platform/web/Webbrowser.h"
#include "session/Loginreq.h"
#include "shell/Webbox.h"
#include "shell/Weblinks.h"
#include "shell/ui/Webbox.h"
#include "shell/ui/Webinstall.h"
#include "tests/gui/Simwebservice.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class WebBoxWindow : public testing::Test {
  protected:
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        InstallWebWindows();
        std::strcpy(LoginSession.userId, "USER1");
    }
    void TearDown() override
    {
        LoginSession.userId[0] = '\0';
        qm::testing::ResetWebLinks();
    }
    SimWebService web_;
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

} // namespace
