// The grid table base, the price list model over a real grid, and the Price
// Info window with its pages, sorting, drops and saved lists; the product
// store is filled directly.
#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/ui/Basetbl.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "prices/Pricecells.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "shell/ui/Editcol.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Framepacer.h"
#include "shell/ui/Windowfactory.h"
#include "tests/support/Recordingio.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace qm::gui;
using PriceboxCodes = std::vector<std::string>;

// Runs the waiting frame at once, then handles events several times because one event may post
// another. Tests call it instead of waiting for the frame timer.
void Settle()
{
    qm::wm::testing::RunFrameNow();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// --- The grid table base -------------------------------------------------------

// Keys sort by their value; cells show "r<row>c<col>", column 1 shows none.
class NumberTbl : public TBaseTbl {
  public:
    using TBaseTbl::TBaseTbl;
    // Receives record keys, not grid rows, so the order does not depend on where the records
    // currently stand.
    bool LessRow(int32_t a, int32_t b) override { return a < b; }
    std::optional<std::string> CellText(int32_t col, int32_t row) override
    {
        if (col == 1)
            return std::nullopt;
        return "r" + std::to_string(row) + "c" + std::to_string(col);
    }
};

TEST(BaseTbl, RowKeysColumnsAndExport)
{
    Grid grid;
    grid.SetFixedRows(1);
    grid.SetColCount(3);
    grid.SetRowCount(2);
    NumberTbl table(&grid);
    // With one header row, key k stands at row k + 1 while no map is set, so key 5 gives row 6
    // although the grid has only two rows.
    EXPECT_EQ(table.RowOfKey(5), 6); // an empty map is the identity
    table.SetRowCount(0);
    EXPECT_EQ(table.KeyOfRow(2), 1);
    // Three records fill rows 1 to 3. Row 0 is the header and row 4 lies past the end, so both
    // give -1, as does a key without a row.
    table.SetRowCount(3);
    EXPECT_EQ(table.KeyOfRow(0), -1);
    EXPECT_EQ(table.KeyOfRow(4), -1);
    EXPECT_EQ(table.RowOfKey(7), -1);

    // Position and column id now differ: position 0 shows id 2 and position 1 shows id 0. Id 1 is
    // not shown and position 2 does not exist, so both lookups give -1.
    table.SetColumns({2, 0});
    EXPECT_EQ(table.ColumnIdAt(0), 2);
    EXPECT_EQ(table.ColumnIdAt(2), -1);
    EXPECT_EQ(table.PosOfColumn(1), -1);
    table.SetColumns({});
    EXPECT_EQ(table.ColumnIdAt(1), 1); // back to the default columns

    std::string text;
    // The export walks the grid's two rows, header row 0 included, and not the table's three
    // records. Each cell ends with a tab and each row with CR LF, which is why column 1 leaves two
    // tabs in a row.
    EXPECT_EQ(table.ExportText(text), 2);
    EXPECT_EQ(text, "r0c0\t\tr0c2\t\r\nr1c0\t\tr1c2\t\r\n");
    EXPECT_EQ(ClipboardLocale(LANG_TRADITIONAL), 0x7C04u);
    EXPECT_EQ(ClipboardLocale(LANG_SIMPLIFIED), 0x0004u);
    EXPECT_EQ(ClipboardLocale(LANG_ENGLISH), 0u);
}

// A click only records the column and the direction; Resort then moves the rows. A second click on
// the same column turns the direction round, and a click on another column starts upwards again.
TEST(BaseTbl, HeaderClicksSortUpThenDownAndKeepTheCurrentRecord)
{
    Grid grid;
    grid.SetFixedRows(1);
    grid.SetColCount(2);
    grid.SetRowCount(4);
    NumberTbl table(&grid);
    table.SetRowCount(3);
    grid.SetRow(1); // key 0
    table.HeaderClick(1);
    table.Resort();
    EXPECT_TRUE(table.SortAscending());
    table.HeaderClick(1);
    table.Resort();
    EXPECT_FALSE(table.SortAscending());
    // Descending, the keys 2, 1, 0 take rows 1, 2, 3, so the current row has to move from 1 to 3
    // to stay on key 0.
    EXPECT_EQ(table.KeyOfRow(1), 2);
    EXPECT_EQ(grid.Row(), 3); // key 0 went last and stays current
    table.HeaderClick(0);
    EXPECT_TRUE(table.SortAscending());
    EXPECT_EQ(table.SortColumn(), 0);
}

// --- The price list ------------------------------------------------------------------

class PriceListTest : public qm::test::PriceStoreTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        // From here on popups are recorded in popups_ instead of being shown.
        commonioToken_ = qm::CommonioHost.Install(io_);
        // The class HSI is registered before the futures, which all name it as their instrument,
        // MHIZ6 included.
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        for (const auto& [code, bid] : {std::pair{"HSIZ6", 21000}, {"MHIZ6", 20900}, {"HSIH7", 21100}})
            AddFuture(code, bid);
    }
    void TearDown() override
    {
        // Released by hand because the token is declared before io_ and would be destroyed after
        // it.
        commonioToken_.Release();
        PriceStoreTest::TearDown();
    }
    // Adds the product without a price and remembers its bid; the prices reach the store when
    // Quote is called.
    void AddFuture(const char* code, int32_t bid)
    {
        TProduct p = qm::test::MakeProduct(code, 0);
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = kProdFuture;
        Add(p);
        bids_.emplace_back(code, bid);
    }
    // Prices as the price link would write them (a new subscription clears them).
    void Quote()
    {
        // Call this after the codes are put in a table, since subscribing clears the prices. The
        // lookup needs no null check: each code here was added to the store by AddFuture. A bid of
        // 21000 gets an ask of 21001.
        for (const auto& [code, bid] : bids_) {
            TProduct* p = FindProduct(code.c_str());
            p->BidPrice[0] = bid;
            p->BidQty[0] = 3;
            p->AskPrice[0] = bid + 1;
            p->AskQty[0] = 4;
        }
    }
    std::vector<std::pair<std::string, int32_t>> bids_;
    // Must stay above io_, which is built from it.
    std::vector<std::string> popups_;
    qm::test::RecordingIo io_{popups_, qm::test::RecordingIo::kPopups};
};

