// The signed query that every embedded web page of the broker receives, and
// the web login key that proves the user to those pages.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "base/seam/Seam.h"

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

// Session values of the query; the shell answers them from the login and the
// start-up. None installed: zero and empty values (application 3).
class TWebQueryHost {
  public:
    virtual ~TWebQueryHost() = default;
    virtual int Language() { return 0; }
    virtual double Version() { return 0.0; }
    virtual double Release() { return 0.0; }
    virtual double BuildNumber() { return 0.0; }
    virtual std::string SystemId() { return {}; }
    virtual int32_t SsoTime() { return 0; }
    virtual time_t BusinessDate() { return 0; }
    virtual int ApplicationId() { return 3; } // 3 for this terminal
    virtual bool IsAdministrator() { return false; }
    virtual std::string AeId() { return {}; }           // AE id of the current account (16)
    virtual std::string UserId() { return {}; }         // login user id (16)
    virtual std::string StoredPassword() { return {}; } // encrypted login password
};
inline qm::Seam<TWebQueryHost> WebQueryHost{"WebQueryHost"};
// The values in force, also for the pages that put them in their own addresses.

} // namespace qm
