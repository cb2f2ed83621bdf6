// The futures price grid model against the store as the program installs it:
// its column tables, cell texts, list edits with their subscriptions, and
// which rows a data-change poll redraws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include "core/Options.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctppricetbl.h"
#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

// A grid cell as (column, data row).
using Cell = std::pair<int32_t, int32_t>;

class RecordingGridView final : public TCtpPriceGridView {
  public:
    void LayoutChanged() override { ++layouts; }
    void CellChanged(int32_t col, int32_t row) override { cells.emplace_back(col, row); }
    void AutoSizeColumns() override { ++autoSizes; }

    // The rows with a changed cell, each once, in the order first told.
    std::vector<int32_t> Rows() const
    {
        std::vector<int32_t> rows;
        for (const Cell& cell : cells)
            if (std::find(rows.begin(), rows.end(), cell.second) == rows.end())
                rows.push_back(cell.second);
        return rows;
    }

    int layouts = 0;
    int autoSizes = 0;
    std::vector<Cell> cells;
};

class CtpPriceTblTest : public CtpStoreTest {
  protected:
    void Instrument(const char* code, const char* exchange, double tick, int32_t multiple)
    {
        TCtpInstCodeData record{};
        SetText(record.Code, code);
        SetText(record.Instrument.InstrumentID, code);
        SetText(record.Instrument.ExchangeID, exchange);
        SetText(record.Instrument.ProductID, "ag");
        record.Instrument.PriceTick = tick;
        record.Instrument.VolumeMultiple = multiple;
        ASSERT_GE(data_->InstrumentList->AddRecord(record), 0);
    }
    void Depth(const char* code, double last, double average)
    {
        CThostFtdcDepthMarketDataField depth{};
        SetText(depth.InstrumentID, code);
        depth.LastPrice = last;
        depth.PreClosePrice = 3400;
        depth.PreSettlementPrice = 3410;
        depth.AveragePrice = average;
        depth.BidPrice1 = DBL_MAX;
        ASSERT_EQ(data_->Rings[kCtpMarketDataRing].Push(&depth), 0);
        CtpDrainMarketData();
    }
    // The text of the default column with this id in a data row.
    std::string Text(const TCtpPriceTbl& table, int32_t id, int32_t row)
    {
        const auto& ids = table.Columns();
        for (size_t col = 0; col < ids.size(); ++col)
            if (ids[col] == id)
                return table.Cell(static_cast<int32_t>(col), row);
        ADD_FAILURE() << "column " << id << " not shown";
        return {};
    }
    int RefCount(const char* code)
    {
        char key[kCtpCodeSize] = {};
        SetText(key, code);
        const TCTPPriceReq* request = data_->PriceReqList->FindRecord(key);
        return request ? request->RefCount : 0;
    }

    RecordingGridView view;
};

TEST_F(CtpPriceTblTest, ColumnTablesHoldSixtyNamesAndTheDefaults)
{
    const auto names = CtpPriceColumnNames();
    EXPECT_EQ(names[0], "ProdCode");
    EXPECT_EQ(names[9], "Ep");
    EXPECT_EQ(names[15], "Update Time");
    EXPECT_EQ(names[26], "Pos UpLo");
    EXPECT_EQ(names[27], "ExchangeID");
    EXPECT_EQ(names[59], "CloseTodayRatioByVolume");
    for (const std::string& name : names)
        EXPECT_FALSE(name.empty());

    TCtpPriceTbl table(view);
    EXPECT_EQ(table.Columns(), std::vector<int32_t>({0,  1,  2,  3,  4,  6,  5,  7,  8,  9,  16, 17,
                                                     18, 19, 13, 20, 11, 12, 21, 10, 14, 22, 15}));
    EXPECT_EQ(table.LockCount(), 1);
    EXPECT_EQ(table.Header(0), "ProdCode");
}

