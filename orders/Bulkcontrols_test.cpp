/*
 * Checks the bulk order rules and the derived prices with tables of cases. The control cases start
 * from one baseline input, change a few fields, run BulkControlStates and compare the flags named
 * in the row. A second test checks that a condition opens its own page and no other. The price
 * tests fill the text fields, call one Derive function and compare the texts it leaves, including
 * those it must not touch.
 */
#include "orders/Bulkcontrols.h"

#include "orders/Orderfields.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A dealer with a product, the Normal condition of two, every tick off.
TBulkControlInput BulkDealerInput()
{
    // Fields not set here keep their defaults, so validity is Today, the stop list stands on its
    // first item, and the stop market and T+1 rights are missing. A case that needs one of them
    // has to switch it on itself.
    TBulkControlInput in;
    in.product = true;
    in.condition = ocNormal;
    in.conditionItems = 2;
    in.groupText = true;
    in.dealer = true;
    in.marketOrders = true;
    return in;
}

// Maps a flag's name to its member, so that a row can list the few flags it cares about and a
// failure can print which one differed. A flag must be entered here before a row may name it. The
// pages and the price text are not plain bool members and are compared separately.
const std::map<std::string, bool TBulkControls::*> kBulkFlags = {
    {"groupPanel", &TBulkControls::groupPanel},
    {"groupLock", &TBulkControls::groupLock},
    {"groupLockVisible", &TBulkControls::groupLockVisible},
    {"groupButtons", &TBulkControls::groupButtons},
    {"groupBox", &TBulkControls::groupBox},
    {"groupGrey", &TBulkControls::groupGrey},
    {"productReadOnly", &TBulkControls::productReadOnly},
    {"productGrey", &TBulkControls::productGrey},
    {"entry", &TBulkControls::entry},
    {"conditionVisible", &TBulkControls::conditionVisible},
    {"validity", &TBulkControls::validity},
    {"specDate", &TBulkControls::specDate},
    {"specDateVisible", &TBulkControls::specDateVisible},
    {"stopTick", &TBulkControls::stopTick},
    {"stopList", &TBulkControls::stopList},
    {"resetStop", &TBulkControls::resetStop},
    {"stopMarket", &TBulkControls::stopMarket},
    {"auction", &TBulkControls::auction},
    {"auctionVisible", &TBulkControls::auctionVisible},
    {"market", &TBulkControls::market},
    {"marketVisible", &TBulkControls::marketVisible},
    {"inactive", &TBulkControls::inactive},
    {"inactiveVisible", &TBulkControls::inactiveVisible},
    {"tPlus1Visible", &TBulkControls::tPlus1Visible},
    {"stopPage", &TBulkControls::stopPage},
    {"trailStep", &TBulkControls::trailStep},
    {"stopTolerance", &TBulkControls::stopTolerance},
    {"stopGtdDate", &TBulkControls::stopGtdDate},
    {"schedule", &TBulkControls::schedule},
    {"bbLevels", &TBulkControls::bbLevels},
    {"bbMarket", &TBulkControls::bbMarket},
    {"openTolerance", &TBulkControls::openTolerance},
    {"oco", &TBulkControls::oco},
    {"brokerIds", &TBulkControls::brokerIds},
    {"price", &TBulkControls::price},
    {"orderValue", &TBulkControls::orderValue},
    {"untickStop", &TBulkControls::untickStop},
    {"untickAuction", &TBulkControls::untickAuction},
    {"untickMarket", &TBulkControls::untickMarket},
    {"untickInactive", &TBulkControls::untickInactive},
};

