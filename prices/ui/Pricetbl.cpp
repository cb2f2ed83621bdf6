/*
 * Shows a list of products as a live price grid, with one row per entry of products_ below a
 * caption row. A code is subscribed when it enters the list and released when it leaves, so both
 * steps must stay paired. Cell texts and colours aren't kept here but worked out on request by
 * CellText and CellStyle. PollChanges collects the changed rows, and FlushFrame repaints them
 * together in the next frame. Changes to the list go through SizeRows and the fitting methods,
 * while clicks and Enter hand the product on to order entry and the linked windows.
 */
#include "prices/ui/Pricetbl.h"

#include "core/Clock.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricewatch.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "prices/Ddeprcsvr.h"
#include "prices/Pricecells.h"
#include "prices/ui/Fxfuture.h"
#include "shell/Datachg.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Framepacer.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>

#include <algorithm>
#include <exception>

namespace {

// Shortest time between two throttled fits; columns and rows each keep their own due time.
constexpr int64_t kFitIntervalMs = 3000;
constexpr size_t kCopyCellMax = 299;

// The bid and ask columns with their quantities.
bool PopsFxHint(int32_t columnId)
{
    // Relies on the column ids from pcBidQty to pcAskQty being consecutive; a new id placed
    // between them would pop the hint too.
    return columnId >= pcBidQty && columnId <= pcAskQty;
}

// Reads at most kCodeSize characters and never beyond the string. Inserting and searching both use
// this form, so equal codes compare equal.
std::string CodeField(const std::string& code)
{
    return qm::CodeText(code.c_str(), std::min<size_t>(code.size(), kCodeSize));
}

} // namespace

TPriceTbl::TPriceTbl(qm::gui::Grid* grid) : TBaseTbl(grid)
{
    captions_ = PriceColumnCaptions(sortState_, sortColumnId_);
    DefaultColumns();
}

// Gives the subscriptions back while the product list still exists, then lets go of the grid.
TPriceTbl::~TPriceTbl()
{
    ReleaseAll();
    UnbindGrid();
}

// --- Set-up ------------------------------------------------------------------

void SetUpProductGrid(qm::gui::Grid* grid)
{
    // The single fixed row holds the captions, so the product at index 0 stands in grid row 1.
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetGridLineWidth(0);
    grid->SetHintsForLongTexts(true);
    // TPriceTbl answers Ctrl+C itself with CopySelection, so the grid's own clipboard keys stay
    // off.
    grid->SetClipboardKeys(false);
    grid->SetRangeSelect(true);
}

void TPriceTbl::SetupGrid()
{
    qm::gui::Grid* grid = Grid();
    SetUpProductGrid(grid);
    // Volumes and prices grow between sizings: their columns grow with them.
    grid->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding);
    BindPainter(TCellAlign::Left);
    // The handlers capture this table, so they must not be called once it is gone.
    grid->OnClickCell = [this](int col, int row) { HeaderOrCellClick(col, row); };
    grid->OnDblClickCell = [this](int col, int row) { DblClickCell(col, row); };
    grid->OnRightClickCell = [this](int col, int row) { RightClickCell(col, row); };
    grid->OnKeyPress = [this](char16_t& ch) { KeyPress(ch); };
    grid->OnKeyDown = [this](qm::gui::KeyCode& key) {
        WriteLog("Price KeyDown");
        if (key.code == 'C' && (key.shift & qm::gui::ssCtrl)) {
            CopySelection();
            key.code = 0;
        }
    };
    // The returned text is the product name, given for the pcId column alone. Over the bid and ask
    // columns the FX window pops up as a side effect and the text stays empty. The caption row has
    // no product and gives no hint.
    grid->OnGridHint = [this](int col, int row) -> QString {
        TProduct blank;
        const TProduct* product = row >= 1 ? ProductOfRow(row, blank) : nullptr;
        if (!product)
            return {};
        const int32_t id = ColumnIdAt(col);
        if (PopsFxHint(id) && FxWindowsEnabled)
            PopFxHint(col, row, qm::CodeText(product->ProductCode, sizeof product->ProductCode));
        if (id != pcId)
            return {};
        return QString::fromStdString(qm::CodeText(product->ProductName, sizeof product->ProductName));
    };
    RebuildColumns();
    FitNow(true);
}

