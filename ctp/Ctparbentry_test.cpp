// The Auto Spreader window's rules without the window: the order checks in
// their order, the pair and the order built from the boxes, hit and join
// prices, the steps and the desktop keys. Own products in the price store,
// one futures instrument in the futures store of a running session,
// recorded pop-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "ctp/Ctparbentry.h"
#include "ctp/Ctparbtestkit.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"

namespace {

using qm::ctpapi::SetText;

// Runs the entry window's rules on plain text boxes, with pop-ups caught by a recorder that keeps
// them in order as "caption: text". The fixture fills the product stores and installs the
// recorder; a test then takes a valid set of boxes, spoils or changes some, and passes it to the
// check or to the order call. Results are read from the returned text, the engine's order list and
// the recorded pop-ups. The desk tests at the end write the boxes to a settings store and read
// them back.
class EntryPopups final : public qm::TCommonioHost {
  public:
    std::vector<std::string> said;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        said.push_back(caption + ": " + text);
    }
};

// Holds two own legs with no decimals, HSIZ6 at 20000/20002 as X and MHIZ6 at 20100/20103 as Y,
// which give a live buy difference of 103 and a sell difference of 98. USDCNH with four decimals
// and a futures instrument serve the price checks.
class ArbEntry : public qm::ctptest::ArbListsTest {
  protected:
    void SetUp() override
    {
        ArbListsTest::SetUp();
        popupToken_ = qm::CommonioHost.Install(popups_);
        // Writes four characters and no terminator, so AccNo must be zero beforehand; TearDown
        // clears it again because ClientAcc is shared by all tests.
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        OwnProduct("HSIZ6", 0, 20000, 20002);
        OwnProduct("MHIZ6", 0, 20100, 20103);
        OwnProduct("USDCNH", 4, 72000, 72010);
        // A running session with one futures instrument, tick 0.2.
        data_->SessionState = 17;
        TCtpInstCodeData instrument{};
        SetText(instrument.Code, "IF2601");
        SetText(instrument.Instrument.InstrumentID, "IF2601");
        instrument.Instrument.PriceTick = 0.2;
        ASSERT_GE(data_->InstrumentList->AddRecord(instrument), 0);
    }
    void TearDown() override
    {
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        ArbListsTest::TearDown();
    }

    // An own product subscribed (as the window's current pair is) and then
    // quoted: a first subscription clears the product's prices.
    static void OwnProduct(const char* code, uint8_t decimals, int32_t bid, int32_t ask)
    {
        TProduct p{};
        qm::CopyCode(p.ProductCode, code);
        p.Decimals = decimals;
        p.ProductType = 1;
        p.TickSize = 1;
        ASSERT_GE(PriceList->AddRecord(p), 0);
        SubscribeArbLegPrice(code, kArbSourceOwn);
        // The quotes go onto the stored record, since the local p was added without prices and the
        // subscription has run in between.
        TProduct* quoted = FindProduct(code);
        quoted->BidPrice[0] = bid;
        quoted->AskPrice[0] = ask;
    }

    // The pair HSIZ6 (X) against MHIZ6 (Y), ER and M 1, the whole day.
    static TCTPArbPrice OwnPair()
    {
        TCTPArbPrice pair = WholeDayPair("HSIZ6", "MHIZ6");
        pair.XCodeType = pair.YCodeType = kArbSourceOwn;
        // Set so that a test can tell the pair's own choice from a default when neither leg's box
        // is checked.
        pair.OrderFirst = 2;
        return pair;
    }
    static TArbEntryBoxes GoodBoxes()
    {
        // These boxes pass the order checks for both sides, so a test that changes one knows the
        // cause of a refusal. Differing values for the quantities, prices and ticks make a mix-up
        // visible. The breaks, offsets and flags keep their defaults.
        TArbEntryBoxes b;
        b.yCode = "MHIZ6";
        b.xCode = "HSIZ6";
        b.mValue = "1";
        b.exchangeRate = "1";
        b.yQty = "2";
        b.xQty = "1";
        b.buyPD = "95";
        b.sellPD = "105";
        b.hitTicks = "3";
        b.joinTicks = "2";
        return b;
    }

