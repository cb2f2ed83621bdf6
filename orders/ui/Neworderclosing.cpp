// The Advance Order ticket's OCO, close-position and open/close pages: what
// their controls hold handed to their logic, their labels, their spins and
// their sends.
#include "orders/ui/Neworderentry.h"

#include "core/Codemask.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Ticketposition.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <cstdio>

using namespace qm::gui;

// Reads a line edit by object name. enabled may be null where the caller does not need the state;
// the edit itself must exist, since the pointer is used unchecked.
std::string TfrmNewOrderEntry::EditText(const char* name, bool* enabled) const
{
    const QLineEdit* edit = Named<QLineEdit>(name);
    if (enabled)
        *enabled = edit->isEnabled();
    return edit->text().toStdString();
}

void TfrmNewOrderEntry::ShowClosingSide(const char* group, const char* qtyEdit, char side,
                                        int32_t positionQty)
{
    // For a security the side follows from the position, so the radio group is locked and set
    // here: 'B' selects item 0, any other side item 1, and 0 leaves the selection alone. For other
    // products the user chooses.
    const TProduct* product = FindProduct(curProdCode_.c_str());
    const bool securities = product != nullptr && IsSecuritiesType(product->ProductType);
    auto* sides = Named<TRadioGroup>(group);
    sides->setEnabled(!securities);
    if (securities && side != 0)
        sides->SetItemIndex(side == 'B' ? 0 : 1);
    // The position's quantity is only a proposal: it goes into an empty field and does not replace
    // a typed one.
    auto* qty = Named<QLineEdit>(qtyEdit);
    if (securities && positionQty != 0 && qty->text().isEmpty())
        qty->setText(FromUtf8(ScaledQtyStr(positionQty, GetTradeClassMultiplier(*product))));
}

TMarketPrompts TfrmNewOrderEntry::PagePrompts() const
{
    // Filled member by member: the nested designated form makes GCC's
    // optimiser report the caption as maybe uninitialized.
    TMarketPrompts prompts;
    prompts.box.caption = Caption().toStdString();
    prompts.box.refusalAsPopup = false;
    prompts.popup = TicketPrompt();
    return prompts;
}

// Runs step on a copy of the edit's text and writes the result back, so the steppers below can
// work on plain strings.
void TfrmNewOrderEntry::StepEdit(const char* name, const std::function<void(std::string&)>& step)
{
    auto* edit = Named<QLineEdit>(name);
    std::string text = edit->text().toStdString();
    step(text);
    edit->setText(FromUtf8(text));
}

// Steps a level measured from the average price of the position in the current product. Without a
// position or an average price there is nothing to measure from, and the text stays as it is.
void TfrmNewOrderEntry::StepFromAverage(const char* name, int32_t direction)
{
    char key[kCodeSize];
    qm::CopyCode(key, curProdCode_.c_str());
    const TTicketPosition position = TicketPosition(key);
    if (position.netQty == 0 || position.avgPrice == kNoAveragePrice)
        return;
    StepEdit(name, [&](std::string& text) {
        StepPriceEditFrom(text, PriceToIntForProduct(position.avgPrice, curProdCode_.c_str()),
                          position.netQty < 0, direction, curProdCode_.c_str(), 0, INT32_MAX);
    });
}

void TfrmNewOrderEntry::StepOcoLevel(const char* name, int32_t direction)
{
    // The selected mode decides what the level means: a level stepped from the average price, a
    // plain whole number, or a price stepped by the product's own rules.
    switch (Named<TRadioGroup>("rgpSelectPoint1")->ItemIndex()) {
    case kStopModeTicks:
        StepFromAverage(name, direction);
        break;
    case kStopModeValue:
        StepEdit(name, [&](std::string& text) {
            // Text that is not a whole number counts as 0, so an empty field becomes 1 on a step
            // up and -1 on a step down, and 12 stepped up becomes 13.
            const int64_t value = IsIntegerText(text) ? std::strtoll(text.c_str(), nullptr, 10) : 0;
            text = std::to_string(value + (direction == kStepUp ? 1 : -1));
        });
        break;
    default:
        StepEdit(name, [&](std::string& text) { SpinPriceEdit(text, direction, curProdCode_.c_str(), 0); });
        break;
    }
}

