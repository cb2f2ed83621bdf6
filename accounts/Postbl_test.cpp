/*
 * Checks the position table's figures, texts, sorting and exports against literal expected
 * strings, with no window involved. The fixture fills program-wide stores with currency rates,
 * positions and products; a test then either computes one row straight from a position, its
 * product and a context, or lets a TPosTbl read the same stores through SetupGrid and Refresh.
 * Prices and amounts are whole numbers scaled by a count of decimals, so the expected texts can be
 * worked out by hand. The stores, the options and the open-position source outlive a single test,
 * so tear-down has to undo what set-up and the test bodies changed.
 */
#include "accounts/Postbl.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Clientacc.h"
#include "links/Pricetestkit.h"
#include "session/Loginsettings.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

// The current account: HKD based, rates for HKD and USD (7.8 HKD to the
// dollar for a gain, 8 for a loss), and a product store.
class PositionTable : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        // The base fixture comes first because the product store it prepares is what AddProduct
        // fills later; TearDown releases everything in the opposite order.
        PriceStoreTest::SetUp();
        InitCcyRates();
        AddRate("HKD", 1.0, 1.0);
        // Rates are held as foreign units per base unit, so the table shows the reciprocal: 1 /
        // 0.125 = 8.0000 for a loss and 1 / (1 / 7.8) = 7.8000 for a gain.
        AddRate("USD", 0.125, 1 / 7.8);
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        std::memcpy(ClientAcc.Info()->BaseCcy, "HKD", 3);
        ProductDataComplete = 1;
    }
    void TearDown() override
    {
        // The source is a program-wide callback. Dropping it here keeps one test's lambda from
        // answering for the positions of the next, which expect kNoOpenQty.
        SetPosOpenInfoSource(nullptr);
        WindowOptions.HideStockAveragePrice = false;
        ProductDataComplete = 0;
        ClientAcc.FreeLists();
        FreeCcyRates();
        PriceStoreTest::TearDown();
    }
    static void AddRate(const char* ccy, double rate, double rate2)
    {
        // Value initialisation zeroes the whole record, so the bytes after the copied letters
        // terminate and pad the currency code.
        TCcyRate r{};
        std::memcpy(r.Ccy, ccy, std::strlen(ccy));
        r.Rate = rate;
        r.Rate2 = rate2;
        // A failed ASSERT returns from this helper only; SetUp carries on and the test is still
        // reported as failed.
        ASSERT_EQ(CcyRateList->AddRecord(r), 0);
    }
    // The price is stored as an integer in the product's own decimals: 30000 with two decimals
    // means 300.00. The result refers to the stored record, so a test can set further fields, such
    // as the strike or the expiry, after the call.
    static TProduct& AddProduct(const char* code, uint8_t type, uint8_t decimals, float contractSize,
                                const char* ccy, int32_t price, const char* name = "")
    {
        TProduct p = MakeProduct(code, decimals, 1, name);
        p.ProductType = type;
        p.ContractSize = contractSize;
        std::memcpy(p.Currency, ccy, std::strlen(ccy));
        p.DayClose = price;
        return Add(p);
    }
    // Amounts are price times quantity in units of the position's decimals, without the contract
    // size: 1,000 sold at 295.00 with two decimals is 29500000. The decimals belong to the
    // position and may differ from those of the product.
    static TAccPos& AddPosition(const char* code, int32_t longQty, int64_t longAmt, int32_t shortQty,
                                int64_t shortAmt, uint8_t decimals)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DayLong = longQty;
        pos.DayLongAmt = longAmt;
        pos.DayShort = shortQty;
        pos.DayShortAmt = shortAmt;
        pos.DecInPrice = decimals;
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void and this one
        // returns a reference.
        EXPECT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        // The record is looked up again so that the caller gets the list's own copy; edits to the
        // local one would not reach the table.
        return *ClientAcc.AccPosList->FindRecord(pos.ProdCode);
    }
    // With no argument the rights are the struct's defaults: P/L is shown, while securities,
    // option, contract and covered figures are off.
    static TPosRowContext Context(TPosRights rights = {})
    {
        TPosRowContext c;
        c.baseCcy = "HKD";
        c.rights = rights;
        c.productListComplete = true;
        // The date lies after the 30 November 2026 expiry used by the expired-product test, which
        // is what makes that product read as expired.
        c.businessDate = 20261214;
        return c;
    }
    // Plays the part of the window manager, which clears the flags after its poll. The table reads
    // them without clearing, so without this call the records a test has just added would still
    // count as changes.
    static void ClearFlags()
    {
        ClientAcc.AccPosList->ClearChanged();
        ClientAcc.AccPosList->ClearStructureChanged();
        ClientAcc.AccPosList->ClearUpdated();
        PriceList->ClearChanged();
        PriceList->ClearUpdated();
    }
};

