// The login profile file: the broker's trading systems as sections of an INI
// file, each with its display names, its servers (host texts with display
// names), the user ids used with it and its manual server choice. These are
// the file's rules apart from the dialog that shows them: listing profiles
// by name, finding a profile from the name shown, offering its hosts by
// display name and finding the host behind a name, deleting a host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TIniFile;

// The file that the setting LoginProfileIni names. A relative name (the
// default ".\VQLogin.ini") lives in the program's settings folder, where the
// program writes it; an absolute one is taken as it is.
std::string LoginProfilePath(const std::string& setting);

struct TLoginProfileName {
    std::string section;
    std::string displayName;
};
// Every section in file order with its name in `language` (0 English, 1
// Traditional, 2 Simplified Chinese), or the section name when that is empty.
std::vector<TLoginProfileName> ReadProfileNames(const TIniFile& ini, int32_t language);

struct TProfileSection {
    std::string section;  // the text itself when no section has that name
    std::string systemId; // "LoginSysName"; empty when no section matched
};
// The first section (in file order) whose "Name", "TChineseName" or
// "SChineseName" equals `name`.
TProfileSection FindProfileSection(const TIniFile& ini, const std::string& name);

// The host last used and the profile's host and display-name lists (JSON
// arrays, parallel), put together from "HostList", "HostNameList",
// "EspHostList" and, when both lists are empty, "Host", "Host2", "Host3".
struct TProfileHosts {
    std::string host;
    std::string hostList;
    std::string nameList;
};
TProfileHosts ReadProfileHosts(const TIniFile& ini, const std::string& section);

// The profile's five cloud service links ("CLOUD1" to "CLOUD5"), the bases
// of the speed probes and profile requests; a link the profile does not
// name is the broker's built-in one.
std::array<std::string, 5> ReadProfileCloudLinks(const TIniFile& ini, const std::string& section);

// A host's display name as listed: in Simplified Chinese for language 2,
// at most 99 bytes in Big5 or GB (never cut inside a character).
std::string HostDisplayName(const std::string& name, int32_t language);

// The entries offered for a profile's hosts and the one chosen: the entry
// whose host `host` contains (the last such), else `host` itself added at
// the end, else the first. No entries when either list is empty.
struct THostChoices {
    std::vector<std::string> names;
    int32_t chosen = -1;
};
THostChoices ProfileHostChoices(const std::string& host, const std::string& hostList,
                                const std::string& nameList, int32_t language);

// How many hosts the two lists offer: the shorter list's length.
int32_t ProfileHostCount(const std::string& hostList, const std::string& nameList);

// The host behind a display name; a name that is no entry is a host itself.
std::string HostOfName(const std::string& name, const std::string& hostList, const std::string& nameList,
                       int32_t language);

// Drops the host shown as `displayName` from the section's lists ("Host"
// too when it was that host). False when the file could not be written.
bool DeleteProfileHost(TIniFile& ini, const std::string& section, const std::string& displayName,
                       int32_t language);
