// The trial (demo) login: the broker's demo service hands out a demo account
// (its system, trade hosts, user id and password) over HTTPS, and the login
// then goes on with it as after the Login button. Also the addresses of the
// login dialog's home links (help, reset password), which carry the system,
// the language and the program's release.
#pragma once

#include "session/Curlrequest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

// The demo service of the broker used when the profile names none.
constexpr const char* kDefaultDemoUrl = "https://demo.quelmont.com.hk:9000/apiDemoAccount/demo/login";
// The system asked for when the profile names no demo service.
constexpr const char* kDefaultDemoSystemId = "ZA_R";

// The POST body: system id, demo user id (empty before the first demo login)
// and language number 0-2.
std::string DemoRequestBody(const std::string& systemId, const std::string& demoUserId, int32_t lang);

struct TDemoAccount {
    std::string systemId; // 100 characters
    std::string host1;    // 255
    std::string host2;    // 255
    std::string userId;   // 100
    std::string password; // 100; wiped by the owner once used
};

struct TDemoAnswer {
    bool accepted = false;
    // The status line's text and code for an answer that was not accepted.
    std::string status;
    int32_t code = 0;
    TDemoAccount account;
};

// Reads the service's answer: exactly the members "resultCode", "resultMsg"
// and "data". `lang` 0 keeps the message's own text in the status line.
TDemoAnswer ReadDemoAnswer(std::string_view body);

// "<base>?system_id=..&langid=..&app_id=..&app_rel=.." (the help and reset
// password pages), cut to 1000 characters; "" when base or system id is empty.
std::string HomeLinkUrl(const std::string& base, const std::string& systemId, int32_t lang);

// One demo request at a time; its answer comes back through `Poll`, which the
// owner calls from its own timer on the GUI thread.
class TDemoLogin {
  public:
    // Status line reports: text and code (0 for progress, else a failure).
    std::function<void(const std::string& text, int32_t code)> onStatus;
    // An accepted answer: the owner logs in with the account.
    std::function<void(TDemoAccount& account)> onAccount;

    // Posts the request to `url` (the default service when empty) for
    // `systemId` (the default system when the url is empty). The result of
    // CurlRequest::Start: 0, or -2 while the last request still runs.
    int32_t Start(const std::string& url, const std::string& systemId, int32_t lang);
    // Delivers a finished answer; whether one was delivered.
    bool Poll();
    bool Busy() const { return request_.Busy(); }

  private:
    void Answered(const char* body, size_t length);
    void Failed(int code);

    CurlRequest request_;
};

// Takes a demo account for the login that follows: its system becomes the
// profile system, its user the demo user; the hosts, user and password go to
// the login as typed ones would (the password is wiped), and the login is
// asked for (LoginRequest 5).
void ApplyDemoAccount(TDemoAccount& account, bool autoRelogin, bool port80);

} // namespace qm