TEST_F(CtpPriceTblTest, ValueTexts)
{
    struct Case {
        double value;
        int32_t decimals;
        const char* price;
    } cases[] = {
        {3456.2, 1, "3456.2"}, {3456.25, 1, "- -"}, {DBL_MAX, 2, "- -"},
        {0, 2, "0"},           {-12.5, 1, "-12.5"}, {4000, 0, "4000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CtpPriceText(c.value, c.decimals), c.price) << c.value;

    EXPECT_EQ(CtpRatioText(0.05), "5%");
    EXPECT_EQ(CtpRatioText(0.00012), "0.012%");
    EXPECT_EQ(CtpRatioText(0), "");
    EXPECT_EQ(CtpRatioText(-0.1), "");
}

TEST_F(CtpPriceTblTest, RowTextsFollowTheRecords)
{
    Instrument("ag2602", "SHFE", 1, 15);
    Instrument("SR605", "CZCE", 1, 10);
    Instrument("cu2603", "SHFE", 10, 5);
    Depth("ag2602", 0, 0);
    Depth("SR605", 5600, 5610.5);
    Depth("cu2603", 70000, 350050);
    TCtpPriceTbl table(view);
    table.SetList({"zz999", "ag2602", "SR605", "cu2603"}, {}, 1);

    struct Case {
        int32_t row;
        int32_t id;
        const char* text;
    } cases[] = {
        // No depth and no instrument record: its code, zeros, no average.
        {0, 0, "zz999"},
        {0, 1, ""},
        {0, 3, "0"},
        {0, 5, "0"},
        {0, 9, "- -"},
        {0, 21, "0"},
        // No trade yet: no change.
        {1, 3, "0"},
        {1, 4, "0"},
        {1, 10, "0.0%"},
        {1, 6, "- -"},
        // The average price as this exchange reports it, and divided by
        // the multiple for the others.
        {2, 9, "5610.5"},
        {2, 4, "2190"},
        {2, 10, "64.4%"},
        {3, 9, "70010"},
        {3, 0, "cu2603"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(table, c.id, c.row), c.text) << "row " << c.row << " column " << c.id;
}

TEST_F(CtpPriceTblTest, ColumnChoices)
{
    TCtpPriceTbl table(view);
    std::vector<int32_t> reported;
    int32_t reportedLock = -1;
    table.OnColumnsChanged = [&](const std::vector<int32_t>& ids, int32_t lock) {
        reported = ids;
        reportedLock = lock;
    };
    table.SetList({}, {3, 0}, 2);
    EXPECT_EQ(table.Columns(), std::vector<int32_t>({3, 0}));
    EXPECT_EQ(table.CodeColumn(), 1);
    EXPECT_TRUE(reported.empty());

    // No column chosen restores the defaults.
    table.ApplyColumnChoice(true, {}, 3);
    EXPECT_EQ(table.ColumnCount(), kCtpDefaultPriceColumnCount);
    EXPECT_EQ(reportedLock, 1);

    // A 61st column is ignored.
    std::vector<int32_t> all;
    for (int32_t id = 0; id < kCtpPriceColumnCount; ++id)
        all.push_back(id);
    all.push_back(5);
    table.SetColumns(all);
    EXPECT_EQ(table.ColumnCount(), kCtpPriceColumnCount);
    EXPECT_EQ(table.Columns().back(), 59);
}

TEST_F(CtpPriceTblTest, EveryListedCodeHoldsOneSubscription)
{
    const std::vector<std::string> codes = {"a1", "a2", "a3", "a4", "a5", "a6"};
    for (const std::string& code : codes)
        Instrument(code.c_str(), "DCE", 1, 10);
    {
        TCtpPriceTbl table(view);
        int changes = 0;
        table.OnProductsChanged = [&](const std::vector<std::string>&) { ++changes; };
        table.SetList(codes, {}, 1);
        for (const std::string& code : codes)
            EXPECT_EQ(RefCount(code.c_str()), 1) << code;

        // Rows 3 to 5 (data rows 2 to 4) go, the rows below move up.
        table.RemoveRows({2, 3, 4});
        EXPECT_EQ(table.Products(), std::vector<std::string>({"a1", "a2", "a6"}));
        EXPECT_EQ(RefCount("a3") + RefCount("a4") + RefCount("a5"), 0);
        EXPECT_EQ(table.CodeOfRow(2), "a6");
        EXPECT_EQ(changes, 3);

        table.AddProduct("a1");
        table.InsertProduct(1, "a4");
        table.InsertProduct(9, "a5");
        EXPECT_EQ(table.Products(), std::vector<std::string>({"a1", "a4", "a2", "a6", "a5"}));
        EXPECT_EQ(RefCount("a1"), 1);

        table.SetProducts({"a2"});
        EXPECT_EQ(RefCount("a1"), 0);
        EXPECT_EQ(RefCount("a2"), 1);
    }
    for (const std::string& code : codes)
        EXPECT_EQ(RefCount(code.c_str()), 0) << code;
}

TEST_F(CtpPriceTblTest, APollRedrawsOnlyTheUpdatedRows)
{
    Instrument("ag2602", "SHFE", 1, 15);
    Instrument("cu2603", "SHFE", 10, 5);
    Depth("ag2602", 4000, 0);
    TCtpPriceTbl table(view);
    table.SetList({"ag2602", "cu2603"}, {}, 1);
    CtpClearUpdateFlags();
    const int sized = view.autoSizes;
    ASSERT_GE(sized, 1);
    view.cells.clear();

    table.Refresh();
    EXPECT_TRUE(view.cells.empty());

    // The first depth of a code redraws its row.
    Depth("cu2603", 70000, 0);
    table.Refresh();
    EXPECT_EQ(view.Rows(), std::vector<int32_t>({1}));
    EXPECT_EQ(table.Cell(3, 1), "70000");
    // The rows filled first need their widths at once.
    EXPECT_EQ(view.autoSizes, sized + 1);
    CtpClearUpdateFlags();

    // Within 3 s a partial fill sizes no column again.
    Depth("ag2602", 4001, 0);
    table.Refresh();
    EXPECT_EQ(view.autoSizes, sized + 1);
    CtpClearUpdateFlags();

    // A status change refills every row.
    view.cells.clear();
    CThostFtdcInstrumentStatusField status{};
    SetText(status.ExchangeID, "SHFE");
    status.InstrumentStatus = '2';
    ASSERT_GE(data_->InstStatusList->AddRecord(status), 0);
    table.Refresh();
    EXPECT_EQ(view.Rows(), std::vector<int32_t>({0, 1}));
    EXPECT_FALSE(table.Cell(1, 0).empty());
}

// Within an updated row only the cells whose texts differ are redrawn: a
// record that changed nothing shown redraws nothing, and a price that moves
// back redraws its cells again.
TEST_F(CtpPriceTblTest, APollRedrawsOnlyTheCellsWhoseTextsChanged)
{
    Instrument("ag2602", "SHFE", 1, 15);
    Instrument("cu2603", "SHFE", 10, 5);
    Depth("ag2602", 4000, 0);
    Depth("cu2603", 70000, 0);
    TCtpPriceTbl table(view);
    table.SetList({"ag2602", "cu2603"}, {}, 1);
    CtpClearUpdateFlags();
    const auto cellsOf = [&table](std::vector<int32_t> ids, int32_t row) {
        std::vector<Cell> cells;
        const auto& shown = table.Columns();
        for (int32_t col = 0; col < table.ColumnCount(); ++col)
            if (std::find(ids.begin(), ids.end(), shown[size_t(col)]) != ids.end())
                cells.emplace_back(col, row);
        return cells;
    };
    // The last price moves the price, the change and the change ratio.
    const std::vector<int32_t> lastMoved = {3, 4, 10};

    struct Case {
        const char* code;
        double last;
        double average;
        std::vector<int32_t> ids; // the ids of the cells redrawn in the code's row
    } cases[] = {
        {"cu2603", 70000, 0, {}},        // the same depth again
        {"cu2603", 70010, 0, lastMoved}, // a trade higher
        {"cu2603", 70000, 0, lastMoved}, // and back
        {"cu2603", 70000, 350050, {9}},  // the average alone
        {"ag2602", 4000, 0, {}},         // the other row, unchanged
        {"ag2602", 4100, 0, lastMoved},  // the other row moving
    };
    for (const Case& c : cases) {
        view.cells.clear();
        Depth(c.code, c.last, c.average);
        table.Refresh();
        CtpClearUpdateFlags();
        const int32_t row = std::string(c.code) == "ag2602" ? 0 : 1;
        EXPECT_EQ(view.cells, cellsOf(c.ids, row)) << c.code << " at " << c.last << ", average " << c.average;
    }
    EXPECT_EQ(Text(table, 3, 1), "70000");
    EXPECT_EQ(Text(table, 9, 1), "70010");
    EXPECT_EQ(Text(table, 3, 0), "4100");
}

// A code added between two polls, before any refill, is filled with the
// rest at the next poll rather than read past the rows.
TEST_F(CtpPriceTblTest, ACodeAddedBetweenPollsIsFilledAtTheNextPoll)
{
    Instrument("ag2602", "SHFE", 1, 15);
    Instrument("cu2603", "SHFE", 10, 5);
    TCtpPriceTbl table(view);
    table.SetList({"ag2602"}, {}, 1);
    CtpClearUpdateFlags();
    table.AddProduct("cu2603");
    Depth("cu2603", 70000, 0);
    table.Refresh();
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(3, 1), "70000");
}

TEST_F(CtpPriceTblTest, AnEmptyListShowsOneEmptyRow)
{
    TCtpPriceTbl table(view);
    table.SetList({}, {}, 3);
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Cell(0, 0), "");
    EXPECT_EQ(table.FixedColumns(), 1);
    table.SetList({"x"}, {0, 3}, 2);
    EXPECT_EQ(table.FixedColumns(), 1);
    table.SetList({"x"}, {0, 3, 4}, 2);
    EXPECT_EQ(table.FixedColumns(), 2);
}

} // namespace
