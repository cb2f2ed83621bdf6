/*
 * Runs the option board's model on an in-memory grid, with products, option records and positions
 * placed in the global lists. One test covers how rows are chosen, paired, sorted and subscribed,
 * the other how positions are shown and what a double click hands on. Quotes are filled in after
 * the instrument is set, because subscribing starts a product without prices.
 */
#include "options/data/Rttbl.h"

#include "links/Pricereq.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using qm::test::MakeProduct;

// Keeps the cells in a map and gives "" for one not yet written, so an expected blank holds
// whether the cell was skipped or cleared.
class RTGrid : public TOptPriceGridPort {
  public:
    int ColCount() const override { return cols; }
    void SetColCount(int count) override { cols = count; }
    int RowCount() const override { return rows; }
    void SetRowCount(int count) override { rows = count; }
    std::string Cell(int col, int row) const override
    {
        const auto found = cells.find({col, row});
        return found != cells.end() ? found->second : "";
    }
    void SetCell(int col, int row, const std::string& text) override { cells[{col, row}] = text; }

    int cols = 0, rows = 0;
    std::map<std::pair<int, int>, std::string> cells;
};

class RTTblTest : public qm::test::AccountTest {
  protected:
    // An HSI product of December 2026: 'F' a future, 'C'/'P' an option.
    static void AddHsi(const char* code, char kind, int32_t strike = 0, bool optionRecord = true)
    {
        TProduct p = MakeProduct(code, 0);
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ExpiryMonth = 20261200;
        p.ExpiryDate = 20261230;
        p.ProductType = kind == 'F' ? 1 : 2;
        p.CallPut = kind == 'F' ? 0 : kind;
        p.StrikePrice = strike;
        Add(p);
        // An option may be added without its option record, which lets a test reach the branch
        // where a half is not painted although its product is in the price list.
        if (kind != 'F' && optionRecord) {
            TOptionData option{};
            qm::CopyCode(option.ProductCode, code);
            option.CallPut = kind;
            ASSERT_EQ(OptionList->AddRecord(option), 0);
        }
    }
    // The quotes the price server sends once every shown product is
    // subscribed (a new subscription starts from no prices).
    static void QuoteAll()
    {
        for (int32_t i = 0; i < PriceList->Count(); ++i) {
            TProduct& p = *PriceList->At(i);
            // Ties the prices to the strike so that a cell tells which product it came from:
            // strike 20000 is bid 201 and asked 203, strike 20400 bid 205.
            p.BidPrice[0] = p.StrikePrice / 100 + 1;
            p.AskPrice[0] = p.StrikePrice / 100 + 3;
            p.BidQty[0] = 4;
            p.AskQty[0] = 6;
        }
    }
    RTGrid grid_;
};

TEST_F(RTTblTest, StrikeRowsPutsAndSubscriptions)
{
    AddHsi("HSIZ6", 'F');
    AddHsi("HSI20400L6", 'C', 20400);
    AddHsi("HSI20000L6", 'C', 20000);
    AddHsi("HSI20200L6", 'C', 20200, false); // no option record: its half stays blank
    AddHsi("HSI20000X6", 'P', 20000);
    AddHsi("HSI20400X6", 'P', 20400);
    AddHsi("HSI20000Z6", 'C', 20000); // a second call at 20000: left out
    {
        // The inner block ends the table's life early, so the check after it can see that the
        // destructor released the subscriptions.
        TRTTbl table(grid_);
        table.SetInstrument("HSI", 2026, 12);
        QuoteAll();
        table.RefreshAll();
        ASSERT_EQ(table.Rows().size(), 3u);
        // The calls were added as 20400, 20000, 20200 and are expected in rising order, which puts
        // them in grid rows 3, 4 and 5.
        EXPECT_EQ(qm::CodeText(table.Rows()[0].call), "HSI20000L6");
        EXPECT_EQ(qm::CodeText(table.Rows()[1].put), "");
        EXPECT_EQ(qm::CodeText(table.Rows()[2].put), "HSI20400X6");
        EXPECT_EQ(table.Underlying(), "HSIZ6");
        EXPECT_EQ(grid_.cols, kRTColumns);
        EXPECT_EQ(grid_.Cell(kRTStrikeColumn, kRTUnderlyingRow), "HSIZ6");
        EXPECT_EQ(grid_.Cell(kRTStrikeColumn, 4), "20200");
        EXPECT_EQ(grid_.Cell(6, 4), "") << "no option record";
        EXPECT_EQ(grid_.Cell(6, 3), "201");
        EXPECT_EQ(grid_.Cell(11, 5), "205");
        EXPECT_EQ(grid_.Cell(0, 3), "") << "no position";
        EXPECT_EQ(PriceRefCount("HSI20200L6"), 1);
        EXPECT_EQ(PriceRefCount("HSI20000Z6"), 0);
        // A rebuild of the same board must release before it subscribes again; the count would
        // otherwise rise to 2.
        table.Rebuild();
        EXPECT_EQ(PriceRefCount("HSI20000L6"), 1);
    }
    EXPECT_EQ(PriceRefCount("HSI20000L6"), 0);
}

TEST_F(RTTblTest, PositionsAndDoubleClicks)
{
    AddHsi("HSIZ6", 'F');
    AddHsi("HSI20000L6", 'C', 20000);
    AddHsi("HSI20000X6", 'P', 20000);
    TAccPos pos{};
    qm::CopyCode(pos.ProdCode, "HSI20000X6");
    pos.DayShort = 3;
    ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    TRTTbl table(grid_);
    std::vector<std::string> filled, linked;
    table.fillOrderEntries = [&](const char* code, int32_t price, int32_t qty, char side) {
        filled.push_back(std::string(code) + " " + std::to_string(price) + " " + std::to_string(qty) + " " +
                         (side != 0 ? side : '-'));
    };
    table.showInLinkedWindows = [&](const char* code) { linked.push_back(code); };
    table.SetInstrument("HSI", 2026, 12);
    QuoteAll();
    // The position was in the list before the instrument was set, so the first paint already shows
    // it in the put's outer column, negative because it is short.
    EXPECT_EQ(grid_.Cell(18, 3), "-3");

    table.CellAction(5, 3);                // call bid quantity
    table.CellAction(12, 3);               // put ask
    table.CellAction(kRTStrikeColumn, 3);  // the strike hands nothing
    table.CellAction(4, kRTUnderlyingRow); // the future's last
    // The grid was not repainted after the quotes came in, so these prices prove that the click
    // reads the store. The strike column called neither callback, hence three entries from four
    // clicks.
    EXPECT_EQ(filled, (std::vector<std::string>{"HSI20000L6 201 4 B", "HSI20000X6 203 0 S", "HSIZ6 0 0 -"}));
    EXPECT_EQ(linked.size(), 3u);
    std::string detail;
    EXPECT_EQ(table.CellDetail(12, 3, detail), 0);
    EXPECT_EQ(detail, "HSI20000X6 ()");
    EXPECT_EQ(table.CellDetail(kRTStrikeColumn, 3, detail), -1);
}

} // namespace
