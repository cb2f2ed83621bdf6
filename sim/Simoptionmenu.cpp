/*
 * Turns the product table into two answers of the option service. The menu path groups the listed
 * options by market, instrument and month, prints them as JSON, then encrypts and encodes the
 * text. The series path takes an instrument and month from the request path and pairs calls with
 * puts by strike. Both use IsListedOption and MonthOf, so a month read from the menu selects the
 * same options in the series.
 */
#include "sim/Simoptionmenu.h"

#include <cjson/cJSON.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

namespace qm::sim {
namespace {

bool IsListedOption(const SimProduct& p)
{
    return p.type == 2 && (p.callPut == 'C' || p.callPut == 'P') && p.expiry > 0;
}

// The expiry is a time; its month is Hong Kong's (UTC+8, no summer time).
std::string MonthOf(int32_t expiry)
{
    constexpr time_t kHongKongOffset = 8 * 3600;
    // Shifting the time and reading it as UTC keeps the result independent of the machine's time
    // zone. Midnight of 1 January in Hong Kong is still 31 December in UTC, so without the shift
    // such an expiry would land in December.
    const time_t local = static_cast<time_t>(expiry) + kHongKongOffset;
    tm parts{};
    if (gmtime_r(&local, &parts) == nullptr)
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", (parts.tm_year + 1900) % 10000, (parts.tm_mon + 1) % 100);
    return text;
}

// The strike is a whole number of the smallest price unit. With 2 decimals, 9800 becomes "98.00";
// 5 is first padded to "005" and becomes "0.05", so a digit stands before the point.
std::string StrikeText(const SimProduct& p)
{
    std::string text = std::to_string(p.strike);
    const size_t decimals = static_cast<size_t>(std::clamp(p.decimals, 0, 8));
    if (decimals == 0)
        return text;
    if (text.size() <= decimals)
        text.insert(0, decimals + 1 - text.size(), '0');
    text.insert(text.size() - decimals, ".");
    return text;
}

// Takes ownership of root and deletes it, so callers must not use the tree afterwards. The printed
// text is a separate allocation, copied before it is freed; a failed print gives "".
std::string PrintJsonText(cJSON* root)
{
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text != nullptr ? text : "";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

void AddNames(cJSON* object, const char* prefix, const std::string& code)
{
    const std::string names[3] = {code, code + " 中", code + " 中"};
    for (int i = 0; i < 3; ++i)
        cJSON_AddStringToObject(object, (prefix + std::to_string(i)).c_str(), names[i].c_str());
}

// Counts parts from 0: in "optionsProduct/HSI/2026-12/0", part 1 is "HSI" and part 2 "2026-12". A
// missing part gives "".
std::string PathPart(const std::string& path, size_t index)
{
    size_t at = 0;
    for (size_t i = 0; i < index; ++i) {
        at = path.find('/', at);
        if (at == std::string::npos)
            return "";
        ++at;
    }
    // For the last part find returns npos, and the huge count that results is clipped by substr to
    // the end of the path.
    return path.substr(at, path.find('/', at) - at);
}

} // namespace

std::string SimOptionsMenuJson(const std::map<std::string, SimProduct>& products)
{
    // market -> instrument -> months
    std::map<std::string, std::map<std::string, std::set<std::string>>> menu;
    // The set keeps one entry for the many strikes of a month, and "yyyy-mm" sorted as text is
    // also in time order.
    for (const auto& [code, p] : products)
        if (IsListedOption(p))
            menu[p.market][p.instrument].insert(MonthOf(p.expiry));
    cJSON* root = cJSON_CreateObject();
    cJSON* data = cJSON_AddArrayToObject(root, "data");
    for (const auto& [market, instruments] : menu) {
        cJSON* m = cJSON_CreateObject();
        cJSON_AddStringToObject(m, "marketCode", market.c_str());
        AddNames(m, "marketName", market);
        cJSON* list = cJSON_AddArrayToObject(m, "instrumentList");
        for (const auto& [instrument, months] : instruments) {
            cJSON* inst = cJSON_CreateObject();
            cJSON_AddStringToObject(inst, "instmntCode", instrument.c_str());
            AddNames(inst, "instmntName", instrument);
            cJSON* dates = cJSON_AddObjectToObject(inst, "productDateList");
            // Months are keyed "0", "1" and so on, starting again for each instrument.
            int n = 0;
            for (const std::string& month : months)
                cJSON_AddStringToObject(dates, std::to_string(n++).c_str(), month.c_str());
            // The parent owns the item from here on, so deleting root later frees the whole tree.
            cJSON_AddItemToArray(list, inst);
        }
        cJSON_AddItemToArray(data, m);
    }
    cJSON_AddNumberToObject(root, "resultCode", 0);
    cJSON_AddStringToObject(root, "resultMsg", "SUCCESS");
    return PrintJsonText(root);
}

std::string SimCipherToBase64(const std::string& plain, const std::string& key, const std::string& iv)
{
    // OpenSSL gets bare pointers without lengths and reads 32 and 16 bytes from them, so shorter
    // strings would be read past their end.
    if (key.size() != 32 || iv.size() != 16)
        return "";
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
    // The padding adds 1 to 16 bytes, which the extra 32 cover; even an empty text encrypts to one
    // block of 16.
    std::vector<unsigned char> out(plain.size() + 32);
    int written = 0, tail = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &written,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &tail) != 1)
        return "";
    const int length = written + tail;
    // Base64 writes 4 characters per started group of 3 bytes, and EVP_EncodeBlock adds a zero
    // byte: 16 bytes need 24 + 1. The returned length leaves that zero out, so the resize drops
    // it.
    std::string text(static_cast<size_t>(4 * ((length + 2) / 3)) + 1, '\0');
    const int encoded = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), out.data(), length);
    text.resize(static_cast<size_t>(encoded));
    return text;
}

