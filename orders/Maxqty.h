// The Max button of the entry forms: the largest quantity the current
// account's funds buy at the typed price, in whole lots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TProduct;

// funds / (price x contract size x rate), truncated, at most 999999999 and
// lowered to a multiple of `lotSize` (none or 0: any quantity). Nothing
// without positive funds, a positive price or a known rate (0), where the
// quotient would mean nothing.
std::optional<int64_t> MaxAffordableQty(double funds, double price, double contractSize, double rate,
                                        int32_t lotSize);

// The factor that turns an amount in the product's currency into one in the
// current account's base currency (its information record, else the
// product's own): every ticket's order value and Max button. 0 when a rate
// is missing.
double ProductToAccountRate(const TProduct& product);

// The same for the current account's buying power, the typed product and
// the price text read as a plain decimal number; nothing without a current
// account or a known product.
std::optional<int64_t> AccountMaxQty(const std::string& typedCode, const std::string& priceText);

// The quantity a product hand-over puts into an order form: the handed
// quantity, or without one the snap quantity of "MaxSnapQty" lots, held to
// "MaxQty" lots (0: no limit) and to what one order may hold; 0 leaves the
// quantity empty. Lots times options are taken in 64 bits.
int64_t HandedOverQty(int32_t qty, int32_t lotSize);
