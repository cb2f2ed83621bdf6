/*
 * Runs the inland order ticket, whose orders carry an open or close choice beside price and
 * quantity. A product code, typed or picked from a price window, goes through SetProduct into
 * product_, which the caption, close defaults and price release then use. Most edits end in
 * UpdateControls, which turns the fields and the user's rights into a TInlandState, applies the
 * states it gets back and may also write the price and quantity. Sending gathers the fields in
 * Entry, and they are reset only after the order was sent. The side picked by key lives in side_,
 * and the narrow form is recognised by comparing the width with designWidth_, which must therefore
 * be measured at full width.
 */
#include "orders/ui/Orderentry4.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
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
#include "orders/ui/Orderwindowhover.h"
#include "orders/ui/Pricewheel.h"
#include "orders/ui/Ticketanswers.h"
#include "orders/ui/Ticketfields.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Menus.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <climits>

using namespace qm::gui;

namespace {

// The fields, the open/close row and the buttons above the optional panels.
constexpr int kInlandBaseHeight = 296;
// Holds the narrow form's two buttons: 76 wide at 8 and 86, they end at 162.
constexpr int kInlandSimpleWidth = 170;
// Top of the open/close row; the narrow form puts a second row 20 below it.
constexpr int kRadioTop = 214;

// Renews the minimum along with the date, since the field would otherwise keep the limit of an
// earlier day. Yesterday stays selectable.
void ResetValidDate(QDateEdit* date)
{
    const QDate today = QDate::currentDate();
    date->setMinimumDate(today.addDays(-1));
    date->setDate(today);
}

} // namespace

// Ties the window class to the right it requires and to the shared events. Loading an account and
// clearing the data both lead to RefreshAccount, so that method must cope with either.
void TfrmOrderEntry4::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderEntry4>({.required = {Right::InlandOrderEntry}, .setUp = [](Form& form) {
                                              auto& ticket = static_cast<TfrmOrderEntry4&>(form);
                                              ticket.UpdateControls();
                                              ticket.ApplyColors();
                                          }});
    using W = TfrmOrderEntry4;
    AnswerPickedProduct<W, &W::SetProductPrice>();
    AnswerTicketEvents<W>({.accountLoaded = &W::RefreshAccount,
                           .clearData = &W::RefreshAccount,
                           .priceReady = &W::PriceReadyUpdate,
                           .pollDataChg = &W::PollDataChg,
                           .reloadAccountList = &W::ReloadAccountList,
                           .clientAccountList = &W::FillClientAccounts,
                           .language = &W::UpdateLanguage,
                           .displaySettings = &W::ApplyColors});
    Answer<ApplyPreferencesEvent, TfrmOrderEntry4>(
        [](TfrmOrderEntry4& w, ApplyPreferencesEvent&) { w.ApplyPreferences(); });
    Answer<RefreshOrderEntryControlsEvent, TfrmOrderEntry4>(
        [](TfrmOrderEntry4& w, RefreshOrderEntryControlsEvent&) { w.UpdateControls(); });
    AnswerDesktop<TfrmOrderEntry4>();
}

// The form and the radios are built first because the handlers connect to those widgets.
TfrmOrderEntry4::TfrmOrderEntry4(QWidget* owner) : TfrmOrderCustom3(owner, kInlandBaseHeight)
{
    BuildOrderForm();
    BuildOpenCloseRadios();
    ConnectHandlers();
    ConnectEnterKeys(
        [this] {
            // The clears come after UpdateControls, so a price or quantity it filled in for a
            // closing order is wiped too.
            ApplyTypedProduct();
            UpdateControls();
            txtPrice->clear();
            txtQty->clear();
        },
        [this] { UpdateOrderValue(); });
    WatchOrderWindowHover(*this, {this, pnlPrice, tblDepth->viewport()});
    // The wheel steps the price only while the price field has the focus, so scrolling elsewhere
    // in the window leaves the price alone.
    WatchPriceWheel(*this, [this](int32_t direction) {
        if (focusWidget() == txtPrice)
            StepPrice(direction);
    });
    SwitchAccountOnActivation(*this, cboAccNo, [this] { SwitchToTypedAccount(); });
}

