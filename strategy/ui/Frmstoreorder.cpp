/*
 * Shows the stored orders in a grid from which they can be added, changed, deleted and sent. The
 * shared store holds the orders, a table object over it turns them into rows, and the form handles
 * the grid, the menu and the keys. Orders are loaded and subscribed when the window is shown, and
 * saved and released when it closes. Refresh brings the row count, the texts and the send buttons
 * back in step with the table, and runs after edits and when the poll reports a price change.
 */
#include "strategy/ui/Frmstoreorder.h"

#include "core/Desktopprop.h"
#include "core/Rights.h"
#include "platform/gui/Guard.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Storeorderdefine.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qm::gui;

namespace {

constexpr int kSendButtonWidth = 60;
constexpr int kSendButtonHeight = 20;
constexpr int kCellPadding = 6;

// Key codes of letters are the upper-case ones, so lower-case values are left out on purpose:
// there they stand for other keys.
bool IsKeyOfShortCut(uint16_t code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
}

} // namespace

void TStoreOrderForm::Register(std::shared_ptr<TStoreOrderStore> store,
                               std::shared_ptr<TOrderSettingOwner> dialog)
{
    using namespace qm::wm;
    // The factory shares the store and the order dialog with each window it makes, so both outlive
    // a closed window. A form that is closing is not reused.
    RegisterWindowClass(
        *ClassOf<TStoreOrderForm>(),
        [store, dialog](QWidget* owner) { return new TStoreOrderForm(store, dialog, owner); },
        {.required = {Right::StoredOrder}, .instances = Instances::Focus, .reusable = [](Form& form) {
             return !static_cast<TStoreOrderForm&>(form).Closing();
         }});
    Answer<PollDataChgEvent, TStoreOrderForm>([](TStoreOrderForm& w, PollDataChgEvent&) { w.PollDataChg(); });
}

// Members are initialized in the order of their declaration, so the panel must be declared before
// the grid placed in it, and the store before the table that refers to it.
TStoreOrderForm::TStoreOrderForm(std::shared_ptr<TStoreOrderStore> store,
                                 std::shared_ptr<TOrderSettingOwner> dialog, QWidget* owner)
    : Form({.style = FormStyle::MdiChild}, owner), pnlTbl(new QWidget(this)), StoreOrdTbl(new Grid(pnlTbl)),
      muStoreOrder(new PopupMenu(this)), store_(std::move(store)), dialog_(std::move(dialog)), table_(*store_)
{
    setObjectName(QStringLiteral("StoreOrderForm"));
    SetCaption(QStringLiteral("StoreOrderForm"));
    StoreOrdTbl->setObjectName(QStringLiteral("StoreOrdTbl"));
    auto* panel = new QVBoxLayout(pnlTbl);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(StoreOrdTbl);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlTbl);
    muAdd = AddMenuItem(muStoreOrder, QStringLiteral("Add Order"), [this] { AddOrder(); });
    muChange =
        AddMenuItem(muStoreOrder, QStringLiteral("Change Order"), [this] { ChangeRow(StoreOrdTbl->Row()); });
    muDelete = AddMenuItem(muStoreOrder, QStringLiteral("Delete Order"), [this] { DeleteSelected(); });
    StoreOrdTbl->SetPopupMenu(muStoreOrder);
    StoreOrdTbl->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(table_.CellText(row, col).c_str());
    };
    // A double click on a cell with a send button does not open the dialog. In a row without a
    // button that column opens it like the others.
    StoreOrdTbl->OnDblClickCell = [this](int col, int row) {
        if (col >= 0 && col < kStoreOrderColumns &&
            !(col == kStoreOrderButtonColumn && table_.HasButton(row)))
            ChangeRow(row);
    };
    // Moves the selection to the clicked cell, because the menu's change and delete act on the
    // grid's current row.
    StoreOrdTbl->OnRightClickCell = [this](int col, int row) {
        StoreOrdTbl->SetRow(row);
        StoreOrdTbl->SetCol(col);
    };
    StoreOrdTbl->SetFontColor(DesktopColors.foreground);
    StoreOrdTbl->SetColor(DesktopColors.background);
    StoreOrdTbl->SetBands(true, DesktopColors.background, DesktopColors.background2);
    const TSelectionColors selection = ReadableSelectionColors(DesktopColors);
    StoreOrdTbl->SetSelectionColors(selection.background, selection.text);
    resize(760, 260);
}

TStoreOrderForm::~TStoreOrderForm() = default;

void TStoreOrderForm::FormShow()
{
    store_->LoadStoreOrders();
    store_->SubscribeStoreOrders();
    SetupGrid();
    Refresh();
    AutoSize();
}

void TStoreOrderForm::FormClose(CloseAction& action)
{
    (void)store_->SaveStoreOrders(); // a failure is in the program log; the list stays in memory
    store_->ReleaseStoreOrders();
    action = CloseAction::Free;
}

