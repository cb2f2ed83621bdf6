// The shared dialogs: one instance of each for the program's whole life
// (order entry and change forms, order history, cash, limit and position
// dialogs, trade input, preferences and a few more). Grids, tickets and data
// modules reach them only through the functions below, which pick the dialog
// that serves a request, check the account state and the user's rights and
// pass the arguments on. All of it runs on the GUI thread.
//
// The dialogs themselves live in their own folders; the program's composition
// root answers TSharedDialogHost for them. Every member does nothing (and
// returns 0) by default: a dialog that does not exist is asked for nothing.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"

struct TAccOrder;
struct TTradeLogData;

namespace qm::wm {

// The 16-character product or account field the dialogs take.
using Code16 = char[16];

// The order history's modes: the order report, the order's trades only.
constexpr int32_t kOrderHistoryNormal = 1;
constexpr int32_t kOrderHistoryTradeDetails = 2;

class TSharedDialogHost {
  public:
    virtual ~TSharedDialogHost() = default;

    // Account switching.
    virtual int32_t MultiServerAskSwitch(const char* /*account*/, int32_t /*mode*/) { return 0; }
    // Sends the access request (the account is upper-cased in place).
    virtual int32_t SendAccAccessReq(char* /*account*/, int32_t /*mode*/) { return -1; }
    virtual void ClearCurrentAccount() {}

    // Order dialogs.
    virtual void MarketOrderEntryShowMode(int32_t /*mode*/, const char* /*product*/, char /*side*/,
                                          int32_t /*price*/, int32_t /*quantity*/, int32_t /*flag*/,
                                          int32_t /*presetValue*/)
    {
    }
    virtual void TargetPositionEntryShowMode(int32_t /*mode*/, const char* /*product*/, int32_t /*value*/,
                                             int32_t /*flag*/)
    {
    }
    virtual bool HasComboOrderChange() { return false; }
    virtual void ComboOrderChangeShowForOrder(const TAccOrder&) {}
    virtual void OrderChange2ShowForOrder(const TAccOrder&) {}
    virtual int32_t OrderChange2DeleteOrder(const TAccOrder&) { return 0; }
    virtual void OrderChange3ShowForOrder(const TAccOrder&) {}
    virtual int32_t OrderChange3DeleteOrder(const TAccOrder&) { return 0; }
    // The text is at most 16 characters.
    virtual void OrderChange3SetPresetText(bool /*on*/, const std::string& /*text*/) {}
    virtual void OrderChange3SetPresetValue(int32_t /*value*/) {}
    virtual void OrderChange3ShowChangeOnly() {}
    virtual void OrderChange3ChangeManualTrade(const TAccOrder&, int64_t /*tradeNumber*/) {}
    // Asks for confirmation; true when the user confirmed.
    virtual bool ConfirmTradeDelete(const TAccOrder&) { return false; }
    // Request type 23 with the order and the trade number, without text.
    virtual void QueueManualTradeDelete(const TAccOrder&, int64_t /*tradeNumber*/) {}
    virtual void NoteUserAction() {}
    virtual void ChartTradingEntryShowOrder(const TAccOrder&) {}
    virtual bool HasOrderHistory() { return false; }
    // mode kOrderHistoryNormal or kOrderHistoryTradeDetails; shown modally.
    virtual void OrderHistoryShow(int32_t /*orderNumber*/, bool /*showDetail*/, int32_t /*mode*/) {}

    // Trade, cash, limit and position dialogs.
    virtual int32_t TradeInputShowChangeTradeInfo(const TTradeLogData&) { return 0; }
    virtual int32_t ReallocTradeExecute(const char* /*account*/, const TAccOrder&, int64_t /*tradeNumber*/,
                                        int32_t /*flag*/)
    {
        return 0;
    }
    virtual void OddLotTradeShow(const char* /*product*/) {}
    virtual void TradePriceShowFor(const char* /*product*/, int32_t /*flag*/) {}
    virtual void CutMarginOpen() {}
    // kind 1 cash in, 2 unpresented cash, 4 withdrawal.
    virtual int32_t CashBoxShow(int32_t /*kind*/, const char* /*currency*/) { return 0; }
    virtual void OpenCashChangePage(const char* /*userId*/, const char* /*account*/, const char* /*currency*/,
                                    bool /*withdrawal*/, bool /*unpresented*/)
    {
    }
    // kind 'C' credit, 'G' G-limit, 'M' max margin, 'L' max loan limit.
    virtual void LimitChangeShowModalFor(char /*kind*/) {}
    virtual void PosChangeShowModalFor(const char* /*product*/) {}
    virtual bool HasAccControl() { return false; }
    virtual void AccControlShowModal() {}
    virtual void AccControlUpdateStatus() {}
    virtual void BookPLChartShowFor(const char* /*product*/) {}
    virtual void BookPLTableShowFor(const char* /*product*/) {}

