/*
 * Forwards requests for shared dialogs to the host behind SharedDialogs, deciding on the way
 * whether a dialog may open and which one. The decisions rest on the user's rights, the login
 * state and the global ClientAcc. Order changes and deletes choose between a full and a simple
 * form through NeedsFullOrderChange, and cash requests choose between a dialog and a web page.
 * Where several calls belong together, some functions hold the host once and make them all on it.
 * A request that is refused mostly ends silently, often with 0, so 0 does not prove that a dialog
 * was shown.
 */
#include "services/Shareddlgs.h"

#include <cstring>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "session/Loginreq.h"

namespace qm::wm {

// Good for one opening: ShowCtpLoginFromDesktop clears it once its conditions are met.
bool CtpLoginFromDesktop = false;

namespace {

// The account dialogs serve an account accessed as a client account only
// (AccessedAsAE is set by the access reply).
bool ClientAccountAccessed()
{
    // Both halves matter: an account accessed as AE also has the status Accessed, but must not
    // open these dialogs.
    return !AccessedAsAE && AccLoginStatus == AccStatus::Accessed;
}

bool HasCurrentAccount()
{
    return ClientAcc.AccNo[0] != '\0';
}

std::string CurrentAccount()
{
    // The length is bounded by the field, so an account number that fills it without a terminator
    // is not read past its end.
    return std::string(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
}

// The web cash page stands in for the cash dialog when the dialog is not the user's.
int32_t OpenCashPageForCurrentAccount(const char* currency, bool withdrawal, bool unpresented)
{
    // Without an account number no page opens, and the caller still gets 0.
    if (HasCurrentAccount())
        SharedDialogs->OpenCashChangePage(LoginSession.userId, CurrentAccount().c_str(), currency, withdrawal,
                                          unpresented);
    return 0;
}

bool MayUseCashDialog()
{
    // The web right wins: an administrator who also has WebCashChange is sent to the page.
    return HasRight(Right::Administrator) && !HasRight(Right::WebCashChange);
}

// A limit changes on the client account accessed; without one the user is
// told so rather than nothing.
void ShowLimitChange(char kind)
{
    if (ClientAccountAccessed())
        SharedDialogs->LimitChangeShowModalFor(kind);
    else
        AppMessageBox(GetLangText(txt::AccountNotLoggedIn), GetLangText(txt::Message), kMbOk);
}

} // namespace

// --- Account switching --------------------------------------------------------

int32_t SwitchAccount(const char* account, int32_t mode)
{
    if (std::strncmp(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo) == 0)
        return 0;
    // With this right the host takes over the whole switch, and its result is returned;
    // AccessAccount is not run from here.
    if (HasRight(Right::MultiServerSwitch))
        return SharedDialogs->MultiServerAskSwitch(account, mode);
    return AccessAccount(account, mode);
}

int32_t AccessAccount(const char* account, int32_t mode)
{
    // One byte more than the 16 copied, and zero-filled, so the text is terminated even when cut:
    // 20 characters arrive as the first 16. The host needs a writable copy because it upper-cases
    // the account in place.
    char field[17] = {};
    std::memcpy(field, account, strnlen(account, 16));
    const int32_t result = SharedDialogs->SendAccAccessReq(field, mode);
    if (result != 0)
        return result;
    // Comes after the send on purpose: clearing first would lose the current account when the
    // request fails.
    SharedDialogs->ClearCurrentAccount();
    return 0;
}

// --- Order dialogs --------------------------------------------------------------

void ShowMarketOrderEntry(int32_t mode, const char* product, char side, int32_t price, int32_t quantity,
                          int32_t flag, int32_t presetValue)
{
    SharedDialogs->MarketOrderEntryShowMode(mode, product, side, price, quantity, flag, presetValue);
}

void ShowTargetPositionEntry(int32_t mode, const char* product, int32_t value, int32_t flag)
{
    SharedDialogs->TargetPositionEntryShowMode(mode, product, value, flag);
}

// One listed right is enough for the full form, even beside OldStyleOrderEntry. A user with none
// of them gets the simple form only when OldStyleOrderEntry is set, so the full form is the
// default.
bool NeedsFullOrderChange()
{
    static constexpr Right kFullFormRights[] = {
        Right::Oco,     Right::TimeToSend,   Right::BullBear,    Right::EnhancedStop,
        Right::Iceberg, Right::TradeBooking, Right::ManualTrade, Right::ClientMarketOrder};
    for (const Right right : kFullFormRights)
        if (HasRight(right))
            return true;
    return !HasRight(Right::OldStyleOrderEntry);
}

int32_t ChangeOrder(const TAccOrder& order)
{
    const auto dialogs = SharedDialogs.Hold();
    // These two condition types are settled before any right is looked at. If the program has no
    // combo dialog nothing is shown, rather than falling back to a form for ordinary orders.
    if (order.CondType == kCondOpenClose || order.CondType == kCondTriggerFollowUp) {
        if (dialogs->HasComboOrderChange())
            dialogs->ComboOrderChangeShowForOrder(order);
    } else if (NeedsFullOrderChange()) {
        dialogs->OrderChange3ShowForOrder(order);
    } else {
        dialogs->OrderChange2ShowForOrder(order);
    }
    return 0;
}

int32_t DeleteOrder(const TAccOrder& order)
{
    // Uses the same choice of form as ChangeOrder, but without a separate path for combo orders.
    return NeedsFullOrderChange() ? SharedDialogs->OrderChange3DeleteOrder(order)
                                  : SharedDialogs->OrderChange2DeleteOrder(order);
}

// Goes to the full form whatever the user's rights, since the host takes a preset text and value
// for that form only. Both are set before the form is shown so that it can open with them.
int32_t ChangeOrderWithText(const TAccOrder& order, const std::string& text, int32_t value)
{
    const auto dialogs = SharedDialogs.Hold();
    dialogs->OrderChange3SetPresetText(true, text.substr(0, 16));
    dialogs->OrderChange3SetPresetValue(value);
    dialogs->OrderChange3ShowForOrder(order);
    return 0;
}

void DeleteOrderWithText(const TAccOrder& order, const std::string& text)
{
    const auto dialogs = SharedDialogs.Hold();
    // Cut to the 16 characters the host accepts; a shorter text passes whole.
    dialogs->OrderChange3SetPresetText(true, text.substr(0, 16));
    dialogs->OrderChange3DeleteOrder(order);
    // Switched off after the delete, so that the text does not carry over to a later order.
    dialogs->OrderChange3SetPresetText(false, "");
}

void ShowOrderChange3For(const TAccOrder& order)
{
    SharedDialogs->OrderChange3ShowForOrder(order);
}

void ShowOrderChange3ChangeOnly()
{
    SharedDialogs->OrderChange3ShowChangeOnly();
}

void ShowChartTradingOrder(const TAccOrder& order)
{
    SharedDialogs->ChartTradingEntryShowOrder(order);
}

void ChangeManualTrade(const TAccOrder& order, int64_t tradeNumber)
{
    SharedDialogs->OrderChange3ChangeManualTrade(order, tradeNumber);
}

void DeleteManualTrade(const TAccOrder& order, int64_t tradeNumber)
{
    const auto dialogs = SharedDialogs.Hold();
    // Nothing is queued without a yes. The host's default answer is false, so a program without
    // this dialog deletes nothing.
    if (!dialogs->ConfirmTradeDelete(order))
        return;
    dialogs->QueueManualTradeDelete(order, tradeNumber);
    dialogs->NoteUserAction();
}

void ShowOrderHistory(int32_t orderNumber, bool showDetail)
{
    // Order number 0 stands for no order and is ignored.
    if (orderNumber != 0 && SharedDialogs->HasOrderHistory())
        SharedDialogs->OrderHistoryShow(orderNumber, showDetail, kOrderHistoryNormal);
}

void ShowOrderHistoryOnly(int32_t orderNumber)
{
    if (orderNumber != 0 && SharedDialogs->HasOrderHistory())
        SharedDialogs->OrderHistoryShow(orderNumber, false, kOrderHistoryTradeDetails);
}

// --- Trade, cash, limit and position dialogs --------------------------------------

int32_t ShowChangeTradeInfo(const TTradeLogData& trade)
{
    return SharedDialogs->TradeInputShowChangeTradeInfo(trade);
}

int32_t ShowReallocTrade(const char* account, const TAccOrder& order, int64_t tradeNumber, int32_t flag)
{
    return SharedDialogs->ReallocTradeExecute(account, order, tradeNumber, flag);
}

void ShowOddLotTrade(const char* product)
{
    SharedDialogs->OddLotTradeShow(product);
}

void ShowTradePrice(const char* product, int32_t flag)
{
    SharedDialogs->TradePriceShowFor(product, flag);
}

void ShowCutMargin()
{
    SharedDialogs->CutMarginOpen();
}

// Does nothing unless a client account is accessed. After that the rights choose: the dialog for
// an administrator without WebCashChange, the web page for everyone else.
int32_t ShowCashBox(const char* currency)
{
    if (!ClientAccountAccessed())
        return 0;
    if (MayUseCashDialog())
        return SharedDialogs->CashBoxShow(1, currency);
    return OpenCashPageForCurrentAccount(currency, false, false);
}

int32_t ShowUnpresentedCash(const char* currency)
{
    if (!ClientAccountAccessed())
        return 0;
    // Looser than the other two cash requests: the administrator right is not needed here, only
    // the absence of WebCashChange.
    if (!HasRight(Right::WebCashChange))
        return SharedDialogs->CashBoxShow(2, currency);
    return OpenCashPageForCurrentAccount(currency, false, true);
}

int32_t ShowCashWithdrawal(const char* currency)
{
    if (!ClientAccountAccessed())
        return 0;
    if (MayUseCashDialog())
        return SharedDialogs->CashBoxShow(4, currency);
    // The first flag marks a withdrawal and the second unpresented cash, so the one web page can
    // serve all three requests.
    return OpenCashPageForCurrentAccount(currency, true, false);
}

void ShowCreditLimitChange()
{
    // The letter tells the host's single limit dialog which limit to change.
    ShowLimitChange('C');
}

void ShowGLimitChange()
{
    ShowLimitChange('G');
}

void ShowMaxMarginChange()
{
    ShowLimitChange('M');
}

void ShowMaxLoanLimitChange()
{
    ShowLimitChange('L');
}

void ShowPosChange(const char* product)
{
    // Unlike a limit change, this gives no message when no client account is accessed.
    if (ClientAccountAccessed())
        SharedDialogs->PosChangeShowModalFor(product);
}

void ShowAccControl()
{
    if (ClientAccountAccessed() && SharedDialogs->HasAccControl())
        SharedDialogs->AccControlShowModal();
}

void UpdateAccControlStatus()
{
    // Tests the status alone, so the display is also updated for an account accessed as AE, for
    // which ShowAccControl would not open it.
    if (AccLoginStatus == AccStatus::Accessed && SharedDialogs->HasAccControl())
        SharedDialogs->AccControlUpdateStatus();
}

void ShowBookPLChart(const char* product)
{
    // Needs a logged-in user but no accessed account, unlike the cash and limit dialogs.
    if (CliIsUserLoggedIn())
        SharedDialogs->BookPLChartShowFor(product);
}

void ShowBookPLTable(const char* product)
{
    if (CliIsUserLoggedIn())
        SharedDialogs->BookPLTableShowFor(product);
}

// --- Other shared dialogs and services ------------------------------------------------

int32_t InputProductId(Code16& product, bool* lockId)
{
    // Folds every non-zero result into -1, so callers have one failure value to test.
    return SharedDialogs->InputProduct(product, lockId) == 0 ? 0 : -1;
}

void ShowPreferences()
{
    SharedDialogs->PreferencesShowModal();
    // Follows the modal dialog so that the windows take up what was chosen there. The dialog
    // returns no result, so this also runs after a cancel.
    SharedDialogs->ApplyPreferencesToWindows();
}

void ShowAccPreference()
{
    SharedDialogs->AccListShowModalPrepared();
    // Reloaded after the modal dialog closes, so the lists reflect any change made in it.
    SharedDialogs->ReloadAccountLists();
}

void ShowChangePassword()
{
    if (CliIsUserLoggedIn())
        SharedDialogs->ChangePasswordShow();
}

void ShowAbout()
{
    SharedDialogs->AboutShowModal();
}

void ShowUpgradeWindow()
{
    SharedDialogs->UpgradeShowModal();
}

void ShowDebugWindow()
{
    SharedDialogs->DebugShow();
}

int32_t ShowDisclaimer()
{
    return SharedDialogs->DisclaimerShow();
}

void ShowUserControl()
{
    SharedDialogs->UserControlShow();
}

void StartChartProgramFor(const char* product)
{
    SharedDialogs->StartChartProgram(product);
}

void PlayPriceAlertSound()
{
    // The alert option decides here, so callers need not check it themselves.
    if (Alerts.NewApprovalSound)
        SharedDialogs->PlayNewApprovalSound();
}

// --- CTP gateway --------------------------------------------------------------------

void ShowCtpLoginFromDesktop()
{
    // Returning here leaves the flag set: a call made before the user is logged in loses nothing,
    // and a later one can still open the box.
    if (HasRight(Right::NoCtpLoginBox) || !CliIsUserLoggedIn() || !CtpLoginFromDesktop)
        return;
    if (SharedDialogs->HasCtpLoginBox())
        SharedDialogs->CtpLoginBoxOpen();
    // Cleared even when the program has no login box, so one desktop restore leads to at most one
    // opening.
    CtpLoginFromDesktop = false;
}

void CtpLogout()
{
    // The session is ended for every user; only the closing of the windows depends on the right.
    SharedDialogs->CtpShutdown();
    if (!HasRight(Right::NoCtpLoginBox))
        SharedDialogs->CloseCtpWindows();
}

} // namespace qm::wm
