// The Max button's quantity: what the funds buy, in whole lots, within the
// order quantity limit, and nothing where no quantity can be worked out.
#include "core/Options.h"
#include "orders/Maxqty.h"

#include "links/Accvalue.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

TEST(MaxAffordableQty, FundsOverCostInWholeLotsUpToTheLimit)
{
    struct Case {
        const char* name;
        double funds, price, contractSize, rate;
        int32_t lot;
        std::optional<int64_t> qty;
    };
    // The first case divides 100000 by 10.5 to 9523 and drops to 9000 in lots of 1000; contract
    // size and rate multiply the cost, so 100000 / (10 x 10 x 2) is 500. Less than a lot is a
    // known answer of 0, which is distinct from std::nullopt, where nothing can be worked out.
    const Case cases[] = {
        {"a stock lot of 1000", 100000, 10.5, 1, 1, 1000, 9000},
        {"an exact fit stays whole", 100000, 10, 1, 1, 400, 10000},
        {"a lot larger than the quotient's rest", 100000, 10, 1, 1, 3000, 9000},
        {"contract size and rate divide", 100000, 10, 10, 2, 1, 500},
        {"a decimal price's rounding keeps the unit", 0.7, 0.1, 1, 1, 1, 7},
        {"no lot size: any quantity", 1000, 3, 1, 1, 0, 333},
        {"less than a lot", 500, 10, 1, 1, 100, 0},
        {"capped at 999999999", 1e12, 0.01, 1, 1, 1, 999999999},
        {"the cap itself in whole lots", 1e12, 0.01, 1, 1, 1000, 999999000},
        {"no funds", 0, 10, 1, 1, 1, std::nullopt},
        {"negative funds", -5000, 10, 1, 1, 1, std::nullopt},
        {"funds not computed", kNoValue, 10, 1, 1, 1, std::nullopt},
        {"no price", 100000, 0, 1, 1, 1, std::nullopt},
        {"a negative price", 100000, -10, 1, 1, 1, std::nullopt},
        {"no rate known", 100000, 10, 1, 0, 1, std::nullopt},
        {"no contract size", 100000, 10, 0, 1, 1, std::nullopt},
        {"a price that is no number", 100000, std::numeric_limits<double>::quiet_NaN(), 1, 1, 1,
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxAffordableQty(c.funds, c.price, c.contractSize, c.rate, c.lot), c.qty) << c.name;
}

} // namespace

TEST(HandOverQty, SnapAndLimitAreLotsAndNoFigureOverflows)
{
    // The options are global, so they are saved here and put back after the loop; the EXPECT
    // checks do not leave the test early and skip that.
    const TOrderRequestOptions kept = OrderRequest;
    const struct {
        int32_t qty, snap, max, lot;
        int64_t handed;
    } cases[] = {
        {0, 3, 2, 100, 200},         {1000, 3, 0, 100, 1000}, {0, 0, 0, 100, 0},
        {0, 5, 3, 1000, 3000},       {0, 5, 0, 1000, 5000},   {0, 3000, 0, 1000000, 999999999},
        {7, 1, 2000000, 2000000, 7},
    };
    // A handed quantity wins over the snap lots, as 1000 does over 3 lots of 100. Two rows exceed
    // 32 bits: 3000 lots of 1000000 are 3000000000, cut to 999999999, and a limit of 2000000 lots
    // of 2000000 must not wrap and cut the 7.
    for (const auto& c : cases) {
        OrderRequest.MaxSnapQty = c.snap;
        OrderRequest.MaxQty = c.max;
        EXPECT_EQ(HandedOverQty(c.qty, c.lot), c.handed) << c.qty << " snap " << c.snap << " max " << c.max;
    }
    OrderRequest = kept;
}
