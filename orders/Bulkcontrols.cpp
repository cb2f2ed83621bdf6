/*
 * Works out the state of the bulk order window's controls and its derived prices as plain values.
 * BulkControlStates runs BulkControlPass over its own copy of the input, takes off the ticks a
 * pass rejects and repeats until none is rejected. The two Derive functions read price texts into
 * integers, add or subtract a tolerance by side and write the result back as text. Their sums are
 * made in 64 bits and clamped to 32 on the way out.
 */
#include "orders/Bulkcontrols.h"

#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Orderfields.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kStopMarketItem = 3;
enum : int32_t { kValidToday = 0, kValidGtc = 3, kValidDate = 4 };

// Count stands for no page and must not be used as an index, since the page array has exactly
// Count elements; BulkControlPass checks for it first.
TBulkPage BulkPageOf(int32_t condition)
{
    switch (condition) {
    case ocNormal:
        return TBulkPage::General;
    case ocHigherToSend:
    case ocLowerToSend:
    case ocEnhancedStop:
        return TBulkPage::Stop;
    case ocTimeToSend:
        return TBulkPage::Time;
    case ocBullBear:
        return TBulkPage::HighLow;
    case ocOco:
        return TBulkPage::Oco;
    case ocStock:
        return TBulkPage::Stock;
    case ocManualTrade:
        return TBulkPage::StockTrade;
    case ocIceberg:
        return TBulkPage::Iceberg;
    case ocTradeBooking:
        return TBulkPage::BookTrade;
    default:
        return TBulkPage::Count;
    }
}

// One pass of the rules over the ticks as they stand.
TBulkControls BulkControlPass(const TBulkControlInput& in)
{
    TBulkControls c;
    const bool p = in.product;
    c.groupPanel = in.dealer;
    c.groupLock = in.groupText && in.dealer;
    c.groupButtons = c.groupLock && !in.lockGroup;
    c.productReadOnly = in.lockProduct;
    c.entry = p;
    const TBulkPage page = BulkPageOf(in.condition);
    if (page != TBulkPage::Count)
        c.pages[static_cast<size_t>(page)] = true;
    const bool general = c.Page(TBulkPage::General);
    const bool highLow = c.Page(TBulkPage::HighLow);

    // A stop goes with Today, GTC or Date alone.
    const bool stopValidity =
        in.validity == kValidToday || in.validity == kValidGtc || in.validity == kValidDate;
    c.untickStop = in.stop && !stopValidity;
    // The rules below use this value rather than in.stop, so a stop about to be taken off already
    // locks nothing in this pass.
    const bool stop = in.stop && stopValidity;
    const bool ao = in.auction;
    const bool mkt = in.market;
    c.stopMarket = in.stopMarketRight && stop && in.stopItem == kStopMarketItem;
    // Without the stop market right a stop holds only under Today, so the validity is locked while
    // it is ticked. With the right the user may still move between validities.
    c.validity = p && general && !ao && !mkt && (in.stopMarketRight || !stop);
    c.specDate = c.validity && in.validity == kValidDate;
    c.specDateVisible = in.validity == kValidDate;
    c.stopTick =
        p && general && !ao && !mkt && (in.stopMarketRight ? stopValidity : in.validity == kValidToday);
    c.resetStop = !stop;
    // Auction and Market each need the other off. With both ticked, both are refused and taken
    // off, and the next pass offers both again.
    c.auction = p && general && !stop && !mkt && in.validity == kValidToday;
    c.market = p && general && !ao && !stop && in.validity == kValidToday;
    c.inactive = p && general;
    // A tick is taken off when its own box could not take input, so the enabling rules above also
    // decide which ticks survive.
    c.untickAuction = ao && !c.auction;
    c.untickMarket = mkt && !c.market;
    c.untickInactive = in.inactive && !c.inactive;

    c.stopPage = p && c.Page(TBulkPage::Stop);
    c.trailStep = c.stopPage && in.trailStop;
    c.stopTolerance = c.stopPage && in.stopTol;
    c.stopGtdDate = c.stopPage && in.stopGtd;
    c.schedule = p && c.Page(TBulkPage::Time);
    c.bbLevels = p && highLow;
    // Inactive is enabled on the General page alone, so on this page its tick comes off in the
    // first pass and the market tick opens in the second.
    c.bbMarket = p && highLow && !in.inactive;
    c.openTolerance = p && in.bbMarket && highLow;
    c.oco = p && c.Page(TBulkPage::Oco);
    c.brokerIds = p && c.Page(TBulkPage::BookTrade);

    c.price = p && !(general && (ao || mkt)) && !(highLow && in.bbMarket) && !c.stopMarket;
    c.orderValue = c.price && c.entry;
    c.stopList = c.stopTick && stop;
    // The condition list is hidden only when it offers no choice and the condition is Normal; a
    // lone item of another kind still shows.
    c.conditionVisible = in.conditionItems > 1 || in.condition != ocNormal;

    c.groupLockVisible = in.dealer && !in.restrictedAccount;
    c.auctionVisible = general;
    c.marketVisible = general && in.marketOrders;
    c.inactiveVisible = general || highLow;
    c.tPlus1Visible = in.tPlus1Right;

    // The text follows a tick only if its box is enabled too, so a tick being rejected writes
    // nothing.
    if (c.auction && ao)
        c.priceText = TBulkPriceText::Auction;
    else if ((c.market && mkt) || c.stopMarket)
        c.priceText = TBulkPriceText::Market;

    c.groupGrey = in.lockGroup || !c.groupPanel;
    c.groupBox = !in.lockGroup;
    c.productGrey = in.lockProduct;
    return c;
}

