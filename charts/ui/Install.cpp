#include "charts/ui/Install.h"

#include "charts/ui/Chartwindows.h"

void InstallChartsUi(qm::Installation& /*program*/)
{
    static const bool registered = [] {
        TfrmNewVQChart::Register();
        TfrmNewVQChart2::Register();
        TfrmNewVQChart3::Register();
        return true;
    }();
    (void)registered;
}
