/*
 * Decides whether the title of a shown page may put text into the script. The title has to carry
 * the exact command word, and the page has to share the origin of the configured help address.
 * Both addresses go through the same normaliser, so letter case and a left-out default port make
 * no difference.
 */
#include "strategy/Scripterhelp.h"

#include <cctype>

std::string WebOrigin(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return {};
    std::string scheme = url.substr(0, schemeEnd);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https")
        return {};
    const size_t hostStart = schemeEnd + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    std::string authority =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    // A user part ("user@host") must not pass for the host.
    if (authority.find('@') != std::string::npos || authority.empty())
        return {};
    for (char& c : authority)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (authority.find(':') == std::string::npos)
        authority += scheme == "https" ? ":443" : ":80";
    return scheme + "://" + authority;
}

std::optional<std::string> ScripterPageInsert(const std::string& title, const std::string& pageUrl,
                                              const std::string& helpAddress)
{
    constexpr const char kCommand[] = "SCRIPTERPAGE";
    const size_t colon = title.find(':');
    if (colon == std::string::npos || title.compare(0, colon, kCommand) != 0)
        return std::nullopt;
    const std::string origin = WebOrigin(helpAddress);
    // Two unusable addresses both give "", so without the empty test they would count as the same
    // origin.
    if (origin.empty() || WebOrigin(pageUrl) != origin)
        return std::nullopt;
    std::string text = title.substr(colon + 1, 99);
    if (text.empty())
        return std::nullopt;
    return text;
}