void TfrmNewOrderEntry::StepFromOpen(const char* name, int32_t minimum, int32_t direction)
{
    const TProduct* product = FindProduct(curProdCode_.c_str());
    if (product == nullptr)
        return;
    // The open price, or with "Mkt" the product's buy price; none: no step.
    int32_t base = 0;
    if (Named<QCheckBox>("chkMarketTrailPrice")->isChecked()) {
        if (GetDefaultOrderPrice(product->ProductCode, 'B', &base, 0) != 0)
            return;
    } else {
        base = TicketPriceOf(Named<QLineEdit>("txtOpenPrice")->text().toStdString(), product->Decimals);
    }
    StepEdit(name, [&](std::string& text) {
        // StepFromAverage passes here whether the position is short; this page passes false, so
        // the step is the same for either side. The caller sets the lowest value allowed.
        StepPriceEditFrom(text, base, false, direction, curProdCode_.c_str(), minimum, INT32_MAX);
    });
}

// Covers the stop, OCO and close-position pages; the open/close page is refreshed by its own
// methods, UpdateOpenCloseLabels and UpdateOpenTrailLabels.
void TfrmNewOrderEntry::RefreshPageLabels()
{
    UpdateStopLabel();
    UpdateOcoLabel();
    UpdateClosePosLabel();
}

// --- OCO page ---------------------------------------------------------------------------

void TfrmNewOrderEntry::ShowStopTip()
{
    Named<QLabel>("lblTips1")->setText(FromUtf8(ModeTip(Named<TRadioGroup>("rgpSelectPoint")->ItemIndex())));
}

void TfrmNewOrderEntry::ShowOcoTip()
{
    Named<QLabel>("lblTips2")->setText(FromUtf8(ModeTip(Named<TRadioGroup>("rgpSelectPoint1")->ItemIndex())));
}

// Reads the inputs that closing pages have in common; the caller names the controls and adds its
// own fields afterwards.
void TfrmNewOrderEntry::ReadClosingInput(const TClosingPageNames& names, TClosingOrderInput& in) const
{
    in.accNo = cboAccNo->currentText().toStdString();
    in.curProdCode = curProdCode_;
    const auto* mode = Named<TRadioGroup>(names.mode);
    // isVisibleTo(this) ignores whether the ticket itself is on screen, but is false when the
    // group or a parent inside the ticket is hidden. A hidden mode choice therefore counts as
    // disabled.
    in.modeEnabled = mode->isVisibleTo(this) && mode->isEnabled();
    in.mode = mode->ItemIndex();
    in.tolerance = EditText(names.tolerance, &in.toleranceEnabled);
    in.sideIndex = Named<TRadioGroup>(names.side)->ItemIndex();
    in.qty = EditText(names.qty, nullptr);
    const auto* tPlus1 = Named<QCheckBox>(names.tPlus1);
    // A hidden T+1 box counts as off even if it is still ticked.
    in.tPlus1 = tPlus1->isVisibleTo(this) && tPlus1->isChecked();
}

TOcoOrderInput TfrmNewOrderEntry::OcoInput() const
{
    TOcoOrderInput in;
    // The names are matched by position, so they must follow the field order of TClosingPageNames,
    // or a value would be read from the wrong control.
    ReadClosingInput({"rgpSelectPoint1", "txtLossTol", "rgpBuySell1", "txtQty3", "chkOcoTPlus1"}, in);
    in.profit = EditText("txtProfit", &in.profitEnabled);
    in.loss = EditText("txtLoss", &in.lossEnabled);
    return in;
}

void TfrmNewOrderEntry::UpdateOcoLabel()
{
    // The text, the side, the proposed quantity and the button's colour come from one result, so
    // they agree with each other.
    const TOcoLabel label = OcoLabel(OcoInput());
    Named<QLabel>("lblOcoValue")->setText(FromUtf8(label.text));
    ShowClosingSide("rgpBuySell1", "txtQty3", label.side, label.positionQty);
    PaintConfirmButton(Named<QPushButton>("btnOcoConfirm"), label.side);
}

void TfrmNewOrderEntry::SendOcoOrder()
{
    // A code that was typed but not yet applied is applied first, because OcoInput takes the
    // product from curProdCode_. The other two sends on these pages do the same.
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    // The :: is needed because the member of the same name hides the free function. Unless the
    // order is sent, the method leaves here and the entries stay for the user to correct.
    if (::SendOcoOrder(PagePrompts(), OcoInput()) != TTicketSend::Sent)
        return;
    MoveFocusAfterSend(Named<QLineEdit>("txtQty3"));
    ResetAfterSend();
}

// --- Close-position page -----------------------------------------------------------------

