/*
 * Puts the dealer's waiting orders in a grid and turns four button presses into actions on the row
 * model behind it. The model holds the data and the grid asks it for a cell's text on demand, so a
 * change in the data comes down to setting the row count and repainting. Showing the window
 * prepares texts, colors and grid, rebuilds the rows and then queries the trade server; later
 * changes come in through the data-change poll. The small dialog edits its own copy of an order
 * and hands it back only after OK.
 */
#include "dealer/ui/Orderdeal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "accounts/ui/Tradedlgs.h"
#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "orders/Orderconfirm.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "session/Loginreq.h"
#include "shell/ui/Desktopanswers.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

namespace {

// The carriage return code, which the grid's key handler treats like a double click on the current
// cell.
constexpr int kDealEnterKey = 0x0D;

QString DealText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// Reads a fixed-size character field that may fill its array without a closing zero. The length is
// bounded by the array, so an 8-byte field holding 8 characters yields all 8 and nothing behind
// them.
template <size_t Size> QString DealField(const char (&field)[Size])
{
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, Size)));
}

} // namespace

// --- Order Added ---------------------------------------------------------------

TfrmOrderDealInput::TfrmOrderDealInput(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Makes a caption and a value label and stores both in the members passed by reference. They
    // stay empty here because Execute sets the texts in the language in force at that moment.
    const auto field = [this, form](QLabel*& label, QLabel*& value) {
        label = new QLabel(this);
        value = new QLabel(this);
        form->addRow(label, value);
    };
    field(lblAccNo_, txtAccNo);
    field(lblProdCode_, txtProdCode);
    field(lblBuySell_, txtBuySell);
    field(lblOrderPrice_, txtOrderPrice);
    field(lblOrderQty_, txtOrderQty);
    lblExtOrderNo_ = new QLabel(this);
    txtExtOrderNo = new QLineEdit(this);
    lblOrderRef_ = new QLabel(this);
    txtOrderRef = new QLineEdit(this);
    form->addRow(lblExtOrderNo_, txtExtOrderNo);
    form->addRow(lblOrderRef_, txtOrderRef);
    layout->addLayout(form);
    btnOK = new QPushButton(this);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    // OK runs through Accept instead of setting the modal result directly, so that refused input
    // can keep the dialog open.
    connect(btnOK, &QPushButton::clicked, this, [this] { Accept(); });
    SetDefaultButton(btnOK);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

bool TfrmOrderDealInput::Execute(const char* account, TAccOrder& order)
{
    using qm::gui::LangText;
    // Accept writes into this copy. The caller's order is overwritten only on the OK path below,
    // so closing the dialog otherwise leaves it untouched.
    order_ = order;
    SetCaption(LangText(txt::OrderAdded));
    lblAccNo_->setText(LangText(txt::ManualTradeAccount));
    lblProdCode_->setText(LangText(txt::ManualTradeId));
    lblBuySell_->setText(QStringLiteral("Buy/Sell"));
    lblOrderPrice_->setText(LangText(txt::ManualTradePrice));
    lblOrderQty_->setText(LangText(txt::ManualTradeQty));
    lblExtOrderNo_->setText(LangText(txt::ExtOrderNoLabel));
    lblOrderRef_->setText(LangText(txt::DealerRef));
    btnOK->setText(LangText(txt::Ok));
    // The account arrives as a bare pointer, so the length is capped at 16: a field of 16
    // characters without a closing zero is read correctly.
    txtAccNo->setText(QString::fromUtf8(account, static_cast<int>(strnlen(account, 16))));
    txtProdCode->setText(DealField(order.ProdCode));
    txtBuySell->setText(QString::fromUtf8(SideText(order.BuySell)));
    txtOrderPrice->setText(QString::fromUtf8(FormatOrderPrice(order.Price, order.DecInPrice)));
    txtOrderQty->setText(QString::number(order.Qty));
    txtExtOrderNo->clear();
    txtOrderRef->clear();
    if (ShowModal() != qm::gui::mrOk)
        return false;
    order = order_;
    return true;
}

void TfrmOrderDealInput::Accept()
{
    if (!TakeDealInput(txtExtOrderNo->text().toStdString(), txtOrderRef->text().toStdString(), order_)) {
        qm::gui::MessageBox(qm::gui::LangText(txt::InvalidExtOrderNo), Caption());
        return;
    }
    SetModalResult(qm::gui::mrOk);
}

// --- The window ----------------------------------------------------------------

void TfrmOrderDeal::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmOrderDeal>({.required = {Right::ManualDealing, Right::Administrator}});
    Answer<PollDataChgEvent, TfrmOrderDeal>([](TfrmOrderDeal& w, PollDataChgEvent&) { w.PollDataChg(); });
    Answer<DisplaySettingsEvent, TfrmOrderDeal>(
        [](TfrmOrderDeal& w, DisplaySettingsEvent&) { w.ApplyDisplaySettings(); });
    Answer<LanguageEvent, TfrmOrderDeal>([](TfrmOrderDeal& w, LanguageEvent&) { w.UpdateLanguage(); });
    AnswerDesktop<TfrmOrderDeal>();
}