    EntryPopups popups_;
    // Declared after popups_, so it is destroyed first, while the recorder it was given for still
    // exists.
    qm::SeamToken popupToken_;
    int32_t wholeDay_[4][2] = {{kArbWholeDay, kArbWholeDay}};
};

TEST_F(ArbEntry, APairFromTheBoxesRaisesBreaksAndTakesTheTradingTimeWindowsPeriods)
{
    TArbEntryBoxes boxes = GoodBoxes();
    // Both breaks end at 100: 50 is below the floor and is raised, and an empty box gives the
    // floor itself.
    boxes.yBreak = "50";
    boxes.xBreak = "";
    boxes.xOffset = "0.5";
    boxes.xFirst = true;
    boxes.exchangeRate = "0.92";
    // Two of the four periods are given; the language fills the rest with zeros.
    const int32_t periods[4][2] = {{33300, 43200}, {46800, 58500}};
    const TCTPArbPrice pair = BuildEntryPair(boxes, periods);
    EXPECT_EQ(pair.YTimeBreak, 100);
    EXPECT_EQ(pair.XTimeBreak, 100);
    EXPECT_EQ(pair.XOffset, 0.5);
    EXPECT_EQ(pair.OrderFirst, 2);
    EXPECT_EQ(pair.XCodeType, 0) << "the list's add sets the sources";
    EXPECT_EQ(pair.TimeZone[1][1], 58500);
    EXPECT_EQ(pair.YQty, 2);

    const std::string text = PairConfirmText(true, pair);
    // Compares the text up to the trade period. The formula line must use the exchange rate and
    // value from the boxes, here 0.92 and 1.
    EXPECT_EQ(text.substr(0, text.find("Trade Period")),
              "Add Spreader Product:\nLeg 1: MHIZ6\nLeg 2: HSIZ6\nExchange Rate: 0.92\nValue: 1\n"
              "Formula: PD = Y - 0.92*1*X\n");
    // rfind with position 0 matches at the start of the text alone, so this tests the heading of a
    // changed pair.
    EXPECT_EQ(PairConfirmText(false, pair).rfind("Change:\n", 0), 0u);
}

TEST_F(ArbEntry, OrderInputIsRefusedByTheFirstFailingCheck)
{
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer. The comma operator
        // lets one expression spoil two boxes.
        void (*change)(TArbEntryBoxes&);
        char side;
        TextId expected;
    };
    // Rows with two faults prove the order: equal codes win over a quantity of 0, and so does a
    // bad price. 9.5 fails as neither leg has decimals, 1.23456 has one digit more than the four
    // of USDCNH, and 95.2 fits the tick of 0.2. In follow mode even "n/a" passes.
    const Case cases[] = {
        {"same codes on 16 characters", [](TArbEntryBoxes& b) { b.yCode = "hsiz6", b.xQty = "0"; }, '0',
         txt::InvalidProduct},
        {"unknown X", [](TArbEntryBoxes& b) { b.xCode = "NOPE", b.buyPD = "x"; }, '0', txt::InvalidProduct},
        {"unknown own Y", [](TArbEntryBoxes& b) { b.yCode = "NOPE", b.buyPD = "x"; }, '0',
         txt::InvalidProduct},
        {"buy price text", [](TArbEntryBoxes& b) { b.buyPD = "9.5", b.xQty = "0"; }, '0', txt::InvalidPrice},
        {"sell price on the Y decimals", [](TArbEntryBoxes& b) { b.yCode = "USDCNH", b.sellPD = "1.23456"; },
         '1', txt::InvalidPrice},
        {"X quantity 0", [](TArbEntryBoxes& b) { b.xQty = "0"; }, '0', txt::OrderInvalidQuantity},
        {"Y quantity -1", [](TArbEntryBoxes& b) { b.yQty = "-1"; }, '1', txt::OrderInvalidQuantity},
        {"Y quantity text", [](TArbEntryBoxes& b) { b.yQty = "two"; }, '1', txt::OrderInvalidQuantity},
        {"futures Y on its decimals", [](TArbEntryBoxes& b) { b.yCode = "IF2601", b.buyPD = "95.2"; }, '0',
         txt::NoText},
        {"follow mode sends the locked box unchecked",
         [](TArbEntryBoxes& b) { b.follow = true, b.sellPD = "n/a"; }, '1', txt::NoText},
    };
    for (const Case& c : cases) {
        TArbEntryBoxes boxes = GoodBoxes();
        c.change(boxes);
        EXPECT_EQ(ValidateOrderInput(boxes, c.side), c.expected) << c.name;
    }

    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    // Boxes with nothing in them would fail the later checks too, so this text shows that the
    // account is looked at first.
    TArbEntryBoxes empty;
    EXPECT_EQ(ValidateOrderInput(empty, '0'), txt::VqAccNotLoggedIn) << "before any other check";
}

