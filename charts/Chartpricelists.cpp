/*
 * Keeps a chart window's price lists in numbered settings sections, one for each list, with
 * products under "1", "2" and so on and columns under "Col1", "Col2". A save reads each old count
 * before replacing it, since that count tells which positions to blank and which surplus lists to
 * erase. A load bounds every stored count before looping over it, then fills the caller's lists in
 * place. The remaining functions serve editing: cutting a typed name, moving a product and
 * recognising a double press.
 */
#include "charts/Chartpricelists.h"

#include <algorithm>
#include <string>

#include "base/registry/Reginifile.h"
#include "core/Numberedlists.h"

namespace {

constexpr size_t kPriceListNameMax = 99;
constexpr size_t kPriceListKeyPart = 100;
// A damaged count must not make a window read or write for minutes.
constexpr int32_t kPriceListStoredLimit = 1000;
// Lists written before the column ids were renumbered kept id 1 as 3.
constexpr int32_t kPriceListColumnVersion = 1;
constexpr int32_t kPriceListOldNominalColumn = 3;
constexpr int32_t kPriceListNominalColumn = 1;

std::string PriceListKey(const std::string& listsKey, int32_t n)
{
    return listsKey.substr(0, kPriceListKeyPart) + "\\" + std::to_string(n);
}

std::string PriceListColumnName(int32_t position)
{
    return "Col" + std::to_string(position);
}

int32_t StoredCount(const TRegIniFile& ini, const std::string& key, const char* name)
{
    // A missing or negative count reads 0 and one of 5000 reads 1000, so loops over stored
    // positions stay bounded.
    return std::clamp(ini.ReadInteger(key, name, 0), 0, kPriceListStoredLimit);
}

void WritePriceListProducts(TRegIniFile& ini, const std::string& key,
                            const std::vector<std::string>& products)
{
    // Must be read before the new count is written. Going from 8 products to 5, it is what tells
    // the last loop to blank positions 6 to 8.
    const int32_t oldCount = StoredCount(ini, key, "Count");
    const auto count = static_cast<int32_t>(products.size());
    ini.WriteInteger(key, "Count", count);
    for (int32_t i = 1; i <= count; ++i)
        ini.WriteString(key, std::to_string(i), products[size_t(i - 1)]);
    for (int32_t i = count + 1; i <= oldCount; ++i)
        ini.WriteString(key, std::to_string(i), "");
}

void WritePriceListColumns(TRegIniFile& ini, const std::string& key, const TChartPriceList& list)
{
    const int32_t oldCount = StoredCount(ini, key, "ColCount");
    // `Columns` has kCatalogueColumnIds places, so a count beyond that would index past the array.
    const int32_t count = std::clamp(list.ColumnCount, 0, kCatalogueColumnIds);
    ini.WriteInteger(key, "ColCount", count);
    for (int32_t i = 1; i <= count; ++i)
        ini.WriteInteger(key, PriceListColumnName(i), list.Columns[size_t(i - 1)]);
    ini.WriteInteger(key, "LockColumnCount", list.LockColumnCount);
    for (int32_t i = count + 1; i <= oldCount; ++i)
        ini.WriteString(key, PriceListColumnName(i), "");
}

void ReadPriceList(const TRegIniFile& ini, const std::string& key, TChartPriceList& list)
{
    const int32_t version = ini.ReadInteger(key, "ColVer", 0);
    // A missing name reads "0". A missing product below reads as an empty code and keeps its row,
    // so the products after it stay in place.
    list.Name = ini.ReadString(key, "Name", "0").substr(0, kPriceListNameMax);
    list.Products.clear();
    const int32_t count = StoredCount(ini, key, "Count");
    for (int32_t i = 1; i <= count; ++i)
        list.Products.push_back(ini.ReadString(key, std::to_string(i), ""));
    // The caller's list may hold ids from before; places past the new count go back to 0.
    list.Columns.fill(0);
    list.ColumnCount = std::min(StoredCount(ini, key, "ColCount"), kCatalogueColumnIds);
    for (int32_t i = 1; i <= list.ColumnCount; ++i) {
        int32_t id = ini.ReadInteger(key, PriceListColumnName(i), 0);
        // Every save writes "ColVer" 1, so an id 3 saved now stays 3. Without the version test it
        // would turn into 1 at the next load.
        if (version <= 0 && id == kPriceListOldNominalColumn)
            id = kPriceListNominalColumn;
        list.Columns[size_t(i - 1)] = id;
    }
    // Without column ids the table shows its default set, whose size is
    // the table's to know; a lock past the ids a list holds is cut.
    const int32_t lockLimit = list.ColumnCount > 0 ? list.ColumnCount : kCatalogueColumnIds;
    // With two columns a stored lock of 5 reads 2, and a lock of -2 reads 0.
    list.LockColumnCount = std::clamp(ini.ReadInteger(key, "LockColumnCount", 0), 0, lockLimit);
}

} // namespace

