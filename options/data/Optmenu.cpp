/*
 * Loads the option menu step by step: markets and instruments from a JSON file that may be
 * encrypted, expiry dates from the chosen instrument, and strikes from a service reply.
 * LoadInstruments keeps the chosen market's instrument list as text, and LoadProductDates searches
 * that text, so it must run second. ParseSeries fills the strike table and stores the reply in the
 * ini, where CachedSeries finds it again by instrument and month. The loaded and reload flags
 * record which levels have been filled. The remaining methods build the file name, the cache key
 * parts and the request addresses.
 */
#include "options/data/Optmenu.h"

#include "base/registry/Reginifile.h"
#include "core/Cipherkeys.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "session/Cryptoutils.h"
#include "session/Jsonhelp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Parent of the sections that hold one series each, named like "OptProdList\ABC@2026-12".
constexpr const char* kOptSeriesSection = "OptProdList";

// SafeComponent replaces "\" and "@", so neither part can add a section level or blur the
// separator. An empty key tells the callers to leave the cache alone.
std::string MenuCacheKey(const std::string& instrument, const std::string& month)
{
    const std::string code = TOptMenu::SafeComponent(instrument);
    const std::string date = TOptMenu::SafeComponent(month);
    if (code.empty() || date.empty())
        return "";
    return std::string(kOptSeriesSection) + "\\" + code + "@" + date;
}

// Must run before SafeComponent, which would turn "2026/12" into "2026_12" instead of "2026-12".
std::string DashedMonth(std::string month)
{
    std::replace(month.begin(), month.end(), '/', '-');
    return month;
}

// Reads the keys ending in 0, 1 and 2, such as "marketName0" to "marketName2".
void ReadNames(const cJSON* item, const char* prefix, std::string (&names)[3])
{
    for (int i = 0; i < 3; ++i)
        names[i] = qm::JsonString(item, (std::string(prefix) + std::to_string(i)).c_str());
}

// The only item of an element; null unless it holds exactly one.
const cJSON* OnlyItem(const cJSON* element)
{
    return element != nullptr && cJSON_GetArraySize(element) == 1 ? element->child : nullptr;
}

} // namespace

// Replaces byte by byte, so the length stays the same but different texts can meet: "A/B" and "A
// B" both give "A_B". The names "." and ".." would stand for folders and give an empty result.
std::string TOptMenu::SafeComponent(const std::string& text)
{
    if (text.empty() || text == "." || text == "..")
        return "";
    std::string safe = text;
    for (char& ch : safe) {
        const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                             (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        if (!allowed)
            ch = '_';
    }
    return safe;
}

// An empty name means the system id cannot be used in a file name. An empty folder gives a name
// relative to the working directory.
std::string TOptMenu::CacheFileName(const std::string& dataFolder, const std::string& systemId)
{
    const std::string id = SafeComponent(systemId);
    if (id.empty())
        return "";
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + id + "_options_json.txt";
}

// The age counts from the file's last modification. An empty path or a missing file is not fresh,
// nor is a file whose age has just reached the limit.
bool TOptMenu::CacheFresh(const std::string& path, time_t now)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && now - info.st_mtime < kOptMenuFreshSeconds;
}

// List items read like "ABC (Some name)", of which "ABC" is the code. One blank before the bracket
// is dropped, and an item without a bracket is taken whole.
std::string TOptMenu::CodeOfItem(const std::string& item)
{
    const size_t open = item.find('(');
    if (open == std::string::npos)
        return item;
    std::string code = item.substr(0, open);
    if (!code.empty() && code.back() == ' ')
        code.pop_back();
    return code;
}