TEST_F(ArbEntry, ButtonsAddOrdersPricedByTheirKind)
{
    // Live: buy B = 20103 - 20000 = 103, sell S = 20100 - 20002 = 98.
    struct Case {
        char side;
        TArbEntryKind kind;
        double pd;
    };
    // With H 3 and J 2: hit buy 103 + 3 = 106, join buy 103 - 2 = 101, hit sell 98 - 3 = 95, join
    // sell 98 + 2 = 100. Here a join starts from its own side's difference, unlike the quick
    // orders of the spread order window, which join from the opposite one.
    const Case cases[] = {
        {'0', TArbEntryKind::Typed, 95},   {'1', TArbEntryKind::Typed, 105},
        {'0', TArbEntryKind::HitBuy, 106}, {'0', TArbEntryKind::JoinBuy, 101},
        {'1', TArbEntryKind::HitSell, 95}, {'1', TArbEntryKind::JoinSell, 100},
    };
    TArbEntryBoxes boxes = GoodBoxes();
    boxes.yBreak = "50";
    boxes.tPlus1 = true;
    for (const Case& c : cases)
        EXPECT_EQ(PlaceSpreadOrder(OwnPair(), boxes, c.side, c.kind, "Auto Spreader"), txt::NoText);
    TCTPArbOrderList& orders = *arb_.store.OrderList;
    // Stops the test on a wrong count, as the loop below indexes both the list and the table up to
    // 5.
    ASSERT_EQ(orders.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const TCTPArbOrder& o = *orders.At(i);
        EXPECT_EQ(o.Side, cases[i].side) << i;
        EXPECT_EQ(o.OrderPD, cases[i].pd) << i;
        EXPECT_EQ(o.State, kArbNew);
        EXPECT_EQ(o.Pair.YQty, 2);
        EXPECT_EQ(o.Pair.XQty, 1);
        EXPECT_EQ(o.Pair.YTimeBreak, 100);
        EXPECT_EQ(o.Pair.XTimeBreak, 100) << "an empty break box sends 100";
        EXPECT_EQ(o.Pair.OrderFirst, 2) << "no box checked keeps the pair's choice";
        EXPECT_EQ(o.TPlus1, 1);
        EXPECT_STREQ(o.XAccNo, "ACC1");
        EXPECT_STREQ(o.YAccNo, "ACC1") << "an own Y is sent for the current account too";
    }
    EXPECT_TRUE(popups_.said.empty());
}

