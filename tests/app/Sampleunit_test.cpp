// A new unit joins the program through its own folder and one install call:
// the sample unit (tests/sampleunit) adds its steps, routes, option, shared
// window and preference page with the public calls alone, and the program
// runs and shows them in the places they declare.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/registry/Regtestdir.h"
#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Qpclink.h"
#include "links/Tcclink.h"
#include "platform/gui/Dialogs.h"
#include "services/Shareddlgs.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "tests/app/Programfixture.h"
#include "tests/sampleunit/Install.h"
#include "tests/sampleunit/Sampleunit.h"
#include "tests/sampleunit/ui/Install.h"
#include "tests/sampleunit/ui/Samplewindows.h"

namespace {

using qm::loop::TLoopTable;
using Names = std::vector<std::string>;

// The program's order with `added` put in after `after`.
Names WithStep(Names names, const std::string& after, const std::string& added)
{
    for (auto name = names.begin(); name != names.end(); ++name) {
        if (*name == after) {
            names.insert(name + 1, added);
            break;
        }
    }
    return names;
}

// The names without the sample's, as the program installed them.
Names WithoutTheSamples(Names names)
{
    std::erase_if(names, [](const std::string& name) { return name.rfind("Sample", 0) == 0; });
    return names;
}

Names CurrentSharedWindows()
{
    Names names;
    for (const qm::wm::TSharedWindowEntry& entry : qm::wm::SharedWindows())
        names.push_back(entry.name);
    return names;
}

// Every step of the table but the sample's records its name in the sample's
// trace instead of running, so the trace shows where the sample's step ran.
void RecordTheProgramsSteps(TLoopTable table)
{
    for (const std::string& name : qm::loop::Table(table).Names())
        if (name.rfind("Sample", 0) != 0)
            qm::loop::testing::ReplaceLoopStep(table, name, [name] { qm::sample::Trace().push_back(name); });
}

TEST(SampleUnit, ItsStepsRunWhereTheyDeclareAmongTheProgramsSteps)
{
    InstallProgramOnce();
    const qm::TStepTable& init = qm::loop::Table(TLoopTable::Init);
    const qm::TStepTable& poll = qm::loop::Table(TLoopTable::Poll);
    const qm::TStepTable& free = qm::loop::Table(TLoopTable::Free);
    qm::Installation installed;
    InstallSampleUnit(installed);
    ASSERT_NO_THROW(qm::loop::CheckLoopSteps());
    ASSERT_NO_THROW(CheckDataChgSteps());
    EXPECT_EQ(init.Names(), WithStep(InstalledOrder(init), "InitCcyRates", "SampleInit"));
    EXPECT_EQ(free.Names(), WithStep(InstalledOrder(free), "FreeGenMsg", "SampleFree"));
    EXPECT_EQ(DataChgSharedSteps().Names(), WithStep(InstalledOrder(DataChgSharedSteps()),
                                                     "ClearAccountControlChanged", "SampleClearFlags"));

    RecordTheProgramsSteps(TLoopTable::Poll);
    qm::sample::Trace().clear();
    MainLoopPoll();
    EXPECT_EQ(qm::sample::Trace(), WithStep(InstalledOrder(poll), "LogData", "SamplePoll"));
}

TEST(SampleUnit, ItsMessagesReachItsHandlersOnTheTradeAndPriceLinks)
{
    InstallProgramOnce();
    qm::Installation installed;
    InstallSampleUnit(installed);
    qm::sample::Trace().clear();
    const uint8_t none[1] = {};
    TTccLink trade;
    trade.OnMessage(0, qm::sample::kMsgSampleTradeNotice, kMsgClassRequest, none, 0);
    trade.OnMessage(0, qm::sample::kMsgSampleTradeNotice, kMsgClassReply, none, 0);
    TQpcLink price;
    price.OnMessage(qm::sample::kMsgSamplePriceNotice, kQpcClassPush, none, 0);
    EXPECT_EQ(qm::sample::Trace(), (Names{"SampleTradeNotice", "SamplePriceNotice"}));
}

// What the unit added goes with its installation: its steps, its routes
// and its shared window with the broadcast that reaches it.
TEST(SampleUnit, WhatItAddedGoesWithItsInstallation)
{
    InstallProgramOnce();
    const std::vector<TTccLink::TRouteKey> tradeRoutes = TTccLink::Routes();
    const Names reached = qm::wm::ReachedSharedWindows();
    {
        qm::Installation installed;
        InstallSampleUnit(installed);
        InstallSampleUnitUi(installed);
        ASSERT_EQ(TTccLink::Routes().size(), tradeRoutes.size() + 1);
    }
    for (TLoopTable table : {TLoopTable::Init, TLoopTable::Poll, TLoopTable::Free})
        EXPECT_EQ(qm::loop::Table(table).Names(), InstalledOrder(qm::loop::Table(table)));
    EXPECT_EQ(DataChgSharedSteps().Names(), InstalledOrder(DataChgSharedSteps()));
    EXPECT_EQ(TTccLink::Routes().size(), tradeRoutes.size());
    EXPECT_EQ(CurrentSharedWindows(), InstalledSharedWindows());
    EXPECT_EQ(qm::wm::ReachedSharedWindows(), reached);
    qm::sample::Trace().clear();
    const uint8_t none[1] = {};
    TTccLink trade;
    trade.OnMessage(0, qm::sample::kMsgSampleTradeNotice, kMsgClassRequest, none, 0);
    TQpcLink price;
    price.OnMessage(qm::sample::kMsgSamplePriceNotice, kQpcClassPush, none, 0);
    EXPECT_TRUE(qm::sample::Trace().empty());
}

TEST(SampleUnit, ItsOptionIsReadAndSavedWithTheUsersOptions)
{
    InstallProgramOnce();
    qm::Installation installed;
    InstallSampleUnit(installed);
    SetRegRoot("quelmont");
    SetRegUser("sample@tradesrv");
    TRegIniPtr ini = OpenUserIni();
    ASSERT_NE(ini, nullptr);
    ini->WriteString("SampleUnit", "RefreshSeconds", "45");
    ReadOptionRows(TOptionSet::User, *ini);
    EXPECT_EQ(qm::sample::SampleOptions.RefreshSeconds, 45);
    qm::sample::SampleOptions.RefreshSeconds = 50;
    SaveOptionRows(TOptionSet::User, *ini);
    EXPECT_EQ(ini->ReadString("SampleUnit", "RefreshSeconds", ""), "50");
    ini.reset();
    SetRegUser("");
}

TEST(SampleUnit, ItsSharedWindowAndPreferencePageTakeTheirPlacesAmongTheProgramsOwn)
{
    InstallProgramOnce();
    qm::Installation installed;
    InstallSampleUnit(installed);
    InstallSampleUnitUi(installed);
    ASSERT_NO_THROW(qm::wm::CheckSharedWindows());
    ASSERT_NO_THROW(CheckPreferPages());
    EXPECT_EQ(CurrentSharedWindows(), WithStep(InstalledSharedWindows(), "ToolKit", "SampleWindow"));
    EXPECT_EQ(PreferPageNames(), WithStep(InstalledPreferPages(), "MarginWatchdog", "SamplePage"));
    EXPECT_EQ(WithoutTheSamples(PreferPageNames()), InstalledPreferPages());
}

// Its item goes in the main window's Tools menu after the group it chose,
// runs its command, and goes with its installation.
TEST(SampleUnit, ItsMenuItemTakesItsPlaceInTheMainWindowAndGoesWithItsInstallation)
{
    InstallProgramOnce();
    const auto toolsItems = [] {
        std::vector<std::string> names;
        for (QAction* action : frmMain->MenuItem("mnuTools")->menu()->actions())
            for (const TMenuItem& item : frmMain->MenuTable().Items())
                if (frmMain->MenuItem(item.name) == action)
                    names.push_back(item.name);
        return names;
    };
    const std::vector<std::string> before = toolsItems();
    {
        qm::Installation installed;
        InstallSampleUnit(installed);
        InstallSampleUnitUi(installed);
        EXPECT_EQ(toolsItems(), WithStep(before, "mnuOptionChart", "mnuSampleCommand"));
        qm::sample::Trace().clear();
        emit frmMain->MenuItem("mnuTools")->menu()->aboutToShow(); // as the user opens it
        frmMain->MenuItem("mnuSampleCommand")->trigger();
        EXPECT_EQ(qm::sample::Trace(), (Names{"SampleMenuCommand"}));
    }
    EXPECT_EQ(frmMain->MenuItem("mnuSampleCommand"), nullptr);
    EXPECT_EQ(frmMain->MenuTable().Find("mnuSampleCommand"), nullptr);
    EXPECT_EQ(toolsItems(), before);
}

TEST(SampleUnit, TheBroadcastItAskedForReachesItsSharedWindowWhileItExists)
{
    InstallProgramOnce();
    qm::Installation installed;
    InstallSampleUnit(installed);
    InstallSampleUnitUi(installed);
    qm::sample::Trace().clear();
    BroadcastDisplaySettings(); // no window yet
    {
        qm::sample::TfrmSampleWindow window;
        qm::wm::SetSharedWindow("SampleWindow", &window);
        BroadcastDisplaySettings();
        qm::wm::SetSharedWindow("SampleWindow", nullptr);
    }
    EXPECT_EQ(qm::sample::Trace(), (Names{"SampleWindowDisplaySettings"}));
}

// Its window may outlive its installation: no broadcast reaches it any more,
// and it clears its reference on the way out without complaint, while
// setting one for a name nobody holds is still refused.
TEST(SampleUnit, ItsWindowOutlivingItsInstallationIsReachedNoMore)
{
    InstallProgramOnce();
    qm::sample::TfrmSampleWindow window;
    {
        qm::Installation installed;
        InstallSampleUnit(installed);
        InstallSampleUnitUi(installed);
        qm::wm::SetSharedWindow("SampleWindow", &window);
    }
    qm::sample::Trace().clear();
    BroadcastDisplaySettings();
    EXPECT_TRUE(qm::sample::Trace().empty());
    EXPECT_EQ(qm::wm::SharedWindow("SampleWindow"), nullptr);
    EXPECT_NO_THROW(qm::wm::SetSharedWindow("SampleWindow", nullptr));
    EXPECT_THROW(qm::wm::SetSharedWindow("SampleWindow", &window), std::logic_error);
}

// Two installations that reach the window: the newest one's condition holds
// while it stands, and the older one's again once it goes; the window keeps
// its reference throughout.
TEST(SampleUnit, TheNewestInstallationsConditionReachesItsSharedWindow)
{
    InstallProgramOnce();
    qm::Installation installed;
    InstallSampleUnit(installed);
    InstallSampleUnitUi(installed);
    qm::sample::TfrmSampleWindow window;
    qm::wm::SetSharedWindow("SampleWindow", &window);
    qm::sample::Trace().clear();
    {
        qm::Installation again;
        InstallSampleUnitUi(again);
        qm::wm::ReachSharedWindow<qm::wm::DisplaySettingsEvent>(again, "SampleWindow",
                                                                [](qm::gui::Form&) { return false; });
        BroadcastDisplaySettings();
        EXPECT_TRUE(qm::sample::Trace().empty()) << "the newest condition refuses it";
    }
    EXPECT_EQ(qm::wm::SharedWindow("SampleWindow"), &window);
    BroadcastDisplaySettings();
    EXPECT_EQ(qm::sample::Trace(), (Names{"SampleWindowDisplaySettings"}));
    qm::wm::SetSharedWindow("SampleWindow", nullptr);
}

// The program's "General Preference" dialog, opened by its menu's entry
// point, shows the sample's page, refuses its bad edit and stores its option.
TEST(SampleUnit, ThePreferenceDialogEditsItsOptionOnItsPage)
{
    InstallProgramOnce();
    qm::Installation installed;
    InstallSampleUnit(installed);
    InstallSampleUnitUi(installed);
    qm::testing::TempSettingsDir settings;
    SetRegRoot("quelmont");
    SetRegUser("sample@tradesrv");
    qm::sample::SampleOptions.RefreshSeconds = 45;
    std::vector<std::string> boxes;
    qm::gui::DialogAnswers answers;
    answers.messageBox = [&](const qm::gui::MessageBoxRequest& request) {
        boxes.push_back(request.text.toStdString());
        return qm::gui::mrOk;
    };
    answers.modalForm = [](qm::gui::Form& form) {
        auto& dialog = static_cast<TfrmPrefer&>(form);
        auto* page = static_cast<qm::sample::TSamplePage*>(dialog.Page("SamplePage"));
        EXPECT_NE(page, nullptr);
        if (!page)
            return qm::gui::mrCancel;
        EXPECT_TRUE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(page->Widget())));
        EXPECT_EQ(page->txtRefreshSeconds->text(), "45");
        page->txtRefreshSeconds->setText("soon");
        dialog.btnOK->click();
        EXPECT_EQ(qm::sample::SampleOptions.RefreshSeconds, 45);
        page->txtRefreshSeconds->setText("60");
        dialog.btnOK->click();
        return qm::gui::mrNone;
    };
    {
        qm::gui::ScopedDialogAnswers scope(answers);
        qm::wm::ShowPreferences();
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Refresh seconds: a whole number of 0 or more"}));
    EXPECT_EQ(qm::sample::SampleOptions.RefreshSeconds, 60);
    SetRegUser("");
}

} // namespace