void TStoreOrderForm::SetupGrid()
{
    StoreOrdTbl->SetColCount(kStoreOrderColumns);
    StoreOrdTbl->SetFixedCols(0);
    StoreOrdTbl->SetFixedRows(1);
    // Header and one row to begin with; Refresh then sets the real count.
    StoreOrdTbl->SetRowCount(2);
    StoreOrdTbl->SetFixedColor(clSilver);
    VclFont fixed;
    fixed.size = 10;
    fixed.color = clGreen;
    StoreOrdTbl->SetFixedFont(fixed);
    StoreOrdTbl->SetFixedFontColor(clGreen);
    VclFont font;
    font.size = 10;
    StoreOrdTbl->SetGridFont(font);
    for (int col = 0; col < kStoreOrderColumns; ++col)
        StoreOrdTbl->SetColWidth(col, 100);
}

void TStoreOrderForm::Refresh()
{
    StoreOrdTbl->SetRowCount(table_.RowCount());
    StoreOrdTbl->RepaintAll();
    PlaceButtons();
}

// Builds the buttons anew at each refresh, since each one remembers its row number and would send
// the wrong order once rows have shifted. The grid owns the cell widgets and deletes the old one
// when another, or null, is set in its place.
void TStoreOrderForm::PlaceButtons()
{
    for (int row = 1; row < StoreOrdTbl->RowCount(); ++row) {
        const QModelIndex index = StoreOrdTbl->model()->index(row, kStoreOrderButtonColumn);
        if (!table_.HasButton(row)) {
            StoreOrdTbl->setIndexWidget(index, nullptr);
            continue;
        }
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* button = new QPushButton(QString::fromUtf8(table_.ButtonCaption(row).c_str()), cell);
        button->setObjectName(QStringLiteral("btnSend%1").arg(row));
        button->setFixedSize(kSendButtonWidth, kSendButtonHeight);
        // Clicking the button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button, 0, Qt::AlignCenter);
        connect(button, &QPushButton::clicked, this,
                [this, row] { RunGuarded([this, row] { table_.SendRow(row); }); });
        StoreOrdTbl->setIndexWidget(index, cell);
    }
}

// Fits the cells to their texts, then widens what would cut off a button: the button column to at
// least 60 + 6 = 66, and rows to at least 20 + 2 = 22.
void TStoreOrderForm::AutoSize()
{
    StoreOrdTbl->AutoSizeColumns(true, kCellPadding);
    StoreOrdTbl->AutoSizeRows(kCellPadding);
    if (StoreOrdTbl->ColWidth(kStoreOrderButtonColumn) < kSendButtonWidth + kCellPadding)
        StoreOrdTbl->SetColWidth(kStoreOrderButtonColumn, kSendButtonWidth + kCellPadding);
    for (int row = 1; row < StoreOrdTbl->RowCount(); ++row)
        if (StoreOrdTbl->RowHeight(row) < kSendButtonHeight + 2)
            StoreOrdTbl->SetRowHeight(row, kSendButtonHeight + 2);
}

void TStoreOrderForm::PollDataChg()
{
    if (table_.FollowPrices())
        Refresh();
}

void TStoreOrderForm::AddOrder()
{
    TOrderSetting* dialog = dialog_->Dialog();
    if (dialog == nullptr)
        return;
    dialog->SetMode(TOrderSetting::kAdd);
    dialog->Execute([this] { Refresh(); });
    AutoSize();
}

// A row with no record behind it, or a missing dialog, ends the call without a change. The dialog
// gets a copy of the order, and the grid is refreshed through the callback.
void TStoreOrderForm::ChangeRow(int32_t row)
{
    const std::optional<TStoreOrder> order = table_.RecordOfRow(row);
    TOrderSetting* dialog = dialog_->Dialog();
    if (!order || dialog == nullptr)
        return;
    dialog->SetMode(TOrderSetting::kChange);
    dialog->LoadOrder(*order);
    dialog->Execute([this] { Refresh(); });
}

void TStoreOrderForm::DeleteSelected()
{
    if (table_.DeleteSelected(StoreOrdTbl->Row()))
        Refresh();
    AutoSize();
}

// Ctrl with a digit or letter sends by that shortcut, and Ctrl+Shift deletes by it. Sending asks
// for Ctrl alone, so Ctrl+Shift+A cannot send. Setting the code to 0 marks the key as used.
void TStoreOrderForm::FormKeyDown(KeyCode& key)
{
    if (!IsKeyOfShortCut(key.code))
        return;
    const char shortCut = static_cast<char>(key.code);
    if (key.shift == ssCtrl) {
        table_.SendByShortCut(shortCut);
        key.code = 0;
    } else if ((key.shift & (ssCtrl | ssShift)) == (ssCtrl | ssShift)) {
        table_.DeleteByShortCut(shortCut);
        key.code = 0;
    }
}

void TStoreOrderForm::FormKeyUp(const KeyCode& key)
{
    // Just the plain Delete key counts; with Shift, Ctrl or Alt held nothing is deleted.
    if (key.code == vk::Delete && key.shift == 0)
        DeleteSelected();
}