TEST_F(ArbEntry, RefusedOrdersAreReportedAndNothingReachesTheEngine)
{
    TArbEntryBoxes boxes = GoodBoxes();
    // The futures Y has no price: a hit cannot be priced, a typed order
    // finds no leg price.
    TCTPArbPrice futures = OwnPair();
    // The pair and the Y box must name the same futures leg: the box is checked, while the order
    // is priced from the pair.
    SetText(futures.YProdCode, "IF2601");
    futures.YCodeType = kArbSourceCtp;
    boxes.yCode = "IF2601";
    // 95.2 is valid on the tick's decimals, so the typed order gets past the price check and is
    // refused for the missing leg price instead.
    boxes.buyPD = "95.2";
    EXPECT_EQ(PlaceSpreadOrder(futures, boxes, '0', TArbEntryKind::HitBuy, "Auto Spreader"),
              txt::InvalidPriceProduct);
    EXPECT_EQ(PlaceSpreadOrder(futures, boxes, '0', TArbEntryKind::Typed, "Auto Spreader"),
              txt::InvalidPriceProduct);
    // A bid but an ask off the tick's decimals: the buy difference reads 0,
    // so a hit buy is refused rather than sent at 0 + H; a hit sell goes.
    TCtpProduct quote{};
    SetText(quote.Code, "IF2601");
    SetText(quote.Depth.InstrumentID, "IF2601");
    quote.Depth.BidPrice1 = 20100.2;
    quote.Depth.AskPrice1 = 20103.25;
    ASSERT_GE(data_->PriceList->AddRecord(quote), 0);
    EXPECT_EQ(PlaceSpreadOrder(futures, boxes, '0', TArbEntryKind::HitBuy, "Auto Spreader"),
              txt::InvalidPriceProduct);
    // The sell difference needs the Y bid and not the faulty ask: 20100.2 - 20002 = 98.2, less 3
    // ticks gives 95.2.
    EXPECT_EQ(PlaceSpreadOrder(futures, boxes, '1', TArbEntryKind::HitSell, "Auto Spreader"), txt::NoText);
    ASSERT_EQ(arb_.store.OrderList->Count(), 1);
    EXPECT_DOUBLE_EQ(arb_.store.OrderList->At(0)->OrderPD, 95.2) << "S 98.2 less H 3";
    // Emptied so that the count of 0 below shows that the order with quantity 0 was not stored.
    ASSERT_EQ(arb_.store.OrderList->Clear(), 0);
    boxes = GoodBoxes();
    boxes.xQty = "0";
    EXPECT_EQ(PlaceSpreadOrder(OwnPair(), boxes, '1', TArbEntryKind::Typed, "Auto Spreader"),
              txt::OrderInvalidQuantity);
    EXPECT_EQ(arb_.store.OrderList->Count(), 0);

    // A list that refuses the order is reported, not passed over.
    arb_.store.OrderList = std::make_unique<TCTPArbOrderList>(1, 0);
    // The new list has room for one order. This one fills it, and the same order sent again must
    // be refused by the list.
    EXPECT_EQ(PlaceSpreadOrder(OwnPair(), GoodBoxes(), '0', TArbEntryKind::Typed, "Auto Spreader"),
              txt::NoText);
    EXPECT_EQ(PlaceSpreadOrder(OwnPair(), GoodBoxes(), '0', TArbEntryKind::Typed, "Auto Spreader"),
              txt::SpreadOrderNotAdded);
    // Three price refusals, one quantity and one full list, in the order of the calls. The orders
    // that went through left no pop-up.
    EXPECT_EQ(popups_.said,
              (std::vector<std::string>{
                  "Auto Spreader: Invalid Price Product!", "Auto Spreader: Invalid Price Product!",
                  "Auto Spreader: Invalid Price Product!", "Auto Spreader: Invalid quantity!",
                  "Auto Spreader: The spread order was not added: the spread order "
                  "list refused it"}));
}

