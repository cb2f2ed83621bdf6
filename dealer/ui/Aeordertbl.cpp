/*
 * Shows the AE orders on a grid and passes the user's actions on to the row model, rows_. The
 * model holds the content, order and filters, look_ holds the appearance, and ShowRows brings the
 * grid in line with both after a change. A rebuild repaints the whole grid, while a smaller change
 * repaints just the rows the model reports as changed. The button helpers at the top tie a
 * window's six buttons to the order actions through one table.
 */
#include "dealer/ui/Aeordertbl.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/Options.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"

namespace {

struct TAEOrderButtonKind {
    void (TAEOrderTbl::*action)();
    TextId caption;
};
// The index is the link: entry i gives the action and caption of buttons[i], so this order must
// match the array a window passes in.
constexpr std::array<TAEOrderButtonKind, 6> kAEOrderButtonKinds{{
    {&TAEOrderTbl::DeleteSelectedOrders, txt::AccountInfoDelete},
    {&TAEOrderTbl::ActivateSelectedOrders, txt::Activate},
    {&TAEOrderTbl::InactivateSelectedOrders, txt::Inactivate},
    {&TAEOrderTbl::DeleteAllOrders, txt::BulkDeleteRequest},
    {&TAEOrderTbl::ActivateAllOrders, txt::BulkActivateRequest},
    {&TAEOrderTbl::InactivateAllOrders, txt::BulkInactivateRequest},
}};

} // namespace

// `buttons` holds the addresses of the window's own pointers, which are filled in here. A click
// passes a member pointer to `run` instead of calling a table, so the buttons can be made before
// the order table exists.
QHBoxLayout* AddAEOrderButtons(QWidget* panel, const TAEOrderButtons& buttons,
                               const std::function<void(void (TAEOrderTbl::*action)())>& run)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(panel);
        QObject::connect(button, &QPushButton::clicked, panel,
                         [run, action = kAEOrderButtonKinds[i].action] { run(action); });
        row->addWidget(button);
        *buttons[i] = button;
    }
    return row;
}

void SetAEOrderButtonCaptions(const TAEOrderButtons& buttons)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        (*buttons[i])->setText(qm::gui::LangText(kAEOrderButtonKinds[i].caption));
}

TAEOrderTbl::TAEOrderTbl(qm::gui::Grid* grid) : grid_(grid), look_(grid) {}

TAEOrderTbl::~TAEOrderTbl() = default;

void TAEOrderTbl::ApplyColors()
{
    look_.ApplyColors(DesktopColors.orderGrid);
    // The new selection colours reach the grid only through ShowRowCount, which ShowRows calls.
    ShowRows(true);
}

void TAEOrderTbl::UpdateLanguage()
{
    grid_->RepaintRow(0);
    look_.AutoSizeNow();
}

void TAEOrderTbl::SetupGrid()
{
    look_.Setup();
    grid_->SetColCount(kAEOrderColumnCount);
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        return QString::fromUtf8(rows_.Cell(col, row).c_str());
    };
    grid_->OnGetAlignment = [](int col, int) -> Qt::Alignment {
        const bool number =
            col == aoOrderNo || col == aoOsBQty || col == aoOsSQty || col == aoPrice || col == aoTraded;
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    grid_->OnDblClickCell = [this](int, int row) {
        if (row >= 1)
            ChangeCurrentOrder();
    };
    grid_->OnClickCell = [this](int col, int row) {
        if (row != 0 || !rows_.HasOrders())
            return;
        // A repeated click on a column flips the direction, another column starts ascending:
        // column 3, 3, 5 sorts ascending, descending, ascending.
        sortAscending_ = sortColumn_ == col ? !sortAscending_ : true;
        sortColumn_ = col;
        // The cursor's row goes in and the row to select comes back; below 1 the cursor stays
        // where it is.
        const int32_t selected = rows_.SortByColumn(col, sortAscending_, grid_->Row());
        ShowRows(true);
        if (selected >= 1)
            grid_->SetRow(selected);
    };
    ShowRows(true);
    look_.AutoSizeNow();
}

void TAEOrderTbl::ShowRows(bool all)
{
    look_.ShowRowCount(rows_.DataRowCount(), rows_.HasOrders());
    if (all) {
        grid_->RepaintAll();
        return;
    }
    // Taking the changed rows also uses them up, so a caller that repaints everything drops them
    // first, as Refresh does.
    for (int32_t row : rows_.TakeChangedRows())
        grid_->RepaintRow(row);
}

void TAEOrderTbl::Refresh()
{
    rows_.Refresh();
    (void)rows_.TakeChangedRows();
    ShowRows(true);
    // Row 0 is the header, so the data row count is also the index of the last order.
    if (rows_.HasOrders() && !WindowOptions.FocusRowOff)
        grid_->SetRow(rows_.DataRowCount());
    look_.StartAutoSize();
}

void TAEOrderTbl::UpdateChanged()
{
    const TRowsChange change = rows_.UpdateChanged();
    if (change == TRowsChange::None)
        return;
    // Only a rebuild repaints everything and moves the cursor to the last order; a change within
    // the rows leaves the cursor alone.
    ShowRows(change == TRowsChange::Rebuilt);
    if (change == TRowsChange::Rebuilt && rows_.HasOrders() && !WindowOptions.FocusRowOff)
        grid_->SetRow(rows_.DataRowCount());
    look_.StartAutoSize();
}

void TAEOrderTbl::RefreshProduct(const std::string& code)
{
    rows_.RefreshProduct(code);
    // Only rows the model marked as changed are repainted, so an order of another product costs no
    // drawing.
    ShowRows(false);
    look_.StartAutoSize();
}

void TAEOrderTbl::Poll()
{
    look_.Poll();
}

void TAEOrderTbl::DeleteSelectedOrders()
{
    rows_.DeleteSelected(look_.SelectedRows());
}

void TAEOrderTbl::ActivateSelectedOrders()
{
    rows_.ActivateSelected(look_.SelectedRows());
}

void TAEOrderTbl::InactivateSelectedOrders()
{
    rows_.InactivateSelected(look_.SelectedRows());
}

void TAEOrderTbl::DeleteAllOrders()
{
    // The three bulk actions ignore the grid's selection; what they cover is up to the row model.
    rows_.DeleteAll();
}

void TAEOrderTbl::ActivateAllOrders()
{
    rows_.ActivateAll();
}

void TAEOrderTbl::InactivateAllOrders()
{
    rows_.InactivateAll();
}

void TAEOrderTbl::ChangeCurrentOrder()
{
    rows_.ChangeOrderAt(grid_->Row());
}

void TAEOrderTbl::DeleteCurrentOrder()
{
    rows_.DeleteOrderAt(grid_->Row());
}

void TAEOrderTbl::SwitchToRowAccount()
{
    rows_.SwitchToAccountAt(grid_->Row());
}
