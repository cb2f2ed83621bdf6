/*
 * Tests references, the list, the cell evaluation, the checks between orders and the stored form
 * with GoogleTest. Most tests run on the ProgramOrderTest fixture, whose Program, Position and
 * AccountOrder helpers supply a program order and the account's records, and many walk a table of
 * cases. Where a check reads fields that UpdateProgramOrderInfo would fill, the test sets them by
 * hand, so each check is tried alone. Prices are scaled integers, as in the code under test.
 */
#include "strategy/Programorderdata.h"

#include "strategy/Programordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using qm::test::ProgramOrderTest;

TEST(ProgramOrderRef, RoundTripsUpToFourDigitsAndRefusesOtherForms)
{
    // 9999 is the edge: its reference fills all 16 characters and has no terminator.
    for (const int32_t no : {1, 12, 9999}) {
        char ref[16];
        MakeProgramOrderRef(no, ref);
        int32_t parsed = 0;
        EXPECT_TRUE(ParseProgramOrderRef(ref, parsed)) << no;
        EXPECT_EQ(parsed, no);
        EXPECT_TRUE(IsProgramOrderRef(no, ref));
        // For 9999 the neighbour is 10000, whose reference is cut to "@ProgramOrd_1000" and still
        // differs.
        EXPECT_FALSE(IsProgramOrderRef(no + 1, ref));
    }
    struct Case {
        const char* ref;
        bool valid;
    };
    // The refused forms lack the underscore, lack digits, hold a stray letter or have another
    // prefix. Leading zeros are read, though MakeProgramOrderRef does not write them.
    const Case cases[] = {{"", false},
                          {"@ProgramOrd", false},
                          {"@ProgramOrd_", false},
                          {"@ProgramOrd_1a", false},
                          {"@ProgramOr_1", false},
                          {"VQOrder_A", false},
                          {"@ProgramOrd_007", true}};
    for (const Case& c : cases) {
        // Zero-filled, so the copy needs no terminator; the longest case has 15 characters and
        // fits.
        char ref[16] = {};
        std::memcpy(ref, c.ref, std::strlen(c.ref));
        int32_t parsed = 0;
        EXPECT_EQ(ParseProgramOrderRef(ref, parsed), c.valid) << c.ref;
    }
}

TEST(ProgramOrderList, HoldsFiftyUniqueNumbers)
{
    TProgramOrderList list;
    EXPECT_EQ(list.HighestNo(), 0);
    // Numbers 1 to 50 fill the list to its limit.
    for (int32_t no = 1; no <= kProgramOrderCapacity; ++no) {
        TProgramOrder po{};
        po.ProgOrderNo = no;
        ASSERT_EQ(list.Append(po), 0);
    }
    TProgramOrder extra{};
    extra.ProgOrderNo = 99;
    // 99 is not in the list, so the refusal can come from the capacity alone.
    EXPECT_EQ(list.Append(extra), -2) << "full";
    // Makes room first: on a full list the capacity test would answer -2 before the duplicate test
    // is reached.
    list.RemoveAt(list.IndexOf(7));
    EXPECT_EQ(list.HighestNo(), kProgramOrderCapacity);
    extra.ProgOrderNo = 8;
    EXPECT_EQ(list.Append(extra), -3) << "a number held already";
    EXPECT_EQ(ProgramOrderStateName(kPoPaused), std::string("Paused"));
    // 9 lies outside the enum and must give an empty text.
    EXPECT_EQ(ProgramOrderStateName(9), std::string(""));
}

TEST_F(ProgramOrderTest, PositionCellMatchesTheSignedNetPositionAsDecimalText)
{
    TProgramOrder po = Program(1);
    struct Case {
        const char* cell;
        bool matches;
    };
    // No position is recorded yet, so the failed lookup leaves 0 and just the exact text "0"
    // matches.
    const Case flat[] = {{"0", true}, {"00", false}, {"0.0", false}, {"", false}};
    for (const Case& c : flat) {
        CopyField(po.PosValue, c.cell);
        EXPECT_EQ(ProgramOrderPositionMatches(po), c.matches) << "no position record, cell " << c.cell;
    }
    // Short 3 must be written with its sign; "3" would mean a long position.
    Position("HSIZ6", -3);
    const Case shortThree[] = {{"-3", true}, {"3", false}, {"0", false}};
    for (const Case& c : shortThree) {
        CopyField(po.PosValue, c.cell);
        EXPECT_EQ(ProgramOrderPositionMatches(po), c.matches) << "short 3, cell " << c.cell;
    }
}