// Tbl is declared before look_ in the class, so the grid exists by the time look_ receives it.
// Reversing the declarations would hand look_ a pointer that is not set yet.
TfrmOrderDeal::TfrmOrderDeal(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), Tbl(new qm::gui::Grid(this)), look_(Tbl)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlTop = new QWidget(this);
    auto* panel = new QHBoxLayout(pnlTop);
    panel->setContentsMargins(4, 2, 4, 2);
    // Builds a button whose click passes the row model, the current grid row and a set of dialogs
    // to its action. The row is read at the click, not when the button is made.
    const auto button = [this, panel](auto action) {
        auto* b = new QPushButton(pnlTop);
        connect(b, &QPushButton::clicked, this, [this, action] { action(rows_, Tbl->Row(), Dialogs()); });
        panel->addWidget(b);
        return b;
    };
    btnHold = button([](const TOrderDealRows& r, int row, const auto& d) { (void)r.Lock(row, d); });
    btnAccept = button([](const TOrderDealRows& r, int row, const auto& d) { (void)r.Done(row, d); });
    btnReject = button([](const TOrderDealRows& r, int row, const auto& d) { (void)r.Fail(row, d); });
    btnTrade = button([](const TOrderDealRows& r, int row, const auto& d) { r.Trade(row, d); });
    panel->addStretch(1);
    layout->addWidget(pnlTop);
    layout->addWidget(Tbl, 1);
    look_.ApplyColors(DesktopColors.orderGrid);
    resize(900, 300);
}

TfrmOrderDeal::~TfrmOrderDeal() = default;

// Gives the row model's actions their dialogs as callbacks. The order-added callback can change
// the order through its reference and reports whether OK was given; the trade callback gets a
// const order and drops its result.
TOrderDealRows::Dialogs TfrmOrderDeal::Dialogs()
{
    return {.confirm = ConfirmRequestDialog,
            .orderAdded =
                [](const char* account, TAccOrder& order) {
                    TfrmOrderDealInput dialog(qm::gui::MainForm());
                    return dialog.Execute(account, order);
                },
            .trade = [](const char* account,
                        const TAccOrder& order) { (void)TradeOrderDialog().Execute(account, order); }};
}

void TfrmOrderDeal::SetTexts()
{
    using qm::gui::LangText;
    SetCaption(LangText(txt::ManualDealing));
    btnHold->setText(LangText(txt::DealLock));
    btnAccept->setText(LangText(txt::DoneReply));
    btnReject->setText(LangText(txt::FailReply));
    btnTrade->setText(LangText(txt::TradeReply));
}

void TfrmOrderDeal::SetupGrid()
{
    look_.Setup();
    Tbl->SetColCount(kDealColumnCount);
    // Cell texts are read from rows_ when the grid asks, so rows_ has to be up to date before a
    // repaint.
    Tbl->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return DealText(rows_.Cell(col, row));
    };
    // Shared by double click and Enter so that both act alike: only the account column switches,
    // and a row without an account does nothing.
    const auto switchAccount = [this](int col, int row) {
        const std::string account = rows_.AccountOfRow(row);
        if (col == dcAcc && !account.empty())
            (void)qm::wm::SwitchAccount(account.c_str(), 0); // a refused switch reports itself
    };
    Tbl->OnDblClickCell = switchAccount;
    Tbl->OnKeyDown = [this, switchAccount](qm::gui::KeyCode& key) {
        if (key.code == kDealEnterKey)
            switchAccount(Tbl->Col(), Tbl->Row());
    };
    // Row 0 holds the headings and data begins at row 1, so a click on the headings leaves the
    // buttons alone.
    Tbl->OnClickCell = [this](int, int row) {
        if (row >= 1)
            UpdateButtons();
    };
    ShowRows(true);
    look_.AutoSizeNow();
}

