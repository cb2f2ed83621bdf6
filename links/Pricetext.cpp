/*
 * Turns scaled integers into grid texts and picks prices for new orders. An int32 price is scaled
 * by its decimals, and the denominator derived from decimals and tick decides between a decimal
 * and a fraction text. The int32 extremes mark at-auction prices: the OrAO forms show a word for
 * them, and the best-price functions look one level deeper. A default price may join the order's
 * own side of the book, while a hit price crosses to the other side and adds ticks, which
 * GetHitPrice and GetJoinHitPrice read from a settings source shared through one function pointer.
 */
#include "links/Pricetext.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Compared with == below, so only a value set from this same literal, not one computed near it,
// prints as a dash.
constexpr double kNoValue = 99999999.99;

template <class... Args> std::string Print(const char* format, Args... args)
{
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Splits the price into a whole part and a counted fraction. With decimals 5 and tick 3125, 103125
// has t = 100000 and d = 32: whole is 1, the rest 3125 / 3125 gives numerator 1, so the text is "1
// 1/32". In 256ths t / d is cut from 39062.5 to 39062, which still counts right: 117188 / 39062
// gives 3.
std::string FormatPriceWith(int32_t price, int32_t decimals, int32_t tick, bool shortForm)
{
    const int32_t d = FractionDenominator(decimals, tick);
    if (d == 0)
        return Print("%.*f", std::clamp(decimals, 0, 18), IntToPrice(price, decimals, false));
    const int32_t t = Pow10Int(decimals);
    const int32_t whole = price / t;
    int32_t numerator = static_cast<int32_t>(std::llabs(price) % t / (t / d));
    // Integer division turns -3125 / 100000 into 0 and loses the sign, so the numerator takes it:
    // "-1/32".
    if (whole == 0 && price < 0)
        numerator = -numerator;
    if (numerator == 0)
        return Print("%d", whole);
    if (whole == 0)
        return Print("%d/%d", numerator, d);
    if (shortForm && (d == 128 || d == 256))
        return Print("%d %d/", whole, numerator);
    return Print("%d %d/%d", whole, numerator, d);
}

// One status code and its text; txt::NoText is an empty text.
struct TStatusText {
    int32_t code;
    TextId textId;
};

// A listed code with txt::NoText returns that empty text; `otherwise` is for codes absent from the
// table.
std::string StatusText(const TStatusText* table, size_t count, int32_t code, const char* otherwise)
{
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code)
            return GetLangText(table[i].textId);
    }
    return otherwise;
}

// Numbered apart from the session codes below: 1 is Opa here but Pre there, so a code must go to
// the matching function.
constexpr TStatusText kMarketStatus[] = {
    {1, txt::Opa},          {2, txt::Close},       {3, txt::MarketOpen},  {4, txt::Pre},
    {5, txt::Poa},          {6, txt::Pause},       {7, txt::Premkt},      {8, txt::ClStart},
    {9, txt::ClClose},      {10, txt::AhtClose},   {11, txt::AhtClrinfo}, {12, txt::AhtInactT},
    {13, txt::AhtNextDay},  {14, txt::AhtOpen},    {15, txt::AhtOpenPl},  {16, txt::AhtPremkt},
    {17, txt::OpenPl},      {18, txt::CloseToday}, {19, txt::OpenDpl},    {20, txt::Failover},
    {21, txt::CloseTodayE}, {22, txt::AhtCloseE},  {23, txt::NoText},     {24, txt::NoText},
    {25, txt::NoText},      {26, txt::NoText},
};
constexpr TStatusText kSessionStatus[] = {
    {1, txt::Pre},        {2, txt::Poa},   {3, txt::Opa},    {4, txt::Pause},
    {5, txt::MarketOpen}, {6, txt::Close}, {7, txt::Premkt}, {8, txt::Stop},
};
constexpr TStatusText kProductTypes[] = {
    {kProdUnderlying, txt::ProductUl},
    {kProdFuture, txt::Future},
    {kProdOption, txt::ProductOption},
    {kProdOption5, txt::ProductOption},
    {kProdSpread, txt::Spread},
    {kProdStock, txt::Stock},
    {kProdWarrant, txt::Warrant},
    {kProdBullBearWarrant, txt::BWarrant},
    {kProdBond, txt::Bond},
    {kProdTrust, txt::Trust},
    {kProdSpot, txt::Spot},
};

THitPriceSettings DefaultHitSettings()
{
    return {};
}
THitPriceSettings (*HitSettings)() = DefaultHitSettings;

