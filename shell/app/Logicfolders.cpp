/*
 * Calls the install function of each logic folder in one fixed sequence, core first, without any
 * window code, so it can also serve without the UI folders.
 */
#include "shell/app/Logicfolders.h"

#include "accounts/Install.h"
#include "charts/Install.h"
#include "core/Install.h"
#include "dealer/Install.h"
#include "links/Install.h"
#include "orders/Install.h"
#include "prices/Install.h"
#include "session/Install.h"
#include "shell/Install.h"
#include "strategy/Install.h"

void InstallLogicFolders()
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
}
