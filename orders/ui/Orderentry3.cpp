/*
 * Drives the full order ticket: it turns typing, price clicks from other windows and account or
 * product events into one consistent set of field values and enabled controls, then hands those
 * values to the order checks when Buy or Sell is pressed. Most changes end in UpdateControls,
 * which derives enabling and the price label from the condition, the validity and the order-kind
 * boxes, then refreshes the order value and the linked chart's marker. The product box and
 * product_ are separate: typing changes the box at once, while NormalizeProduct carries the code
 * into product_. FormShow has to build the condition table before anything reads the selected
 * condition in earnest.
 */
#include "orders/ui/Orderentry3.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Accountlist.h"
#include "orders/ui/Entrydepthtbl.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Orderchart.h"
#include "orders/ui/Orderwindowhover.h"
#include "orders/ui/Pricewheel.h"
#include "orders/ui/Qtyfunctionkey.h"
#include "orders/ui/Sideradios.h"
#include "orders/ui/Ticketanswers.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Menus.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "session/Multiswitch.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <climits>
#include <cstring>

using namespace qm::gui;

namespace {

// The form's own area above its optional panels.
constexpr int kBaseHeight = 270;

// A greyed box that stayed ticked would still count as chosen, since UpdateControls and the order
// values go by the tick. setChecked does not emit clicked, so the clicked handlers that call
// UpdateControls are not re-entered from here.
void SetEnabledUnchecking(QCheckBox* box, bool enabled)
{
    box->setEnabled(enabled);
    if (!enabled)
        box->setChecked(false);
}

} // namespace

void TfrmOrderEntry3::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderEntry3>(
        {.setUp = [](Form& form) { static_cast<TfrmOrderEntry3&>(form).UpdateControls(); }});
    // Opening for a product also ticks the product lock, so FillFromClick then ignores clicks on
    // other products. The show event further down leaves the lock alone, and is itself ignored
    // while the ticket is locked on another product.
    Answer<OpenForProductEvent, TfrmOrderEntry3>(
        [](TfrmOrderEntry3& w, OpenForProductEvent& e) { w.LockOnProduct(e.product.Text()); });
    using W = TfrmOrderEntry3;
    AnswerPickedProduct<W, &W::FillFromClick>();
    // Zero price, quantity and side mean that nothing was clicked: FillFromClick then looks up a
    // default price and uses the default quantity.
    Answer<ShowProductInOrderEntryEvent, W>(
        [](W& w, ShowProductInOrderEntryEvent& e) { w.FillFromClick(e.product.Text(), 0, 0, 0); });
    AnswerTicketEvents<W>({.accountLoaded = &W::AccountLoaded,
                           .priceReady = &W::PriceReadyUpdate,
                           .pollDataChg = &W::PollDataChg,
                           .reloadAccountList = &W::LoadAccountList,
                           .clientAccountList = &W::FillClientAccounts,
                           .language = &W::UpdateLanguage,
                           .displaySettings = &W::ApplyDisplaySettings});
    AnswerDesktop<TfrmOrderEntry3>();
    // An entry linked to an order chart is saved with the chart, not by the desktop.
    Answer<DesktopSaveQueryEvent, TfrmOrderEntry3>(
        [](TfrmOrderEntry3& w, DesktopSaveQueryEvent& e) { e.skip = w.LinkedChart() != nullptr; });
}

TfrmOrderEntry3::TfrmOrderEntry3(QWidget* owner) : TfrmOrderCustom3(owner, kBaseHeight)
{
    // Has to come first: the calls below connect to the controls and the depth table, which must
    // exist by then.
    BuildOrderForm();
    ConnectHandlers();
    ConnectEnterKeys(
        [this] {
            // The typed code must reach product_ before ResetFields, which writes product_ back
            // into the product box; the other way round, the code just typed would be lost.
            NormalizeProduct();
            ResetFields();
            UpdateControls();
            refreshPending_ = true;
        },
        {});
    ConnectConditionHandlers();
    SetUpStopList();
    WatchOrderWindowHover(*this, {this, pnlPrice, tblDepth->viewport()});
    WatchPriceWheel(*this, [this](int32_t direction) { WheelStep(direction); });
    txtPrice->installEventFilter(this);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(Frame()))
        connect(frame, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Compares the states before and after, so that maximising or restoring a
                    // window that is already active does not count as coming forward.
                    if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                        RunGuarded([this] { FormActivate(); });
                });
}

