// The bulk order window's entry state: the control rules applied to the
// form, the clearing of the fields, the product hand-over, the derived
// prices of the condition pages, their arrows and the keys of the boxes.
#include "dealer/ui/Bulkorderbox.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Bulkcontrols.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>

#include <climits>
#include <initializer_list>

using namespace qm::gui;

namespace {

// Keeps the order entry fields consistent by reading the whole form into one input record, having
// the rules work out every control's state from it, and writing that state back. Handlers
// connected at the end of the file start this cycle when a tick, list or product text changes.
// Ticks and quiet list moves made in code do not start it, so such code runs UpdateControls itself
// where it needs new states. The confirmed product and the side lock are shared by the product
// hand-over, the derived prices and the Bull & Bear market price. The clearing methods take care
// to read ticks and the product before resetting them.
constexpr int32_t kBulkStopMarketItem = 3;

// Dates of validity start from yesterday and show today.
void ResetBulkValidityDate(QDateEdit* date)
{
    // Read once, so that a call running across midnight cannot base the minimum and the shown date
    // on different days. The minimum is set again on each reset and so moves along while the
    // window stays open.
    const QDate today = QDate::currentDate();
    date->setMinimumDate(today.addDays(-1));
    date->setDate(today);
}

void EnableBulkControls(std::initializer_list<QWidget*> controls, bool on)
{
    for (QWidget* control : controls)
        control->setEnabled(on);
}

// Disabled as well as hidden: in Qt the children of a disabled panel report isEnabled() as false,
// and code here tests isEnabled() before it writes to a field.
void ShowBulkPanel(QWidget* panel, bool on)
{
    panel->setEnabled(on);
    panel->setVisible(on);
}

// A list moved without running its change handler.
void SetBulkItem(QComboBox* list, int index)
{
    // Blocking the signals keeps UpdateControls from running in the middle of a reset. An index
    // the list does not have leaves nothing selected: index 1 in a list of one item becomes -1.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(list->count() > index ? index : -1);
}

// Item 0 gives 'B', item 1 gives 'S', and no selection (-1) gives 0, which callers must accept as
// "no side chosen yet".
char BulkSideOf(const TSideRadios* radios)
{
    const int32_t item = radios->ItemIndex();
    return item == 0 ? 'B' : item == 1 ? 'S' : 0;
}

// Writes only a changed text, because setText moves the cursor to the end and drops the undo
// history even when the text is the same.
void SetBulkText(QLineEdit* edit, const std::string& text)
{
    if (edit->text().toStdString() != text)
        edit->setText(FromUtf8(text));
}

} // namespace

// Takes a fresh snapshot of ticks, lists and rights each time, so it can be called after any
// change and needs no memory of the last state. The order value is worked out last, once the rules
// have emptied or filled the price box.
void TfrmBulkOrderBox::UpdateControls()
{
    TBulkControlInput in;
    // Judged by the text in the box, not by product_, so the fields react while a code is still
    // being typed and before it is applied.
    in.product = !txtProdCode->text().isEmpty();
    in.condition = SelectedCondition();
    in.conditionItems = cboCond->count();
    in.validity = cboValidType->currentIndex();
    in.stopItem = cboStopOrder->currentIndex();
    in.groupText = !cboAccGroup->currentText().isEmpty();
    in.lockGroup = chkLockAccNo->isChecked();
    in.lockProduct = chkLockId->isChecked();
    in.stop = chkStopOrder->isChecked();
    in.auction = chkAuctionOrder->isChecked();
    in.market = chkMarketOrder->isChecked();
    in.inactive = chkInactive->isChecked();
    in.bbMarket = chkBBMarket->isChecked();
    in.trailStop = chkTrailStop->isChecked();
    in.stopTol = chkStopTol->isChecked();
    in.stopGtd = chkStopGTD->isChecked();
    in.dealer = HasRight(Right::Administrator);
    in.stopMarketRight = HasRight(Right::StopMarket);
    in.marketOrders = HasRight(Right::MarketOrder) || HasRight(Right::StopMarket);
    in.tPlus1Right = HasRight(Right::TPlus1);
    in.restrictedAccount = AccessedAsAE;
    ApplyControlStates(BulkControlStates(in));
    UpdateOrderValue();
}