TEST_F(PositionTable, RowFiguresFollowTheFormulas)
{
    // Rights are switched on so that an empty cell in a case comes from the kind of product and
    // not from a missing right.
    const TPosRights all{.showSec = true, .showPL = true, .showOption = true, .showContract = true};
    struct Case {
        const char* what;
        const char* code;
        uint8_t type, productDecimals;
        float contractSize;
        const char* ccy;
        int32_t price;
        int32_t longQty;
        int64_t longAmt;
        int32_t shortQty;
        int64_t shortAmt;
        uint8_t decimals;
        // Only the columns listed here are compared; a case says nothing about the others.
        std::vector<std::pair<poscol::TPosColumn, const char*>> cells;
    };
    // P/L is market value less net amount, times the contract size. Long future: (20100 x 2 -
    // 40000) x 50 = 10,000. Short stock: -300,000 + 295,000 = -5,000. The dollar future at a loss:
    // (6000.00 - 6010.00) x 50 = -500, times 8 = -4,000; at a gain: (20010.00 - 20000.00) x 20 =
    // 200, times 7.8 = 1,560. The flat future bought at 20000 and sold at 20100 has a net amount
    // of -100, shown as its average, and a P/L of 100 x 10 = 1,000.
    const Case cases[] = {
        {"long future",
         "HSIZ6",
         1,
         0,
         50,
         "HKD",
         20100,
         2,
         40000,
         0,
         0,
         0,
         {{poscol::pcNet, "2@20000.00"},
          {poscol::pcDayLong, "2@20000.00"},
          {poscol::pcDayShort, ""},
          {poscol::pcPL, "10,000.00 HKD"},
          {poscol::pcPLBase, "10,000.00 HKD"},
          {poscol::pcFxRate, "1.0000"},
          {poscol::pcMktValue, ""}, // derivatives show no market value
          {poscol::pcDayGrossTurn, ""}}},
        {"short stock of two decimals, sold at two prices",
         "700",
         4,
         2,
         1,
         "HKD",
         30000,
         0,
         0,
         1000,
         29500000,
         2,
         {{poscol::pcDayShort, "-1,000@295.0000"},
          {poscol::pcNet, "-1,000@295.0000"},
          {poscol::pcDayNet, "-1,000@295.0000"}, // average over the absolute quantity
          {poscol::pcPL, "-5,000.00 HKD"},
          {poscol::pcMktValue, "-300,000.00 HKD"},
          {poscol::pcDayGrossTurn, "295,000.00 HKD"},
          {poscol::pcDayNetTurn, "295,000.00 HKD"}}},
        {"USD future at a loss converts at the loss rate",
         "ESZ6",
         1,
         2,
         50,
         "USD",
         600000,
         1,
         601000,
         0,
         0,
         2,
         {{poscol::pcPL, "-500.00 USD"}, {poscol::pcFxRate, "8.0000"}, {poscol::pcPLBase, "-4,000.00 HKD"}}},
        {"USD future at a gain converts at the gain rate",
         "NQZ6",
         1,
         2,
         20,
         "USD",
         2001000,
         1,
         2000000,
         0,
         0,
         2,
         {{poscol::pcPL, "200.00 USD"}, {poscol::pcFxRate, "7.8000"}, {poscol::pcPLBase, "1,560.00 HKD"}}},
        {"flat future keeps its net cell",
         "MHIZ6",
         1,
         0,
         10,
         "HKD",
         20000,
         1,
         20000,
         1,
         20100,
         0,
         {{poscol::pcNet, "0@-100.00"}, {poscol::pcDayNet, ""}, {poscol::pcPL, "1,000.00 HKD"}}},
        {"flat stock shows a zero average",
         "5",
         4,
         3,
         1,
         "HKD",
         60000,
         400,
         24000000,
         400,
         24400000,
         3,
         {{poscol::pcNet, "0@0.00000"}}},
        {"underlying never shows P/L", "HSI", 0, 0, 1, "HKD", 20000, 1, 19000, 0, 0, 0, {{poscol::pcPL, ""}}},
    };
    for (const Case& c : cases) {
        // Records stay in the stores from one case to the next, so every case uses a product code
        // of its own.
        AddProduct(c.code, c.type, c.productDecimals, c.contractSize, c.ccy, c.price);
        const TAccPos& pos = AddPosition(c.code, c.longQty, c.longAmt, c.shortQty, c.shortAmt, c.decimals);
        const TPosRow row = ComputePosRow(pos, FindProduct(pos.ProdCode), Context(all));
        for (const auto& [id, text] : c.cells)
            EXPECT_EQ(row.cells[id], text) << c.what << ", column " << id;
    }
}

