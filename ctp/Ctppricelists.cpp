/*
 * Keeps the named lists of futures codes in the settings, reads the market tree's levels from the
 * store and applies drops and moves to a list of codes. A user id becomes a root section, and list
 * 3 of root R sits in section "R\3". Saving first reads the counts an earlier save left, so that
 * surplus entries can be cleared; loading limits the stored counts before looping over them. The
 * tree functions keep no state: each call walks the store's instrument list again. Drops and moves
 * change just the vector passed in, so saving the result is up to the caller.
 */
#include "ctp/Ctppricelists.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/registry/Reginifile.h"
#include "core/Numberedlists.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctppricetbl.h"
#include "ctp/Ctpstore.h"

namespace {

// Names are cut to this length on loading; saving writes them as they are held.
constexpr size_t kListNameMax = 99;
// The login answer's user field: 15 characters.
constexpr size_t kUserIdMax = 15;
// A damaged count must not make the window read for minutes.
constexpr int32_t kMaxStoredLists = 1000;
// Bounds both the codes read from one list and the old entries blanked by a shorter save.
constexpr int32_t kMaxStoredCodes = 1000;

// The root is cut before the number is added, so the number stays whole and two lists never share
// a section.
std::string CtpListSection(const std::string& root, int32_t n)
{
    return root.substr(0, 900) + "\\" + std::to_string(n);
}

// The cast matters: std::toupper is undefined for a negative char, which bytes from 0x80 up can
// be.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    return Upper(a) == Upper(b);
}

// Without a store or an instrument list nothing is visited, so the tree functions return empty
// lists. The visitor gets a reference to the store's record and has to copy what it keeps.
template <class Visit> void ForEachInstrument(Visit&& visit)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->InstrumentList)
        return;
    for (int32_t i = 0; i < data->InstrumentList->Count(); ++i)
        visit(*data->InstrumentList->At(i));
}

// Cut to 16 characters, the same cut CtpTreeProducts gives the text it is asked for, so that long
// texts still compare equal.
std::string ExchangeTextOf(const CThostFtdcInstrumentField& instrument)
{
    return CtpExchangeText(Upper(instrument.ExchangeID).c_str()).substr(0, 16);
}

// The first spelling seen wins: "SR" followed by "sr" leaves just "SR".
void AddUnique(std::vector<std::string>& texts, const std::string& text)
{
    const auto same = [&](const std::string& known) { return SameNoCase(known, text); };
    if (std::none_of(texts.begin(), texts.end(), same))
        texts.push_back(text);
}

// Both sides are cut to 31 characters and compared without case, because the tree hands back
// upper-cased products: "AG" has to find a record that says "ag". A record with an empty product
// matches nothing, not even an empty request.
bool OfProduct(const CThostFtdcInstrumentField& instrument, const std::string& product)
{
    const std::string id(instrument.ProductID, strnlen(instrument.ProductID, 31));
    return !id.empty() && SameNoCase(id, product.substr(0, 31));
}

void WriteCodes(TRegIniFile& ini, const std::string& section, const std::vector<std::string>& codes)
{
    // Has to be read before "Count" is overwritten below, or the length of the earlier list is
    // lost.
    const int32_t oldCount = ini.ReadInteger(section, "Count", 0);
    const auto count = static_cast<int32_t>(codes.size());
    ini.WriteInteger(section, "Count", count);
    for (int32_t i = 1; i <= count; ++i)
        ini.WriteString(section, std::to_string(i), codes[size_t(i - 1)]);
    // With 3 codes stored and 1 saved, entries 2 and 3 are blanked. The keys remain with an empty
    // text.
    for (int32_t i = count + 1; i <= std::min(oldCount, kMaxStoredCodes); ++i)
        ini.WriteString(section, std::to_string(i), "");
}

// Works like WriteCodes under the keys "Col1", "Col2" and so on. Blanking stops at the column
// limit because ReadList reads no further either.
void WriteColumns(TRegIniFile& ini, const std::string& section, const std::vector<int32_t>& ids)
{
    const int32_t oldCount = ini.ReadInteger(section, "ColCount", 0);
    const auto count = static_cast<int32_t>(ids.size());
    ini.WriteInteger(section, "ColCount", count);
    for (int32_t i = 1; i <= count; ++i)
        ini.WriteInteger(section, "Col" + std::to_string(i), ids[size_t(i - 1)]);
    for (int32_t i = count + 1; i <= std::min(oldCount, kCtpPriceColumnCount); ++i)
        ini.WriteString(section, "Col" + std::to_string(i), "");
}

