/*
 * Holds the login settings in one global record, loads them from the ini store and writes them
 * back, and derives from them the default port for hosts given without one. The proxy password
 * passes through the secret store in both directions, so its clear text is not written out. The
 * file also owns the shared host lists, which exist between `InitLoginReq` and `FreeLoginReq`. The
 * remaining functions build the connection text from the user id and the trade server's
 * certificate, and take the login token out of an encrypted JSON value.
 */
#include "session/Loginsettings.h"

#include <cjson/cJSON.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"

TLoginSettings LoginSettings;
// Null until `InitLoginReq` has run and again after `FreeLoginReq`, so code that uses the lists
// must run between the two.
TLoginHostLists* LoginHostLists = nullptr;
// The certificate is read through these callbacks. While one is unset, the function that needs it
// returns -1.
TTradeCertReader TradeCertReader;

namespace {

// Cuts a text to the width of the old program's fixed buffer.
std::string Cut(std::string text, size_t width)
{
    // The width counts bytes without a terminator: 16 here fits a `char[17]` such as the session's
    // user id.
    if (text.size() > width)
        text.resize(width);
    return text;
}

// Every link reads SslEnabled (the price links too: they carry the login
// key); the price links also read AscMode.
void ReadLinkSection(const TRegIniFile& root, const char* section, TLinkSettings& link, bool priceLink)
{
    link.sslEnabled = root.ReadBool(section, "SslEnabled", true);
    if (priceLink)
        link.ascMode = root.ReadBool(section, "AscMode", false);
    link.recvBufferSize = root.ReadInteger(section, "RecvBufferSize", 65536);
    link.sendBufferSize = root.ReadInteger(section, "SendBufferSize", 65536);
}

// A stored port outside 1-65535 would wrap or connect nowhere.
uint16_t ReadPort(const TRegIniFile& root, const char* name, uint16_t defaultPort)
{
    const int32_t port = root.ReadInteger("Login", name, defaultPort);
    // The range is checked before the cast: 70000 would otherwise become 4464 in 16 bits, whereas
    // here it gives the default.
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : defaultPort;
}

// The proxy password is kept sealed with the installation's secret store.
// A value written in the clear by an older version is still read, and is
// sealed at the next write.
std::string ReadProxyPassword(const TRegIniFile& root)
{
    const std::string stored = root.ReadString("Login", "ProxyPassword", "");
    if (!qm::SecretStore::IsSealed(stored))
        return Cut(stored, 100);
    // Room for 100 characters and the terminator, the same limit as for a password stored in the
    // clear. A sealed value that cannot be opened reads as an empty password.
    char plain[101];
    const std::string password = DecryptPassword(plain, sizeof(plain), stored.c_str()) < 0 ? "" : plain;
    OPENSSL_cleanse(plain, sizeof(plain));
    return password;
}

// An empty password is written as an empty entry, which clears a stored one. When sealing fails,
// nothing is written: the entry keeps its former value and the clear text does not reach the file.
void WriteProxyPassword(TRegIniFile& root, const std::string& password)
{
    if (password.empty()) {
        root.WriteString("Login", "ProxyPassword", "");
        return;
    }
    char sealed[512];
    if (SealPassword(password.c_str(), sealed, sizeof(sealed)) < 0) {
        WriteLog("WriteLoginSettings: proxy password not saved (no secret store)");
        return;
    }
    root.WriteString("Login", "ProxyPassword", sealed);
}

} // namespace

int InitLoginReq()
{
    // A second call keeps the existing lists, so pointers to them stay valid.
    if (!LoginHostLists)
        LoginHostLists = new TLoginHostLists();
    return 0;
}

void FreeLoginReq()
{
    delete LoginHostLists;
    // Resetting the pointer makes a second free harmless and lets `InitLoginReq` create the lists
    // anew.
    LoginHostLists = nullptr;
}

