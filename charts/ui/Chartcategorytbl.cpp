/*
 * Keeps a grid of products in step with a list of codes: the codes live in rows_, and the text and
 * colours of a cell are worked out from the product record when the grid asks for them. Grid rows
 * and list positions differ once the table is sorted, so row numbers go through KeyOfRow to a key,
 * the index into rows_.Codes(), and back through RowOfKey. Columns likewise go from position to
 * column id through ColumnIdAt. A change to the list is followed by a new row count, a width fit
 * and a repaint. Clicks and keys pass the product on to other windows, and Poll must be called
 * regularly to move the catalogue, the quotes and delayed width fits along.
 */
#include "charts/ui/Chartcategorytbl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <exception>

#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "prices/Pricecells.h"
#include "prices/ui/Fxfuture.h"
#include "prices/ui/Pricetbl.h"
#include "shell/Datachg.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"

namespace {

// The interval given to widthTimer_. With AutoSize on, marked quotes keep asking for a new width
// fit, and Poll holds it back until the timer is due instead of fitting on every tick.
constexpr int32_t kCategorySizingSeconds = 3;

// Fills only the ports the caller left empty, so one port can be replaced alone. Both defaults use
// kCategoryPriceKind, because a release has to name the same kind as its subscription.
TCategoryPricePorts DefaultPricePorts(TCategoryPricePorts ports)
{
    if (!ports.subscribe)
        ports.subscribe = [](const std::string& code) { SubscribePrice(code.c_str(), kCategoryPriceKind); };
    if (!ports.release)
        ports.release = [](const std::string& code) { ReleasePrice(code.c_str(), kCategoryPriceKind); };
    return ports;
}

// Ids 6 to 9 are bid quantity, bid price, ask price and ask quantity, as HandOver reads them.
// These are column ids, not positions in the grid.
bool ShowsQuoteSide(int32_t id)
{
    return id >= 6 && id <= 9;
}

// Whether the store marked the code changed for the grids (viewer 0); the
// grids read the marks and leave them for the data-change poll to clear.
bool MarkedChanged(const std::string& code)
{
    char key[kCodeSize] = {};
    qm::CopyCode(key, code.c_str());
    if (PriceList) {
        const int index = PriceList->IndexOf(key);
        if (index >= 0 && PriceList->IsUpdatedFor(index, 0))
            return true;
    }
    // A code that PriceList lacks, or holds without a mark, is still looked up here, so either
    // store can report the change.
    if (OptionList) {
        const int index = OptionList->IndexOf(key);
        if (index >= 0 && OptionList->IsUpdatedFor(index, 0))
            return true;
    }
    return false;
}

} // namespace

