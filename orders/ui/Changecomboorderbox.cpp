/*
 * Runs a modal dialog that shows one combo order, lets the user edit its price, quantity and close
 * values, and sends a change or a delete. The order itself lives in change_, which also calls back
 * through the TOrderChangeView overrides at the end. Values move in a circle: LoadComboOrder fills
 * the controls, Values reads them back into a TComboValues, the combo helpers decide what is
 * enabled or computed, and ApplyComboStates writes the outcome to the controls. change_ must have
 * taken the order before the captions, fields or values are built, since they read
 * change_.Order().
 */
#include "orders/ui/Changecomboorderbox.h"

#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/ui/Formlayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>

namespace {

using qm::gui::FromUtf8;
using qm::gui::LangText;

// An edit built with arrows goes on and off together with its arrows, and its label follows, so
// the three never disagree.
void EnableField(QLineEdit* edit, QLabel* label, bool on)
{
    EnableEditWithArrows(edit, on);
    label->setEnabled(on);
}

// Writes one field of a computed TComboValues back to its edit. The text is set even when the
// field is disabled, so a greyed field still shows its value.
void ShowField(QLineEdit* edit, const TFieldText& field, QLabel* label)
{
    edit->setText(FromUtf8(field.text));
    EnableField(edit, label, field.enabled);
}

} // namespace

