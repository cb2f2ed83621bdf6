/*
 * Checks the conversion between definition fields and stored-order records, using a fixture with
 * three products and an empty store. The main test is a table of cases that each go through
 * confirm, build, load and change, and must come back byte for byte the same. The others cover the
 * odd-lot rule, what a change keeps and clears, refused input, short-cut keys and the follow
 * texts. Prices in the expectations are integers scaled by the product's decimals.
 */
#include "strategy/Storeordersetting.h"

#include "core/Rights.h"
#include "orders/Ordertestkit.h"
#include "strategy/Storeordertbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

// HSIF (1 decimal, tick 0.1), HSIZ6 (2 decimals, tick 0.10, bid 200.00,
// ask 200.20, last 200.10) and HK1 (lot 100, 2 decimals); an empty store.
class StoredOrderSetting : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        // The arguments are the code, the decimals and the tick as a scaled integer, so 2 and 10
        // below mean a tick of 0.10.
        Add(MakeProduct("HSIF", 1, 1));
        TProduct future = MakeProduct("HSIZ6", 2, 10);
        future.BidPrice[0] = 20000;
        future.AskPrice[0] = 20020;
        future.TradePrice[0] = 20010;
        future.BidLevels = future.AskLevels = 1;
        Add(future);
        TProduct stock = MakeProduct("HK1", 2, 1);
        stock.LotSize = 100;
        Add(stock);
        store_.StoreOrderInit();
    }
    // Undoes SetUp in reverse order: the store goes before the base fixture.
    void TearDown() override
    {
        store_.StoreOrderFree();
        OrderCheckTest::TearDown();
    }

    TStoreOrderStore store_;
};

// Fields not set here keep their defaults, so the result is a manual order in the Normal panel
// without a stop.
TOrderSettingFields SettingFields(const char* product, const char* price, const char* qty = "1")
{
    TOrderSettingFields f;
    f.product = product;
    f.price = price;
    f.qty = qty;
    return f;
}

// One definition: the fields as the dialog holds them after the user's
// input (derived texts included), the side pressed, and what is stored.
struct BuildCase {
    const char* name;
    // Called inside the test body, because some cases use the Derive functions, which need the
    // fixture's products to be present.
    std::function<TOrderSettingFields()> fields;
    char side;
    // Checks what is special to the case; number and side are checked in the loop.
    std::function<void(const TStoreOrder&)> expect;
};

