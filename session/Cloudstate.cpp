/*
 * Keeps the shared cloud state and hooks as two globals, with helpers that clean outside texts and
 * date downloads. While the businessDate hook is unset the date stamp is 0, and then no download
 * counts as current. Tests reset both globals together.
 */
#include "session/Cloudstate.h"

#include <cctype>
#include <cstdio>

#include "core/Langtext.h"

TCloudState CloudState;
TCloudHooks CloudHooks;

namespace qm {

std::string SafeSystemId(std::string_view systemId)
{
    std::string safe(systemId.substr(0, 100));
    for (char& c : safe) {
        // The cast keeps bytes above 127 from reaching isalnum as negative values, which it does
        // not allow.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            c = '_';
    }
    return safe;
}

std::string CleanProfileValue(std::string_view text)
{
    // The length is given because the set itself contains a NUL.
    const size_t end = text.find_first_of(std::string_view("\r\n\0", 3));
    return std::string(text.substr(0, end));
}

std::string CloudHttpsBase(std::string_view link, bool slash)
{
    std::string base(link);
    std::string lower = base;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Dropping five characters removes "http:" in any case and keeps the slashes.
    if (lower.rfind("https:", 0) != 0 && lower.rfind("http:", 0) == 0)
        base = "https:" + base.substr(5);
    else if (lower.find("://") == std::string::npos && !base.empty())
        base = "https://" + base;
    if (slash && (base.empty() || base.back() != '/'))
        base += '/';
    return base;
}

void CopyText(char* target, size_t size, std::string_view text)
{
    if (size > 0)
        std::snprintf(target, size, "%.*s", static_cast<int>(text.size()), text.data());
}

int32_t BusinessDateStamp()
{
    return CloudHooks.businessDate ? static_cast<int32_t>(CloudHooks.businessDate()) : 0;
}

bool DownloadIsCurrent(int32_t lastDate)
{
    const int32_t today = BusinessDateStamp();
    return today != 0 && lastDate >= today;
}

int32_t CloudLanguage()
{
    const int32_t language = CurrentLanguage();
    return language >= 0 && language <= 2 ? language : 0;
}

namespace testing {

void ResetCloudState()
{
    CloudState = TCloudState();
    CloudHooks = TCloudHooks();
}

} // namespace testing
} // namespace qm