TEST(BulkControls, RulesSetEachControlFromProductConditionTicksAndRights)
{
    const struct {
        const char* name;
        // The lambdas of the rows have different types, and std::function gives them a common one
        // so that they fit in one array.
        std::function<void(TBulkControlInput&)> change;
        // Flags a row leaves out are not checked, so a row proves no more than it lists.
        std::vector<std::pair<const char*, bool>> flags;
        // The default is itself an expectation: a row that gives no price text fails if the rules
        // write one.
        TBulkPriceText priceText = TBulkPriceText::Unchanged;
    } cases[] = {
        {"plain Normal order",
         [](TBulkControlInput&) {},
         {{"entry", true},
          {"price", true},
          {"orderValue", true},
          {"validity", true},
          {"stopTick", true},
          {"auction", true},
          {"market", true},
          {"inactive", true},
          {"groupLock", true},
          {"groupButtons", true},
          {"groupGrey", false},
          {"resetStop", true},
          {"stopList", false},
          {"conditionVisible", true},
          {"stopPage", false}}},
        {"empty product box: only the group and product rows",
         [](TBulkControlInput& in) {
             // Both ticks need a product, so the first pass rejects them and the second settles.
             // The group lock reads just the group text and the dealer right and therefore stays
             // enabled.
             in.product = false;
             in.auction = true;
             in.inactive = true;
         },
         {{"entry", false},
          {"price", false},
          {"orderValue", false},
          {"validity", false},
          {"stopTick", false},
          {"auction", false},
          {"market", false},
          {"inactive", false},
          {"untickAuction", true},
          {"untickInactive", true},
          {"groupLock", true},
          {"productReadOnly", false}}},
        {"empty group box: no lock, no + and -",
         [](TBulkControlInput& in) { in.groupText = false; },
         {{"groupLock", false}, {"groupButtons", false}, {"groupBox", true}}},
        {"locked group",
         [](TBulkControlInput& in) { in.lockGroup = true; },
         {{"groupLock", true}, {"groupButtons", false}, {"groupBox", false}, {"groupGrey", true}}},
        {"no dealer right",
         [](TBulkControlInput& in) { in.dealer = false; },
         {{"groupPanel", false}, {"groupLock", false}, {"groupLockVisible", false}, {"groupGrey", true}}},
        {"restricted account hides the group lock",
         [](TBulkControlInput& in) { in.restrictedAccount = true; },
         {{"groupLockVisible", false}, {"groupLock", true}}},
        {"locked product",
         [](TBulkControlInput& in) { in.lockProduct = true; },
         {{"productReadOnly", true}, {"productGrey", true}, {"entry", true}}},
        {"FaK unticks the stop and locks AO and Market",
         [](TBulkControlInput& in) {
             // 1 is FaK, which is not among the validities a stop may go with. The validity box
             // stays open all the same, because the rejected stop no longer counts even in the
             // pass that rejects it.
             in.validity = 1;
             in.stop = true;
         },
         {{"untickStop", true},
          {"stopTick", false},
          {"auction", false},
          {"market", false},
          {"validity", true}}},
        {"AO needs Today",
         [](TBulkControlInput& in) {
             // The first pass still sees the auction tick and locks price and validity; the second
             // sees it off and opens both. The expected flags are those of the last pass, while
             // untickAuction is carried over from the first.
             in.validity = 2;
             in.auction = true;
         },
         {{"untickAuction", true}, {"auction", false}, {"price", true}, {"validity", true}}},
        {"GTC without stop market: no stop",
         [](TBulkControlInput& in) { in.validity = 3; },
         {{"stopTick", false}, {"auction", false}, {"market", false}, {"validity", true}}},
        {"GTC with stop market keeps the stop",
         [](TBulkControlInput& in) {
             // With the stop market right GTC is enough for a stop, so nothing is taken off, and
             // the validity stays open although the stop is ticked.
             in.validity = 3;
             in.stop = true;
             in.stopMarketRight = true;
         },
         {{"stopTick", true},
          {"stopList", true},
          {"untickStop", false},
          {"validity", true},
          {"resetStop", false}}},
        {"a stop without stop market locks the validity",
         [](TBulkControlInput& in) { in.stop = true; },
         {{"stopTick", true},
          {"stopList", true},
          {"validity", false},
          {"auction", false},
          {"market", false}}},
        {"Date validity shows its date",
         [](TBulkControlInput& in) { in.validity = 4; },
         {{"specDate", true}, {"specDateVisible", true}}},
        {"AO writes AO and takes the price",
         [](TBulkControlInput& in) { in.auction = true; },
         {{"price", false},
          {"orderValue", false},
          {"market", false},
          {"validity", false},
          {"stopTick", false}},
         TBulkPriceText::Auction},
        {"Market writes Market",
         [](TBulkControlInput& in) { in.market = true; },
         {{"price", false}, {"auction", false}, {"stopTick", false}},
         TBulkPriceText::Market},
        {"AO and Market both ticked take each other off",
         [](TBulkControlInput& in) {
             // Each tick blocks the other, so the first pass rejects the two together. In the
             // second neither is ticked, which is why auction, market and price all end enabled.
             in.auction = true;
             in.market = true;
         },
         {{"untickAuction", true},
          {"untickMarket", true},
          {"price", true},
          {"auction", true},
          {"market", true}}},
        {"stop market",
         [](TBulkControlInput& in) {
             // The right, the ticked stop and item 3 together make a stop market. It takes the
             // price box and writes the Market text although the Market tick itself is off.
             in.stop = true;
             in.stopItem = 3;
             in.stopMarketRight = true;
         },
         {{"stopMarket", true}, {"price", false}, {"validity", true}, {"stopList", true}},
         TBulkPriceText::Market},
        {"item 3 without the stop market right is no stop market",
         [](TBulkControlInput& in) {
             // The same ticks without the right: the item alone means nothing, the price stays
             // open and the price text must remain Unchanged.
             in.stop = true;
             in.stopItem = 3;
         },
         {{"stopMarket", false}, {"price", true}}},
        {"Enhanced Stop with its ticks",
         [](TBulkControlInput& in) {
             // The three page ticks pass straight through to their edits once the page is open.
             // Inactive belongs to the General page, so here it is both hidden and taken off.
             in.condition = ocEnhancedStop;
             in.trailStop = true;
             in.stopTol = true;
             in.stopGtd = true;
             in.inactive = true;
         },
         {{"stopPage", true},
          {"trailStep", true},
          {"stopTolerance", true},
          {"stopGtdDate", true},
          {"validity", false},
          {"auctionVisible", false},
          {"inactive", false},
          {"untickInactive", true},
          {"inactiveVisible", false},
          {"price", true}}},
        {"Enhanced Stop without its ticks",
         [](TBulkControlInput& in) { in.condition = ocEnhancedStop; },
         {{"stopPage", true}, {"trailStep", false}, {"stopTolerance", false}, {"stopGtdDate", false}}},
        {"Time to Send",
         [](TBulkControlInput& in) { in.condition = ocTimeToSend; },
         {{"schedule", true}, {"stopPage", false}}},
        {"Bull & Bear",
         [](TBulkControlInput& in) { in.condition = ocBullBear; },
         {{"bbLevels", true},
          {"bbMarket", true},
          {"openTolerance", false},
          {"inactiveVisible", true},
          {"inactive", false},
          {"marketVisible", false}}},
        {"Bull & Bear market takes the price",
         [](TBulkControlInput& in) {
             // The price box closes, yet the price text stays Unchanged: that text follows the
             // General page's ticks and the stop market, not this one.
             in.condition = ocBullBear;
             in.bbMarket = true;
         },
         {{"openTolerance", true}, {"price", false}}},
        {"Bull & Bear: Inactive comes off, then Market is free",
         [](TBulkControlInput& in) {
             // The first pass refuses bbMarket because Inactive is still ticked, and takes
             // Inactive off; the second then enables it. A single pass would fail this row.
             in.condition = ocBullBear;
             in.inactive = true;
         },
         {{"untickInactive", true}, {"bbMarket", true}}},
        {"OCO", [](TBulkControlInput& in) { in.condition = ocOco; }, {{"oco", true}, {"brokerIds", false}}},
        {"Trade Booking",
         [](TBulkControlInput& in) { in.condition = ocTradeBooking; },
         {{"brokerIds", true}, {"oco", false}, {"price", true}}},
        {"OCO without a product",
         [](TBulkControlInput& in) {
             // The page itself opens without a product; it is the controls on it that stay locked.
             in.condition = ocOco;
             in.product = false;
         },
         {{"oco", false}}},
        {"Normal alone hides the condition list",
         [](TBulkControlInput& in) { in.conditionItems = 1; },
         {{"conditionVisible", false}}},
        {"an empty condition list shows",
         [](TBulkControlInput& in) {
             // No condition is not the Normal condition, so the list shows even though it is
             // empty. No page opens either, which locks validity and Inactive, while entry depends
             // on the product alone.
             in.conditionItems = 0;
             in.condition = -1;
         },
         {{"conditionVisible", true}, {"validity", false}, {"inactive", false}, {"entry", true}}},
        {"no market orders hides Market",
         [](TBulkControlInput& in) { in.marketOrders = false; },
         {{"marketVisible", false}, {"auctionVisible", true}}},
        {"T+1 with its right",
         [](TBulkControlInput& in) { in.tPlus1Right = true; },
         {{"tPlus1Visible", true}}},
    };
    for (const auto& c : cases) {
        // A fresh baseline for each row keeps one row's changes out of the next.
        TBulkControlInput in = BulkDealerInput();
        c.change(in);
        const TBulkControls controls = BulkControlStates(in);
        for (const auto& [name, expected] : c.flags) {
            // A name missing from the map ends the test here with that name; without this check
            // the lookup below would throw instead.
            ASSERT_TRUE(kBulkFlags.count(name)) << name;
            EXPECT_EQ(controls.*kBulkFlags.at(name), expected) << c.name << ": " << name;
        }
        EXPECT_EQ(controls.priceText, c.priceText) << c.name;
    }
}

