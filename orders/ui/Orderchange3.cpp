/*
 * Edits one order or trade in a form whose panels depend on the order's condition. The show
 * methods load what change_ holds into shown_ and the widgets; ApplyFieldStates then chooses the
 * panel and the editable fields, and polls until account and product data are there. Typing,
 * arrows and wheel alter widgets only, and Values() lays their texts over a copy of shown_ when
 * they are needed. A change is checked, built and passed to change_, which works the form back
 * through the small methods at the end. Hiding the form ends the poll and any price subscription
 * held for it.
 */
#include "orders/ui/Orderchange3.h"

#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Valuetext.h"
#include "orders/Ordercells.h"
#include "orders/Orderchangestop.h"
#include "orders/Orderchecks.h"
#include "orders/Orderfields.h"
#include "orders/ui/Formlayout.h"
#include "orders/ui/Pricewheel.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Convert.h"
#include "services/Webopeners.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The kind of the price subscription an opener takes for the change form.
constexpr int32_t kChangeFormPriceKind = 5;

// Trimmed because captions are pieced together here with single spaces of their own.
QString Orderchange3Text(TextId id)
{
    return QString::fromUtf8(GetLangText(id)).trimmed();
}

// Local time, as in Values(), so a loaded date goes back as the same day.
QDateTime LocalTime(time_t t)
{
    return QDateTime::fromSecsSinceEpoch(t);
}

} // namespace