class PriceTableTest : public PriceListTest {
  protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        // The table keeps working on this grid, so the grid is made first and, in TearDown,
        // destroyed last.
        grid_ = std::make_unique<Grid>();
        grid_->resize(900, 300);
        table_ = std::make_unique<TPriceTbl>(grid_.get());
        table_->SetupGrid();
        // NOSUCH is not in the store: it gives the tests a row that has a code but no data.
        table_->SetProducts({"HSIZ6", "NOSUCH", "MHIZ6"});
        Quote();
    }
    void TearDown() override
    {
        table_.reset();
        grid_.reset();
        PriceListTest::TearDown();
    }
    // Turns a cell without text into a visible mark, so that tests can tell it from a cell whose
    // text is empty.
    std::string Cell(int col, int row) { return table_->CellText(col, row).value_or("<none>"); }
    std::unique_ptr<Grid> grid_;
    std::unique_ptr<TPriceTbl> table_;
};

TEST_F(PriceTableTest, RowsShowTheStoreAndSubscribeOncePerEntry)
{
    EXPECT_EQ(grid_->RowCount(), 4);
    EXPECT_EQ(grid_->ColCount(), 27);
    EXPECT_EQ(Cell(0, 0), "Id");
    EXPECT_EQ(Cell(4, 1), "21000"); // Bid
    EXPECT_EQ(Cell(0, 2), "NOSUCH");
    // An unknown code still owns its row, so its bid is an empty text; the blank row of an empty
    // list has no text at all.
    EXPECT_EQ(Cell(4, 2), "");
    EXPECT_EQ(PriceRefCount("HSIZ6"), 1);
    table_->SetProducts({"MHIZ6"});
    // Replacing the list gives back the subscription of the code that dropped out.
    EXPECT_EQ(PriceRefCount("HSIZ6"), 0);
    table_->SetProducts({});
    EXPECT_EQ(grid_->RowCount(), 2); // one empty row
    EXPECT_EQ(grid_->FixedCols(), 0);
    EXPECT_EQ(Cell(0, 1), "<none>");
}

TEST_F(PriceTableTest, ColoursFollowTheSideTheLinkAndTheCurrentCell)
{
    DesktopColors.bid = 0xFF0000;
    DesktopColors.ask = 0x0000FF;
    DesktopColors.selectionForeground = 0x00FF00;
    TCellColors colors{};
    table_->CellStyle(4, 1, colors); // Bid
    EXPECT_EQ(colors.text, 0xFF0000);
    table_->CellStyle(5, 1, colors); // Ask
    EXPECT_EQ(colors.text, 0x0000FF);
    // Makes the ask cell the current one, and the same call now returns the selection colour:
    // being current outranks the colour of the side.
    grid_->SetRow(1);
    grid_->SetCol(5);
    table_->CellStyle(5, 1, colors);
    EXPECT_EQ(colors.text, 0x00FF00);
    table_->SetLinkState(false);
    // Neither the row nor the column is the current one, so the background here comes from the
    // link state and not from the selection.
    table_->CellStyle(1, 2, colors);
    EXPECT_EQ(colors.background, 255);
}