// Replaces the whole item; a value missing from the section gives the default named in its read,
// not the value held before.
void ReadList(const TRegIniFile& ini, const std::string& section, TTabCtpPriceItem& item)
{
    (void)ini.ReadInteger(section, "ColVer", 0);
    item.Name = ini.ReadString(section, "Name", "0").substr(0, kListNameMax);
    item.Products.clear();
    // A negative count reads as 0 and one of 5000 as 1000.
    const int32_t count = std::clamp(ini.ReadInteger(section, "Count", 0), 0, kMaxStoredCodes);
    for (int32_t i = 1; i <= count; ++i)
        item.Products.push_back(ini.ReadString(section, std::to_string(i), ""));
    item.Col.clear();
    // Only the number of columns is limited here. The ids are taken as stored;
    // TCtpPriceTbl::SetColumns drops those out of range.
    const int32_t columns = std::clamp(ini.ReadInteger(section, "ColCount", 0), 0, kCtpPriceColumnCount);
    for (int32_t i = 1; i <= columns; ++i)
        item.Col.push_back(ini.ReadInteger(section, "Col" + std::to_string(i), 0));
    item.LockColumnCount = ini.ReadInteger(section, "LockColumnCount", 1);
}

} // namespace

TTabCtpPriceList MakeCtpPriceLists()
{
    return MakeNumberedLists<TTabCtpPriceList>();
}

std::optional<std::string> CtpPriceListRoot(const char* userId)
{
    if (!userId || !*userId)
        return std::nullopt;
    // Looking one character past the limit is enough to tell a 15-character id from a longer one.
    const size_t length = strnlen(userId, kUserIdMax + 1);
    if (length > kUserIdMax)
        return std::nullopt;
    const std::string id(userId, length);
    // The unsigned comparison keeps bytes from 0x80 up out of the control character range where
    // char is signed.
    for (const char c : id)
        if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
    if (id.find("..") != std::string::npos)
        return std::nullopt;
    return "CtpTrader\\" + id + "\\PriceList";
}

void SaveCtpPriceLists(TRegIniFile& ini, const std::string& root, const TTabCtpPriceList& lists)
{
    // Read before the new count replaces it, since the last loop needs to know how many sections
    // an earlier save made.
    const int32_t oldCount = std::min(ini.ReadInteger(root, "Count", 0), kMaxStoredLists);
    ini.WriteInteger(root, "Count", kCtpPriceListCount);
    for (int32_t n = 1; n <= kCtpPriceListCount; ++n) {
        const TTabCtpPriceItem& item = lists[size_t(n - 1)];
        const std::string section = CtpListSection(root, n);
        ini.WriteInteger(section, "ColVer", 1);
        ini.WriteString(section, "Name", item.Name);
        WriteCodes(ini, section, item.Products);
        WriteColumns(ini, section, item.Col);
        ini.WriteInteger(section, "LockColumnCount", item.LockColumnCount);
    }
    // A stored count of 12 erases sections 11 and 12; a count of 10 or less erases nothing.
    for (int32_t n = kCtpPriceListCount + 1; n <= oldCount; ++n)
        ini.EraseSection(CtpListSection(root, n));
}

void LoadCtpPriceLists(const TRegIniFile& ini, const std::string& root, TTabCtpPriceList& lists)
{
    const int32_t count = std::min(ini.ReadInteger(root, "Count", 0), kMaxStoredLists);
    // Wider than the counts it adds up, as a thousand 32-bit counts can exceed 32 bits.
    int64_t codes = 0;
    for (int32_t n = 1; n <= count; ++n)
        codes += ini.ReadInteger(CtpListSection(root, n), "Count", 0);
    if (codes <= 0) {
        // Lists saved without a code (a desktop saved before any was added)
        // leave the codes and columns held, but keep the names given.
        for (int32_t n = 1; n <= std::min(count, kCtpPriceListCount); ++n) {
            std::string& name = lists[size_t(n - 1)].Name;
            // The name held is the default of the read, so a section without a name changes
            // nothing.
            name = ini.ReadString(CtpListSection(root, n), "Name", name).substr(0, kListNameMax);
        }
        return;
    }
    // Lists past the stored count keep what the caller put in them.
    for (int32_t n = 1; n <= std::min(count, kCtpPriceListCount); ++n)
        ReadList(ini, CtpListSection(root, n), lists[size_t(n - 1)]);
}

