// What the Stock/Commodity In/Out dialog decides apart from its widgets: the
// product code as typed, the checks before a position change request and
// the request itself (a deposit "In" is a buy, a withdrawal "Out" a sell,
// with the quantity times the optional price as its amount).
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>

struct TPosChangeInput {
    std::string account;
    std::string product;
    std::string inText;
    std::string outText;
    std::string priceText;
};
// The text of the first failing check, txt::NoText when the request may go.
TextId PosChangeInputError(const TPosChangeInput& input);

struct TPosChangeRequest {
    char code[16] = {};
    char side = 'B';
    int32_t qty = 0;
    int64_t amount = 0; // quantity x price in the product's decimals; 0 without a price
    int8_t decimals = 0;
};
// Only for an input without errors.
TPosChangeRequest PosChangeRequestOf(const TPosChangeInput& input);

// A typed code at most 16 characters long; digits alone name a Hong Kong
// stock ("5" becomes "0005.HK").
std::string NormalizedProductText(const std::string& typed);