// The best price on the other side of a hit, moved past it by `ticks`.
int HitPrice(const char* code, char side, int32_t* price, int32_t ticks)
{
    *price = 0;
    const TProduct* product = FindProduct(code);
    if (product == nullptr || (side != 'B' && side != 'S'))
        return -1;
    const int64_t step = static_cast<int64_t>(ticks) * GetProductTick(*product);
    // Without a price on the other side there is nothing to hit: ticks alone
    // are no price.
    if (side == 'B') {
        const int32_t ask = GetBestAsk(*product);
        // The cap stays one under INT32_MAX, which would read as an auction mark.
        if (ask != 0 && !IsAuctionPrice(ask))
            *price = static_cast<int32_t>(std::min<int64_t>(ask + step, INT32_MAX - 1));
    } else {
        const int32_t bid = GetBestBid(*product);
        // A bid of 90 less 20 ticks of 5 would be -10; it becomes 0, and the function then reports
        // -1.
        if (bid != 0 && !IsAuctionPrice(bid))
            *price = static_cast<int32_t>(std::max<int64_t>(bid - step, 0));
    }
    return *price != 0 ? 0 : -1;
}

// The last price held inside the best prices.
int32_t LastWithinBest(const TProduct& p)
{
    int32_t last = p.TradePrice[0];
    if (last == 0 && HasRight(Right::PrevCloseAsLast))
        last = p.PrevClose;
    if (last == 0)
        return 0;
    const int32_t bid = GetBestBid(p);
    const int32_t ask = GetBestAsk(p);
    // The bid is checked first: last 100 with bid 101 gives 101. A missing or at-auction side sets
    // no bound.
    if (bid != 0 && !IsAuctionPrice(bid) && bid > last)
        return bid;
    if (ask != 0 && !IsAuctionPrice(ask) && ask < last)
        return ask;
    return last;
}

} // namespace

std::string FormatPrice(int32_t price, int32_t decimals, int32_t tick)
{
    return FormatPriceWith(price, decimals, tick, false);
}

std::string FormatPriceShort(int32_t price, int32_t decimals, int32_t tick)
{
    return FormatPriceWith(price, decimals, tick, true);
}

std::string FormatPriceForProduct(int32_t price, const char* code)
{
    const TProduct* product = FindProduct(code);
    return product ? FormatPrice(price, product->Decimals, product->TickSize) : FormatPrice(price, 0, 1);
}

std::string FormatInt64Price(int64_t value, int32_t decimals)
{
    return Print("%.*f", std::clamp(decimals, 0, 18), Int64ToPrice(value, decimals));
}

bool IsAuctionPrice(int32_t price)
{
    return price == INT32_MAX || price == INT32_MIN;
}

std::string FormatPriceOrAO(int32_t price, int32_t decimals)
{
    return FormatPriceOrAOTick(price, decimals, 1);
}

std::string FormatPriceOrAOTick(int32_t price, int32_t decimals, int32_t tick)
{
    return IsAuctionPrice(price) ? GetLangText(txt::Auction) : FormatPrice(price, decimals, tick);
}

std::string FormatPriceShortOrAO(int32_t price, int32_t decimals, int32_t tick)
{
    return IsAuctionPrice(price) ? GetLangText(txt::Auction) : FormatPriceShort(price, decimals, tick);
}

std::string FormatVolume(uint32_t count)
{
    if (count <= 9999)
        return Print("%u", count);
    if (count <= 999999)
        return Print("%gK", count * 0.001);
    // Dividing as integers first drops the tail instead of rounding it: 1234567 gives 1234, then
    // 1.234M, and 999999999 stays 999.999M rather than 1000M.
    if (count <= 999999999)
        return Print("%gM", (count / 1000) * 0.001);
    return Print("%gB", (count / 1000000) * 0.001);
}

std::string FormatVolume64(int64_t count)
{
    if (count <= 9999)
        return Print("%" PRId64, count);
    if (count <= 999999)
        return Print("%gK", static_cast<double>(count) * 0.001);
    if (count <= 999999999)
        return Print("%gM", static_cast<double>(count / 1000) * 0.001);
    return Print("%gB", static_cast<double>(count / 1000000) * 0.001);
}

// Unlike the volumes nothing is cut here: %g rounds to six significant digits, so 999999.9 reads
// 1000K.
std::string FormatAmount(double value)
{
    if (value < 10000)
        return Print("%g", value);
    if (value < 1000000)
        return Print("%gK", value * 0.001);
    if (value < 1e9)
        return Print("%gM", value * 0.000001);
    return Print("%gB", value * 0.000000001);
}

std::string FormatTurnover(int32_t amount, double divisor)
{
    return divisor != 0 ? FormatAmount(amount / divisor) : FormatVolume(static_cast<uint32_t>(amount));
}

std::string FormatTurnover64(int64_t amount, double divisor)
{
    return divisor != 0 ? FormatAmount(static_cast<double>(amount) / divisor) : FormatVolume64(amount);
}

std::string FormatScaledAmount(double value, double divisor)
{
    return FormatAmount(divisor != 0 ? value / divisor : value);
}

std::string FormatDouble(double value, int32_t decimals)
{
    return value == kNoValue ? "-" : Print("%.*f", std::clamp(decimals, 0, 18), value);
}

std::string FormatPercent(double value)
{
    return value == kNoValue ? "-" : Print("%.1f", value * 100);
}

std::string CallPutText(char callPut)
{
    return callPut == 'C' ? GetLangText(txt::Call) : callPut == 'P' ? GetLangText(txt::Put) : "";
}