std::string SimOptionsMenuAnswer(const std::map<std::string, SimProduct>& products, const std::string& key,
                                 const std::string& iv)
{
    return SimCipherToBase64(SimOptionsMenuJson(products), key, iv);
}

std::string SimOptionsSeriesAnswer(const std::map<std::string, SimProduct>& products, const std::string& path)
{
    // .../product/optionsProduct/<instrument>/<month>/<language>
    const size_t at = path.find("/optionsProduct/");
    // Skipping the leading slash makes "optionsProduct" part 0. A path without the marker leaves
    // instrument and month empty, and the answer then has no series.
    const std::string rest = at == std::string::npos ? "" : path.substr(at + 1);
    const std::string instrument = PathPart(rest, 1);
    const std::string month = PathPart(rest, 2);
    // Calls come first in the pair, puts second. Keys are numbers, so 9800 sorts before 22000,
    // which text keys would reverse. The pointers refer to entries of `products`, which stays
    // unchanged during the call.
    std::map<int32_t, std::pair<const SimProduct*, const SimProduct*>> strikes;
    std::string underlying;
    for (const auto& [code, p] : products) {
        if (!IsListedOption(p) || p.instrument != instrument || MonthOf(p.expiry) != month)
            continue;
        // A new strike starts with two null pointers; a second call or put at the same strike
        // replaces the earlier one.
        auto& pair = strikes[p.strike];
        (p.callPut == 'C' ? pair.first : pair.second) = &p;
        if (underlying.empty())
            underlying = p.underlying;
    }
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "resultCode", 0);
    cJSON_AddStringToObject(root, "resultMsg", "SUCCESS");
    cJSON* data = cJSON_AddArrayToObject(root, "data");
    if (!strikes.empty()) {
        cJSON* head = cJSON_CreateObject();
        cJSON* info = cJSON_AddObjectToObject(head, month.c_str());
        cJSON_AddStringToObject(info, "underlying", underlying.c_str());
        cJSON_AddStringToObject(info, "instmntCode", instrument.c_str());
        cJSON_AddItemToArray(data, head);
        cJSON* body = cJSON_CreateObject();
        cJSON* list = cJSON_AddObjectToObject(body, "list");
        for (const auto& [strike, pair] : strikes) {
            // A strike enters the map only together with a product, so at least one of the two is
            // set.
            const SimProduct* any = pair.first != nullptr ? pair.first : pair.second;
            cJSON* row = cJSON_AddObjectToObject(list, StrikeText(*any).c_str());
            cJSON_AddStringToObject(row, "C", pair.first != nullptr ? pair.first->code.c_str() : "");
            cJSON_AddStringToObject(row, "C_productName",
                                    pair.first != nullptr ? pair.first->name.c_str() : "");
            cJSON_AddStringToObject(row, "P", pair.second != nullptr ? pair.second->code.c_str() : "");
            cJSON_AddStringToObject(row, "P_productName",
                                    pair.second != nullptr ? pair.second->name.c_str() : "");
        }
        cJSON_AddItemToArray(data, body);
    }
    return PrintJsonText(root);
}

} // namespace qm::sim
