/*
 * Reacts to a new business date through hooks that may be left unset. The first date after a start
 * or reset also restores the login desktop; every update then stores the date, refreshes the title
 * and continues account access.
 */
#include "shell/Businessdate.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"

#include <cstdio>

int32_t BusinessDate = 0;

namespace {

// An unset hook yields the given default, so callers need no test of their own.
template <class Hook, class Default> auto Ask(const Hook& hook, Default otherwise)
{
    return hook ? hook() : otherwise;
}

template <class Hook> void CallDateHook(const Hook& hook)
{
    if (hook)
        hook();
}

void RestoreLoginDesktop(int32_t date)
{
    const auto& hooks = BusinessDateHooks();
    WriteLog("UpdateBusinessDispose Begin");
    if (hooks.releaseDeferredMenus)
        hooks.releaseDeferredMenus();
    // Switching between servers skips the desktop choice but not the broker list check below.
    if (!Ask(hooks.multiServerSwitching, false)) {
        if (HasRight(Right::SingleWindow))
            CallDateHook(hooks.openSingleWindowMaximised);
        else if (Ask(hooks.singleWindowMode, false))
            CallDateHook(hooks.loadSingleDesktop);
        else
            CallDateHook(hooks.loadDesktop);
    }
    constexpr int32_t kBrokerListLoaded = 3;
    // Reloads only if the list is older than the new date and not yet in the loaded state.
    if (date > Ask(hooks.brokerListDate, int32_t{0}) &&
        Ask(hooks.brokerListState, int32_t{0}) != kBrokerListLoaded)
        CallDateHook(hooks.reloadBrokerList);
    WriteLog("UpdateBusinessDispose End!");
}

} // namespace

TBusinessDateHooks& BusinessDateHooks()
{
    static TBusinessDateHooks hooks;
    return hooks;
}

void UpdateBusinessDate(int32_t date)
{
    char stored[16] = "";
    if (BusinessDate != 0)
        std::snprintf(stored, sizeof stored, "%04d/%02d/%02d", BusinessDate / 10000, BusinessDate / 100 % 100,
                      BusinessDate % 100);
    WriteLog("UpdateBusinessDate:%s[%d]", stored, date);
    // Zero marks that no date has arrived yet. It must be tested before the assignment below, or
    // the desktop would never be restored.
    if (BusinessDate == 0)
        RestoreLoginDesktop(date);
    BusinessDate = date;
    CallDateHook(BusinessDateHooks().updateTitle);
    CallDateHook(BusinessDateHooks().continueAccountAccess);
}

void ResetBusinessDate()
{
    // Makes the next update count as the first one again.
    BusinessDate = 0;
}
