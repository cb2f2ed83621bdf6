/*
 * Runs the installers on the one Installation passed in, the logic folders before those with
 * windows, then checks the combined result and marks it complete.
 */
#include "app/Folders.h"

#include "accounts/ui/Install.h"
#include "api/ui/Install.h"
#include "app/Logicfolders.h"
#include "charts/ui/Install.h"
#include "core/Loopsteps.h"
#include "ctp/ui/Install.h"
#include "dealer/ui/Install.h"
#include "options/ui/Install.h"
#include "orders/ui/Install.h"
#include "prices/ui/Install.h"
#include "session/ui/Install.h"
#include "shell/Datachg.h"
#include "shell/ui/Install.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Sharedwindows.h"
#include "strategy/ui/Install.h"

void InstallFolders(qm::Installation& program)
{
    InstallLogicFolders(program);
    InstallSessionUi(program);
    InstallShellUi(program);
    InstallOrdersUi(program);
    InstallPricesUi(program);
    InstallChartsUi(program);
    InstallAccountsUi(program);
    InstallOptionsUi(program);
    InstallDealerUi(program);
    InstallStrategyUi(program);
    InstallApiUi(program);
    InstallCtpUi(program);
    // The checks look at what all installers added together, so they can't move above the last of
    // them.
    qm::loop::CheckLoopSteps();
    CheckDataChgSteps();
    qm::wm::CheckSharedWindows();
    CheckPreferPages();
    // Reached only when no check threw, so a failed start is not marked complete.
    program.Complete();
}
