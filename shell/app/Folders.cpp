/*
 * Installs the logic folders first and the window folders on top of them, then checks the result.
 */
#include "shell/app/Folders.h"

#include "accounts/ui/Install.h"
#include "core/Loopsteps.h"
#include "dealer/ui/Install.h"
#include "orders/ui/Install.h"
#include "prices/ui/Install.h"
#include "session/ui/Install.h"
#include "shell/Datachg.h"
#include "shell/app/Logicfolders.h"
#include "shell/ui/Install.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "strategy/ui/Install.h"

void InstallFolders()
{
    InstallLogicFolders();
    InstallSessionUi();
    InstallShellUi();
    InstallOrdersUi();
    InstallPricesUi();
    InstallAccountsUi();
    InstallDealerUi();
    InstallStrategyUi();
    // The checks come last because a step may name one that a later folder adds.
    qm::loop::CheckLoopSteps();
    CheckDataChgSteps();
    qm::wm::CheckSharedWindows();
    CheckPreferPages();
}
