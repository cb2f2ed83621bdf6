// The signed query that every embedded web page of the broker receives, and
// the web login key that proves the user to those pages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr int kWebQuerySize = 2000;

// The web login key for the current time: MD5 hex of (MD5 hex of user id,
// key salt and the upper-cased login password) followed by the time. 0, or
// -1 when the password cannot be read or the digest fails.
int MakeWebKey(int32_t* time_out, char* key, int key_size);

bool HasQueryMark(const char* url);

// "?" (or "&" when the URL has one; nothing with `without_separator`), then
// lang, ver, rel, system_id, sso_token, sso_time, build_no, bus_date, app_id,
// optionally hash and admin_id, time and key, ae_id, and user_id. Text values
// are percent-encoded. `full_url` is URL and query; both cut to 2000.
void BuildWebQuery(const char* url, char full_url[kWebQuerySize], char query[kWebQuerySize],
                   const char* user_id, bool with_ae_id, bool with_key, bool with_hash,
                   bool without_separator);

// The market information page of the price list: `link` (which carries the
// start of its query) followed by action, lang, ver, rel, system_id,
// sso_token, sso_time, user_id and time, the AE id unless the user is an
// administrator, then hash, key and admin_id. `shown` receives the same
// address with the token, hash and key blanked, for the debug window.
std::string BuildMarketPageAddress(const std::string& link, std::string& shown);

// Percent-encodes everything but letters, digits and "-._~".
std::string UrlEncode(const std::string& text);

namespace qm {

// Session values of the query; the login and the start-up set them.
struct WebQueryHooks {
    std::function<int()> language;
    std::function<double()> version;
    std::function<double()> release;
    std::function<double()> buildNumber;
    std::function<std::string()> systemId;
    std::function<int32_t()> ssoTime;
    std::function<time_t()> businessDate;
    std::function<int()> applicationId; // 3 for this terminal
    std::function<bool()> isAdministrator;
    std::function<std::string()> aeId;           // AE id of the current account (16)
    std::function<std::string()> userId;         // login user id (16)
    std::function<std::string()> storedPassword; // encrypted login password
};
void SetWebQueryHooks(WebQueryHooks hooks);
// The values in force, for the pages that put them in their own addresses.
const WebQueryHooks& GetWebQueryHooks();

} // namespace qm
