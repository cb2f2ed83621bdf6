#include "charts/ui/Install.h"

#include "charts/ui/Chartwindows.h"
#include "charts/ui/Classicchartform.h"
#include "session/Loginhooks.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Menucommands.h"

void InstallChartsUi(qm::Installation& program)
{
    // Tools > DDE Program Trade > DDE Program Chart: the classic chart in DDE mode.
    program.Connect(qm::wm::MenuCommands(), [](qm::wm::TMenuCommandCall& call) {
        if (call.item != "mnuProgramChart")
            return;
        call.answered = true;
        if (call.run)
            OpenDdeProgramChart();
    });
    // The chart link the login receives lets the chart windows load.
    LoginMainHooks.broadcastChartWebReady = BroadcastChartWebReady;
    static const bool registered = [] {
        TfrmNewVQChart::Register();
        TfrmNewVQChart2::Register();
        TfrmNewVQChart3::Register();
        TChartForm::Register();
        return true;
    }();
    (void)registered;
}