TEST_F(PriceTableTest, HeaderClicksCycleTheSortStateAndAskTheWindow)
{
    std::vector<std::pair<int32_t, int32_t>> requests;
    // With a handler set, the table reports the clicked column and the next state, and the window
    // does the sorting. It reports column ids, not positions: position 4 is id 7 and position 5 is
    // id 8.
    table_->OnSortRequest = [&](const PriceboxCodes& codes, int32_t id, int32_t state) {
        EXPECT_EQ(codes.size(), 3u);
        requests.emplace_back(id, state);
    };
    table_->HeaderOrCellClick(4, 0); // Bid
    table_->HeaderOrCellClick(4, 0);
    table_->HeaderOrCellClick(4, 0);
    table_->HeaderOrCellClick(5, 0); // Ask continues from the state left
    table_->HeaderOrCellClick(5, 0);
    // A column that cannot be sorted sends no request, so the list below ends with the two from
    // Ask.
    table_->HeaderOrCellClick(24, 0); // Opt is not sortable
    using R = std::pair<int32_t, int32_t>;
    EXPECT_EQ(requests, (std::vector<R>{{7, 1}, {7, 2}, {7, 0}, {8, 1}, {8, 2}}));
}

TEST_F(PriceTableTest, InsertStopsAtTheLimitAndFindSkipsAHiddenId)
{
    PriceboxCodes many;
    for (int i = 0; i < 99; ++i)
        many.push_back("P" + std::to_string(i));
    table_->SetProducts(many);
    // From 99 entries a pair still goes in whole and makes 101. The next code is refused with a
    // popup and the list stays at 101.
    table_->InsertProduct("HSIZ6", "MHIZ6");
    EXPECT_EQ(table_->Products().size(), 101u);
    table_->InsertProduct("HSIH7");
    EXPECT_EQ(table_->Products().size(), 101u);
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0], "Product list too long! Please remove some products first!");
    EXPECT_GT(table_->FindProductRow("HSIZ6"), 0);
    // These columns leave out the Id column. The search depends on that column being shown, so it
    // returns -1 although the product is still in the list.
    table_->ApplyColumns({7, 8});
    EXPECT_EQ(table_->FindProductRow("HSIZ6"), -1);
}

TEST_F(PriceTableTest, DdeRowAndCopiedBlock)
{
    std::string row;
    // Takes the index of a product from 0, not a grid row: 0 is HSIZ6, and 5 lies past the three
    // products and gives -1.
    EXPECT_EQ(table_->DdeRowText(0, row), 0);
    // The 27 columns are separated by 26 tabs. The shape stays the same without the right, so the
    // receiver still finds its columns.
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 26);
    EXPECT_EQ(row.find_first_not_of(" \t"), std::string::npos); // no right: blanks only
    EXPECT_EQ(table_->DdeRowText(5, row), -1);
    // The right is read at each call, so the same table gives real texts from now on.
    SetRight(Right::DdePrice, true);
    table_->DdeRowText(0, row);
    EXPECT_EQ(row.substr(0, 6), "HSIZ6\t");

    grid_->SelectRows(1, 3);
    ASSERT_TRUE(table_->CopySelection());
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 3);
    // The locked Id column is not selectable: the block starts at Name.
    EXPECT_TRUE(copied.section(QStringLiteral("\r\n"), 0, 0).contains(QStringLiteral("\t21000\t21001\t")));
}

