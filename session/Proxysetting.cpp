/*
 * Moves the proxy settings between the login settings and the text form that is edited: loaded as
 * texts, checked, then written back. Ports travel as text, so the check decides whether they are
 * numbers before the store converts them. The store checks nothing itself, so CheckProxyInput must
 * have returned null for the same input first.
 */
#include "session/Proxysetting.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/Codemask.h"
#include "session/Loginsettings.h"

namespace {

bool HasWhiteSpace(const std::string& text)
{
    // The unsigned char parameter matters: isspace is undefined for negative values, which a plain
    // char above 127 can be.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// An integer text (sign, 1-9 digits) of 0 to 65535.
bool IsPortText(const std::string& text)
{
    if (!IsIntegerText(text.c_str()))
        return false;
    // Nine digits at most fit a 32-bit long, so the conversion cannot overflow before the range
    // test.
    const long port = std::strtol(text.c_str(), nullptr, 10);
    return port >= 0 && port <= 65535;
}

std::string Cut100(const std::string& text)
{
    return text.substr(0, 100);
}

} // namespace

TProxyInput LoadProxyInput(const TLoginSettings& settings)
{
    TProxyInput input;
    input.proxyHost = settings.proxyHost;
    input.proxyPort = std::to_string(settings.proxyPort);
    input.userName = settings.proxyUserName;
    input.password = settings.proxyPassword;
    input.userAgent = settings.proxyUserAgent;
    input.bypassMode = settings.proxyBypassMode;
    input.tunnelHost = settings.tunnelHost;
    input.tunnelPort = std::to_string(settings.tunnelPort);
    return input;
}

const char* CheckProxyInput(const TProxyInput& input)
{
    if (HasWhiteSpace(input.proxyHost))
        return "Invalid proxy host!";
    if (!IsPortText(input.proxyPort))
        return "Invalid proxy port!";
    if (HasWhiteSpace(input.tunnelHost))
        return "Invalid tunnel host!";
    if (!IsPortText(input.tunnelPort))
        return "Invalid tunnel port!";
    return nullptr;
}

void StoreProxyInput(const TProxyInput& input, TLoginSettings& settings)
{
    settings.proxyHost = Cut100(input.proxyHost);
    // The cast relies on the earlier check; an unchecked 65536 would become 0.
    settings.proxyPort = static_cast<uint16_t>(std::strtol(input.proxyPort.c_str(), nullptr, 10));
    settings.proxyUserName = Cut100(input.userName);
    // Wiped before the assignment, which may free the old buffer with the password still in it.
    OPENSSL_cleanse(settings.proxyPassword.data(), settings.proxyPassword.size());
    settings.proxyPassword = Cut100(input.password);
    settings.proxyUserAgent = Cut100(input.userAgent);
    settings.proxyBypassMode = std::clamp(input.bypassMode, 0, 2);
    settings.tunnelHost = Cut100(input.tunnelHost);
    settings.tunnelPort = static_cast<uint16_t>(std::strtol(input.tunnelPort.c_str(), nullptr, 10));
}
