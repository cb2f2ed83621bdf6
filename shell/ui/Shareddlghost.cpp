/*
 * Answers the shared dialogs' requests by passing each one on to whatever owns the window. Some
 * calls go straight to the shell's own functions and boxes; the order, trade, book, account, limit
 * and chart requests go through seams that other folders fill. Those seams are consulted at each
 * call, so their folders may install before or after InstallSharedDialogHost. The upgrade form is
 * the one window the host creates and remembers itself. Apart from the host,
 * ApplyTopmostToToolWindows puts the stay-on-top flag back on open shared windows.
 */
#include "shell/ui/Shareddlghost.h"

#include <QPointer>

#include "core/Commonio.h"
#include "core/ui/Debugwin.h"
#include "links/Loginstate.h"
#include "links/Replymsg.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Loginreply.h"
#include "session/Multiswitch.h"
#include "session/ui/Newupgrade.h"
#include "session/ui/Pswchangebox.h"
#include "session/ui/Usercontrolbox.h"
#include "shell/ui/About.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Chartprogram.h"
#include "shell/ui/Disclaim.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Prefer.h"
#include "shell/ui/Smalldlgs.h"

namespace {

// Mostly a thin adapter: a method converts arguments where the two sides differ, supplies a result
// when a box is missing, and otherwise forwards. Its only state is the pointer to the upgrade
// form.
class TShellDialogHost : public qm::wm::TSharedDialogHost {
  public:
    int32_t SendAccAccessReq(char* account, int32_t mode) override
    {
        // The shared interface has no counterpart for the middle argument, so it is fixed at 0 for
        // every request made this way.
        return ::SendAccAccessReq(account, 0, mode);
    }
    int32_t MultiServerAskSwitch(const char* account, int32_t mode) override
    {
        return MultiTserverSwitching.AskSwitch(account, mode);
    }
    void OpenCashChangePage(const char* userId, const char* account, const char* currency, bool withdrawal,
                            bool unpresented) override
    {
        ::OpenCashChangePage(userId, account, currency, withdrawal, unpresented);
    }
    int32_t InputProduct(qm::wm::Code16& product, bool* lockId) override
    {
        TfrmInputProduct* box = InputProductBox();
        // -1 reports that there is no input box; product and lockId are then left untouched.
        return box ? box->Execute(product, lockId) : -1;
    }
    void DebugShow() override
    {
        if (TfrmDebug* box = DebugBox())
            box->ShowDebug();
    }
    void UpgradeShowModal() override
    {
        if (!frmMain)
            return;
        // The form is built on the first offer and reused while it exists. If it has been
        // destroyed, the pointer reads null and the next offer builds a new one, so the postpone
        // handler is set once per form.
        if (!upgrade_) {
            upgrade_ = new TfrmNewUpgrade(frmMain);
            // LoginSystemId is read when the user postpones, not when the form is built, so the
            // reminder date is saved for the system current at that moment.
            upgrade_->onPostpone = [](int64_t midnight) { SaveUpgradeRemindDate(LoginSystemId, midnight); };
        }
        // Read again at each offer, so a reused form still gets the profile's present version,
        // action and link.
        const TProfileLinks& links = ProfileLinks;
        upgrade_->ShowOffer({links.updateVersion, links.updateAction, links.updateLink}, GetDataFolder());
    }

    void ChartTradingEntryShowOrder(const TAccOrder& order) override { ChartTradingForms->ShowOrder(order); }
    void OrderChange3ShowForOrder(const TAccOrder& order) override
    {
        OrderDialogs->ShowChangeForOrder(order);
    }
    int32_t OrderChange3DeleteOrder(const TAccOrder& order) override
    {
        return OrderDialogs->DeleteInChange(order);
    }
    void OrderChange3SetPresetText(bool on, const std::string& text) override
    {
        OrderDialogs->SetChangePresetText(on, text);
    }
    // Tells only whether some implementation of OrderDialogs is installed; the implementation is
    // not asked about the combo form itself.
    bool HasComboOrderChange() override { return OrderDialogs.Installed(); }
    void ComboOrderChangeShowForOrder(const TAccOrder& order) override
    {
        OrderDialogs->ShowComboChangeForOrder(order);
    }
    void OrderChange2ShowForOrder(const TAccOrder& order) override
    {
        OrderDialogs->ShowShortChangeForOrder(order);
    }
    int32_t OrderChange2DeleteOrder(const TAccOrder& order) override
    {
        return OrderDialogs->DeleteInShortChange(order);
    }
    void MarketOrderEntryShowMode(int32_t mode, const char* product, char side, int32_t price,
                                  int32_t quantity, int32_t flag, int32_t presetValue) override
    {
        OrderDialogs->ShowMarketOrder(mode, product, side, price, quantity, flag, presetValue);
    }
    void TargetPositionEntryShowMode(int32_t mode, const char* product, int32_t value, int32_t flag) override
    {
        OrderDialogs->ShowTargetPosition(mode, product, value, flag);
    }
    void OddLotTradeShow(const char* product) override { OrderDialogs->ShowOddLot(product); }
    // The number becomes a switch: 0 turns the release off, and 1, 5 or -1 all turn it on alike.
    void OrderChange3SetPresetValue(int32_t value) override { OrderForms->SetReleasePriceOnHide(value != 0); }
    void OrderChange3ShowChangeOnly() override { OrderForms->ShowCurrentChangeOnly(); }
    void OrderChange3ChangeManualTrade(const TAccOrder& trade, int64_t tradeNumber) override
    {
        OrderForms->ShowTradeForChange(trade, tradeNumber);
    }
    bool ConfirmTradeDelete(const TAccOrder& trade) override { return OrderForms->ConfirmTradeDelete(trade); }
    void QueueManualTradeDelete(const TAccOrder& trade, int64_t tradeNumber) override
    {
        OrderForms->QueueTradeDelete(trade, tradeNumber);
    }
    // The leading :: matters here and in the other forwards to a function of the same name.
    // Without it the call would find this method and recurse without end.
    void NoteUserAction() override { ::NoteUserAction(); }
    // Unlike HasComboOrderChange, this asks the implementation, so installed order forms can still
    // answer false.
    bool HasOrderHistory() override { return OrderForms->HasOrderHistory(); }
    void OrderHistoryShow(int32_t orderNumber, bool showDetail, int32_t mode) override
    {
        // Of the mode values only kOrderHistoryTradeDetails limits the history to trades; any
        // other value passes false.
        OrderForms->ShowOrderHistory(orderNumber, showDetail, mode == qm::wm::kOrderHistoryTradeDetails);
    }

