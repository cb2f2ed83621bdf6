/*
 * Tries the possible disclaimer locations in a fixed order and returns the first that qualifies.
 * Files must exist, but a configured server address is returned without being contacted, so the
 * two sources after it are then never looked at. One buffer serves every candidate.
 */
#include "shell/Disclaim.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/Commonio.h"
#include "links/Loginstate.h"
#include "services/Weblinks.h"
#include "session/Cloudstate.h"

namespace {

bool IsDisclaimerFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TDisclaimerSource FindDisclaimer(int32_t language)
{
    char name[400];
    // The profile name goes through the same filter as the cloud client's
    // file name, so a server-sent id cannot point outside the data folder.
    std::snprintf(name, sizeof name, "%s/%s_disclaimer%d.html", GetDataFolder().c_str(),
                  qm::SafeSystemId(LoginSystemId).c_str(), static_cast<int>(language));
    // With an empty data folder the path would start at the file system's root.
    if (!GetDataFolder().empty() && IsDisclaimerFile(name))
        return {TDisclaimerSource::Page, name};
    const std::string& server = WebCategoryLinks[kWebDisclaimerServer];
    if (!server.empty()) {
        // Capping the address at 300 characters leaves room in the 400-byte buffer for the query.
        std::snprintf(name, sizeof name, "%.300s/disclaimer.php?langid=%d", server.c_str(),
                      static_cast<int>(language));
        return {TDisclaimerSource::Address, name};
    }
    std::snprintf(name, sizeof name, "%.300sdisclaimer%d.html", GetExePath().c_str(),
                  static_cast<int>(language));
    if (IsDisclaimerFile(name))
        return {TDisclaimerSource::Page, name};
    std::snprintf(name, sizeof name, "disclaimer%d.txt", static_cast<int>(language));
    if (IsDisclaimerFile(name))
        return {TDisclaimerSource::Text, name};
    return {};
}