// product_ is non-empty while the ticket holds a full price request, which has to be given back
// before the form goes.
TfrmOrderEntry3::~TfrmOrderEntry3()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

void TfrmOrderEntry3::PickPrice(const std::string& code, int32_t price, int32_t qty, char side)
{
    FillFromClick(code, price, qty, side);
}

void TfrmOrderEntry3::PollDataChg()
{
    RefreshMarketPrices();
    depth_->PollDataChg();
}

void TfrmOrderEntry3::ApplyDisplaySettings()
{
    depth_->ApplyDisplaySettings();
    SetFormColor(SelectedCondition() != ocTradeBooking);
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
}

void TfrmOrderEntry3::SetFormColor(bool normal)
{
    if (!normal)
        SetColor(clLime);
    else if (chart_)
        SetColor(FromQColor(chart_->OrderColour()));
    else
        SetColor(DesktopColors.orderEntryBackground);
}

void TfrmOrderEntry3::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveTicketDesktop(file, section);
}

void TfrmOrderEntry3::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadTicketFields(file, section);
    // Reads the product box, so it follows the loading of the fields. UpdateControls comes last,
    // so that enabling reflects the restored values and panels.
    NormalizeProduct();
    refreshPending_ = true;
    LoadTicketPanels(file, section);
    UpdateControls();
}

void TfrmOrderEntry3::ConnectHandlers()
{
    connect(btnBuy, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('B'); }); });
    connect(btnSell, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('S'); }); });
    ConnectStepButtons();
    // clicked fires for the user's own clicks and not for setChecked, which lets UpdateControls
    // untick these boxes without calling itself again.
    for (QCheckBox* box : {chkLockAccNo, chkLockId, chkStopOrder, chkInactive})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    ConnectSharedFields([this] { SwitchToTypedAccount(); }, [this] { UpdateControls(); });
    // activated likewise reports the user's choice alone, so the setCurrentIndex calls in
    // UpdateControls and ClearOrderKind do not come back here.
    for (QComboBox* list : {cboValidType, cboStopOrder})
        connect(list, &QComboBox::activated, this, [this] { UpdateControls(); });
    // Unlike activated, currentIndexChanged also fires when code selects a condition, so colour,
    // side and enabling follow in both cases. The side is dropped so that one chosen for the
    // former condition is not carried into the next.
    connect(cboCond, &QComboBox::currentIndexChanged, this, [this] {
        SetFormColor(SelectedCondition() != ocTradeBooking);
        ClearSide();
        UpdateControls();
        UpdateBBMarketPrice();
        RefreshPreview(false);
    });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] {
        NormalizeProduct();
        UpdateControls();
        refreshPending_ = true;
    });
    // Runs at each keystroke, while product_ changes only when editing finishes. In between, the
    // controls already open or close by the typed text although product_ still holds the former
    // code.
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] {
        UpdateControls();
        depth_->Refresh();
        depth_->ScrollToTop();
    });
    connect(txtPrice, &QLineEdit::textChanged, this, [this] {
        UpdateOrderValue();
        SendWhatIf();
    });
    connect(txtQty, &QLineEdit::textChanged, this, [this] {
        UpdateOrderValue();
        SendWhatIf();
    });
    connect(txtStopPrice, &QLineEdit::textChanged, this, [this] { SendWhatIf(); });
}