std::vector<std::string> CtpTreeExchanges()
{
    std::vector<std::string> exchanges;
    ForEachInstrument([&](const TCtpInstCodeData& record) {
        const std::string text = CtpExchangeText(Upper(record.Instrument.ExchangeID).c_str());
        if (std::find(exchanges.begin(), exchanges.end(), text) == exchanges.end())
            exchanges.push_back(text);
    });
    return exchanges;
}

// Products are upper-cased before they are collected, so instruments filed under "sr" and "SR"
// give one entry. Those without a product are left out.
std::vector<std::string> CtpTreeProducts(const std::string& exchangeText)
{
    std::vector<std::string> products;
    ForEachInstrument([&](const TCtpInstCodeData& record) {
        if (ExchangeTextOf(record.Instrument) != exchangeText.substr(0, 16))
            return;
        const std::string product = Upper(record.Instrument.ProductID).substr(0, 16);
        if (!product.empty())
            AddUnique(products, product);
    });
    std::sort(products.begin(), products.end());
    return products;
}

std::vector<std::string> CtpTreeClasses(const std::string& product)
{
    std::vector<std::string> classes;
    ForEachInstrument([&](const TCtpInstCodeData& record) {
        if (OfProduct(record.Instrument, product))
            AddUnique(classes, CtpProductClassText(record.Instrument.ProductClass));
    });
    std::sort(classes.begin(), classes.end());
    return classes;
}

// Codes keep the store's spelling. The length is bounded by the field, so a code that fills it
// without a terminator is read correctly.
std::vector<std::string> CtpTreeInstruments(const std::string& product, const std::string& classText)
{
    std::vector<std::string> codes;
    ForEachInstrument([&](const TCtpInstCodeData& record) {
        if (OfProduct(record.Instrument, product) &&
            CtpProductClassText(record.Instrument.ProductClass) == classText)
            codes.emplace_back(record.Code, strnlen(record.Code, sizeof record.Code));
    });
    std::sort(codes.begin(), codes.end());
    return codes;
}

// A list that is already full answers ListFull before the codes are looked at, even if all of them
// are present.
TCtpDropResult CtpDropCodes(std::vector<std::string>& list, int32_t target,
                            const std::vector<std::string>& codes)
{
    if (static_cast<int32_t>(list.size()) >= kCtpPriceListLimit)
        return TCtpDropResult::ListFull;
    for (const std::string& code : codes) {
        // Checked before the limit, so a code already in the list is not what makes the result
        // SomeSkipped.
        if (std::find(list.begin(), list.end(), code) != list.end())
            continue;
        if (static_cast<int32_t>(list.size()) >= kCtpPriceListLimit)
            return TCtpDropResult::SomeSkipped;
        // The target stays put while the list grows, which causes the reverse order: x and y
        // dropped at 1 into a, b, c give a, x, b, c and then a, y, x, b, c.
        if (target < 0 || target > static_cast<int32_t>(list.size()))
            list.push_back(code);
        else
            list.insert(list.begin() + target, code);
    }
    return TCtpDropResult::Done;
}

// The target counts in the list after the removal, so it is the code's final index: moving 0 to 2
// in a, b, c leaves b, c and then gives b, c, a. A `from` out of range changes nothing.
void CtpMoveCode(std::vector<std::string>& list, int32_t from, int32_t target)
{
    if (from < 0 || from >= static_cast<int32_t>(list.size()))
        return;
    const std::string code = list[size_t(from)];
    list.erase(list.begin() + from);
    if (target < 0 || target > static_cast<int32_t>(list.size()))
        list.push_back(code);
    else
        list.insert(list.begin() + target, code);
}