TClosePosInput TfrmNewOrderEntry::ClosePosInput() const
{
    TClosePosInput in;
    in.accNo = cboAccNo->currentText().toStdString();
    in.typedCode = txtProdCode->text().toStdString();
    in.curProdCode = curProdCode_;
    in.page = orderPage_;
    const auto* price = Named<QLineEdit>("txtPrice1");
    in.priceEnabled = price->isEnabled();
    in.price = price->text().toStdString();
    // The box and the edit's enabled state are passed on separately here, whereas OpenCloseInput
    // joins them into one flag.
    in.trailChecked = Named<QCheckBox>("chkTrailPrice")->isChecked();
    const auto* trail = Named<QLineEdit>("txtTrailPrice");
    in.trailEnabled = trail->isEnabled();
    in.trail = trail->text().toStdString();
    in.qty = Named<QLineEdit>("txtQty4")->text().toStdString();
    const auto* validity = Named<QComboBox>("cboValidType1");
    in.validEnabled = validity->isEnabled();
    in.validIndex = validity->currentIndex();
    const auto* tPlus1 = Named<QCheckBox>("chkCloseTPlus1");
    in.tPlus1 = tPlus1->isVisibleTo(this) && tPlus1->isChecked();
    return in;
}

void TfrmNewOrderEntry::UpdateClosePosLabel()
{
    const TClosePosLabel label = ClosePosLabel(ClosePosInput());
    // With keep set, both the label and the button's colour stay as they were.
    if (label.keep)
        return;
    Named<QLabel>("lblClosePosValue")->setText(FromUtf8(label.text));
    PaintConfirmButton(Named<QPushButton>("btnCloseConfirm"), label.side);
}

void TfrmNewOrderEntry::SendClosePosOrder()
{
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    if (::SendClosePosOrder(TicketPrompt(), ClosePosInput()) != TTicketSend::Sent)
        return;
    MoveFocusAfterSend(Named<QLineEdit>("txtQty4"));
    ResetAfterSend();
}

// --- Open/close page -----------------------------------------------------------------------

void TfrmNewOrderEntry::UpdateOpenCloseLabels()
{
    // With no type selected the captions are left alone, but the colours and send buttons are
    // still updated at the end.
    const int32_t type = Named<QComboBox>("cboOpenCloseType")->currentIndex();
    if (type >= 0) {
        // Types up to ccProfitPoints are entered in points and the later ones as prices, so this
        // relies on the order of the enumeration. Points hide the side radio buttons; the buy and
        // sell price labels need points and the "Mkt" box together.
        const bool points = type <= ccProfitPoints;
        for (const char* name : {"rbtBuy", "rbtSell"}) {
            Control(name)->setVisible(!points);
            Named<QRadioButton>(name)->setChecked(false);
        }
        const bool market = Named<QCheckBox>("chkMarketTrailPrice")->isChecked();
        for (const char* name : {"lblBuy1", "lblSell1"})
            Control(name)->setVisible(points && market);
        const char* unit = GetLangText(points ? txt::PtsUnit : txt::PrcUnit);
        const auto caption = [unit](TextId text) {
            // Each part is cut to 50 bytes, so the longest caption takes 50 + 1 + 50 + 1 bytes and
            // its terminator, 103 in all, and fits the buffer.
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, "%.50s(%.50s)", GetLangText(text), unit);
            return FromUtf8(buffer);
        };
        Named<QLabel>("lblStopLoss")->setText(caption(txt::Loss));
        Named<QLabel>("lblLoss1")->setText(caption(txt::Loss));
        Named<QLabel>("lblProfit1")->setText(caption(txt::Profit));
    }
    ApplyOpenCloseSide();
}

void TfrmNewOrderEntry::ApplyOpenCloseSide()
{
    const bool buy = Named<QRadioButton>("rbtBuy")->isChecked();
    const bool sell = Named<QRadioButton>("rbtSell")->isChecked();
    // A chosen side hides the other side's send button; with neither chosen both stay available
    // and the fields keep the plain window colour.
    Control("btnSell1")->setVisible(!buy);
    Control("btnBuy1")->setVisible(!sell);
    const TColor open = buy ? DesktopColors.buyBackground : sell ? DesktopColors.sellBackground : clWindow;
    // The exits trade against the opening order, so their fields take the opposite colour: opening
    // with a buy paints the stop and profit fields as sells.
    const TColor exit = buy ? DesktopColors.sellBackground : sell ? DesktopColors.buyBackground : clWindow;
    for (const char* name : {"txtOpenPrice", "txtQty5"})
        Paint(Control(name), QPalette::Base, ToQColor(open));
    for (const char* name :
         {"txtStopLoss", "txtStopLossTol", "txtTrailStop", "txtProfit1", "txtLoss1", "txtLossTol1"})
        Paint(Control(name), QPalette::Base, ToQColor(exit));
}