// Gives back the full price kind of the current product; with product_ empty there is nothing to
// release.
TfrmOrderEntry4::~TfrmOrderEntry4()
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
}

// The four radios share one parent, which is what makes Qt keep a single one checked. Moved to
// different parents, two of them could be on at once, and OpenCloseChoice would take the first it
// tests.
void TfrmOrderEntry4::BuildOpenCloseRadios()
{
    lblOC = NewPlainLabel({}, this, 8, kRadioTop + 4);
    rabOpen = Place(new QRadioButton(this), 38, kRadioTop, 56);
    radClose = Place(new QRadioButton(this), 96, kRadioTop, 58);
    rabCloseYD = Place(new QRadioButton(this), 156, kRadioTop, 72);
    rabCloseD = Place(new QRadioButton(this), 230, kRadioTop, 100);
    rabOpen->setChecked(true);
    chkLockValidType = Place(new QCheckBox(this), 0, 0, 10);
    chkLockValidType->hide();
}

// Places the radios in one row at 214 in the full form, or in two rows at 214 and 234 with columns
// at 8 and 86 in the narrow one, where the row's label is hidden.
void TfrmOrderEntry4::LayOutRadios(bool simple)
{
    lblOC->setVisible(!simple);
    rabOpen->move(simple ? 8 : 38, kRadioTop);
    radClose->move(simple ? 86 : 96, kRadioTop);
    rabCloseYD->move(simple ? 8 : 156, simple ? kRadioTop + 20 : kRadioTop);
    rabCloseD->move(simple ? 86 : 230, simple ? kRadioTop + 20 : kRadioTop);
}

// Connects the fields to the state they drive. The boxes and radios use clicked, which setChecked
// does not emit, so code that changes them must call UpdateControls itself.
void TfrmOrderEntry4::ConnectHandlers()
{
    connect(btnBuy, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('B'); }); });
    connect(btnSell, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendOrder('S'); }); });
    ConnectStepButtons();
    for (QCheckBox* box : {chkLockAccNo, chkInactive})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // The caption marks a locked product, so it is rewritten with the controls.
    connect(chkLockId, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        UpdateCaption();
    });
    ConnectSharedFields([this] { SwitchToTypedAccount(); }, [this] { UpdateControls(); });
    connect(rabOpen, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    // A closing order goes out at a price: AO no longer holds, the price
    // field comes back, and the close defaults fill it.
    for (QRadioButton* radio : {radClose, rabCloseYD, rabCloseD})
        connect(radio, &QRadioButton::clicked, this, [this] {
            // With AO ticked the price field holds the word for auction. It is cleared because
            // FillCloseDefaults tells CloseDefaults whether the price is empty, and that word
            // would count as a price.
            if (chkAuctionOrder->isChecked()) {
                chkAuctionOrder->setChecked(false);
                txtPrice->clear();
            }
            // Must come before UpdateControls, which fills in the closing quantity; in the other
            // order the default would be wiped.
            txtQty->clear();
            UpdateControls();
        });
    connect(chkAutoPrice, &QCheckBox::clicked, this, [this] { UpdateAutoPrice(); });
    connect(cboAccNo, &QComboBox::currentTextChanged, this, [this] { UpdateControls(); });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] {
        ApplyTypedProduct();
        UpdateControls();
    });
    // Runs on each keystroke, and also when code sets the text. product_ is not touched here; it
    // follows when editing finishes.
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] {
        UpdateControls();
        depth_->Refresh();
    });
    // textChanged also fires for texts set by code, so the order value follows stepped, picked and
    // default prices as well.
    connect(txtPrice, &QLineEdit::textChanged, this, [this] { UpdateOrderValue(); });
    connect(txtQty, &QLineEdit::textChanged, this, [this] { UpdateOrderValue(); });
}