TEST_F(StoredOrderSetting, EachConditionBuildsItsRecordAndLoadsBackForAChange)
{
    const std::vector<BuildCase> cases{
        {"normal with an up trigger",
         [] {
             TOrderSettingFields f = SettingFields("HSIF", "100.0");
             f.stopChecked = true;
             f.stopTypeIndex = 1;
             f.stopPrice = "99.5";
             f.inactive = true;
             // Lower case here, while the record must hold 'A'. The reference is given separately
             // and is not made from this key.
             f.hotkey = "a";
             f.ref = StoredOrderRef("A");
             return f;
         },
         'B',
         [](const TStoreOrder& r) {
             EXPECT_EQ(r.Order.CondType, kCondStop);
             EXPECT_EQ(r.Order.StopType, 'U');
             // "99.5" with one decimal is 995.
             EXPECT_EQ(r.Order.StopPrice, 995);
             EXPECT_EQ(r.Order.Price, 1000);
             EXPECT_EQ(r.Active, 1);
             EXPECT_EQ(r.ShortCut, 'A');
             EXPECT_EQ(std::string(r.Order.Ref), "VQOrder_A");
             EXPECT_EQ(r.TickSize, 1);
             EXPECT_EQ(r.Order.DecInPrice, 1);
         }},
        {"enhanced stop, trailing",
         [] {
             // The price starts empty because DeriveEnhancedStop has to supply it; otherwise
             // ConfirmOrderSetting would refuse the fields.
             TOrderSettingFields f = SettingFields("HSIF", "");
             f.cond = TSettingCond::EnhancedStop;
             f.stopSide = 'B';
             f.level = "100.0";
             f.toler = "0.5";
             f.trailing = true;
             f.step = "0.3";
             DeriveEnhancedStop(f, 1, 1);
             // 1000 + 5 gives 1005, and a tolerance of 5 at tick 1 is 5 ticks.
             EXPECT_EQ(f.price, "100.5");
             EXPECT_EQ(f.priceOffset, "5");
             return f;
         },
         'B',
         [](const TStoreOrder& r) {
             EXPECT_EQ(r.Order.CondType, kCondTrailingStop);
             EXPECT_EQ(r.Order.StopType, 'L');
             EXPECT_EQ(r.Order.Price, 1005);
             EXPECT_EQ(r.Order.StopPrice, 1000);
             // For a buy the up price repeats the stop price and the step of 0.3 lands in
             // DownLevel as 3, while UpLevel waits at 0 for the reference that BuildStoredRequest
             // sets.
             EXPECT_EQ(r.Order.UpPrice, 1000);
             EXPECT_EQ(r.Order.UpLevel, 0);
             EXPECT_EQ(r.Order.DownLevel, 3);
         }},
        {"OCO sell",
         [] {
             // Without a readable price the label would stay empty, although the price is not part
             // of the sum.
             TOrderSettingFields f = SettingFields("HSIF", "51.0");
             f.cond = TSettingCond::Oco;
             f.ocoSide = 'S';
             f.ocoLevel = "50";
             f.ocoToler = "1";
             DeriveOcoPrice(f, 1, 1);
             // A sell subtracts the tolerance: 500 - 10 is 490.
             EXPECT_EQ(f.ocoPriceLabel, "49.0");
             return f;
         },
         'S',
         [](const TStoreOrder& r) {
             EXPECT_EQ(r.Order.CondType, kCondOco);
             EXPECT_EQ(r.Order.DownLevel, 500);
             EXPECT_EQ(r.Order.DownPrice, 490);
             EXPECT_EQ(r.Order.UpLevel, 0);
         }},
        {"time to send",
         [] {
             TOrderSettingFields f = SettingFields("HSIF", "100.0");
             f.cond = TSettingCond::TimeToSend;
             f.schedTime = 1767232859; // 09:40:59 local
             return f;
         },
         'B',
         [](const TStoreOrder& r) {
             EXPECT_EQ(r.Order.CondType, kCondTime);
             EXPECT_EQ(r.Order.SchedTime, 1767232800) << "seconds are 0";
         }},
        {"following the bid",
         [] {
             TOrderSettingFields f = SettingFields("HSIZ6", "B");
             f.follow = kFollowBid;
             f.priceOffset = "-2";
             // Two ticks of 10 below the bid are -20, which is 0.20 at two decimals.
             f.price = FollowText(f.follow, -2 * 10, 2, 10);
             EXPECT_EQ(f.price, "B-0.20");
             return f;
         },
         'B',
         [](const TStoreOrder& r) {
             EXPECT_EQ(r.PriceFollow, kFollowBid);
             EXPECT_EQ(r.PriceOffset, -2);
             // FollowPrice has not run, so this is 200.10 and not the followed 20000 - 20 = 19980.
             EXPECT_EQ(r.Order.Price, 20010) << "the default price until the next update";
         }},
        {"date validity",
         [] {
             TOrderSettingFields f = SettingFields("HSIF", "100.0");
             // 4 is the Date choice, the one validity for which the date is copied into SpecTime.
             f.validity = 4;
             f.validDate = 1767283200;
             return f;
         },
         'S',
         [](const TStoreOrder& r) {
             EXPECT_EQ(r.Order.ValidType, 4);
             EXPECT_EQ(r.Order.SpecTime, 1767283200);
         }},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TOrderSettingFields fields = c.fields();
        TStoreOrder built{};
        ASSERT_TRUE(ConfirmOrderSetting(fields));
        ASSERT_TRUE(BuildStoreOrder(fields, c.side, store_.NewStoredOrderNo(), built));
        // Asking again must give the same number, since the order has not been added to the store
        // yet.
        EXPECT_EQ(built.StoredOrderNo, store_.NewStoredOrderNo());
        EXPECT_EQ(built.Order.BuySell, c.side);
        c.expect(built);

        // Starts from the built record because a change keeps the number and validity it finds
        // there.
        TStoreOrder changed = built;
        ASSERT_TRUE(UpdateStoreOrder(LoadOrderSetting(built), c.side, changed));
        // Compares whole records, so a field that is lost or altered on its way through the texts
        // fails the case even without an expectation of its own.
        EXPECT_EQ(std::memcmp(&changed, &built, sizeof built), 0) << "a change without edits keeps the order";
        ASSERT_EQ(store_.AddStoreOrder(built), kListOk);
    }
    // ConfirmOrderSetting shows a box when it refuses, so these valid cases may not have recorded
    // one.
    EXPECT_TRUE(prompts_.seen.empty());
}

