// The ten named custom price lists of a chart window's Custom page, as the
// settings keep them under "<section>\SimplePriceList": "Default" for the
// copy every chart window starts from, a desktop's section for a desktop.
// The three chart window classes share the layout, so one writes what
// another reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "charts/Chartcatalogue.h"

class TRegIniFile;

struct TChartPriceList {
    std::string Name; // at most 99 characters
    std::array<int32_t, kCatalogueColumnIds> Columns{};
    int32_t ColumnCount = 0; // 0: the table's default columns
    int32_t LockColumnCount = 0;
    std::vector<std::string> Products; // in row order; empty codes kept
};

constexpr int32_t kChartPriceListCount = 10;
using TChartPriceLists = std::array<TChartPriceList, kChartPriceListCount>;

// Ten empty lists named "1" to "10".
TChartPriceLists MakeChartPriceLists();
// "<section>\SimplePriceList" with the section cut to 100 characters.
std::string ChartPriceListsKey(const std::string& section);

// Writes all ten lists: positions a list no longer holds are overwritten
// with empty values, lists past the tenth of an older save are erased.
void SaveChartPriceLists(TRegIniFile& ini, const std::string& section, const TChartPriceLists& lists);
// Reads the stored lists over the first ten whenever the lists key holds a
// "Count" above 0, so names and columns of empty lists come back too; with
// nothing stored the lists stay as they are. A list written before the
// column ids were renumbered ("ColVer" 0 or missing) reads id 3 as 1. A
// damaged "ColCount" is cut to the ids a list holds, and "LockColumnCount"
// to the columns there are.
void LoadChartPriceLists(const TRegIniFile& ini, const std::string& section, TChartPriceLists& lists);

// A typed list name as the list keeps it: its first 99 characters.
std::string ChartPriceListName(const std::string& typed);
// Moves the product at `from` to `to`, the products between shifting by one;
// a target past the end moves it to the last place. False, changing
// nothing, when `from` lies outside the list or the product would stay put.
bool MoveChartListProduct(std::vector<std::string>& products, int32_t from, int32_t to);

// Two left presses on the custom tabs within 300 ms start a rename. The
// times come from a monotonic clock, so a change of the wall clock neither
// starts nor blocks one.
class TChartTabDoublePress {
  public:
    static constexpr int64_t kIntervalMs = 300;
    // True when the press follows the previous one within the interval.
    bool Press(int64_t nowMs);
    // Showing a list starts afresh.
    void Reset() { pressed_ = false; }

  private:
    bool pressed_ = false;
    int64_t lastMs_ = 0;
};