TfrmOrderChange3::TfrmOrderChange3(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .systemMenuOnly = true},
           owner)
{
    setObjectName(QStringLiteral("frmOrderChange3"));
    auto* layout = new QGridLayout(this);
    // The arrows' callback keeps a reference to the pointer passed in, so that pointer must be a
    // member that lives as long as the form, not a local variable. The edit itself is created by
    // NewEditWithArrows.
    auto step = [this](QWidget* parent, QLineEdit*& edit) {
        return NewEditWithArrows(parent, edit,
                                 [this, &edit](int32_t direction) { StepEdit(edit, direction); });
    };
    captionButtons = new qm::gui::CaptionButtons(this);
    captionButtons->Add("?", QString());
    captionButtons->OnClick = [](int, bool) { OpenWebHelp("help=11010002"); };
    layout->addWidget(captionButtons, 0, 0, 1, 2, Qt::AlignRight);
    int row = 1;
    // Rows start at 1 because the help button fills row 0.
    auto addRow = [&](QLabel*& label, QWidget* field) {
        label = new QLabel(this);
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row++, 1);
    };
    lblAccValue = new QLabel(this);
    addRow(lblAccNo, lblAccValue);
    txtProdCode = new QLineEdit(this);
    txtProdCode->setEnabled(false);
    addRow(lblProdCode, txtProdCode);
    lblCondValue = new QLabel(this);
    addRow(lblCond, lblCondValue);
    addRow(lblPrice, step(this, txtPrice));
    addRow(lblQty, step(this, txtQty));
    txtRef = new QLineEdit(this);
    txtRef->setMaxLength(16);
    addRow(lblRef, txtRef);
    chkAuctionOrder = new QCheckBox(this);
    chkMarketOrder = new QCheckBox(this);
    chkAuctionOrder->setEnabled(false);
    chkMarketOrder->setEnabled(false);
    layout->addWidget(chkAuctionOrder, row, 0);
    layout->addWidget(chkMarketOrder, row++, 1);

    // The option panels; one shows at a time.
    auto panel = [&] {
        // Each panel gets a grid row of its own across both columns. Hidden widgets take no room
        // in a Qt layout, so the panel that shows closes up under the fields.
        auto* box = new QWidget(this);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box, row++, 0, 1, 2);
        return std::pair{box, grid};
    };
    auto [general, generalGrid] = panel();
    pnlGeneral = general;
    lblStopPrice = new QLabel(pnlGeneral);
    generalGrid->addWidget(lblStopPrice, 0, 0);
    generalGrid->addWidget(step(pnlGeneral, txtStopPrice), 0, 1);

    auto [stop, stopGrid] = panel();
    pnlStopOrder = stop;
    lblStopLevel = new QLabel(pnlStopOrder);
    stopGrid->addWidget(lblStopLevel, 0, 0);
    stopGrid->addWidget(step(pnlStopOrder, txtStopLevel), 0, 1);
    lblStopTol = new QLabel(pnlStopOrder);
    stopGrid->addWidget(lblStopTol, 1, 0);
    stopGrid->addWidget(step(pnlStopOrder, txtStopTol), 1, 1);
    chkTrailStop = new QCheckBox(pnlStopOrder);
    stopGrid->addWidget(chkTrailStop, 2, 0);
    stopGrid->addWidget(step(pnlStopOrder, txtTrailStep), 2, 1);
    chkStopGTD = new QCheckBox(pnlStopOrder);
    dtpStopSchedDate = new QDateEdit(pnlStopOrder);
    dtpStopSchedDate->setCalendarPopup(true);
    stopGrid->addWidget(chkStopGTD, 3, 0);
    stopGrid->addWidget(dtpStopSchedDate, 3, 1);

    auto [timed, timeGrid] = panel();
    pnlTimeOrder = timed;
    dtpSchedDate = new QDateEdit(pnlTimeOrder);
    dtpSchedDate->setCalendarPopup(true);
    dtpSchedTime = new QTimeEdit(pnlTimeOrder);
    dtpSchedTime->setDisplayFormat(QStringLiteral("HH:mm"));
    timeGrid->addWidget(dtpSchedDate, 0, 0);
    timeGrid->addWidget(dtpSchedTime, 0, 1);

    auto [oco, ocoGrid] = panel();
    pnlOCO = oco;
    lblOCOLevel = new QLabel(pnlOCO);
    ocoGrid->addWidget(lblOCOLevel, 0, 0);
    ocoGrid->addWidget(step(pnlOCO, txtOCOLevel), 0, 1);
    lblOCOTol = new QLabel(pnlOCO);
    ocoGrid->addWidget(lblOCOTol, 1, 0);
    ocoGrid->addWidget(step(pnlOCO, txtOCOTol), 1, 1);

    auto [iceberg, icebergGrid] = panel();
    pnlIceberg = iceberg;
    lblVisibleQty = new QLabel(pnlIceberg);
    txtVisibleQty = new QLineEdit(pnlIceberg);
    icebergGrid->addWidget(lblVisibleQty, 0, 0);
    icebergGrid->addWidget(txtVisibleQty, 0, 1);

    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(this);
    btnDelete = new QPushButton(this);
    buttons->addWidget(btnChange);
    buttons->addWidget(btnDelete);
    layout->addLayout(buttons, row, 0, 1, 2);
    // The condition's kind never changes here: which flags it carries shows only.
    for (QWidget* fixed : std::initializer_list<QWidget*>{chkTrailStop, chkStopGTD})
        fixed->setEnabled(false);

    // A single shot that ApplyFieldStates starts again for as long as the order cannot be edited.
    // The polling so ends by itself once the data are there.
    tmrPoll = new QTimer(this);
    tmrPoll->setInterval(1);
    tmrPoll->setSingleShot(true);
    connect(tmrPoll, &QTimer::timeout, this, [this] { ApplyFieldStates(); });
    connect(btnChange, &QPushButton::clicked, this, [this] { SendChange(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { SendDelete(); });
    connect(txtQty, &QLineEdit::editingFinished, this, [this] {
        // The product code goes along because the quantity text is normalized for that product.
        // Writing the text back does not fire editingFinished, so this does not call itself.
        std::string text = txtQty->text().toStdString();
        NormalizeQtyText(txtProdCode->text().toStdString(), text);
        txtQty->setText(QString::fromStdString(text));
    });
    // Leaving a price field, or Enter in it, recalculates the stop's limit.
    for (QLineEdit* edit : {txtPrice, txtStopLevel, txtStopTol, txtOCOLevel, txtOCOTol})
        connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyCondition(); });
    WatchPriceWheel(*this, [this](int32_t direction) { WheelStep(direction); });
}

