/*
 * Checks the text of price list cells by filling a product record, asking for one column and
 * comparing the string. Most cases use a futures record that is never added to the store, since
 * ProductCellText reads the record it is given; the option case also needs records in the store.
 * The fixture supplies the enabled trade class that many columns depend on. The last test covers
 * the column captions and the default column order.
 */
#include "prices/Pricecells.h"

#include "core/Codemask.h"
#include "core/Rights.h"
#include "links/Optioncache.h"
#include "links/Pricetestkit.h"
#include "prices/Pricecols.h"

#include <climits>
#include <functional>

namespace {

using qm::test::MakeProduct;

// The business date the case sets.
class CellsBusinessDateHost final : public qm::TCodemaskHost {
  public:
    time_t BusinessDate() override { return business; }
    time_t business = 0;
};

// The trade class record added in SetUp is what makes HSI an enabled class. Without it the columns
// that ask for an enabled class would be empty in every test.
class PriceCells : public qm::test::PriceStoreTest {
  protected:
    qm::SeamToken codemaskToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
    }
    void TearDown() override
    {
        // The flag is global and outlives the fixture; left at 1 it would let a refused product be
        // masked in a later test that expects incomplete data.
        ProductDataComplete = 0;
        codemaskToken_.Release();
        PriceStoreTest::TearDown();
    }
    // A futures contract of the enabled trade class HSI, no decimals.
    static TProduct Future(const char* code = "HSIZ6")
    {
        // The instrument code must equal that of the trade class added in SetUp. Tests that need a
        // disabled class change or clear it.
        TProduct p = MakeProduct(code, 0, 1, "HSI Dec");
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = kProdFuture;
        return p;
    }
    CellsBusinessDateHost host_;
};

// One row of the table test: `set` alters a fresh future, and `text` is the exact cell expected
// for column `id` outside DDE mode.
struct CellCase {
    const char* name;
    int32_t id;
    std::function<void(TProduct&)> set;
    const char* text;
};

TEST_F(PriceCells, ShowRulesOfTheValueColumns)
{
    const CellCase cases[] = {
        {"empty bid", pcBid, [](TProduct&) {}, ""},
        {"bid price 0 with a quantity", pcBid, [](TProduct& p) { p.BidQty[0] = 5; }, "0"},
        {"bid price of a disabled class", pcBid,
         [](TProduct& p) {
             // "HSI" becomes "XSI", a class without a record. The best bid still shows, because a
             // nonzero price is enough for that column.
             p.InstrumentCode[0] = 'X';
             p.BidPrice[0] = 21000;
         },
         "21000"},
        {"level 2 bid needs its quantity", pcBid2, [](TProduct& p) { p.BidPrice[1] = 20999; }, ""},
        {"at-auction price", pcAsk, [](TProduct& p) { p.AskPrice[0] = INT32_MAX; }, "AO"},
        {"quantity in thousands", pcBidQty, [](TProduct& p) { p.BidQty[0] = 12345; }, "12.345K"},
        {"quantity in millions drops the thousands", pcAskQty, [](TProduct& p) { p.AskQty[0] = 1234567; },
         "1.234M"},
        {"last with a zero price and a quantity", pcLastEp, [](TProduct& p) { p.TradeQty[0] = 2; }, "0"},
        {"last/ep with an equilibrium price", pcLastEp, [](TProduct& p) { p.EqPrice = 21005; }, "0/21005"},
        {"change from the nominal price", pcChange,
         [](TProduct& p) {
             // The three prices differ so that the result tells which was used: 20900 - 21000 =
             // -100, whereas the trade price would give 100.
             p.PrevClose = 21000;
             p.TradePrice[0] = 21100;
             p.NominalPrice = 20900;
         },
         "-100"},
        {"change ratio", pcChangePct,
         [](TProduct& p) {
             // No nominal price is set here, so the last trade is the reference: (20100 - 20000) /
             // 20000 = 0.005.
             p.PrevClose = 20000;
             p.TradePrice[0] = 20100;
         },
         "0.50%"},
        {"no change without a previous close", pcChange, [](TProduct& p) { p.TradePrice[0] = 21100; }, ""},
        {"strike of a non-option", 25, [](TProduct& p) { p.StrikePrice = 5; }, ""},
        {"coupon of a stock", 64, [](TProduct& p) { p.Coupon = 2.5f; }, ""},
        {"zero coupon of a bond", 64, [](TProduct& p) { p.ProductType = kProdBond; }, ""},
        {"expiry", pcExpiry, [](TProduct& p) { p.ExpiryDate = 20261230; }, "2026/12/30"},
        {"id outside the catalogue", 97, [](TProduct&) {}, ""},
        {"no caption, no cells", 55, [](TProduct& p) { p.BidPrice[0] = 1; }, ""},
    };
    for (const CellCase& c : cases) {
        // Each case starts from a new record, so the values one case sets cannot reach the next.
        TProduct p = Future();
        c.set(p);
        EXPECT_EQ(ProductCellText(c.id, p, false), c.text) << c.name;
    }
}

TEST_F(PriceCells, DdeModeShowsPlainIntegers)
{
    TProduct p = Future();
    p.BidQty[0] = 12345;
    // Larger than a 32-bit integer holds, so the test fails if the volume is narrowed on its way
    // to the text.
    p.Volume = 5000000000LL;
    EXPECT_EQ(ProductCellText(pcBidQty, p, true), "12345");
    EXPECT_EQ(ProductCellText(pcVolume, p, true), "5000000000");
}

