#include "charts/ui/Install.h"

#include "charts/ui/Chartwindows.h"
#include "charts/ui/Classicchartform.h"
#include "session/Loginhooks.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"

void InstallChartsUi(qm::Installation& /*program*/)
{
    // The chart link the login receives lets the chart windows load.
    LoginMainHooks.broadcastChartWebReady = BroadcastChartWebReady;
    MainWindowHooks().openDdeProgramChart = [] { OpenDdeProgramChart(); };
    static const bool registered = [] {
        TfrmNewVQChart::Register();
        TfrmNewVQChart2::Register();
        TfrmNewVQChart3::Register();
        TChartForm::Register();
        return true;
    }();
    (void)registered;
}