TEST_F(ProgramOrderTest, CommandWordsAreTheWholeUpperCaseCell)
{
    TProgramOrder po = Program(1);
    struct Case {
        const char* cell;
        bool del, run, qty;
    };
    // "DELETE" shows that a word which merely begins with a command is not taken, and "del" that
    // case counts.
    const Case cases[] = {{"DEL", true, false, false},     {"del", false, false, false},
                          {"DELETE", false, false, false}, {"RUN", false, true, false},
                          {"QTY", false, false, true},     {"", false, false, false}};
    for (const Case& c : cases) {
        // CopyField zeroes the rest of the field, so a longer word from the case before leaves
        // nothing behind.
        CopyField(po.PosValue, c.cell);
        EXPECT_EQ(IsDelCommand(po), c.del) << c.cell;
        EXPECT_EQ(IsRunCommand(po), c.run) << c.cell;
        EXPECT_EQ(IsQtyCommand(po), c.qty) << c.cell;
    }
}

TEST_F(ProgramOrderTest, ValuesAreValidOnlyForAKnownProductAPositivePriceAndAQuantityInRange)
{
    struct Case {
        const char* code;
        const char* price;
        const char* qty;
        bool valid;
        int32_t scaledPrice;
    };
    // HK1 is read with two decimals, so "10.05" becomes 1005, while HSIZ6 has none and refuses
    // "19900.5". The quantities 999999999 and 1000000000 stand on either side of the upper limit.
    const Case cases[] = {
        {"HSIZ6", "19900", "2", true, 19900},
        {"HK1", "10.05", "100", true, 1005},
        {"HSIZ6", "0", "2", false, 0},
        {"HSIZ6", "19900", "0", false, 0},
        {"HSIZ6", "19900", "999999999", true, 19900},
        {"HSIZ6", "19900", "1000000000", false, 0},
        {"HSIZ6", "abc", "2", false, 0},
        {"HSIZ6", "19900", "two", false, 0},
        {"HSIZ6", "", "2", false, 0},
        {"HSIZ6", "19900.5", "2", false, 0},
        {"NOSUCH", "19900", "2", false, 0},
    };
    for (const Case& c : cases) {
        TProgramOrder po = Program(1, c.code);
        CopyField(po.PriceValue, c.price);
        CopyField(po.QtyValue, c.qty);
        int32_t price = 0;
        int32_t qty = 0;
        EXPECT_EQ(ParseProgramOrderValues(po, price, qty), c.valid)
            << c.code << " " << c.price << " x " << c.qty;
        // A refused case leaves price at 0, so there is nothing to compare.
        if (c.valid) {
            EXPECT_EQ(price, c.scaledPrice) << c.price;
        }
    }
}

TEST_F(ProgramOrderTest, OrderInfoKeepsWhatTheProgramOrderAskedForUntilItsOrderGoes)
{
    // Goes through three stages: no account order, an order with a price change still open, and
    // the order gone.
    TProgramOrder po = Program(3);
    CopyField(po.PriceValue, "19910");
    CopyField(po.QtyValue, "2");
    UpdateProgramOrderInfo(po);
    EXPECT_TRUE(po.ValuesValid);
    EXPECT_FALSE(po.HasOrder);
    EXPECT_EQ(po.PriceTrend, kTrendNone);

    // The last argument links the account order to program order 3, which is how the lookup by
    // reference finds it.
    AccountOrder(501, 'B', 19900, 2, 3);
    po.OrderPrice = 19905; // asked for by a change not yet confirmed
    UpdateProgramOrderInfo(po);
    EXPECT_TRUE(po.HasOrder);
    // The asked price wins over the 19900 in the account, because OrderPrice was already above
    // zero.
    EXPECT_EQ(po.OrderPrice, 19905);
    // OrderQty was still 0, so it is filled from the account order.
    EXPECT_EQ(po.OrderQty, 2);
    EXPECT_EQ(po.OrderStatus, 1);
    // 19910 from the cell is compared with the asked 19905.
    EXPECT_EQ(po.PriceTrend, kTrendAbove);

    // With its order gone the record drops the asked price, ready for a new order.
    ClientAcc.AccOrderList->Clear();
    UpdateProgramOrderInfo(po);
    EXPECT_FALSE(po.HasOrder);
    EXPECT_EQ(po.OrderPrice, 0);
}