TEST_F(PositionTable, StripColumnsFollowTheRightsAndTitleTheCodePos)
{
    const TPosRights all{.showSec = true, .showPL = true, .showOption = true};
    // P/L has to be turned off by name, since its default is on.
    const TPosRights none{.showSec = false, .showPL = false, .showOption = false};
    const std::vector<int32_t> full = PosStripColumns(all);
    EXPECT_EQ(full.size(), 17u);
    EXPECT_EQ(PosStripColumns(none).size(), 7u);
    // P/L adds three columns to the basic seven; the securities and option rights together add the
    // other seven of the full 17.
    EXPECT_EQ(PosStripColumns(TPosRights{.showPL = true}).size(), 10u) << "P/L, rate and P/L in base";
    EXPECT_EQ(PosStripTitle(full.front()), "POS ");
    EXPECT_EQ(PosStripTitle(full.back()), "Av.Net Opt.Val(Base Ccy)");
    // Covered stands seventh although showCovered is left false here, so the strip does not wait
    // for that flag as the table's default columns do.
    EXPECT_EQ(full[6], poscol::pcCovered);
}

TEST_F(PositionTable, StripRowShowsQuantitiesAtAveragesAndValuesByKindOfPosition)
{
    AddProduct("HSIZ6", 1, 0, 50, "HKD", 22);
    AddProduct("700", 4, 3, 1, "HKD", 300000);
    AddProduct("DAXZ6", 1, 0, 25, "EUR", 18000);
    struct Case {
        const char* what;
        const char* code;
        int32_t prevQty;
        int64_t prevAmt;
        char inOutSide;
        int32_t inOutQty;
        int64_t inOutAmt;
        int32_t longQty;
        int64_t longAmt;
        int32_t shortQty;
        int64_t shortAmt;
        uint8_t decimals;
        std::vector<std::pair<poscol::TPosColumn, const char*>> cells;
    };
    // The future shows two scales meeting: its price 22 has no decimals while the position has
    // two, so 22 counts as 22.00. Net is 10 - 5 = 5, its amount 215.00 - 110.00 = 105.00, the
    // average 21.00 and the P/L (22 - 21) x 5 x 50 = 250. The stock nets 1,000 - 200 = 800, worth
    // 800 x 300 = 240,000. The euro future gains (18000 - 17000) x 25 = 25,000, but the fixture
    // has no euro rate, so nothing can be converted.
    const Case cases[] = {
        {"future brought forward and sold today",
         "HSIZ6",
         10,
         21500,
         0,
         0,
         0,
         0,
         0,
         5,
         11000,
         2,
         {{poscol::pcPrev, "10@21.5000"},
          {poscol::pcDayShort, "-5@22.0000"},
          {poscol::pcDayLong, ""},
          {poscol::pcNet, "5@21.0000"},
          {poscol::pcPL, "250.00 HKD"},
          {poscol::pcDayGrossTurn, ""}, // derivatives show no turnover
          {poscol::pcFxRate, "1.0000"},
          {poscol::pcPLBase, "250.00 HKD"}}},
        {"stock shows quantities alone and no P/L",
         "700",
         0,
         0,
         'S',
         200,
         58000000,
         1000,
         290000000,
         0,
         0,
         3,
         {{poscol::pcDayLong, "1,000"},
          {poscol::pcInOut, "-200"},
          {poscol::pcNet, "800"},
          {poscol::pcPL, ""},
          {poscol::pcMktValue, "240,000.00 HKD"},
          {poscol::pcMktValueBase, "240,000.00 HKD"},
          {poscol::pcDayGrossTurn, "290,000.00 HKD"}}},
        {"transfer out and a flat net",
         "HSIZ6",
         0,
         0,
         'S',
         200,
         4000000,
         200,
         4000000,
         0,
         0,
         0,
         {{poscol::pcInOut, "-200@20000.00"}, {poscol::pcNet, "0"}, {poscol::pcPrev, ""}}},
        {"no rate to the base currency leaves the base figures empty",
         "DAXZ6",
         0,
         0,
         0,
         0,
         0,
         1,
         17000,
         0,
         0,
         0,
         {{poscol::pcPL, "25,000.00 EUR"}, {poscol::pcFxRate, "0.0000"}, {poscol::pcPLBase, ""}}},
    };
    for (const Case& c : cases) {
        // The position is built locally and never enters the account's list: the row functions
        // work on the record they are given. That lets two cases use the same future, and sets the
        // previous and in/out fields that AddPosition leaves at zero.
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, c.code);
        pos.PrevQty = c.prevQty;
        pos.PrevAmt = c.prevAmt;
        pos.InOutSide = c.inOutSide;
        pos.InOutQty = c.inOutQty;
        pos.InOutAmt = c.inOutAmt;
        pos.DayLong = c.longQty;
        pos.DayLongAmt = c.longAmt;
        pos.DayShort = c.shortQty;
        pos.DayShortAmt = c.shortAmt;
        pos.DecInPrice = c.decimals;
        const TPosRow row = ComputePosStripRow(pos, FindProduct(pos.ProdCode), Context());
        for (const auto& [id, text] : c.cells)
            EXPECT_EQ(row.cells[id], text) << c.what << ", column " << id;
        // The strip values a position as the Positions window does.
        const TPosRights all{.showSec = true, .showPL = true, .showOption = true};
        const TPosRow table = ComputePosRow(pos, FindProduct(pos.ProdCode), Context(all));
        // The strip leaves P/L empty for the stock while the table can still show one, so only
        // cases with a strip P/L are compared.
        if (!row.cells[poscol::pcPL].empty()) {
            EXPECT_EQ(row.cells[poscol::pcPL], table.cells[poscol::pcPL]) << c.what;
        }
    }
    // The null product stands for one the store does not hold; the context says the product list
    // is complete, hence the mark after the code.
    const TAccPos gone = AddPosition("GONE", 1, 100, 0, 0, 0);
    EXPECT_EQ(ComputePosStripRow(gone, nullptr, Context()).cells[poscol::pcId], "GONE(*)");
}

