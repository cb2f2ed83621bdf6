/*
 * Builds two windows: an entry form for a target position and a monitor of close-position lines.
 * Open() stores mode, product, quantity and side, and FormShow() then fills the fields from them.
 * UpdateControls() decides from the mode and the order type which fields are open, and the enabled
 * state of the price field is later read by Values() as part of the request that Send() passes on.
 * RefreshData() is the poll that keeps the net position and the quotes current. For the monitor,
 * TClosePosMonitorLines stores each line and hands it to the existing windows, while a new window
 * first lists the stored ones.
 */
#include "orders/ui/Targetposbox.h"

#include "core/Commondata.h"
#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricewatch.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Guard.h"
#include "services/Webopeners.h"
#include "shell/ui/Windowfactory.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed form heights: the lower one is for kTargetClose, the full one for the other modes.
constexpr int kCloseHeight = 208;
constexpr int kFullHeight = 345;

} // namespace

TfrmTargetPositionEntry::TfrmTargetPositionEntry(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .systemMenuOnly = true},
           owner)
{
    setObjectName(QStringLiteral("frmTargetPositionEntry"));
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Adds one grid row and moves `row` on, so the order of the calls is the order on screen. The
    // label gets no text here, only the object name by which ApplyTexts() finds it.
    auto addRow = [&](const char* name, QWidget* field, QWidget* extra) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        layout->addWidget(label, row, 0);
        layout->addWidget(field, row, 1);
        if (extra)
            layout->addWidget(extra, row, 2);
        ++row;
    };
    auto readOnly = [this] {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        return edit;
    };
    txtAcc = readOnly();
    lblAccName = new QLabel(this);
    addRow("lblAcc", txtAcc, lblAccName);
    txtProdCode = readOnly();
    lblProdName = new QLabel(this);
    addRow("lblProdCode", txtProdCode, lblProdName);
    txtNet = readOnly();
    addRow("lblNet", txtNet, nullptr);
    // The direction buttons get a parent of their own because radio buttons under one parent
    // exclude each other; on the form itself they could clash with other pairs.
    auto* direction = new QWidget(this);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->setContentsMargins(0, 0, 0, 0);
    rabTargetLong = new QRadioButton(direction);
    rabTargetShort = new QRadioButton(direction);
    directionRow->addWidget(rabTargetLong);
    directionRow->addWidget(rabTargetShort);
    addRow("lblDirection", direction, nullptr);
    txtQty = new QLineEdit(this);
    udQty = NewArrows([this](int32_t direction) { StepQty(direction); });
    imgWarning = new QLabel(QStringLiteral("⚠"), this);
    imgWarning->hide();
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(udQty);
    qtyRow->addWidget(imgWarning);
    auto* qtyExtras = new QWidget(this);
    qtyExtras->setLayout(qtyRow);
    qtyRow->setContentsMargins(0, 0, 0, 0);
    addRow("lblQty", txtQty, qtyExtras);
    txtPrice = new QLineEdit(this);
    udPrice = NewArrows([this](int32_t direction) { StepPrice(direction); });
    auto* quotes = new QWidget(this);
    auto* quoteRow = new QHBoxLayout(quotes);
    quoteRow->setContentsMargins(0, 0, 0, 0);
    lblBid = new QPushButton(quotes);
    lblAsk = new QPushButton(quotes);
    lblBid->setFlat(true);
    lblAsk->setFlat(true);
    quoteRow->addWidget(udPrice);
    quoteRow->addWidget(lblBid);
    quoteRow->addWidget(lblAsk);
    // Bid figures are drawn in green, ask figures in red.
    for (auto [label, colour] :
         {std::pair{lblBid, QColor(0, 128, 0)}, std::pair{lblAsk, QColor(255, 0, 0)}}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::ButtonText, colour);
        label->setPalette(palette);
    }
    addRow("lblPrice", txtPrice, quotes);
    auto* type = new QWidget(this);
    auto* typeRow = new QHBoxLayout(type);
    typeRow->setContentsMargins(0, 0, 0, 0);
    rabMarket = new QRadioButton(type);
    rabLimit = new QRadioButton(type);
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->addButton(rabMarket);
    typeGroup->addButton(rabLimit);
    typeRow->addWidget(rabMarket);
    typeRow->addWidget(rabLimit);
    btnSend = new QPushButton(this);
    addRow("lblValidType", type, btnSend);

    // clicked() is sent for user clicks and not for setChecked(), so UpdateControls() can set the
    // radio buttons without coming back here.
    connect(rabTargetLong, &QRadioButton::clicked, this, [this] { SetDirection('B'); });
    connect(rabTargetShort, &QRadioButton::clicked, this, [this] { SetDirection('S'); });
    connect(rabMarket, &QRadioButton::clicked, this, [this] { SetLimit(false); });
    connect(rabLimit, &QRadioButton::clicked, this, [this] { SetLimit(true); });
    // textChanged() also follows setText(), so a quantity written by the arrows or by FillFields()
    // updates the warning as typing does.
    connect(txtQty, &QLineEdit::textChanged, this, [this] { UpdateWarning(); });
    // The sides cross over: a buyer takes the ask price and a seller the bid price.
    connect(lblAsk, &QPushButton::clicked, this, [this] { TakeMarketPrice('B'); });
    connect(lblBid, &QPushButton::clicked, this, [this] { TakeMarketPrice('S'); });
    connect(btnSend, &QPushButton::clicked, this, [this] { qm::gui::RunGuarded([this] { Send(); }); });
}

