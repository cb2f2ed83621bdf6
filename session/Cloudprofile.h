// The cloud's profile answers written where the terminal looks for them: the
// service links of the current system (CloudState), the saved profile values
// of the settings ("Profile\<system>", "OldProfile\<system>"), the login
// profile file the login dialog reads, and the server groups the login
// engine turns into host lists. Also the fallbacks used when no profile can
// be had: the old profile, the default login hosts, the trade server's links.
//
// Every text from an answer is cleaned of line breaks before it reaches a
// file or the settings, and system ids are made safe before they name one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TSysConInfo;

// The profile answers: -1 when the text does not parse or "result_code" is
// not 0 (nothing but the log changes then), else 0. `AnalyzeNewProfile`
// sets `publicDataMissing` when the current system has no 3001 link.
int AnalyzeNewProfile(std::string_view answer, bool& publicDataMissing);
int AnalyzeInitProfile(std::string_view answer);
// The system profile (a JSON array); -1 when it is not one.
int AnalyzeProfile(std::string_view answer);

// Writes the login profile file from the system list (one section per system).
int WriteServerHost();
int WriteProfileServerHost(const std::string& section, const TSysConInfo& record);
// Adds the current trade host (`ProfileTradeHost`), quoted, to the section's
// "EspHostList" unless its "HostList" names it already; 0, or -1 when the
// file or the section is missing.
int UpdateEspeciallyHostList(const std::string& section);
// The ';'-separated user id list with `userId` added (ten ids at most).
std::string AddToUserIdList(const std::string& list, const std::string& userId);
// The "EspHostList" JSON text with `host` added in double quotes.
std::string AddToEspHostList(const std::string& list, const std::string& host);
int WriteLoginHome(const std::string& systemId, const std::string& help, const std::string& demo,
                   const std::string& logo, const std::string& reset);

// The init profile's groups into the settings, each under its system's
// "Profile" section, by service number; nothing without a settings root.
void WriteInitProfileGroups();
// The pinning value (service 2037, sealed) saved with the profile of the
// system; "" when there is none.
std::string KeptPinningValue(const std::string& systemId);

void LoadOldProfile(const std::string& systemId);
void SetDefaultProfileHosts();
void SetDefaultChartLink();
void SetWebApiBase(const std::string& link);
void MarkDefaultProfile();
// The fallbacks flagged by the analysers (web-API, trade web and public-data
// links taken from the trade server's own).
void RunProfileFallbacks(bool& publicDataMissing);

// The login profile file (the path of the "LoginProfileIni" setting).
std::string LoginProfileFile();
// The current trade host text of the login.
std::string CurrentTradeHost();
// The current trade host as a login-profile entry names it: with its port
// unless that is the login's default, so that the saved entry reaches the
// same server again.
std::string ProfileTradeHost();