TEST(BulkControls, EachConditionShowsItsOwnPage)
{
    // The Stop page is listed three times because three conditions share it.
    const std::pair<int32_t, TBulkPage> cases[] = {
        {ocNormal, TBulkPage::General},
        {ocEnhancedStop, TBulkPage::Stop},
        {ocHigherToSend, TBulkPage::Stop},
        {ocLowerToSend, TBulkPage::Stop},
        {ocTimeToSend, TBulkPage::Time},
        {ocBullBear, TBulkPage::HighLow},
        {ocOco, TBulkPage::Oco},
        {ocStock, TBulkPage::Stock},
        {ocManualTrade, TBulkPage::StockTrade},
        {ocIceberg, TBulkPage::Iceberg},
        {ocTradeBooking, TBulkPage::BookTrade},
    };
    for (const auto& [condition, page] : cases) {
        TBulkControlInput in = BulkDealerInput();
        in.condition = condition;
        const TBulkControls controls = BulkControlStates(in);
        // Comparing the whole range of pages catches a page opened by mistake as well as one that
        // failed to open.
        for (int32_t p = 0; p < static_cast<int32_t>(TBulkPage::Count); ++p)
            EXPECT_EQ(controls.Page(static_cast<TBulkPage>(p)), static_cast<TBulkPage>(p) == page)
                << "condition " << condition << " page " << p;
    }
    TBulkControlInput none = BulkDealerInput();
    // This code matches no case in BulkPageOf, which answers Count, so no element of the page
    // array may be set.
    none.condition = -1;
    const TBulkControls controls = BulkControlStates(none);
    for (const bool page : controls.pages)
        EXPECT_FALSE(page) << "no condition, no page";
}