TEST_F(PriceCells, StateIsExpiredBeforeSuspended)
{
    host_.business = 1767225600; // 2026-01-01
    qm::SeamToken codemaskToken = qm::CodemaskHost.Install(host_);
    TProduct p = Future();
    // The suspended flag stays set for both checks. The first therefore shows that expiry goes
    // first, and the second that suspension appears once expiry no longer applies.
    p.Flag244 = 1;
    p.ExpiryDate = 20251231;
    EXPECT_EQ(ProductCellText(pcState, p, false), "exp");
    // Equal to the business date: the last day still counts as not expired.
    p.ExpiryDate = 20260101;
    EXPECT_EQ(ProductCellText(pcState, p, false), "susp");
}

TEST_F(PriceCells, RefusedSubscriptionMasksTheMarketCells)
{
    TProduct p = Future();
    // A negative result is a refusal, but on its own it masks nothing; the static product data
    // must be complete as well, as the first check below shows.
    p.SubscribeResult = -3;
    p.HighPrice = 21500;
    // Clearing the code does two things: the type cell stays empty despite the mask, and the trade
    // class is no longer enabled, which empties the high although a price is set.
    p.InstrumentCode[0] = 0;
    EXPECT_EQ(ProductCellText(pcBid, p, false), ""); // static data still incomplete
    ProductDataComplete = 1;
    // No refusal text has been given yet, so the fallback appears. The call further down supplies
    // one, and the same mask then shows it.
    EXPECT_EQ(ProductCellText(pcBid, p, false), "???");
    EXPECT_EQ(ProductCellText(pcLastQty2, p, false), "???");
    EXPECT_EQ(ProductCellText(pcType, p, false), ""); // no instrument code
    EXPECT_EQ(ProductCellText(pcHigh, p, false), ""); // the enabled rule, unchanged
    ShowPriceRequestError("No Right", "HSIZ6", 1, -3);
    EXPECT_EQ(ProductCellText(pcState, p, false), "No Right");
}

TEST_F(PriceCells, UnknownCodeShowsItsCodeAndNothingElse)
{
    TProduct blank;
    const TProduct* row = ProductForCode("NOSUCH", blank);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ProductCellText(pcId, *row, false), "NOSUCH");
    // Starts at 1 because column 0 is the code just checked. The two state columns are left out
    // because they turn even a zero status into a text instead of testing for an empty value.
    for (int32_t id = 1; id < kPriceColumnCount; ++id) {
        if (id != pcState && id != pcExState) {
            EXPECT_EQ(ProductCellText(id, *row, false), "") << id;
        }
    }
    EXPECT_EQ(ProductForCode("", blank), nullptr);
}

TEST_F(PriceCells, OptionCellsReadTheOptionRecord)
{
    SetRight(Right::OptionPrices, true);
    TProduct p = Future("HSI21000C6");
    p.ProductType = kProdOption;
    p.CallPut = 'C';
    Add(p);
    TOptionData option{};
    qm::CopyCode(option.ProductCode, "HSI21000C6");
    // Shown as a percentage with one decimal: 0.2512 gives "25.1".
    option.BidVol = 0.2512;
    // The marker for a figure that is not available; the ask volatility cell must be empty and the
    // mid must rest on the bid alone.
    option.AskVol = 99999999.99;
    option.Delta = 0.456;
    ASSERT_EQ(OptionList->AddRecord(option), 0);
    EXPECT_EQ(ProductCellText(27, p, false), "25.1");
    EXPECT_EQ(ProductCellText(28, p, false), "");
    EXPECT_EQ(ProductCellText(34, p, false), "25.1"); // the one usable side
    EXPECT_EQ(ProductCellText(37, p, false), "0.46");
    EXPECT_EQ(ProductCellText(26, p, false), "C");

    // A figure the cache marked dirty is computed once and kept.
    TOptionData* kept = OptionList->FindRecordForUpdate(option.ProductCode);
    // The flag says that the stored figure is out of date. The 0.5 written next would read "50.0",
    // so seeing that text would mean that the flag was ignored.
    kept->Changed[kOptBidVolDirty] = 1;
    kept->BidVol = 0.5;
    const std::string computed = ProductCellText(27, p, false);
    EXPECT_NE(computed, "50.0") << "the stale figure was shown";
    // The cleared flag is read from the store's record, not from a copy: the computed figure has
    // been kept, and the next read gives the same text.
    EXPECT_EQ(OptionList->FindRecord(option.ProductCode)->Changed[kOptBidVolDirty], 0);
    EXPECT_EQ(ProductCellText(27, p, false), computed);
}

TEST(PriceColumns, CaptionsCarryTheSortMark)
{
    EXPECT_EQ(PriceColumnCaptions(psDescending, pcChangePct)[pcChangePct], "Chg% v");
    EXPECT_EQ(PriceColumnCaptions(psAscending, pcBid)[pcBid], "Bid ^");
    // Type has no sorted captions, so asking for it as the sort column leaves its plain caption.
    EXPECT_EQ(PriceColumnCaptions(psAscending, pcType)[pcType], "Type");
    const auto captions = PriceColumnCaptions(psNone, -1);
    EXPECT_EQ(captions[24], "-");
    EXPECT_EQ(captions[96], "LQty5");
    for (int32_t id : {54, 57, 64, 65, 67, 69, 70})
        EXPECT_EQ(captions[size_t(id)], "") << id;
    const auto& defaults = DefaultPriceColumns();
    ASSERT_EQ(defaults.size(), 27u);
    EXPECT_EQ(defaults.front(), pcId);
    EXPECT_EQ(defaults.back(), pcExpiry);
}

} // namespace