// Sets the row count first, so that added rows exist before they are painted. With `all` the list
// of changed rows is not taken; Refresh and PollDataChg empty it themselves.
void TfrmOrderDeal::ShowRows(bool all)
{
    look_.ShowRowCount(rows_.DataRowCount(), rows_.HasRows());
    if (all) {
        Tbl->RepaintAll();
        return;
    }
    for (int32_t row : rows_.TakeChangedRows())
        Tbl->RepaintRow(row);
}

void TfrmOrderDeal::UpdateButtons()
{
    TDealOrder record{};
    if (!rows_.RecordOfRow(Tbl->Row(), record))
        return;
    const TDealButtons buttons = DealButtonsOf(DealButtonState(record.Order.Status));
    btnHold->setEnabled(buttons.lock);
    btnAccept->setEnabled(buttons.done);
    btnReject->setEnabled(buttons.fail);
    btnTrade->setEnabled(buttons.trade);
}

// A row outside 1 to RowCount() - 1 does not move the cursor: with 5 grid rows, 4 is accepted and
// 5 is not. The buttons are updated either way, since the status of the current order may have
// changed without the cursor moving.
void TfrmOrderDeal::SelectRow(int32_t row)
{
    if (row >= 1 && row < Tbl->RowCount())
        Tbl->SetRow(row);
    UpdateButtons();
}

// Rebuilds the rows, throws away the list of changed ones because everything is repainted, and
// puts the cursor on the last order. As the headings take row 0, the last of 7 data rows is row 7.
void TfrmOrderDeal::Refresh()
{
    rows_.Refresh();
    (void)rows_.TakeChangedRows();
    ShowRows(true);
    if (rows_.HasRows())
        SelectRow(rows_.DataRowCount());
    look_.AutoSizeNow();
}

// SetupGrid must come before Refresh, which counts, paints and sizes through the callback and
// columns set there. The query goes last; if it cannot be sent, that is logged and the window
// keeps the rows it has.
void TfrmOrderDeal::FormShow()
{
    SetTexts();
    look_.ApplyColors(DesktopColors.orderGrid);
    SetupGrid();
    Refresh();
    if (TccLink && TccLink->SendDealOrderQuery(LoginSession.userId) != 0)
        WriteLog("Deal order query not sent");
}

void TfrmOrderDeal::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Free;
}

// After a rebuild everything is repainted and the last order selected. When single rows changed,
// only those are repainted and the cursor goes to the last one listed: for rows 2 and 5 it lands
// on 5. Without a change nothing is touched, so the dealer's selection stays.
void TfrmOrderDeal::PollDataChg()
{
    const TRowsChange change = rows_.UpdateChanged();
    if (change == TRowsChange::Rebuilt) {
        (void)rows_.TakeChangedRows();
        ShowRows(true);
        if (rows_.HasRows())
            SelectRow(rows_.DataRowCount());
        look_.AutoSizeNow();
    } else if (change == TRowsChange::Rows) {
        // Kept in a local because the rows are needed twice, for the repaint and for the
        // selection.
        const std::vector<int32_t> changed = rows_.TakeChangedRows();
        look_.ShowRowCount(rows_.DataRowCount(), rows_.HasRows());
        for (int32_t row : changed)
            Tbl->RepaintRow(row);
        if (!changed.empty())
            SelectRow(changed.back());
        look_.AutoSizeNow();
    }
}

// Since this goes through Refresh, a change of display settings also moves the cursor to the last
// order.
void TfrmOrderDeal::ApplyDisplaySettings()
{
    look_.ApplyColors(DesktopColors.orderGrid);
    Refresh();
}

// New texts may need other column widths, so the change ends in a full refresh, which sizes the
// columns again.
void TfrmOrderDeal::UpdateLanguage()
{
    SetTexts();
    Tbl->RepaintRow(0);
    ApplyDisplaySettings();
}

void TfrmOrderDeal::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    SaveFormBounds(*this, file, section);
}

void TfrmOrderDeal::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
}