void TfrmOrderEntry3::FocusFirstField()
{
    FocusFirstOpen({{cboAccNo, MayTypeAccount() && !chkLockAccNo->isChecked()},
                    {txtProdCode, !chkLockId->isChecked()},
                    {txtPrice, txtPrice->isEnabled()},
                    {txtQty, txtQty->isEnabled()}});
}

void TfrmOrderEntry3::FormShow()
{
    // The setup runs on the first show only; repeating it would wipe the user's entries through
    // ResetFields.
    if (shown_)
        return;
    shown_ = true;
    // SetSimpleMode may have run before the first show and stored the full width. Taking the
    // narrow width here instead would make SimpleMode compare 175 with 175 and report the full
    // form.
    if (normalWidth_ == 0)
        normalWidth_ = ClientWidth();
    // UpdateLanguage recaptions this table and SelectedCondition looks codes up in it, so it is
    // built before both.
    conditions_ = BuildConditionTable();
    UpdateLanguage();
    ResetFields();
    LoadAccountList();
    FillClientAccounts();
    // With no conditions the index is -1, no selection. Setting an index that is already current
    // emits no signal, which is why UpdateControls is called explicitly afterwards.
    cboCond->setCurrentIndex(conditions_.count > 0 ? 0 : -1);
    UpdateControls();
    UpdateSideButtons();
    FocusFirstField();
}

void TfrmOrderEntry3::FormClose(CloseAction& action)
{
    if (chart_)
        chart_->UnlinkEntry();
    chart_ = nullptr;
    action = CloseAction::Free;
}

void TfrmOrderEntry3::LinkChart(TfrmOrderChart* chart)
{
    chart_ = chart;
    SetColor(FromQColor(chart->OrderColour()));
    // While the lock is ticked FillFromClick refuses other products, so it comes off for the
    // ticket to follow clicks again.
    chkLockId->setChecked(false);
    UpdateControls();
}

TfrmOrderChart* TfrmOrderEntry3::LinkedChart() const
{
    return chart_;
}

void TfrmOrderEntry3::UnlinkChart()
{
    // Cleared before Close so that FormClose finds no chart and does not call UnlinkEntry back on
    // the chart that is just letting go.
    chart_ = nullptr;
    Close();
}

// The order the form would send, as the linked chart's What-If marker: a
// sell when the OCO or the stop condition's own side says so, anything else
// (a plain order and its stop or trigger too) as a buy.
void TfrmOrderEntry3::SendWhatIf()
{
    // This runs on each change of price or quantity, so it leaves early when there is no chart to
    // show the marker or the held product is unknown.
    if (!chart_ || FindProduct(qm::wm::ProductCode(product_.c_str()).code) == nullptr)
        return;
    const int32_t code = SelectedCondition();
    const bool stopCode = code == ocHigherToSend || code == ocLowerToSend || code == ocEnhancedStop;
    // Item 1 of the radios is Sell, as SelectSide sets it. With item 0, or -1 after ClearSide, the
    // marker is a buy.
    const bool sells =
        (code == ocOco && rgpOCOBuySell->ItemIndex() == 1) || (stopCode && rgpStopBuySell->ItemIndex() == 1);
    const char side = sells ? 'S' : 'B';
    char account[kCodeSize] = {};
    TAccOrder order{};
    bool inactive = false;
    // Zero means that an order could be built. On any other result the chart keeps the marker it
    // was last given.
    if (BuildOrder({Caption().toStdString(), false}, Values(), side, false, account, order, &inactive) == 0)
        chart_->SetWhatIfOrder(order);
}

void TfrmOrderEntry3::UpdateLanguage()
{
    RecaptionConditionList(conditions_);
    CaptionConditionPanels();
    ShowSideCaptions();
    // Fitting follows the recaptioning because it has to work on the new texts.
    FitTexts(this);
    UpdateCaption();
    UpdateControls();
}

