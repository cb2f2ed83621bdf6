/*
 * Joins the sample unit's user interface to the program: a shared window reached by the
 * display-settings event, a preference page and a menu item with its command handler. The item and
 * the handler are tied only by the string "mnuSampleCommand", which must match in both places.
 */
#include "tests/sampleunit/ui/Install.h"

#include <memory>

#include "core/Textids.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainmenuitems.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "tests/sampleunit/Sampleunit.h"
#include "tests/sampleunit/ui/Samplewindows.h"

namespace {

constexpr TMenuItem kSampleMenuItems[] = {
    {"mnuSampleCommand", "mnuTools", txt::NoText, "Sample Command", TMenuItem::Item, false, nullptr,
     QM_MENU_RULE(true)},
};

} // namespace

void InstallSampleUnitUi(qm::Installation& program)
{
    using namespace qm::wm;
    // The static's initializer runs once per process, so a second Installation does not register
    // the window's answers again, while the calls below are repeated for each program.
    static const bool registered = [] {
        qm::sample::TfrmSampleWindow::Register();
        return true;
    }();
    (void)registered;
    AddSharedWindow(program, "SampleWindow", {.place = {.follows = {"ToolKit"}, .precedes = {"PriceTree"}}});
    ReachSharedWindow<DisplaySettingsEvent>(program, "SampleWindow");
    AddPreferPage(program, "SamplePage",
                  {.follows = {"MarginWatchdog"}, .precedes = {"SimulatedMarketOrder"}},
                  [] { return std::make_unique<qm::sample::TSamplePage>(); });
    AddMainMenuItems(program, "grpOptionChart", kSampleMenuItems);
    program.Connect(MenuCommands(), [](TMenuCommandCall& call) {
        if (call.item != "mnuSampleCommand")
            return;
        // Set even when run is false, so a caller can learn that the command is handled without
        // running it.
        call.answered = true;
        if (call.run)
            qm::sample::Trace().push_back("SampleMenuCommand");
    });
}