// Sets the window up on its first showing only; later ones keep what the user typed. The condition
// table must exist before UpdateLanguage captions the list from it and ClearFields picks its first
// entry.
void TfrmOrderEntry4::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    designWidth_ = ClientWidth();
    conditions_ = BuildConditionTable();
    UpdateLanguage();
    ClearFields();
    UpdateControls();
    ApplyPreferences();
    ReloadAccountList();
    FillClientAccounts();
    FocusFirstField();
}

// Free has the window destroyed on closing, and the destructor then releases the price.
void TfrmOrderEntry4::FormClose(CloseAction& action)
{
    action = CloseAction::Free;
}

// Offers the fields in order of entry and passes over locked or disabled ones. With account and
// product both locked, the cursor goes to the quantity, ready for the next order.
void TfrmOrderEntry4::FocusFirstField()
{
    FocusFirstOpen({{cboAccNo, MayTypeAccount() && !chkLockAccNo->isChecked()},
                    {txtProdCode, txtProdCode->isEnabled() && !chkLockId->isChecked()},
                    {txtQty, txtQty->isEnabled()},
                    {txtPrice, txtPrice->isEnabled()}});
}

// Brings the ticket back to its starting state and unticks both locks. The product field gets
// product_ again, so a code typed but not applied is dropped. The open/close choice is not
// touched.
void TfrmOrderEntry4::ClearFields()
{
    cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    chkLockAccNo->setChecked(false);
    chkLockId->setChecked(false);
    txtProdCode->setText(FromUtf8(product_));
    for (QLineEdit* field : {txtQty, txtPrice, txtRef, txtStopPrice, txtExecBrokerId, txtClearBrokerId,
                             txtBrokerNo, txtShortCode})
        field->clear();
    txtOrderValue->clear();
    // Without conditions there is no first entry, and -1 selects nothing.
    cboCond->setCurrentIndex(conditions_.count > 0 ? 0 : -1);
    cboValidType->setCurrentIndex(0);
    cboStopOrder->setCurrentIndex(0);
    for (QCheckBox* box : {chkKeepAll, chkStopOrder, chkAuctionOrder, chkMarketOrder, chkInactive})
        box->setChecked(false);
    chkLockValidType->hide();
    ResetValidDate(dtpSpecTime);
    if (HasRight(Right::ManualTrade))
        cboTradeInd->setCurrentIndex(0);
    ClearSideSelection();
}

// The row number has meaning only through conditions_, so the list and that table must stay in the
// same order.
int32_t TfrmOrderEntry4::SelectedCondition() const
{
    return conditions_.ConditionOfIndex(cboCond->currentIndex());
}

// Open is the answer when none of the close radios is checked.
TOpenClose TfrmOrderEntry4::OpenCloseChoice() const
{
    if (radClose->isChecked())
        return TOpenClose::Close;
    if (rabCloseYD->isChecked())
        return TOpenClose::CloseYesterday;
    if (rabCloseD->isChecked())
        return TOpenClose::CloseToday;
    return TOpenClose::Open;
}