// Places the window at the cell's lower right corner in screen coordinates. Adding the width gives
// the edge itself: a cell at x 100 and 60 wide gives 160, where QRect::right() would give 159.
void TPriceTbl::PopFxHint(int32_t col, int32_t row, const std::string& code) const
{
    const qm::gui::Grid* grid = Grid();
    const QRect cell = grid->visualRect(grid->Model()->index(row, col));
    const QPoint corner =
        grid->viewport()->mapToGlobal(QPoint(cell.x() + cell.width(), cell.y() + cell.height()));
    ShowFXFutHintAt(code, corner.x(), corner.y());
}

// Hides the FX window once the pointer leaves the columns that pop it. A negative column means no
// cell, and -1 then stands for its id.
void TPriceTbl::PointerMoved(int32_t col)
{
    if (FxWindowsEnabled && !PopsFxHint(col >= 0 ? ColumnIdAt(col) : -1))
        HideFXFutHint();
}

void TPriceTbl::ApplyColors()
{
    qm::gui::Grid* grid = Grid();
    const TGridScheme& scheme = DesktopColors.priceGrid;
    grid->SetFontColor(DesktopColors.foreground);
    grid->SetColor(linkUp_ ? DesktopColors.background : kLinkDownColor);
    grid->SetFixedFontColor(scheme.colors[3]);
    grid->SetFixedColor(scheme.colors[4]);
    // Selected cells look like the others; the current cell's text colour
    // marks it instead.
    grid->SetSelectionColors(DesktopColors.background, DesktopColors.foreground);
    grid->SetBands(true, DesktopColors.background, DesktopColors.background2);
    // Fonts may have changed with the colours' scheme, so both fits are requested here; they run
    // at the next FitIfDue that finds them due.
    columnsPending_ = true;
    rowsPending_ = true;
}

// The captions depend on the sort state, so call this after SetSortState, which just stores the
// values.
void TPriceTbl::RefreshCaptions()
{
    captions_ = PriceColumnCaptions(sortState_, sortColumnId_);
    RebuildColumns();
}

void TPriceTbl::DefaultColumns()
{
    lockColumnCount = 1;
    dialogOption = pcId;
    columnCount = kPriceColumnCount;
    SetColumnCount(0);
    VisibleColumns() = DefaultPriceColumns();
    defaultColumnList = DefaultPriceColumns();
}

// --- Products ------------------------------------------------------------------

void TPriceTbl::Subscribe(const std::string& code)
{
    SubscribePrice(code.c_str(), kPriceKindFull);
}

// Code and kind must be those given to Subscribe, or the two calls would not pair up.
void TPriceTbl::Release(const std::string& code)
{
    ReleasePrice(code.c_str(), kPriceKindFull);
}

// Leaves products_ as it is. The callers replace the list right afterwards or are being destroyed;
// a second call on the same list would release its codes twice.
void TPriceTbl::ReleaseAll()
{
    for (const std::string& code : products_)
        Release(code);
}

// Does not raise OnProductsChanged, unlike the inserting and deleting methods. The old codes must
// be released before products_ is overwritten, since the list is the record of what is subscribed.
void TPriceTbl::SetProducts(const std::vector<std::string>& products)
{
    ReleaseAll();
    products_ = products;
    for (const std::string& code : products_)
        Subscribe(code);
    RefreshAll();
}

void TPriceTbl::ShowList(const std::vector<std::string>& products, const std::vector<int32_t>& ids,
                         int32_t lockCount)
{
    ReleaseAll();
    products_ = products;
    for (const std::string& code : products_)
        Subscribe(code);
    // RebuildColumns reads the locked count, so it is set before the new columns are applied.
    lockColumnCount = lockCount;
    ApplyColumns(ids);
    Grid()->RepaintAll();
}