TEST_F(ArbEntry, StepsKeepQuantitiesAboveZeroAndStartADifferenceFromTheLiveOne)
{
    EXPECT_EQ(StepArbQty("1", false), "1") << "never to 0";
    EXPECT_EQ(StepArbQty("", true), "1");
    EXPECT_EQ(StepArbQty("3", false), "2");
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so the text must be rounded to read 0.3.
    EXPECT_EQ(StepArbValue("0.1", 0.2, true), "0.3");
    EXPECT_EQ(StepArbValue("", 0.2, false), "-0.2") << "offsets have no lower bound";
    // The text "0" counts as no difference, so the step starts at the live 103 and gives 104. A
    // box holding 90 ignores the live value and steps to 89.
    EXPECT_EQ(StepArbPriceDiff("0", 103, 1, true), "104") << "an empty difference starts from the live one";
    EXPECT_EQ(StepArbPriceDiff("90", 103, 1, false), "89");
}

class ArbEntryStore : public ArbEntry {
  protected:
    // Declared before ini_, so the temporary settings place exists before the ini object is built
    // and is still there when that is destroyed.
    qm::testing::TempSettingsDir dir_;
    TRegIniFile ini_{"Software\\qmtest\\User\\U1"};
};

TEST_F(ArbEntryStore, DesktopKeysRestoreTheBoxesAsTyped)
{
    TArbEntryDesk desk;
    desk.follow = true;
    WriteArbEntryDesk(ini_, "Desk", desk);
    // A desk without a pair writes two keys and none of the boxes.
    EXPECT_EQ(ini_.ReadSection("Desk"), (std::vector<std::string>{"FollowPrice", "IsExisted"}));
    TArbEntryDesk read;
    // A marker: reading a desk without a pair returns false and must leave the boxes alone, though
    // the follow flag is still restored.
    read.boxes.yQty = "kept";
    EXPECT_FALSE(ReadArbEntryDesk(ini_, "Desk", read));
    EXPECT_TRUE(read.follow);
    EXPECT_EQ(read.boxes.yQty, "kept");

    desk.pair = OwnPair();
    desk.pair.ExchangeRate = 0.92;
    desk.boxes = GoodBoxes();
    // "0.50", "050" and "1.0" would come back as 0.5, 50 and 1 if they were stored as numbers, so
    // they prove that the typed text itself is kept.
    desk.boxes.yOffset = "0.50";
    desk.boxes.xBreak = "050";
    desk.boxes.hitTicks = "1.0";
    desk.boxes.yFirst = true;
    WriteArbEntryDesk(ini_, "Desk2", desk);
    // The section lists its keys in the order of writing, so a key that is added, dropped or moved
    // fails here.
    EXPECT_EQ(ini_.ReadSection("Desk2"),
              (std::vector<std::string>{
                  "FollowPrice", "IsExisted",  "YProdCode",  "XProdCode",  "MValue",     "ExchangeRate",
                  "TimeZone00",  "TimeZone01", "TimeZone10", "TimeZone11", "TimeZone20", "TimeZone21",
                  "TimeZone30",  "TimeZone31", "YQty",       "XQty",       "YTickSize",  "XTickSize",
                  "YFirst",      "XFirst",     "YTime",      "XTime",      "HitTicks",   "JoinTicks"}));
    // Reads into the same object as before, so the values below must replace what the first read
    // left in it.
    ASSERT_TRUE(ReadArbEntryDesk(ini_, "Desk2", read));
    EXPECT_STREQ(read.pair.YProdCode, "MHIZ6");
    EXPECT_EQ(read.pair.ExchangeRate, 0.92);
    EXPECT_EQ(read.pair.TimeZone[0][1], kArbWholeDay);
    EXPECT_EQ(read.boxes.yOffset, "0.50");
    EXPECT_EQ(read.boxes.xBreak, "050");
    EXPECT_EQ(read.boxes.hitTicks, "1.0");
    EXPECT_TRUE(read.boxes.yFirst);
    EXPECT_FALSE(read.boxes.xFirst);
}

} // namespace