TEST_F(ProgramOrderTest, AnyOrderOfTheOtherSideAtOrThroughThePriceCrosses)
{
    struct Case {
        char side;
        char otherSide;
        int32_t otherPrice;
        uint8_t otherStatus;
        const char* otherCode;
        int expected;
    };
    // Equal prices count as crossing for both sides. The second case has status 3, which is not
    // deletable, yet it counts because the check ignores status.
    const Case cases[] = {
        {'B', 'S', 19900, 1, "HSIZ6", 1}, // at the price
        {'B', 'S', 19890, 3, "HSIZ6", 1}, // below, an old traded order
        {'B', 'S', 19910, 1, "HSIZ6", 0}, // above
        {'B', 'B', 19800, 1, "HSIZ6", 0}, // the same side
        {'B', 'S', 19800, 1, "HK1", 0},   // another product
        {'S', 'B', 19900, 1, "HSIZ6", 1}, {'S', 'B', 19890, 1, "HSIZ6", 0},
    };
    int32_t orderNo = 600;
    for (const Case& c : cases) {
        // Leaves one account order per case, so the result can come from that order alone.
        ClientAcc.AccOrderList->Clear();
        AccountOrder(++orderNo, c.otherSide, c.otherPrice, 1, 0, c.otherStatus, c.otherCode);
        TProgramOrder po = Program(1, "HSIZ6", c.side);
        // Set directly, as UpdateProgramOrderInfo does not run here.
        po.DdePrice = 19900;
        EXPECT_EQ(CheckOppositeOrders(po), c.expected)
            << c.side << " at 19900 against " << c.otherSide << " " << c.otherCode << " at " << c.otherPrice;
    }
}

TEST_F(ProgramOrderTest, AnotherProgramOrderOnTheOtherSideHoldsThisOneBack)
{
    // The buyer at 19900 with its working order at 19890, rising.
    TProgramOrder buyer = Program(1, "HSIZ6", 'B');
    buyer.State = kPoRunning;
    buyer.DdePrice = 19900;
    buyer.PriceTrend = kTrendAbove;
    struct Case {
        const char* what;
        void (*shape)(TProgramOrder& seller);
        bool free;
    };
    // Each blocking case changes one thing in a seller that blocks nothing. The last three also
    // move its value to 19800, which would cross, so they pass just because the seller is stopped,
    // idle or in another product.
    const Case cases[] = {
        {"a seller above, steady", [](TProgramOrder&) {}, true},
        {"its value at or below the buyer's", [](TProgramOrder& s) { s.DdePrice = 19900; }, false},
        {"its order no longer changeable", [](TProgramOrder& s) { s.OrderStatus = 3; }, false},
        {"its order at or below the buyer's value", [](TProgramOrder& s) { s.OrderPrice = 19895; }, false},
        {"both rising", [](TProgramOrder& s) { s.PriceTrend = kTrendAbove; }, false},
        {"its request waiting", [](TProgramOrder& s) { s.RequestSent = 1; }, false},
        {"stopped",
         [](TProgramOrder& s) {
             s.State = kPoStop;
             s.DdePrice = 19800;
         },
         true},
        {"no action this poll",
         [](TProgramOrder& s) {
             s.Action = kPoNothing;
             s.DdePrice = 19800;
         },
         true},
        {"another product",
         [](TProgramOrder& s) {
             qm::CopyCode(s.ProdCode, "HK1");
             s.DdePrice = 19800;
         },
         true},
    };
    for (const Case& c : cases) {
        TProgramOrder seller = Program(2, "HSIZ6", 'S');
        seller.State = kPoRunning;
        seller.Action = kPoPlace;
        seller.ValuesValid = 1;
        // The harmless start: value 19950 and order 19960 both lie above the buyer's 19900, the
        // status is changeable and the trends differ.
        seller.DdePrice = 19950;
        seller.HasOrder = 1;
        seller.OrderStatus = 1;
        seller.OrderPrice = 19960;
        seller.PriceTrend = kTrendBelow;
        // Must come before Append, which stores a copy that later changes to seller would not
        // reach.
        c.shape(seller);
        TProgramOrderList list;
        ASSERT_EQ(list.Append(buyer), 0);
        ASSERT_EQ(list.Append(seller), 0);
        // Index 0 is the buyer's own place, so just the seller is compared.
        EXPECT_EQ(CheckOtherProgramOrders(list, *list.At(0), 0), c.free) << c.what;
    }
}

