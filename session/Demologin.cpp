/*
 * Fetches a demo account from a web service and turns it into a pending login. Start posts a small
 * JSON request through request_, and Poll later runs Answered or Failed on the caller's thread.
 * Answered parses the body with ReadDemoAnswer and passes on either an account or a status text.
 * ApplyDemoAccount then stores such an account in the login settings and requests the login. The
 * password is overwritten at each stage once it has been handed on.
 */
#include "session/Demologin.h"

#include <openssl/crypto.h>

#include <cstdio>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "session/Jsonhelp.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"

namespace qm {

namespace {

// Shorter than the 20 seconds a CurlRequest allows by default.
constexpr int32_t kDemoTimeoutSeconds = 10;
// Stays below kCurlPostBodyMax (1024), so the request is never refused for its length.
constexpr size_t kDemoBodyMax = 1023;
// The demo service answers with one small object.
constexpr size_t kDemoAnswerMax = 64 * 1024;
constexpr size_t kHomeLinkMax = 1000;

// Cuts by bytes, not characters; a shorter text passes unchanged.
std::string Truncated(std::string text, size_t size)
{
    if (text.size() > size)
        text.resize(size);
    return text;
}

// A JSON string's content: the characters that would end or break the
// string are escaped, so a user id cannot add members to the request.
std::string JsonEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            out += code;
        } else {
            // Bytes from 0x80 up pass unchanged. The unsigned comparison above matters here, since
            // as a signed char they would be negative and be taken for control characters.
            out += c;
        }
    }
    return out;
}

// Gives the text, a colon and the code, for example "text:-28" after a timeout.
std::string StatusWithCode(TextId textId, int32_t code)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s:%d", GetLangText(textId), code);
    return text;
}

} // namespace

std::string DemoRequestBody(const std::string& systemId, const std::string& demoUserId, int32_t lang)
{
    char body[kDemoBodyMax + 1];
    // The language goes out as a string, not a number: 1 is sent as "langid":"1".
    std::snprintf(body, sizeof body, R"({"systemId": "%s", "userId": "%s", "langid":"%d"})",
                  JsonEscaped(systemId).c_str(), JsonEscaped(demoUserId).c_str(), lang);
    return body;
}

// Checks in order that the body is an object, that it has exactly three members and that no
// failure is reported. The first check that fails supplies the status and code, and the account is
// left unread.
TDemoAnswer ReadDemoAnswer(std::string_view body)
{
    TDemoAnswer answer;
    const JsonPtr root = ParseJson(body);
    if (!root || !cJSON_IsObject(root.get())) {
        answer.status = GetLangText(txt::DemoAccInfoAnalyzeError);
        answer.code = -1;
        return answer;
    }
    // The members read here are resultCode, resultMsg and data; an object with two or four members
    // is refused even if those it has are valid.
    if (cJSON_GetArraySize(root.get()) != 3) {
        answer.status = GetLangText(txt::DemoAccInfoSizeError);
        answer.code = -1;
        return answer;
    }
    // An answer without "resultCode" names no failure: it is taken as success.
    const auto resultCode = static_cast<int32_t>(JsonInteger(root.get(), "resultCode", 0));
    if (resultCode != 0) {
        const std::string message = JsonString(root.get(), "resultMsg");
        WriteLog("Demo AccInfo Error: %d : %s", resultCode, message.c_str());
        // The service's own code and message are shown, for example "12 : message".
        answer.status = std::to_string(resultCode) + " : " + message;
        answer.code = resultCode;
        return answer;
    }
    // Points into root, which must stay alive until the strings below have been copied out.
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(root.get(), "data");
    answer.account.systemId = Truncated(JsonString(data, "systemId"), 100);
    answer.account.host1 = Truncated(JsonString(data, "host1"), 255);
    answer.account.host2 = Truncated(JsonString(data, "host2"), 255);
    answer.account.userId = Truncated(JsonString(data, "userId"), 100);
    answer.account.password = Truncated(JsonString(data, "loginPsw"), 100);
    // Set only here, after all checks, so the caller can rely on this one flag.
    answer.accepted = true;
    return answer;
}