TEST_F(PositionTable, QuantityTextsKeepTheirSignsAndHideAveragesOnRequest)
{
    AddProduct("700", 4, 3, 1, "HKD", 300000);
    TAccPos& pos = AddPosition("700", 1000, 290000000, 0, 0, 3);
    // A negative quantity goes with a negative amount, so the average stays positive: -58000000 /
    // -200 = 290000, or 290.00000. The in/out quantity works differently: it is stored positive
    // and takes its minus sign from side S.
    pos.PrevQty = -200; // a short previous position
    pos.PrevAmt = -58000000;
    pos.InOutSide = 'S';
    pos.InOutQty = 5;
    pos.InOutAmt = 1450000;
    TPosRow row = ComputePosRow(pos, FindProduct(pos.ProdCode), Context());
    EXPECT_EQ(row.cells[poscol::pcPrev], "-200@290.00000");
    EXPECT_EQ(row.cells[poscol::pcInOut], "-5@290.00000");
    EXPECT_EQ(row.cells[poscol::pcDayLong], "1,000@290.00000");
    // Net is 1,000 - 200 - 5 = 795 bought at 290, and the price is 300, so the P/L is 795 x 10 =
    // 7,950.
    EXPECT_EQ(row.cells[poscol::pcPL], "7,950.00 HKD");

    TPosRowContext hidden = Context();
    hidden.hideStockAverage = true;
    row = ComputePosRow(pos, FindProduct(pos.ProdCode), hidden);
    EXPECT_EQ(row.cells[poscol::pcDayLong], "1,000");
    EXPECT_EQ(row.cells[poscol::pcNet], "795");
    // Hiding the average blanks the P/L too. Shown beside the price and the quantity it would give
    // the average back: 300 - 7,950 / 795 = 290.
    EXPECT_EQ(row.cells[poscol::pcPL], "");
}

