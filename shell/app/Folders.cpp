#include "shell/app/Folders.h"

#include "accounts/Install.h"
#include "accounts/ui/Install.h"
#include "charts/Install.h"
#include "core/Install.h"
#include "core/Loopsteps.h"
#include "dealer/Install.h"
#include "dealer/ui/Install.h"
#include "links/Install.h"
#include "orders/Install.h"
#include "orders/ui/Install.h"
#include "prices/Install.h"
#include "prices/ui/Install.h"
#include "session/Install.h"
#include "session/ui/Install.h"
#include "shell/Datachg.h"
#include "shell/Install.h"
#include "shell/ui/Install.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "strategy/Install.h"
#include "strategy/ui/Install.h"

void InstallFolders()
{
    InstallCore();
    InstallLinks();
    InstallSession();
    InstallOrders();
    InstallPrices();
    InstallCharts();
    InstallShell();
    InstallAccounts();
    InstallStrategy();
    InstallDealer();
    InstallSessionUi();
    InstallShellUi();
    InstallOrdersUi();
    InstallPricesUi();
    InstallAccountsUi();
    InstallDealerUi();
    InstallStrategyUi();
    qm::loop::CheckLoopSteps();
    CheckDataChgSteps();
    qm::wm::CheckSharedWindows();
    CheckPreferPages();
}
