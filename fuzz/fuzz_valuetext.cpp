// Feeds arbitrary texts to the readers of typed prices and quantities, as a
// user or a pasted clipboard could give them. A text read as valid must be a
// price the 32-bit field can hold apart from the at-auction marks, and a
// valid price (below seven decimals) must print back to a text that reads as the same price.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "links/Pricetext.h"
#include "links/Valuetext.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t decimals = data[0] % 10;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    bool valid = false;
    const int32_t price = ParsePriceText(text, decimals, &valid);
    if (valid) {
        Check(price != INT32_MAX && price != INT32_MIN);
        // Seven decimals print large prices with their quarter correction.
        bool again = false;
        if (decimals < 7)
            Check(ParsePriceText(FormatPrice(price, decimals, 1), decimals, &again) == price && again);
    } else {
        Check(price == 0);
    }
    const int64_t quantity = ParseQtyText(text, &valid);
    Check(valid || quantity == 0);
    const int64_t scaled = ParseScaledQtyText(text, 1000, &valid);
    Check(valid ? scaled >= INT32_MIN && scaled <= INT32_MAX : scaled == 0);
    int32_t typedDecimals = 0;
    ParseDecimalText(text, &typedDecimals);
    IsNumberTextDec(text, decimals);
    return 0;
}