TEST_F(PositionTable, MissingProductIsMarkedOnlyOnceTheListIsComplete)
{
    const TAccPos& pos = AddPosition("GONE", 1, 100, 0, 0, 0);
    TPosRowContext context = Context();
    TPosRow row = ComputePosRow(pos, nullptr, context);
    EXPECT_EQ(row.cells[poscol::pcId], "GONE(*)");
    EXPECT_EQ(row.cells[poscol::pcState], "???");
    // While products are still arriving a missing one may yet come, so neither the code nor the
    // state is marked.
    context.productListComplete = false;
    row = ComputePosRow(pos, nullptr, context);
    EXPECT_EQ(row.cells[poscol::pcId], "GONE");
    EXPECT_EQ(row.cells[poscol::pcState], "");

    TProduct& expired = AddProduct("HSIX6", 1, 0, 50, "HKD", 20000);
    expired.ExpiryDate = 20261130;
    // The month is kept as yyyymm followed by 00; the cell shows the first six digits.
    expired.ExpiryMonth = 20261100;
    const TAccPos& old = AddPosition("HSIX6", 1, 20000, 0, 0, 0);
    row = ComputePosRow(old, FindProduct(old.ProdCode), Context());
    EXPECT_EQ(row.cells[poscol::pcState], "exp");
    EXPECT_EQ(row.cells[poscol::pcMonth], "202611");
}

