#include "charts/ui/Install.h"

#include "charts/ui/Chartwindows.h"
#include "session/Loginhooks.h"
#include "shell/ui/Fanout.h"

void InstallChartsUi(qm::Installation& /*program*/)
{
    // The chart link the login receives lets the chart windows load.
    LoginMainHooks.broadcastChartWebReady = BroadcastChartWebReady;
    static const bool registered = [] {
        TfrmNewVQChart::Register();
        TfrmNewVQChart2::Register();
        TfrmNewVQChart3::Register();
        return true;
    }();
    (void)registered;
}