// Missing keys fall back in two ways. Some settings, such as `defPort80` and `singleMode`, pass
// their present value as the default and so stay as they are; others, such as the proxy host, go
// back to a fixed default. Texts are cut and ports checked on the way in, because the file can be
// edited by hand.
void ReadLoginSettings(const TRegIniFile& root)
{
    TLoginSettings& s = LoginSettings;
    s.loginProfileIni = Cut(root.ReadString("Login", "LoginProfileIni", ".\\VQLogin.ini"), 1000);
    s.userId = Cut(root.ReadString("Login", "UserId", ""), 16);
    s.loadSaveUserId = root.ReadBool("Login", "LoadSaveUserId", s.loadSaveUserId);
    s.saveProfileName = Cut(root.ReadString("Login", "SaveProfileName", s.saveProfileName), 200);
    s.useProxyTunnel = root.ReadBool("Login", "UseProxyTunnel", false);
    s.proxyHost = Cut(root.ReadString("Login", "ProxyHost", "YourProxyServer"), 100);
    s.proxyPort = ReadPort(root, "ProxyPort", 80);
    s.proxyUserName = Cut(root.ReadString("Login", "ProxyUserName", ""), 100);
    s.proxyPassword = ReadProxyPassword(root);
    s.proxyUserAgent = Cut(root.ReadString("Login", "ProxyUserAgent", ""), 100);
    s.proxyBypassMode = root.ReadInteger("Login", "ProxyBypassMode", 0);
    s.tunnelHost = Cut(root.ReadString("Login", "TunnelHost", ""), 100);
    s.tunnelPort = ReadPort(root, "TunnelPort", 80);
    s.defPort80 = root.ReadBool("Login", "DefPort80", s.defPort80);
    s.singleMode = root.ReadBool("Login", "SingleMode", s.singleMode);
    s.profileSystemId = Cut(root.ReadString("Login", "ProfileSystemId", ""), 100);
    // A stored system id switches this on; an empty one leaves the flag as it was.
    if (!s.profileSystemId.empty())
        s.profileBySystemId = true;
    s.demoUserId = Cut(root.ReadString("Login", "DemoUserId", ""), 16);
    s.allowUnencryptedLinks = root.ReadBool("Login", "AllowUnencryptedLinks", false);

    static const char* const kHostNames[3] = {"Host", "Host2", "Host3"};
    for (int i = 0; i < 3; ++i)
        s.traderHost[i] = Cut(root.ReadString("TraderLink", kHostNames[i], ""), 255);
    ReadLinkSection(root, "TraderLink", s.traderLink, false);
    ReadLinkSection(root, "PriceLink", s.priceLink, true);
    ReadLinkSection(root, "LongPriceLink", s.longPriceLink, true);
    ReadLinkSection(root, "InformationLink", s.informationLink, true);
    ReadLinkSection(root, "MarginCheckLink", s.marginCheckLink, false);
    ReadLinkSection(root, "TradeBlotterLink", s.tradeBlotterLink, false);
}

void WriteLoginSettings(TRegIniFile& root, bool demoLogin, const char* systemId)
{
    const TLoginSettings& s = LoginSettings;
    // A demo login stores its own user id and nothing else, so the ordinary user's id, hosts and
    // proxy settings survive it.
    if (demoLogin) {
        root.WriteString("Login", "DemoUserId", s.demoUserId);
        return;
    }
    // A null system id is treated as empty, since a `std::string` must not be built from a null
    // pointer.
    const std::string system = systemId ? systemId : "";
    root.WriteString("Login", "UserId", s.userId);
    root.WriteBool("Login", "LoadSaveUserId", s.loadSaveUserId);
    root.WriteBool("Login", "UseProxyTunnel", s.useProxyTunnel);
    root.WriteString("Login", "ProxyHost", s.proxyHost);
    root.WriteInteger("Login", "ProxyPort", s.proxyPort);
    root.WriteString("Login", "ProxyUserName", s.proxyUserName);
    WriteProxyPassword(root, s.proxyPassword);
    root.WriteString("Login", "ProxyUserAgent", s.proxyUserAgent);
    root.WriteInteger("Login", "ProxyBypassMode", s.proxyBypassMode);
    root.WriteString("Login", "TunnelHost", s.tunnelHost);
    root.WriteInteger("Login", "TunnelPort", s.tunnelPort);
    root.WriteBool("Login", "DefPort80", s.defPort80);
    // Without a chosen profile name the system id is saved in its place. The id itself goes into
    // `ProfileSystemId`, where a non-empty value turns on `profileBySystemId` at the next read.
    root.WriteString("Login", "SaveProfileName", s.saveProfileName.empty() ? system : s.saveProfileName);
    root.WriteBool("Login", "SingleMode", s.singleMode);
    root.WriteString("Login", "ProfileSystemId", system);
    // The second and third host may hold the placeholder text in the current language. It is saved
    // as empty, or the next start would take it for a host name.
    const std::string placeholder = GetLangText(txt::Optional);
    root.WriteString("TraderLink", "Host", s.traderHost[0]);
    root.WriteString("TraderLink", "Host2", s.traderHost[1] == placeholder ? "" : s.traderHost[1]);
    root.WriteString("TraderLink", "Host3", s.traderHost[2] == placeholder ? "" : s.traderHost[2]);
}