// Applies the computed states without starting another round: setChecked does not emit clicked,
// and the stop list moves with its signals blocked. Connecting these boxes to toggled instead
// would make UpdateControls call itself from here.
void TfrmBulkOrderBox::ApplyControlStates(const TBulkControls& c)
{
    if (c.untickStop)
        chkStopOrder->setChecked(false);
    if (c.untickAuction)
        chkAuctionOrder->setChecked(false);
    if (c.untickMarket)
        chkMarketOrder->setChecked(false);
    if (c.untickInactive)
        chkInactive->setChecked(false);
    if (c.EmptyPrice())
        txtPrice->clear();
    if (c.resetStop) {
        SetBulkItem(cboStopOrder, 0);
        txtStopPrice->clear();
    }

    pnlAccNo->setEnabled(c.groupPanel);
    chkLockAccNo->setEnabled(c.groupLock);
    chkLockAccNo->setVisible(c.groupLockVisible);
    EnableBulkControls({btnAddGroup, btnDelGroup}, c.groupButtons);
    cboAccGroup->setEnabled(c.groupBox);
    Paint(cboAccGroup, QPalette::Base, ToQColor(c.groupGrey ? clSilver : clWindow));
    EnableBulkControls({chkLockId, txtProdCode, lblProdCode}, true);
    // Read-only rather than disabled when the rules lock it, so the code can still be selected and
    // copied. The box itself stays enabled in every state.
    txtProdCode->setReadOnly(c.productReadOnly);
    Paint(txtProdCode, QPalette::Base, ToQColor(c.productGrey ? clSilver : clWindow));

    EnableBulkControls({cboCond, lblCond, txtQty, lblQty, btnQtyUp, btnQtyDown, btnMaxQty, btnBuy, btnSell},
                       c.entry);
    EnableBulkControls({txtRef, lblRef}, false);
    txtRef->clear();
    cboCond->setVisible(c.conditionVisible);
    lblCond->setVisible(c.conditionVisible);

    ShowBulkPanel(pnlGeneral, c.Page(TBulkPage::General));
    ShowBulkPanel(pnlStopOrder, c.Page(TBulkPage::Stop));
    ShowBulkPanel(pnlTimeOrder, c.Page(TBulkPage::Time));
    // The High/Low page is made of two panels, which must be switched together.
    ShowBulkPanel(pnlHighLow, c.Page(TBulkPage::HighLow));
    ShowBulkPanel(pnlBBMarket, c.Page(TBulkPage::HighLow));
    ShowBulkPanel(pnlOCO, c.Page(TBulkPage::Oco));
    ShowBulkPanel(pnlStock, c.Page(TBulkPage::Stock));
    ShowBulkPanel(pnlStockTrade, c.Page(TBulkPage::StockTrade));
    ShowBulkPanel(pnlIceberg, c.Page(TBulkPage::Iceberg));
    ShowBulkPanel(pnlBookTrade, c.Page(TBulkPage::BookTrade));

    EnableBulkControls({cboValidType, lblValidType}, c.validity);
    EnableBulkControls({dtpSpecTime, lblSpecTime}, c.specDate);
    dtpSpecTime->setVisible(c.specDateVisible);
    lblSpecTime->setVisible(c.specDateVisible);
    chkStopOrder->setEnabled(c.stopTick);
    cboStopOrder->setEnabled(c.stopList);
    EnableEditWithArrows(txtStopPrice, c.stopList);
    lblStopPrice->setEnabled(c.stopList);
    chkAuctionOrder->setEnabled(c.auction);
    chkAuctionOrder->setVisible(c.auctionVisible);
    chkMarketOrder->setEnabled(c.market);
    chkMarketOrder->setVisible(c.marketVisible);
    chkInactive->setEnabled(c.inactive);
    chkInactive->setVisible(c.inactiveVisible);
    chkTPlus1->setVisible(c.tPlus1Visible);

    EnableBulkControls({rgpStopBuySell, chkTrailStop, chkStopTol, chkStopGTD, lblStopLevel}, c.stopPage);
    EnableEditWithArrows(txtStopLevel, c.stopPage);
    EnableEditWithArrows(txtTrailStep, c.trailStep);
    lblTrailStep->setEnabled(c.trailStep);
    EnableEditWithArrows(txtStopTol, c.stopTolerance);
    lblStopTol->setEnabled(c.stopTolerance);
    dtpStopSchedDate->setEnabled(c.stopGtdDate);
    EnableBulkControls({dtpSchedDate, dtpSchedTime, lblSchedDate, lblSchedTime}, c.schedule);

    EnableBulkControls({cboBBValidType, lblBBValidType}, false);
    for (QLineEdit* level : {txtProfit, txtLoss, txtLossTol})
        EnableEditWithArrows(level, c.bbLevels);
    EnableBulkControls({lblProfit, lblLoss, lblLossTol}, c.bbLevels);
    chkBBMarket->setEnabled(c.bbMarket);
    EnableEditWithArrows(txtOpenTol, c.openTolerance);
    lblOpenTol->setEnabled(c.openTolerance);
    lblOpenTol->setVisible(c.openTolerance);
    // The arrows have no members of their own and are found as tool buttons under the edit's
    // parent. Any other tool button placed in that parent would be shown and hidden with them.
    for (QToolButton* arrow : txtOpenTol->parentWidget()->findChildren<QToolButton*>())
        arrow->setVisible(c.openTolerance);

    EnableBulkControls({rgpOCOBuySell, lblOCOLevel, lblOCOTol}, c.oco);
    EnableEditWithArrows(txtOCOLevel, c.oco);
    EnableEditWithArrows(txtOCOTol, c.oco);
    EnableBulkControls({txtExecBrokerId, txtClearBrokerId, lblExecBrokerId, lblClearBrokerId}, c.brokerIds);

    EnableBulkControls({txtPrice, lblPrice, btnPriceUp, btnPriceDown}, c.price);
    EnableBulkControls({txtOrderValue, lblOrderValue}, c.orderValue);
    // Written at the end, after the price box may have been emptied above. The box then holds a
    // translated word instead of a number, so code that turns the tick off must also empty the
    // box.
    if (c.priceText == TBulkPriceText::Auction)
        txtPrice->setText(LangText(txt::Auction));
    else if (c.priceText == TBulkPriceText::Market)
        txtPrice->setText(LangText(txt::MarketOrder));
}