// False as well when the main window has installed no hook.
bool CategorySingleWindow()
{
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

TVQChartCategoryTbl::TVQChartCategoryTbl(qm::gui::Grid* grid, bool catalogue, TChartCatalogueSetup setup,
                                         TCategoryPricePorts ports)
    : TBaseTbl(grid), catalogueMode(catalogue), whiteStyle(!catalogue), catalogue_(std::move(setup)),
      rows_(DefaultPricePorts(std::move(ports)))
{
    SetUpProductGrid(grid);
    BindPainter(TCellAlign::Left);
    BindEvents();
    widthTimer_.Set(kCategorySizingSeconds, false);
    titles_ = CategoryColumnTitles(CategorySingleWindow());
    DefaultColumns();
    // The rows show before their quotes come: a figure arriving after the
    // sizing widens its column at once, with the sizing's margin.
    grid->SetColumnsGrowToTexts(WindowOptions.AutoColumnPadding + 8);
    RebuildColumns();
}

TVQChartCategoryTbl::~TVQChartCategoryTbl()
{
    // The grid's handlers capture `this`, so the table lets go of the grid before its own members
    // are destroyed.
    UnbindGrid();
}

void TVQChartCategoryTbl::BindEvents()
{
    qm::gui::Grid* grid = Grid();
    grid->OnClickCell = [this](int col, int row) { ClickCell(col, row); };
    grid->OnDblClickCell = [this](int col, int row) { DoubleClickCell(col, row); };
    grid->OnKeyDown = [this](qm::gui::KeyCode& key) { KeyDown(key); };
    // Enter acts on the current cell whatever ClickMethod says. Passing false lets the column
    // decide whether a price and side go along.
    grid->OnKeyPress = [this](char16_t& ch) {
        if (ch == u'\r')
            HandOver(false);
    };
    grid->OnGridHint = [this](int col, int row) { return GridHint(col, row); };
}

// Null for the title row, the placeholder row of an empty list, or a product that ProductForCode
// does not supply. The caller lends `blank` as storage for the result, so use the pointer only
// while `blank` is alive.
const TProduct* TVQChartCategoryTbl::RowProduct(int32_t row, TProduct& blank) const
{
    const int32_t key = KeyOfRow(row);
    const auto& codes = rows_.Codes();
    if (key < 0 || key >= static_cast<int32_t>(codes.size()))
        return nullptr;
    return ProductForCode(codes[static_cast<size_t>(key)], blank);
}

void TVQChartCategoryTbl::SetProductList(const std::vector<std::string>& codes)
{
    rows_.SetCodes(codes);
    RefreshRows();
}

void TVQChartCategoryTbl::SetProductListAndColumns(const std::vector<std::string>& codes,
                                                   const std::vector<int32_t>& ids, int32_t lockCount)
{
    // RebuildColumns reads both the codes and lockColumnCount, so both are set before the columns
    // change.
    rows_.SetCodes(codes);
    lockColumnCount = lockCount;
    ApplyColumns(ids);
    Grid()->RepaintAll();
}

// Goes through the key because a sorted table may show, say, list entry 4 in row 1. Gives an empty
// string when the current row stands for no product.
std::string TVQChartCategoryTbl::GetSelectedProduct() const
{
    const int32_t key = KeyOfRow(Grid()->Row());
    const auto& codes = rows_.Codes();
    return key >= 0 && key < static_cast<int32_t>(codes.size()) ? codes[static_cast<size_t>(key)]
                                                                : std::string();
}

void TVQChartCategoryTbl::UpdateRowCount()
{
    qm::gui::Grid* grid = Grid();
    const auto count = static_cast<int32_t>(rows_.Codes().size());
    if (count > 0) {
        // One row more than there are products, for the titles in row 0: 5 codes make 6 rows.
        grid->SetRowCount(count + 1);
        grid->SetSelectionColors(0x008000, colours_.selectionText);
        grid->SetSelectionVisible(true);
        grid->SetGridLineWidth(whiteStyle ? 1 : 0);
    } else {
        // An empty list keeps the title row and one cleared row. Hiding the selection and the grid
        // lines stops that row from looking like a product.
        grid->SetRowCount(2);
        grid->ClearRows(1, 1);
        grid->SetSelectionVisible(false);
        grid->SetGridLineWidth(0);
    }
    // The base table gets the real product count, 0 for an empty list, not the grid's count with
    // its title and placeholder rows.
    SetRowCount(count);
}

void TVQChartCategoryTbl::RebuildColumns()
{
    UpdateRowCount();
    qm::gui::Grid* grid = Grid();
    grid->SetColCount(std::max(VisibleColCount(), 1));
    // At least one column stays unlocked so the grid can still scroll: a lock count of 5 with 4
    // columns gives 3. An empty list locks nothing, and the next line turns a negative count into
    // 0.
    const int32_t locked = rows_.Codes().empty() ? 0 : std::min(lockColumnCount, grid->ColCount() - 1);
    grid->SetFixedCols(std::max(locked, 0));
    FitWidths();
    grid->RepaintAll();
}

// For changes to the rows alone; the column count and the locked columns stay as they are.
void TVQChartCategoryTbl::RefreshRows()
{
    UpdateRowCount();
    FitWidths();
    Grid()->RepaintAll();
}

// A full fit answers both kinds of request, the delayed one and the one for changed static text,
// so both flags are cleared here.
void TVQChartCategoryTbl::FitWidths()
{
    ApplyAllWidths();
    widthFitPending_ = false;
    textChanged_ = false;
}

void TVQChartCategoryTbl::ApplyColours()
{
    colours_.text = whiteStyle ? DesktopColors.foreground : 0xFFFFFF;
    colours_.background = DesktopColors.background;
    colours_.firstColumn = 0x008000;
    colours_.selectionText = 0xFFFFFF;
    qm::gui::Grid* grid = Grid();
    grid->SetFontColor(colours_.text);
    grid->SetColor(whiteStyle ? colours_.background : 0x000000);
    grid->SetFixedFontColor(whiteStyle ? colours_.firstColumn : 0xFFFFC0);
    grid->SetFixedColor(whiteStyle ? 0xC0C0C0 : 0x000000);
    grid->SetBands(whiteStyle, DesktopColors.background, DesktopColors.background2);
    // Expiring the timer makes the next Poll fit the widths at once instead of waiting out the
    // interval.
    widthFitPending_ = true;
    widthTimer_.Expire();
}

// The titles depend on the language and on single-window mode, and new titles need new widths,
// hence the full rebuild.
void TVQChartCategoryTbl::SetLanguage()
{
    titles_ = CategoryColumnTitles(CategorySingleWindow());
    RebuildColumns();
}

// Returns 0 when the product was added and -1 when the list is full or nothing in it changed. The
// selected key goes to rows_ with the codes, and `added` comes back as the key of the new entry.
int TVQChartCategoryTbl::AddCustomProduct(const std::string& code, const std::string& second)
{
    const int32_t selectedKey = KeyOfRow(Grid()->Row());
    int32_t added = -1;
    switch (rows_.Add(code, second, selectedKey, added)) {
    case TCategoryRows::AddResult::TooLong:
        QueuePopupMsg(GetLangText(txt::ProductListTooLongRemove), GetLangText(txt::ChartAnalysis));
        return -1;
    case TCategoryRows::AddResult::NothingNew:
        return -1;
    case TCategoryRows::AddResult::Added:
        break;
    }
    if (OnCustomListChanged)
        OnCustomListChanged(rows_.Codes());
    RefreshRows();
    // Only after RefreshRows does the grid have the new row, so the selection moves last. The key
    // is turned into a row because sorting may place the entry elsewhere.
    Grid()->SetRow(RowOfKey(added));
    return 0;
}

void TVQChartCategoryTbl::PromptAddProduct()
{
    QString entry;
    if (!qm::gui::InputQuery(QString::fromUtf8(GetLangText(txt::PriceTableInputProduct)),
                             QString::fromUtf8(GetLangText(txt::Id)), entry))
        return;
    char code[kCodeSize + 1] = {};
    // The entry is trimmed and put in capitals before it is normalised, so " abc " goes in as
    // "ABC".
    NormalizeProdCode(code, entry.trimmed().toUpper().toStdString().c_str());
    const int32_t selected = KeyOfRow(Grid()->Row());
    rows_.Insert(qm::CodeText(code), selected);
    if (OnCustomListChanged)
        OnCustomListChanged(rows_.Codes());
    RefreshRows();
}

// Returns -1 with the list unchanged when no product row is selected, the user answers No, or
// rows_ removes nothing. The listener hears of the new list before the grid is redrawn.
int TVQChartCategoryTbl::DeleteSelected()
{
    const std::vector<int> selected = Grid()->SelectedRows();
    if (selected.empty() || KeyOfRow(selected.front()) < 0)
        return -1;
    if (qm::gui::MessageBox(QString::fromUtf8(GetLangText(txt::ConfirmRemovePriceFromList)),
                            QString::fromUtf8(GetLangText(txt::PriceInfoMarketPrice)),
                            qm::gui::MB_YESNO | qm::gui::MB_ICONQUESTION) == qm::gui::mrNo)
        return -1;
    if (!rows_.Remove(KeyOfRow(selected.front()), KeyOfRow(selected.back())))
        return -1;
    if (OnCustomListChanged)
        OnCustomListChanged(rows_.Codes());
    RefreshRows();
    return 0;
}

void TVQChartCategoryTbl::DefaultColumns()
{
    defaultColumnList = CategoryDefaultColumns(catalogueMode);
    lockColumnCount = 0;
    columnCount = kCatalogueColumnIds;
    SetColumns(defaultColumnList);
}

void TVQChartCategoryTbl::Refresh()
{
    if (OnColumnsChanged)
        OnColumnsChanged(GetColumns(kCatalogueColumnIds), lockColumnCount);
    RebuildColumns();
}

std::vector<std::string> TVQChartCategoryTbl::ColumnNames()
{
    return titles_;
}

// Texts are not stored: each call looks the product up again, so a repaint is enough to show a new
// quote. A row without a product gives an empty text.
std::optional<std::string> TVQChartCategoryTbl::CellText(int32_t col, int32_t row)
{
    const int32_t id = ColumnIdAt(col);
    if (row == 0)
        return id >= 0 && id < static_cast<int32_t>(titles_.size()) ? titles_[static_cast<size_t>(id)] : "";
    TProduct blank;
    const TProduct* product = RowProduct(row, blank);
    if (product == nullptr || id < 0)
        return std::string();
    return CategoryCellText(id, *product);
}

void TVQChartCategoryTbl::CellStyle(int32_t col, int32_t row, TCellColors& colors)
{
    if (row == 0)
        return;
    TProduct blank;
    const TProduct* product = RowProduct(row, blank);
    // Only the one cell under the cursor counts as current, not its whole row.
    const bool current = Grid()->Row() == row && Grid()->Col() == col;
    const TCategoryCellColours cell =
        CategoryCellColours(ColumnIdAt(col), col, product, whiteStyle, colours_, current);
    colors.text = cell.text;
    // In the dark style cells set no background of their own, which leaves the grid's black in
    // place.
    colors.background = whiteStyle ? cell.background : qm::gui::clNone;
    colors.fontStyle = 0;
}

// Compares list keys, not grid rows. Without a sort column, or with a key out of range or a
// product not found, the answer is false.
bool TVQChartCategoryTbl::LessRow(int32_t keyA, int32_t keyB)
{
    const auto& codes = rows_.Codes();
    const auto count = static_cast<int32_t>(codes.size());
    if (keyA < 0 || keyB < 0 || keyA >= count || keyB >= count || SortColumn() < 0)
        return false;
    // Each side needs its own storage: with a shared one, the second lookup could overwrite the
    // first product and the comparison would be between a product and itself.
    TProduct blankA;
    TProduct blankB;
    const TProduct* a = ProductForCode(codes[static_cast<size_t>(keyA)], blankA);
    const TProduct* b = ProductForCode(codes[static_cast<size_t>(keyB)], blankB);
    return a && b && CategoryLessRow(ColumnIdAt(SortColumn()), *a, *b);
}

void TVQChartCategoryTbl::ClickCell(int32_t col, int32_t row)
{
    if (row < 1)
        return;
    // HandOver reads the product from the grid's current row, so the clicked row has to be made
    // current first.
    Grid()->SetRow(row);
    const int32_t id = ColumnIdAt(col);
    if (id != 1 && !ShowsQuoteSide(id))
        return;
    TProduct blank;
    const TProduct* product = RowProduct(row, blank);
    if (product == nullptr)
        return;
    PasteCategoryProduct(product->ProductCode, 1);
    if (WindowOptions.ClickMethod == 1)
        HandOver(col == 0);
}

void TVQChartCategoryTbl::DoubleClickCell(int32_t col, int32_t row)
{
    if (row < 1)
        return;
    TProduct blank;
    const TProduct* product = RowProduct(row, blank);
    if (product == nullptr)
        return;
    const int32_t id = ColumnIdAt(col);
    if (id == 1) {
        const std::string code = qm::CodeText(product->ProductCode);
        PasteCategoryProduct(code.c_str(), 2);
        ShowProductInLinkedWindowsFromCategory(code.c_str());
    } else if (ShowsQuoteSide(id) && WindowOptions.ClickMethod == 2) {
        HandOver(col == 0);
    }
}

// Sends the current row's product to the linked windows and the order entries. With `bare`, or on
// column id 1, it goes with price 0, quantity 0 and a blank side.
void TVQChartCategoryTbl::HandOver(bool bare)
{
    TProduct blank;
    const TProduct* found = RowProduct(Grid()->Row(), blank);
    if (found == nullptr)
        return;
    // A copy, so that price, quantity and code are all taken from one state of the record and no
    // longer depend on the pointer during the calls below.
    const TProduct product = *found;
    const std::string code = qm::CodeText(product.ProductCode);
    const int32_t id = ColumnIdAt(Grid()->Col());
    int32_t price = 0;
    int32_t quantity = 0;
    char side = ' ';
    if (!bare && id != 1) {
        // A quantity column falls through to its price, while a price column leaves the quantity
        // at 0. With a best bid of 500 at 101, id 6 gives side B, price 101, quantity 500, and id
        // 7 gives side B, price 101, quantity 0. Any other column hands over nothing.
        switch (id) {
        case 6:
            quantity = product.BidQty[0];
            [[fallthrough]];
        case 7:
            side = 'B';
            price = product.BidPrice[0];
            break;
        case 9:
            quantity = product.AskQty[0];
            [[fallthrough]];
        case 8:
            side = 'S';
            price = product.AskPrice[0];
            break;
        default:
            return;
        }
    }
    ShowProductInLinkedWindowsFromCategory(code.c_str());
    FillOrderEntriesFromCategory(code.c_str(), price, quantity, side);
}

void TVQChartCategoryTbl::KeyDown(qm::gui::KeyCode& key)
{
    WriteLog("ChartCategory KeyDown");
    // Only Ctrl+C is handled; other keys are left as they came.
    if (key.code != 'C' || (key.shift & qm::gui::ssCtrl) == 0)
        return;
    try {
        const std::vector<int> selected = Grid()->SelectedRows();
        if (selected.empty() || KeyOfRow(selected.front()) < 0)
            return;
        const int span = std::max(Grid()->SelectedColumnSpan(), 1);
        // A selection as wide as the grid starts at column 0, wherever the cursor stands. With 8
        // columns, a span of 8 copies 0 to 7, while a span of 1 at column 3 copies column 3 alone.
        // The loop also stops at the last column.
        const int first = Grid()->SelectedColumnSpan() >= Grid()->ColCount() ? 0 : Grid()->Col();
        std::vector<int32_t> ids;
        for (int col = first; col < first + span && col < Grid()->ColCount(); ++col)
            ids.push_back(ColumnIdAt(col));
        const std::string text = rows_.CopyText(KeyOfRow(selected.front()), KeyOfRow(selected.back()), ids);
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    } catch (const std::exception& error) {
        WriteLog("ChartCategory KeyDown:%s", error.what());
    }
}

QString TVQChartCategoryTbl::GridHint(int32_t col, int32_t row)
{
    TProduct blank;
    const TProduct* product = row >= 1 ? RowProduct(row, blank) : nullptr;
    if (product == nullptr)
        return {};
    const int32_t id = ColumnIdAt(col);
    // The quote columns open their own hint window at the cell's lower right corner, in screen
    // coordinates, and return no text, so the grid has no second hint to show.
    if (ShowsQuoteSide(id) && FxWindowsEnabled) {
        const qm::gui::Grid* grid = Grid();
        const QRect cell = grid->visualRect(grid->Model()->index(row, col));
        const QPoint corner =
            grid->viewport()->mapToGlobal(QPoint(cell.x() + cell.width(), cell.y() + cell.height()));
        ShowFXFutHintAt(qm::CodeText(product->ProductCode), corner.x(), corner.y());
    }
    if (id != 0)
        return {};
    return QString::fromStdString(qm::CodeText(product->ProductName, sizeof product->ProductName));
}

void TVQChartCategoryTbl::RepaintQuotes()
{
    // Leaves early when neither store has changed, which spares the walk through the list on most
    // idle polls.
    const bool changed = (PriceList && PriceList->IsChanged()) || (OptionList && OptionList->IsChanged());
    if (!changed)
        return;
    qm::gui::Grid* grid = Grid();
    bool handled = false;
    const auto& codes = rows_.Codes();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (!MarkedChanged(codes[i]))
            continue;
        const int32_t row = RowOfKey(static_cast<int32_t>(i));
        if (row < 1)
            continue;
        handled = true;
        if (const TProduct* product = FindProduct(codes[i].c_str());
            product && product->StaticTime != 0 && product->StaticTime >= staticRepaintTime_) {
            // New static data: the first two columns (code and name) too.
            textChanged_ = true;
            staticRepaintTime_ = product->StaticTime + 1;
            for (int32_t col = 0; col < std::min(grid->ColCount(), 2); ++col)
                grid->RepaintCell(col, row);
        }
        // The code and name cells change with static data only; a value
        // cell is painted again when its text moved.
        for (int32_t col = 0; col < grid->ColCount(); ++col)
            if (const int32_t id = ColumnIdAt(col); id != 0 && id != 1)
                grid->RepaintCellIfTextChanged(col, row);
    }
    // The changes were all to products this table does not show, so its widths need no attention.
    if (!handled)
        return;
    // With AutoSize the fit waits for the timer in Poll. Without it, moving quotes leave the
    // widths alone, and only new static data brings a fit, at once.
    if (MachineOptions.AutoSize)
        widthFitPending_ = true;
    else if (textChanged_)
        FitWidths();
}

void TVQChartCategoryTbl::Poll()
{
    try {
        // The flag is tested first, so the timer is asked only while a fit is wanted. A fit
        // requested by RepaintQuotes below is taken up by a later Poll at the earliest.
        if (widthFitPending_ && widthTimer_.CheckDue())
            FitWidths();
        catalogue_.Poll();
        RepaintQuotes();
    } catch (const std::exception& error) {
        FatalError("VQChartCategoryTbl Poll Exception: %s", error.what());
    }
}