void TfrmOrderEntry3::UpdateCaption()
{
    // The narrow form drops the title and its separator to leave room for the product. In the full
    // form " * " marks a locked product and " - " an unlocked one.
    std::string caption = SimpleMode() ? std::string() : GetLangText(txt::EnterOrderTitle);
    if (!SimpleMode())
        caption += chkLockId->isChecked() ? " * " : " - ";
    nameMissing_ = !product_.empty() && AppendProductNameAndCode(caption, product_.c_str()) != 0;
    SetCaption(FromUtf8(caption));
    const TAccInfo* info = ClientAcc.Info();
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    // The name and AE code belong to the loaded account, so they are shown only when the box, cut
    // to kCodeSize characters, names that account. An empty box clears them; other text leaves
    // them as they stand.
    if (!current.empty() && cboAccNo->currentText().toStdString().substr(0, kCodeSize) == current &&
        info != nullptr) {
        ShowAccountName(FromUtf8(qm::CodeText(info->Name, sizeof info->Name)));
        txtAECode->setText(FromUtf8(qm::CodeText(info->AEId, sizeof info->AEId)));
    } else if (cboAccNo->currentText().isEmpty()) {
        ShowAccountName(QString());
        txtAECode->clear();
    }
}

// Goes by the typed text, not by product_, so the controls open as soon as the first character is
// there.
bool TfrmOrderEntry3::HasProduct() const
{
    return !txtProdCode->text().isEmpty();
}

int32_t TfrmOrderEntry3::SelectedCondition() const
{
    return conditions_.ConditionOfIndex(cboCond->currentIndex());
}

