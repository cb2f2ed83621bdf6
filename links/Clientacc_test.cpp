/*
 * Checks the texts and figures worked out from one client account, and the account holder with its
 * order list. The first tests pass codes, scaled prices and records to the formatting functions
 * and compare whole strings; they share a fixture that fixes the time zone and sets up a price
 * store, because some texts depend on a product's tick or name. Two tests of net position and
 * balance value need neither. The later ones drive a holder with very small lists, so that full
 * lists, duplicates, deletes and change flags are reached with a few records. The last test works
 * on the global account and the debug lines, and so puts both back by hand.
 */
#include "links/Clientacc.h"

#include "core/Debuglines.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "links/Pricedata.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Fixture for the text functions. Time zone, product store and language tables are process-wide,
// so they are set up before each test and the store and the tables are dropped after it; a test
// may change them without the next one seeing it.
class ClientAccTexts : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken clientAccToken_;
    void SetUp() override
    {
        // The expected texts hold clock times and dates, which would shift with the zone of the
        // machine. `tzset` makes the C library take over the new TZ value.
        setenv("TZ", "Asia/Hong_Kong", 1);
        tzset();
        clientAccToken_.Release();
        InitPriceData();
    }
    void TearDown() override
    {
        // The product name test has already freed the store when it gets here, so a second free in
        // a row has to be harmless.
        FreePriceData();
        clientAccToken_.Release();
        // Drops the tables that the simple-style test sets; otherwise later tests would read its
        // few texts in place of the built-in ones.
        qm::SetLangTables(nullptr);
    }
};

// An order at `decimals` with a side, a condition and a trigger kind.
TAccOrder MakeOrder(char side, char condType, char stopType, uint8_t decimals)
{
    // Zeroed, because a level, price or time of 0 counts as not given. A case then names just the
    // fields its text depends on.
    TAccOrder o{};
    o.BuySell = side;
    o.CondType = condType;
    o.StopType = stopType;
    o.DecInPrice = decimals;
    // Copies five characters without a terminator; the zeroed record supplies the padding. The
    // condition table never adds this product to the store, so its prices come out as plain
    // decimals.
    std::memcpy(o.ProdCode, "HSIZ6", 5);
    return o;
}

TEST_F(ClientAccTexts, Sides)
{
    struct Case {
        char side;
        char opposite;
        const char* text;
        const char* upper;
    };
    // A side other than 'B' or 'S' is returned unchanged by `OppositeSide`, and its text is empty.
    // `EXPECT_STREQ` tells an empty string from a null pointer, so the result must be a real
    // string.
    for (const Case& c : {Case{'B', 'S', "Buy", "BUY"}, Case{'S', 'B', "Sell", "SELL"},
                          Case{'X', 'X', "", ""}, Case{0, 0, "", ""}}) {
        EXPECT_EQ(OppositeSide(c.side), c.opposite);
        EXPECT_STREQ(SideText(c.side), c.text);
        EXPECT_STREQ(SideTextUpper(c.side), c.upper);
    }
}

