/*
 * Builds the query strings that carry the login to the broker's web pages, with the session values
 * taken from WebQueryHost. Both builders use the same parts: MakeWebKey makes a time-bound key
 * from the user id and password, DecryptPSW gives the token, and an MD5 over salt, system id, AE
 * id and administrator flag signs the query. Text values pass through UrlEncode before they are
 * joined, so that an & inside one does not start a new parameter.
 */
#include "session/Webquery.h"

#include <openssl/crypto.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Cipherkeys.h"
#include "core/Clock.h"
#include "core/Getdigest.h"
#include "core/Kvttimer.h"
#include "session/Pswcipher.h"

namespace {

// "%.*s" of a 16-character field that may lack its terminator.
std::string Field16(const std::string& text)
{
    // strnlen stops at 16 or at a terminator inside the text, whichever comes first.
    return text.substr(0, strnlen(text.c_str(), 16));
}

std::string Md5HexOf(const std::string& text)
{
    char hex[40] = {};
    if (Md5Hex(text.data(), text.size(), hex, sizeof hex) != 0)
        return "";
    return hex;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[kWebQuerySize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

// The time is written only after the first digest and the key only at the end, so on -1 the key
// buffer is untouched. With user USER01, salt SALTK and password pass1234 the first digest runs
// over USER01SALTKPASS1234, and the second over its hex followed by the seconds.
int MakeWebKey(int32_t* time_out, char* key, int key_size)
{
    if (time_out == nullptr || key == nullptr || key_size <= 0)
        return -1;
    const auto session = qm::WebQueryHost.Hold();
    char password[16] = {};
    const std::string stored = session->StoredPassword();
    if (DecryptPassword(password, sizeof password, stored.c_str()) < 0)
        return -1;
    for (char* p = password; *p; ++p)
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    std::string input = Field16(session->UserId());
    input += qm::GetCipherKeys().web_key_salt.substr(0, 100);
    input.append(password, strnlen(password, 16));
    std::string first = Md5HexOf(input);
    // Wiped before the check below, so that a failed digest does not skip it.
    OPENSSL_cleanse(password, sizeof password);
    OPENSSL_cleanse(input.data(), input.size());
    if (first.empty())
        return -1;
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    *time_out = now;
    // The caller gets the same number, since the key only fits the time it was made from.
    first += std::to_string(now);
    std::string result = Md5HexOf(first);
    OPENSSL_cleanse(first.data(), first.size());
    if (result.empty())
        return -1;
    snprintf(key, static_cast<size_t>(key_size), "%s", result.c_str());
    return 0;
}

bool HasQueryMark(const char* url)
{
    return url != nullptr && strchr(url, '?') != nullptr;
}

std::string UrlEncode(const std::string& text)
{
    std::string encoded;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            // Room for a percent sign, two hex digits and the terminator; c is unsigned, so byte
            // 0xE7 gives %E7 and not a longer, sign-extended value.
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

void BuildWebQuery(const char* url, char full_url[kWebQuerySize], char query[kWebQuerySize],
                   const char* user_id, bool with_ae_id, bool with_key, bool with_hash,
                   bool without_separator)
{
    if (url == nullptr)
        url = "";
    std::string text;
    if (!without_separator)
        text = HasQueryMark(url) ? "&" : "?";

    const auto session = qm::WebQueryHost.Hold();
    const std::string system_id = session->SystemId().substr(0, 100);
    text += Format("lang=%d&ver=%g&rel=%g&system_id=%s&sso_token=", session->Language(), session->Version(),
                   session->Release(), UrlEncode(system_id).c_str());
    // The token goes in apart, so that no format buffer keeps a copy of it.
    std::string sso_token = DecryptPSW();
    std::string encoded_token = UrlEncode(sso_token);
    text += encoded_token;
    OPENSSL_cleanse(sso_token.data(), sso_token.size());
    OPENSSL_cleanse(encoded_token.data(), encoded_token.size());
    text += Format("&sso_time=%d&build_no=%g&bus_date=%d&app_id=%d", session->SsoTime(),
                   session->BuildNumber(), DateToInt(session->BusinessDate()), session->ApplicationId());

    const bool admin = session->IsAdministrator();
    const std::string ae_id = Field16(session->AeId());
    if (with_hash) {
        // The hash takes the plain system id, not the encoded one, in a fixed order: SALTH, SYS1,
        // AE01 and 0 give SALTHSYS1AE010, while for an administrator the AE id is left out and the
        // input ends in 1.
        std::string input = qm::GetCipherKeys().web_hash_salt + system_id;
        if (!admin)
            input += ae_id;
        input += admin ? "1" : "0";
        text += Format("&hash=%.500s&admin_id=%d", Md5HexOf(input).c_str(), admin ? 1 : 0);
    }
    if (with_key) {
        int32_t time = 0;
        char key[100] = {};
        MakeWebKey(&time, key, sizeof key);
        text += Format("&time=%d&key=%.100s", time, key);
    }
    if (with_ae_id && !admin)
        text += "&ae_id=" + UrlEncode(ae_id);
    if (user_id != nullptr && user_id[0] != '\0')
        text += "&user_id=" + UrlEncode(Field16(user_id));

    snprintf(query, kWebQuerySize, "%s", text.c_str());
    // Joined from the cut query, so full_url can lose its end while query stays as it is: a URL of
    // 1999 characters or more leaves no room for it.
    snprintf(full_url, kWebQuerySize, "%s%s", url, query);
    OPENSSL_cleanse(text.data(), text.size());
}

std::string BuildMarketPageAddress(const std::string& link, std::string& shown)
{
    int32_t time = 0;
    char key[100] = {};
    // Without a key the address is still built, with an empty key value.
    if (MakeWebKey(&time, key, sizeof key) != 0)
        key[0] = '\0';
    const auto session = qm::WebQueryHost.Hold();
    const std::string system_id = session->SystemId().substr(0, 100);
    const bool admin = session->IsAdministrator();
    // head and middle stand on either side of the token, so `shown` and the address are made from
    // the same text and differ only in token, hash and key.
    const std::string head =
        link + Format("&action=vqproduct&lang=%d&ver=%g&rel=%g&system_id=%s&sso_token=", session->Language(),
                      session->Version(), session->Release(), UrlEncode(system_id).c_str());
    std::string middle = Format("&sso_time=%d&user_id=%s&time=%d", session->SsoTime(),
                                UrlEncode(Field16(session->UserId())).c_str(), time);
    std::string input = qm::GetCipherKeys().web_hash_salt + system_id;
    if (!admin) {
        const std::string ae_id = Field16(session->AeId());
        input += ae_id;
        middle += "&ae_id=" + UrlEncode(ae_id);
    }
    input += admin ? "1" : "0";
    const std::string admin_id = Format("&admin_id=%d", admin ? 1 : 0);
    shown = head + "***" + middle + "&hash=***&key=***" + admin_id;

    std::string sso_token = DecryptPSW();
    std::string address = head + UrlEncode(sso_token) + middle + "&hash=" + Md5HexOf(input).substr(0, 500) +
                          "&key=" + key + admin_id;
    OPENSSL_cleanse(sso_token.data(), sso_token.size());
    OPENSSL_cleanse(key, sizeof key);
    return address;
}

namespace qm {

} // namespace qm