std::string OptionStyleText(char style)
{
    return style == 'E' ? GetLangText(txt::Euro) : style == 'A' ? GetLangText(txt::Amer) : "";
}

std::string MarketStatusText(int32_t status)
{
    if (status == 0)
        return "-";
    // The bracketed text is a temporary that lives until the full expression ends, after
    // StatusText has copied it into its result.
    return StatusText(kMarketStatus, std::size(kMarketStatus), status, Print("(%d)", status).c_str());
}

std::string SessionStatusText(int32_t sessionCode)
{
    return StatusText(kSessionStatus, std::size(kSessionStatus), sessionCode, "-");
}

std::string ProductTypeText(uint8_t productType)
{
    if (HasRight(Right::HideProductType))
        return "";
    if (productType == kProdOptCombo)
        return "OptCombo";
    if (productType == kProdTmc)
        return "TMC";
    return StatusText(kProductTypes, std::size(kProductTypes), productType, "-");
}

int32_t GetBestBid(const TProduct& product)
{
    // Level 1 is returned unchecked, so it can be 0 or a mark itself, which is why HitPrice and
    // LastWithinBest test the result.
    return IsAuctionPrice(product.BidPrice[0]) ? product.BidPrice[1] : product.BidPrice[0];
}

int32_t GetBestAsk(const TProduct& product)
{
    return IsAuctionPrice(product.AskPrice[0]) ? product.AskPrice[1] : product.AskPrice[0];
}

void CopyDepth(const TProduct& product, int32_t* bidPrices, int32_t* askPrices, int32_t* bidQty,
               int32_t* askQty, int32_t levels)
{
    // Limits the copy to the stored levels; each caller array must hold at least this many
    // entries, and entries past it stay untouched.
    const auto n = static_cast<size_t>(std::clamp(levels, 0, kDepthLevels));
    std::copy_n(product.BidPrice, n, bidPrices);
    std::copy_n(product.AskPrice, n, askPrices);
    std::copy_n(product.BidQty, n, bidQty);
    std::copy_n(product.AskQty, n, askQty);
}

int GetDefaultOrderPrice(const char* code, char side, int32_t* price, int32_t givenPrice)
{
    const TProduct* product = FindProduct(code);
    if (product == nullptr) {
        *price = 0;
        return -1;
    }
    return GetProductDefaultPrice(*product, side, price, givenPrice);
}

// Takes the first non-zero of: given price, day close, nominal or bounded last price (by right),
// best price of the own side, last trade, previous close. Returns 0 even when nothing was found
// and the price is 0, so the return code tells nothing about that.
int GetProductDefaultPrice(const TProduct& product, char side, int32_t* price, int32_t givenPrice)
{
    int32_t p = givenPrice != 0 ? givenPrice : product.DayClose;
    if (p == 0 && HasRight(Right::NominalDefaultPrice))
        p = product.NominalPrice != 0 ? product.NominalPrice : LastWithinBest(product);
    const bool skipBest = HasRight(Right::NoBestPriceDefault) ||
                          (HasRight(Right::NoBestPriceInAuction) && IsAuctionSession(product.SessionCode));
    if (p == 0 && !skipBest) {
        // A buy takes the bid and a sell the ask, joining the queue rather than crossing; another
        // side has no best price and falls through to the last trade.
        p = side == 'B' ? GetBestBid(product) : side == 'S' ? GetBestAsk(product) : 0;
        const int32_t sideQty = side == 'B' ? product.BidQty[0] : side == 'S' ? product.AskQty[0] : 0;
        // Quantity waits on this side but no price is known, as when level 0 is an auction mark
        // and level 1 is empty: answer 0 rather than fall back to an old trade.
        if (p == 0 && sideQty != 0) {
            *price = 0;
            return 0;
        }
    }
    if (p == 0)
        p = product.TradePrice[0];
    if (p == 0)
        p = product.PrevClose;
    *price = p;
    return 0;
}

void SetHitPriceSettingsSource(THitPriceSettings (*source)())
{
    HitSettings = source != nullptr ? source : DefaultHitSettings;
}

int GetHitPrice(const char* code, char side, int32_t* price)
{
    const THitPriceSettings s = HitSettings();
    // Client market orders win when both settings are on: with 2 and 3 ticks, 2 are used here,
    // while GetJoinHitPrice looks at the one-key setting alone.
    const int32_t ticks = s.enableClientMarketOrder ? s.clientMarketOrderTicks
                          : s.newOneKeyClose        ? s.newOneKeyTicks
                                                    : 0;
    return HitPrice(code, side, price, ticks);
}

int GetJoinHitPrice(const char* code, char side, int32_t* price)
{
    const THitPriceSettings s = HitSettings();
    return HitPrice(code, side, price, s.newOneKeyClose ? s.newOneKeyTicks : 0);
}

int GetHitPriceTicks(const char* code, char side, int32_t* price, int32_t ticks)
{
    return HitPrice(code, side, price, ticks);
}