TEST_F(ClientAccTexts, OrderIds)
{
    struct Case {
        int64_t id;
        const char* text;
    };
    // The cases sit on both sides of 2^48. Below it an id is plain decimal; from there on it is
    // two halves of eight hex digits, so 2^48 has the high half 00010000 and the low half
    // 00000000. Zero gives no text, and a negative id shows its bits: -1 is all F.
    const Case cases[] = {
        {0, ""},
        {1, "1"},
        {4294967295LL, "4294967295"},
        {int64_t{1} << 32, "4294967296"},
        {(int64_t{1} << 48) - 1, "281474976710655"},
        {int64_t{1} << 48, "00010000:00000000"},
        {0x123456789ABCDEF0LL, "12345678:9ABCDEF0"},
        {-1, "FFFFFFFF:FFFFFFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatOrderId(c.id), c.text) << c.id;
}

TEST_F(ClientAccTexts, EveryOrderStatus)
{
    // The position in this array is the status code, so a text must never be inserted in the
    // middle. "Traded" stands here twice, for 9 and for 27.
    const char* const texts[] = {
        "Send...",
        "Work",
        "Inactv",
        "Pend",
        "Add...",
        "Chg...",
        "Del...",
        "Cancel...",
        "Partial Traded",
        "Traded",
        "Deleted",
        "Add Wait(M)",
        "Change Wait(M)",
        "Delete Wait(M)",
        "Adding(M)",
        "Changing(M)",
        "Deleting(M)",
        "Working(M)",
        "Wait Approval",
        "Need Approval",
        "Reported",
        "Deleted(R)",
        "Working(Resync)",
        "Add...(Resync)",
        "Chg...(Resync)",
        "Del...(Resync)",
        "Cancel...(Resync)",
        "Traded",
        "P.Traded&Deleted",
        "P.Traded&Deleted(R)",
        "Ex.Inactv",
    };
    for (uint8_t status = 0; status <= 30; ++status)
        EXPECT_EQ(OrderStatusText(status, 0), texts[status]) << int(status);
    // 99 has a word of its own although it lies far outside the table; other codes without a text
    // show their number in brackets.
    EXPECT_EQ(OrderStatusText(99, 0), "Unknown");
    EXPECT_EQ(OrderStatusText(31, 0), "(31)");
    EXPECT_EQ(OrderStatusText(255, 0), "(255)");
}

TEST_F(ClientAccTexts, StatusWaitingForApproval)
{
    struct Case {
        uint8_t status;
        uint32_t flags;
        const char* text;
    };
    // The waiting flag adds a suffix to whatever the status gives, even to a bare number such as
    // "(31)". Status 18 already says it and gets no second one. The needs-approval flag leaves the
    // text as it is.
    const Case cases[] = {
        {9, kOrderFlagWaitingApproval, "Traded(Wait Approval)"},
        {18, kOrderFlagWaitingApproval, "Wait Approval"},
        {31, kOrderFlagWaitingApproval, "(31)(Wait Approval)"},
        {1, kOrderFlagNeedsApproval, "Work"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderStatusText(c.status, c.flags), c.text) << int(c.status);
}

TEST_F(ClientAccTexts, TradeStatus)
{
    struct Case {
        uint8_t status;
        uint32_t flags;
        const char* text;
    };
    // Two codes read differently for a trade than for an order: 0 is "Traded" instead of
    // "Send...", and 10 is "Rejected" instead of "Deleted". The others here match the order texts,
    // suffix included.
    for (const Case& c :
         {Case{0, 0, "Traded"}, Case{9, 0, "Traded"}, Case{10, 0, "Rejected"}, Case{1, 0, "Work"},
          Case{8, kOrderFlagWaitingApproval, "Partial Traded(Wait Approval)"}})
        EXPECT_EQ(TradeStatusText(c.status, c.flags), c.text) << int(c.status);
}

TEST_F(ClientAccTexts, EveryRequestType)
{
    struct Case {
        uint8_t type;
        const char* text;
    };
    // The codes have gaps. The last four rows check that a code in a gap, or past the end, gives
    // an empty string and not a neighbour's text or null.
    const Case cases[] = {
        {1, "Add Order"},
        {2, "Change Order"},
        {3, "Delete Order"},
        {4, "Cash In/Out"},
        {5, "Change Credit Granted"},
        {6, "Change Max Margin"},
        {7, "Trade Action"},
        {8, "Activate Order"},
        {9, "Inactivate Order"},
        {10, "Add Inactive Order"},
        {11, "Delete All"},
        {12, "Activate All"},
        {13, "Inactivate All"},
        {15, "Change Password"},
        {16, "Approve Action"},
        {17, "Lock Action"},
        {18, "Done Action"},
        {19, "Reject Action"},
        {20, "Abort Action"},
        {21, "Add Trade"},
        {22, "Change Trade"},
        {23, "Delete Trade"},
        {26, "Reallocate Trade"},
        {27, "Change Max Loan Limit"},
        {28, "Change Trading Limit"},
        {31, "Account Control"},
        {53, "Bulk Delete"},
        {54, "Bulk Activate"},
        {55, "Bulk Inactivate"},
        {0, ""},
        {14, ""},
        {24, ""},
        {56, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(RequestTypeText(c.type), c.text) << int(c.type);
}

TEST_F(ClientAccTexts, SimpleStyleTexts)
{
    // Texts that tell the two styles apart.
    static const TLangTextEntry english[] = {
        {30, "Inactv"},     {107, "Delete Order"}, {108, "Activate Order"},
        {2532, "Inactv/S"}, {2534, "Activate/S"},  {2536, "Delete/S"},
    };
    // The 6 is the entry count of `english` and must be changed with it. Both arrays are static
    // because the tables stay set until `TearDown`, which runs after this function's locals are
    // gone.
    static const TLangTable tables[3] = {{english, 6}, {nullptr, 0}, {nullptr, 0}};
    qm::SetLangTables(tables);
    struct TStyle : qm::TClientAccHost {
        bool SimpleStyle() override { return simple; }
        bool simple = false;
    } style;
    // Declared after `style`, so the token is destroyed before the host object it was installed
    // for.
    qm::SeamToken clientAccToken = qm::ClientAccHost.Install(style);
    EXPECT_EQ(OrderStatusText(2, 0), "Inactv");
    EXPECT_STREQ(RequestTypeText(3), "Delete Order");
    // Flips the host that is already installed. The new texts must show at once, so the style has
    // to be asked for on each call and not remembered from the first.
    style.simple = true;
    EXPECT_EQ(OrderStatusText(2, 0), "Inactv/S");
    EXPECT_STREQ(RequestTypeText(3), "Delete/S");
    EXPECT_STREQ(RequestTypeText(8), "Activate/S");
    EXPECT_STREQ(RequestTypeText(1), ""); // not in this table
}

TEST_F(ClientAccTexts, Validity)
{
    const time_t date = MakeDate(2026, 12, 31);
    struct Case {
        char validity;
        int64_t date;
        uint32_t flags;
        const char* text;
    };
    // Validity 4 shows its date when there is one and falls back to the word "Date" when the date
    // is 0. Flag 1 appends ",T+1" whatever comes before it, so the unknown code 7 gives ",T+1"
    // with nothing in front.
    const Case cases[] = {
        {0, 0, 0, "Today"},         {1, 0, 0, "FaK"},       {2, 0, 0, "FoK"},
        {3, 0, 0, "GTC"},           {4, 0, 0, "Date"},      {4, 0, 1, "Date,T+1"},
        {4, date, 0, "2026/12/31"}, {0, 0, 1, "Today,T+1"}, {7, 0, 0, ""},
        {7, 0, 1, ",T+1"},          {-1, 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidityText(c.validity, c.date, c.flags), c.text) << int(c.validity);
}

TEST_F(ClientAccTexts, OrderPrices)
{
    // The largest int32 means an auction price and is tested before any scaling, so the decimals
    // do not matter. -5 at one decimal must keep its sign although the whole part is 0, and the
    // smallest int32 has no positive counterpart in 32 bits, so simply negating it would overflow.
    EXPECT_EQ(FormatOrderPrice(INT32_MAX, 2), "AO");
    EXPECT_EQ(FormatOrderPrice(1005, 1), "100.5");
    EXPECT_EQ(FormatOrderPrice(-5, 1), "-0.5");
    EXPECT_EQ(FormatOrderPrice(INT32_MIN, 0), "-2147483648");
    EXPECT_EQ(FormatOrderPriceTick(12345, 3, 1), "12.345");
    // Market and auction types hide the price passed in: 1005 does not appear. Odd-lot and limit
    // orders show it, and a limit order whose price is the auction mark still reads "AO".
    EXPECT_EQ(FormatOrderPriceByType(1005, 1, kOrderTypeMarket), "Market");
    EXPECT_EQ(FormatOrderPriceByType(1005, 1, kOrderTypeAuction), "AO");
    EXPECT_EQ(FormatOrderPriceByType(INT32_MAX, 1, kOrderTypeLimit), "AO");
    EXPECT_EQ(FormatOrderPriceByType(1005, 1, kOrderTypeOddLot), "100.5");
    EXPECT_EQ(FormatOrderInt64Price(123456789012LL, 2), "1234567890.12");
    EXPECT_EQ(FormatOrderInt64Price(-7, 3), "-0.007");
}

// A product of the store with a name and a tick.
void AddProduct(const char* code, const char* name, uint8_t decimals, int32_t tick)
{
    // Zeroed first, because the name is copied without its terminator. The name must therefore be
    // shorter than the field.
    TProduct p{};
    qm::CopyCode(p.ProductCode, code);
    std::memcpy(p.ProductName, name, std::strlen(name));
    // Has to come after the name is filled in, as it works on the record's name. The product name
    // test relies on it: "HSI/HSI Dec 26" is shown as "HSI Dec 26".
    DeriveShortName(p);
    p.Decimals = decimals;
    p.TickSize = tick;
    // In a helper a failed `ASSERT_EQ` leaves the helper alone, not the test that called it, which
    // would run on without the product.
    ASSERT_EQ(PriceList->AddRecord(p), 0);
}

TEST_F(ClientAccTexts, ConditionPricesTakeTheProductsTickFromTheStore)
{
    // With five decimals a tick of 3125 is 0.03125, or 1/32. The stop price 103125 below is
    // 1.03125, one whole and one tick, hence "1 1/32".
    AddProduct("ZBH7", "T-Bond Mar 27", 5, 3125);
    TAccOrder o = MakeOrder('B', kCondStop, 'U', 5);
    // The order already holds the five-character HSIZ6. Copying just four characters over it would
    // leave the 6 behind and look up ZBH76.
    qm::CopyCode(o.ProdCode, "ZBH7");
    o.StopPrice = 103125;
    EXPECT_EQ(ConditionText(o), "UP>=1 1/32");
    qm::CopyCode(o.ProdCode, "ZBM7"); // unknown: plain decimals
    EXPECT_EQ(ConditionText(o), "UP>=1.03125");
}

struct ConditionCase {
    const char* name;
    TAccOrder order;
    const char* text;
};

// Takes the order by value and returns the changed copy, so cases can be built in one expression.
// The member pointers accept int32_t fields only; characters such as the side go through
// `MakeOrder`.
TAccOrder With(TAccOrder o, std::initializer_list<std::pair<int32_t TAccOrder::*, int32_t>> values)
{
    for (const auto& [field, value] : values)
        o.*field = value;
    return o;
}

// Most figures are differences, here at one decimal. A trailing buy shows StopPrice - UpPrice:
// 1000 - 1010 = -10, "-1.0". Bull shows UpLevel - Price (100, "P10.0"), Price - DownLevel (50,
// "L5.0") and DownLevel - DownPrice (10, "+1.0"). Bear mirrors this; with UpLevel left at 0 its
// loss is 0 - 1000, "L-100.0". Stop loss and take profit turn their comparison round with the
// side, while 'U' and 'D' ignore it.
TEST_F(ClientAccTexts, ConditionOfEveryOrderKind)
{
    using O = TAccOrder;
    // The order keeps its scheduled time as a 32-bit count of seconds, hence the cast. A time
    // condition prints month, day and time; conditions 8 and 9 append just "09:30".
    const int32_t at0930 = static_cast<int32_t>(MakeTime(2026, 12, 13, 9, 30, 0));
    // For conditions 8 and 9 the low byte of UpLevel picks the follow-up, so 0x100 + 14 acts as
    // 14. In condition 8 the kinds 11, 14 and 16 are 1, 4 and 6 with an "@" before the price; 6
    // and 16 add UpPrice as the step, and 4 and 14 leave out the loss part when DownLevel is 0. An
    // unknown kind gives empty brackets in condition 8 and just the trigger in condition 9.
    const ConditionCase cases[] = {
        {"none", MakeOrder('B', kCondNone, 0, 1), ""},
        // 1: stop, by trigger kind and side
        {"stop loss buy", With(MakeOrder('B', kCondStop, 'L', 1), {{&O::StopPrice, 1005}}), "SL>=100.5"},
        {"stop loss sell", With(MakeOrder('S', kCondStop, 'L', 1), {{&O::StopPrice, 1005}}), "SL<=100.5"},
        {"up", With(MakeOrder('S', kCondStop, 'U', 1), {{&O::StopPrice, 1005}}), "UP>=100.5"},
        {"down", With(MakeOrder('B', kCondStop, 'D', 1), {{&O::StopPrice, 1005}}), "DN<=100.5"},
        {"take profit buy", With(MakeOrder('B', kCondStop, 'P', 1), {{&O::StopPrice, 1005}}), "TP<=100.5"},
        {"take profit sell", With(MakeOrder('S', kCondStop, 'P', 1), {{&O::StopPrice, 1005}}), "TP>=100.5"},
        {"unknown trigger", With(MakeOrder('B', kCondStop, 'X', 1), {{&O::StopPrice, 1005}}), ""},
        {"stop price alone", With(MakeOrder('B', kCondNone, 'U', 1), {{&O::StopPrice, 1005}}), "UP>=100.5"},
        // 6: trailing stop
        {"trailing buy",
         With(MakeOrder('B', kCondTrailingStop, 'L', 1),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 1100}, {&O::DownLevel, 1050}, {&O::UpPrice, 1010}}),
         "SL>=100.0(Tr<=5.0,-1.0)"},
        {"trailing sell",
         With(MakeOrder('S', kCondTrailingStop, 'L', 1),
              {{&O::StopPrice, 1000}, {&O::DownLevel, 30}, {&O::UpLevel, 20}, {&O::DownPrice, 990}}),
         "SL<=100.0(Tr>=5.0,+1.0)"},
        {"trailing without stop loss",
         With(MakeOrder('B', kCondTrailingStop, 'U', 1), {{&O::StopPrice, 1000}}), "UP>=100.0"},
        // Bull & Bear
        {"bull",
         With(MakeOrder('B', kCondNone, 0, 1),
              {{&O::Price, 1000}, {&O::UpLevel, 1100}, {&O::DownLevel, 950}, {&O::DownPrice, 940}}),
         "Bull=P10.0 L5.0(+1.0)"},
        {"bear from a lower level alone",
         With(MakeOrder('S', kCondNone, 0, 1), {{&O::Price, 1000}, {&O::DownLevel, 900}}),
         "Bear=P10.0 L-100.0(+0.0)"},
        // 3: time
        {"time", With(MakeOrder('B', kCondTime, 0, 1), {{&O::SchedTime, at0930}}), ">=12/13 09:30"},
        // 4: OCO
        {"oco buy", With(MakeOrder('B', kCondOco, 0, 1), {{&O::UpPrice, 1010}, {&O::UpLevel, 1005}}),
         "OCO SL:101.0(>=100.5)"},
        {"oco sell", With(MakeOrder('S', kCondOco, 0, 1), {{&O::DownPrice, 990}, {&O::DownLevel, 995}}),
         "OCO SL:99.0(<=99.5)"},
        // 8: open and close, by follow-up kind
        {"open-close 1",
         With(MakeOrder('B', kCondOpenClose, 'U', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 1}, {&O::DownLevel, 990}, {&O::DownPrice, 5}}),
         "OP:UP>=1000(CL:SL990+5)"},
        {"open-close 11",
         With(MakeOrder('B', kCondOpenClose, 'U', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 11}, {&O::DownLevel, 990}, {&O::DownPrice, 5}}),
         "OP:UP>=1000(CL:SL@990+5)"},
        {"open-close 6",
         With(MakeOrder('B', kCondOpenClose, 'U', 0), {{&O::StopPrice, 1000},
                                                       {&O::UpLevel, 6},
                                                       {&O::DownLevel, 990},
                                                       {&O::DownPrice, 5},
                                                       {&O::UpPrice, 2}}),
         "OP:UP>=1000(CL:SL990+5 Step2)"},
        {"open-close 16",
         With(MakeOrder('B', kCondOpenClose, 'U', 0), {{&O::StopPrice, 1000},
                                                       {&O::UpLevel, 16},
                                                       {&O::DownLevel, 990},
                                                       {&O::DownPrice, 5},
                                                       {&O::UpPrice, 2}}),
         "OP:UP>=1000(CL:SL@990+5 Step2)"},
        {"open-close 4 profit only",
         With(MakeOrder('B', kCondOpenClose, 'U', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 4}, {&O::UpPrice, 1000}}),
         "OP:UP>=1000(CL:P1000)"},
        {"open-close 14 profit only",
         With(MakeOrder('B', kCondOpenClose, 'U', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 14}, {&O::UpPrice, 1000}}),
         "OP:UP>=1000(CL:P@1000)"},
        {"open-close 14 profit and loss",
         With(MakeOrder('S', kCondOpenClose, 'D', 0), {{&O::StopPrice, 1000},
                                                       {&O::UpLevel, 14},
                                                       {&O::UpPrice, 1010},
                                                       {&O::DownLevel, 990},
                                                       {&O::DownPrice, 5}}),
         "OP:DN<=1000(CL:P@1010 L@990+5)"},
        {"open-close kind from the low byte",
         With(MakeOrder('B', kCondOpenClose, 'U', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 0x100 + 14}, {&O::UpPrice, 7}}),
         "OP:UP>=1000(CL:P@7)"},
        {"open-close market",
         With(MakeOrder('B', kCondOpenClose, 'U', 0), {{&O::StopPrice, 1000}, {&O::UpLevel, 3}}),
         "OP:UP>=1000(CL:MKT)"},
        {"open-close unknown kind",
         With(MakeOrder('B', kCondOpenClose, 'U', 0), {{&O::StopPrice, 1000}, {&O::UpLevel, 7}}),
         "OP:UP>=1000(CL:)"},
        {"open-close at a time",
         With(MakeOrder('B', kCondOpenClose, 'U', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 3}, {&O::SchedTime, at0930}}),
         "OP:UP>=1000(CL:MKT) 09:30"},
        // 9: trigger with a follow-up order
        {"follow-up trail buy",
         With(MakeOrder('B', kCondTriggerFollowUp, 'D', 0), {{&O::StopPrice, 1000},
                                                             {&O::UpLevel, 6},
                                                             {&O::DownPrice, 995},
                                                             {&O::UpPrice, 2},
                                                             {&O::DownLevel, 1010}}),
         "DN<=1000(Trail<=995 Step2,-10)"},
        {"follow-up trail sell",
         With(MakeOrder('S', kCondTriggerFollowUp, 'U', 0), {{&O::StopPrice, 1000},
                                                             {&O::UpLevel, 6},
                                                             {&O::DownPrice, 995},
                                                             {&O::UpPrice, 2},
                                                             {&O::DownLevel, 990}}),
         "UP>=1000(Trail>=995 Step2,+10)"},
        {"follow-up oco buy",
         With(MakeOrder('B', kCondTriggerFollowUp, 'D', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 4}, {&O::DownLevel, 1010}, {&O::DownPrice, 5}}),
         "DN<=1000OCO>=1010+5"},
        {"follow-up oco sell",
         With(MakeOrder('S', kCondTriggerFollowUp, 'D', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 4}, {&O::DownLevel, 1010}, {&O::DownPrice, 5}}),
         "DN<=1000OCO<=1010-5"},
        {"follow-up market at a time",
         With(MakeOrder('B', kCondTriggerFollowUp, 'D', 0),
              {{&O::StopPrice, 1000}, {&O::UpLevel, 3}, {&O::SchedTime, at0930}}),
         "DN<=1000MKT 09:30"},
        {"follow-up unknown kind",
         With(MakeOrder('B', kCondTriggerFollowUp, 'D', 0), {{&O::StopPrice, 1000}, {&O::UpLevel, 9}}),
         "DN<=1000"},
    };
    // In the trailing follow-ups the last figure is StopPrice - DownLevel: 1000 - 1010 = -10 for
    // the buy, 1000 - 990 = +10 for the sell. The OCO follow-up prints DownPrice with the side's
    // sign, "+5" or "-5". The case name goes into the failure message, since many texts look
    // alike.
    for (const ConditionCase& c : cases)
        EXPECT_EQ(ConditionText(c.order), c.text) << c.name;
}

