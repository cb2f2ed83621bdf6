/*
 * Copies one system's section of the root settings into the global ProfileLinks, and answers
 * upgrade and desktop-file questions. ReadProfileSettings fills the links and raises flags for
 * values that are missing or wanted; the token and the disclaimer have readers of their own. The
 * version functions work on those links in memory, so a profile must be read before UpgradeDue can
 * say yes. ResetProfileSession takes the upgrade values and the logo away again at logout.
 */
#include "services/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Programversion.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "core/Rights.h"

TProfileLinks ProfileLinks;

namespace {

constexpr size_t kLinkLength = 499; // the 500-character texts
constexpr size_t kTokenLength = 1999;
constexpr size_t kSystemIdLength = 100;

// The system id names a key of the root settings: it comes from the login
// profile, so it is made a plain key name first.
std::string ProfileSection(const char* kind, const std::string& systemId)
{
    // An id cannot add a key level: "A\B" becomes "A_B", so the section is "Profile\A_B".
    return std::string(kind) + "\\" + SafeRegKeyName(systemId, kSystemIdLength);
}

std::string Cut(std::string text, size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

} // namespace

// On -1 or -2 the links stay as an earlier read left them. On success the plain links are
// overwritten even by an empty value, while the logo, the catalogue and the option menu text keep
// their earlier value when the new one is empty.
int32_t ReadProfileSettings(const std::string& systemId, bool requestMissingLinks)
{
    if (systemId.empty())
        return -1;
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return -1;
    const std::string section = ProfileSection("Profile", systemId);
    if (!root->SectionExists(section)) {
        (void)CloseIni(std::move(root));
        return -2;
    }
    auto& links = ProfileLinks;
    // The default "" makes an absent value and an empty one look the same to the tests below.
    const auto read = [&](const char* name) { return root->ReadString(section, name, ""); };
    links.adminBase = Cut(read("2008"), kLinkLength);
    DebugPrint("Local 2008: %s", links.adminBase.c_str());
    if (std::string logo = read("2025"); !logo.empty()) {
        // Stored before the refresh, because the panes load the page again from the new link.
        links.logoPage = logo;
        ProfileSettingsHost->RefreshWebPanes();
    } else if (requestMissingLinks) {
        links.logoLinkMissing = true;
    }
    links.jumpBase = Cut(read("2028"), kLinkLength);
    links.doneTradeService = Cut(read("2029"), kLinkLength);
    links.opinionPage = Cut(read("2030"), kLinkLength);
    if (std::string catalogue = read("3001"); !catalogue.empty()) {
        links.catalogueService = catalogue;
        if (requestMissingLinks)
            links.catalogueWanted = true;
    }
    if (std::string optionMenu = read("3003"); optionMenu.empty()) {
        links.optionMenuMissing = true;
        links.optionMenuPresent = false;
    } else {
        links.optionMenu = optionMenu;
        links.optionMenuPresent = true;
        links.optionMenuReload = true;
    }
    links.eLearningPage = Cut(read("3005"), kLinkLength);
    links.toolKitBase = Cut(read("3006"), kLinkLength);
    links.updateVersion = Cut(read("UpdateVersion"), kLinkLength);
    links.updateAction = Cut(read("UpdateAction"), kLinkLength);
    links.updateLink = Cut(read("UpdateLink"), kLinkLength);
    // An absent date reads as 0, which is before any current day, so it does not hold an offer
    // back.
    links.updateActionTime = root->ReadInteger(section, "UpdateActionTime", 0);
    (void)CloseIni(std::move(root));
    return 0;
}

void ReadProfileToken(const std::string& systemId)
{
    // Cleared before the checks, so that a failed read cannot leave the previous system's token
    // behind.
    ProfileLinks.loginToken.clear();
    if (systemId.empty())
        return;
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return;
    const std::string section = ProfileSection("Profile", systemId);
    if (root->SectionExists(section))
        ProfileLinks.loginToken = Cut(root->ReadString(section, "8841", ""), kTokenLength);
    (void)CloseIni(std::move(root));
}

// Unlike the token, the link is not cleared first: an empty id or a missing section leaves the
// earlier one in place.
void ReadOldProfileDisclaimer(const std::string& systemId)
{
    if (systemId.empty())
        return;
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return;
    const std::string section = ProfileSection("OldProfile", systemId);
    if (root->SectionExists(section))
        ProfileLinks.disclaimerLink = root->ReadString(section, "disclaimer_link", "");
    (void)CloseIni(std::move(root));
}

// With updateLink empty, IsNewerVersion and UpgradeDue answer false until a profile is read again.
// The links not named here survive the reset.
void ResetProfileSession()
{
    auto& links = ProfileLinks;
    links.updateVersion.clear();
    links.updateAction.clear();
    links.updateLink.clear();
    links.updateActionTime = 0;
    links.logoPage.clear();
}

std::string ProgramVersionText()
{
    char text[64];
    // "%.2f" keeps the zero of 8.80 and "%g" prints a whole build without decimals, so 8.80 and 6
    // give "8.80.6".
    if (kProgramBuild != 0)
        std::snprintf(text, sizeof text, "%.2f.%g", kProgramRelease, kProgramBuild);
    else
        std::snprintf(text, sizeof text, "%.2f", kProgramRelease);
    return text;
}

bool IsNewerVersion(const std::string& candidate)
{
    if (ProfileLinks.updateLink.empty())
        return false;
    const std::string program = ProgramVersionText();
    const std::string offered = candidate.empty() ? ProfileLinks.updateVersion : candidate;
    const char* mine = program.c_str();
    const char* theirs = offered.c_str();
    // Part by part, each read as a base-36 number; a part that is no number reads as 0.
    while (*mine && *theirs) {
        char* mineEnd = nullptr;
        char* theirsEnd = nullptr;
        const long minePart = std::strtol(mine, &mineEnd, 36);
        const long theirPart = std::strtol(theirs, &theirsEnd, 36);
        // The first differing part decides: for "8.81" against "8.80.6" the 6 is never looked at.
        if (minePart != theirPart)
            return theirPart > minePart;
        // Steps over one separator but never past the terminator. A part without digits still
        // moves on by one character, so the loop ends.
        mine = *mineEnd ? mineEnd + 1 : mineEnd;
        theirs = *theirsEnd ? theirsEnd + 1 : theirsEnd;
    }
    return !*mine && *theirs;
}

bool UpgradeDue(int64_t todayMidnight)
{
    const auto& links = ProfileLinks;
    // The comparison is strict: a remind date of today silences the offer today and lets it return
    // tomorrow.
    return !links.updateAction.empty() && !links.updateLink.empty() && links.updateAction == "A" &&
           todayMidnight > links.updateActionTime && IsNewerVersion();
}

int32_t SaveUpgradeRemindDate(const std::string& systemId, int64_t midnight)
{
    // Set before anything can fail, so the offer is postponed in memory even when -1 is returned.
    ProfileLinks.updateActionTime = midnight;
    if (systemId.empty())
        return -1;
    TRegIniPtr root = OpenRootIni();
    if (!root)
        return -1;
    // The settings keep 32-bit integers: a time_t fits them until 2038.
    root->WriteInteger(ProfileSection("Profile", systemId), "UpdateActionTime",
                       static_cast<int32_t>(midnight));
    return CloseIni(std::move(root)) ? 0 : -1;
}

// Rights are tested in order, so an administrator who is also a market maker gets the "vqadmin-"
// name. Only the client name depends on the screen height.
std::string DefaultDesktopFileName(const std::string& role, bool fallBack, int screenHeight)
{
    const std::string letter = role.substr(0, 100);
    std::string base;
    if (HasRight(Right::Administrator))
        base = "vqadmin-" + letter;
    else if (HasRight(Right::MarketMaker))
        base = "vqmm-" + letter;
    else if (screenHeight >= 1080)
        base = "vqclient-" + letter + "1080";
    else
        base = "vqclient-" + letter;
    std::string name = base + ".sdt";
    if (!fallBack || std::filesystem::exists(name))
        return name;
    name = base + ".vq2";
    // The last name is returned unchecked, so the caller may get a file that does not exist.
    return std::filesystem::exists(name) ? name : base + ".vq";
}