// Returns the entry to its starting state but leaves the condition and the group as they are. Both
// locks and Keep All are taken off too, unlike in ResetAfterSend. It does not finish with
// UpdateControls, so ConfirmProduct calls that afterwards.
void TfrmBulkOrderBox::ClearFields()
{
    chkLockAccNo->setChecked(false);
    chkLockId->setChecked(false);
    // Puts the confirmed code back, dropping a typed one that was not applied. If the text
    // differs, textChanged runs UpdateControls here, before the other fields are cleared.
    txtProdCode->setText(FromUtf8(product_));
    for (QLineEdit* field : {txtPrice, txtQty, txtStopPrice, txtRef, txtStopLevel, txtStopTol, txtTrailStep,
                             txtProfit, txtLoss, txtLossTol, txtOpenTol, txtOCOLevel, txtOCOTol, txtAECode,
                             txtExecBrokerId, txtClearBrokerId, txtVisibleQty})
        field->clear();
    for (QLabel* label : {lblOCOPrice, lblOCOTolPrice, txtOrderValue})
        label->clear();
    for (QCheckBox* box : {chkKeepAll, chkStopOrder, chkAuctionOrder, chkMarketOrder, chkInactive, chkStopTol,
                           chkTrailStop, chkStopGTD, chkBBMarket})
        box->setChecked(false);
    SetBulkItem(cboValidType, 0);
    SetBulkItem(cboStopOrder, 0);
    SetBulkItem(cboBBValidType, 0);
    for (QDateEdit* date : {dtpSpecTime, dtpStopSchedDate, dtpSchedDate})
        ResetBulkValidityDate(date);
    dtpSchedTime->setTime(QTime::currentTime());
    ClearSideLock();
    if (HasRight(Right::Securities)) {
        for (QComboBox* list : {cboOrderType, cboOrigin, cboHedge})
            SetBulkItem(list, 0);
        SetBulkItem(cboShortSell, 1);
        chkAllNothing->setChecked(false);
    }
    if (HasRight(Right::ManualTrade)) {
        SetBulkItem(cboTradeInd, 0);
        txtBrokerNo->clear();
        txtShortCode->clear();
    }
}