// Any result other than Shown leaves the window and its fields as they were.
void TfrmOrderChange3::ShowForOrder(const TAccOrder& order)
{
    if (change_.ShowForOrder(order) != TChangeShow::Shown)
        return;
    change_.allowAddQty = MachineOptions.AllowChangeOrderAddQty;
    Show();
    PrepareFields();
}

// Has no result to test, so the form always opens. The trade mode is read back from change_ when
// the fields and the caption are filled.
void TfrmOrderChange3::ShowForTrade(const TAccOrder& trade, int64_t tradeNo)
{
    change_.ShowForTrade(trade, tradeNo);
    Show();
    PrepareFields();
}

// Shows whatever order change_ already holds, so that must be set before the call. Only changing
// is offered; Delete is off.
void TfrmOrderChange3::ShowCurrent()
{
    btnChange->setEnabled(true);
    btnDelete->setEnabled(false);
    Show();
    PrepareFields();
}

// Loading comes first because ApplyFieldStates reads shown_ and the reference text; the focus
// comes last because it depends on which field ended up enabled. While data are missing both
// fields are disabled and no focus is set.
void TfrmOrderChange3::PrepareFields()
{
    LoadOrderIntoForm();
    ApplyFieldStates();
    if (txtPrice->isEnabled()) {
        txtPrice->setFocus();
        SelectPriceText();
    } else if (txtQty->isEnabled()) {
        txtQty->setFocus();
        txtQty->selectAll();
    }
}

void TfrmOrderChange3::LoadOrderIntoForm()
{
    const TAccOrder& order = change_.Order();
    const bool isTrade = change_.Mode() == TOrderChange::kModeTrade;
    // shown_ is the base that Values() copies later, so the widgets and shown_ have to be filled
    // from the same order in one go.
    shown_ = ChangeValuesOf(order, isTrade, change_.Account(), change_.AccountGiven());
    const TOrderEntryValues& e = shown_.entry;
    const TOrderFieldValues& f = e.fields;
    lblAccValue->setText(QString::fromStdString(f.accNo));
    txtProdCode->setText(QString::fromStdString(f.prodCode));
    lblCondValue->setText(QString::fromUtf8(ConditionText(order)));
    txtQty->setText(QString::fromStdString(f.qty));
    txtRef->setText(QString::fromStdString(f.ref));
    chkAuctionOrder->setChecked(e.auction);
    chkMarketOrder->setChecked(e.market);
    // Both ticks are locked, so one that is not set has nothing to tell and is hidden.
    chkAuctionOrder->setVisible(e.auction);
    chkMarketOrder->setVisible(e.market);
    // An auction or market order shows a word in place of its price; auction wins if both flags
    // are set.
    txtPrice->setText(e.auction  ? Orderchange3Text(txt::Auction)
                      : e.market ? Orderchange3Text(txt::MarketOrder)
                                 : QString::fromStdString(f.price.text));
    txtStopPrice->setText(QString::fromStdString(f.stopPrice));
    txtStopLevel->setText(QString::fromStdString(f.stopLevel.text));
    txtStopTol->setText(QString::fromStdString(f.stopTol.text));
    chkTrailStop->setChecked(e.trailStop);
    txtTrailStep->setText(QString::fromStdString(f.trailStep.text));
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // The minimum has to move before the date is set: QDateEdit raises anything earlier to the
    // minimum, and the form may still hold one from a previous day.
    dtpStopSchedDate->setMinimumDate(yesterday);
    chkStopGTD->setChecked(e.stopGtd);
    dtpStopSchedDate->setDate(e.stopGtd ? LocalTime(e.stopGtdDate).date() : QDate::currentDate());
    // For other conditions these fields keep what an earlier order left in them. That does not
    // matter, as their panel is hidden and Values() reads them under the same test.
    if (f.condition == ocTimeToSend) {
        dtpSchedDate->setDate(LocalTime(e.schedTime).date());
        dtpSchedTime->setTime(LocalTime(e.schedTime).time());
    }
    txtOCOLevel->setText(QString::fromStdString(f.ocoLevel.text));
    txtOCOTol->setText(QString::fromStdString(f.ocoTol.text));
    txtVisibleQty->setText(QString::fromStdString(e.visibleQty));
    UpdateCaptions();
}

