/*
 * Implements the base grid model by translating grid positions to record keys and column ids
 * through two index vectors, so sorting and rearranging columns leave the data alone. Painting
 * runs from the grid's slots, connected by BindPainter, into the virtual CellText and CellStyle;
 * widths, export and the clipboard read the same CellText. A header click only records the column,
 * direction and current key; Resort then permutes the keys and selects that key again. The Edit
 * Columns dialog is one function shared by all models.
 */
#include "core/ui/Basetbl.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "platform/gui/Grid.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <exception>
#include <numeric>

namespace {

TEditColumnsDialog& EditColumnsDialog()
{
    // Built on first use, so a dialog can be installed even during static initialization.
    static TEditColumnsDialog dialog;
    return dialog;
}

} // namespace

void SetEditColumnsDialog(TEditColumnsDialog dialog)
{
    EditColumnsDialog() = std::move(dialog);
}

int RunEditColumnsDialog(TEditColumnsRequest& request)
{
    return EditColumnsDialog() ? EditColumnsDialog()(request) : 2;
}

uint32_t ClipboardLocale(int32_t language)
{
    switch (language) {
    case LANG_TRADITIONAL:
        return 0x7C04;
    case LANG_SIMPLIFIED:
        return 0x0004;
    default:
        return 0;
    }
}

TBaseTbl::TBaseTbl(qm::gui::Grid* grid) : grid_(grid) {}

TBaseTbl::~TBaseTbl() = default;

int32_t TBaseTbl::FixedRows() const
{
    return grid_ ? grid_->FixedRows() : 0;
}

// --- Rows ----------------------------------------------------------------

bool TBaseTbl::LessRow(int32_t, int32_t)
{
    // Calling all records equal is a valid ordering, but std::sort is not stable, so a model
    // without its own LessRow cannot count on its rows keeping their order.
    return false;
}

void TBaseTbl::SetRowCount(int32_t n)
{
    // A negative count is taken as 0; cast straight to size_t it would ask for a huge vector.
    rowKeys_.resize(size_t(std::max(n, 0)));
    std::iota(rowKeys_.begin(), rowKeys_.end(), 0);
    if (sortColumn_ >= 0)
        ResortKeepRow();
}

// Adds the fixed rows to the key's index: with one fixed row and the map {2, 0, 1}, key 0 has
// index 1 and so stands in row 2. The search is linear.
int32_t TBaseTbl::RowOfKey(int32_t key) const
{
    // Without a map the result is not checked against the grid, so callers must test the range as
    // SelectKey does.
    if (rowKeys_.empty())
        return key + FixedRows();
    auto it = std::find(rowKeys_.begin(), rowKeys_.end(), key);
    return it == rowKeys_.end() ? -1 : int32_t(it - rowKeys_.begin()) + FixedRows();
}

// The inverse of RowOfKey: with one fixed row and the map {2, 0, 1}, row 2 gives index 1 and key
// 0.
int32_t TBaseTbl::KeyOfRow(int32_t row) const
{
    const int32_t index = row - FixedRows();
    if (index < 0)
        return -1;
    if (rowKeys_.empty())
        return index;
    return size_t(index) < rowKeys_.size() ? rowKeys_[size_t(index)] : -1;
}

// --- Columns -------------------------------------------------------------

int32_t TBaseTbl::VisibleColCount() const
{
    if (visibleColumns_.empty())
        return grid_ ? grid_->ColCount() : 0;
    return int32_t(visibleColumns_.size());
}

int32_t TBaseTbl::ColumnIdAt(int32_t col) const
{
    // Without a map the position comes back unchecked, even when it lies outside the grid.
    if (visibleColumns_.empty())
        return col;
    if (col < 0 || size_t(col) >= visibleColumns_.size())
        return -1;
    return visibleColumns_[size_t(col)];
}

int32_t TBaseTbl::PosOfColumn(int32_t id) const
{
    if (visibleColumns_.empty())
        return id;
    auto it = std::find(visibleColumns_.begin(), visibleColumns_.end(), id);
    return it == visibleColumns_.end() ? -1 : int32_t(it - visibleColumns_.begin());
}

void TBaseTbl::SetColumnCount(int32_t n)
{
    visibleColumns_.resize(size_t(std::max(n, 0)));
    std::iota(visibleColumns_.begin(), visibleColumns_.end(), 0);
}

void TBaseTbl::DefaultColumns()
{
    visibleColumns_.clear();
}

// Returns an empty list while no map is set, which SetColumns reads as the default columns, so the
// result can be handed back to it.
std::vector<int32_t> TBaseTbl::GetColumns(int32_t maximum) const
{
    const size_t count = std::min(visibleColumns_.size(), size_t(std::max(maximum, 0)));
    return {visibleColumns_.begin(), visibleColumns_.begin() + std::ptrdiff_t(count)};
}