// Derives all enabling from the present ticks and selections, so callers set their values first
// and call this last. Order matters inside: unticking one box can change what the next may do, so
// the flags taken at the top describe the state on entry, and later steps re-read the boxes where
// the current state counts. It writes to the price box but not to the product box, whose change
// signal would call it again.
void TfrmOrderEntry3::UpdateControls()
{
    const bool product = HasProduct();
    const int32_t code = SelectedCondition();
    const bool normal = code == ocNormal;
    const bool stopMarketAllowed = HasRight(Right::StopMarket);
    const int v = cboValidType->currentIndex();
    // Only validity items 0, 3 and 4 can go with a stop. The tick is removed before it is read
    // into stop, so the rest of the pass sees it gone.
    if (v != 0 && v != 3 && v != 4)
        chkStopOrder->setChecked(false);
    const bool stop = chkStopOrder->isChecked();
    const bool ao = chkAuctionOrder->isChecked();
    const bool market = chkMarketOrder->isChecked();
    const bool stopMarket = stopMarketAllowed && stop && cboStopOrder->currentIndex() == kStopMarketItem;
    const bool anyAccount = HasRight(Right::Administrator);
    // The account list right opens the account box, but the lock beside it needs the administrator
    // right: a user with the first alone can change accounts and does not see the lock.
    const bool accountOpen = anyAccount || HasRight(Right::AccountList);
    // An account shown in net basis (an AE code's snapshot) is not one to keep.
    const bool lockable = anyAccount && !AccessedAsAE;

    chkLockAccNo->setEnabled(!cboAccNo->currentText().isEmpty() && lockable);
    chkLockAccNo->setVisible(lockable);
    cboAccNo->setEnabled(!chkLockAccNo->isChecked() && accountOpen);
    PaintLockedFields(accountOpen);
    btnAccInfo->setVisible(accountOpen);
    chkLockId->setEnabled(product);
    txtProdCode->setReadOnly(chkLockId->isChecked());
    for (QWidget* control : std::initializer_list<QWidget*>{cboCond, txtQty, txtRef, btnBuy, btnSell,
                                                            btnQtyUp, btnQtyDown, btnMaxQty})
        control->setEnabled(product);
    cboValidType->setEnabled(product && normal && !ao && !market && (!stop || stopMarketAllowed));
    // Items 3 and 4 need the stop-market right. With item 3 and no such right, the check at the
    // top keeps the tick and this line removes it.
    SetEnabledUnchecking(chkStopOrder, product && normal && !ao && !market &&
                                           (v == 0 || (stopMarketAllowed && (v == 3 || v == 4))));
    // A stop that is off keeps neither type nor price, so ticking it again starts from the first
    // type and an empty price.
    if (!chkStopOrder->isChecked()) {
        cboStopOrder->setCurrentIndex(0);
        txtStopPrice->clear();
    }
    // Uses the stop and market flags from entry, so a stop that was ticked when the pass began
    // unticks the auction box even if the stop itself has just been cleared.
    SetEnabledUnchecking(chkAuctionOrder, product && normal && !stop && !market && v == 0);
    // Reads the auction and stop boxes afresh, as the steps above may have unticked them; the
    // market box can then open in the same pass.
    SetEnabledUnchecking(chkMarketOrder, product && normal && !chkAuctionOrder->isChecked() && v == 0 &&
                                             !chkStopOrder->isChecked());
    chkMarketOrder->setVisible(HasRight(Right::MarketOrder) || stopMarketAllowed);
    SetEnabledUnchecking(chkInactive,
                         product && (normal || (code == ocBullBear && !chkBBMarket->isChecked())));
    chkInactive->setVisible(normal || code == ocBullBear);
    chkTPlus1->setVisible(HasRight(Right::TPlus1));
    UpdateConditionControls(product, code);
    dtpSpecTime->setEnabled(cboValidType->isEnabled() && v == 4);
    dtpSpecTime->setVisible(v == 4);
    lblSpecTime->setVisible(v == 4);
    // The tick may have gone since stop and stopMarket were taken, so stopMarket counts below only
    // together with stopOn.
    const bool stopOn = chkStopOrder->isEnabled() && chkStopOrder->isChecked();
    cboStopOrder->setEnabled(stopOn);
    txtStopPrice->setEnabled(stopOn);
    txtStopPrice->parentWidget()->setEnabled(stopOn);
    lblStopPrice->setEnabled(stopOn);
    // The price is closed whenever the order does not carry a typed one: a plain auction or market
    // order, bull and bear at the market, or a stop that turns into a market order.
    const bool priceOn = product &&
                         !(normal && (chkAuctionOrder->isChecked() || chkMarketOrder->isChecked())) &&
                         !(code == ocBullBear && chkBBMarket->isChecked()) && !(stopOn && stopMarket);
    txtPrice->setEnabled(priceOn);
    btnPriceUp->setEnabled(priceOn);
    btnPriceDown->setEnabled(priceOn);
    // The price box doubles as a label here. A changed text fires textChanged, which updates the
    // order value and the marker but does not call UpdateControls, so there is no loop.
    if (chkAuctionOrder->isEnabled() && chkAuctionOrder->isChecked())
        txtPrice->setText(LangText(txt::Auction));
    else if ((chkMarketOrder->isEnabled() && chkMarketOrder->isChecked()) || (stopOn && stopMarket))
        txtPrice->setText(LangText(txt::MarketOrder));
    else
        ClearPriceLabel();
    // A list whose sole choice is the normal condition tells the user nothing and is hidden.
    cboCond->setVisible(cboCond->count() > 1 || SelectedCondition() != ocNormal);
    // isHidden reports the list's own setting, whereas isVisible is also false while the window is
    // not yet shown and would hide the label on the passes before the first show.
    lblCond->setVisible(!cboCond->isHidden());
    UpdateOrderValue();
    SendWhatIf();
}

TOrderEntryValues TfrmOrderEntry3::Values() const
{
    return FormValues(SelectedCondition());
}

void TfrmOrderEntry3::UpdateOrderValue()
{
    // This ticket's Max button follows the typed code, not the product it holds.
    ShowOrderValue(txtProdCode->text().toStdString());
}

void TfrmOrderEntry3::SetProduct(const std::string& code)
{
    if (!FollowProduct(code, false))
        return;
    UpdateCaption();
    UpdateOrderValue();
}