// Collects the inputs, lets InlandControlStates decide, and applies the result. Rules on what is
// open or visible belong in that function; the writes here must follow it. The texts set here
// reach UpdateOrderValue but not this method, so it does not call itself.
void TfrmOrderEntry4::UpdateControls()
{
    TInlandState state;
    state.product = !txtProdCode->text().isEmpty();
    state.condition = SelectedCondition();
    state.conditionCount = cboCond->count();
    state.validity = cboValidType->currentIndex();
    state.auction = chkAuctionOrder->isChecked();
    state.market = chkMarketOrder->isChecked();
    state.open = rabOpen->isChecked();
    state.accountText = !cboAccNo->currentText().isEmpty();
    state.anyAccount = HasRight(Right::Administrator);
    state.accountList = HasRight(Right::AccountList);
    state.accessedAsAE = AccessedAsAE;
    // Either right is enough for market orders.
    state.marketOrders = HasRight(Right::MarketOrder) || HasRight(Right::StopMarket);
    state.tPlus1 = HasRight(Right::TPlus1);
    const TInlandControls c = InlandControlStates(state);

    chkLockAccNo->setEnabled(c.lockAccountEnabled);
    chkLockAccNo->setVisible(c.lockAccountVisible);
    btnAccInfo->setVisible(c.accountPanelEnabled);
    cboAccNo->setEnabled(!chkLockAccNo->isChecked() && c.accountPanelEnabled);
    Paint(cboAccNo, QPalette::Base,
          ToQColor(chkLockAccNo->isChecked() || !c.accountPanelEnabled ? clSilver : clWindow));
    chkLockId->setEnabled(state.product);
    // A locked product is read-only and not disabled, while a locked account box is disabled.
    txtProdCode->setReadOnly(chkLockId->isChecked());
    Paint(txtProdCode, QPalette::Base, ToQColor(chkLockId->isChecked() ? clSilver : clWindow));
    // The user cannot change the condition here; the list only shows it, and code sets the index.
    cboCond->setEnabled(false);
    cboCond->setVisible(c.conditionVisible);
    lblCond->setVisible(c.conditionVisible);
    for (QWidget* control : std::initializer_list<QWidget*>{txtQty, btnQtyUp, btnQtyDown, lblQty, btnMaxQty,
                                                            txtRef, lblRef, btnBuy, btnSell})
        control->setEnabled(c.fieldsEnabled);
    const auto panel = [](QWidget* widget, bool on) {
        widget->setEnabled(on);
        widget->setVisible(on);
    };
    panel(pnlGeneral, c.generalPanel);
    panel(pnlBookTrade, c.bookTradePanel);
    panel(pnlStockTrade, c.stockTradePanel);
    // These panels have no use in this ticket and are closed on every pass, whatever the
    // condition.
    for (QWidget* other : {pnlStopOrder, pnlTimeOrder, pnlHighLow, pnlBBMarket, pnlOCO, pnlStock, pnlIceberg})
        panel(other, false);
    // Stop orders are off here: the tick, the stop list and the stop price are reset on every
    // pass, so a value put there by other code does not last.
    chkStopOrder->setEnabled(false);
    chkStopOrder->setChecked(false);
    for (QWidget* validity : std::initializer_list<QWidget*>{cboValidType, lblValidType, dtpSpecTime,
                                                             cboStopOrder, txtStopPrice, lblStopPrice})
        validity->setEnabled(false);
    dtpSpecTime->setVisible(c.specDateVisible);
    lblSpecTime->setVisible(c.specDateVisible);
    cboStopOrder->setCurrentIndex(0);
    txtStopPrice->clear();
    chkTPlus1->setEnabled(false);
    chkTPlus1->setVisible(c.tPlus1Visible);
    // AO stays ticked while a close radio switches it off, as the user left it.
    chkAuctionOrder->setEnabled(c.auctionEnabled);
    chkAuctionOrder->setVisible(c.auctionVisible);
    chkMarketOrder->setEnabled(c.marketEnabled);
    chkMarketOrder->setVisible(c.marketVisible);
    chkInactive->setEnabled(c.inactiveEnabled);
    chkInactive->setVisible(c.inactiveVisible);
    for (QWidget* broker : std::initializer_list<QWidget*>{txtExecBrokerId, txtClearBrokerId, lblExecBrokerId,
                                                           lblClearBrokerId})
        broker->setEnabled(c.brokerIdsEnabled);
    for (QWidget* price : std::initializer_list<QWidget*>{txtPrice, btnPriceUp, btnPriceDown, lblPrice})
        price->setEnabled(c.priceEnabled);
    // Reads the states set just above, so it has to stay below the quantity and price loops.
    txtOrderValue->setEnabled(txtPrice->isEnabled() && txtQty->isEnabled());
    lblOrderValue->setEnabled(txtOrderValue->isEnabled());
    // AO wins when both boxes are ticked. A tick on a disabled box writes nothing, which leaves
    // the price free for a closing order.
    if (chkAuctionOrder->isEnabled() && chkAuctionOrder->isChecked())
        txtPrice->setText(LangText(txt::Auction));
    else if (chkMarketOrder->isEnabled() && chkMarketOrder->isChecked())
        txtPrice->setText(LangText(txt::MarketOrder));
    // Comes last because it looks at whether the price is empty, and the words written above would
    // count as a price.
    if (!rabOpen->isChecked())
        FillCloseDefaults();
}

