// Sorting a price list page by a column: each product's key is read from
// the store once, products without a key follow in code order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The codes in the order the page shows for sort state `state` (1
// ascending, 2 descending) of column `columnId`: by code ignoring case for
// the Id column, else by the column's key with the unsortable codes (unknown
// products, missing keys, columns without a key) after them in code order.
// State 0 gives the codes unchanged.
std::vector<std::string> SortPriceCodes(const std::vector<std::string>& codes, int32_t columnId,
                                        int32_t state);
