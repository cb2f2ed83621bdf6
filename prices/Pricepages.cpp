/*
 * Stores the ten price pages in the settings and reads them back. SavePriceLists and
 * LoadPriceLists walk the pages and hand each to SavePage or LoadPage, with section names built by
 * the same two helpers, so both directions meet at the same place. Lists are kept as a count plus
 * numbered entries; a save reads the previous count before writing the new one, so leftovers of a
 * longer list can be emptied. Loading bounds the stored counts and keeps a stored sort only when
 * its length agrees with the product list.
 */
#include "prices/Pricepages.h"

#include "base/registry/Reginifile.h"

#include <algorithm>

namespace {

// The first releases kept column 1 under id 3.
constexpr int32_t kColumnVersion = 1;
// A stored count is read no further than a page can hold (the DDE-linked
// list's 300) and pages no further than this: a damaged value must not make
// a window read for minutes.
constexpr int32_t kMaxStoredProducts = 300;
constexpr int32_t kMaxStoredPages = 1000;

std::string ListSection(const std::string& base)
{
    return base.substr(0, 100) + "\\PriceList";
}

std::string PageSection(const std::string& list, int32_t n)
{
    return list.substr(0, 100) + "\\" + std::to_string(n);
}

// Writes name1..nameN and empties the entries up to the old count.
void WriteTexts(TRegIniFile& ini, const std::string& section, const char* countName, const char* format,
                const std::vector<std::string>& texts)
{
    // Must be read before the next line overwrites it. Going from 8 texts to 5, the loop runs to
    // 8: entries 1 to 5 get their texts and 6 to 8 become empty.
    const int32_t oldCount = ini.ReadInteger(section, countName, 0);
    ini.WriteInteger(section, countName, int32_t(texts.size()));
    char name[32];
    for (int32_t i = 1; i <= std::max(oldCount, int32_t(texts.size())); ++i) {
        snprintf(name, sizeof name, format, i);
        ini.WriteString(section, name, size_t(i) <= texts.size() ? texts[size_t(i - 1)] : "");
    }
}

std::vector<std::string> ReadTexts(const TRegIniFile& ini, const std::string& section, const char* format,
                                   int32_t count)
{
    std::vector<std::string> texts;
    char name[32];
    for (int32_t i = 1; i <= count; ++i) {
        snprintf(name, sizeof name, format, i);
        texts.push_back(ini.ReadString(section, name, ""));
    }
    return texts;
}

// Every list goes out with its own count, and LoadPage relies on these key names matching. The
// version is written with the columns so that a later load leaves id 3 alone.
void SavePage(TRegIniFile& ini, const std::string& section, const TTabPriceItem& page)
{
    ini.WriteInteger(section, "ColVer", kColumnVersion);
    ini.WriteString(section, "Name", page.name);
    ini.WriteInteger(section, "TblCol", page.tblCol);
    ini.WriteInteger(section, "TblSort", page.tblSort);
    WriteTexts(ini, section, "Count", "%d", page.products);
    WriteTexts(ini, section, "SortCount", "Sort%d", page.displayOrder);
    const int32_t oldColumns = ini.ReadInteger(section, "ColCount", 0);
    ini.WriteInteger(section, "ColCount", int32_t(page.columnIds.size()));
    char name[32];
    for (int32_t i = 1; i <= std::max(oldColumns, int32_t(page.columnIds.size())); ++i) {
        snprintf(name, sizeof name, "Col%d", i);
        // Leftover columns are emptied as text, not set to 0, because 0 is itself a column id
        // (pcId).
        if (size_t(i) <= page.columnIds.size())
            ini.WriteInteger(section, name, page.columnIds[size_t(i - 1)]);
        else
            ini.WriteString(section, name, "");
    }
    ini.WriteInteger(section, "LockColumnCount", page.lockColumnCount);
}

void LoadPage(const TRegIniFile& ini, const std::string& section, TTabPriceItem& page)
{
    const int32_t version = ini.ReadInteger(section, "ColVer", 0);
    page.name = PageName(ini.ReadString(section, "Name", "0"));
    page.tblCol = ini.ReadInteger(section, "TblCol", 0);
    page.tblSort = ini.ReadInteger(section, "TblSort", 0);
    const int32_t count = std::clamp(ini.ReadInteger(section, "Count", 0), 0, kMaxStoredProducts);
    page.products = ReadTexts(ini, section, "%d", count);
    const int32_t sortCount = ini.ReadInteger(section, "SortCount", 0);
    // Compared with the clamped product count, so a SortCount that passes is also within 300 and
    // needs no clamp of its own. On a mismatch the page falls back to the user's order, and the
    // sort column and state are cleared with it so that they don't claim a sort that is gone.
    if (sortCount != count) {
        page.displayOrder = page.products;
        page.tblCol = 0;
        page.tblSort = 0;
    } else {
        page.displayOrder = ReadTexts(ini, section, "Sort%d", sortCount);
    }
    const int32_t columns = std::clamp(ini.ReadInteger(section, "ColCount", 0), 0, kPriceColumnCount);
    page.columnIds.clear();
    char name[32];
    for (int32_t i = 1; i <= columns; ++i) {
        snprintf(name, sizeof name, "Col%d", i);
        int32_t id = ini.ReadInteger(section, name, 0);
        // Only pages stored without a version, or with 0, are translated: there 3 becomes 1
        // (pcName). From version 1 on, 3 means pcMonth.
        if (version <= 0 && id == 3)
            id = 1;
        page.columnIds.push_back(id);
    }
    page.lockColumnCount = ini.ReadInteger(section, "LockColumnCount", 1);
}

} // namespace

