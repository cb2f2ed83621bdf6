#include "shell/ui/Accountreset.h"

#include <cstring>

#include "links/Accvalue.h"
#include "links/Approvaldata.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Dealorderdata.h"
#include "links/Sessiondata.h"
#include "links/Tccdata.h"
#include "services/Businessdate.h"
#include "services/Profile.h"
#include "services/Sessionlists.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "session/Multiswitch.h"
#include "session/Servernav.h"
#include "shell/Datachg.h"
#include "shell/Weborder.h"
#include "shell/ui/Fanout.h"

namespace {

// The other data of the current account: loaded flags, margin record and
// done trades.
void ClearCurrentAccountData()
{
    ClearAccMargin();
    AccLoadFlags = {};
    ClearAccountTradeData();
    AccountLoadTime = 0;
}

} // namespace

void ClearCurrentAccount()
{
    ClientAcc.ClearLists();
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    ClearCurrentAccountData();
    AccountSessionLists->ClearOrderTradeLog();
    ClearOrderTradeLogs();
    PollDataChg();
    RefreshOrderEntryControls();
    BroadcastClearData();
    ResetChartMarkers();
}

void ResetSessionOnLogout()
{
    // Before the price requests go: the pair gives back what it took.
    SpreadPairSession->DropCurrentPair();
    ClearSessionPriceData();
    ClearAETradeData();
    SessionListHooks().clearAEOrders.Emit();
    MarginSessionLists->ClearMarginLists();
    // The approval and deal-order lists are the user's, whatever account is
    // current: a switch keeps them, a logout empties them.
    ClearApprovalData();
    ClearDealOrders();
    ClearCurrentAccount();
    AccountSessionLists->ResetTradeBlotter();
    StoredOrderSession->EndStoredOrders();
    MultiClientAcc.Clear();
    ClearWebOrders();
    ResetSessionWebLinks();
    WebCategoriesReceived = false;
    ResetBusinessDate();
    ResetProfileSession();
    qm::wm::SharedDialogs->CtpShutdown();
}

void ResetTradeData()
{
    ClearAETradeData();
    SessionListHooks().clearAEOrders.Emit();
    ClearTradeClasses();
    AccountSessionLists->ResetTradeBlotter();
    ClearWebOrders();
    ResetBusinessDate();
}

void ResetUserLogin()
{
    StoredOrderSession->EndStoredOrders();
    ClearWebOrders();
    ResetSessionWebLinks();
    WebCategoriesReceived = false;
    ResetServerNavigation();
}

void ResetSessionForLogin()
{
    ClearCurrentAccount();
    ResetTradeData();
    ResetUserLogin();
}