// The precisions cap the texts (200 for the service, 16 for the user, 100 for the system id) so
// the address fits the buffer. The service must end in "/", since the path is appended directly.
std::string TOptMenu::MenuUrl(const std::string& service, const std::string& user,
                              const std::string& systemId, int appId, double appRelease)
{
    char url[1024];
    std::snprintf(url, sizeof url,
                  "%.200sproduct/optionsMenu?&user_id=%.*s&system_id=%.100s&app_id=%d&app_rel=%g",
                  service.c_str(), 16, user.c_str(), systemId.c_str(), appId, appRelease);
    return url;
}

std::string TOptMenu::SeriesUrl(const std::string& service, const std::string& instrument,
                                const std::string& month, int language, const std::string& user,
                                const std::string& systemId, int appId, double appRelease)
{
    char url[1024];
    // The instrument item is cut down to its code and the month is dashed before both become parts
    // of the path. The temporary strings live until the call ends, so their c_str() pointers stay
    // valid for it.
    std::snprintf(
        url, sizeof url,
        "%.200sproduct/optionsProduct/%.16s/%.16s/%d?&user_id=%.*s&system_id=%.100s&app_id=%d&app_rel=%g",
        service.c_str(), SafeComponent(CodeOfItem(instrument)).c_str(),
        SafeComponent(DashedMonth(month)).c_str(), language, 16, user.c_str(), systemId.c_str(), appId,
        appRelease);
    return url;
}

// Gives the menu text, decrypted where needed. On false json has not been assigned, so callers
// stop there.
bool TOptMenu::ReadCache(const std::string& path, const char* logPrefix, const char* errorText,
                         std::string& json)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string text;
    // Reads at most the limit in one go; gcount then tells how much the file really held.
    text.resize(kOptMenuFileLimit);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    const size_t length = static_cast<size_t>(file.gcount());
    if (length >= kOptMenuFileLimit)
        return false; // a file that fills the whole buffer is not a menu
    // The test below looks for the first d, a or t of any kind: in {"data" that is the d at index
    // 2, behind the brace and the quote. Other texts are taken as encrypted, and an empty file
    // counts as read.
    text.resize(length);
    // A plain JSON text shows its first key's letters early ({"data": ...).
    if (text.empty() || text.find_first_of("dat") == 2) {
        json = std::move(text);
        return true;
    }
    WriteLog("%s.", logPrefix);
    // A failed decryption arrives as an exception. It ends here as a log line, a message if a
    // showError handler is set, and false.
    try {
        const qm::CipherKeys& keys = qm::GetCipherKeys();
        json = VQCryptoUtils::AesDecryptFromBase64(text, keys.program_key, keys.program_iv);
    } catch (const std::exception& e) {
        WriteLog("%s:%s", logPrefix, e.what());
        if (showError)
            showError(errorText);
        return false;
    }
    WriteLog("%s End.", logPrefix);
    return true;
}

// Returns 1 when loaded, -1 when the file cannot be read or decrypted, -2 when the text fails the
// JSON check and -3 when it lists no markets.
int TOptMenu::LoadMarkets(const std::string& path)
{
    std::string json;
    if (!ReadCache(path, "AESDecrypt>LoadJsonOptMarket",
                   "Decrypt Error(opt market), Please Contact Broker(provide log)!", json))
        return -1;
    if (!qm::CheckJson(json, "Options Json"))
        return -2;
    const qm::JsonPtr root = qm::ParseJson(json);
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
    if (data == nullptr || cJSON_GetArraySize(data) == 0)
        return -3;
    // Cleared after the last check, so a failed load keeps the markets already there.
    markets.clear();
    // The capacity counts stored markets; an item without a code is skipped and takes no place.
    for (const cJSON* item = data->child; item != nullptr && markets.size() < kOptMarketCapacity;
         item = item->next) {
        TOptMarketListData market;
        market.marketCode = qm::JsonString(item, "marketCode");
        if (market.marketCode.empty())
            continue;
        ReadNames(item, "marketName", market.names);
        markets.push_back(std::move(market));
    }
    marketsLoaded = true;
    return 1;
}