// Keep All leaves everything for the next order. Otherwise the options decide whether condition,
// group, product, price and quantity go too, while the stop, validity and condition page fields
// are reset in either case. The two lock ticks are respected and stay on.
void TfrmBulkOrderBox::ResetAfterSend()
{
    if (chkKeepAll->isChecked())
        return;
    if (OrderRequest.ResetAfterSend) {
        // Moving to another item runs the full condition change handler, since this list is not
        // blocked. The group is emptied only for an unlocked box, with the administrator right and
        // its own option set.
        if (cboCond->count() > 0)
            cboCond->setCurrentIndex(0);
        if (!chkLockAccNo->isChecked() && HasRight(Right::Administrator) && OrderRequest.ResetAccNoAfterSend)
            cboAccGroup->setEditText(QString());
        if (!chkLockId->isChecked())
            txtProdCode->clear();
        txtPrice->clear();
        txtQty->clear();
    }
    // A stop market order leaves nothing to send again.
    if (chkStopOrder->isChecked() && cboStopOrder->currentIndex() == kBulkStopMarketItem) {
        // Item 3 of the stop list is tested while the tick and the list still describe the order
        // just sent. After the resets below this test could not succeed.
        txtPrice->clear();
        txtQty->clear();
    }
    // AO and Market write their name into the price box; taking them off empties it, as their clicks do.
    if (chkAuctionOrder->isChecked() || chkMarketOrder->isChecked())
        txtPrice->clear();
    SetBulkItem(cboValidType, 0);
    ResetBulkValidityDate(dtpSpecTime);
    // Comes after the tests that read these ticks. Since setChecked does not emit clicked, the
    // handlers that empty the price box do not run, which is why that was done by hand above.
    for (QCheckBox* box : {chkStopOrder, chkAuctionOrder, chkMarketOrder, chkInactive, chkStopTol,
                           chkTrailStop, chkStopGTD, chkBBMarket})
        box->setChecked(false);
    SetBulkItem(cboStopOrder, 0);
    for (QLineEdit* field : {txtStopPrice, txtRef, txtStopLevel, txtTrailStep, txtProfit, txtLoss, txtLossTol,
                             txtOpenTol, txtOCOLevel, txtOCOTol, txtVisibleQty, txtBrokerNo, txtShortCode})
        field->clear();
    txtStopTol->setText(QStringLiteral("0"));
    dtpSchedDate->setDate(QDate::currentDate());
    dtpSchedTime->setTime(QTime::currentTime());
    dtpStopSchedDate->setDate(QDate::currentDate());
    SetBulkItem(cboBBValidType, 0);
    for (QLabel* label : {lblOCOPrice, lblOCOTolPrice, txtOrderValue})
        label->clear();
    ClearSideLock();
    SetBulkItem(cboTradeInd, 0);
}

// Only an enabled radio group loses its mark; a disabled one keeps it. Call this before
// UpdateControls disables the page being left, or its old side would still be marked when the page
// comes back.
void TfrmBulkOrderBox::ClearSideLock()
{
    sideLock_ = 0;
    for (TSideRadios* radios : {rgpStopBuySell, rgpOCOBuySell})
        if (radios->isEnabled())
            radios->SetItemIndex(-1);
}

// The side is stored before the display and the derived prices are refreshed, so both work from
// the new choice.
void TfrmBulkOrderBox::SetSideLock(char side)
{
    sideLock_ = side;
    ShowSideLock();
    UpdateDerivedPrices(false);
}

void TfrmBulkOrderBox::UnlockSide()
{
    ClearSideLock();
    ShowSideLock();
    UpdateDerivedPrices(false);
}