// Builds the controls once, without captions: texts that depend on language or order come later
// from ApplyComboTexts and UpdateComboCaptions. Parts that are shown or hidden together sit in
// panels of their own, so ApplyComboStates can switch a panel instead of its single controls.
TfrmChangeComboOrder::TfrmChangeComboOrder(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    setObjectName(QStringLiteral("frmChangeComboOrder"));
    auto* layout = new QVBoxLayout(this);
    // The handler refers to the member pointer itself, not to a copy of its value, so it uses
    // whatever edit the member holds when an arrow is pressed. That is why step must be given
    // members and not local pointers.
    auto step = [this](QLineEdit*& edit) {
        return NewEditWithArrows(this, edit, [this, &edit](int32_t direction) { StepEdit(edit, direction); });
    };

    auto* head = new QGridLayout;
    lblAccNo = new QLabel(this);
    cboAccNo = new QComboBox(this);
    cboAccNo->setEditable(true);
    lblAccName = qm::gui::NewPlainLabel(QString(), this);
    head->addWidget(lblAccNo, 0, 0);
    head->addWidget(cboAccNo, 0, 1);
    head->addWidget(lblAccName, 0, 2);
    lblProdCode = new QLabel(this);
    txtProdCode = new QLineEdit(this);
    head->addWidget(lblProdCode, 1, 0);
    head->addWidget(txtProdCode, 1, 1);
    layout->addLayout(head);

    GroupBox7 = new QGroupBox(this);
    auto* open = new QGridLayout(GroupBox7);
    lblOpenPrice = new QLabel(GroupBox7);
    open->addWidget(lblOpenPrice, 0, 0);
    open->addWidget(step(txtOpenPrice), 0, 1);
    chkMarketTrailPrice = new QCheckBox(GroupBox7);
    lblMarketTrailPrice = new QLabel(GroupBox7);
    open->addWidget(chkMarketTrailPrice, 0, 2);
    open->addWidget(lblMarketTrailPrice, 0, 3);
    open->addWidget(step(txtMarketTrailPrice), 0, 4);
    lblQty5 = new QLabel(GroupBox7);
    open->addWidget(lblQty5, 1, 0);
    open->addWidget(step(txtQty5), 1, 1);
    chkStopOrder1 = new QCheckBox(GroupBox7);
    cboStopOrder1 = new QComboBox(GroupBox7);
    lblStopPrice1 = new QLabel(GroupBox7);
    open->addWidget(chkStopOrder1, 2, 0);
    open->addWidget(cboStopOrder1, 2, 1);
    open->addWidget(lblStopPrice1, 2, 2);
    open->addWidget(step(txtStopPrice1), 2, 3, 1, 2);
    layout->addWidget(GroupBox7);

    GroupBox6 = new QGroupBox(this);
    auto* close = new QVBoxLayout(GroupBox6);
    cboOpenCloseType = new QComboBox(GroupBox6);
    close->addWidget(cboOpenCloseType);
    pnlProfitLoss = new QWidget(GroupBox6);
    auto* profitLoss = new QGridLayout(pnlProfitLoss);
    profitLoss->setContentsMargins(0, 0, 0, 0);
    // One counter numbers labels and edits alike: profit takes columns 0 and 1, loss 2 and 3, the
    // loss tolerance 4 and 5.
    int column = 0;
    // The pairs hold addresses of members, because the loop creates the widgets and has to store
    // them in the members.
    for (auto [label, edit] : {std::pair{&lblProfit1, &txtProfit1}, std::pair{&lblLoss1, &txtLoss1},
                               std::pair{&lblLossTol1, &txtLossTol1}}) {
        *label = new QLabel(pnlProfitLoss);
        profitLoss->addWidget(*label, 0, column++);
        profitLoss->addWidget(step(*edit), 0, column++);
    }
    close->addWidget(pnlProfitLoss);
    pnlTrailLevel = new QWidget(GroupBox6);
    auto* trailLevel = new QGridLayout(pnlTrailLevel);
    trailLevel->setContentsMargins(0, 0, 0, 0);
    lblStopLoss = new QLabel(pnlTrailLevel);
    lblStopLossTol = new QLabel(pnlTrailLevel);
    trailLevel->addWidget(lblStopLoss, 0, 0);
    trailLevel->addWidget(step(txtStopLoss), 0, 1);
    trailLevel->addWidget(lblStopLossTol, 0, 2);
    trailLevel->addWidget(step(txtStopLossTol), 0, 3);
    // The trailing step is a panel inside pnlTrailLevel, so hiding the outer panel hides it as
    // well, while it can also be hidden alone.
    pnlTrailStop = new QWidget(pnlTrailLevel);
    auto* trailStop = new QHBoxLayout(pnlTrailStop);
    trailStop->setContentsMargins(0, 0, 0, 0);
    chkTrailStopTol = new QCheckBox(pnlTrailStop);
    lblTrailStop = new QLabel(pnlTrailStop);
    trailStop->addWidget(chkTrailStopTol);
    trailStop->addWidget(lblTrailStop);
    trailStop->addWidget(step(txtTrailStop));
    trailLevel->addWidget(pnlTrailStop, 1, 0, 1, 4);
    close->addWidget(pnlTrailLevel);
    auto* time = new QHBoxLayout;
    chkTimeToPos = new QCheckBox(GroupBox6);
    dtDate = new QDateEdit(GroupBox6);
    dtDate->setCalendarPopup(true);
    dtTime = new QTimeEdit(GroupBox6);
    dtTime->setDisplayFormat(QStringLiteral("HH:mm"));
    time->addWidget(chkTimeToPos);
    time->addWidget(dtDate);
    time->addWidget(dtTime);
    close->addLayout(time);
    chkInactive1 = new QCheckBox(GroupBox6);
    close->addWidget(chkInactive1);
    layout->addWidget(GroupBox6);

    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(this);
    btnDelete = new QPushButton(this);
    // Without focus the button cannot be reached with Tab or pressed with the space bar; deleting
    // takes a deliberate click.
    btnDelete->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnDelete);
    layout->addLayout(buttons);

    // Account, product, close type, trigger, trailing and the time to close
    // never change here.
    for (QWidget* fixed :
         std::initializer_list<QWidget*>{cboAccNo, txtProdCode, cboOpenCloseType, chkStopOrder1,
                                         cboStopOrder1, chkTimeToPos, chkTrailStopTol, chkInactive1})
        fixed->setEnabled(false);
    connect(btnChange, &QPushButton::clicked, this, [this] { SendComboChange(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { SendComboDelete(); });
    // The clicked signal comes from the user alone. ApplyComboStates calls setChecked on this same
    // box, and with toggled it could call itself again.
    connect(chkMarketTrailPrice, &QCheckBox::clicked, this, [this] { ApplyComboStates(); });
    // editingFinished is not raised by setText, so filling the field from code does not recompute
    // the price.
    connect(txtStopLossTol, &QLineEdit::editingFinished, this, [this] { RecalcStopPrice(); });
}

// The order of calls matters. change_ must hold the order first; the texts fill the combo boxes
// before LoadComboOrder selects an index in them; ApplyComboStates reads the loaded controls; and
// the focus is set last, because it depends on what was enabled.
int TfrmChangeComboOrder::ShowForComboOrder(const TAccOrder& order)
{
    // Any result but Shown means there is no dialog to run, and the caller gets mrNone with the
    // controls untouched.
    if (change_.ShowForOrder(order) != TChangeShow::Shown)
        return qm::gui::mrNone;
    change_.closeWhenApprovalNeeded = false;
    ClearComboFields();
    ApplyComboTexts();
    LoadComboOrder();
    ApplyComboStates();
    FocusFirstField();
    // Modal: the main poll keeps running, so the order's updates and the
    // change's reply reach the dialog while it waits for the user.
    return ShowModal();
}

// Removes what an earlier showing left behind. This counts most for the market box and its
// tolerance, which LoadComboOrder does not set: they start unchecked and empty because of this
// step.
void TfrmChangeComboOrder::ClearComboFields()
{
    cboAccNo->setCurrentText(QString());
    for (QLineEdit* edit : {txtProdCode, txtProfit1, txtLoss1, txtLossTol1, txtQty5, txtOpenPrice,
                            txtMarketTrailPrice, txtStopPrice1, txtStopLoss, txtStopLossTol, txtTrailStop})
        edit->clear();
    for (QCheckBox* box : {chkMarketTrailPrice, chkStopOrder1, chkTimeToPos, chkTrailStopTol, chkInactive1})
        box->setChecked(false);
    const QDateTime now = QDateTime::currentDateTime();
    // The earliest date follows the clock at each showing. It is set before the date itself, so
    // the new date is checked against today's limit.
    dtDate->setMinimumDate(now.date());
    dtDate->setDate(now.date());
    dtTime->setTime(now.time());
}

// Sets the captions in the current language. Some depend on the kind of order: an opening order
// has a title on both groups and calls the stop field a loss, while a closing order leaves the
// first title empty and calls that field a level.
void TfrmChangeComboOrder::ApplyComboTexts()
{
    const std::pair<QLabel*, TextId> labels[] = {
        {lblAccNo, txt::Acc},
        {lblProdCode, txt::EntryId},
        {lblOpenPrice, txt::Price},
        {lblMarketTrailPrice, txt::Toler},
        {lblQty5, txt::EntryQty},
        {lblStopPrice1, txt::StopPriceLabel},
        {lblProfit1, txt::Profit},
        {lblLoss1, txt::Loss},
        {lblLossTol1, txt::LossToler},
        {lblStopLossTol, txt::LossToler},
        {lblTrailStop, txt::ConditionStep},
    };
    for (const auto& [label, id] : labels)
        label->setText(LangText(id));
    chkMarketTrailPrice->setText(LangText(txt::ConditionMarket));
    chkStopOrder1->setText(LangText(txt::Trigger));
    chkTimeToPos->setText(LangText(txt::TimeToClose));
    chkInactive1->setText(LangText(txt::Inactive));
    // clear() drops the selection, so the index is saved and put back around the refill. On the
    // first fill the saved index is -1, which leaves nothing selected until LoadComboOrder
    // chooses. The trigger box below is treated the same way.
    const int closeType = cboOpenCloseType->currentIndex();
    cboOpenCloseType->clear();
    for (int32_t i = 0; i < ccCloseTypeCount; ++i)
        cboOpenCloseType->addItem(LangText(ComboCloseTypeTextId(i)));
    cboOpenCloseType->setCurrentIndex(closeType);
    const int trigger = cboStopOrder1->currentIndex();
    cboStopOrder1->clear();
    cboStopOrder1->addItems({LangText(txt::UpTriggerLmt), LangText(txt::DnTriggerLmt)});
    cboStopOrder1->setCurrentIndex(trigger);
    const bool opening = change_.Order().CondType == kCondOpenClose;
    GroupBox7->setTitle(opening ? LangText(txt::ComboChangeOpen) : QString());
    GroupBox6->setTitle(LangText(opening ? txt::ComboChangeCls : txt::Cond));
    lblStopLoss->setText(LangText(opening ? txt::Loss : txt::Level));
}

// Puts the order's identity into the title and its side into the colours. A side other than 'B' is
// shown as a sell.
void TfrmChangeComboOrder::UpdateComboCaptions()
{
    const TAccOrder& order = change_.Order();
    char caption[300];
    // The text is capped at 100 bytes, which leaves ample room in the 300 for the order number and
    // the separators. The product name is joined on afterwards as a QString, outside this buffer.
    std::snprintf(caption, sizeof caption, "%.100s #%d - ", GetLangText(txt::ChangeDeleteOrder),
                  order.OrderNo);
    // When the product is not found, the title falls back to the order's product code.
    const TProduct* product = FindProduct(order.ProdCode);
    SetCaption(QString::fromUtf8(caption) +
               FromUtf8(product ? qm::CodeText(product->ProductName, sizeof product->ProductName)
                                : qm::CodeText(order.ProdCode, sizeof order.ProdCode)));
    const bool buy = order.BuySell == 'B';
    const QColor background =
        qm::gui::ToQColor(buy ? DesktopColors.buyBackground : DesktopColors.sellBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    setPalette(palette);
    // A child widget paints its palette background only with this on; it is set here with the
    // palette so that the side's colour is really drawn.
    setAutoFillBackground(true);
    btnChange->setText(LangText(txt::Change) + QLatin1Char(' ') +
                       LangText(buy ? txt::BuyUpper : txt::SellUpper));
    QFont bold = btnChange->font();
    bold.setBold(true);
    btnChange->setFont(bold);
    // The palette is read back after the window's palette was set, and only the text colour is
    // replaced, so the button keeps its other colours.
    QPalette buttonPalette = btnChange->palette();
    buttonPalette.setColor(QPalette::ButtonText,
                           qm::gui::ToQColor(buy ? DesktopColors.bid : DesktopColors.ask));
    btnChange->setPalette(buttonPalette);
    btnDelete->setText(LangText(txt::Delete));
}

// Copies the order into the controls as text, check marks and indices, without deciding what is
// enabled; that is left to ApplyComboStates, which must run afterwards.
void TfrmChangeComboOrder::LoadComboOrder()
{
    const TAccOrder& order = change_.Order();
    if (ClientAcc.AccNo[0] != '\0') {
        cboAccNo->setCurrentText(FromUtf8(qm::CodeText(ClientAcc.AccNo, sizeof ClientAcc.AccNo)));
        const TAccInfo* info = ClientAcc.Info();
        lblAccName->setText(info ? FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
    }
    UpdateComboCaptions();
    const TComboValues v = ComboValuesOf(order, ClientAcc.AccNo);
    txtProdCode->setText(FromUtf8(v.prodCode));
    txtOpenPrice->setText(FromUtf8(v.openPrice.text));
    txtQty5->setText(FromUtf8(v.qty.text));
    chkStopOrder1->setChecked(v.stopOrderChecked);
    cboStopOrder1->setCurrentIndex(v.stopOrderIndex);
    txtStopPrice1->setText(FromUtf8(v.stopPrice.text));
    cboOpenCloseType->setCurrentIndex(v.closeType);
    txtProfit1->setText(FromUtf8(v.profit.text));
    txtLoss1->setText(FromUtf8(v.loss.text));
    txtLossTol1->setText(FromUtf8(v.lossTol.text));
    txtStopLoss->setText(FromUtf8(v.stopLoss.text));
    txtStopLossTol->setText(FromUtf8(v.stopLossTol.text));
    chkTrailStopTol->setChecked(v.trailChecked);
    txtTrailStop->setText(FromUtf8(v.trailStop.text));
    chkTimeToPos->setChecked(v.timeToClose);
    // Without a time to close the pickers keep the current date and time that ClearComboFields
    // gave them.
    if (v.timeToClose) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(v.closeTime);
        dtDate->setDate(at.date());
        dtTime->setTime(at.time());
    }
    chkInactive1->setChecked(v.inactive);
    // The box appears only for an inactive order; for others it stays hidden and unchecked.
    chkInactive1->setVisible(v.inactive);
}

// Starts from the order's own values and then overwrites those that have a control. What has none,
// such as the kind that StepEdit tests, therefore still comes from the order.
TComboValues TfrmChangeComboOrder::Values() const
{
    TComboValues v = ComboValuesOf(change_.Order(), ClientAcc.AccNo);
    v.accNo = cboAccNo->currentText().toStdString();
    v.prodCode = txtProdCode->text().toStdString();
    v.openPrice = FieldOf(txtOpenPrice);
    v.qty = FieldOf(txtQty5);
    v.marketEnabled = chkMarketTrailPrice->isEnabled();
    v.marketChecked = chkMarketTrailPrice->isChecked();
    v.marketTol = FieldOf(txtMarketTrailPrice);
    v.stopOrderChecked = chkStopOrder1->isChecked();
    v.stopOrderIndex = cboStopOrder1->currentIndex();
    v.stopPrice = FieldOf(txtStopPrice1);
    v.closeType = cboOpenCloseType->currentIndex();
    v.profit = FieldOf(txtProfit1);
    v.loss = FieldOf(txtLoss1);
    v.lossTol = FieldOf(txtLossTol1);
    v.stopLoss = FieldOf(txtStopLoss);
    v.stopLossTol = FieldOf(txtStopLossTol);
    v.trailChecked = chkTrailStopTol->isChecked();
    v.trailStop = FieldOf(txtTrailStop);
    v.timeToClose = chkTimeToPos->isChecked();
    // Seconds are dropped, because the picker shows hours and minutes only: a time held as
    // 14:35:47 is sent as 14:35:00.
    v.closeTime =
        QDateTime(dtDate->date(), QTime(dtTime->time().hour(), dtTime->time().minute())).toSecsSinceEpoch();
    v.inactive = chkInactive1->isChecked();
    return v;
}

// Reads the controls, lets ApplyComboFieldStates settle texts, enabled flags and panels in v, and
// writes v back. It must be repeated when an input to those rules changes, as the market box does
// on a click.
void TfrmChangeComboOrder::ApplyComboStates()
{
    TComboValues v = Values();
    const bool editable = ComboEditable(v);
    const TComboPanels panels = ApplyComboFieldStates(v, editable);
    // These labels belong to the fixed account and product fields, so they stay grey even for an
    // editable order.
    lblAccNo->setEnabled(false);
    lblAccName->setEnabled(false);
    lblProdCode->setEnabled(false);
    // An order that is not editable can be neither changed nor deleted here, and its whole close
    // group is greyed.
    btnChange->setEnabled(editable);
    btnDelete->setEnabled(editable);
    GroupBox6->setEnabled(editable);
    pnlProfitLoss->setVisible(panels.profitLoss);
    pnlTrailLevel->setVisible(panels.trailLevel);
    pnlTrailStop->setVisible(panels.trailStop);
    ShowField(txtOpenPrice, v.openPrice, lblOpenPrice);
    ShowField(txtQty5, v.qty, lblQty5);
    ShowField(txtProfit1, v.profit, lblProfit1);
    ShowField(txtLoss1, v.loss, lblLoss1);
    ShowField(txtLossTol1, v.lossTol, lblLossTol1);
    ShowField(txtStopLoss, v.stopLoss, lblStopLoss);
    ShowField(txtStopLossTol, v.stopLossTol, lblStopLossTol);
    ShowField(txtTrailStop, v.trailStop, lblTrailStop);
    cboStopOrder1->setCurrentIndex(v.stopOrderIndex);
    ShowField(txtStopPrice1, v.stopPrice, lblStopPrice1);
    chkMarketTrailPrice->setEnabled(v.marketEnabled);
    chkMarketTrailPrice->setChecked(v.marketChecked);
    ShowField(txtMarketTrailPrice, v.marketTol, lblMarketTrailPrice);
    // For the two edits with arrows the parent is hidden, since it holds the arrows too; hiding
    // the edit alone would leave them on screen.
    for (QWidget* opening : std::initializer_list<QWidget*>{
             chkStopOrder1, cboStopOrder1, lblStopPrice1, txtStopPrice1->parentWidget(), chkMarketTrailPrice,
             lblMarketTrailPrice, txtMarketTrailPrice->parentWidget()})
        opening->setVisible(panels.openingOrder);
    dtDate->setEnabled(v.timeToClose);
    dtTime->setEnabled(v.timeToClose);
    // An unused time to close shows the present moment instead of a leftover value, refreshed at
    // each call.
    if (!v.timeToClose) {
        const QDateTime now = QDateTime::currentDateTime();
        dtDate->setDate(now.date());
        dtTime->setTime(now.time());
    }
}

// Replaces the order price with the one computed from the current fields. It runs when the
// stop-loss tolerance has been edited and after an arrow step on the stop loss or its tolerance.
void TfrmChangeComboOrder::RecalcStopPrice()
{
    txtOpenPrice->setText(FromUtf8(ComboStopLimitText(Values())));
}

// Prefers the price over the quantity and does nothing when both are disabled.
void TfrmChangeComboOrder::FocusFirstField()
{
    if (txtOpenPrice->isEnabled()) {
        txtOpenPrice->setFocus();
        // Selects the last two characters, so typing replaces the part of a price that changes
        // most readily: in "18250" the "50" is selected. A text of one or two characters gets no
        // selection.
        const int length = int(txtOpenPrice->text().size());
        if (length > 2)
            txtOpenPrice->setSelection(length - 2, 2);
    } else if (txtQty5->isEnabled()) {
        txtQty5->setFocus();
        txtQty5->selectAll();
    }
}

// The same edit can hold a price or a distance in points, depending on the close type, and each
// needs its own stepping. spin moves a price from a base; offset moves a distance with a lower
// limit. Both work on the local text, which is written back once at the end.
void TfrmChangeComboOrder::StepEdit(QLineEdit* edit, int32_t direction)
{
    if (!edit->isEnabled())
        return;
    const std::string code = txtProdCode->text().toStdString();
    const TComboValues v = Values();
    const bool opening = v.kind == kCondOpenClose;
    const int32_t i = v.closeType;
    std::string text = edit->text().toStdString();
    auto spin = [&](int32_t base) { SpinPriceEdit(text, direction, code.c_str(), base); };
    auto offset = [&](int32_t minimum) { StepPriceEdit(text, direction, code.c_str(), minimum, INT32_MAX); };
    if (edit == txtOpenPrice) {
        spin(0);
    } else if (edit == txtStopPrice1) {
        const TProduct* product = FindProduct(code.c_str());
        // The stop price steps from the typed order price, and from 0 when the product is unknown,
        // as its decimals are needed to read that price.
        spin(product ? PriceTextToInt(v.openPrice.text, product->Decimals) : 0);
    } else if (edit == txtQty5) {
        SpinQtyEdit(text, direction, code.c_str(), false);
    } else if (edit == txtProfit1) {
        // Profit is a price only for an opening order whose close type is ccOcoPrice or
        // ccProfitPrice; otherwise it is a distance of at least 1.
        if (opening && (i == ccOcoPrice || i == ccProfitPrice))
            spin(0);
        else
            offset(1);
    } else if (edit == txtLoss1) {
        // The test is the other way round from profit: loss is a distance for the two points types
        // of an opening order and a price in the remaining cases.
        if (opening && (i == ccOcoPoints || i == ccProfitPoints))
            offset(1);
        else
            spin(0);
    } else if (edit == txtStopLoss) {
        if (opening && i == ccStopPoints)
            offset(1);
        else
            spin(0);
    } else if (edit == txtTrailStop) {
        StepPriceEditFrom(text, 0, false, direction, code.c_str(), 1, INT32_MAX);
    } else {
        offset(0); // the tolerances
    }
    edit->setText(FromUtf8(text));
    // The order price is derived from these two, and setText does not raise editingFinished, so
    // the recalculation has to be called here.
    if (edit == txtStopLoss || edit == txtStopLossTol)
        RecalcStopPrice();
}

// One snapshot of the controls is both checked and sent, so the request matches what was checked.
// A failed check leaves the dialog open with the entry intact; after sending, too, closing is left
// to change_ through CloseForm.
void TfrmChangeComboOrder::SendComboChange()
{
    const TComboValues v = Values();
    TCheckPrompt prompt;
    prompt.caption = GetLangText(txt::AdvanceOrder);
    if (!CheckComboFields(prompt, v))
        return;
    change_.SendComboChange(prompt, BuildComboChange(change_.Order(), v));
}

// Ends the dialog as soon as the request is handed over, without waiting for an answer.
void TfrmChangeComboOrder::SendComboDelete()
{
    change_.SendDeleteRequest(change_.Order(), change_.ApplyToSplit());
    SetModalResult(qm::gui::mrOk);
}

// Tells change_ about every way the dialog can disappear, not just its own buttons, since each of
// them ends in a hide event.
void TfrmChangeComboOrder::hideEvent(QHideEvent* event)
{
    change_.Hide();
    Form::hideEvent(event);
}

void TfrmChangeComboOrder::EnableButtons(bool on)
{
    btnChange->setEnabled(on);
    btnDelete->setEnabled(on);
}

void TfrmChangeComboOrder::CloseForm()
{
    SetModalResult(qm::gui::mrOk);
}

void TfrmChangeComboOrder::CloseAsDeleted()
{
    SetModalResult(qm::gui::mrCancel);
}

std::string TfrmChangeComboOrder::FormCaption() const
{
    return Caption().toStdString();
}

// The product code goes along because the typed text is read by that product's rules; SetTypedQty
// writes it back with the same code.
int64_t TfrmChangeComboOrder::TypedQty() const
{
    return ChangeTypedQty(txtQty5->text().toStdString(), change_.Order().ProdCode);
}

void TfrmChangeComboOrder::SetTypedQty(int64_t qty)
{
    txtQty5->setText(QString::fromStdString(ChangeQtyFieldText(qty, change_.Order().ProdCode)));
}