void TfrmTargetPositionEntry::Open(int32_t mode, const char* code, int32_t qty, char side)
{
    // A visible form is closed first, so that Show() starts it afresh for the new request. The
    // values are stored before Show() because FormShow() reads them.
    if (isVisible())
        Close();
    mode_ = mode;
    code_ = qm::CodeText(code);
    givenQty_ = qty;
    side_ = side;
    Show();
}

void TfrmTargetPositionEntry::FormShow()
{
    ApplyTexts();
    // Each opening starts as a market order. This comes before UpdateControls(), which reads the
    // order type from the radio buttons.
    rabMarket->setChecked(true);
    for (QLineEdit* edit : {txtProdCode, txtPrice, txtNet})
        edit->clear();
    lblProdName->clear();
    txtQty->setText(QStringLiteral("0"));
    // FillFields() runs first: it writes a default price, which UpdateControls() then replaces
    // with the market order text, as the form opens in market mode.
    FillFields(true);
    UpdateControls(true);
    netPending_ = true;
    ShowNetPosition();
    setFixedHeight(mode_ == kTargetClose ? kCloseHeight : kFullHeight);
    // In kTargetClose the quantity is disabled and gets no focus.
    if (txtQty->isEnabled()) {
        txtQty->setFocus();
        txtQty->selectAll();
    }
}

void TfrmTargetPositionEntry::FormClose(qm::gui::CloseAction& action)
{
    // Closing only hides the form, so the same object can be opened again.
    action = qm::gui::CloseAction::Hide;
}

void TfrmTargetPositionEntry::ApplyTexts()
{
    std::string caption = GetLangText(TargetCaptionId(mode_));
    caption += " - ";
    AppendProductNameAndCode(caption, code_.c_str());
    SetCaption(qm::gui::FromUtf8(caption));
    const TAccInfo* info = ClientAcc.Info();
    lblAccName->setText(info ? qm::gui::FromUtf8(qm::CodeText(info->Name, sizeof info->Name)) : QString());
    const std::pair<const char*, TextId> labels[] = {
        {"lblAcc", txt::Acc},
        {"lblProdCode", txt::EntryId},
        {"lblPrice", txt::TargetPrice},
        {"lblQty", txt::TargetQty},
        {"lblValidType", txt::OrderType},
        {"lblNet", txt::Net},
        {"lblDirection", txt::Direction},
    };
    // findChild() gives null for an unknown name and the result is used unchecked, so every name
    // in this table must match one given to addRow() in the constructor.
    for (const auto& [name, id] : labels)
        findChild<QLabel*>(QLatin1String(name))->setText(qm::gui::LangText(id));
    rabTargetLong->setText(qm::gui::LangText(txt::Long));
    rabTargetShort->setText(qm::gui::LangText(txt::Short));
    rabMarket->setText(qm::gui::LangText(txt::MarketOrder));
    rabLimit->setText(qm::gui::LangText(txt::Limit));
    if (mode_ == kTargetClose)
        btnSend->setText(qm::gui::LangText(txt::ClosePosition));
    else if (mode_ == kTargetQty)
        btnSend->setText(qm::gui::LangText(txt::TargetPositionSend));
    QFont bold = btnSend->font();
    bold.setBold(true);
    btnSend->setFont(bold);
}