// Enter in the product box: the product confirmed and the entry started afresh.
void TfrmBulkOrderBox::ConfirmProduct()
{
    // The typed code must be applied first, because ClearFields rewrites the box from product_ and
    // would otherwise throw the typing away. The second UpdateControls is needed as ClearFields
    // changes ticks and lists silently.
    ApplyTypedProduct();
    UpdateControls();
    txtPrice->clear();
    txtQty->clear();
    ClearFields();
    UpdateControls();
    ShowSideLock();
    HandOnFromProduct();
}

void TfrmBulkOrderBox::PickPrice(const std::string& code, int32_t price, int32_t qty, char side)
{
    SetProductPrice(code, price, qty, side);
}

// Ignores an unknown product, one of type 0, and any product other than the current one while the
// product lock is on. Quantity and price go only into boxes that are enabled, so a box closed by
// the rules keeps its text.
void TfrmBulkOrderBox::SetProductPrice(const std::string& code, int32_t price, int32_t quantity, char side)
{
    const TProduct* product = FindProduct(qm::wm::ProductCode(code.c_str()).code);
    if ((chkLockId->isChecked() && code != product_) || product == nullptr || product->ProductType == 0)
        return;
    // Kept before SetProduct, so the test below can tell a new product from a repeated click on
    // the same one. Only a new product resets validity and stop type, and not under Keep All.
    const std::string before = product_;
    // A changed text runs UpdateControls at once through textChanged, so the isEnabled() tests
    // below already reflect a filled product box.
    txtProdCode->setText(FromUtf8(code));
    SetProduct(code);
    if (txtQty->isEnabled())
        FillHandedQty(*product, quantity);
    if (txtPrice->isEnabled())
        FillHandedPrice(*product, price, side);
    chkStopOrder->setChecked(false);
    chkInactive->setChecked(false);
    if (code != before && !chkKeepAll->isChecked()) {
        SetBulkItem(cboValidType, 0);
        SetBulkItem(cboStopOrder, 0);
        txtStopPrice->clear();
    }
    UpdateControls();
}

// The handed quantity, or the snap quantity without one, within MaxQty lots.
void TfrmBulkOrderBox::FillHandedQty(const TProduct& product, int32_t quantity)
{
    // Computed in 64 bits so that lots times lot size cannot overflow. With a lot of 400, MaxQty
    // 10 and a handed 6000, the limit is 4000 and 4000 is shown; with nothing handed and
    // MaxSnapQty 5 it is 2000. A MaxQty of 0 means no limit.
    const int64_t lot = GetLotSize(product.ProductCode);
    const int64_t limit = int64_t{OrderRequest.MaxQty} * lot;
    int64_t qty = quantity > 0 ? quantity : int64_t{OrderRequest.MaxSnapQty} * lot;
    if (OrderRequest.MaxQty != 0 && qty > limit)
        qty = limit;
    if (quantity > 0 || qty != 0)
        txtQty->setText(FromUtf8(ScaledQtyStr(qty, GetTradeClassMultiplier(product))));
    else
        txtQty->clear();
}

void TfrmBulkOrderBox::FillHandedPrice(const TProduct& product, int32_t price, char side)
{
    const auto format = [&product](int32_t value) {
        return FromUtf8(FormatPrice(value, product.Decimals, GetProductTick(product)));
    };
    // The two extreme int32 values stand for an auction price, not a number, and must never reach
    // the formatter.
    const bool auction = price == INT32_MAX || price == INT32_MIN;
    constexpr uint8_t kSpreadType = 3;
    int32_t fallback = 0;
    const bool found = GetDefaultOrderPrice(product.ProductCode, side, &fallback, 0) == 0;
    // On this page the handed price becomes the stop level and the limit price is left alone. A
    // zero or auction price, or any price of a spread, is replaced by the default order price;
    // without a usable default the level is emptied.
    if (SelectedCondition() == ocEnhancedStop) {
        if (price != 0 && !auction && product.ProductType != kSpreadType)
            txtStopLevel->setText(format(price));
        else if (found && fallback != 0)
            txtStopLevel->setText(format(fallback));
        else
            txtStopLevel->clear();
        return;
    }
    if (price == 0) {
        // Zero is a real price for a spread, so a default of 0 is shown for one, while for other
        // products it counts as no price and empties the box.
        if (found && (fallback != 0 || product.ProductType == kSpreadType))
            txtPrice->setText(format(fallback));
        else
            txtPrice->clear();
    } else if (auction) {
        chkAuctionOrder->setChecked(true);
        txtPrice->clear();
    } else {
        chkAuctionOrder->setChecked(false);
        txtPrice->setText(format(price));
    }
}