void TfrmOrderEntry3::NormalizeProduct()
{
    SetProduct(NormalizeTypedCode(txtProdCode));
}

void TfrmOrderEntry3::LockOnProduct(const std::string& code)
{
    // Ticked before SetProduct, whose caption update reads the lock to choose between " * " and "
    // - ".
    chkLockId->setChecked(true);
    SetProduct(code);
    UpdateControls();
}

void TfrmOrderEntry3::AccountLoaded()
{
    ShowCurrentAccountUnlessLocked(cboAccNo, chkLockAccNo);
    UpdateCaption();
    UpdateControls();
}

void TfrmOrderEntry3::WheelStep(int32_t direction)
{
    // With the focus in any other field a turn steps nothing and only the preview is refreshed.
    if (focusWidget() == txtPrice)
        StepPrice(direction);
    else if (focusWidget() == txtQty)
        StepQty(direction);
    RefreshPreview(false);
}

bool TfrmOrderEntry3::eventFilter(QObject* watched, QEvent* event)
{
    // For "12345" the selection starts at 5 - 2 = 3 and covers "45". Returning true keeps the line
    // edit from replacing it with its own double-click selection; texts under three characters
    // keep that default.
    if (watched == txtPrice && event->type() == QEvent::MouseButtonDblClick && txtPrice->text().size() >= 3) {
        txtPrice->setSelection(static_cast<int>(txtPrice->text().size()) - 2, 2);
        return true;
    }
    return Form::eventFilter(watched, event);
}

void TfrmOrderEntry3::FormActivate()
{
    // Windows can be activated while others close, and an account switch must not be started
    // during that.
    if (MainFormClosing || Closing())
        return;
    SwitchToTypedAccount();
}

// Marks the side without sending. A disabled button, as when no product is typed, refuses the
// choice and leaves side_ unchanged.
void TfrmOrderEntry3::SelectSide(char side)
{
    QPushButton* button = side == 'B' ? btnBuy : btnSell;
    if (!button->isEnabled())
        return;
    side_ = side;
    // Radios that are disabled belong to no active choice and keep their item; in the others 0 is
    // Buy and 1 is Sell.
    for (TSideRadios* radios : {rgpOCOBuySell, rgpStopBuySell})
        if (radios->isEnabled())
            radios->SetItemIndex(side == 'B' ? 0 : 1);
    UpdateSideButtons();
    UpdateBBMarketPrice();
}

void TfrmOrderEntry3::ClearSide()
{
    side_ = 0;
    for (TSideRadios* radios : {rgpOCOBuySell, rgpStopBuySell})
        if (radios->isEnabled())
            radios->SetItemIndex(-1);
    UpdateSideButtons();
}

void TfrmOrderEntry3::UpdateSideButtons()
{
    ShowSideButtons(side_);
}

void TfrmOrderEntry3::SendOrder(char side)
{
    // The product box may still hold a code whose editing has not finished, so it is taken over
    // before the values are read.
    NormalizeProduct();
    const TCheckPrompt prompt{Caption().toStdString(), false};
    // A refused order leaves all fields in place for the user to correct and send again.
    if (SendEntryOrder(prompt, conditions_, Values(), side) == TSendResult::Refused)
        return;
    FocusFirstField();
    AfterSend();
    UpdateControls();
    UpdateSideButtons();
    // Prices derived from a condition's fields are worked out again after the clearing above.
    ApplyCondition(false);
}

void TfrmOrderEntry3::AfterSend()
{
    if (!ClearSentFields(conditions_.count))
        return;
    // Has to precede ClearOrderKind, which unticks the stop and resets its type, after which this
    // case could no longer be recognised.
    if (chkStopOrder->isChecked() && cboStopOrder->currentIndex() == kStopMarketItem) {
        txtPrice->clear();
        txtQty->clear();
    }
    ClearOrderKind();
    ClearPriceLabel();
    txtRef->clear();
    ResetConditionFields();
    txtOrderValue->clear();
    ClearSide();
}