// Fills quantity and price for a closing order from CloseDefaults, using product_ and not the text
// in the field. No result changes nothing; an empty quantity or absent price leaves that field as
// it is, while a returned quantity replaces a typed one.
void TfrmOrderEntry4::FillCloseDefaults()
{
    const auto defaults = CloseDefaults(product_.c_str(), txtPrice->text().isEmpty());
    if (!defaults)
        return;
    if (!defaults->qty.empty())
        txtQty->setText(FromUtf8(defaults->qty));
    if (defaults->price)
        txtPrice->setText(FromUtf8(*defaults->price));
}

void TfrmOrderEntry4::ApplyTypedProduct()
{
    SetProduct(NormalizeTypedCode(txtProdCode));
}

// The common way to change the product, for typed, picked and loaded codes. When FollowProduct
// returns false, the caption and order value stay as they are.
void TfrmOrderEntry4::SetProduct(const std::string& code)
{
    if (!FollowProduct(code, true))
        return;
    UpdateCaption();
    UpdateOrderValue();
}

void TfrmOrderEntry4::PickPrice(const std::string& code, int32_t price, int32_t qty, char side)
{
    SetProductPrice(code, price, qty, side);
}

// Takes a price picked in another window. A ticket locked on one product accepts picks of that
// product and drops those of others; an unknown product or one of type 0 is dropped as well.
void TfrmOrderEntry4::SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side)
{
    // Has to be taken before SetProduct, which can change product_; afterwards every pick would
    // look like the same product.
    const bool same = code == product_;
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    if ((chkLockId->isChecked() && !same) || product == nullptr || product->ProductType == 0)
        return;
    txtProdCode->setText(FromUtf8(code));
    SetProduct(code);
    FillPickedQtyPrice(*product, price, quantity, side, txtQty, txtPrice, chkAuctionOrder);
    chkStopOrder->setChecked(false);
    chkInactive->setChecked(false);
    const int32_t condition = SelectedCondition();
    // Another product resets the options of the old one unless the keep box is ticked. Manual
    // trade then shows no trade type, since -1 selects none.
    if (!same && !chkKeepAll->isChecked()) {
        if (condition == ocNormal) {
            cboValidType->setCurrentIndex(0);
            cboStopOrder->setCurrentIndex(0);
        } else if (condition == ocManualTrade) {
            cboTradeInd->setCurrentIndex(-1);
            txtBrokerNo->clear();
            txtShortCode->clear();
        }
    }
    // The stop price belongs to the old product, so it goes even when the keep box is ticked.
    if (!same && condition == ocNormal)
        txtStopPrice->clear();
    UpdateControls();
}

// Copies the fields without checking them; the texts stay raw until SendInlandOrder has them.
// Price and validity carry their enabled state, so a disabled field can be told from an empty one.
TCloseEntry TfrmOrderEntry4::Entry() const
{
    TCloseEntry entry;
    TOrderEntryValues& v = entry.values;
    TOrderFieldValues& f = v.fields;
    f.accNo = cboAccNo->currentText().toStdString();
    f.condition = SelectedCondition();
    f.prodCode = txtProdCode->text().toStdString();
    f.validity = {cboValidType->isEnabled(), cboValidType->currentIndex()};
    f.specDate = LocalMidnight(dtpSpecTime->date());
    f.price = {txtPrice->isEnabled(), txtPrice->text().toStdString()};
    f.qty = txtQty->text().toStdString();
    f.ref = txtRef->text().toStdString();
    f.execBrokerId = FieldOf(txtExecBrokerId);
    f.clearBrokerId = FieldOf(txtClearBrokerId);
    v.auction = chkAuctionOrder->isChecked();
    // A box that was hidden by UpdateControls does not count even if still ticked. isHidden looks
    // at the widget's own state, whereas isVisible would also turn false with a hidden parent.
    v.market = !chkMarketOrder->isHidden() && chkMarketOrder->isChecked();
    v.inactive = chkInactive->isChecked();
    v.tPlus1 = !chkTPlus1->isHidden() && chkTPlus1->isChecked();
    v.tradeIndex = cboTradeInd->currentIndex();
    v.brokerNo = txtBrokerNo->text().toStdString();
    v.shortCode = txtShortCode->text().toStdString();
    entry.choice = OpenCloseChoice();
    entry.marketPrice = v.market;
    return entry;
}

