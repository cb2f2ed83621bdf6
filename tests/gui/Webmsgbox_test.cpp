// The broker's message and tool pages, loaded from the loopback broker's web
// service: the message page takes the general messages one at a time through
// its title, and the tool page sets its window's size.
#include "core/Commondata.h"
#include "links/Loginstate.h"
#include "platform/gui/Registry.h"
#include "platform/web/Webbrowser.h"
#include "services/Profile.h"
#include "shell/ui/Webinstall.h"
#include "shell/ui/Webmsgbox.h"
#include "tests/gui/Simwebservice.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

class WebToolPages : public testing::Test {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        ASSERT_EQ(InitGenMsg(), 0);
        ASSERT_EQ(web_.Start(), "");
        ProfileLinks.toolKitBase = web_.Base() + "/web/tool.php";
        InstallWebWindows(installed_);
    }
    void TearDown() override
    {
        ProfileLinks.toolKitBase.clear();
        FreeGenMsg();
    }

    SimWebService web_;
};

TEST_F(WebToolPages, MessagePageTakesTheStoredMessagesOneAtATime)
{
    AddGenMsg(1700000000, 0, "first", 0, 0);
    AddGenMsg(1700000001, 0, "second", 0, 0);
    GenMsgList()->ClearAllFlags();
    TfrmNewSysMsgBox box;
    box.Show();
    EXPECT_NE(box.PageAddress().find("?page=message&"), std::string::npos) << box.PageAddress();
    EXPECT_NE(box.PageAddress().find("&time="), std::string::npos) << box.PageAddress();
    ASSERT_TRUE(web_.ServeUntil([&] { return box.Feed().Accepted() == 2; }, [&] { box.PollDataChg(); }));
    EXPECT_TRUE(box.Feed().Ready());
}

TEST_F(WebToolPages, ToolPageSetsItsWindowsClientSize)
{
    TfrmToolKit toolKit;
    toolKit.Show();
    ASSERT_TRUE(web_.ServeUntil([&] { return toolKit.ClientWidth() == 300; }));
    EXPECT_EQ(toolKit.ClientHeight(), 200);
}

TEST_F(WebToolPages, TheMessagePageOpensOnlyForALoggedInUserWithAnAdministratorBase)
{
    // The web windows register once per program; an earlier test may have
    // cleared the window classes since.
    TfrmNewSysMsgBox::Register();
    const auto openBoxes = [] {
        int count = 0;
        for (const QPointer<qm::gui::Form>& window : qm::gui::MdiChildren())
            if (qobject_cast<TfrmNewSysMsgBox*>(window.data()) != nullptr && !window->Closing())
                ++count;
        return count;
    };
    const struct {
        const char* name;
        bool loggedIn;
        const char* adminBase;
        int opened;
    } cases[] = {
        {"nobody logged in", false, "https://admin.example/", 0},
        {"no administrator base", true, "", 0},
        {"both", true, "https://admin.example/", 1},
    };
    for (const auto& c : cases) {
        UserLoginStatus = c.loggedIn ? UserStatus::LoggedIn : UserStatus::Idle;
        ProfileLinks.adminBase = c.adminBase;
        OpenNewSysMsgBox();
        OpenNewSysMsgBox(); // the open one comes forward
        EXPECT_EQ(openBoxes(), c.opened) << c.name;
        for (const QPointer<qm::gui::Form>& window : qm::gui::MdiChildren())
            if (qobject_cast<TfrmNewSysMsgBox*>(window.data()) != nullptr)
                delete window.data();
    }
    UserLoginStatus = UserStatus::Idle;
    ProfileLinks.adminBase.clear();
}

} // namespace
