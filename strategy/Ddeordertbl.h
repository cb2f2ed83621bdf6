// The program-order grid's rows apart from the grid: the fifteen cells of a
// program order, the row text the DDE topic publishes and which row-menu
// items the link state and the order's state allow.
#pragma once

#include "core/Langtext.h"
#include "strategy/Programorderdata.h"

#include <array>
#include <string>

constexpr int32_t kDdeOrderColumns = 15;
using TDdeOrderCells = std::array<std::string, kDdeOrderColumns>;

TextId DdeOrderHeader(int32_t column);
// The row of a program order; all empty without a product code.
TDdeOrderCells DdeOrderCells(const TProgramOrder& po);
// The cells joined by TABs, an empty cell as one blank, cut to 999 characters.
std::string DdeOrderRowText(const TDdeOrderCells& cells);

struct TDdeOrderMenu {
    bool run = false;
    bool test = false;
    bool stop = false;
    bool add = false;
    bool remove = false;
    bool operator==(const TDdeOrderMenu&) const = default;
};
// `po` null: no program order at the row.
TDdeOrderMenu DdeOrderMenu(bool linkOpen, const TProgramOrder* po);
