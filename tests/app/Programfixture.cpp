#include "tests/app/Programfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>

#include "app/Folders.h"
#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "platform/gui/Timer.h"
#include "shell/Mainloop.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "tests/support/Pollwait.h"

namespace {

std::map<const qm::TStepTable*, std::vector<std::string>>& InstalledOrders()
{
    static std::map<const qm::TStepTable*, std::vector<std::string>> orders;
    return orders;
}

std::vector<std::string>& SharedWindowNames()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& PreferPages()
{
    static std::vector<std::string> names;
    return names;
}

// Kept for the whole test program, as the program keeps its own. Never
// destroyed: the tables it takes its steps, routes and rows back from are
// made after it and go before it at exit, so an exit() before the last
// test's tear-down would take them back from tables already gone.
qm::Installation& ProgramInstallation()
{
    static qm::Installation& program = *new qm::Installation;
    return program;
}

// What the program installed holds windows (the shared dialogs among them),
// which must go while the application still stands: after the last test,
// not among the statics that outlive it.
class ProgramTeardown : public ::testing::Environment {
  public:
    void TearDown() override { ProgramInstallation().Clear(); }
};

[[maybe_unused]] const ::testing::Environment* const kProgramTeardown =
    ::testing::AddGlobalTestEnvironment(new ProgramTeardown);

} // namespace

void InstallProgramOnce()
{
    static const bool installed = [] {
        auto* main = new TfrmMain;
        CreateAutoForms(main);
        InstallFolders(ProgramInstallation());
        using qm::loop::TLoopTable;
        for (TLoopTable table :
             {TLoopTable::Init, TLoopTable::Poll, TLoopTable::RequestPoll, TLoopTable::Free})
            InstalledOrders()[&qm::loop::Table(table)] = qm::loop::Table(table).Names();
        for (const qm::TStepTable* table : {&DataChgModuleSteps(), &DataChgSharedSteps()})
            InstalledOrders()[table] = table->Names();
        for (const qm::wm::TSharedWindowEntry& entry : qm::wm::SharedWindows())
            SharedWindowNames().push_back(entry.name);
        PreferPages() = PreferPageNames();
        return true;
    }();
    (void)installed;
}

namespace {

bool& ProgramShownBefore()
{
    static bool shown = false;
    return shown;
}

} // namespace

void ShowStartedProgram()
{
    InstallProgramOnce();
    if (ProgramShownBefore()) {
        MainLoopInit();
        for (qm::gui::Timer* timer : {frmMain->tmrPoll, frmMain->tmrPollReq, frmMain->tmrLogin})
            timer->SetEnabled(true);
    }
    ProgramShownBefore() = true;
    frmMain->Show();
}

void StopShownProgram()
{
    // The session ends while the loop still runs: the broker answers the
    // logout and the connection closes. Stopped halfway, the links go with
    // the loop and no close ever comes for the session left "logging out" or
    // "logged out", so the next start's login would wait for it for good.
    if (UserLoginStatus == UserStatus::LoggedIn && CliLogout() == 0)
        EXPECT_TRUE(qm::testsupport::PollUntil([] { return UserLoginStatus == UserStatus::Idle; },
                                               [] { QCoreApplication::processEvents(); }))
            << "the session's end after the logout, left in login state "
            << static_cast<int>(UserLoginStatus);
    for (qm::gui::Timer* timer : {frmMain->tmrPoll, frmMain->tmrPollReq, frmMain->tmrLogin,
                                  frmMain->tmrKeepAlive, frmMain->tmrCheckUpdate, frmMain->tmrCloseWeb})
        timer->SetEnabled(false);
    frmMain->Hide();
    MainLoopFree();
}

const std::vector<std::string>& InstalledOrder(const qm::TStepTable& table)
{
    InstallProgramOnce();
    return InstalledOrders().at(&table);
}

const std::vector<std::string>& InstalledSharedWindows()
{
    InstallProgramOnce();
    return SharedWindowNames();
}

const std::vector<std::string>& InstalledPreferPages()
{
    InstallProgramOnce();
    return PreferPages();
}
