// The ten named price lists of the futures price window, stored per futures
// user under "CtpTrader\<user>\PriceList", and what the window's market tree
// and drops do to them: the exchanges, products, classes and instruments of
// the store's instrument list, and the 100-code limit of a drop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TRegIniFile;

struct TTabCtpPriceItem {
    std::string Name;         // at most 99 characters
    std::vector<int32_t> Col; // empty: the default columns
    int32_t LockColumnCount = 1;
    std::vector<std::string> Products; // in row order
};

constexpr int32_t kCtpPriceListCount = 10;
using TTabCtpPriceList = std::array<TTabCtpPriceItem, kCtpPriceListCount>;

// Ten empty lists named "1" to "10".
TTabCtpPriceList MakeCtpPriceLists();
// "CtpTrader\<userId>\PriceList", or none when the id is empty or could
// change where the lists go: a level separator, "..", a control character,
// or more than the login field holds.
std::optional<std::string> CtpPriceListRoot(const char* userId);
void SaveCtpPriceLists(TRegIniFile& ini, const std::string& root, const TTabCtpPriceList& lists);
// Stored lists that hold no code at all give only their names: the codes
// and columns held stay.
void LoadCtpPriceLists(const TRegIniFile& ini, const std::string& root, TTabCtpPriceList& lists);

// --- The market tree ---------------------------------------------------------
// The exchange texts of the instrument list, in the order first seen.
std::vector<std::string> CtpTreeExchanges();
// The upper-cased products of the exchange text, sorted.
std::vector<std::string> CtpTreeProducts(const std::string& exchangeText);
// The class texts of a product's instruments, sorted.
std::vector<std::string> CtpTreeClasses(const std::string& product);
// The codes of the product's instruments of that class, sorted.
std::vector<std::string> CtpTreeInstruments(const std::string& product, const std::string& classText);

// --- Drops -------------------------------------------------------------------
enum class TCtpDropResult { Done, ListFull, SomeSkipped };
// Each code is inserted at `target` (appended when it is negative or past
// the end), skipping those present: several codes land in reverse order.
// A full list takes none; one that fills up skips the rest.
TCtpDropResult CtpDropCodes(std::vector<std::string>& list, int32_t target,
                            const std::vector<std::string>& codes);
// The code at `from` moves to `target`; past the end (or negative) to the end.
void CtpMoveCode(std::vector<std::string>& list, int32_t from, int32_t target);
