/*
 * Formats scaled integer prices as plain decimals, answers 0 to product lookups, and collects
 * product codes in a queue. Both price formatters share DecimalText; the queue lives for the whole
 * run until it is cleared.
 */
#include "links/Pricestandin.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace qm {
namespace {

std::vector<std::string>& DeferredQueue()
{
    static std::vector<std::string> queue;
    return queue;
}

// Splits the magnitude by a power of ten: -5 with 2 decimals gives 5 / 100 = 0 and 5 % 100 = 5,
// padded to "-0.05". The sign is printed apart because a whole part of 0 would lose it.
std::string DecimalText(int64_t value, int32_t decimals)
{
    // 18 digits is the most a 64-bit value can carry behind the point.
    decimals = std::clamp(decimals, 0, 18);
    uint64_t scale = 1;
    for (int32_t i = 0; i < decimals; ++i)
        scale *= 10;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also holds for the lowest 64-bit value, whose signed
    // negation would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char text[48];
    if (decimals == 0)
        std::snprintf(text, sizeof text, "%s%" PRIu64, negative ? "-" : "", magnitude);
    else
        std::snprintf(text, sizeof text, "%s%" PRIu64 ".%0*" PRIu64, negative ? "-" : "", magnitude / scale,
                      static_cast<int>(decimals), magnitude % scale);
    return text;
}

} // namespace

std::string StandinFormatPrice(int32_t price, int32_t decimals, int32_t /*tick*/)
{
    return DecimalText(price, decimals);
}

std::string StandinFormatInt64Price(int64_t value, int32_t decimals)
{
    return DecimalText(value, decimals);
}

int32_t StandinProductTickByCode(const char* /*prodCode*/)
{
    return 0;
}

int StandinProductShortName(const char* /*prodCode*/, char* /*name40*/)
{
    return 0;
}

void StandinDeferProduct(const char* prodCode)
{
    // Reads at most 16 characters, so a full-length code needs no terminator.
    const std::string code(prodCode, strnlen(prodCode, 16));
    auto& queue = DeferredQueue();
    if (!code.empty() && std::find(queue.begin(), queue.end(), code) == queue.end())
        queue.push_back(code);
}

std::vector<std::string> StandinDeferredProducts()
{
    return DeferredQueue();
}

void ClearStandinDeferredProducts()
{
    DeferredQueue().clear();
}

} // namespace qm