TEST_F(PositionTable, OptionNotionalUsesTheProductDecimalsAndTheOpenFiguresComeFromTheSource)
{
    TProduct& option = AddProduct("HSI20000C6", 2, 1, 50, "HKD", 3000);
    option.StrikePrice = 200000; // 20000.0
    option.CallPut = 'C';
    const TAccPos& pos = AddPosition("HSI20000C6", 2, 5000, 0, 0, 0); // position decimals differ
    TPosRow row = ComputePosRow(pos, FindProduct(pos.ProdCode), Context());
    // Notional is strike times contract size times quantity: 20000.0 x 50 x 2 = 2,000,000. Reading
    // the strike with the position's zero decimals would give ten times as much.
    EXPECT_EQ(row.cells[poscol::pcNotional], "2,000,000.00 HKD");
    EXPECT_EQ(row.cells[poscol::pcCallPut], "C");
    EXPECT_EQ(row.cells[poscol::pcOpen], "0@0.00");

    // The values follow the field order: gross P/L 0, open P/L 150, quantity 2, average 250. The
    // average differs from the position's own 5000 / 2 = 2500, which proves that the cell takes it
    // from the source.
    SetPosOpenInfoSource([](const char*) { return TPosOpenInfo{0, 150, 2, 250}; });
    row = ComputePosRow(pos, FindProduct(pos.ProdCode), Context());
    EXPECT_EQ(row.cells[poscol::pcOpen], "2@250.00");
    EXPECT_EQ(row.cells[poscol::pcFloatingPL], "150.00 HKD");
    // The other fields are filled with 5 on purpose: once the quantity is kNoOpenQty they must be
    // ignored and the cell reads zero.
    SetPosOpenInfoSource([](const char*) { return TPosOpenInfo{5, 5, kNoOpenQty, 5}; });
    EXPECT_EQ(ComputePosRow(pos, FindProduct(pos.ProdCode), Context()).cells[poscol::pcOpen], "0@0.00");
}

// The numbers are poscol ids in display order, which is not id order: Covered (16) follows Net
// (7), and Month (29) closes each list. P/L alone adds 9, 13 and 14. With every right set there
// are 25 columns; market, state, strike, call/put, open and floating P/L stay out until the user
// picks them.
TEST_F(PositionTable, DefaultColumnsFollowTheRights)
{
    EXPECT_EQ(PosDefaultColumns({.showPL = false}),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 20, 30, 29}));
    EXPECT_EQ(PosDefaultColumns({}),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 13, 14, 30, 29}));
    EXPECT_EQ(PosDefaultColumns({true, true, true, true, true}),
              (std::vector<int32_t>{0,  1,  2,  3,  4,  5,  6,  7,  16, 8,  9,  20, 11,
                                    10, 12, 23, 17, 13, 14, 15, 24, 18, 19, 30, 29}));
}

class PositionTitles : public qm::testsupport::ProgramStateTest {};

TEST_F(PositionTitles, SingleModeKeepsTheMonthAndNotionalTitlesOfTheLastLabelling)
{
    SetLanguage(0);
    // The English label has to be in place before single mode is switched on, because the later
    // check expects this very text to survive the language change.
    EXPECT_EQ(PosColumnTitle(poscol::pcMonth), "Month");
    LoginSettings.singleMode = true;
    SetLanguage(1);
    EXPECT_EQ(PosColumnTitle(poscol::pcMonth), "Month"); // not relabelled in single mode
    EXPECT_EQ(PosColumnTitle(poscol::pcNet), "淨持倉");
    EXPECT_EQ(PosColumnTitle(poscol::pcDayNet), GetLangText(txt::DayNet));
    LoginSettings.singleMode = false;
    EXPECT_EQ(PosColumnTitle(poscol::pcMonth), GetLangText(txt::PositionsMonth));
    SetLanguage(0);
    // The count is one past the last id, 30, so it tests the first id outside the range.
    EXPECT_EQ(PosColumnTitle(kPosColumnCount), "");
}