void TPriceTbl::SetSortState(int32_t state, int32_t columnId)
{
    sortState_ = state;
    sortColumnId_ = columnId;
}

std::string TPriceTbl::CurrentProduct() const
{
    // Turns a grid row into a list index: row 3 with one fixed row is index 2. The caption row
    // gives -1, and the blank row of an empty list fails the size test.
    const int32_t index = Grid()->Row() - Grid()->FixedRows();
    if (index < 0 || size_t(index) >= products_.size())
        return "";
    return CodeField(products_[size_t(index)]);
}

// Returns the grid row, counted from 1, so the third code gives 3. 0 means not found, and -1 means
// the product column isn't shown. An empty entry ends the search.
int32_t TPriceTbl::FindProductRow(const std::string& code) const
{
    if (PosOfColumn(pcId) < 0)
        return -1;
    const std::string wanted = CodeField(code);
    for (size_t i = 0; i < products_.size(); ++i) {
        if (products_[i].empty())
            return 0;
        if (CodeField(products_[i]) == wanted)
            return int32_t(i) + 1;
    }
    return 0;
}

void TPriceTbl::RaiseProductsChanged()
{
    if (OnProductsChanged)
        OnProductsChanged(products_);
}

// Puts the codes below the current row and skips those that are empty or already listed. A full
// list refuses the call with a message.
void TPriceTbl::InsertProduct(const std::string& code, const std::string& secondCode)
{
    if (int32_t(products_.size()) >= Limit()) {
        QueuePopupMsg(GetLangText(txt::ProductListTooLongRemove), GetLangText(txt::PriceInfoMarketPrice));
        return;
    }
    for (const std::string& given : {code, secondCode}) {
        const std::string field = CodeField(given);
        if (field.empty() || std::find(products_.begin(), products_.end(), field) != products_.end())
            continue;
        // Read afresh for each code, because SetRow below has moved the current row. With five
        // products and index 1 current, the first code goes to index 2 and row 3 becomes current;
        // the second then goes to index 3, right below it.
        const int32_t current = Grid()->Row() - Grid()->FixedRows();
        const bool atEnd = current < 0 || size_t(current) + 1 >= products_.size();
        const size_t at = atEnd ? products_.size() : size_t(current) + 1;
        products_.insert(products_.begin() + std::ptrdiff_t(at), field);
        Subscribe(field);
        RaiseProductsChanged();
        RefreshAll();
        Grid()->SetRow(int32_t(at) + Grid()->FixedRows());
    }
}

// Asks for a code and inserts it at the current row, pushing that product down, whereas
// InsertProduct places it below. Without a current product it goes to the end. Cancelling, or a
// code that is empty once normalized, changes nothing.
void TPriceTbl::AskInsertProduct()
{
    QString answer;
    if (!qm::gui::InputQuery(QString::fromUtf8(GetLangText(txt::PriceTableInputProduct)),
                             QString::fromUtf8(GetLangText(txt::Id)), answer))
        return;
    char code[kCodeSize];
    NormalizeProdCode(code, answer.toUpper().toUtf8().constData());
    const std::string field = qm::CodeText(code);
    if (field.empty())
        return;
    const int32_t current = Grid()->Row() - Grid()->FixedRows();
    const bool inList = current >= 0 && size_t(current) < products_.size();
    products_.insert(inList ? products_.begin() + current : products_.end(), field);
    Subscribe(field);
    RaiseProductsChanged();
    RefreshAll();
}

