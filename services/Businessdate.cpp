/*
 * Takes in the business dates of the trade server. A BusinessDate of 0 marks a login that has had
 * no date yet, and only then are the held menus released, the desktop restored and the broker list
 * considered for a reload. After that, every date is stored before the title is updated and
 * account access continues.
 */
#include "services/Businessdate.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"

#include <cstdio>

int32_t BusinessDate = 0;

namespace {

void RestoreLoginDesktop(int32_t date)
{
    const auto host = BusinessDateHost.Hold();
    WriteLog("UpdateBusinessDispose Begin");
    host->ReleaseDeferredMenus();
    if (!host->MultiServerSwitching()) {
        if (HasRight(Right::SingleWindow))
            host->OpenSingleWindowMaximised();
        else if (host->SingleWindowMode())
            host->LoadSingleDesktop();
        else
            host->LoadDesktop();
    }
    constexpr int32_t kBrokerListLoaded = 3;
    if (date > host->BrokerListDate() && host->BrokerListState() != kBrokerListLoaded)
        host->ReloadBrokerList();
    WriteLog("UpdateBusinessDispose End!");
}

} // namespace

void UpdateBusinessDate(int32_t date)
{
    char stored[16] = "";
    if (BusinessDate != 0)
        std::snprintf(stored, sizeof stored, "%04d/%02d/%02d", BusinessDate / 10000, BusinessDate / 100 % 100,
                      BusinessDate % 100);
    WriteLog("UpdateBusinessDate:%s[%d]", stored, date);
    // BusinessDate is still 0 while the restore runs, because the new date is stored only
    // afterwards.
    if (BusinessDate == 0)
        RestoreLoginDesktop(date);
    BusinessDate = date;
    BusinessDateHost->UpdateTitle();
    BusinessDateHost->ContinueAccountAccess();
}

void ResetBusinessDate()
{
    BusinessDate = 0;
}