TEST_F(StoredOrderSetting, TheOddLotRuleNeedsTheRightOfTheSideAndAPlainOrder)
{
    // 150 at a lot of 100 leaves 50, the remainder that the odd-lot rule looks for. The first
    // build lacks the right and stays a limit order.
    TOrderSettingFields f = SettingFields("HK1", "10.00", "150");
    TStoreOrder rec{};
    ASSERT_TRUE(BuildStoreOrder(f, 'B', store_.NewStoredOrderNo(), rec));
    EXPECT_EQ(rec.Order.OrderType, kOrderTypeLimit);
    SetRight(Right::OddLotBuy, true);
    ASSERT_TRUE(BuildStoreOrder(f, 'B', store_.NewStoredOrderNo(), rec));
    EXPECT_EQ(rec.Order.OrderType, kOrderTypeOddLot);
    ASSERT_TRUE(BuildStoreOrder(f, 'S', store_.NewStoredOrderNo(), rec));
    EXPECT_EQ(rec.Order.OrderType, kOrderTypeLimit) << "the sell side has its own right";
    // The stop makes the condition kCondStop, which rules out an odd lot although the right and
    // the remainder are unchanged.
    f.stopChecked = true;
    f.stopTypeIndex = 0;
    f.stopPrice = "10.10";
    ASSERT_TRUE(BuildStoreOrder(f, 'B', store_.NewStoredOrderNo(), rec));
    EXPECT_EQ(rec.Order.OrderType, kOrderTypeLimit);

    // Set by hand so that the change has an odd-lot type to reset. The buy right is still granted,
    // which shows that UpdateStoreOrder does not apply the odd-lot rule.
    rec.Order.OrderType = kOrderTypeOddLot;
    ASSERT_TRUE(UpdateStoreOrder(SettingFields("HK1", "10.00", "150"), 'B', rec));
    EXPECT_EQ(rec.Order.OrderType, kOrderTypeLimit) << "a change makes the order type 0";
    EXPECT_EQ(rec.Order.CondType, kCondNone);
    // The new fields have no stop checked, so the 1010 stored before must be cleared.
    EXPECT_EQ(rec.Order.StopPrice, 0);
}

TEST_F(StoredOrderSetting, AChangeKeepsItsNumberAndValidityAndDropsTheValuesOfAnOldCondition)
{
    TStoreOrder rec{};
    TOrderSettingFields oco = SettingFields("HSIF", "51.0");
    oco.cond = TSettingCond::Oco;
    oco.ocoSide = 'B';
    oco.ocoLevel = "52.0";
    oco.ocoToler = "1";
    // Stores 520 as UpLevel and 530 as UpPrice, the values that must be gone after the change.
    ASSERT_TRUE(BuildStoreOrder(oco, 'B', store_.NewStoredOrderNo(), rec));
    // Neither this number nor the validity 3 occurs in the fields used below, so both can survive
    // just by being left alone.
    rec.StoredOrderNo = 9;
    rec.Order.ValidType = 3;

    TOrderSettingFields normal = SettingFields("HSIF", "50.0");
    normal.validity = 0;
    ASSERT_TRUE(UpdateStoreOrder(normal, 'S', rec));
    EXPECT_EQ(rec.StoredOrderNo, 9);
    EXPECT_EQ(rec.Order.ValidType, 3) << "the stored validity stays";
    EXPECT_EQ(rec.Order.BuySell, 'S');
    EXPECT_EQ(rec.Order.CondType, kCondNone);
    EXPECT_EQ(rec.Order.UpLevel, 0);
    EXPECT_EQ(rec.Order.UpPrice, 0);

    // The date is copied because the record says 4, even though the fields still say 0.
    rec.Order.ValidType = 4;
    normal.validDate = 1767283200;
    ASSERT_TRUE(UpdateStoreOrder(normal, 'S', rec));
    EXPECT_EQ(rec.Order.SpecTime, 1767283200) << "with validity Date the date is taken again";

    // Copied before the failing call, which must not write a single byte.
    TStoreOrder unchanged = rec;
    EXPECT_FALSE(UpdateStoreOrder(SettingFields("NOPE", "1"), 'B', rec));
    EXPECT_EQ(std::memcmp(&unchanged, &rec, sizeof rec), 0);
    EXPECT_FALSE(BuildStoreOrder(SettingFields("NOPE", "1"), 'B', store_.NewStoredOrderNo(), rec));
}