TEST_F(ProgramOrderTest, ASellerFallingTowardsAFallingBuyerWaits)
{
    // The mirror of the "both rising" case: when both trends point below, it is the seller that
    // waits.
    TProgramOrder seller = Program(1, "HSIZ6", 'S');
    seller.DdePrice = 19950;
    seller.PriceTrend = kTrendBelow;
    TProgramOrder buyer = Program(2, "HSIZ6", 'B');
    buyer.State = kPoRunning;
    buyer.Action = kPoPlace;
    buyer.DdePrice = 19900;
    buyer.PriceTrend = kTrendBelow;
    TProgramOrderList list;
    ASSERT_EQ(list.Append(seller), 0);
    ASSERT_EQ(list.Append(buyer), 0);
    // A seller at 19950 does not cross a buyer at 19900, so the shared trend is what holds it
    // back.
    EXPECT_FALSE(CheckOtherProgramOrders(list, *list.At(0), 0));
    // Changed through At, since the list holds its own copy of buyer.
    list.At(1)->PriceTrend = kTrendAbove;
    EXPECT_TRUE(CheckOtherProgramOrders(list, *list.At(0), 0));
}

TEST_F(ProgramOrderTest, AChangeIsNeededForANewPriceOrAnAskedQuantity)
{
    TProgramOrder po = Program(1);
    po.ValuesValid = 1;
    po.HasOrder = 1;
    // Cell and order agree on the price, which leaves the quantity, 3 against 2, as the one
    // difference.
    po.DdePrice = po.OrderPrice = 19900;
    po.DdeQty = 3;
    po.OrderQty = 2;
    EXPECT_FALSE(NeedsOrderChange(po, false));
    EXPECT_TRUE(NeedsOrderChange(po, true));
    po.DdePrice = 19905;
    EXPECT_TRUE(NeedsOrderChange(po, false));
    // Invalid values rule out a change even though both price and quantity now differ.
    po.ValuesValid = 0;
    EXPECT_FALSE(NeedsOrderChange(po, true));
}

TEST_F(ProgramOrderTest, SettingsAndProgramOrdersRoundTripWithoutValidityOrTPlusOne)
{
    TProgramOrderList list;
    TProgramOrder po = Program(4, "HK1", 'S');
    // 10.5 and 9.25 are exact in binary and short as text, so they can be compared for equality
    // after the round trip.
    po.PriceMax = 10.5;
    po.PriceMin = 9.25;
    po.QtyMax = 900;
    po.PosMin = -5;
    // Validity, flags and state get values other than their defaults, to show that loading does
    // not bring them back.
    po.Validity = 2;
    po.OrderFlags = kOrderFlagTPlus1;
    po.State = kPoRunning;
    ASSERT_EQ(list.Append(po), 0);
    ASSERT_EQ(list.Append(Program(9)), 0);
    // Each value differs from its default, so a setting that was not stored or read would show.
    TProgramOrderSettings settings{"Excel", "Book1", 7, true, true, false, false};
    ASSERT_TRUE(SaveProgramOrders(list, settings));

    TProgramOrderList loaded;
    // Number 77 must vanish, as loading replaces the list instead of adding to it.
    ASSERT_EQ(loaded.Append(Program(77)), 0);
    TProgramOrderSettings read;
    ASSERT_TRUE(LoadProgramOrders(loaded, read));
    EXPECT_EQ(read.service, "Excel");
    EXPECT_EQ(read.topic, "Book1");
    EXPECT_EQ(read.errorTimer, 7);
    EXPECT_TRUE(read.autoQtyMode);
    EXPECT_TRUE(read.useErrorTimer);
    EXPECT_FALSE(read.checkDoneTrade);
    EXPECT_FALSE(read.checkPosition);
    ASSERT_EQ(loaded.Count(), 2) << "the list is emptied first";
    const TProgramOrder& back = *loaded.At(0);
    EXPECT_EQ(back.ProgOrderNo, 4);
    EXPECT_EQ(std::string(back.ProdCode), "HK1");
    EXPECT_EQ(back.BuySell, 'S');
    EXPECT_EQ(back.PriceMax, 10.5);
    EXPECT_EQ(back.PriceMin, 9.25);
    EXPECT_EQ(back.QtyMax, 900);
    EXPECT_EQ(back.PosMin, -5);
    EXPECT_EQ(std::string(back.PriceLink), "R1C1");
    // Back at Today, no flags and Stop, because these fields are not part of the stored form.
    EXPECT_EQ(back.Validity, 0);
    EXPECT_EQ(back.OrderFlags, 0u);
    EXPECT_EQ(back.State, kPoStop);
    EXPECT_EQ(loaded.At(1)->ProgOrderNo, 9);
}

