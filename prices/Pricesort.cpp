/*
 * Orders product codes by the value their products hold in one price column. SortPriceCodes looks
 * up each product, KeyOf turns the column into a number or text, and LessKey compares the keys.
 * Codes without a product or a usable value are set apart and follow the sorted ones. The result
 * has as many entries as the input, duplicates included.
 */
#include "prices/Pricesort.h"

#include "links/Pricedata.h"
#include "prices/Pricecells.h"
#include "prices/Pricecols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <strings.h>
#include <variant>

namespace {

// One sort entry: the product's code and its key for the column.
struct TPriceColSorting {
    std::string code;
    // KeyOf gives one kind of key per column, so all entries of a sort hold the same alternative.
    // LessKey depends on this: std::get throws when the second key is not text while the first is.
    std::variant<int64_t, double, std::string> key;
};

bool LessNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Scaling makes products with different decimals comparable: 12345 with 2 decimals is 123.45 and
// sorts below 2000 with 1 decimal, which is 200.
double PriceValue(int32_t price, uint8_t decimals)
{
    return price / std::pow(10.0, decimals);
}

// Session state, with 20 for an expired product and 21 for a suspended one.
int64_t StateKey(const TProduct& p)
{
    // Tested first, so a product that is both expired and suspended counts as expired.
    if (IsExpired(p))
        return 20;
    if (IsSuspended(p))
        return 21;
    return p.SessionCode;
}

std::optional<double> ChangeKey(const TProduct& p, bool ratio)
{
    // EqPrice goes before the last trade price. With a reference of 20200, a previous close of
    // 20000 and no decimals, the change is 200 and the ratio 0.01.
    const int32_t reference = p.EqPrice != 0 ? p.EqPrice : p.TradePrice[0];
    if (!IsTradeClassEnabled(p.InstrumentCode, p.ProductType) || reference == 0 || p.PrevClose == 0)
        return std::nullopt;
    const double change = double(reference) - double(p.PrevClose);
    // The ratio needs no decimals, as both prices carry the same scale. Dividing by the absolute
    // close keeps the sign of the change when the close is negative.
    return ratio ? change / std::abs(double(p.PrevClose)) : change / std::pow(10.0, p.Decimals);
}

// The key of a product for a column; none when it cannot be sorted by it.
std::optional<std::variant<int64_t, double, std::string>> KeyOf(const TProduct& p, int32_t columnId)
{
    const auto price = [&](int32_t value,
                           int32_t guard) -> std::optional<std::variant<int64_t, double, std::string>> {
        // The guard decides whether the price exists. Bid, ask and last pass their quantity, so a
        // price of 0 with a quantity still sorts; high, low, open and previous close guard
        // themselves, so 0 means no value.
        if (guard == 0)
            return std::nullopt;
        return PriceValue(value, p.Decimals);
    };
    const auto integer = [](int64_t value) -> std::optional<std::variant<int64_t, double, std::string>> {
        if (value == 0)
            return std::nullopt;
        return value;
    };
    switch (columnId) {
    case pcName:
        return std::string(p.ProductName, strnlen(p.ProductName, sizeof p.ProductName));
    case pcState:
        return StateKey(p);
    case pcBidQty:
        return integer(p.BidQty[0]);
    case pcBid:
        return price(p.BidPrice[0], p.BidQty[0]);
    case pcAsk:
        return price(p.AskPrice[0], p.AskQty[0]);
    case pcAskQty:
        return integer(p.AskQty[0]);
    case pcLastEp:
        return price(p.TradePrice[0], p.TradeQty[0]);
    case pcLastQty:
        return integer(p.TradeQty[0]);
    case pcHigh:
        return price(p.HighPrice, p.HighPrice);
    case pcLow:
        return price(p.LowPrice, p.LowPrice);
    case pcOpen:
        return price(p.OpenPrice, p.OpenPrice);
    case pcPrevClose:
        return price(p.PrevClose, p.PrevClose);
    case pcCloseDate:
        return integer(CloseDateOf(p));
    case pcVolume:
        return integer(p.Volume);
    case pcChange:
    case pcChangePct:
        if (auto change = ChangeKey(p, columnId == pcChangePct))
            return *change;
        return std::nullopt;
    case pcContract:
        if (p.ContractSize == 0)
            return std::nullopt;
        return double(p.ContractSize);
    case pcExpiry:
        return integer(p.ExpiryDate);
    default:
        return std::nullopt;
    }
}

bool LessKey(const TPriceColSorting& a, const TPriceColSorting& b)
{
    if (const auto* text = std::get_if<std::string>(&a.key)) {
        const std::string& other = std::get<std::string>(b.key);
        // Bytes, unsigned, case-sensitive.
        return std::memcmp(text->c_str(), other.c_str(), std::min(text->size(), other.size()) + 1) < 0;
    }
    return a.key < b.key;
}

} // namespace

std::vector<std::string> SortPriceCodes(const std::vector<std::string>& codes, int32_t columnId,
                                        int32_t state)
{
    if (state == psNone)
        return codes;
    // The code itself is the key, so no product is looked up and unknown codes sort along with the
    // rest.
    if (columnId == pcId) {
        std::vector<std::string> sorted = codes;
        std::stable_sort(sorted.begin(), sorted.end(), LessNoCase);
        if (state == psDescending)
            std::reverse(sorted.begin(), sorted.end());
        return sorted;
    }
    std::vector<TPriceColSorting> entries;
    std::vector<std::string> unsortable;
    for (const std::string& code : codes) {
        const TProduct* product = FindProduct(code.c_str());
        auto key = product ? KeyOf(*product, columnId) : std::nullopt;
        if (key)
            entries.push_back({code, std::move(*key)});
        else
            unsortable.push_back(code);
    }
    std::stable_sort(entries.begin(), entries.end(), LessKey);
    // Reversing the ascending result also reverses equal keys: A and B with the same value show as
    // B, A.
    if (state == psDescending)
        std::reverse(entries.begin(), entries.end());
    // Sorted after the reversal and apart from it, so these codes stay last and in ascending order
    // in both directions. For a column that KeyOf doesn't handle, the whole list comes out this
    // way.
    std::stable_sort(unsortable.begin(), unsortable.end(), LessNoCase);
    std::vector<std::string> shown;
    shown.reserve(codes.size());
    for (TPriceColSorting& entry : entries)
        shown.push_back(std::move(entry.code));
    shown.insert(shown.end(), unsortable.begin(), unsortable.end());
    return shown;
}
