// The login values that the broker's web pages take in their own addresses
// (beside the signed query), and the masking of their secrets for the debug
// output.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Installation.h"

struct TWebSessionValues {
    int32_t language = 0;
    double version = 0;
    double release = 0;
    double buildNumber = 0;
    std::string systemId; // at most 100 characters, percent-encoded
    int32_t ssoTime = 0;
    int32_t applicationId = 3;
    std::string userId; // the logged-in user, at most 16 characters
};
TWebSessionValues WebSessionValues();

// The AE id of the current account's first account record; "" when no
// account is loaded.
std::string CurrentAccountAeId();

// Gives the signed query of the broker's web pages the session's values:
// language, program version, system and user ids, token time, business date,
// the administrator right and the current account's AE id.
void InstallWebQuerySession(qm::Installation& program);

// The single-sign-on token, percent-encoded; "" when none is stored.
std::string EncodedSsoToken();

// The key of the web box and the price pages: MD5 hex of the language
// number followed by the logged-in user id.
std::string WebPageKey(const TWebSessionValues& session);

// The address with the values of its secrets (sso_token, key, hash, param)
// replaced by "***".
std::string MaskWebSecrets(const std::string& address);