TEST_F(ClientAccTexts, ConditionPriceDifferencesCannotOverflow)
{
    // UpLevel - Price is 2147483646 + 2147483647 = 4294967293. Pinned to 2147483647 it equals the
    // auction mark, which is why "PAO" appears. Price - DownLevel is -2147483647 - 0, which still
    // fits and is printed in full.
    TAccOrder o = With(MakeOrder('B', kCondNone, 0, 0),
                       {{&TAccOrder::Price, INT32_MIN + 1}, {&TAccOrder::UpLevel, INT32_MAX - 1}});
    // UpLevel - Price does not fit 32 bits: it is shown pinned at the largest price.
    EXPECT_EQ(ConditionText(o), "Bull=PAO L-2147483647(+0)");
}

TEST(ClientAccFigures, NetPosition)
{
    struct Case {
        const char* name;
        TAccPos pos;
        char side;
        int64_t qty;
        int64_t amount;
    };
    // Arguments come as quantity and amount pairs: previous, day long, day short, then the in/out
    // side with its pair. Previous figures are signed, negative for short; the day's figures are
    // given as positive numbers on both sides.
    auto pos = [](int32_t prev, int64_t prevAmt, int32_t dayLong, int64_t longAmt, int32_t dayShort,
                  int64_t shortAmt, char inOutSide, int32_t inOut, int64_t inOutAmt) {
        TAccPos p{};
        p.PrevQty = prev, p.PrevAmt = prevAmt, p.DayLong = dayLong, p.DayLongAmt = longAmt;
        p.DayShort = dayShort, p.DayShortAmt = shortAmt, p.InOutSide = inOutSide, p.InOutQty = inOut;
        p.InOutAmt = inOutAmt;
        return p;
    };
    // The net is previous + long - short, plus or minus the in/out movement by its side. First
    // case: -5 + 3 = -2 and -500 + 330 = -170, reported as side 'S' with 2 and 170, both positive.
    // A movement whose side is neither 'B' nor 'S' is left out.
    const Case cases[] = {
        {"short brought forward", pos(-5, -500, 3, 330, 0, 0, 0, 0, 0), 'S', 2, 170},
        {"long brought forward", pos(5, 500, 0, 0, 2, 220, 0, 0, 0), 'B', 3, 280},
        {"flat", pos(0, 0, 4, 400, 4, 400, 0, 0, 0), 'B', 0, 0},
        {"stock moved in", pos(0, 0, 0, 0, 4, 400, 'B', 10, 1000), 'B', 6, 600},
        {"stock moved out", pos(0, 0, 2, 200, 0, 0, 'S', 5, 500), 'S', 3, 300},
        {"in/out without a side", pos(0, 0, 1, 100, 0, 0, 'X', 5, 500), 'B', 1, 100},
    };
    for (const Case& c : cases) {
        // Start values that no case expects, so an output the function fails to set shows up, in
        // the flat case as well.
        char side = 0;
        int64_t qty = -1, amount = -1;
        EXPECT_EQ(GetNetPosition(c.pos, &side, &qty, &amount), c.amount) << c.name;
        EXPECT_EQ(side, c.side) << c.name;
        EXPECT_EQ(qty, c.qty) << c.name;
        EXPECT_EQ(amount, c.amount) << c.name;
    }
}