// Changes values only: setChecked and setCurrentIndex do not trigger the clicked and activated
// handlers, so enabling is stale until UpdateControls runs.
void TfrmOrderEntry3::ClearOrderKind()
{
    cboValidType->setCurrentIndex(0);
    chkStopOrder->setChecked(false);
    cboStopOrder->setCurrentIndex(0);
    txtStopPrice->clear();
    for (QCheckBox* box : {chkAuctionOrder, chkMarketOrder, chkInactive})
        box->setChecked(false);
}

// The price box shows "Market" or the auction's mark while such an order is
// chosen; left there once it is not, the next order would read it as its price.
void TfrmOrderEntry3::ClearPriceLabel()
{
    const QString text = txtPrice->text();
    if (text == LangText(txt::Auction) || text == LangText(txt::MarketOrder))
        txtPrice->clear();
}

// Clears both locks as well; a caller that must preserve them goes through ResetKeepingLocks, as
// SetSimpleMode does.
void TfrmOrderEntry3::ResetFields()
{
    cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    chkLockAccNo->setChecked(false);
    chkLockId->setChecked(false);
    // Restores the held code, dropping typed text that has not been through NormalizeProduct.
    txtProdCode->setText(FromUtf8(product_));
    txtQty->clear();
    txtPrice->clear();
    chkKeepAll->setChecked(false);
    ClearOrderKind();
    txtRef->clear();
    ResetConditionFields();
    txtOrderValue->clear();
    // The booking colour stays with a booking still chosen.
    SetFormColor(SelectedCondition() != ocTradeBooking);
    ClearSide();
    ResetStockFields();
}

// Fills the ticket from a price click. The target depends on the condition: an enhanced stop takes
// the price as its stop level, any other condition takes it in the price box. Zero for price or
// quantity asks for a default. Nothing is touched when the ticket is locked on another product or
// the code is unknown.
void TfrmOrderEntry3::FillFromClick(const std::string& code, int32_t price, int32_t quantity, char side)
{
    const bool same = code == product_;
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    if ((chkLockId->isChecked() && !same) || product == nullptr || product->ProductType == 0)
        return;
    SetProduct(code);
    const int64_t lot = product->LotSize;
    // MaxQty counts lots and 0 means no cap. With a lot of 400 and MaxQty 10 the cap is 4000, so a
    // clicked 6000 becomes 4000; a click without quantity and MaxSnapQty 2 gives 800.
    const int64_t cap = OrderRequest.MaxQty != 0 ? OrderRequest.MaxQty * lot : INT64_MAX;
    const double scale = GetTradeClassMultiplier(*product);
    if (txtQty->isEnabled()) {
        const int64_t qty = std::min<int64_t>(quantity != 0 ? quantity : OrderRequest.MaxSnapQty * lot, cap);
        txtQty->setText(qty != 0 ? FromUtf8(ScaledQtyStr(qty, scale)) : QString());
    }
    const bool stopLevel = SelectedCondition() == ocEnhancedStop;
    if (stopLevel) {
        int32_t shown = price;
        // The two int32_t extremes are marks rather than prices, and 0 means none was given. In
        // those cases, and for a spread even with a real price, the default price is looked up; if
        // that fails, the level is left blank.
        const bool real = price != 0 && price != INT32_MAX && price != INT32_MIN;
        if (!real || IsSpreadType(product->ProductType))
            if (GetDefaultOrderPrice(product->ProductCode, side, &shown, 0) != 0)
                shown = 0;
        txtStopLevel->setText(shown != 0
                                  ? FromUtf8(FormatPrice(shown, product->Decimals, GetProductTick(*product)))
                                  : QString());
    } else if (txtPrice->isEnabled() || price == INT32_MAX || price == INT32_MIN) {
        // A numeric price needs an open price box, but the extreme marks come through even when it
        // is closed, because they tick the auction box instead of filling in a number.
        int32_t shown = price;
        if (shown == 0 && GetDefaultOrderPrice(product->ProductCode, side, &shown, 0) != 0)
            shown = 0;
        if (price == INT32_MAX || price == INT32_MIN) {
            chkAuctionOrder->setChecked(true);
            txtPrice->clear();
        } else {
            chkAuctionOrder->setChecked(false);
            // Zero can be a genuine price for a spread and is shown; for other products it means
            // no price and leaves the box blank.
            txtPrice->setText(shown != 0 || IsSpreadType(product->ProductType)
                                  ? FromUtf8(FormatPrice(shown, product->Decimals, GetProductTick(*product)))
                                  : QString());
        }
    }
    // Must be off before UpdateControls: with stop and auction both ticked, that pass unticks the
    // stop because of the auction, and the auction because of the stop it saw on entry.
    chkStopOrder->setChecked(false);
    chkInactive->setChecked(false);
    // Another click on the same product keeps validity and stop type; a different product resets
    // them unless the user chose to keep all.
    if (!same && !chkKeepAll->isChecked()) {
        cboValidType->setCurrentIndex(0);
        cboStopOrder->setCurrentIndex(0);
    }
    if (!same)
        ClearConditionForProduct(chkKeepAll->isChecked());
    txtStopPrice->clear();
    UpdateControls();
    UpdateBBMarketPrice();
    RefreshPreview(false);
}