TEST_F(PriceTableTest, PriceUpdatesRepaintTheirChangedCellsOncePerFrame)
{
    grid_->show();
    Settle();
    // Clears the update marks left by the set-up, so that just the changes made below can cause a
    // repaint.
    PriceList->ClearAllFlags();
    const auto rowTexts = [this] {
        std::vector<std::string> texts;
        for (int col = 0; col < grid_->ColCount(); ++col)
            texts.push_back(Cell(col, 1));
        return texts;
    };
    const std::vector<std::string> before = rowTexts();
    // Connected after the first paint has settled, so the count starts from zero.
    QSignalSpy painted(grid_->Model(), &QAbstractItemModel::dataChanged);
    TProduct* hsi = FindProduct("HSIZ6");
    hsi->StaticTime = int32_t(qm::NowSeconds() + 1000); // static data newer than any repaint
    // Five changes inside one frame, taking the bid from 21000 to 21005. Each is polled, yet
    // together they may cause a single repaint.
    for (int i = 0; i < 5; ++i) {
        hsi->BidPrice[0] += 1;
        PriceList->MarkUpdatedByKey(hsi->ProductCode);
        table_->PollChanges();
    }
    EXPECT_EQ(painted.count(), 0); // nothing before the frame
    Settle();
    // Each cell of row 1 whose text changed, once; none of the others.
    const std::vector<std::string> after = rowTexts();
    // The expected columns come from comparing texts, not from a fixed list, so cells that derive
    // from the bid are covered too.
    std::vector<int> changedCols;
    for (size_t col = 0; col < after.size(); ++col)
        if (after[col] != before[col])
            changedCols.push_back(int(col));
    // Without this, a poll that changed and painted nothing would pass as two equal empty lists.
    ASSERT_FALSE(changedCols.empty());
    std::vector<int> paintedCols;
    for (const QList<QVariant>& call : painted) {
        EXPECT_EQ(call[0].toModelIndex().row(), 1);
        paintedCols.push_back(call[0].toModelIndex().column());
    }
    // Equality also rules out a cell painted twice and fixes the order from left to right.
    EXPECT_EQ(paintedCols, changedCols);
}

// Each table keeps its own time of its last repaint for static data: a
// second table showing the product repaints the new name although another
// table has repainted since the name changed.
TEST_F(PriceTableTest, AProductsNewNameRepaintsInEveryTableThatShowsIt)
{
    qm::FakeClock clock;
    // Set before the first paint, so that the repaint times and the StaticTime below come from the
    // same clock.
    qm::ScopedClock scopedClock{clock};
    Grid otherGrid;
    otherGrid.resize(900, 300);
    TPriceTbl other(&otherGrid);
    other.SetupGrid();
    other.SetProducts({"HSIZ6"});
    grid_->show();
    otherGrid.show();
    Settle();
    PriceList->ClearAllFlags();

    TProduct* hsi = FindProduct("HSIZ6");
    std::snprintf(hsi->ProductName, sizeof hsi->ProductName, "%s", "Renamed");
    hsi->StaticTime = int32_t(qm::NowSeconds());
    PriceList->MarkUpdatedByKey(hsi->ProductCode);
    clock.AdvanceSeconds(1); // the change is polled in the next second
    // The first table polls first and so notes its repaint. If that time were shared, the second
    // table would take the new name for already painted.
    table_->PollChanges();
    QSignalSpy painted(otherGrid.Model(), &QAbstractItemModel::dataChanged);
    other.PollChanges();
    Settle();
    const int nameCol = 1;
    ASSERT_EQ(other.CellText(nameCol, 0).value_or(""), "Name");
    std::vector<std::pair<int, int>> cells;
    for (const QList<QVariant>& call : painted)
        cells.emplace_back(call[0].toModelIndex().row(), call[0].toModelIndex().column());
    // Other cells may be repainted as well; the test asks only that the name cell of row 1 is
    // among them.
    EXPECT_NE(std::find(cells.begin(), cells.end(), std::pair{1, nameCol}), cells.end())
        << "the name cell of the second table was not repainted";
}

// --- The window ------------------------------------------------------------------------

class PriceBoxTest : public PriceListTest {
  protected:
    void SetUp() override
    {
        PriceListTest::SetUp();
        SetRegRoot("quelmont");
        SetRegUser("PRICETEST@sim");
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 700);
        area_->show();
        SetMdiArea(area_.get());
        SetMainForm(area_.get());
    }
    void TearDown() override
    {
        // The windows are made as children of the area, so deleting it takes the open ones along
        // and tests need not close them.
        area_.reset();
        SetMdiArea(nullptr);
        SetMainForm(nullptr);
        // Closed windows may still wait for their deletion; they have to go before the base
        // empties the store.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetRegUser("");
        PriceListTest::TearDown();
    }
    TfrmTreePriceBox* Open()
    {
        // Owned by the area passed as parent, so the caller must not delete it.
        auto* window = new TfrmTreePriceBox(area_.get());
        window->SetListMode(0);
        window->ApplyDisplaySettings();
        window->ShowFirstPage();
        window->Show();
        return window;
    }
    qm::testing::TempSettingsDir settings_;
    std::unique_ptr<QMdiArea> area_;
};