// Sets each field's state afresh from shown_, so it can run any number of times, from
// PrepareFields as well as from the timer.
void TfrmOrderChange3::ApplyFieldStates()
{
    // A direct call may come while a shot is still pending; stopping it keeps a single chain of
    // polls.
    tmrPoll->stop();
    const TOrderFieldValues& f = shown_.entry.fields;
    // Editing needs an account, an access flag of 0, a product code and that product's data. If
    // one is lacking, the pass at the end starts the timer and the test is made again.
    const bool editable = !f.accNo.empty() && OrderListState.accountAccessFlag == 0 && !f.prodCode.empty() &&
                          FindProduct(f.prodCode.c_str()) != nullptr;
    const int32_t t = f.condition;
    EnableEditWithArrows(txtPrice, editable && shown_.priceEnabled);
    // The quantity of a bull/bear order is fixed, even when everything else may be edited.
    EnableEditWithArrows(txtQty, editable && t != ocBullBear);
    txtRef->setEnabled(editable && !txtRef->text().startsWith(QLatin1Char('@')));
    const bool stopPanel = t == ocHigherToSend || t == ocLowerToSend || t == ocEnhancedStop;
    // The conditions exclude one another, so at most one entry is on: an OCO order shows pnlOCO
    // alone, and a normal order without a trigger shows none.
    const std::pair<QWidget*, bool> panels[] = {
        {pnlGeneral, t == ocNormal && f.stopOrderChecked},
        {pnlStopOrder, stopPanel},
        {pnlTimeOrder, t == ocTimeToSend},
        {pnlOCO, t == ocOco},
        {pnlIceberg, t == ocIceberg},
    };
    for (const auto& [panel, on] : panels) {
        panel->setEnabled(on);
        panel->setVisible(on);
    }
    EnableEditWithArrows(txtStopPrice, f.stopOrderChecked);
    EnableEditWithArrows(txtStopLevel, editable && stopPanel);
    // The tolerance widens a stop's limit, so a market order, which has no limit, keeps it locked.
    EnableEditWithArrows(txtStopTol, editable && stopPanel && f.stopTol.enabled && !shown_.entry.market);
    EnableEditWithArrows(txtTrailStep, editable && stopPanel && shown_.entry.trailStop);
    dtpStopSchedDate->setEnabled(editable && stopPanel && shown_.entry.stopGtd);
    // No test of the condition is needed from here on: a disabled panel keeps its children
    // disabled whatever they are set to.
    dtpSchedDate->setEnabled(editable);
    dtpSchedTime->setEnabled(editable);
    EnableEditWithArrows(txtOCOLevel, editable);
    EnableEditWithArrows(txtOCOTol, editable);
    txtVisibleQty->setEnabled(editable);
    // Has to follow all the enabling above, since each label copies the state its field ended up
    // with, including what the panel imposes.
    const std::pair<QLabel*, QWidget*> companions[] = {
        {lblPrice, txtPrice},
        {lblQty, txtQty},
        {lblRef, txtRef},
        {lblStopPrice, txtStopPrice},
        {lblStopLevel, txtStopLevel},
        {lblStopTol, txtStopTol},
        {lblOCOLevel, txtOCOLevel},
        {lblOCOTol, txtOCOTol},
        {lblVisibleQty, txtVisibleQty},
    };
    for (const auto& [label, control] : companions)
        label->setEnabled(control->isEnabled());
    // Nothing may change until the account or the product data arrive.
    if (!editable)
        tmrPoll->start();
}