TEST(ClientAccFigures, BalanceValue)
{
    TAccBal bal{};
    // 1000 + 200 - 50 = 1150. The unpresented 999 is left out, and so is a withdrawal request
    // above zero.
    bal.CashBf = 1000, bal.TodayInOut = 200, bal.Unsettled = -50, bal.Unpresented = 999;
    bal.WithdrawalReq = 500;
    EXPECT_DOUBLE_EQ(GetBalanceValue(bal), 1150);
    // A negative request does count: 1150 - 500 = 650.
    bal.WithdrawalReq = -500;
    EXPECT_DOUBLE_EQ(GetBalanceValue(bal), 650);
}

TEST_F(ClientAccTexts, ProductNameOfAnUnknownProductIsAskedForOnce)
{
    TAccOrder o = MakeOrder('B', 0, 0, 0);
    std::memcpy(o.ProdName, "old", 3);
    // Two failed calls in a row: the old name must survive both, and the product code must be
    // queued once, not twice.
    EXPECT_EQ(FillOrderProductName(o), -1);
    EXPECT_EQ(FillOrderProductName(o), -1);
    EXPECT_STREQ(o.ProdName, "old");
    EXPECT_EQ(DeferredProducts(), std::vector<std::string>{"HSIZ6"});

    AddProduct("HSIZ6", "HSI/HSI Dec 26", 0, 1);
    EXPECT_EQ(FillOrderProductName(o), 0);
    EXPECT_STREQ(o.ProdName, "HSI Dec 26");

    // Without a store the call still fails with -1, and nothing is left in the queue to be asked
    // for.
    FreePriceData();
    EXPECT_EQ(FillOrderProductName(o), -1); // no product store
    EXPECT_TRUE(DeferredProducts().empty());
}