// Writes the account, product, quantity and default price. With resetQty false a typed quantity
// stays, except in kTargetReverse, where the quantity given to Open() is put back on each call.
void TfrmTargetPositionEntry::FillFields(bool resetQty)
{
    txtAcc->setText(qm::gui::FromUtf8(qm::CodeText(ClientAcc.AccNo)));
    txtProdCode->setText(qm::gui::FromUtf8(code_));
    if (mode_ == kTargetReverse)
        txtQty->setText(QString::number(givenQty_));
    else if (resetQty)
        txtQty->setText(QStringLiteral("0"));
    char key[kCodeSize];
    qm::CopyCode(key, code_.c_str());
    const TProduct* product = FindProduct(key);
    // Without a product there are no decimals or tick to format a price with, so name and price
    // stay as they are.
    if (product == nullptr)
        return;
    lblProdName->setText(qm::gui::FromUtf8(qm::CodeText(product->ProductName, sizeof product->ProductName)));
    int32_t price = 0;
    // The price is looked up for the side opposite to side_. A trade class that is not enabled
    // skips the lookup, and a failed lookup counts as price 0; both leave the field empty rather
    // than showing a zero.
    if (!IsTradeClassEnabled(product->InstrumentCode, product->ProductType) ||
        GetDefaultOrderPrice(key, OppositeSide(side_), &price, 0) != 0)
        price = 0;
    txtPrice->setText(price != 0
                          ? qm::gui::FromUtf8(FormatPrice(price, product->Decimals, GetProductTick(*product)))
                          : QString());
}

// Brings all controls in line with code_, mode_, side_ and the order type. The steps build on each
// other: the price field's state is set before the quote buttons and arrows that copy it, and the
// quantity's final state before its arrows.
void TfrmTargetPositionEntry::UpdateControls(bool resetQty)
{
    const bool product = !code_.empty();
    const bool limit = rabLimit->isChecked();
    if (product) {
        if (limit)
            FillFields(resetQty);
        else
            txtPrice->setText(qm::gui::LangText(txt::MarketOrder));
    }
    // This state is more than looks: Values() passes it on as the first value of the entry.
    txtPrice->setEnabled(product && limit);
    txtQty->setEnabled(product);
    btnSend->setEnabled(product);
    lblBid->setVisible(txtPrice->isEnabled());
    lblAsk->setVisible(txtPrice->isEnabled());
    udPrice->setEnabled(txtPrice->isEnabled());
    rabTargetLong->setChecked(side_ == 'B');
    rabTargetShort->setChecked(side_ == 'S');
    // Narrows what was enabled above. With kTargetClose and a product, `open` is false, so side,
    // quantity and order type are locked while Send stays enabled. With kTargetQty they follow
    // `product`. kTargetReverse skips this block.
    if (mode_ != kTargetReverse) {
        const bool open = mode_ == kTargetQty;
        for (QWidget* control :
             std::initializer_list<QWidget*>{rabTargetLong, rabTargetShort, txtQty, rabMarket, rabLimit})
            control->setEnabled(open && product);
    }
    // Must follow the block above, which can still disable the quantity.
    udQty->setEnabled(txtQty->isEnabled());
    QFont bold = lblAsk->font();
    // The bold button is the one whose price the chosen side would take: ask for 'B', bid for 'S'.
    bold.setBold(side_ == 'B');
    lblAsk->setFont(bold);
    bold.setBold(side_ == 'S');
    lblBid->setFont(bold);
}

