// The entry window's option panels of the conditions other than Normal: the
// stop conditions, OCO, bull and bear, time to send, trade booking, manual
// trade and iceberg. Each panel shows only while its condition is chosen;
// the order is built from what the shown panel holds.
#include "orders/ui/Orderentry3.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Orderchange.h"
#include "orders/Orderchangestop.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include <climits>

using namespace qm::gui;

namespace {

// Moves both the earliest allowed day and the shown day, because QDateEdit keeps its old minimum
// until told otherwise. Called on the 10th, it lets the field go back to the 9th and shows the
// 10th.
void ResetDate(QDateEdit* date)
{
    const QDate today = QDate::currentDate();
    date->setMinimumDate(today.addDays(-1));
    date->setDate(today);
}

} // namespace

// Wires the option panels so that an edit ends in RefreshPreview, which works out dependent prices
// and then asks for a What-If. The fields use editingFinished, which Qt does not emit for setText,
// so texts that the handlers write themselves do not start another round.
void TfrmOrderEntry3::ConnectConditionHandlers()
{
    rgpStopBuySell->OnClick = [this](int32_t item) {
        side_ = item == 0 ? 'B' : 'S';
        txtPrice->setFocus();
        UpdateSideButtons();
        RefreshPreview(false);
    };
    rgpOCOBuySell->OnClick = [this](int32_t item) {
        side_ = item == 0 ? 'B' : 'S';
        txtOCOLevel->setFocus();
        UpdateSideButtons();
        RefreshPreview(false);
    };
    for (QCheckBox* box : {chkTrailStop, chkStopGTD})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // The tolerance counts towards the limit price, so this box needs a new preview as well as new
    // field states; the two boxes above only open or close fields.
    connect(chkStopTol, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        RefreshPreview(false);
    });
    // The market price is fetched first, then UpdateControls opens the offset field that hangs on
    // this tick. On unticking, UpdateBBMarketPrice returns at once and the price text stays.
    connect(chkBBMarket, &QCheckBox::clicked, this, [this] {
        UpdateBBMarketPrice();
        UpdateControls();
    });
    for (QLineEdit* field :
         {txtStopLevel, txtStopTol, txtProfit, txtLoss, txtLossTol, txtOCOLevel, txtOCOTol})
        connect(field, &QLineEdit::editingFinished, this, [this] { RefreshPreview(false); });
    // UpdateBBMarketPrice does nothing while the market box is unticked, so the preview is asked
    // for here as well.
    connect(txtOpenTol, &QLineEdit::editingFinished, this, [this] {
        UpdateBBMarketPrice();
        RefreshPreview(false);
    });
    // The one handler here that passes true: a price typed for an enhanced stop gives the
    // tolerance. With false, the typed price would be overwritten by the one worked out from level
    // and tolerance.
    connect(txtPrice, &QLineEdit::editingFinished, this, [this] { RefreshPreview(true); });
}

