// The ten price-list pages of a Price Info window: each page keeps its name,
// its products in the user's order and in the order of its last sort, its
// columns and its sort column and state; stored in the settings as the
// user's "Default" lists and inside saved desktops.
#pragma once

#include "prices/Pricecols.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TRegIniFile;

struct TTabPriceItem {
    std::string name;               // at most 99 characters
    std::vector<int32_t> columnIds; // empty: the table's default columns
    int32_t lockColumnCount = 1;
    std::vector<std::string> products;     // the user's order
    std::vector<std::string> displayOrder; // the order of the last sort
    int32_t tblCol = 0;
    int32_t tblSort = psNone;

    // What the table shows: the display order when it holds every product.
    const std::vector<std::string>& ShownProducts() const;
};

constexpr int32_t kPricePageCount = 10;
constexpr size_t kPageNameMax = 99;

using TTabPriceList = std::array<TTabPriceItem, kPricePageCount>;

// Ten empty pages named "1" to "10".
TTabPriceList MakePricePages();

// "<base>\PriceList" and its page sections "<list>\<n>".
void SavePriceLists(TRegIniFile& ini, const std::string& base, const TTabPriceList& pages);
// Loads nothing when the stored pages hold no product at all.
void LoadPriceLists(const TRegIniFile& ini, const std::string& base, TTabPriceList& pages);

// A name cut to at most 99 bytes.
std::string PageName(const std::string& name);