// While TargetNetText() reports the position as not settled, netPending_ stays true and
// RefreshData() reads it again on its next call, even if the position list has not changed.
void TfrmTargetPositionEntry::ShowNetPosition()
{
    bool settled = true;
    txtNet->setText(qm::gui::FromUtf8(TargetNetText(code_, &settled)));
    netPending_ = !settled;
}

QWidget* TfrmTargetPositionEntry::NewArrows(const std::function<void(int32_t direction)>& step)
{
    auto* arrows = new QWidget(this);
    auto* column = new QVBoxLayout(arrows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [arrow, direction] :
         {std::pair{Qt::UpArrow, kStepUp}, std::pair{Qt::DownArrow, kStepDown}}) {
        auto* button = new QToolButton(arrows);
        button->setArrowType(arrow);
        button->setFixedSize(16, 11);
        // `step` is copied into the connection, because the reference passed in ends with this
        // call while the button lives on. The direction is captured under its own name since a
        // structured binding could not be captured directly before C++20.
        connect(button, &QToolButton::clicked, this, [step, direction = direction] { step(direction); });
        column->addWidget(button);
    }
    return arrows;
}

void TfrmTargetPositionEntry::StepQty(int32_t direction)
{
    std::string text = txtQty->text().toStdString();
    // An empty field becomes 0 rather than a step.
    if (text.empty())
        text = "0";
    else
        SpinQtyEdit(text, direction, code_.c_str(), true);
    txtQty->setText(qm::gui::FromUtf8(text));
}

// Needs no check of the order type: the arrows are enabled only together with the price field.
void TfrmTargetPositionEntry::StepPrice(int32_t direction)
{
    std::string text = txtPrice->text().toStdString();
    SpinPriceEdit(text, direction, code_.c_str(), 0);
    txtPrice->setText(qm::gui::FromUtf8(text));
}

void TfrmTargetPositionEntry::SetDirection(char side)
{
    side_ = side;
    ApplyTexts();
    UpdateControls(true);
    // Called directly because the warning depends on the side too, and textChanged() is not sent
    // when the quantity text stays the same.
    UpdateWarning();
}

// Sets both radio buttons itself, so it also works when called from code rather than by a click.
// It passes false to UpdateControls() so that changing the order type does not reset a typed
// quantity to 0.
void TfrmTargetPositionEntry::SetLimit(bool limit)
{
    rabLimit->setChecked(limit);
    rabMarket->setChecked(!limit);
    UpdateControls(false);
}

void TfrmTargetPositionEntry::UpdateWarning()
{
    // Gets the raw text, so it runs on half-typed and empty quantities as well.
    const TextId warning = TargetWarningId(code_, side_, txtQty->text().toStdString());
    imgWarning->setVisible(warning != txt::NoText);
    imgWarning->setToolTip(warning != txt::NoText ? qm::gui::LangText(warning) : QString());
}

// Puts the price that `side` would hit into the price field. An unknown product, or one of type 0,
// leaves the field alone, while a failed price lookup clears it so that no old price stays behind.
void TfrmTargetPositionEntry::TakeMarketPrice(char side)
{
    char key[kCodeSize];
    qm::CopyCode(key, code_.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr || product->ProductType == 0)
        return;
    int32_t price = 0;
    txtPrice->setText(GetHitPriceTicks(key, side, &price, 0) == 0
                          ? qm::gui::FromUtf8(FormatPrice(price, product->Decimals, GetProductTick(*product)))
                          : QString());
}

TTargetEntryValues TfrmTargetPositionEntry::Values() const
{
    return {txtPrice->isEnabled(), txtPrice->text().toStdString(), txtQty->text().toStdString()};
}

// Send is disabled before the request goes out, so a second click cannot repeat it. Only a refusal
// enables it again and keeps the form open for correction; after any other result the form closes,
// and UpdateControls() enables the button at the next opening.
void TfrmTargetPositionEntry::Send()
{
    btnSend->setEnabled(false);
    if (SendTargetEntry({Caption().toStdString(), false}, mode_, code_, side_, Values()) ==
        TSendResult::Refused) {
        btnSend->setEnabled(true);
        return;
    }
    Close();
}