// Shows the panel of the chosen condition and opens its inputs. The panel depends on the condition
// alone, the inputs also on a product: with OCO chosen and no product, the OCO panel is visible
// but its fields are grey.
void TfrmOrderEntry3::UpdateConditionControls(bool product, int32_t code)
{
    // The panels are switched before the controls below, since in Qt a control inside a disabled
    // panel reports isEnabled() as false, and some labels and boxes further down are set from that
    // answer.
    const auto show = [](QWidget* panel, bool on) {
        panel->setEnabled(on);
        panel->setVisible(on);
    };
    // Three conditions share the one stop panel, so its inputs are opened by this flag and not by
    // a single code.
    const bool stopPanel = code == ocHigherToSend || code == ocLowerToSend || code == ocEnhancedStop;
    show(pnlGeneral, code == ocNormal);
    show(pnlStopOrder, stopPanel);
    show(pnlTimeOrder, code == ocTimeToSend);
    show(pnlHighLow, code == ocBullBear);
    show(pnlBBMarket, code == ocBullBear);
    show(pnlOCO, code == ocOco);
    show(pnlStock, code == ocStock);
    show(pnlStockTrade, code == ocManualTrade);
    show(pnlIceberg, code == ocIceberg);
    show(pnlBookTrade, code == ocTradeBooking);

    const bool stopOn = product && stopPanel;
    for (QWidget* control :
         std::initializer_list<QWidget*>{rgpStopBuySell, chkTrailStop, chkStopTol, chkStopGTD})
        control->setEnabled(stopOn);
    // The level needs just the panel and a product; the trail step, tolerance and date each need
    // their own tick too. The labels then copy the state of their fields, so they must be set
    // after them.
    EnableEditWithArrows(txtStopLevel, stopOn);
    EnableEditWithArrows(txtTrailStep, stopOn && chkTrailStop->isChecked());
    EnableEditWithArrows(txtStopTol, stopOn && chkStopTol->isChecked());
    dtpStopSchedDate->setEnabled(stopOn && chkStopGTD->isChecked());
    lblStopLevel->setEnabled(stopOn);
    lblStopTol->setEnabled(txtStopTol->isEnabled());
    lblTrailStep->setEnabled(txtTrailStep->isEnabled());

    const bool timeOn = product && code == ocTimeToSend;
    for (QWidget* control :
         std::initializer_list<QWidget*>{dtpSchedDate, dtpSchedTime, lblSchedDate, lblSchedTime})
        control->setEnabled(timeOn);

    // The bull-and-bear validity stays at Day; only its offsets are typed.
    const bool highLowOn = product && code == ocBullBear;
    cboBBValidType->setEnabled(false);
    for (QLineEdit* field : {txtProfit, txtLoss, txtLossTol})
        EnableEditWithArrows(field, highLowOn);
    // A market price cannot go with an inactive order. When the box closes it is also unticked, so
    // that no hidden tick steers the price later; setChecked does not emit clicked, so the click
    // handler does not run here.
    chkBBMarket->setEnabled(highLowOn && !chkInactive->isChecked());
    if (!chkBBMarket->isEnabled())
        chkBBMarket->setChecked(false);
    EnableEditWithArrows(txtOpenTol, highLowOn && chkBBMarket->isChecked());
    lblOpenTol->setVisible(txtOpenTol->isEnabled());
    // Hides the widget that holds the offset field, and with it whatever else sits inside, so the
    // field cannot share a parent with controls that must stay visible.
    txtOpenTol->parentWidget()->setVisible(txtOpenTol->isEnabled());

    const bool ocoOn = product && code == ocOco;
    rgpOCOBuySell->setEnabled(ocoOn);
    EnableEditWithArrows(txtOCOLevel, ocoOn);
    EnableEditWithArrows(txtOCOTol, ocoOn);

    const bool bookOn = product && code == ocTradeBooking;
    txtExecBrokerId->setEnabled(bookOn);
    txtClearBrokerId->setEnabled(bookOn);
    const bool manualOn = product && code == ocManualTrade;
    for (QWidget* control : std::initializer_list<QWidget*>{cboTradeInd, txtBrokerNo, txtShortCode})
        control->setEnabled(manualOn);
    txtVisibleQty->setEnabled(product && code == ocIceberg);
}

// Puts the condition inputs back to their starting values. Unticking by code emits no clicked
// signal, so the fields that depend on these boxes keep their state until UpdateConditionControls
// next runs.
void TfrmOrderEntry3::ResetConditionFields()
{
    ResetDate(dtpSpecTime);
    ResetDate(dtpStopSchedDate);
    for (QLineEdit* field : {txtStopLevel, txtStopTol, txtTrailStep, txtProfit, txtLoss, txtLossTol,
                             txtOpenTol, txtOCOLevel, txtOCOTol, txtVisibleQty})
        field->clear();
    for (QCheckBox* box : {chkStopTol, chkTrailStop, chkStopGTD, chkBBMarket, chkTPlus1})
        box->setChecked(false);
    dtpSchedDate->setDate(QDate::currentDate());
    dtpSchedTime->setTime(QTime::currentTime());
    cboBBValidType->setCurrentIndex(0);
    lblOCOPrice->clear();
    lblOCOTolPrice->clear();
    if (HasRight(Right::ManualTrade)) {
        cboTradeInd->setCurrentIndex(0);
        txtBrokerNo->clear();
        txtShortCode->clear();
    }
}