TEST(BulkDerivedPrices, EnhancedStopLimitAndToleranceFollowEachOther)
{
    const struct {
        const char* name;
        // 0 stands for a side not chosen yet. It empties the price whether or not the price was
        // edited, and leaves the tolerance alone.
        char side;
        bool tolTicked;
        bool priceEdited;
        const char* priceIn;
        const char* level;
        const char* toleranceIn;
        // The expected texts. The price is what the function derives when priceEdited is false,
        // the tolerance when it is true and the tolerance is ticked; otherwise each must come back
        // as it went in, even the unreadable x.
        std::string price;
        std::string tolerance;
    } cases[] = {
        {"buy: level plus tolerance", 'B', true, false, "", "100", "2", "102", "2"},
        {"sell: level minus tolerance", 'S', true, false, "", "100", "2", "98", "2"},
        {"tolerance not ticked counts 0", 'B', false, false, "", "100", "2", "100", "2"},
        {"no level: the typed price is the base", 'B', true, false, "50", "", "2", "52", "2"},
        {"a tolerance that is no price counts 0", 'S', true, false, "", "100", "x", "100", "x"},
        {"neither price nor level", 'B', true, false, "", "", "2", "", "2"},
        {"no side empties the price", 0, true, false, "105", "100", "2", "", "2"},
        {"buy: an edited price sets the tolerance", 'B', true, true, "105", "100", "2", "105", "5"},
        {"sell: an edited price sets the tolerance", 'S', true, true, "95", "100", "2", "95", "5"},
        {"an edited price leaves an unticked tolerance", 'B', false, true, "105", "100", "2", "105", "2"},
        {"no side empties an edited price too", 0, true, true, "105", "100", "2", "", "2"},
    };
    for (const auto& c : cases) {
        TBulkPriceFields fields;
        fields.price = c.priceIn;
        fields.stopLevel = c.level;
        fields.stopTol = c.toleranceIn;
        // The default format has no decimals and a tick of 1, so the rows can be worked out in
        // whole numbers, such as 100 - 2 = 98 for a sell.
        DeriveBulkStopPrice(fields, c.side, c.tolTicked, c.priceEdited, TBulkPriceFormat{});
        EXPECT_EQ(fields.price, c.price) << c.name;
        EXPECT_EQ(fields.stopTol, c.tolerance) << c.name;
    }

    // Fractions must survive the way through integers: with two decimals, 100.5 + 0.25 has to come
    // back as 100.75.
    TBulkPriceFields decimals;
    decimals.stopLevel = "100.5";
    decimals.stopTol = "0.25";
    DeriveBulkStopPrice(decimals, 'B', true, false, TBulkPriceFormat{2, 1});
    EXPECT_EQ(decimals.price, "100.75");
}

