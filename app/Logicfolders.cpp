/*
 * Passes one Installation through the folders' logic installers in a fixed sequence, core first
 * and the api last, so that an installer can build on what earlier ones set up and an exception
 * from one leaves the later ones uncalled.
 */
#include "app/Logicfolders.h"

#include "accounts/Install.h"
#include "api/Install.h"
#include "charts/Install.h"
#include "core/Install.h"
#include "ctp/Install.h"
#include "dealer/Install.h"
#include "links/Install.h"
#include "options/data/Install.h"
#include "orders/Install.h"
#include "prices/Install.h"
#include "services/Install.h"
#include "session/Install.h"
#include "shell/Install.h"
#include "strategy/Install.h"

void InstallLogicFolders(qm::Installation& program)
{
    InstallCore(program);
    InstallLinks(program);
    InstallSession(program);
    InstallServices(program);
    InstallOrders(program);
    InstallPrices(program);
    InstallCharts(program);
    InstallOptionsData(program);
    InstallShell(program);
    InstallAccounts(program);
    InstallStrategy(program);
    InstallDealer(program);
    InstallCtp(program);
    InstallApi(program);
}