TEST_F(ProgramOrderTest, LoadingSkipsEmptySidesDuplicatesAndNumbersBeyondTheReferenceAndKeepsFifty)
{
    {
        // The block ends the writing and closes the settings before LoadProgramOrders opens them
        // again.
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        ini->WriteInteger("ProgramOrder", "Count", 60);
        for (int32_t i = 1; i <= 60; ++i) {
            const std::string key = "ProgramOrder\\Order" + std::to_string(i);
            ini->WriteInteger(key, "ProgOrderNo", i);
            ini->WriteString(key, "ProdCode", "HSIZ6");
            ini->WriteString(key, "BuySell", "B");
        }
        // Spoils three entries, each in its own way: entry 2 has an empty side, entry 3 repeats
        // number 1, and entry 4 has the first number past the limit.
        ini->WriteString("ProgramOrder\\Order2", "BuySell", "");
        ini->WriteInteger("ProgramOrder\\Order3", "ProgOrderNo", 1);
        ini->WriteInteger("ProgramOrder\\Order4", "ProgOrderNo", 10000);
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    TProgramOrderList list;
    TProgramOrderSettings settings;
    ASSERT_TRUE(LoadProgramOrders(list, settings));
    ASSERT_EQ(list.Count(), kProgramOrderCapacity);
    EXPECT_EQ(list.At(0)->ProgOrderNo, 1);
    EXPECT_EQ(list.At(1)->ProgOrderNo, 5) << "2, 3 and 4 skipped";
    // Of 60 entries 57 are usable. The list takes number 1 and then 5 to 53, which makes 50, and
    // reading stops there.
    EXPECT_EQ(list.At(49)->ProgOrderNo, 53);
    EXPECT_EQ(settings.errorTimer, 5);
    EXPECT_TRUE(settings.checkPosition);
}

// The saved counter gives each number once, past what the list holds, and
// stops where the order reference can no longer carry the number.
TEST_F(ProgramOrderTest, NewNumbersComeFromTheSavedCounterAndAreNeverGivenTwice)
{
    TProgramOrderList list;
    // With no counter stored the default 1 is given, and 2 is saved for the next call.
    EXPECT_EQ(NextProgramOrderNo(list), 1);
    EXPECT_EQ(NextProgramOrderNo(list), 2) << "a number taken stays used";
    TProgramOrder stored{};
    // The counter stands at 3 here, behind the listed 7, so the next number has to come from the
    // list: 8, with 9 saved.
    stored.ProgOrderNo = 7;
    ASSERT_EQ(list.Append(stored), 0);
    EXPECT_EQ(NextProgramOrderNo(list), 8) << "never a number the list holds";
    // With the list empty, the saved counter alone keeps 8 from being given again.
    list.Clear();
    EXPECT_EQ(NextProgramOrderNo(list), 9) << "a deleted order's number is not given again";
    {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        EXPECT_EQ(ini->ReadInteger("ProgramOrder", "NextProgramOrderNo", 0), 10);
        // Moves the counter straight to the last number a reference can hold.
        ini->WriteInteger("ProgramOrder", "NextProgramOrderNo", kMaxProgramOrderNo);
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    // 9999 itself is still valid; taking it stores 10000, which the next call refuses with 0.
    EXPECT_EQ(NextProgramOrderNo(list), kMaxProgramOrderNo);
    EXPECT_EQ(NextProgramOrderNo(list), 0) << "no number left";
}

} // namespace