TEST_F(StoredOrderSetting, IncompleteFieldsAreRefused)
{
    const auto enhanced = [] {
        // Price and quantity are filled, so the check gets past the input test to the missing
        // side.
        TOrderSettingFields f = SettingFields("HSIF", "1.0");
        f.cond = TSettingCond::EnhancedStop;
        return f;
    };
    // Quantity "0" and the unreadable "x" reach the same refusal because both scale to 0.
    const std::vector<std::pair<TOrderSettingFields, std::string>> cases{
        {SettingFields("HSIF", "1.0", "0"), "error: Input Error"},
        {SettingFields("HSIF", "1.0", "x"), "error: Input Error"},
        {SettingFields("HSIF", "", "1"), "error: Input Error"},
        {SettingFields("", "1.0", "1"), "error: Input Error"},
        {enhanced(), "error: Please select buy or sell"},
    };
    for (const auto& [fields, message] : cases) {
        // Keeps the messages of one case out of the next, as the whole list is compared.
        prompts_.seen.clear();
        EXPECT_FALSE(ConfirmOrderSetting(fields)) << message;
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{message});
    }
}

// These functions use nothing but their arguments, so the test runs without the fixture.
TEST(StoredOrderShortCut, TakesLettersAndDigitsAndNamesTheReference)
{
    EXPECT_TRUE(IsShortCutKey('7'));
    EXPECT_TRUE(IsShortCutKey('a'));
    EXPECT_FALSE(IsShortCutKey('%'));
    EXPECT_FALSE(IsShortCutKey(' '));
    EXPECT_EQ(StoredOrderRef("7"), "VQOrder_7");
    EXPECT_EQ(StoredOrderRef(""), "");
}

TEST_F(StoredOrderSetting, FollowingPanelsShowTheirLetters)
{
    TOrderSettingFields f = SettingFields("HSIZ6", "A");
    f.follow = kFollowAsk;
    f.cond = TSettingCond::EnhancedStop;
    f.stopSide = 'S';
    // Not an integer: it counts as 0 ticks, and the edit itself is rewritten to "0".
    f.levelOffset = "x";
    f.toler = "0.50";
    DeriveEnhancedStop(f, 10, 2);
    EXPECT_EQ(f.levelOffset, "0");
    EXPECT_EQ(f.level, "A");
    // A sell subtracts the tolerance: 0 - 50 is "A-0.50", and -50 over a tick of 10 is -5.
    EXPECT_EQ(f.price, "A-0.50");
    EXPECT_EQ(f.priceOffset, "-5");
    f.stopSide = 0;
    DeriveEnhancedStop(f, 10, 2);
    EXPECT_EQ(f.price, "") << "no side, no price";

    // The price is empty by now, and the OCO label still appears because the following branch does
    // not test it.
    f.cond = TSettingCond::Oco;
    f.ocoSide = 'B';
    f.ocoOffset = "3";
    f.ocoToler = "0.20";
    DeriveOcoPrice(f, 10, 2);
    // 3 ticks of 10 give 30, and the buy tolerance adds 20 for the label.
    EXPECT_EQ(f.ocoLevel, "A+0.30");
    EXPECT_EQ(f.ocoPriceLabel, "A+0.50");
}

} // namespace
