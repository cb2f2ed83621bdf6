// The help and report windows: one window per request, reports only for the
// administrator, and the page loaded through the navigation policy.
#include "core/Commondata.h"
#include "platform/web/Webbrowser.h"
#include "shell/Weblinks.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WebHelpWindows : public testing::Test {
  protected:
    void SetUp() override
    {
        qm::testing::ResetWebLinks();
        TfrmWebHelp::Register();
        UserRights.Clear();
    }
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfrmWebHelp*>(widget))
                delete window;
        UserRights.Clear();
        qm::testing::ResetWebLinks();
    }
    static int OpenWindows()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<TfrmWebHelp*>(widget) != nullptr && widget->isVisible();
        return count;
    }
};

TEST_F(WebHelpWindows, EachHelpRequestGetsItsOwnWindow)
{
    OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    OpenWebHelp("help=00000000");
    OpenWebHelp("help=02040000");
    EXPECT_EQ(OpenWindows(), 2);
    auto* latest = qm::wm::LatestWindow<TfrmWebHelp>();
    ASSERT_NE(latest, nullptr);
    EXPECT_TRUE(latest->PageAddress().ends_with("&action=vqhelp&help=02040000")) << latest->PageAddress();
}

TEST_F(WebHelpWindows, ReportsOpenOnlyForTheAdministrator)
{
    OnWebCategory("https://web.broker.test/rpt/", kWebReportBase);
    OpenTradeReportPage("USER1");
    EXPECT_EQ(OpenWindows(), 0);
    UserRights.Set(2, true); // right byte 100 bit 2: the administrator
    OpenTradeReportPage("USER1");
    EXPECT_EQ(OpenWindows(), 1);
}

} // namespace
