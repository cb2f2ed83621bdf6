// Where the embedded browser may go. Pages load from the broker's web hosts
// over https (http only for the hosts a setting names), from the program's
// own page files and from the reports the terminal writes in the data
// folder. A link the user follows to any other web address opens in the
// desktop's browser; every other navigation, file or scheme is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::web {

struct TNavPolicy {
    // "host" or "host:port" (https without a port is 443); compared without
    // regard to case.
    std::vector<std::string> httpsHosts;
    std::vector<std::string> httpHosts; // http without a port is 80
    // Absolute paths of the program's own page files.
    std::vector<std::string> ownFiles;
    // Page files (.htm, .html) anywhere below this folder are allowed.
    std::string reportFolder;
};

enum class TNavDecision {
    Allow,
    OpenExternal, // a followed link to an outside web page
    Refuse,
};

// `followedLink` is true when the user clicked a link; a page that moves
// itself elsewhere is refused instead of opening the desktop's browser.
TNavDecision DecideNavigation(const TNavPolicy& policy, std::string_view url, bool followedLink);

// "host:port" of an http or https address with its port made explicit, or ""
// when the address is neither or has no host.
std::string WebOrigin(std::string_view url);

} // namespace qm::web