// The side comes from the button pressed, not from side_. The typed code is applied first, so that
// product_ matches the field before the entry is read.
void TfrmOrderEntry4::SendOrder(char side)
{
    ApplyTypedProduct();
    const TCheckPrompt prompt{Caption().toStdString(), false};
    // A refused request leaves every field as it was, for the user to correct.
    if (SendInlandOrder(prompt, conditions_, Entry(), side) != TSendResult::Sent)
        return;
    FocusFirstField();
    ResetAfterSend();
    UpdateControls();
}

// Clears the ticket after a sent order, and also when the user starts over by key. If
// ClearSentFields returns false, everything below stays, the side included. The controls are not
// refreshed here; SendOrder does that afterwards.
void TfrmOrderEntry4::ResetAfterSend()
{
    if (!ClearSentFields(conditions_.count))
        return;
    cboValidType->setCurrentIndex(0);
    ResetValidDate(dtpSpecTime);
    for (QCheckBox* box : {chkStopOrder, chkAuctionOrder, chkMarketOrder, chkInactive})
        box->setChecked(false);
    cboStopOrder->setCurrentIndex(0);
    for (QLineEdit* field : {txtStopPrice, txtRef, txtBrokerNo, txtShortCode})
        field->clear();
    txtOrderValue->clear();
    // An empty list has no first item, so nothing is selected then.
    cboTradeInd->setCurrentIndex(cboTradeInd->count() > 0 ? 0 : -1);
    ClearSideSelection();
}

// A side can be picked only while its button is enabled, so the keys cannot get past what
// UpdateControls has closed.
void TfrmOrderEntry4::SelectSide(char side)
{
    if (!(side == 'B' ? btnBuy : btnSell)->isEnabled())
        return;
    side_ = side;
    UpdateSideButtons();
}

// 0 stands for no side, and the buttons are redrawn to match.
void TfrmOrderEntry4::ClearSideSelection()
{
    side_ = 0;
    UpdateSideButtons();
}

void TfrmOrderEntry4::UpdateSideButtons()
{
    ShowSideButtons(side_);
}

// The shared key routine gets the current side by value and changes it through the callbacks, so
// the button checks in SelectSide hold for keys too.
void TfrmOrderEntry4::FormKeyDown(KeyCode& key)
{
    AnswerTicketKey(key, {.side = side_,
                          .plainSideKeys = true,
                          .selectSide = [this](char side) { SelectSide(side); },
                          .leaveSide = [this] { ClearSideSelection(); },
                          .startOver = [this] { ResetAfterSend(); }});
}

// A locked account stays in the box when the current account changes; the caption and controls are
// refreshed in either case.
void TfrmOrderEntry4::RefreshAccount()
{
    ShowCurrentAccountUnlessLocked(cboAccNo, chkLockAccNo);
    UpdateCaption();
    UpdateControls();
}

void TfrmOrderEntry4::PriceReadyUpdate()
{
    UpdateCaption();
    UpdateControls();
}

// A name that could not be found is looked up again once the product store has the product.
// UpdateCaption then sets productUnknown_ anew, so the caption is not rewritten on every poll.
void TfrmOrderEntry4::PollDataChg()
{
    if (productUnknown_ && !product_.empty() && FindProduct(qm::wm::ProductCode(product_.c_str()).code))
        UpdateCaption();
    depth_->PollDataChg();
}

void TfrmOrderEntry4::ReloadAccountList()
{
    LoadSavedAccounts(cboAccNo);
}