// Returns 0 after deleting, and -1 when no product row is selected or the user declines.
int32_t TPriceTbl::DeleteSelected()
{
    const std::vector<int> rows = Grid()->SelectedRows();
    if (rows.empty() || rows.front() < 1 || products_.empty() || size_t(rows.front()) > products_.size())
        return -1;
    if (!AskYesNo(GetLangText(txt::ConfirmRemovePriceFromList), GetLangText(txt::PriceInfoMarketPrice)))
        return -1;
    // Goes from the last row up so that an erase doesn't shift the indexes still to come. For rows
    // 2 and 4 it erases index 3, then index 1; the other way round, the second erase would hit the
    // product of row 5. This relies on SelectedRows being in ascending order.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const size_t index = size_t(*row - 1);
        if (index >= products_.size())
            continue;
        Release(products_[index]);
        products_.erase(products_.begin() + std::ptrdiff_t(index));
    }
    RaiseProductsChanged();
    RefreshAll();
    return 0;
}

// --- Rows and columns --------------------------------------------------------------

void TPriceTbl::SizeRows()
{
    qm::gui::Grid* grid = Grid();
    const int32_t fixed = grid->FixedRows();
    // An empty list still keeps one blank row below the captions: three products give four grid
    // rows, none gives two. The blank row is cleared of old contents, and the selection and lines
    // are turned off so that it doesn't look like a product.
    if (!products_.empty()) {
        grid->SetRowCount(fixed + int32_t(products_.size()));
        grid->SetSelectionVisible(true);
        grid->SetGridLineWidth(1);
    } else {
        grid->SetRowCount(fixed + 1);
        grid->ClearRows(fixed, 1);
        grid->SetSelectionVisible(false);
        grid->SetGridLineWidth(0);
    }
    // The base table counts products and not grid rows, so it gets 0 for an empty list.
    TBaseTbl::SetRowCount(int32_t(products_.size()));
}

void TPriceTbl::RebuildColumns()
{
    qm::gui::Grid* grid = Grid();
    SizeRows();
    const int32_t cols = VisibleColCount();
    grid->SetColCount(cols);
    // Leaves at least one column free to scroll: five columns with two locked fix two, but a
    // single column with two locked fixes none. The outer max covers a count of zero columns,
    // where cols - 1 is negative.
    const int32_t fixedCols = products_.empty() ? 0 : std::max(0, std::min(lockColumnCount, cols - 1));
    grid->SetFixedCols(fixedCols);
    FitNow(true);
    grid->RepaintAll();
}

// Reports the columns and the locked count to the owner before the grid is rebuilt.
void TPriceTbl::Refresh()
{
    if (OnColumnsChanged)
        OnColumnsChanged(GetColumns(kPriceColumnCount), lockColumnCount);
    RebuildColumns();
}

// Used after the list changes. Besides sizing and repainting, it has the DDE server refresh
// everything in DDE mode.
void TPriceTbl::RefreshAll()
{
    SizeRows();
    const int32_t cols = VisibleColCount();
    Grid()->SetColCount(cols);
    Grid()->SetFixedCols(products_.empty() ? 0 : std::max(0, std::min(lockColumnCount, cols - 1)));
    FitNow(true);
    Grid()->RepaintAll();
    if (ddeMode_)
        DdePrcSvrRefreshAll();
}

void TPriceTbl::SetLinkState(bool up)
{
    // Stored as well as applied, because CellStyle and ApplyColors choose the background from it.
    linkUp_ = up;
    Grid()->SetColor(up ? DesktopColors.background : kLinkDownColor);
    Grid()->RepaintAll();
}

