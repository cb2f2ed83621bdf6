// What each cell of the price list shows: for each column id, which values
// of the product record (and, for options and warrants, of its option
// record) are read, how they become text, and when the cell stays empty.
// Nothing is cached: every call reads the store.
#pragma once

#include <cstdint>
#include <string>

struct TProduct;

// The record a row shows: the store's, or a blank record (every field zero)
// carrying only the code, so that an unknown product still shows its code.
// Null for an empty code.
const TProduct* ProductForCode(const std::string& code, TProduct& blank);

// The text of one cell; empty for ids outside 0..96 and for every cell the
// show rule leaves empty. In DDE mode quantities, volumes and turnovers are
// plain integers. At most 999 characters.
std::string ProductCellText(int32_t id, const TProduct& product, bool ddeMode);

// The subscription was refused once the static product data is complete.
bool IsProductMasked(const TProduct& product);

// Fields of the product record the list reads under their own names.
int32_t MarketStatusOf(const TProduct& product);
bool IsSuspended(const TProduct& product);
int32_t CloseDateOf(const TProduct& product);
// Expired: the expiry date is set and lies before the business date.
bool IsExpired(const TProduct& product);
