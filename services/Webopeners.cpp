/*
 * Opens the web pages: each opener has a builder make the page and hands the result to
 * WebPageHost, which must be in place by then. Several openers first ask for the administrator
 * right and do nothing without it. Builders may also refuse by returning no page, and then nothing
 * is shown. A few openers leave the whole work to the host. Separately, one pending account-pick
 * handler is kept here until a pick arrives or it is cleared.
 */
#include "services/Webopeners.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"

namespace {

// A single slot, empty while nobody waits for a pick.
TAccountPickHandler accountPick;

bool IsAdministrator()
{
    return HasRight(Right::Administrator);
}

// Passes the page on as it is, even when its address is empty.
void Show(const TWebHelpPage& page)
{
    WebPageHost->ShowHelpPage(page);
}

// Chosen for builders that return an optional; an empty one ends the request silently.
void Show(const std::optional<TWebHelpPage>& page)
{
    if (page)
        WebPageHost->ShowHelpPage(*page);
}

} // namespace

void OpenWebHelp(const char* helpId)
{
    // The help page is always asked for in the name of the logged-in user.
    Show(HelpPage(helpId, LoginSession.userId));
}

void OpenProductInfoPage(const char* market, const char* instrument, const char* product)
{
    Show(ProductInfoPage(market, instrument, product));
}

void OpenSingleOrderLog(const char* user, const char* account, int32_t orderNumber)
{
    if (IsAdministrator())
        Show(SingleOrderLogPage(user, account, orderNumber));
}

void OpenAllOrderLog(const char* user, const char* account)
{
    Show(AllOrderLogPage(user, account));
}

void OpenTradeConfirmReport(const char* user, const char* account, int64_t tradeNumber, int32_t orderNumber)
{
    if (IsAdministrator())
        Show(TradeConfirmReportPage(user, account, tradeNumber, orderNumber));
}

void OpenApprovalLog(const char* user, char requestType)
{
    if (IsAdministrator())
        Show(ApprovalLogPage(user, requestType));
}

void OpenAccInfoPage(const char* user, const char* account)
{
    if (IsAdministrator())
        Show(AccInfoPage(user, account));
}

void OpenOrderDistPage(const char* user)
{
    if (IsAdministrator())
        Show(OrderDistPage(user));
}

void OpenPosDistPage(const char* user, const char* aeId)
{
    if (IsAdministrator())
        Show(PosDistPage(user, aeId));
}

void OpenTradeReportPage(const char* user)
{
    if (IsAdministrator())
        Show(TradeReportPage(user));
}

void OpenMarginCallReport(const char* user)
{
    if (IsAdministrator())
        Show(MarginCallPage(user));
}

void OpenWhatIfCallReport(const char* user)
{
    if (IsAdministrator())
        Show(WhatIfCallPage(user));
}

// The right checked here opens the page; whether the two levels appear in its address is decided
// by MarginCutPage from further rights.
void OpenMarginCutPage(const char* user, double cutLevel, double loanCutLevel)
{
    if (IsAdministrator())
        Show(MarginCutPage(user, cutLevel, loanCutLevel));
}

// Two conditions apply: an administrator still gets no page when BrokerPage returns none for lack
// of its own right.
void OpenBrokerPage(const char* user)
{
    if (IsAdministrator())
        Show(BrokerPage(user));
}

void OpenAdminJumperPage(const char* user, const char* account)
{
    Show(AdminJumperPage(user, account));
}

// Shows nothing until the report base is known, since the builder then returns no page.
void OpenMarginDistPage(const char* user, const char* account)
{
    Show(MarginDistPage(user, account));
}

void OpenJumpActionPage(const char* caption, const char* jumpAction)
{
    Show(JumpActionPage(caption, jumpAction));
}

void OpenOnlineTeaching(const char* user, int32_t appTheme)
{
    Show(OnlineTeachingPage(user, appTheme));
}

void OpenCustomerOpinion()
{
    Show(CustomerOpinionPage());
}

void OpenAccReport(const char* address)
{
    Show(AccReportPage(address));
}

void OpenWebOnlineQuery(const char* account)
{
    Show(WebOnlineQueryPage(account));
}

void OpenOpenTradeReport(const char* account, const char* product, const char* currency)
{
    Show(OpenTradeReportHelpPage(account, product, currency));
}

void OpenCashChangePage(const char* user, const char* account, const char* currency, bool withdrawal,
                        bool unpresented)
{
    // The rights check sits in CashChangePage, which returns no page when it fails.
    Show(CashChangePage(user, account, currency, withdrawal, unpresented));
}

void OpenAdminPage(const char* user, const char* account)
{
    WebPageHost->OpenAdminPage(user, account);
}

void OpenCustomerServicePage(const char* user, const char* account)
{
    WebPageHost->OpenCustomerServicePage(user, account);
}

void OpenCustomerServiceOutside(const char* user, const char* account)
{
    // An empty portal link gives an empty address, and then no browser is started.
    const std::string address = CustomerServiceAddress(CloudState.brokerPortalLink, user, account);
    if (!address.empty())
        WebPageHost->OpenOutsideBrowser(address);
}

void OpenSingleQuotePage()
{
    WebPageHost->OpenSingleQuotePage();
}

void OpenSingleWebPricePage()
{
    WebPageHost->OpenSingleWebPricePage();
}

// Replaces a handler that is still waiting, which is then never called.
void SetAccountPickHandler(TAccountPickHandler handler)
{
    accountPick = std::move(handler);
}

// Calls the waiting handler at most once; a pick that nobody waits for is ignored.
void TakeAccountPick(const std::string& picked)
{
    // Taken out of the slot before the call, so the handler can register a new one without it
    // being wiped afterwards. The slot is set to null explicitly because a moved-from
    // std::function has no defined content.
    TAccountPickHandler handler = std::move(accountPick);
    accountPick = nullptr;
    if (handler)
        handler(picked.substr(0, 99));
}

// For an owner that goes away before a pick arrives, so that its handler is not called later.
void ClearAccountPickHandler()
{
    accountPick = nullptr;
}