// ------------------------------------------------------------- the holder

class ClientAccount : public qm::testsupport::ProgramStateTest {
  protected:
    // Room for just two balances, two positions and three orders, so a test can reach a full list
    // quickly. If this assertion fails, the test body is not run.
    void SetUp() override { ASSERT_EQ(acc_.CreateLists(2, 2, 3), 0); }

    // Zeroed but for the number and quantity. The quantity lets a case offer different content
    // under a number already taken.
    static TAccOrder Order(int32_t no, int32_t qty = 1)
    {
        TAccOrder o{};
        o.OrderNo = no;
        o.Qty = qty;
        return o;
    }
    TClientAcc acc_;
};

TEST_F(ClientAccount, CreateListsMakesEmptyFixedLists)
{
    ASSERT_NE(acc_.Info(), nullptr);
    EXPECT_EQ(acc_.AccInfoList->Count(), 1);
    EXPECT_EQ(acc_.Info()->CtrlLevel, 0);
    EXPECT_EQ(acc_.AccBalList->Capacity(), 2);
    EXPECT_EQ(acc_.AccPosList->Capacity(), 2);
    EXPECT_EQ(acc_.AccOrderList->Capacity(), 3);
    // Fills the list exactly to its capacity, so the next order is refused for lack of room and
    // not as a duplicate.
    for (int32_t no : {1, 2, 3})
        ASSERT_EQ(acc_.AccOrderList->AddRecord(Order(no)), kListOk);
    EXPECT_EQ(acc_.AccOrderList->AddRecord(Order(4)), kListFull); // not growable
    EXPECT_EQ(acc_.AccOrderList->Count(), 3);
}