// Fills the instruments of one market, picked by the code in the chosen list item.
void TOptMenu::LoadInstruments(const std::string& path, const std::string& marketItem)
{
    const std::string code = CodeOfItem(marketItem);
    if (code.empty())
        return;
    std::string json;
    if (!ReadCache(path, "AESDecrypt>LoadOptInstmnt",
                   "Decrypt Error(opt instmnt), Please Contact Broker(provide log)!", json))
        return;
    // Reached once the file has been read, so a missing file leaves the earlier instruments in
    // place.
    instruments.clear();
    if (!qm::CheckJson(json, "Options Json"))
        return;
    instrumentListText_.clear();
    const qm::JsonPtr root = qm::ParseJson(json);
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
    for (const cJSON* item = data != nullptr ? data->child : nullptr; item != nullptr; item = item->next) {
        if (qm::JsonString(item, "marketCode") != code)
            continue;
        const cJSON* list = cJSON_GetObjectItemCaseSensitive(item, "instrumentList");
        if (list != nullptr && cJSON_GetArraySize(list) > 0) {
            // The months belong to an instrument of the previous list and have to be loaded again.
            monthsLoaded = false;
            instrumentsLoaded = true;
            for (const cJSON* inst = list->child; inst != nullptr && instruments.size() < kOptInstCapacity;
                 inst = inst->next) {
                TOptInstListData entry;
                entry.instmntCode = qm::JsonString(inst, "instmntCode");
                if (entry.instmntCode.empty())
                    continue;
                ReadNames(inst, "instmntName", entry.names);
                instruments.push_back(std::move(entry));
            }
            DebugPrint("InstList : %d", static_cast<int>(instruments.size()));
            // The parsed tree is freed on return, so the list is kept as text for
            // LoadProductDates. It holds the whole list, including entries beyond the capacity.
            instrumentListText_ = qm::PrintJson(list);
            instrumentsReload = true;
        }
        // The first market with the code decides, even when its list is empty.
        break;
    }
    WriteLog("LoadOptInstmnt. OK!");
}

// Needs the text left by LoadInstruments; without it the months just end up empty.
void TOptMenu::LoadProductDates(const std::string& instrumentItem, int32_t businessDate)
{
    months.clear();
    if (instrumentListText_.empty())
        return;
    const std::string code = CodeOfItem(instrumentItem);
    const qm::JsonPtr list = qm::ParseJson(instrumentListText_);
    const cJSON* dates = nullptr;
    bool matched = false;
    for (const cJSON* inst = list ? list->child : nullptr; inst != nullptr; inst = inst->next) {
        if (qm::JsonString(inst, "instmntCode") == code) {
            matched = true;
            dates = cJSON_GetObjectItemCaseSensitive(inst, "productDateList");
            break;
        }
    }
    // A known instrument without a date list stops here with the flags unchanged. An unknown
    // instrument goes on and ends as an empty list marked as loaded.
    if (matched && dates == nullptr)
        return;
    monthsLoaded = true;
    seriesLoaded = false;
    char day[16], month[16];
    // Fixed widths let dates be compared as text: 20261213 gives the day "20261213" and the month
    // "202612".
    std::snprintf(day, sizeof day, "%08d", businessDate);
    std::snprintf(month, sizeof month, "%06d", businessDate / 100);
    for (const cJSON* item = dates != nullptr ? dates->child : nullptr; item != nullptr; item = item->next) {
        if (!cJSON_IsString(item))
            continue;
        std::string digits = item->valuestring;
        digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
        // An entry may be a month or a full day, told apart by its length without dashes.
        // "2026-12" becomes "202612" and stays in for the whole of that month; "2026-12-12" is
        // dropped on the 13th. Other lengths are dropped too.
        const bool current = (digits.size() == 6 && digits >= month) || (digits.size() == 8 && digits >= day);
        if (current)
            months.push_back(item->valuestring);
    }
    monthsReload = true;
}