    // Other shared dialogs.
    virtual int32_t InputProduct(Code16& /*product*/, bool* /*lockId*/) { return -1; }
    virtual void PreferencesShowModal() {}
    virtual void ApplyPreferencesToWindows() {}
    virtual void AccListShowModalPrepared() {}
    virtual void ReloadAccountLists() {}
    virtual void ChangePasswordShow() {}
    virtual void AboutShowModal() {}
    virtual void UpgradeShowModal() {}
    virtual void DebugShow() {}
    virtual int32_t DisclaimerShow() { return 0; }
    virtual void UserControlShow() {}
    virtual void StartChartProgram(const char* /*product*/) {}
    virtual void PlayNewApprovalSound() {}

    // CTP gateway.
    virtual bool HasCtpLoginBox() { return false; }
    virtual void CtpLoginBoxOpen() {}
    virtual void CtpShutdown() {}
    virtual void CloseCtpWindows() {}
};

// The host answering for the dialogs; none installed means none exist.
inline qm::Seam<TSharedDialogHost> SharedDialogs{"SharedDialogs"};

// The futures session as the menu and the logouts reach it, answered by the
// futures gateway: whether one exists (from its Login to its shutdown), and
// its end, to which the dialog host's CtpShutdown forwards.
class TCtpSessionControl {
  public:
    virtual ~TCtpSessionControl() = default;
    virtual bool Exists() { return false; }
    virtual void Shutdown() {}
};
inline qm::Seam<TCtpSessionControl> CtpSessionControl{"CtpSessionControl"};

// The futures login box as the desktop restore reaches it through the
// dialog host: whether the program has one, and opening it.
class TCtpLoginBoxControl {
  public:
    virtual ~TCtpLoginBoxControl() = default;
    virtual bool Exists() { return false; }
    virtual void Open() {}
};
inline qm::Seam<TCtpLoginBoxControl> CtpLoginBoxControl{"CtpLoginBoxControl"};

// Set by the desktop restore when the desktop had the CTP login box open.
extern bool CtpLoginFromDesktop;

// Account switching. mode (sent as the access request's mode) is 0 for a
// user action, 1 from the automatic cut-margin process.
// 0 and nothing sent when the first 16 characters name the current account.
int32_t SwitchAccount(const char* account, int32_t mode);
// The send's error unchanged (current account kept), or 0 with the current
// account forgotten until the reply makes the new one current.
int32_t AccessAccount(const char* account, int32_t mode);

// Order dialogs.
void ShowMarketOrderEntry(int32_t mode, const char* product, char side, int32_t price, int32_t quantity,
                          int32_t flag, int32_t presetValue);
void ShowTargetPositionEntry(int32_t mode, const char* product, int32_t value, int32_t flag);
// Whether the user is served by the full change form rather than the simple one.
bool NeedsFullOrderChange();
int32_t ChangeOrder(const TAccOrder& order);
int32_t DeleteOrder(const TAccOrder& order);
int32_t ChangeOrderWithText(const TAccOrder& order, const std::string& text, int32_t value);
void DeleteOrderWithText(const TAccOrder& order, const std::string& text);
void ShowOrderChange3For(const TAccOrder& order);
void ShowOrderChange3ChangeOnly();
void ShowChartTradingOrder(const TAccOrder& order);
void ChangeManualTrade(const TAccOrder& order, int64_t tradeNumber);
void DeleteManualTrade(const TAccOrder& order, int64_t tradeNumber);
void ShowOrderHistory(int32_t orderNumber, bool showDetail);
void ShowOrderHistoryOnly(int32_t orderNumber);

// Trade, cash, limit and position dialogs.
int32_t ShowChangeTradeInfo(const TTradeLogData& trade);
int32_t ShowReallocTrade(const char* account, const TAccOrder& order, int64_t tradeNumber, int32_t flag);
void ShowOddLotTrade(const char* product);
void ShowTradePrice(const char* product, int32_t flag);
void ShowCutMargin();
int32_t ShowCashBox(const char* currency);
int32_t ShowUnpresentedCash(const char* currency);
int32_t ShowCashWithdrawal(const char* currency);
void ShowCreditLimitChange();
void ShowGLimitChange();
void ShowMaxMarginChange();
void ShowMaxLoanLimitChange();
void ShowPosChange(const char* product);
void ShowAccControl();
void UpdateAccControlStatus();
void ShowBookPLChart(const char* product);
void ShowBookPLTable(const char* product);

// Other shared dialogs and services.
// 0 when confirmed (product and lock flag written back), -1 otherwise.
int32_t InputProductId(Code16& product, bool* lockId);
void ShowPreferences();
void ShowAccPreference();
void ShowChangePassword();
void ShowAbout();
void ShowUpgradeWindow();
void ShowDebugWindow();
int32_t ShowDisclaimer();
void ShowUserControl();
void StartChartProgramFor(const char* product);
void PlayPriceAlertSound();

// CTP gateway.
void ShowCtpLoginFromDesktop();
void CtpLogout();

} // namespace qm::wm