    int32_t TradeInputShowChangeTradeInfo(const TTradeLogData& trade) override
    {
        return TradeDialogs->ChangeTradeInfo(trade);
    }
    int32_t ReallocTradeExecute(const char* account, const TAccOrder& order, int64_t tradeNumber,
                                int32_t flag) override
    {
        return TradeDialogs->ReallocTrade(account, order, tradeNumber, flag);
    }
    void TradePriceShowFor(const char* product, int32_t flag) override
    {
        // The flag is handed over as the side parameter of ShowTradePrice, unchanged.
        TradeDialogs->ShowTradePrice(product, flag);
    }
    void CutMarginOpen() override { TradeDialogs->OpenCutMargin(); }
    void BookPLTableShowFor(const char* product) override { BookDialogs->ShowPLTable(product); }
    void BookPLChartShowFor(const char* product) override { BookDialogs->ShowPLChart(product); }
    int32_t CashBoxShow(int32_t kind, const char* currency) override
    {
        return AccountDialogs->ShowCashBox(kind, currency);
    }
    // As with the combo change, being installed is the whole test; the account control dialog need
    // not have been opened.
    bool HasAccControl() override { return AccountDialogs.Installed(); }
    void AccControlShowModal() override { AccountDialogs->ShowAccControl(); }
    void AccControlUpdateStatus() override { AccountDialogs->UpdateAccControlStatus(); }
    void PosChangeShowModalFor(const char* product) override { AccountDialogs->ShowPosChange(product); }
    void LimitChangeShowModalFor(char kind) override { LimitChangeDialog->ShowFor(kind); }
    void AccListShowModalPrepared() override { AccountDialogs->ShowAccList(); }

    void PreferencesShowModal() override { ShowPreferDialog(); }
    void AboutShowModal() override { ShowAboutBox(); }
    void ChangePasswordShow() override { ShowPswChange(); }
    void UserControlShow() override { ShowUserCtrl(); }
    int32_t DisclaimerShow() override { return ShowDisclaimerDialog(); }
    void ApplyPreferencesToWindows() override { ::ApplyPreferencesToWindows(); }
    void StartChartProgram(const char* product) override { qm::wm::ChartProgramStarter->Start(product); }
    void CtpShutdown() override { qm::wm::CtpSessionControl->Shutdown(); }
    void CloseCtpWindows() override { NotifyCtpLogout(); }
    void ReloadAccountLists() override { ::ReloadAccountLists(); }
    void PlayNewApprovalSound() override { PlayEventSound(sndNewApproval); }
    bool HasCtpLoginBox() override { return qm::wm::CtpLoginBoxControl->Exists(); }
    void CtpLoginBoxOpen() override { qm::wm::CtpLoginBoxControl->Open(); }

  private:
    // A QPointer does not own the form; it turns null when the form is destroyed, which is what
    // UpgradeShowModal tests before reusing it.
    QPointer<TfrmNewUpgrade> upgrade_;
};

} // namespace

// Walks the shared window table and sets the flag on entries that have a window now and whose spec
// asks for staying on top. Entries without a window are skipped, and no flag is ever cleared.
void ApplyTopmostToToolWindows()
{
    for (const qm::wm::TSharedWindowEntry& entry : qm::wm::SharedWindows())
        if (qm::gui::Form* window = entry.window; window && entry.spec.staysOnTop) {
            // Qt hides a widget when its window flags change, so visibility is noted first. A
            // window that was showing is shown again; one that was hidden gets the flag but stays
            // hidden.
            const bool shown = window->isVisible();
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (shown)
                window->show();
        }
}

void InstallSharedDialogHost(qm::Installation& program)
{
    program.Install<TShellDialogHost>(qm::wm::SharedDialogs);
}