// Works on a copy, so shown_ stays as loaded and a refused change can be corrected and read again.
// Whatever is not overwritten below goes back as the order had it.
TChangeValues TfrmOrderChange3::Values() const
{
    TChangeValues values = shown_;
    TOrderEntryValues& e = values.entry;
    TOrderFieldValues& f = e.fields;
    // A stop's limit follows its level (the field is disabled but sent); a
    // market or auction order keeps its price.
    if (txtPrice->isEnabled() || (f.condition == ocEnhancedStop && !e.market))
        f.price.text = txtPrice->text().toStdString();
    f.qty = txtQty->text().toStdString();
    f.ref = txtRef->text().toStdString();
    if (f.stopOrderChecked)
        f.stopPrice = txtStopPrice->text().toStdString();
    // The enabled flags come from the loaded order, not from the widgets. A value that does not
    // apply to this order so keeps its loaded text, whatever its field shows.
    if (f.stopLevel.enabled)
        f.stopLevel.text = txtStopLevel->text().toStdString();
    if (f.stopTol.enabled)
        f.stopTol.text = txtStopTol->text().toStdString();
    if (f.trailStep.enabled)
        f.trailStep.text = txtTrailStep->text().toStdString();
    // The stop's date counts from local midnight of the chosen day.
    if (e.stopGtd)
        e.stopGtdDate = QDateTime(dtpStopSchedDate->date(), QTime(0, 0)).toSecsSinceEpoch();
    // Only hour and minute are taken, so seconds are dropped: an order loaded with 14:35:20 goes
    // back as 14:35:00.
    if (f.condition == ocTimeToSend)
        e.schedTime =
            QDateTime(dtpSchedDate->date(), QTime(dtpSchedTime->time().hour(), dtpSchedTime->time().minute()))
                .toSecsSinceEpoch();
    if (f.ocoLevel.enabled)
        f.ocoLevel.text = txtOCOLevel->text().toStdString();
    if (f.ocoTol.enabled)
        f.ocoTol.text = txtOCOTol->text().toStdString();
    return values;
}

// For an enhanced stop that is not a market order, works the limit out again from the texts now in
// the fields, through Values(), and writes it over the price field. A limit typed by hand is
// replaced in the same way. setText does not fire editingFinished, so there is no loop.
void TfrmOrderChange3::ApplyCondition()
{
    if (shown_.entry.fields.condition != ocEnhancedStop || shown_.entry.market)
        return;
    const TAccOrder& order = change_.Order();
    txtPrice->setText(QString::fromStdString(ChangeStopLimitText(Values(), order.BuySell, order.DecInPrice,
                                                                 GetProductTickByCode(order.ProdCode))));
}

// Without the option only the last two characters are selected, so typing replaces just the end:
// in "23.45" the selection starts at 3 and covers "45". A text of one or two characters gets no
// selection.
void TfrmOrderChange3::SelectPriceText()
{
    const QString text = txtPrice->text();
    if (WindowOptions.ChangOrderSAllPrice)
        txtPrice->selectAll();
    else if (text.size() > 2)
        txtPrice->setSelection(int(text.size()) - 2, 2);
}

