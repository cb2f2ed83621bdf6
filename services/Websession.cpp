/*
 * Hands the login session's values to the broker's web pages by two routes: a host object that
 * answers the signed query, and a snapshot for addresses that carry the values themselves. The
 * snapshot reads most values through the installed host, so InstallWebQuerySession has to run
 * first for it to see this session. The token and key functions make the secret parts of such
 * addresses, and MaskWebSecrets hides those parts again for output.
 */
#include "services/Websession.h"

#include "core/Commondata.h"
#include "core/Getdigest.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "services/Businessdate.h"
#include "session/Loginreq.h"
#include "session/Pswcipher.h"
#include "session/Webquery.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

// The login's and the program's values for the signed query.
class WebQuerySession : public qm::TWebQueryHost {
  public:
    int Language() override { return static_cast<int>(CurrentLanguage()); }
    double Version() override { return kTerminalVersion; }
    double Release() override { return kTerminalRelease; }
    double BuildNumber() override { return kTerminalBuild; }
    std::string SystemId() override
    {
        // The bounded length also copes with an array filled to its last byte without a
        // terminator.
        return std::string(LoginSystemId, strnlen(LoginSystemId, sizeof LoginSystemId));
    }
    int32_t SsoTime() override { return LoginSession.serverLoginTime; }
    time_t BusinessDate() override { return IntToDate(::BusinessDate); }
    int ApplicationId() override { return static_cast<int>(kAppId); }
    bool IsAdministrator() override { return HasRight(Right::Administrator); }
    std::string AeId() override { return CurrentAccountAeId(); }
    std::string UserId() override
    {
        return std::string(LoginSession.userId, strnlen(LoginSession.userId, 16));
    }
    // Stays encrypted: the query decrypts it only to make the web key.
    std::string StoredPassword() override { return LoginSession.password; }
};

} // namespace

TWebSessionValues WebSessionValues()
{
    const auto session = qm::WebQueryHost.Hold();
    TWebSessionValues values;
    values.language = session->Language();
    values.version = session->Version();
    values.release = session->Release();
    values.buildNumber = session->BuildNumber();
    // The cut comes before the encoding, so it can't split a percent escape; the encoded text may
    // be longer than 100 characters.
    values.systemId = UrlEncode(session->SystemId().substr(0, 100));
    values.ssoTime = session->SsoTime();
    values.applicationId = session->ApplicationId();
    // Read from the login directly and not through the host, so another installed host does not
    // change it.
    values.userId.assign(LoginSession.userId, strnlen(LoginSession.userId, 16));
    return values;
}

std::string CurrentAccountAeId()
{
    const TAccInfo* info = ClientAcc.Info();
    return info ? std::string(info->AEId, strnlen(info->AEId, sizeof info->AEId)) : std::string();
}

void InstallWebQuerySession(qm::Installation& program)
{
    program.Install<WebQuerySession>(qm::WebQueryHost);
}

std::string EncodedSsoToken()
{
    std::string token = DecryptPSW();
    std::string encoded = UrlEncode(token);
    // Wipes the plain token once it is encoded; the returned text still carries the secret in
    // encoded form.
    OPENSSL_cleanse(token.data(), token.size());
    return encoded;
}

std::string WebPageKey(const TWebSessionValues& session)
{
    // No separator stands between the parts: language 0 and user "CLIENT01" give "0CLIENT01".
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
        // Searching on from at + 1 steps past a skipped hit as well as a masked one; the inserted
        // "***" holds no name to find again.
        for (size_t at = masked.find(name); at != std::string::npos; at = masked.find(name, at + 1)) {
            // Only a whole query name: "monkey=" is no key.
            if (at > 0 && masked[at - 1] != '?' && masked[at - 1] != '&')
                continue;
            const size_t start = at + nameLength;
            const size_t end = masked.find('&', start);
            // The value runs to the next "&" or to the end of the address. An empty value is
            // masked too, so "key=" becomes "key=***".
            masked.replace(start, (end == std::string::npos ? masked.size() : end) - start, "***");
        }
    }
    return masked;
}