// Returns at once for conditions other than Enhanced Stop and OCO, so handlers may call it without
// checking. It works from the confirmed product, not the typed text. priceEdited matters only to
// the stop page, where both price and tolerance can be written back. Writing them does not emit
// editingFinished, so it does not call itself.
void TfrmBulkOrderBox::UpdateDerivedPrices(bool priceEdited)
{
    const int32_t code = SelectedCondition();
    const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    if ((code != ocEnhancedStop && code != ocOco) || product == nullptr)
        return;
    TBulkPriceFields f{txtPrice->text().toStdString(),      txtStopLevel->text().toStdString(),
                       txtStopTol->text().toStdString(),    txtOCOLevel->text().toStdString(),
                       txtOCOTol->text().toStdString(),     lblOCOPrice->text().toStdString(),
                       lblOCOTolPrice->text().toStdString()};
    const TBulkPriceFormat format{product->Decimals, GetProductTick(*product)};
    if (code == ocEnhancedStop) {
        DeriveBulkStopPrice(f, BulkSideOf(rgpStopBuySell), chkStopTol->isChecked(), priceEdited, format);
        SetBulkText(txtPrice, f.price);
        SetBulkText(txtStopTol, f.stopTol);
    } else {
        DeriveBulkOcoPrices(f, BulkSideOf(rgpOCOBuySell), format);
        lblOCOPrice->setText(FromUtf8(f.ocoPrice));
        lblOCOTolPrice->setText(FromUtf8(f.ocoTolPrice));
    }
}

void TfrmBulkOrderBox::RefreshBullBearPrice()
{
    if (SelectedCondition() != ocBullBear || !chkBBMarket->isChecked())
        return;
    SetBullBearMarketPrice(sideLock_);
    UpdateDerivedPrices(false);
}

// Asks for the default price of the opposite side: a locked 'B' looks up 'S'. Without a side the
// box is emptied, as no market side can be chosen. If the lookup fails, the old text stays. Format
// 'g' drops trailing zeros, so 20150.50 appears as 20150.5.
void TfrmBulkOrderBox::SetBullBearMarketPrice(char side)
{
    if (!chkBBMarket->isChecked())
        return;
    if (side != 'B' && side != 'S') {
        txtPrice->clear();
        return;
    }
    // At most 16 characters, terminated.
    const std::string code = qm::wm::ProductCode(product_.c_str()).Text();
    int32_t price = 0;
    if (GetDefaultOrderPrice(code.c_str(), OppositeSide(side), &price, 0) == 0)
        txtPrice->setText(QString::number(IntToPriceForProduct(price, code.c_str()), 'g', 15));
}

void TfrmBulkOrderBox::ReformatQty()
{
    std::string qty = txtQty->text().toStdString();
    if (NormalizeQtyText(product_, qty))
        txtQty->setText(FromUtf8(qty));
}

void TfrmBulkOrderBox::StepConditionEdit(QLineEdit* edit, int32_t direction)
{
    if (!StepConditionText(edit, direction))
        return;
    if (edit == txtOpenTol)
        RefreshBullBearPrice();
    // The stop price and the trail step are not inputs of the derived prices, so stepping them
    // needs no new calculation.
    if (edit != txtStopPrice && edit != txtTrailStep)
        UpdateDerivedPrices(false);
}