const std::vector<std::string>& TTabPriceItem::ShownProducts() const
{
    // Only the lengths are compared, so after a product is added or removed the user's order shows
    // until displayOrder is rebuilt. The result refers to a member and is valid only while the
    // page lives.
    return displayOrder.size() == products.size() ? displayOrder : products;
}

std::string PageName(const std::string& name)
{
    return name.substr(0, kPageNameMax);
}

TTabPriceList MakePricePages()
{
    TTabPriceList pages;
    for (int32_t i = 0; i < kPricePageCount; ++i)
        pages[size_t(i)].name = std::to_string(i + 1);
    return pages;
}

void SavePriceLists(TRegIniFile& ini, const std::string& base, const TTabPriceList& pages)
{
    const std::string list = ListSection(base);
    // Read before the count is replaced: with 12 stored pages, the last loop erases sections 11
    // and 12.
    const int32_t oldCount = ini.ReadInteger(list, "Count", 0);
    ini.WriteInteger(list, "Count", kPricePageCount);
    for (int32_t n = 1; n <= kPricePageCount; ++n)
        SavePage(ini, PageSection(list, n), pages[size_t(n - 1)]);
    for (int32_t n = kPricePageCount + 1; n <= oldCount; ++n)
        ini.EraseSection(PageSection(list, n));
}

void LoadPriceLists(const TRegIniFile& ini, const std::string& base, TTabPriceList& pages)
{
    const std::string list = ListSection(base);
    const int32_t count = std::min(ini.ReadInteger(list, "Count", 0), kMaxStoredPages);
    // 64 bits wide because damaged counts are summed unclamped: two pages of 2000000000 would
    // already overflow 32 bits.
    int64_t products = 0;
    for (int32_t n = 1; n <= count; ++n)
        products += ini.ReadInteger(PageSection(list, n), "Count", 0);
    // Leaves before any page is touched, so the caller's pages keep their contents.
    if (products <= 0)
        return;
    for (int32_t n = 1; n <= std::min(count, kPricePageCount); ++n)
        LoadPage(ini, PageSection(list, n), pages[size_t(n - 1)]);
}
