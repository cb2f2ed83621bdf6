// The quote panel of the small-style entry form: the product's day figures,
// five depth levels beside the five latest trades, and what a click on a
// depth cell hands to the form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct TSmallQuote {
    std::string open, high, low, close, change, perChg, volume, turnover;
    // Rows are levels 1 to 5; columns bid qty, bid, ask, ask qty, last, last qty.
    std::array<std::array<std::string, 6>, 5> depth;
};

// All empty for an unknown product or one whose trade class is not enabled.
TSmallQuote SmallQuoteOf(const std::string& code);

// A click on a depth cell (column 0 to 3, level 0 to 4): the price of that
// side and level, and for the quantity columns the quantities summed from the
// best level down to it (0 for the price columns). False for another column
// or level, an empty or zero cell, or an unknown product.
bool PickFromSmallDepth(const std::string& code, int32_t column, int32_t level, const std::string& cellText,
                        int32_t* price, int64_t* qty);

// The quantity a click hands over: the clicked one, else "MaxSnapQty" lots,
// held to "MaxQty" lots when that limit is set.
int64_t SmallClickQty(int64_t clicked, int32_t lot);