uint16_t LoginDefaultPort()
{
    // A proxy tunnel without a tunnel host takes 443, even when port 80 is set. In the other cases
    // the port 80 setting decides between 80 and 8080.
    if (LoginSettings.useProxyTunnel && LoginSettings.tunnelHost.empty())
        return 443;
    return LoginSettings.defPort80 ? 80 : 8080;
}

void ParseLoginHost(const char* text, TServerHost& entry)
{
    ParseServerHost(text, entry, LoginDefaultPort());
}

int GetTradeLinkSslInfo(char* text, int length)
{
    if (!TradeCertReader.commonName || length <= 0)
        return -1;
    return TradeCertReader.commonName(text, length) < 0 ? -1 : 0;
}

// Picks the text in the user's language from the certificate's unit name. With the code "EN", the
// unit "TC=abc,EN=Hello" gives "Hello". Returns -1, with `text` untouched, when the name cannot be
// read, is empty or has no item for the language.
int GetTradeLinkCertField(char* text, int length)
{
    char unit[1024];
    if (!TradeCertReader.unitName || length <= 0 || TradeCertReader.unitName(unit, sizeof(unit)) < 0 ||
        unit[0] == '\0')
        return -1;
    char code[16];
    // The "=" belongs to the compared prefix, so a code does not match a longer one that begins
    // with the same letters.
    std::snprintf(code, sizeof(code), "%s=", GetLangText(txt::LanguageCode));
    const size_t codeLength = std::strlen(code);
    // Items are "<language code>=<text>", separated by ",".
    for (const char* item = unit; *item;) {
        const char* end = std::strchr(item, ',');
        const size_t itemLength = end ? static_cast<size_t>(end - item) : std::strlen(item);
        // The length check keeps a match inside the item: a shorter one could otherwise match only
        // by running on past its comma.
        if (itemLength >= codeLength && std::strncmp(item, code, codeLength) == 0) {
            // The item ends at a comma and not at a terminator, so the precision limits the copy
            // to its text.
            std::snprintf(text, static_cast<size_t>(length), "%.*s",
                          static_cast<int>(itemLength - codeLength), item + codeLength);
            return 0;
        }
        if (!end)
            break;
        item = end + 1;
    }
    return -1;
}

// Builds "user01@name text" from the user id, the certificate's common name and its text in the
// user's language. A part that cannot be read is left out along with its separator, and
// `hideServer` leaves the user id alone.
void GetConnectionText(const char* userId, bool hideServer, char* text, int length)
{
    if (length <= 0)
        return;
    std::string connection = Cut(userId ? userId : "", 16);
    char field[256];
    if (!hideServer) {
        if (GetTradeLinkSslInfo(field, sizeof(field)) == 0)
            connection += std::string("@") + field;
        if (GetTradeLinkCertField(field, sizeof(field)) == 0)
            connection += std::string(" ") + field;
    }
    std::snprintf(text, static_cast<size_t>(length), "%s", connection.c_str());
}

std::string LoginTokenFromProfileValue(const std::string& json)
{
    // The deleter frees the parsed tree on each way out. The token is copied into a string before
    // that happens.
    std::unique_ptr<cJSON, void (*)(cJSON*)> root(cJSON_Parse(json.c_str()), cJSON_Delete);
    if (!root || !cJSON_IsArray(root.get()))
        return {};
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, root.get())
    {
        // Elements without a text token are passed over, and the first one that has it wins:
        // [{"a":1},{"token":"abc"}] gives "abc".
        const cJSON* token = cJSON_GetObjectItemCaseSensitive(element, "token");
        if (cJSON_IsString(token) && token->valuestring)
            return Cut(token->valuestring, 200);
    }
    return {};
}

std::string ReadLoginToken(const std::string& keptValue)
{
    if (keptValue.empty())
        return {};
    char json[2001];
    if (DecryptPassword(json, sizeof(json), keptValue.c_str()) < 0)
        return {};
    std::string token = LoginTokenFromProfileValue(json);
    // The decrypted JSON is wiped once the token has been copied out of it, so the clear text does
    // not stay on the stack.
    OPENSSL_cleanse(json, sizeof(json));
    return token;
}