// Marks the rows whose product changed; their cells repaint once at the
// next frame however many updates arrive before it.
void TPriceTbl::PollChanges()
{
    // Comes before the early return, so a fit that was put off still runs when no price has
    // changed.
    FitIfDue();
    if (!PriceList || !OptionList || (!PriceList->IsChanged() && !OptionList->IsChanged()))
        return;
    bool changed = false;
    bool staticRepaint = false;
    for (size_t i = 0; i < products_.size(); ++i) {
        const char* code = products_[i].c_str();
        char key[kCodeSize];
        qm::CopyCode(key, code);
        // An update in either list counts, but the record is taken from PriceList; a code without
        // a record there is skipped.
        const bool updated = PriceList->IsUpdatedByKey(key) > 0 || OptionList->IsUpdatedByKey(key) > 0;
        const TProduct* product = updated ? PriceList->FindRecord(key) : nullptr;
        if (!product)
            continue;
        const int32_t row = RowOfKey(int32_t(i));
        // Equality counts because the last repaint is kept in seconds: a static change later in
        // that same second would otherwise be missed.
        if (product->StaticTime >= lastStaticRepaint_) {
            if (row > 0)
                staticRows_.insert(row);
            staticRepaint = true;
            widthsNeedFitting_ = true;
        }
        // Row 0 holds the captions, so just positive rows are marked. The set keeps a row once
        // however often it changes before the frame.
        if (row > 0)
            dirtyRows_.insert(row);
        changed = true;
    }
    if (!changed)
        return;
    qm::wm::RequestFrame(Grid(), [this] { FlushFrame(); });
    FitColumnWidths(false);
    if (staticRepaint)
        lastStaticRepaint_ = qm::NowSeconds();
}

// Repaints the cells whose text differs in the marked rows. The code and name columns are checked
// just for rows also in staticRows_, since plain price updates don't concern them. Both sets are
// emptied afterwards to start the next frame's collection.
void TPriceTbl::FlushFrame()
{
    qm::gui::Grid* grid = Grid();
    for (int32_t row : dirtyRows_) {
        const bool withStatic = staticRows_.count(row) > 0;
        for (int32_t col = 0; col < grid->ColCount(); ++col) {
            const int32_t id = ColumnIdAt(col);
            if (withStatic || (id != pcId && id != pcName))
                grid->RepaintCellIfTextChanged(col, row);
        }
    }
    dirtyRows_.clear();
    staticRows_.clear();
}

// --- Fitting -----------------------------------------------------------------------

void TPriceTbl::FitNow(bool rows)
{
    columnsPending_ = true;
    // A due time of 0 has always passed, so FitIfDue below fits at once and starts a new interval.
    // Row fitting gets the same treatment when asked for.
    columnDueMs_ = 0;
    rowsPending_ = rows;
    if (rows)
        rowDueMs_ = 0;
    FitIfDue();
}

// Runs the pending fits whose time has come. After a column fit at 10000 ms, one requested at
// 11000 stays pending until a call at 13000 or later. No timer is started here, so a delayed fit
// depends on further calls, such as the one in PollChanges.
void TPriceTbl::FitIfDue()
{
    const int64_t now = qm::NowMilliseconds();
    qm::gui::Grid* grid = Grid();
    if (columnsPending_ && now >= columnDueMs_) {
        columnDueMs_ = now + kFitIntervalMs;
        grid->AutoSizeColumns(true, WindowOptions.AutoColumnPadding);
        columnsPending_ = false;
    }
    if (rowsPending_ && now >= rowDueMs_) {
        rowDueMs_ = now + kFitIntervalMs;
        grid->AutoSizeRows(WindowOptions.AutoRowPadding);
        // Takes the height of the caption row, so it must follow the row fit that sets it.
        grid->SetDefaultRowHeight(grid->RowHeight(0));
        rowsPending_ = false;
    }
}

// With AutoSize on, each call requests a throttled fit and keeps a row fit already waiting. With
// it off, the widths are fitted at once, but just when static data has changed since the last such
// fit.
void TPriceTbl::FitColumnWidths(bool rows)
{
    if (MachineOptions.AutoSize) {
        columnsPending_ = true;
        rowsPending_ = rowsPending_ || rows;
        FitIfDue();
    } else if (widthsNeedFitting_) {
        FitNow(rows);
        widthsNeedFitting_ = false;
    }
}

// --- Cells -------------------------------------------------------------------------

std::vector<std::string> TPriceTbl::ColumnNames()
{
    return {captions_.begin(), captions_.end()};
}

// Returns null for rows without a product, such as the captions. The caller must keep blank alive
// as long as it uses the result, because ProductForCode receives it by reference and the result
// may point to it.
const TProduct* TPriceTbl::ProductOfRow(int32_t row, TProduct& blank) const
{
    const int32_t key = KeyOfRow(row);
    if (key < 0 || size_t(key) >= products_.size())
        return nullptr;
    return ProductForCode(products_[size_t(key)], blank);
}