void TBaseTbl::SetColumns(const std::vector<int32_t>& ids)
{
    if (ids.empty()) {
        // Goes through the virtual call, so a derived model's own defaults apply. Ids that are
        // given are stored without a check for range or duplicates.
        DefaultColumns();
        return;
    }
    visibleColumns_ = ids;
}

void TBaseTbl::ApplyColumns(const std::vector<int32_t>& ids)
{
    SetColumns(ids);
    Refresh();
}

void TBaseTbl::ResetColumns()
{
    DefaultColumns();
    Refresh();
}

void TBaseTbl::EditColumns()
{
    std::vector<std::string> names = ColumnNames();
    if (names.empty() || !EditColumnsDialog())
        return;
    TEditColumnsRequest request;
    request.titles = std::move(names);
    // columnCount limits both the ids handed over and the number the dialog may show; at 0 the
    // dialog starts with no shown ids.
    request.shownIds = GetColumns(columnCount);
    request.keyColumnId = dialogOption;
    request.maxShown = columnCount;
    request.lockCount = lockColumnCount;
    request.defaultIds = defaultColumnList;
    request.noLockFlag = dialogFlag;
    // The dialog worked on a copy, so any answer but 1 leaves the model untouched.
    if (EditColumnsDialog()(request) != 1)
        return;
    // Set before ApplyColumns, whose Refresh may already need the new lock count.
    lockColumnCount = request.lockCount;
    ApplyColumns(request.shownIds);
}

// --- Cells ---------------------------------------------------------------

std::optional<std::string> TBaseTbl::CellText(int32_t, int32_t)
{
    // The painter hands nullopt on to the grid, while widths and export count it as empty text.
    return std::nullopt;
}

void TBaseTbl::CellStyle(int32_t, int32_t, TCellColors& colors)
{
    colors.text = DesktopColors.foreground;
    colors.background = DesktopColors.background;
    colors.fontStyle = 0;
}

// Needs a grid. The text and colour slots hold a bare pointer to this model, so UnbindGrid must
// run before the model goes away. They pass on grid positions, so an override finds its record and
// column through KeyOfRow and ColumnIdAt.
void TBaseTbl::BindPainter(TCellAlign align)
{
    grid_->OnGetCellText = [this](int col, int row) -> std::optional<QString> {
        std::optional<std::string> text = CellText(col, row);
        if (!text)
            return std::nullopt;
        return QString::fromStdString(*text);
    };
    grid_->OnGetCellColor = [this](int col, int row, qm::gui::CellStyle& style) {
        if (row < grid_->FixedRows())
            return; // the header is the grid's own
        // Starts from the grid's own colours, so an override may change just one of them.
        TCellColors colors{style.fontColor, style.background, 0};
        CellStyle(col, row, colors);
        style.fontColor = colors.text;
        style.background = colors.background;
    };
    // Alignment follows the position on screen, not the column id: a column moved to position 3
    // takes that position's alignment.
    grid_->OnGetAlignment = [align](int col, int) -> Qt::Alignment {
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (align == TCellAlign::Align)
            horizontal = col == 0 ? Qt::AlignLeft : col == 3 ? Qt::AlignRight : Qt::AlignHCenter;
        else if (align == TCellAlign::Align2 && (col == 1 || col == 3 || col == 5))
            horizontal = Qt::AlignRight;
        return horizontal | Qt::AlignVCenter;
    };
}

void TBaseTbl::UnbindGrid()
{
    if (!grid_)
        return;
    grid_->OnGetCellText = nullptr;
    grid_->OnGetCellColor = nullptr;
    grid_->OnGetAlignment = nullptr;
    grid_->OnGridHint = nullptr;
    grid_->OnClickCell = nullptr;
    grid_->OnDblClickCell = nullptr;
    grid_->OnRightClickCell = nullptr;
    grid_->OnKeyDown = nullptr;
    grid_->OnKeyPress = nullptr;
    grid_->OnColumnResized = nullptr;
}

// --- Sorting -------------------------------------------------------------

int32_t TBaseTbl::CurrentKey() const
{
    return grid_ ? KeyOfRow(grid_->Row()) : -1;
}

void TBaseTbl::SelectKey(int32_t key)
{
    const int32_t row = RowOfKey(key);
    // The lower bound also rejects a missing key: without a map and with one fixed row, key -1
    // gives row 0, which is below 1.
    if (grid_ && row >= FixedRows() && row < grid_->RowCount())
        grid_->SetRow(row);
}

