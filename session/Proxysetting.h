// The proxy tunnel settings as the proxy settings dialog edits them: loaded
// from the login settings in force, checked, and stored back. The settings
// reach the registry with the other login settings after the next login
// (the password sealed there).
#pragma once

#include <string>

struct TLoginSettings;

// The dialog's texts; the ports as typed.
struct TProxyInput {
    std::string proxyHost;
    std::string proxyPort;
    std::string userName;
    std::string password;
    std::string userAgent;
    int bypassMode = 0; // 0 Auto, 1 SSL(Connect), 2 Remote Host
    std::string tunnelHost;
    std::string tunnelPort;
};

TProxyInput LoadProxyInput(const TLoginSettings& settings);
// Null when the input may be stored, else the message saying which value is
// wrong (the first in the dialog's order).
const char* CheckProxyInput(const TProxyInput& input);
// Stores checked input: texts cut to 100 characters, the ports as numbers.
void StoreProxyInput(const TProxyInput& input, TLoginSettings& settings);
