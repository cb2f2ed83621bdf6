/*
 * Judges an address by its text alone, without touching the disk or the network. SplitUrl yields a
 * lower-case scheme and authority and a decoded path; file addresses are then matched by path,
 * http and https ones by an origin whose port is always written out. An address that cannot be
 * split is refused, and so is one that matches nothing, unless it is a followed link to a web
 * address.
 */
#include "platform/web/Navpolicy.h"

#include "base/os/Hexdigits.h"

#include <algorithm>
#include <cctype>

namespace qm::web {

namespace {

std::string Lower(std::string_view text)
{
    // The cast to unsigned char below matters: std::tolower is undefined for a negative char,
    // which a byte above 127 can be.
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

struct TUrlParts {
    std::string scheme; // lower case
    std::string authority;
    std::string path; // for file: the path, percent-decoded
};

// False for a malformed escape or an escaped NUL, which no real path holds.
bool PercentDecode(std::string_view text, std::string& out)
{
    // Decodes in one pass and never looks at its own output again, so "%252e" becomes "%2e" and
    // not a dot.
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the percent sign: in "a%4" it stands at 1 and the size is 3,
        // so the escape is cut short.
        if (i + 2 >= text.size())
            return false;
        const int high = qm::os::HexDigitValue(text[i + 1]);
        const int low = qm::os::HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        // "%2e" gives 2 * 16 + 14 = 46, a dot.
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

bool SplitUrl(std::string_view url, TUrlParts& parts)
{
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    parts.scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return true; // no authority (about:, data:, javascript:)
    rest.remove_prefix(2);
    // The authority ends at the first of these, so a host followed directly by a query is still
    // cut correctly.
    const size_t end = rest.find_first_of("/?#");
    parts.authority = Lower(rest.substr(0, end));
    const std::string_view path = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    // The query and fragment go before decoding, so an escaped "%3F" stays part of the path. A bad
    // escape in the path fails the whole address, for http and https too.
    return PercentDecode(path.substr(0, path.find_first_of("?#")), parts.path);
}

// "host:port" with the scheme's port when none is given; "" for a user part
// ("user@host"), which a broker's page address never carries.
std::string WithPort(const std::string& authority, const char* defaultPort)
{
    if (authority.empty() || authority.find('@') != std::string::npos)
        return "";
    // Colons inside brackets belong to an IPv6 address: "[::1]" has no port and becomes
    // "[::1]:443", while "[::1]:8443" is kept.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    return hasPort ? authority : authority + ":" + defaultPort;
}

bool HostListed(const std::vector<std::string>& hosts, const std::string& origin, const char* defaultPort)
{
    // The empty check is needed because a listed entry with a user part also turns into "", and
    // the two would match.
    return !origin.empty() && std::any_of(hosts.begin(), hosts.end(), [&](const std::string& host) {
        return WithPort(Lower(host), defaultPort) == origin;
    });
}

// The folder rule compares text only, so "/data/../etc/a.html" would pass as lying below "/data/".
// The path is already decoded here, which catches "%2e%2e" as well.
bool HasDotSegment(const std::string& path)
{
    return path.find("/../") != std::string::npos || path.find("/./") != std::string::npos ||
           path.ends_with("/..") || path.ends_with("/.");
}

bool IsPageFile(const std::string& path)
{
    const std::string lower = Lower(path);
    return lower.ends_with(".html") || lower.ends_with(".htm");
}

bool LocalFileAllowed(const TNavPolicy& policy, const TUrlParts& parts)
{
    // Only local files: "file:///path" or "file://localhost/path".
    if ((!parts.authority.empty() && parts.authority != "localhost") || parts.path.empty() ||
        HasDotSegment(parts.path))
        return false;
    if (std::find(policy.ownFiles.begin(), policy.ownFiles.end(), parts.path) != policy.ownFiles.end())
        return true;
    // Without this an empty folder would become "/" below and admit every page file on the disk.
    if (policy.reportFolder.empty())
        return false;
    std::string folder = policy.reportFolder;
    // The closing slash keeps "/data" from matching "/dataX/a.html".
    if (!folder.ends_with('/'))
        folder += '/';
    return parts.path.starts_with(folder) && IsPageFile(parts.path);
}

} // namespace

std::string WebOrigin(std::string_view url)
{
    TUrlParts parts;
    if (!SplitUrl(url, parts))
        return "";
    if (parts.scheme == "https")
        return WithPort(parts.authority, "443");
    if (parts.scheme == "http")
        return WithPort(parts.authority, "80");
    return "";
}

TNavDecision DecideNavigation(const TNavPolicy& policy, std::string_view url, bool followedLink)
{
    if (url == "about:blank")
        return TNavDecision::Allow;
    TUrlParts parts;
    if (!SplitUrl(url, parts))
        return TNavDecision::Refuse;
    if (parts.scheme == "file")
        return LocalFileAllowed(policy, parts) ? TNavDecision::Allow : TNavDecision::Refuse;
    if (parts.scheme != "https" && parts.scheme != "http")
        return TNavDecision::Refuse;
    // Empty for a missing host or a user part; refused before the link rule, so a click cannot
    // send such an address to the desktop's browser either.
    const std::string origin = WebOrigin(url);
    if (origin.empty())
        return TNavDecision::Refuse;
    // Each scheme has its own list, so a host listed for https is not thereby allowed over http.
    if (parts.scheme == "https" ? HostListed(policy.httpsHosts, origin, "443")
                                : HostListed(policy.httpHosts, origin, "80"))
        return TNavDecision::Allow;
    return followedLink ? TNavDecision::OpenExternal : TNavDecision::Refuse;
}

} // namespace qm::web