void TfrmNewOrderEntry::UpdateOpenTrailLabels()
{
    const struct {
        const char* label;
        TextId text;
        char side;
    } sides[] = {{"lblBuy1", txt::HitBuy, 'B'}, {"lblSell1", txt::HitSell, 'S'}};
    const TProduct* product = FindProduct(curProdCode_.c_str());
    // The null test must come before the product is read; the loop below relies on priced for the
    // same protection.
    const bool priced = Named<QCheckBox>("chkMarketTrailPrice")->isChecked() && product != nullptr &&
                        IsTradeClassEnabled(product->InstrumentCode, product->ProductType);
    for (const auto& side : sides) {
        // Starts with the plain wording and replaces it with a price only if the box is ticked,
        // the ticks can be read and MarketOrderPrice returns 0. A failure on one side does not
        // affect the other.
        std::string text = GetLangText(side.text);
        std::string ticksText = Named<QLineEdit>("txtMarketTrailPrice")->text().toStdString();
        int32_t ticks = 0;
        int32_t price = 0;
        if (priced && ReadTickText(ticksText, "", &ticks) &&
            MarketOrderPrice(*product, side.side, kMarketHit, ticks, &price) == 0)
            text = FormatPrice(price, product->Decimals, GetProductTick(*product));
        Named<QLabel>(side.label)->setText(FromUtf8(text));
    }
}

TOpenCloseInput TfrmNewOrderEntry::OpenCloseInput() const
{
    TOpenCloseInput in;
    in.accNo = cboAccNo->currentText().toStdString();
    in.typedCode = txtProdCode->text().toStdString();
    in.curProdCode = curProdCode_;
    in.closeType = Named<QComboBox>("cboOpenCloseType")->currentIndex();
    // A box that is ticked but disabled counts as off.
    const auto on = [this](const char* name) {
        const auto* box = Named<QCheckBox>(name);
        return box->isEnabled() && box->isChecked();
    };
    in.openPrice = EditText("txtOpenPrice", &in.openPriceEnabled);
    in.marketTicks = EditText("txtMarketTrailPrice", &in.marketEnabled);
    // EditText has just stored whether the edit is enabled; the box is combined with that
    // afterwards, so the order of these two lines matters. trailEnabled is built the same way.
    in.marketEnabled = in.marketEnabled && Named<QCheckBox>("chkMarketTrailPrice")->isChecked();
    in.qty = EditText("txtQty5", nullptr);
    in.triggerOn = on("chkStopOrder1");
    in.triggerIndex = Named<QComboBox>("cboStopOrder1")->currentIndex();
    in.triggerPrice = EditText("txtStopPrice1", nullptr);
    // 0 is buy, 1 is sell and -1 means that neither radio button is chosen.
    in.sideIndex = Named<QRadioButton>("rbtBuy")->isChecked()    ? 0
                   : Named<QRadioButton>("rbtSell")->isChecked() ? 1
                                                                 : -1;
    in.profit = EditText("txtProfit1", &in.profitEnabled);
    in.loss = EditText("txtLoss1", &in.lossEnabled);
    in.lossTol = EditText("txtLossTol1", &in.lossTolEnabled);
    in.stopLoss = EditText("txtStopLoss", &in.stopLossEnabled);
    in.stopLossTol = EditText("txtStopLossTol", &in.stopLossTolEnabled);
    in.trailStep = EditText("txtTrailStop", &in.trailEnabled);
    in.trailEnabled = in.trailEnabled && Named<QCheckBox>("chkTrailStopTol")->isChecked();
    in.closeTimeOn = on("chkTimeToPos");
    const QDate date = Named<QDateEdit>("dtDate")->date();
    const QTime time = Named<QTimeEdit>("dtTime")->time();
    in.closeDate = {static_cast<uint16_t>(date.year()), static_cast<uint16_t>(date.month()),
                    static_cast<uint16_t>(date.day())};
    // The seconds are dropped, so a control holding 15:45:30 gives a closing time of 15:45:00.
    in.closeTime = {static_cast<uint16_t>(time.hour()), static_cast<uint16_t>(time.minute()), 0};
    in.inactive = Named<QCheckBox>("chkInactive1")->isChecked();
    const auto* tPlus1 = Named<QCheckBox>("chkOpClTPlus1");
    in.tPlus1 = tPlus1->isVisibleTo(this) && tPlus1->isChecked();
    return in;
}

// side is passed separately from the input's sideIndex, which is -1 when no radio button is
// chosen.
void TfrmNewOrderEntry::SendOpenCloseOrder(char side)
{
    if (!IsTabProductCurrent())
        ApplyTypedProduct();
    if (::SendOpenCloseOrder(TicketPrompt(), OpenCloseInput(), side) != TTicketSend::Sent)
        return;
    MoveFocusAfterSend(Named<QLineEdit>("txtQty5"));
    ResetAfterSend();
}