// Administrators do not get the client list.
void TfrmOrderEntry4::FillClientAccounts()
{
    if (!HasRight(Right::Administrator))
        FillClientAccountItems(cboAccNo);
}

void TfrmOrderEntry4::SwitchToTypedAccount()
{
    SwitchToBoxAccount(cboAccNo);
}

void TfrmOrderEntry4::ApplyColors()
{
    depth_->ApplyDisplaySettings();
    SetColor(DesktopColors.orderEntryBackground);
    BoldInColour(btnBuy, DesktopColors.bid);
    BoldInColour(btnSell, DesktopColors.ask);
}

// With the hot keys switched off, a side already picked is dropped so that it does not stay
// marked.
void TfrmOrderEntry4::ApplyPreferences()
{
    if (!WindowOptions.BuySellHotKey)
        ClearSideSelection();
    ShowSideCaptions();
}

void TfrmOrderEntry4::UpdateLanguage()
{
    RecaptionConditionList(conditions_);
    lblOC->setText(LangText(txt::OpenCloseShort));
    rabOpen->setText(LangText(txt::CtpOpen));
    radClose->setText(LangText(txt::CtpClose));
    rabCloseYD->setText(LangText(txt::CtpCloseYesterday));
    rabCloseD->setText(LangText(txt::CtpCloseToday));
    ShowSideCaptions();
    // Fitting has to follow the new captions, whose lengths differ by language.
    FitTexts(this);
    UpdateCaption();
}

// Writes the title and notes in productUnknown_ whether the product's name is still to come, which
// PollDataChg relies on. A star between title and product marks a locked product, a dash an open
// one; the narrow form has room for the product alone.
void TfrmOrderEntry4::UpdateCaption()
{
    std::string title = GetLangText(txt::EnterOrderInland);
    title += chkLockId->isChecked() ? " * " : " - ";
    std::string product;
    productUnknown_ = !product_.empty() && AppendProductNameAndCode(product, product_.c_str()) != 0;
    SetCaption(FromUtf8(SimpleMode() ? product : title + product));
    ShowBoxAccountName(cboAccNo, lblAccName, txtAECode);
}

// The mode is read from the width and not kept in a flag. A designWidth_ of 0 means not yet
// measured and counts as the full form.
bool TfrmOrderEntry4::SimpleMode() const
{
    return designWidth_ > 0 && ClientWidth() < designWidth_;
}

// Switches between the narrow and the full form. The full width must be noted before the window
// shrinks, or there would be no width to return to.
void TfrmOrderEntry4::SetSimpleMode(bool simple, bool fromDesktop)
{
    if (designWidth_ == 0)
        designWidth_ = ClientWidth();
    if (simple) {
        // ClearFields alone would untick the locks, so it runs through ResetKeepingLocks. A
        // desktop being loaded skips the reset.
        if (!fromDesktop)
            ResetKeepingLocks([this] { ClearFields(); },
                              [this](const std::string& code) { SetProduct(code); }, true);
        SetClientSize(kInlandSimpleWidth, ClientHeight());
        UpdateControls();
        ShowQtyKeys(false);
        ShowPricePanel(false);
    } else {
        SetClientSize(designWidth_, ClientHeight());
    }
    // In the narrow form the buttons move under the fields they send.
    btnBuy->setGeometry(simple ? 8 : 190, btnBuy->y(), simple ? 76 : 90, btnBuy->height());
    btnSell->setGeometry(simple ? 86 : 290, btnSell->y(), simple ? 76 : 90, btnSell->height());
    UpdateSideButtons();
    LayOutRadios(simple);
    ShowSimpleModeControls(simple);
    // Follows the resize, because the caption depends on SimpleMode, which reads the new width.
    UpdateCaption();
}

void TfrmOrderEntry4::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveTicketDesktop(file, section);
}

// The order matters: the loaded product text is applied before the panels are restored, and the
// controls are worked out last, from all the loaded values.
void TfrmOrderEntry4::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadTicketFields(file, section);
    ApplyTypedProduct();
    LoadTicketPanels(file, section);
    UpdateControls();
}