TEST_F(PriceBoxTest, SortingAPageKeepsTheUsersOrderForLater)
{
    TfrmTreePriceBox* window = Open();
    TPriceTbl& table = window->Table();
    // NOSUCH and the later ZZZ have no record and therefore no bid, which gives the sort two codes
    // to keep at the end in both directions.
    window->ReplacePageProducts({"HSIZ6", "NOSUCH", "HSIH7", "MHIZ6"}, "1");
    table.InsertProduct("ZZZ"); // the page follows the table's own changes
    Quote();
    const PriceboxCodes users = window->Pages()[0].products;
    ASSERT_EQ(users.size(), 5u);

    table.HeaderOrCellClick(4, 0); // Bid ascending
    // The bids are 20900 for MHIZ6, 21000 for HSIZ6 and 21100 for HSIH7.
    EXPECT_EQ(table.Products(), (PriceboxCodes{"MHIZ6", "HSIZ6", "HSIH7", "NOSUCH", "ZZZ"}));
    EXPECT_EQ(table.CellText(4, 0), "Bid ^");
    table.HeaderOrCellClick(4, 0); // descending: still without bids last
    EXPECT_EQ(table.Products(), (PriceboxCodes{"HSIH7", "HSIZ6", "MHIZ6", "NOSUCH", "ZZZ"}));
    table.HeaderOrCellClick(4, 0); // off: the user's order again
    EXPECT_EQ(table.Products(), users);
    // The last sorted order, the descending one, is still kept apart from the user's order after
    // sorting is switched off.
    EXPECT_EQ(window->Pages()[0].displayOrder[0], "HSIH7");
    EXPECT_EQ(table.CellText(4, 0), "Bid");
}