TEST(BulkDerivedPrices, OcoStopLimitIsTheLevelMovedByTheTolerance)
{
    const struct {
        const char* name;
        char side;
        // The order price decides only whether a limit is written; 99 appears in no result, and
        // leaving it empty empties the limit.
        const char* price;
        const char* tolerance;
        // A marker that is not a price, since the function does no more with this label than empty
        // it when there is no side. With a side, P must still be there afterwards.
        const char* ocoPriceIn;
        std::string ocoPrice;
        std::string ocoTolPrice;
    } cases[] = {
        {"buy", 'B', "99", "3", "P", "P", "103"},
        {"sell", 'S', "99", "3", "P", "P", "97"},
        {"no price", 'B', "", "3", "P", "P", ""},
        {"no tolerance", 'S', "99", "", "P", "P", ""},
        {"no side empties both", 0, "99", "3", "P", "", ""},
    };
    for (const auto& c : cases) {
        TBulkPriceFields fields;
        fields.price = c.price;
        // The level is the same in all rows, so a tolerance of 3 gives 103 for the buy and 97 for
        // the sell.
        fields.ocoLevel = "100";
        fields.ocoTol = c.tolerance;
        fields.ocoPrice = c.ocoPriceIn;
        // A leftover text, so that an emptied limit can be told from one the function never wrote.
        fields.ocoTolPrice = "old";
        DeriveBulkOcoPrices(fields, c.side, TBulkPriceFormat{});
        EXPECT_EQ(fields.ocoPrice, c.ocoPrice) << c.name;
        EXPECT_EQ(fields.ocoTolPrice, c.ocoTolPrice) << c.name;
    }
}

} // namespace