TEST_F(ClientAccount, AFailedCreationLeavesNoListsAndNoAccount)
{
    std::memcpy(acc_.AccNo, "ACC001", 6);
    // Only the positions capacity is bad. The fixture's lists must go too, along with the balance
    // list that could have been created, so that a caller never meets a half-built account: the
    // four lists are all there or all null.
    EXPECT_EQ(acc_.CreateLists(2, -1, 3), -1);
    EXPECT_EQ(acc_.AccInfoList, nullptr);
    EXPECT_EQ(acc_.AccBalList, nullptr);
    EXPECT_EQ(acc_.AccPosList, nullptr);
    EXPECT_EQ(acc_.AccOrderList, nullptr);
    EXPECT_EQ(acc_.Info(), nullptr);
    EXPECT_EQ(acc_.AccNo[0], 0);
    // Nothing loaded: every holder call is harmless.
    acc_.ClearLists();
    acc_.MarkAllChanged();
    // A failed creation must not spoil the holder; the next valid call loads it again.
    EXPECT_EQ(acc_.CreateLists(1, 1, 1), 0);
}

TEST_F(ClientAccount, OrderChangesAndTheirFlags)
{
    struct Case {
        const char* name;
        int (*apply)(TAccOrderList&);
        int expected;
        int32_t count;
        int updated0;
        int changed;
        int structure;
    };
    // Each case starts from orders 10 and 20 with all flags cleared. `updated0` watches the record
    // at place 0, order 10, so deleting 20 leaves it at 0. The structure flag goes up when a
    // record is added or removed, not when one is rewritten, and a refused call must raise no flag
    // at all.
    const Case cases[] = {
        {"insert", [](TAccOrderList& l) { return l.AddRecord(Order(30)); }, kListOk, 3, 0, 1, 1},
        {"duplicate number", [](TAccOrderList& l) { return l.AddRecord(Order(10, 9)); }, kListDuplicate, 2, 0,
         0, 0},
        {"update",
         [](TAccOrderList& l) {
             const int32_t no = 10;
             return l.ReplaceByKey(&no, Order(10, 5));
         },
         kListOk, 2, 1, 1, 0},
        {"update of an absent order",
         [](TAccOrderList& l) {
             const int32_t no = 99;
             return l.ReplaceByKey(&no, Order(99));
         },
         kListNotFound, 2, 0, 0, 0},
        {"change in place",
         [](TAccOrderList& l) {
             // Asking for the record through `AtForUpdate` is what flags it; the list cannot see
             // the assignment that follows.
             l.AtForUpdate(0)->Status = 9;
             return kListOk;
         },
         kListOk, 2, 1, 1, 0},
        {"delete",
         [](TAccOrderList& l) {
             const int32_t no = 20;
             return l.DeleteByKey(&no);
         },
         kListOk, 1, 0, 1, 1},
        {"delete of an absent order",
         [](TAccOrderList& l) {
             const int32_t no = 99;
             return l.DeleteByKey(&no);
         },
         kListNotFound, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(acc_.CreateLists(2, 2, 3), 0);
        // Taken after `CreateLists`, which replaces the list objects; a reference from an earlier
        // round would point at a destroyed list.
        TAccOrderList& orders = *acc_.AccOrderList;
        ASSERT_EQ(orders.AddRecord(Order(10)), kListOk);
        ASSERT_EQ(orders.AddRecord(Order(20)), kListOk);
        // The two adds have raised flags themselves. Without this the checks could not tell them
        // from the change under test.
        orders.ClearAllFlags();
        EXPECT_EQ(c.apply(orders), c.expected);
        EXPECT_EQ(orders.Count(), c.count);
        EXPECT_EQ(orders.IsUpdated(0), c.updated0);
        EXPECT_EQ(orders.IsChanged(), c.changed);
        EXPECT_EQ(orders.IsStructureChanged(), c.structure);
    }
}

// The list finds orders through an index of their numbers: after deletes in
// the middle, a number changed by a replace, growth and a clear, every order
// is found at its place, in arrival order, and the numbers that left are not.
TEST_F(ClientAccount, OrdersAreFoundByNumberThroughEveryChange)
{
    ASSERT_EQ(acc_.CreateLists(2, 2, 3), 0);
    // The fixture's capacity is 3 and eight orders follow, so the list has to grow while its index
    // is in use.
    acc_.AccOrderList->SetGrowable(1, 3); // grows while the orders arrive
    TAccOrderList& orders = *acc_.AccOrderList;
    for (int32_t no = 1; no <= 8; ++no)
        ASSERT_EQ(orders.AddRecord(Order(no * 10)), kListOk);
    // One from the middle, then the first, then the last. The first two move the records behind
    // them up, so the index has to be renumbered: after them 20 is at place 0 and 40 at place 1.
    const int32_t gone[] = {30, 10, 80};
    for (int32_t no : gone)
        ASSERT_EQ(orders.DeleteByKey(&no), kListOk);
    const int32_t renumbered = 50;
    ASSERT_EQ(orders.ReplaceByKey(&renumbered, Order(55)), kListOk);
    const int32_t taken = 55;
    EXPECT_EQ(orders.ReplaceByKey(&taken, Order(20)), kListDuplicate); // two records would share 20
    ASSERT_EQ(orders.AddRecord(Order(10)), kListOk);                   // a number that left may come back

    // 50 became 55 without leaving its place, the refused replace changed nothing, and 10 came
    // back at the end because it counts as a new arrival.
    const int32_t expected[] = {20, 40, 55, 60, 70, 10};
    ASSERT_EQ(orders.Count(), 6);
    for (int32_t i = 0; i < orders.Count(); ++i) {
        EXPECT_EQ(orders.At(i)->OrderNo, expected[i]);
        EXPECT_EQ(orders.Find(&expected[i]), i);
    }
    // 30 and 80 were deleted, and 50 is the old number of the order that is now 55. A stale index
    // entry would still find one of them.
    for (int32_t no : {30, 50, 80})
        EXPECT_EQ(orders.FindRecord(&no), nullptr) << no;

    orders.ClearList();
    // If clearing emptied the list but not the index, 20 would still be found at place 0, and
    // adding it again would be refused as a duplicate.
    const int32_t first = 20;
    EXPECT_EQ(orders.Find(&first), kListNotFound);
    EXPECT_EQ(orders.AddRecord(Order(20)), kListOk);
}

TEST_F(ClientAccount, PositionsAndBalancesAreKeyedWithoutCase)
{
    TAccPos p{};
    std::memcpy(p.ProdCode, "hsiz6", 5);
    ASSERT_EQ(acc_.AccPosList->AddRecord(p), kListOk);
    std::memcpy(p.ProdCode, "HSIZ6", 5);
    EXPECT_EQ(acc_.AccPosList->AddRecord(p), kListDuplicate);
    // As wide as the key field and zero-filled: the list gets a bare pointer and cannot know a
    // shorter length.
    char code[16] = "HSIZ6";
    EXPECT_NE(acc_.AccPosList->FindRecord(code), nullptr);

    TAccBal b{};
    std::memcpy(b.Ccy, "HKD", 3);
    ASSERT_EQ(acc_.AccBalList->AddRecord(b), kListOk);
    char ccy[4] = "hkd";
    EXPECT_EQ(acc_.AccBalList->Find(ccy), 0);
}

TEST_F(ClientAccount, ClearAndMarkForTheViewers)
{
    ASSERT_EQ(acc_.AccOrderList->AddRecord(Order(10)), kListOk);
    // A value to lose: after `ClearLists` the level must be back at 0.
    acc_.Info()->CtrlLevel = 3;
    acc_.AccInfoList->ClearAllFlags();
    acc_.AccOrderList->ClearAllFlags();
    acc_.AccBalList->ClearAllFlags();

    // Marks contents, not structure: no record came or went, so viewers need not rebuild their
    // rows. The balance list is marked although it is empty.
    acc_.MarkAllChanged();
    EXPECT_EQ(acc_.AccInfoList->IsUpdated(0), 1);
    EXPECT_EQ(acc_.AccOrderList->IsChanged(), 1);
    EXPECT_EQ(acc_.AccOrderList->IsStructureChanged(), 0);
    EXPECT_EQ(acc_.AccBalList->IsChanged(), 1);

    acc_.AccInfoList->ClearAllFlags();
    acc_.AccOrderList->ClearAllFlags();
    // The info list is reset to one zeroed record and not emptied, so `Info()` still finds a
    // record after a clear. The order list loses its records, which does count as a change of
    // structure, and keeps its capacity of 3.
    acc_.ClearLists();
    EXPECT_EQ(acc_.AccInfoList->Count(), 1);
    EXPECT_EQ(acc_.Info()->CtrlLevel, 0);
    EXPECT_EQ(acc_.AccInfoList->IsUpdated(0), 1);
    EXPECT_EQ(acc_.AccOrderList->Count(), 0);
    EXPECT_EQ(acc_.AccOrderList->IsStructureChanged(), 1);
    EXPECT_EQ(acc_.AccOrderList->Capacity(), 3);
}

TEST_F(ClientAccount, FreeListsForgetsTheAccount)
{
    // The number goes together with the lists, so a freed holder cannot be taken for an account
    // that is still open.
    std::memcpy(acc_.AccNo, "ACC001", 6);
    acc_.FreeLists();
    EXPECT_EQ(acc_.AccOrderList, nullptr);
    EXPECT_EQ(acc_.AccNo[0], 0);
}

} // namespace

namespace {

// The Debug menu's system information: the capacities of the current
// account's lists, or the heading alone while no account is loaded.
TEST(ClientAccDump, SystemInfoNamesTheCapacitiesOfTheAccountsLists)
{
    // This test uses the global account, not a fixture's own, so it first makes sure no account is
    // loaded for the first dump and frees the lists again at the end.
    ClientAcc.FreeLists();
    DebugLines().ShowDebug();
    DumpSystemInfo();
    ASSERT_EQ(ClientAcc.CreateLists(40, 60, 200), 0);
    DumpSystemInfo();
    ClientAcc.FreeLists();
    DebugLines().HideDebug();
    // Compares the complete set of lines, so any other debug line would fail it. The first heading
    // is the dump without an account; the second is followed by 40, 60 and 200, in the order of
    // the `CreateLists` arguments.
    EXPECT_EQ(DebugLines().Lines(),
              (std::vector<std::string>{"System Info:", "System Info:", "  Max. Bal: 40", "  Max. Pos: 60",
                                        "  Max. Order: 200"}));
}

} // namespace