TEST_F(PositionTable, EmptyAccountShowsOneEmptyRowAndZeroTotals)
{
    // The right is set before SetupGrid, which reads the rights flags; without it the totals line
    // would be empty.
    SetRight(Right::Securities, true);
    TPosTbl table;
    table.SetupGrid();
    int calls = 0;
    // Counts only calls with (0, 0), the arguments that announce a full rebuild.
    table.onChange = [&](int32_t col, int32_t row) { calls += col == 0 && row == 0; };
    table.Refresh();
    EXPECT_EQ(table.DataRowCount(), 1);
    EXPECT_EQ(table.Cell(0, 1), "");
    EXPECT_EQ(table.CountText(), "Position : 0");
    // The lock count is 1 by default, yet no column is fixed while the account has no positions.
    EXPECT_EQ(table.FixedColumnCount(), 0);
    EXPECT_EQ(table.TotalsText(), "    Total (HKD) P/L:0.00    Day Gross Turn:0.00");
    EXPECT_EQ(calls, 1);
    char code[16];
    EXPECT_EQ(table.GetSelectedProduct(code), -1);
}

TEST_F(PositionTable, PriceChangeRewritesOnlyItsRowAndAnInsertRebuilds)
{
    AddProduct("HSIZ6", 1, 0, 50, "HKD", 20100);
    AddProduct("MHIZ6", 1, 0, 10, "HKD", 20100);
    AddPosition("HSIZ6", 2, 40000, 0, 0, 0);
    AddPosition("MHIZ6", 1, 20000, 0, 0, 0);
    TPosTbl table;
    table.SetupGrid();
    table.Refresh();
    // Refresh reports every row as changed. Taking that list here empties it, so the later check
    // sees only the row the price change rewrote.
    table.TakeChangedRows();
    ClearFlags();
    EXPECT_FALSE(table.UpdateChanged()); // nothing flagged

    const int32_t plCol = table.PosOfColumn(poscol::pcPL);
    EXPECT_EQ(table.Cell(plCol, 1), "10,000.00 HKD");
    FindProduct(qm::test::Key("HSIZ6"))->DayClose = 20200;
    // Writing the price is not enough: UpdateChanged goes by the store's flags, so the product has
    // to be marked too. The P/L then becomes (20200 x 2 - 40000) x 50 = 20,000.
    PriceList->MarkUpdatedByKey(qm::test::Key("HSIZ6"));
    EXPECT_TRUE(table.UpdateChanged());
    EXPECT_EQ(table.TakeChangedRows(), std::vector<int32_t>{1});
    EXPECT_EQ(table.Cell(plCol, 1), "20,000.00 HKD");

    // Drops the price flag, so that the insert below is the only change the next UpdateChanged can
    // find.
    ClearFlags();
    int calls = 0;
    table.onChange = [&](int32_t col, int32_t row) { calls += col == 0 && row == 0; };
    // A new record is a structure change: row numbers may shift, so the table rebuilds everything
    // and calls back once. The code has no product record, which does not keep its row from being
    // counted.
    AddPosition("NEW1", 1, 10, 0, 0, 0);
    EXPECT_TRUE(table.UpdateChanged());
    EXPECT_EQ(table.PositionCount(), 3);
    EXPECT_EQ(calls, 1);
}