std::optional<std::string> TPriceTbl::CellText(int32_t col, int32_t row)
{
    // Captions and values are looked up by column id and not by position, so reordered columns
    // keep their texts.
    const int32_t id = ColumnIdAt(col);
    if (row == 0) {
        if (id < 0 || id >= kPriceColumnCount)
            return std::nullopt;
        return captions_[size_t(id)];
    }
    TProduct blank;
    const TProduct* product = ProductOfRow(row, blank);
    if (!product)
        return std::nullopt;
    return ProductCellText(id, *product, ddeMode_);
}

// Later rules override earlier ones. The banding gives row 1 the first background and row 2 the
// second, until a lost link replaces both. For the text, the first column's colour gives way to
// the bid or ask colour, and the current cell's colour wins over them.
void TPriceTbl::CellStyle(int32_t col, int32_t row, TCellColors& colors)
{
    colors.text = DesktopColors.foreground;
    colors.background =
        (row - Grid()->FixedRows()) % 2 == 1 ? DesktopColors.background2 : DesktopColors.background;
    colors.fontStyle = 0;
    if (!linkUp_)
        colors.background = kLinkDownColor;
    if (col == 0)
        colors.text = DesktopColors.priceGrid.colors[3];
    switch (PriceColumnSide(ColumnIdAt(col))) {
    case TPriceSide::Bid:
        colors.text = DesktopColors.bid;
        break;
    case TPriceSide::Ask:
        colors.text = DesktopColors.ask;
        break;
    case TPriceSide::None:
        break;
    }
    if (col == Grid()->Col() && row == Grid()->Row())
        colors.text = DesktopColors.selectionForeground;
}

// Writes one row as tab-separated cells. Returns -1 for an index outside the grid, and 0 with an
// empty text for a row without a product, such as index 0 of an empty list.
int32_t TPriceTbl::DdeRowText(int32_t index, std::string& text)
{
    const int32_t row = index + Grid()->FixedRows();
    if (index < 0 || row >= Grid()->RowCount())
        return -1;
    text.clear();
    TProduct blank;
    const TProduct* product = ProductOfRow(row, blank);
    if (!product)
        return 0;
    const bool allowed = MachineOptions.InternalDdePrice || HasRight(Right::DdePrice);
    for (int32_t col = 0; col < Grid()->ColCount(); ++col) {
        if (col > 0)
            text += '\t';
        const std::string cell = ProductCellText(ColumnIdAt(col), *product, ddeMode_);
        // A cell that is empty or not permitted becomes one space, so the number of fields stays
        // the same: "A", "" and "5" give A, tab, space, tab, 5.
        text += !cell.empty() && allowed ? cell : " ";
    }
    return 0;
}

// --- Events ----------------------------------------------------------------------------

void TPriceTbl::HeaderOrCellClick(int32_t col, int32_t row)
{
    if (row == 0) {
        const int32_t id = ColumnIdAt(col);
        if (!IsSortablePriceColumn(id))
            return;
        // The state runs 0, 1, 2 and back to 0, and it is shared by the columns: after state 1 on
        // one column, a click on another gives state 2.
        sortState_ = (sortState_ + 1) % 3;
        sortColumnId_ = id;
        if (OnSortRequest) {
            // The handler gets a copy because it may replace products_ through SetProducts while
            // still reading its argument.
            const std::vector<std::string> copy = products_;
            OnSortRequest(copy, id, sortState_);
        }
        return;
    }
    // HandOverProduct reads the grid's current row, so the row is set first. A ClickMethod of 1
    // hands over on a single click, 2 on a double click.
    Grid()->SetRow(row);
    if (WindowOptions.ClickMethod == 1)
        HandOverProduct(col == 0);
}

