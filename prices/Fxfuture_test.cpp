/*
 * Checks the quote cells, the digit split, the colour timing and the product filter against fixed
 * inputs. Euro builds one complete future whose fields the quote tests change to reach other
 * branches, and Day gives the local midnight from which days are counted. The colour test passes
 * its own times, so nothing waits for a clock. The product test needs the store from its fixture,
 * because CheckFxProduct looks codes up there.
 */
#include "prices/Fxfuture.h"

#include "core/Kvttimer.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

namespace {

using qm::test::MakeProduct;

// 2026-12-14, a local midnight.
time_t Day(int year, int month, int day)
{
    struct tm date {};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_isdst = -1;
    return mktime(&date);
}

// Prices carry four decimals, so 11250 is 1.1250. The positive flag keeps the quote uninverted,
// and the expiry lies ten days after the day the tests use.
TProduct Euro()
{
    TProduct p = MakeProduct("6EM6", 4, 1);
    qm::CopyCode(p.InstrumentCode, "EUR");
    qm::CopyCode(p.UnderlyingCode, "EURUSD");
    p.ProductType = kProdFuture;
    p.Flag147 = 4;
    p.ExpiryDate = 20261224;
    p.BidPrice[0] = 11250;
    p.AskPrice[0] = 11252;
    p.BidQty[0] = p.AskQty[0] = 1;
    p.RefPrice = 11201;
    p.HighPrice = 11260;
    p.LowPrice = 11240;
    p.TradePrice[0] = 11251;
    p.Volume = 10;
    p.ContractSize = 125000;
    return p;
}

TEST(FxFuture, SpotEquivalentsSwapAndInterest)
{
    const TFxQuote quote = FxQuoteOf(Euro(), Day(2026, 12, 14));
    const auto& c = quote.cells;
    EXPECT_EQ(c[kFxHeadRow][0], "Eqv 10 Days EURUSD Swap");
    EXPECT_EQ(c[kFxQuoteRow][0], "1.1250");
    EXPECT_EQ(c[kFxQuoteRow][1], "1.1252");
    EXPECT_EQ(c[kFxSpotRow][0], "1.12") << "1.1200 less its last two digits";
    EXPECT_EQ(c[kFxPipsRow][0], "00");
    EXPECT_EQ(c[kFxPipsRow][1], "02");
    // The mid 1.1251 less the reference 1.1201 is 0.0050; the spot, range and last cells are each
    // lowered by it.
    EXPECT_EQ(c[kFxSwapRow][0], "Swap:0.0050");
    // 0.0050 / 1.1201 * 365 / 10 is 0.1629.
    EXPECT_EQ(c[kFxSwapRow][1], "Int.D:16.29%");
    EXPECT_EQ(c[kFxRangeRow][0], "Low:1.1190");
    EXPECT_EQ(c[kFxLastRow][0], "Last:1.1201");
    EXPECT_FALSE(c[kFxLastRow][1].empty());

    // Expiry today: no interest differential, the swap stays.
    TProduct today = Euro();
    today.ExpiryDate = 20261214;
    const TFxQuote expiring = FxQuoteOf(today, Day(2026, 12, 14));
    EXPECT_EQ(expiring.cells[kFxSwapRow][1], "");
    EXPECT_EQ(expiring.cells[kFxSwapRow][0], "Swap:0.0050");

    // No reference rate: row 1 only.
    TProduct bare = Euro();
    // A zero reference forces the swap to zero, and the rows checked below all depend on the swap.
    bare.RefPrice = 0;
    const TFxQuote noRate = FxQuoteOf(bare, Day(2026, 12, 14));
    EXPECT_EQ(noRate.cells[kFxQuoteRow][0], "1.1250");
    for (int row = kFxSpotRow; row < kFxRows; ++row)
        for (int col = 0; col < kFxCols; ++col)
            EXPECT_EQ(noRate.cells[size_t(row)][size_t(col)], "") << row << "," << col;
}

TEST(FxFuture, InvertedQuotes)
{
    TProduct yen = Euro();
    yen.Decimals = 6;
    // The byte is unsigned, and FxQuoteOf casts it back to get -2, hence two decimals.
    yen.Flag147 = static_cast<uint8_t>(-2);
    yen.BidPrice[0] = 9500;
    yen.AskPrice[0] = 9501;
    TFxQuote quote = FxQuoteOf(yen, Day(2026, 12, 14));
    EXPECT_TRUE(quote.inverted);
    // 1 / 0.009501 is 105.252, and this ask becomes the bid; 1 / 0.009500 is 105.263, which
    // becomes the ask.
    EXPECT_EQ(quote.cells[kFxQuoteRow][0], "105.25");
    EXPECT_EQ(quote.cells[kFxQuoteRow][1], "105.26");
    yen.AskPrice[0] = 9500;
    quote = FxQuoteOf(yen, Day(2026, 12, 14));
    EXPECT_EQ(quote.cells[kFxQuoteRow][0], "105.26");
    EXPECT_EQ(quote.cells[kFxQuoteRow][1], "105.27") << "equal sides part by one unit";
}

TEST(FxFuture, PipsSplitAndRateColours)
{
    struct Case {
        const char* text;
        const char* head;
        const char* tail;
    };
    // The second case has its point within the last two characters; the last two are too short to
    // split.
    const Case cases[] = {{"1.12345", "1.123", "45"}, {"109.5", "10", "9.5"}, {"45", "", "45"}, {"", "", ""}};
    for (const Case& c : cases) {
        const TPipsSplit split = SplitPips(c.text);
        EXPECT_EQ(split.head, c.head) << c.text;
        EXPECT_EQ(split.tail, c.tail) << c.text;
    }

    TFxRateColor color;
    color.Note(1.12, 100);
    EXPECT_EQ(color.Color(), kFxNoChange) << "the first rate paints nothing";
    color.Note(1.11, 101);
    EXPECT_EQ(color.Color(), kFxFell);
    // Set at 101, the colour is still held after exactly two seconds and goes at the third.
    EXPECT_FALSE(color.Expire(103));
    EXPECT_TRUE(color.Expire(104));
    EXPECT_EQ(color.Color(), kFxNoChange);
    // Expiry clears the colour but not the rate, so 1.13 is compared with 1.11 and counts as a
    // rise.
    color.Note(1.13, 105);
    EXPECT_EQ(color.Color(), kFxRose);
}

class FxProducts : public qm::test::PriceStoreTest {};

TEST_F(FxProducts, OnlyCurrencyInstrumentsPass)
{
    Add(Euro());
    // This product is in the store, so its -1 comes from the instrument check and not from a
    // failed lookup.
    TProduct index = MakeProduct("HSIZ6");
    qm::CopyCode(index.InstrumentCode, "HSI");
    Add(index);
    EXPECT_EQ(CheckFxProduct("6EM6"), 0);
    EXPECT_EQ(CheckFxProduct("HSIZ6"), -1);
    EXPECT_EQ(CheckFxProduct("NOSUCH"), -1);
    EXPECT_EQ(CheckFxProduct(""), -1);
}

} // namespace