void TfrmOrderEntry3::FormKeyDown(KeyCode& key)
{
    AnswerTicketKey(key, {.side = side_,
                          .plainSideKeys = false,
                          .selectSide = [this](char side) { SelectSide(side); },
                          .leaveSide = [this] { ClearSide(); },
                          .startOver = [this] { AfterSend(); }});
}

// There is no separate flag: the mode follows from the width. A normalWidth_ of 0 means that the
// full width is not known yet, and counts as the full form.
bool TfrmOrderEntry3::SimpleMode() const
{
    return normalWidth_ > 0 && ClientWidth() < normalWidth_;
}

void TfrmOrderEntry3::SetSimpleMode(bool simple, bool keepFields)
{
    // The full width has to be caught before the form is narrowed below, or there would be nothing
    // to return to.
    if (normalWidth_ == 0)
        normalWidth_ = ClientWidth();
    // Fields start over only on entering the mode; a repeated call on a form that is already
    // narrow leaves them alone.
    if (simple && !keepFields && !SimpleMode())
        ResetKeepingLocks([this] { ResetFields(); }, [this](const std::string& code) { SetProduct(code); },
                          false);
    if (simple) {
        ShowPricePanel(false);
        ShowQtyKeys(false);
        SetClientSize(kSimpleWidth, ClientHeight());
        UpdateControls();
        UpdateSideButtons();
    } else {
        SetClientSize(normalWidth_, ClientHeight());
    }
    // In the narrow form the buttons move under the fields they send.
    btnBuy->move(simple ? 8 : 190, btnBuy->y());
    btnSell->move(simple ? 90 : 290, btnSell->y());
    btnBuy->resize(simple ? 78 : 90, btnBuy->height());
    btnSell->resize(simple ? 78 : 90, btnSell->height());
    UpdateSideButtons();
    ShowSimpleModeControls(simple);
    // The caption asks SimpleMode, which compares widths, so it is rebuilt only after the resize.
    UpdateCaption();
}

void TfrmOrderEntry3::LoadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

void TfrmOrderEntry3::FillClientAccounts()
{
    FillClientAccountItems(cboAccNo);
}

// Serves both the account box and FormActivate. The result of the request goes to refusalWatch_,
// so calling SwitchToBoxAccount directly would bypass that watch.
void TfrmOrderEntry3::SwitchToTypedAccount()
{
    refusalWatch_.Asked(SwitchToBoxAccount(cboAccNo));
}
