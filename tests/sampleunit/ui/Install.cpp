#include "tests/sampleunit/ui/Install.h"

#include <memory>

#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "tests/sampleunit/ui/Samplewindows.h"

void InstallSampleUnitUi(qm::Installation& program)
{
    using namespace qm::wm;
    static const bool registered = [] {
        qm::sample::TfrmSampleWindow::Register();
        return true;
    }();
    (void)registered;
    AddSharedWindow("SampleWindow", {.place = {.follows = {"ToolKit"}, .precedes = {"PriceTree"}}});
    ReachSharedWindow<DisplaySettingsEvent>("SampleWindow");
    AddPreferPage("SamplePage", {.follows = {"MarginWatchdog"}, .precedes = {"SimulatedMarketOrder"}},
                  [] { return std::make_unique<qm::sample::TSamplePage>(); });
}