void TfrmTargetPositionEntry::RefreshData()
{
    // The account may have no position list yet, hence the null check before IsChanged().
    if (ClientAcc.AccPosList && (ClientAcc.AccPosList->IsChanged() || netPending_))
        ShowNetPosition();
    // The quote buttons are shown only for limit orders, so a market entry skips them, as does a
    // product without an update.
    if (!rabLimit->isChecked() || !ProductUpdated(code_))
        return;
    const TProduct* product = FindProduct(code_.c_str());
    if (product == nullptr)
        return;
    // A price of 0 means there is no quote: the button then shows its label alone, without a colon
    // and figure.
    auto quote = [&](TextId textId, int32_t price) {
        const QString label = qm::gui::LangText(textId);
        return price != 0
                   ? label + QStringLiteral(": ") +
                         qm::gui::FromUtf8(PriceStrEx(price, product->Decimals, GetProductTick(*product)))
                   : label;
    };
    lblBid->setText(quote(txt::Bid1, product->BidPrice[0]));
    lblAsk->setText(quote(txt::Ask1, product->AskPrice[0]));
}

// --- Close Position Monitor ---------------------------------------------------------

void TfrmClosePosMonitor::Register(qm::Installation& program, const TClosePosMonitorLines& lines)
{
    // Opening the window needs the ClosePositionMonitor right, and one instance is kept.
    qm::wm::RegisterWindowClass<TfrmClosePosMonitor>(
        program, lines, {.required = {Right::ClosePositionMonitor}, .instances = qm::wm::Instances::KeepOne});
}

TfrmClosePosMonitor::TfrmClosePosMonitor(const TClosePosMonitorLines& lines, QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName(QStringLiteral("frmClosePosMonitor"));
    // Its captions are English in every language: the report it opens takes
    // the caption as its title.
    SetCaption(QStringLiteral("Close Position Monitor"));
    auto* layout = new QVBoxLayout(this);
    lbMsg = new QListWidget(this);
    layout->addWidget(lbMsg);
    auto* buttons = new QHBoxLayout;
    btnCloseAllAccAllPos = new QPushButton(QStringLiteral("Close All Account All Position"), this);
    btnRescanAccToClosePos = new QPushButton(QStringLiteral("Rescan Account To Close Position"), this);
    buttons->addWidget(btnCloseAllAccAllPos);
    buttons->addWidget(btnRescanAccToClosePos);
    buttons->addStretch();
    btnClosePosReport = new QPushButton(QStringLiteral("Close Position Report"), this);
    buttons->addWidget(btnClosePosReport);
    layout->addLayout(buttons);
    connect(btnCloseAllAccAllPos, &QPushButton::clicked, this,
            [] { SendClosePosCommand(kCloseAllAccounts); });
    connect(btnRescanAccToClosePos, &QPushButton::clicked, this,
            [] { SendClosePosCommand(kRescanAccounts); });
    connect(btnClosePosReport, &QPushButton::clicked, this,
            [this] { OpenJumpActionPage(Caption().toUtf8().constData(), "ClosePosition"); });
    // Replays the lines stored before this window existed; later ones come through
    // TClosePosMonitorLines::Add().
    for (const std::string& line : lines.Lines())
        AddLine(line);
}

void TfrmClosePosMonitor::AddLine(const std::string& line)
{
    lbMsg->addItem(qm::gui::FromUtf8(line));
}

void TfrmClosePosMonitor::FormClose(qm::gui::CloseAction& action)
{
    // The hidden window keeps its list and still receives new lines.
    action = qm::gui::CloseAction::Hide;
}

void TClosePosMonitorLines::Add(const std::string& line)
{
    // Stored before the windows are told, so a monitor made later finds the line in Lines().
    // topLevelWidgets() includes hidden windows, and the cast picks out the monitors among them.
    lines_.push_back(line);
    // A closed monitor is only hidden: it keeps listing the lines too.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* monitor = qobject_cast<TfrmClosePosMonitor*>(window))
            monitor->AddLine(line);
}