// One arrow or wheel step in a field. The text is taken out, moved by the rule for that field and
// put back; a disabled field is left alone, so steps cannot alter a locked value.
void TfrmOrderChange3::StepEdit(QLineEdit* edit, int32_t direction)
{
    if (!edit->isEnabled())
        return;
    const TAccOrder& order = change_.Order();
    const char* code = order.ProdCode;
    const bool sell = order.BuySell != 'B';
    // Reads another field as a whole number in the order's price decimals, for the steps that
    // depend on a neighbour: the OCO level on the price, each tolerance on its own level.
    auto scaled = [&](const QLineEdit* field) {
        return PriceTextToInt(field->text().toStdString(), order.DecInPrice);
    };
    std::string text = edit->text().toStdString();
    if (edit == txtQty)
        SpinQtyEdit(text, direction, code, false);
    else if (edit == txtOCOLevel)
        SpinPriceEdit(text, direction, code, scaled(txtPrice));
    else if (edit == txtStopTol)
        StepPriceEditFrom(text, scaled(txtStopLevel), sell, direction, code, 0, INT32_MAX);
    else if (edit == txtOCOTol)
        StepPriceEditFrom(text, scaled(txtOCOLevel), sell, direction, code, 0, INT32_MAX);
    else if (edit == txtTrailStep)
        StepPriceEditFrom(text, 0, false, direction, code, 1, INT32_MAX);
    else
        SpinPriceEdit(text, direction, code, 0); // price, trigger, stop level
    // setText fires no editingFinished, so the limit is recalculated by hand. The three fields
    // left out are the ones whose editingFinished does not call ApplyCondition either.
    edit->setText(QString::fromStdString(text));
    if (edit != txtQty && edit != txtStopPrice && edit != txtTrailStep)
        ApplyCondition();
}

// Steps the price only while it has the focus, so turning the wheel over the form while typing
// elsewhere changes nothing.
void TfrmOrderChange3::WheelStep(int32_t direction)
{
    if (focusWidget() == txtPrice)
        StepEdit(txtPrice, direction);
}

// Runs at each load, because the number, product and side change with the order, and the language
// may have changed since the last showing.
void TfrmOrderChange3::UpdateCaptions()
{
    const TAccOrder& order = change_.Order();
    char caption[300];
    // The title is cut at 100 bytes, which leaves ample room in the 300 for " #" and the longest
    // 64-bit number, 20 characters.
    if (change_.Mode() == TOrderChange::kModeTrade)
        std::snprintf(caption, sizeof caption, "%.100s #%lld", GetLangText(txt::ChangeTradeTitle),
                      static_cast<long long>(change_.TradeNo()));
    else
        std::snprintf(caption, sizeof caption, "%.100s #%d", GetLangText(txt::ChangeDeleteOrder),
                      order.OrderNo);
    const TProduct* product = FindProduct(order.ProdCode);
    // The name and code are fixed-size arrays that may be full to the last byte without a
    // terminator, so strnlen bounds the reading. Without product data the code stands in for the
    // name.
    const std::string name = product ? std::string(product->ProductName,
                                                   strnlen(product->ProductName, sizeof product->ProductName))
                                     : std::string(order.ProdCode, strnlen(order.ProdCode, 16));
    SetCaption(QString::fromUtf8(caption) + QStringLiteral(" - ") + QString::fromStdString(name));
    // 'B' gives the buy text in the bid colour; anything else is treated as a sell and gets the
    // ask colour.
    const bool buy = order.BuySell == 'B';
    btnChange->setText(Orderchange3Text(txt::Change) + QLatin1Char(' ') +
                       Orderchange3Text(buy ? txt::BuyUpper : txt::SellUpper));
    QFont bold = btnChange->font();
    bold.setBold(true);
    btnChange->setFont(bold);
    QPalette palette = btnChange->palette();
    palette.setColor(QPalette::ButtonText, qm::gui::ToQColor(buy ? DesktopColors.bid : DesktopColors.ask));
    btnChange->setPalette(palette);
    btnDelete->setText(Orderchange3Text(txt::Delete));
    const std::pair<QLabel*, TextId> labels[] = {
        {lblAccNo, txt::ReplyAccount}, {lblProdCode, txt::QuoteListId}, {lblCond, txt::OrderListCond},
        {lblPrice, txt::TickerPrice},  {lblQty, txt::EntryQty},         {lblRef, txt::TradeLogRef},
        {lblStopPrice, txt::Trigger},  {lblStopLevel, txt::Level},      {lblStopTol, txt::Toler},
        {lblOCOLevel, txt::OrderStop}, {lblOCOTol, txt::OcoToler},      {lblVisibleQty, txt::Iceberg},
    };
    for (const auto& [label, id] : labels)
        label->setText(Orderchange3Text(id));
    chkTrailStop->setText(Orderchange3Text(txt::TrailingStop) + QLatin1Char(' ') +
                          Orderchange3Text(txt::ConditionStep));
    chkStopGTD->setText(Orderchange3Text(txt::ConditionDate));
}