void TPriceTbl::DblClickCell(int32_t col, int32_t row)
{
    if (row >= 1 && WindowOptions.ClickMethod == 2)
        HandOverProduct(col == 0);
}

// Picks the menu for the captions or for the products, then moves the current cell to the one
// clicked. Fixed rows and columns can't become current, so they are left out.
void TPriceTbl::RightClickCell(int32_t col, int32_t row)
{
    ChoosePopup(row < Grid()->FixedRows());
    if (row >= Grid()->FixedRows())
        Grid()->SetRow(row);
    if (col >= Grid()->FixedCols())
        Grid()->SetCol(col);
}

void TPriceTbl::KeyPress(char16_t ch)
{
    // 13 is the carriage return sent by Enter.
    if (ch == 13)
        HandOverProduct(false);
}

// Passes the current product on, with a price or quantity where the current column holds one.
// Underlyings and rows without a product are ignored.
void TPriceTbl::HandOverProduct(bool productOnly)
{
    TProduct blank;
    const TProduct* product = ProductOfRow(Grid()->Row(), blank);
    if (!product || product->ProductType == kProdUnderlying)
        return;
    const std::string code = qm::CodeText(product->ProductCode);
    const int32_t id = ColumnIdAt(Grid()->Col());
    if (productOnly || id == pcName) {
        // The code column, or a click in the first column, hands over the product alone: price,
        // quantity and side go out as zero.
        FillOrderEntries(code.c_str(), 0, 0, 0, false);
        ShowProductInLinkedWindows(code.c_str());
        return;
    }
    int32_t price = 0;
    int32_t quantity = 0;
    char side = 0;
    // A price column gives the price of the first level and leaves the quantity 0, while a
    // quantity column gives both. The side follows the column, 'B' for bid and 'S' for ask. Other
    // columns hand over nothing.
    switch (id) {
    case pcBid:
        price = product->BidPrice[0];
        side = 'B';
        break;
    case pcAsk:
        price = product->AskPrice[0];
        side = 'S';
        break;
    case pcBidQty:
        price = product->BidPrice[0];
        quantity = product->BidQty[0];
        side = 'B';
        break;
    case pcAskQty:
        price = product->AskPrice[0];
        quantity = product->AskQty[0];
        side = 'S';
        break;
    default:
        return;
    }
    FillOrderEntries(code.c_str(), price, quantity, side, false);
    ShowProductInLinkedWindows(code.c_str());
}

bool TPriceTbl::CopySelection()
{
    try {
        const QModelIndexList selected = Grid()->selectionModel()->selectedIndexes();
        if (selected.isEmpty() || products_.empty())
            return false;
        // Starts from opposite extremes so that the first cell sets all four bounds. The copy
        // covers the whole enclosing rectangle: selecting row 2, column 1 and row 4, column 3
        // copies rows 2 to 4 of columns 1 to 3.
        int32_t top = INT32_MAX, bottom = -1, left = INT32_MAX, right = -1;
        for (const QModelIndex& index : selected) {
            top = std::min(top, index.row());
            bottom = std::max(bottom, index.row());
            left = std::min(left, index.column());
            right = std::max(right, index.column());
        }
        // A selection that touches the caption row is refused.
        if (top < 1 || size_t(top) > products_.size())
            return false;
        std::string text;
        for (int32_t row = top; row <= bottom; ++row) {
            TProduct blank;
            // Stops at the first row without a product but keeps the rows gathered so far.
            const TProduct* product = ProductOfRow(row, blank);
            if (!product)
                break;
            for (int32_t col = left; col <= right; ++col) {
                if (col > left)
                    text += '\t';
                text += ProductCellText(ColumnIdAt(col), *product, ddeMode_).substr(0, kCopyCellMax);
            }
            text += "\r\n";
        }
        QApplication::clipboard()->setText(QString::fromStdString(text));
        return true;
    } catch (const std::exception& error) {
        // An exception ends here with a log line and false, so it doesn't pass up into the grid's
        // key handler.
        WriteLog("Price KeyDown:%s", error.what());
        return false;
    }
}