// Expects two elements under "data", each holding one named item: first the month with its
// underlying and instrument code, then the strikes by name. False means the reply failed the JSON
// check; a reply without strikes still counts as loaded.
bool TOptMenu::ParseSeries(const std::string& reply)
{
    if (!qm::CheckJson(reply, "Options Code Json"))
        return false;
    const qm::JsonPtr root = qm::ParseJson(reply);
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
    seriesLoaded = true;
    const int elements = data != nullptr ? cJSON_GetArraySize(data) : 0;
    // An empty reply leaves the previous rows in place.
    if (elements > 0)
        series.clear();
    std::string monthName, instmntCode;
    underlying.clear();
    if (const cJSON* head = OnlyItem(cJSON_GetArrayItem(data, 0))) {
        monthName = head->string != nullptr ? head->string : "";
        underlying = qm::JsonString(head, "underlying").substr(0, 16);
        instmntCode = qm::JsonString(head, "instmntCode");
    }
    if (const cJSON* strikes = OnlyItem(cJSON_GetArrayItem(data, 1))) {
        for (const cJSON* item = strikes->child; item != nullptr && series.size() < kOptCodeCapacity;
             item = item->next) {
            if (item->string == nullptr || item->string[0] == 0 || cJSON_GetArraySize(item) == 0)
                continue;
            TOptCodeListData row;
            char key[32];
            // Right-aligns the strike in eight places, so "95" gets six blanks in front and short
            // keys line up as text; longer ones are cut at 16.
            std::snprintf(key, sizeof key, "%8.16s", item->string);
            row.key = std::string(key).substr(0, 16);
            row.strikeText = std::string(item->string).substr(0, 16);
            row.strike = std::atof(row.strikeText.c_str());
            row.callCode = qm::JsonString(item, "C").substr(0, 16);
            row.callName = qm::JsonString(item, "C_productName");
            row.putCode = qm::JsonString(item, "P").substr(0, 16);
            row.putName = qm::JsonString(item, "P_productName");
            series.push_back(std::move(row));
        }
        // Sorted by number, because as text "100" would come before "95". Equal strikes keep the
        // order of the reply.
        std::stable_sort(
            series.begin(), series.end(),
            [](const TOptCodeListData& a, const TOptCodeListData& b) { return a.strike < b.strike; });
    }
    WriteLog("OptPrice: Un DB underlying: %s", underlying.c_str());
    // The key comes from the reply itself, not from the request. Without the first element both
    // parts are empty and nothing is stored.
    const std::string section = MenuCacheKey(instmntCode, monthName);
    if (!section.empty()) {
        if (TRegIniPtr ini = OpenRootIni()) {
            ini->WriteString(section, "data", reply);
            // A failed write is just logged, since the series is already in memory.
            if (!CloseIni(std::move(ini)))
                WriteLog("OptPrice: series of %s not kept", section.c_str());
        }
    }
    return true;
}

// Builds the key from the list texts the user sees, so the code is cut out and the month dashed
// first. The result is the raw reply as ParseSeries stored it; no key, no ini and no entry all
// give an empty text.
std::string TOptMenu::CachedSeries(const std::string& instrument, const std::string& month)
{
    const std::string section = MenuCacheKey(CodeOfItem(instrument), DashedMonth(month));
    TRegIniPtr ini = section.empty() ? nullptr : OpenRootIni();
    if (!ini)
        return "";
    std::string data = ini->ReadString(section, "data", "");
    (void)CloseIni(std::move(ini));
    return data;
}

// Works on the ini alone; the series in memory stays as it is.
void TOptMenu::EraseSeriesCache()
{
    if (TRegIniPtr ini = OpenRootIni()) {
        ini->EraseSection(kOptSeriesSection);
        if (!CloseIni(std::move(ini)))
            WriteLog("OptPrice: series cache not erased");
    }
}