// Reads the fields once, so the values checked are exactly those sent. If the check refuses them,
// nothing is sent and the form stays open with the typed texts. Closing is left to change_,
// through CloseForm.
void TfrmOrderChange3::SendChange()
{
    const TChangeValues values = Values();
    TCheckPrompt prompt;
    prompt.caption = Caption().toStdString();
    prompt.refusalAsPopup = false;
    if (!CheckOrderFields(prompt, values.entry.fields, false))
        return;
    change_.SendChange(prompt, BuildChangedOrder(change_.Order(), values));
}

// Hides the form at once without waiting for the answer. The request goes first, because hiding
// calls change_.Hide().
void TfrmOrderChange3::SendDelete()
{
    change_.SendDeleteRequest(change_.Order(), change_.ApplyToSplit());
    Hide();
}

// The window is kept for the session (each change shows it again): its
// close box hides it as Cancel and Esc do.
void TfrmOrderChange3::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
}

// Runs for every way of hiding the form: close box, Esc, Delete and CloseForm. Without the stop
// here the timer would keep starting itself behind a hidden window.
void TfrmOrderChange3::hideEvent(QHideEvent* event)
{
    tmrPoll->stop();
    change_.Hide();
    // Reads and clears the flag in one step, so a second hide cannot release the same subscription
    // twice.
    if (std::exchange(releasePriceOnHide_, false)) {
        // One byte longer than the code and zeroed, so the copy is terminated even when the code
        // fills its whole array. It is read after change_.Hide(), so this relies on change_ still
        // holding the order.
        char product[sizeof change_.Order().ProdCode + 1] = {};
        std::memcpy(product, change_.Order().ProdCode, sizeof change_.Order().ProdCode);
        ReleasePrice(product, kChangeFormPriceKind);
    }
    Form::hideEvent(event);
}

// Esc counts only without modifiers and Enter only with Ctrl alone. A code of 0 marks the key as
// used; other keys pass through untouched.
void TfrmOrderChange3::FormKeyDown(qm::gui::KeyCode& key)
{
    if (key.code == qm::gui::vk::Escape && key.shift == 0) {
        Hide();
        key.code = 0;
    } else if (key.code == qm::gui::vk::Return && key.shift == qm::gui::ssCtrl) {
        SendChange();
        key.code = 0;
    }
}

void TfrmOrderChange3::EnableButtons(bool on)
{
    btnChange->setEnabled(on);
    btnDelete->setEnabled(on);
}

// Goes through Hide() so that hideEvent does its cleaning up here as well.
void TfrmOrderChange3::CloseForm()
{
    Hide();
}

std::string TfrmOrderChange3::FormCaption() const
{
    return Caption().toStdString();
}

// The typed text is read for the order's product, the counterpart of SetTypedQty, which writes a
// number for the same product.
int64_t TfrmOrderChange3::TypedQty() const
{
    return ChangeTypedQty(txtQty->text().toStdString(), change_.Order().ProdCode);
}

// Does not fire editingFinished, so the text stays just as ChangeQtyFieldText made it.
void TfrmOrderChange3::SetTypedQty(int64_t qty)
{
    txtQty->setText(QString::fromStdString(ChangeQtyFieldText(qty, change_.Order().ProdCode)));
}
