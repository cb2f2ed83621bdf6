// The broker profile's links kept in the root settings, the preset desktop
// file names of the user roles, the demo user's settings removal and the
// version check against the version the profile offers.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"

// The profile's links and upgrade values (section "Profile\<system id>").
struct TProfileLinks {
    std::string adminBase;        // "2008"
    std::string logoPage;         // "2025"
    std::string jumpBase;         // "2028"
    std::string doneTradeService; // "2029"
    std::string opinionPage;      // "2030"
    std::string catalogueService; // "3001"
    std::string optionMenu;       // "3003"
    std::string eLearningPage;    // "3005"
    std::string toolKitBase;      // "3006"
    std::string updateVersion;
    std::string updateAction;
    std::string updateLink;
    int64_t updateActionTime = 0; // a local midnight; 0 unset
    std::string loginToken;       // "8841"
    std::string disclaimerLink;   // "disclaimer_link" of the old profile
    // Flags for the cloud profile client and the option window.
    bool logoLinkMissing = false;
    bool catalogueWanted = false;
    bool optionMenuMissing = false;
    bool optionMenuPresent = false;
    bool optionMenuReload = false;
};
extern TProfileLinks ProfileLinks;

// What reading the profile tells the windows; the default tells nobody.
class TProfileSettingsHost {
  public:
    virtual ~TProfileSettingsHost() = default;
    // A new logo page: the web panes showing it load it again.
    virtual void RefreshWebPanes() {}
};
// The host answering for the windows; none installed means none are told.
inline qm::Seam<TProfileSettingsHost> ProfileSettingsHost{"ProfileSettingsHost"};

// 0; -1 for an empty id or no root key; -2 when the profile has no section.
int32_t ReadProfileSettings(const std::string& systemId, bool requestMissingLinks);
void ReadProfileToken(const std::string& systemId);
void ReadOldProfileDisclaimer(const std::string& systemId);
// The logout reset: the upgrade values and the logo page.
void ResetProfileSession();

// Whether `candidate` (or the offered version when empty) is newer than the
// program's own version; false while no upgrade link is known.
bool IsNewerVersion(const std::string& candidate = "");
// The program's version text ("8.80.6").
std::string ProgramVersionText();
// Whether the upgrade window should be offered now (today's local midnight given).
bool UpgradeDue(int64_t todayMidnight);
// Postpones the offer: `midnight` becomes the remind date of the links and
// of the system's profile ("UpdateActionTime"). -1 for an empty id or when
// the settings could not be written.
int32_t SaveUpgradeRemindDate(const std::string& systemId, int64_t midnight);

// The preset desktop file of a role letter ("f", "o", "s") in the current
// folder; with fallBack the older extensions are tried when the file is missing.
std::string DefaultDesktopFileName(const std::string& role, bool fallBack, int screenHeight);