// Narrowing without the clamp could turn a sum just above INT32_MAX into a negative price; here
// 2147483647 + 1 stays 2147483647.
int32_t ClampedPrice(int64_t price)
{
    return static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
}

// The text as a price, with whether it is one.
bool BulkPriceOf(const std::string& text, const TBulkPriceFormat& format, int32_t* price)
{
    // Text that is no price gives 0 as well as false, so a caller may use the number without
    // testing the result.
    const bool valid = IsPriceText(text, format.decimals);
    *price = valid ? PriceTextToInt(text, format.decimals) : 0;
    return valid;
}

std::string BulkPriceText(int64_t price, const TBulkPriceFormat& format)
{
    return FormatPrice(ClampedPrice(price), format.decimals, format.tick);
}

} // namespace

TBulkControls BulkControlStates(TBulkControlInput input)
{
    TBulkControls taken; // the ticks taken off in every pass
    for (;;) {
        TBulkControls c = BulkControlPass(input);
        taken.untickStop |= c.untickStop;
        taken.untickAuction |= c.untickAuction;
        taken.untickMarket |= c.untickMarket;
        taken.untickInactive |= c.untickInactive;
        // A repeated pass has always cleared at least one of four ticks and none is ever set, so
        // the loop ends after five passes at most. The last pass rejects nothing, so the ticks
        // gathered earlier are copied into its result.
        if (!c.untickStop && !c.untickAuction && !c.untickMarket && !c.untickInactive) {
            c.untickStop = taken.untickStop;
            c.untickAuction = taken.untickAuction;
            c.untickMarket = taken.untickMarket;
            c.untickInactive = taken.untickInactive;
            return c;
        }
        input.stop &= !c.untickStop;
        input.auction &= !c.untickAuction;
        input.market &= !c.untickMarket;
        input.inactive &= !c.untickInactive;
    }
}

void DeriveBulkStopPrice(TBulkPriceFields& fields, char side, bool tolTicked, bool priceEdited,
                         const TBulkPriceFormat& format)
{
    if (side != 'B' && side != 'S') {
        fields.price.clear();
        return;
    }
    int32_t level = 0;
    const bool levelGiven = BulkPriceOf(fields.stopLevel, format, &level);
    int32_t price = 0;
    const bool priceGiven = BulkPriceOf(fields.price, format, &price);
    if (priceEdited) {
        // The typed price stays as it is and the tolerance becomes its distance from the level:
        // buying at 105 with level 100 gives 5, selling at 95 gives 5 too.
        if (tolTicked)
            fields.stopTol =
                BulkPriceText(side == 'B' ? int64_t{price} - level : int64_t{level} - price, format);
        return;
    }
    int32_t tolerance = 0;
    if (!tolTicked || !BulkPriceOf(fields.stopTol, format, &tolerance))
        tolerance = 0;
    // An empty or unreadable level reads as 0, and then a typed price serves as the base: a buy at
    // 50 with tolerance 2 becomes 52.
    const int64_t base = level == 0 && price != 0 ? price : level;
    if (priceGiven || levelGiven)
        fields.price = BulkPriceText(side == 'B' ? base + tolerance : base - tolerance, format);
    else
        fields.price.clear();
}

void DeriveBulkOcoPrices(TBulkPriceFields& fields, char side, const TBulkPriceFormat& format)
{
    if (side != 'B' && side != 'S') {
        fields.ocoPrice.clear();
        fields.ocoTolPrice.clear();
        return;
    }
    int32_t price = 0;
    int32_t level = 0;
    int32_t tolerance = 0;
    // The order price must be readable but does not enter the sum: level 100 and tolerance 3 give
    // 103 for a buy and 97 for a sell. If one of the three is no price, just the limit is emptied.
    if (BulkPriceOf(fields.price, format, &price) && BulkPriceOf(fields.ocoLevel, format, &level) &&
        BulkPriceOf(fields.ocoTol, format, &tolerance))
        fields.ocoTolPrice =
            BulkPriceText(side == 'B' ? int64_t{level} + tolerance : int64_t{level} - tolerance, format);
    else
        fields.ocoTolPrice.clear();
}