// Drops what belonged to the previous product for the chosen condition. keepAll spares the manual
// trade fields alone; the stop, bull-and-bear, OCO and iceberg values are cleared either way, as
// they are typed for one product.
void TfrmOrderEntry3::ClearConditionForProduct(bool keepAll)
{
    const int32_t code = SelectedCondition();
    if (!keepAll && code == ocManualTrade) {
        // Index -1 leaves the list with no item chosen, unlike the first item that
        // ResetConditionFields picks.
        cboTradeInd->setCurrentIndex(-1);
        txtBrokerNo->clear();
        txtShortCode->clear();
    }
    if (code == ocEnhancedStop) {
        txtStopTol->setText(QStringLiteral("0"));
        txtTrailStep->clear();
    }
    if (code == ocBullBear)
        for (QLineEdit* field : {txtProfit, txtLoss, txtLossTol, txtOpenTol})
            field->clear();
    if (code == ocOco) {
        txtOCOLevel->clear();
        txtOCOTol->clear();
    }
    if (code == ocIceberg)
        txtVisibleQty->clear();
}

// Derived texts are written before the What-If is sent, so that it does not go out on the old
// ones.
void TfrmOrderEntry3::RefreshPreview(bool deriveTolerance)
{
    ApplyCondition(deriveTolerance);
    SendWhatIf();
}

// Only the enhanced stop and OCO have prices that follow from other fields; for other conditions
// the texts stay as typed. deriveTolerance matters to the enhanced stop alone.
void TfrmOrderEntry3::ApplyCondition(bool deriveTolerance)
{
    const int32_t code = SelectedCondition();
    if (code == ocEnhancedStop)
        UpdateEnhancedStopPrice(deriveTolerance);
    else if (code == ocOco)
        UpdateOCOPrices();
}

// Keeps level, tolerance and limit price of an enhanced stop in step. With deriveTolerance false,
// the price is written from the other inputs; with true, the tolerance is worked out from the
// price. The side comes from the panel's own radios, and with neither chosen the price is cleared.
void TfrmOrderEntry3::UpdateEnhancedStopPrice(bool deriveTolerance)
{
    const int32_t item = rgpStopBuySell->ItemIndex();
    if (item < 0) {
        txtPrice->clear();
        return;
    }
    const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    if (product == nullptr)
        return;
    const int32_t decimals = product->Decimals;
    const int32_t tick = GetProductTick(*product);
    const char side = item == 0 ? 'B' : 'S';
    if (!deriveTolerance) {
        TChangeValues values;
        values.entry = Values();
        txtPrice->setText(FromUtf8(ChangeStopLimitText(values, side, decimals, tick)));
        return;
    }
    // A tolerance is written only when its box is ticked and both texts are prices at the
    // product's decimals; otherwise the old text stays.
    const std::string price = txtPrice->text().toStdString();
    const std::string level = txtStopLevel->text().toStdString();
    if (!chkStopTol->isChecked() || !IsPriceText(price, decimals) || !IsPriceText(level, decimals))
        return;
    const int64_t limit = PriceTextToInt(price, decimals);
    const int64_t trigger = PriceTextToInt(level, decimals);
    // The tolerance is how far the limit lies beyond the trigger. With no decimals, a buy at 20010
    // over a level of 20000 gives 10, and so does a sell at 19990. A buy at 19990 gives -10. The
    // 64-bit difference is clamped before it is narrowed for FormatPrice.
    const int64_t tolerance = side == 'B' ? limit - trigger : trigger - limit;
    txtStopTol->setText(FromUtf8(FormatPrice(
        static_cast<int32_t>(std::clamp<int64_t>(tolerance, INT32_MIN, INT32_MAX)), decimals, tick)));
}

// Fills the price of a bull-and-bear order at the market, asking with the opposite side: a buy
// passes the sell side. Without a side or product the price is cleared; when the lookup fails or
// gives 0, the old text stays.
void TfrmOrderEntry3::UpdateBBMarketPrice()
{
    if (SelectedCondition() != ocBullBear || !chkBBMarket->isChecked())
        return;
    const TProduct* product = FindProduct(qm::wm::ProductCode(product_.c_str()).code);
    int32_t market = 0;
    if (side_ == 0 || product == nullptr)
        txtPrice->clear();
    else if (GetDefaultOrderPrice(product->ProductCode, OppositeSide(side_), &market, 0) == 0 && market != 0)
        txtPrice->setText(FromUtf8(FormatPrice(market, product->Decimals, GetProductTick(*product))));
    RefreshPreview(false);
}

// Follows up an arrow step as the field's own handler would. A new offset first refreshes the
// market price; the trail step asks for no What-If.
void TfrmOrderEntry3::StepConditionEdit(QLineEdit* edit, int32_t direction)
{
    if (!StepConditionText(edit, direction))
        return;
    if (edit == txtOpenTol)
        UpdateBBMarketPrice();
    if (edit != txtTrailStep)
        RefreshPreview(false);
}