TEST_F(PriceBoxTest, PagesColumnsAndNamesSurviveTheNextWindow)
{
    TfrmTreePriceBox* window = Open();
    // Pages are counted from 0, so page 2 carries the number 3 in the caption.
    window->ShowPage(2);
    EXPECT_EQ(window->Caption(), QStringLiteral("Market Price - 3"));
    window->ReplacePageProducts({"HSIZ6"}, "3");
    window->Table().InsertProduct("MHIZ6");
    window->Table().ApplyColumns({0, 8, 7});
    // Replaces the products and the name but not the columns: MHIZ6 goes, while 0, 8, 7 must still
    // be there in the next window.
    window->ReplacePageProducts({"HSIH7", "HSIZ6"}, "Mine");
    ASSERT_TRUE(window->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TfrmTreePriceBox* next = Open();
    const TTabPriceItem& page = next->Pages()[2];
    EXPECT_EQ(page.name, "Mine");
    EXPECT_EQ(page.products, (PriceboxCodes{"HSIH7", "HSIZ6"}));
    EXPECT_EQ(page.columnIds, (std::vector<int32_t>{0, 8, 7}));
    next->ShowPage(2);
    EXPECT_EQ(next->Table().CellText(1, 0), "Ask");
    EXPECT_EQ(next->tbcPrice->tabText(2), QStringLiteral("Mine"));
}

// The split between the tree and the grid comes back from the desktop where
// it was left, though the restored window is not laid out when it reads it.
TEST_F(PriceBoxTest, TheTreeSplitComesBackWhereTheDesktopLeftIt)
{
    TfrmTreePriceBox* window = Open();
    window->SetBounds(0, 0, 760, 420);
    QCoreApplication::processEvents();
    QSplitter* split = window->splPrice;
    // The handle takes its share of the width, so it is subtracted to make the two sizes fill the
    // splitter exactly.
    split->setSizes({230, split->width() - split->handleWidth() - 230});
    QCoreApplication::processEvents();
    // The real width is measured, since the splitter may adjust the 230 to the limits of its
    // children.
    const int treeWidth = window->tvwPrice->width();
    const std::string section = "Desktop\\Form1";
    {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        window->SaveSettings(*ini, section);
        // The settings are closed, and the close checked, before the restored window opens them
        // again.
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    ASSERT_TRUE(window->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Made without Open, because Open shows the window at once and here LoadSettings has to run
    // before Show.
    auto* restored = new TfrmTreePriceBox(area_.get());
    {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        restored->LoadSettings(*ini, section);
    }
    restored->Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(restored->tvwPrice->width(), treeWidth);
}

TEST_F(PriceBoxTest, DropsFromTheTreeInsertInReverseAtARowAndInOrderBelow)
{
    // Together with the three of the fixture this makes five futures under HSI. They are added
    // before the tree is built from the store.
    for (const char* code : {"HSIM7", "HSIU7"})
        AddFuture(code, 20000);
    TfrmTreePriceBox* window = Open();
    window->BuildInstrumentTree();
    TPriceNode& hsi = *window->TreeRoot().children.at(0);
    BuildNodeChildren(hsi, TPriceTreeStyle::Market);
    TPriceNode& futures = *hsi.Child("Futures");
    EXPECT_FALSE(window->DropTreeNode(hsi, 1)); // children that have children
    window->ReplacePageProducts({"A", "B"}, "1");
    // Row 2 is that of B, so the five codes go between A and B and 2 becomes 7. Each is inserted
    // at the same row and pushes the earlier ones down, so the last child ends up first.
    ASSERT_TRUE(window->DropTreeNode(futures, 2));
    const PriceboxCodes& products = window->Pages()[0].products;
    ASSERT_EQ(products.size(), 7u);
    EXPECT_EQ(products[0], "A");
    EXPECT_EQ(products[6], "B");
    EXPECT_EQ(products[1], futures.children.back()->text); // reversed at the drop row

    window->ReplacePageProducts({"A"}, "1");
    // A row of -1 means below the list: the codes are appended one after another and keep the
    // order of the tree.
    ASSERT_TRUE(window->DropTreeNode(futures, -1));
    EXPECT_EQ(window->Pages()[0].products[1], futures.children.front()->text);

    // The list holds A and the five futures; removing rows 1 and 2 leaves four.
    window->RemoveRows(1, 2);
    EXPECT_EQ(window->Pages()[0].products.size(), 4u);
    window->tblPrice->SetRow(1);
    EXPECT_FALSE(window->MoveCurrentRow(0)); // never on the header
    EXPECT_TRUE(window->MoveCurrentRow(-1));
    // A target of -1 moves the row to the end. The page and the table must agree on the new order,
    // since the page is what gets saved.
    EXPECT_EQ(window->Pages()[0].products.back(), window->Table().Products().back());
}

TEST_F(PriceBoxTest, AGroupDropStopsAtTheLimit)
{
    TfrmTreePriceBox* window = Open();
    PriceboxCodes many;
    for (int i = 0; i < 99; ++i)
        many.push_back("P" + std::to_string(i));
    window->ReplacePageProducts(many, "1");
    TPriceNode group;
    for (const char* code : {"HSIZ6", "MHIZ6"})
        group.Add(code, false);
    // The group is built by hand here, so it is marked as having children before it is dropped.
    group.hasChildren = true;
    ASSERT_TRUE(window->DropTreeNode(group, -1));
    // The first code fills the hundredth place and the second is skipped. The drop still counts as
    // done, with a popup for what was left out.
    EXPECT_EQ(window->Pages()[0].products.size(), 100u);
    EXPECT_EQ(popups_, PriceboxCodes{"Product list too long! some products are skipped!"});
}

TEST_F(PriceBoxTest, EditColumnsDialogAppliesTheDefaultSet)
{
    InstallEditColumnsDialog();
    TfrmTreePriceBox* window = Open();
    window->Table().ApplyColumns({0, 7});
    ScopedDialogAnswers answers({.modalForm = [](Form& form) {
        auto& dialog = static_cast<TfrmEditCol&>(form);
        // Only the button is pressed; the mrOk returned below is what makes the table take over
        // the new columns.
        dialog.btnDefault->click();
        return int(mrOk);
    }});
    window->Table().EditColumns();
    EXPECT_EQ(window->Pages()[0].columnIds.size(), 27u);
    EXPECT_EQ(window->Table().Grid()->ColCount(), 27);
    // The installed dialog is global, so it is taken out again for the tests that follow.
    SetEditColumnsDialog({});
}

TEST_F(PriceBoxTest, RegisteredWithTheFactory)
{
    // Registered directly: the folder's install registers once per process,
    // and other tests of the same program clear the factory's classes.
    TfrmTreePriceBox::Register();
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmTreePriceBox"));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE((qm::wm::Answers<qm::wm::PollDataChgEvent, TfrmTreePriceBox>()));
}

} // namespace
