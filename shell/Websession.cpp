/*
 * Connects the web query code to the login session and prepares the login values that web
 * addresses carry. InstallWebQuerySession hands over hooks that read the globals whenever they are
 * called, and WebSessionValues collects their results into one record. The other functions make
 * the encoded token and the page key, and mask such values in addresses that are to be shown.
 */
#include "shell/Websession.h"

#include "core/Commondata.h"
#include "core/Getdigest.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "session/Webquery.h"
#include "shell/Businessdate.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

// T is taken from the fallback, so its type matters: version with 0.0 keeps 8.8, while a plain 0
// would cut it to 8.
template <typename T, typename Hook> T SessionValue(const Hook& hook, T fallback)
{
    return hook ? hook() : fallback;
}

} // namespace

TWebSessionValues WebSessionValues()
{
    const qm::WebQueryHooks& hooks = qm::GetWebQueryHooks();
    TWebSessionValues values;
    values.language = SessionValue(hooks.language, 0);
    values.version = SessionValue(hooks.version, 0.0);
    values.release = SessionValue(hooks.release, 0.0);
    values.buildNumber = SessionValue(hooks.buildNumber, 0.0);
    // Cut to 100 bytes before encoding; cutting afterwards could split an escape such as %20. The
    // value is ready for an address and must not be encoded again.
    values.systemId = UrlEncode(SessionValue(hooks.systemId, std::string()).substr(0, 100));
    values.ssoTime = SessionValue(hooks.ssoTime, int32_t{0});
    values.applicationId = SessionValue(hooks.applicationId, 3);
    // Stored unencoded, because the page key is hashed from the plain id; the address builders
    // encode it themselves.
    values.userId.assign(LoginSession.userId, strnlen(LoginSession.userId, 16));
    return values;
}

std::string CurrentAccountAeId()
{
    const TAccInfo* info = ClientAcc.Info();
    return info ? std::string(info->AEId, strnlen(info->AEId, sizeof info->AEId)) : std::string();
}

void InstallWebQuerySession()
{
    // The lambdas capture nothing and look up their values on each call, so one installation also
    // serves later logins and language changes. Designated initializers must keep the order of the
    // struct's members.
    qm::SetWebQueryHooks({
        .language = [] { return static_cast<int>(CurrentLanguage()); },
        .version = [] { return kTerminalVersion; },
        .release = [] { return kTerminalRelease; },
        .buildNumber = [] { return kTerminalBuild; },
        .systemId = [] { return std::string(LoginSystemId, strnlen(LoginSystemId, sizeof LoginSystemId)); },
        .ssoTime = [] { return LoginSession.serverLoginTime; },
        .businessDate = [] { return IntToDate(BusinessDate); },
        .applicationId = [] { return static_cast<int>(kAppId); },
        .isAdministrator = [] { return HasRight(Right::Administrator); },
        .aeId = CurrentAccountAeId,
        .userId = [] { return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16)); },
        // Stays encrypted: the query decrypts it only to make the web key.
        .storedPassword = [] { return LoginSession.password; },
    });
}

std::string EncodedSsoToken()
{
    std::string token = DecryptPSW();
    std::string encoded = UrlEncode(token);
    // Wiped only after encoding has read it. OPENSSL_cleanse is used because a plain memset before
    // destruction may be optimized away.
    OPENSSL_cleanse(token.data(), token.size());
    return encoded;
}

std::string WebPageKey(const TWebSessionValues& session)
{
    // Language number and user id are joined without a separator: language 1 and USER1 hash
    // "1USER1". The 32 hex digits and the terminator fit the 40 bytes.
    const std::string text = std::to_string(session.language) + session.userId;
    char hex[40] = {};
    if (Md5Hex(text.data(), text.size(), hex, sizeof hex) != 0)
        return "";
    return hex;
}

std::string MaskWebSecrets(const std::string& address)
{
    std::string masked = address;
    for (const char* name : {"sso_token=", "key=", "hash=", "param="}) {
        const size_t nameLength = std::strlen(name);
        // The search resumes one past the last hit, so the loop ends even though the text changes
        // length; the asterisks put in match no name.
        for (size_t at = masked.find(name); at != std::string::npos; at = masked.find(name, at + 1)) {
            // Only a whole query name: "monkey=" is no key.
            if (at > 0 && masked[at - 1] != '?' && masked[at - 1] != '&')
                continue;
            const size_t start = at + nameLength;
            // A value runs to the next "&" or to the end of the address. An empty value is masked
            // too: "key=" becomes "key=***".
            const size_t end = masked.find('&', start);
            masked.replace(start, (end == std::string::npos ? masked.size() : end) - start, "***");
        }
    }
    return masked;
}
