#include "links/Serverhost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Port text of 1 to 5 digits with a value in 1-65535, else 0.
uint16_t ParsePort(const char* text)
{
    size_t digits = 0;
    uint32_t value = 0;
    for (; text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        if (digits == 5)
            return 0;
        value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
    }
    if (digits == 0 || text[digits] != '\0' || value > 65535)
        return 0;
    return static_cast<uint16_t>(value);
}

} // namespace

TServerHost MakeServerHost(const char* host, uint16_t port)
{
    TServerHost entry;
    std::memset(&entry, 0, sizeof(entry));
    std::snprintf(entry.host, sizeof(entry.host), "%.255s", host ? host : "");
    entry.port = port;
    return entry;
}

void ParseServerHost(const char* text, TServerHost& entry, uint16_t defaultPort)
{
    char copy[256];
    std::snprintf(copy, sizeof(copy), "%.255s", text ? text : "");
    uint16_t port = defaultPort;
    if (char* colon = std::strchr(copy, ':')) {
        *colon = '\0';
        // A port outside 1-65535 (or no number at all) would connect nowhere
        // or wrap to another port; the default keeps the login usable.
        if (uint16_t given = ParsePort(colon + 1))
            port = given;
    }
    entry = MakeServerHost(copy[0] ? copy : "localhost", port);
}