TEST(PositionSort, CompareTexts)
{
    struct Case {
        int mode;
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {1, "700.HK", "1", -1}, // as 0700.HK
        {1, "5", "1", 1},
        {1, "B", "AB", 1},
        {2, "", "5@1.00", -1}, // empty first
        {2, "5@1.00", "1,000@1.00", -1},
        {2, "1,000", "5@1.00", 1}, // a quantity without average sorts last
        {2, "0", "5@1.00", -1},
        {2, "-1,000.50 HKD", "20.00 HKD", -1},
        {2, "x", "y", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosCompareText(c.mode, c.a, c.b), c.result) << c.mode << " " << c.a << " " << c.b;
}

TEST_F(PositionTable, SortKeepsTheSelectedProductAndRefusesTheValueColumns)
{
    SetRight(Right::Securities, true);
    AddProduct("700", 4, 3, 1, "HKD", 300000);
    AddProduct("5", 4, 3, 1, "HKD", 60000);
    AddProduct("2800", 4, 3, 1, "HKD", 20000);
    AddPosition("700", 1000, 290000000, 0, 0, 3);
    AddPosition("5", 5, 300000, 0, 0, 3);
    AddPosition("2800", 0, 0, 0, 0, 3);
    TPosTbl table;
    table.SetupGrid();
    table.Refresh();
    table.currentRow = 2; // "5"
    const int32_t dayLong = table.PosOfColumn(poscol::pcDayLong);
    // Ascending by day long gives the empty cell of 2800, then 5, then 1,000. Product 5 is in the
    // second row before and after, so the selection keeps its number.
    table.SortByColumn(dayLong, true);
    EXPECT_EQ(table.Cell(0, 1), "2800");
    EXPECT_EQ(table.Cell(0, 2), "5");
    EXPECT_EQ(table.Cell(0, 3), "700");
    EXPECT_EQ(table.currentRow, 2);
    // Selects 700 in the last row. Sorting the codes downwards moves it to the first, and
    // currentRow has to follow the product rather than stay at 3.
    table.currentRow = 3;
    table.SortByColumn(table.PosOfColumn(poscol::pcId), false);
    EXPECT_EQ(table.Cell(0, 1), "700");
    EXPECT_EQ(table.currentRow, 1);
    EXPECT_FALSE(table.CanSort(table.PosOfColumn(poscol::pcPL)));
    EXPECT_FALSE(table.CanSort(table.PosOfColumn(poscol::pcMktValue)));
    EXPECT_EQ(table.FixedColumnCount(), 1);
}

TEST_F(PositionTable, ExportsEscapeHtmlAndDropCommasFromText)
{
    AddProduct("700", 4, 3, 1, "HKD", 300000, "<i>Tencent & \"Co\"");
    AddPosition("700", 1000, 290000000, 0, 0, 3);
    TPosTbl table;
    table.SetupGrid();
    // The choice comes after SetupGrid, which installs the default columns and would replace it.
    table.SetColumns({poscol::pcId, poscol::pcName, poscol::pcDayLong});
    table.Refresh();

    std::vector<std::string> html;
    table.SaveHtml(html);
    // The comma in 1,000 stays in the HTML, where it separates nothing; markup characters in the
    // product name are escaped so that they show as text.
    const std::vector<std::string> expected = {
        "<B><font size=3>Position:</B></font><br><table border=1>",
        "<tr><td><B><font size=2>Id&nbsp;</font></B></td>  <td><B><font size=2>Name&nbsp;</font></B></td>  "
        "<td><B><font size=2>Day Long&nbsp;</font></B></td>  </tr>",
        "<tr><td><font size=2>700&nbsp;</font></td>  <td><font size=2>&lt;i&gt;Tencent &amp; "
        "&quot;Co&quot;&nbsp;</font></td>  <td><font size=2>1,000@290.00000&nbsp;</font></td>  </tr>",
        "</table>",
        "<br>",
    };
    EXPECT_EQ(html, expected);

    const std::string path = ::testing::TempDir() + "/positions.csv";
    // No Refresh is needed after this change, since each row keeps its texts by column id for all
    // 31 columns, whatever is shown.
    table.SetColumns({poscol::pcId, 99, poscol::pcDayLong});
    // ASSERT stops the test here, as reading back a file that was not written would only add
    // misleading failures.
    ASSERT_EQ(table.SaveText(path, 1), 0);
    std::stringstream text;
    // The stream is a temporary that closes at the end of this statement, before the next SaveText
    // writes to the same path.
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(), "Id,Day Long\n700,,1000@290.00000\n");
    ASSERT_EQ(table.SaveText(path, 0), 0);
    std::stringstream semi;
    semi << std::ifstream(path).rdbuf();
    // The comma is dropped from 1,000 with the semicolon separator as well, so both modes write
    // the same cell texts.
    EXPECT_EQ(semi.str(), "Id;Day Long\n700;;1000@290.00000\n");
    std::remove(path.c_str());
}

} // namespace