void TBaseTbl::HeaderClick(int32_t col)
{
    // Must be read before Resort changes the order, after which the same row may show another
    // record.
    rememberedKey_ = CurrentKey();
    if (col == sortColumn_) {
        sortAscending_ = !sortAscending_;
    } else {
        sortColumn_ = col;
        sortAscending_ = true;
    }
}

void TBaseTbl::Sort()
{
    // Sorts a copy, so a LessRow that throws leaves the shown order whole.
    std::vector<int32_t> sorted = rowKeys_;
    try {
        const auto less = [this](int32_t a, int32_t b) { return LessRow(a, b); };
        if (sortAscending_)
            std::sort(sorted.begin(), sorted.end(), less);
        else
            std::sort(sorted.rbegin(), sorted.rend(), less);
    } catch (const std::exception& error) {
        AppMessageBox(error.what(), "", kMbOk);
        return;
    }
    rowKeys_ = std::move(sorted);
}

void TBaseTbl::Resort()
{
    Sort();
    SelectKey(rememberedKey_);
}

void TBaseTbl::ResortKeepRow()
{
    rememberedKey_ = CurrentKey();
    Resort();
}

// --- Widths --------------------------------------------------------------

void TBaseTbl::FitColumnWidth(int32_t col, int32_t& width)
{
    const std::optional<std::string> header = CellText(col, 0);
    const int32_t headerWidth = grid_->TextWidth(QString::fromStdString(header.value_or("")), true) + 10;
    // With a header text 50 wide, an incoming width of 60 is replaced by the auto width and 75
    // stays.
    if (width == headerWidth)
        width = AutoColumnWidth(col);
}

// Measures every row, header included, so the cost grows with the table. A widest text of 40 and a
// padding of 4 give 60 for column 0 and 52 for others.
int32_t TBaseTbl::AutoColumnWidth(int32_t col)
{
    int32_t widest = 0;
    for (int32_t row = 0; row < grid_->RowCount(); ++row) {
        const std::optional<std::string> text = CellText(col, row);
        widest =
            std::max(widest, grid_->TextWidth(QString::fromStdString(text.value_or("")), row < FixedRows()));
    }
    return widest + WindowOptions.AutoColumnPadding + (col == 0 ? 16 : 8);
}

int32_t TBaseTbl::HeaderHeight()
{
    const int32_t textHeight = grid_->fontMetrics().height();
    return textHeight > 0 ? textHeight + WindowOptions.AutoColumnPadding + 4 : 0;
}

void TBaseTbl::ApplyColumnWidth(int32_t col)
{
    grid_->SetColWidth(col, AutoColumnWidth(col));
    // The header height is the same for all columns, so it is set only along with column 0.
    if (col == 0)
        grid_->SetRowHeight(0, HeaderHeight());
}

void TBaseTbl::ApplyAllWidths()
{
    for (int32_t col = 0; col < grid_->ColCount(); ++col)
        ApplyColumnWidth(col);
}

// --- Text, clipboard, menus ------------------------------------------------

int32_t TBaseTbl::ExportText(std::string& text)
{
    const int32_t rows = grid_->RowCount();
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < grid_->ColCount(); ++col) {
            if (std::optional<std::string> cell = CellText(col, row))
                text += *cell;
            // Written for a missing cell too, so later cells keep their column.
            text += '\t';
        }
        text += "\r\n";
    }
    return rows;
}

void TBaseTbl::CopyToClipboard()
{
    try {
        std::string text;
        ExportText(text);
        auto* data = new QMimeData;
        data->setText(QString::fromStdString(text));
        const uint32_t locale = ClipboardLocale(CurrentLanguage());
        data->setData(QStringLiteral("application/x-quelmont-locale"),
                      QByteArray(reinterpret_cast<const char*>(&locale), sizeof locale));
        // The clipboard takes ownership of data, so it must not be deleted here. Because this
        // comes last, an exception while the text is built leaves the old clipboard contents.
        QApplication::clipboard()->setMimeData(data);
    } catch (const std::exception& error) {
        WriteLog("TBaseTbl:%s", error.what());
        AppMessageBox(error.what(), "", kMbOk);
    }
}

void TBaseTbl::SetPopupMenus(QMenu* rowMenu, QMenu* defaultMenu)
{
    rowPopupMenu_ = rowMenu;
    defaultPopupMenu_ = defaultMenu;
}

void TBaseTbl::ChoosePopup(bool noRow)
{
    // The tag starts at -1, so the row menu stays out of use until SetRowPopupTag gives it a tag
    // of 0 or more.
    if (!noRow && rowPopupMenu_ && rowPopupTag_ >= 0) {
        grid_->SetPopupMenu(rowPopupMenu_);
        rowPopupMenu_->setProperty("tag", rowPopupTag_);
    } else {
        grid_->SetPopupMenu(defaultPopupMenu_);
    }
}