std::string HomeLinkUrl(const std::string& base, const std::string& systemId, int32_t lang)
{
    // Without a base or a system id there is no link, and the result is empty.
    if (base.empty() || systemId.empty())
        return "";
    char tail[256];
    // The id is capped at 100 characters to leave room for the other items. %g drops trailing
    // zeros, so a release of 2.50 appears as 2.5.
    std::snprintf(tail, sizeof tail, "?system_id=%.100s&langid=%d&app_id=%d&app_rel=%g", systemId.c_str(),
                  lang, kAppId, kTerminalRelease);
    return Truncated(base + tail, kHomeLinkMax);
}

int32_t TDemoLogin::Start(const std::string& url, const std::string& systemId, int32_t lang)
{
    if (onStatus)
        onStatus(GetLangText(txt::DemoLoginReq), 0);
    // Tested before any field of request_ is written, because those belong to the owner only while
    // it is idle. The running request goes on and still delivers its answer.
    if (request_.Busy()) {
        WriteLog("curlFreeDemoReq Query Connection Error");
        if (onStatus)
            onStatus(StatusWithCode(txt::DemoLoginReqError, kCurlFailedInit), kCurlFailedInit);
        return kCurlFailedInit;
    }
    // An empty url selects the default service and, below, the default system id with it; the
    // systemId passed in is then ignored.
    request_.url = url.empty() ? kDefaultDemoUrl : url;
    request_.timeout = kDemoTimeoutSeconds;
    request_.maxBody = kDemoAnswerMax;
    request_.postBody =
        DemoRequestBody(url.empty() ? kDefaultDemoSystemId : systemId, LoginSettings.demoUserId, lang);
    request_.hasPostBody = true;
    // Stays off until ApplyDemoAccount has a new account to select the profile by.
    LoginSettings.profileBySystemId = false;
    const int32_t result =
        request_.Start({.done = [this](const char* body, size_t length) { Answered(body, length); },
                        .error = [this](int code, long) { Failed(code); }});
    DebugPrint("DemoLogin: %s ,[%s]", request_.url.c_str(), request_.postBody.c_str());
    // Here the request never began, so no answer will follow and the failure must be reported at
    // once.
    if (result != 0) {
        WriteLog("curlFreeDemoReq Query Connection Error");
        if (onStatus)
            onStatus(StatusWithCode(txt::DemoLoginReqError, result), result);
    }
    return result;
}

bool TDemoLogin::Poll()
{
    // The status and account handlers run inside this call.
    return request_.Deliver();
}

void TDemoLogin::Answered(const char* body, size_t length)
{
    // The body is only lent for the length of this call; what is needed is copied into the answer.
    TDemoAnswer answer = ReadDemoAnswer(std::string_view(body, length));
    if (!answer.accepted) {
        if (onStatus)
            onStatus(answer.status, answer.code);
        return;
    }
    if (onAccount)
        onAccount(answer.account);
    // Done once the handler returns, so a handler has to take the password before then.
    OPENSSL_cleanse(answer.account.password.data(), answer.account.password.size());
}

// A server certificate that cannot be verified is a failure like any other:
// the answer carries a password and the hosts it is sent to, so it is never
// asked for again without the check.
void TDemoLogin::Failed(int code)
{
    // This only adds a log entry; the status below is reported for every code.
    if (code == kCurlPeerFailedVerification)
        WriteLog("curlFreeDemoReq certificate not verified: %d", code);
    if (onStatus)
        onStatus(StatusWithCode(txt::DemoAccInfoForFail, code), code);
}

void ApplyDemoAccount(TDemoAccount& account, bool autoRelogin, bool port80)
{
    LoginSettings.profileSystemId = account.systemId;
    LoginSettings.profileBySystemId = true;
    // Only the first 16 bytes are kept for the next demo request, while the login below gets the
    // full id: of a 20-character id, 16 are remembered and 20 are used.
    LoginSettings.demoUserId = Truncated(account.userId, 16);
    // A private copy lets the caller's password be wiped before the login hosts are set; the copy
    // is wiped right after.
    std::string password = account.password;
    OPENSSL_cleanse(account.password.data(), account.password.size());
    SetLoginHosts(account.host1.c_str(), account.host2.c_str(), "", account.userId.c_str(), password.data(),
                  autoRelogin, port80, "", -1, false);
    OPENSSL_cleanse(password.data(), password.size());
    // Set after the hosts and the password, so the login is not requested before its data is in
    // place.
    LoginRequest = kLoginRequestPending;
    if (LoginStatusSink)
        LoginStatusSink->SetStatus(GetLangText(txt::OddLotLoading), 0);
}

} // namespace qm