void TfrmBulkOrderBox::ConnectEntryHandlers()
{
    // Stepping changes the text in code, which does not emit editingFinished, so the arrows report
    // the price as edited themselves.
    connect(btnPriceUp, &QToolButton::clicked, this, [this] {
        StepPrice(kStepUp);
        UpdateDerivedPrices(true);
    });
    connect(btnPriceDown, &QToolButton::clicked, this, [this] {
        StepPrice(kStepDown);
        UpdateDerivedPrices(true);
    });
    connect(btnQtyUp, &QToolButton::clicked, this, [this] { StepQty(kStepUp); });
    connect(btnQtyDown, &QToolButton::clicked, this, [this] { StepQty(kStepDown); });
    connect(btnMaxQty, &QPushButton::clicked, this, [this] { RunGuarded([this] { FillMaxQty(); }); });
    for (QCheckBox* box : {chkLockAccNo, chkInactive, chkStopOrder, chkTrailStop, chkStopGTD})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    connect(chkLockId, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        UpdateCaption();
    });
    connect(chkStopTol, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        UpdateDerivedPrices(false);
    });
    for (QCheckBox* box : {chkAuctionOrder, chkMarketOrder})
        connect(box, &QCheckBox::clicked, this, [this] {
            // Emptied first, because UpdateControls may then write the auction or market word into
            // the box; the other order would wipe that word out.
            txtPrice->clear();
            UpdateControls();
        });
    connect(chkBBMarket, &QCheckBox::clicked, this, [this] {
        RefreshBullBearPrice();
        UpdateControls();
    });
    for (QComboBox* list : {cboStopOrder, cboValidType})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // Picking a stop type starts its price from the limit price.
    connect(cboStopOrder, &QComboBox::activated, this, [this] {
        const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
        bool valid = false;
        const int32_t price =
            product ? ParsePriceText(txtPrice->text().toStdString(), product->Decimals, &valid) : 0;
        if (txtStopPrice->text().isEmpty() && valid && price != 0)
            txtStopPrice->setText(FromUtf8(FormatPriceForProduct(price, product->ProductCode)));
    });
    connect(cboCond, &QComboBox::currentIndexChanged, this, [this] {
        RefreshBullBearPrice();
        // Must come before UpdateControls: the page being left still has its radio group enabled
        // here, and ClearSideLock skips disabled groups.
        ClearSideLock();
        UpdateControls();
        ShowSideLock();
        UpdateDerivedPrices(false);
    });
    connect(txtProdCode, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] {
        ApplyTypedProduct();
        UpdateControls();
    });
    // For Enter, Qt emits returnPressed before editingFinished, so the full restart of the entry
    // runs first. Leaving the box by other means only applies the code and keeps the fields.
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] { ConfirmProduct(); });
    connect(txtPrice, &QLineEdit::textChanged, this, [this] { UpdateOrderValue(); });
    connect(txtQty, &QLineEdit::textChanged, this, [this] { UpdateOrderValue(); });
    connect(txtPrice, &QLineEdit::editingFinished, this, [this] { UpdateDerivedPrices(true); });
    connect(txtPrice, &QLineEdit::returnPressed, this, [this] {
        UpdateOrderValue();
        if (txtQty->isEnabled())
            txtQty->setFocus();
    });
    connect(txtQty, &QLineEdit::returnPressed, this, [this] {
        ReformatQty();
        UpdateOrderValue();
        // isVisibleTo asks whether the page is switched on within this window, whether or not the
        // window itself is on screen.
        if (pnlBookTrade->isVisibleTo(this))
            txtExecBrokerId->setFocus();
    });
    for (QLineEdit* field :
         {txtStopLevel, txtStopTol, txtProfit, txtLoss, txtLossTol, txtOCOLevel, txtOCOTol})
        connect(field, &QLineEdit::editingFinished, this, [this] { UpdateDerivedPrices(false); });
    connect(txtOpenTol, &QLineEdit::editingFinished, this, [this] {
        RefreshBullBearPrice();
        UpdateDerivedPrices(false);
    });
    connect(txtExecBrokerId, &QLineEdit::returnPressed, this, [this] { txtClearBrokerId->setFocus(); });
    // Focus moves first, so a box being left finishes its edit and derives its prices before the
    // new side is set. SetSideLock then derives them again, and the final values belong to the
    // side just picked.
    rgpStopBuySell->OnClick = [this](int32_t index) {
        txtPrice->setFocus();
        SetSideLock(index == 0 ? 'B' : 'S');
    };
    rgpOCOBuySell->OnClick = [this](int32_t index) {
        txtOCOLevel->setFocus();
        SetSideLock(index == 0 ? 'B' : 'S');
    };
}