TChartPriceLists MakeChartPriceLists()
{
    return MakeNumberedLists<TChartPriceLists>();
}

std::string ChartPriceListsKey(const std::string& section)
{
    return section.substr(0, kPriceListKeyPart) + "\\SimplePriceList";
}

void SaveChartPriceLists(TRegIniFile& ini, const std::string& section, const TChartPriceLists& lists)
{
    const std::string listsKey = ChartPriceListsKey(section);
    // Taken before the count is overwritten: with 12 stored, the last loop erases lists 11 and 12.
    const int32_t oldCount = StoredCount(ini, listsKey, "Count");
    ini.WriteInteger(listsKey, "Count", kChartPriceListCount);
    for (int32_t n = 1; n <= kChartPriceListCount; ++n) {
        const TChartPriceList& list = lists[size_t(n - 1)];
        const std::string key = PriceListKey(listsKey, n);
        ini.WriteInteger(key, "ColVer", kPriceListColumnVersion);
        ini.WriteString(key, "Name", list.Name.substr(0, kPriceListNameMax));
        WritePriceListProducts(ini, key, list.Products);
        WritePriceListColumns(ini, key, list);
    }
    for (int32_t n = kChartPriceListCount + 1; n <= oldCount; ++n)
        ini.EraseSection(PriceListKey(listsKey, n));
}

void LoadChartPriceLists(const TRegIniFile& ini, const std::string& section, TChartPriceLists& lists)
{
    const std::string listsKey = ChartPriceListsKey(section);
    // A stored count of 3 replaces the first three lists and leaves the other seven as the caller
    // passed them.
    const int32_t count = std::min(StoredCount(ini, listsKey, "Count"), kChartPriceListCount);
    for (int32_t n = 1; n <= count; ++n)
        ReadPriceList(ini, PriceListKey(listsKey, n), lists[size_t(n - 1)]);
}

std::string ChartPriceListName(const std::string& typed)
{
    return typed.substr(0, kPriceListNameMax);
}

bool MoveChartListProduct(std::vector<std::string>& products, int32_t from, int32_t to)
{
    const auto count = static_cast<int32_t>(products.size());
    if (from < 0 || from >= count)
        return false;
    // `from` is inside the list here, so `count` is at least 1 and the clamp's upper bound is not
    // below its lower one.
    const int32_t target = std::clamp(to, 0, count - 1);
    if (target == from)
        return false;
    const auto first = products.begin();
    // Rotating just the stretch between the two places shifts the rest by one. In A B C D, 0 to 2
    // turns A B C into B C A; 3 to 1 turns B C D into D B C.
    if (from < target)
        std::rotate(first + from, first + from + 1, first + target + 1);
    else
        std::rotate(first + target, first + from, first + from + 1);
    return true;
}

bool TChartTabDoublePress::Press(int64_t nowMs)
{
    // The comparison is strict: 299 ms apart counts, 300 does not. The time is taken anew at each
    // press, so the interval runs from the previous press and not from the first.
    const bool twice = pressed_ && nowMs - lastMs_ < kIntervalMs;
    pressed_ = true;
    lastMs_ = nowMs;
    return twice;
}
