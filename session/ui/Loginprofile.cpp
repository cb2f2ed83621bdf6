/*
 * Turns the sections of a profile INI file into host lists and names for display, and writes
 * deletions back. Lists travel as JSON array texts: ReadProfileHosts assembles a host text and a
 * name text, which ProfileHostChoices, ProfileHostCount and HostOfName parse again and pair by
 * index up to the shorter length. Names are compared in the form HostDisplayName gives them, so a
 * lookup needs the same language as the listing. DeleteProfileHost works on the stored keys
 * instead of the assembled lists.
 */
#include "session/ui/Loginprofile.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <memory>

#include "base/ini/Inifile.h"
#include "base/registry/Regstore.h"
#include "core/Commonio.h"
#include "core/Langconv.h"
#include "core/Options.h"

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Empty and malformed texts both give a null pointer, which callers must expect; otherwise the
// pointer owns the whole tree.
JsonPtr Parse(const std::string& text)
{
    return JsonPtr(text.empty() ? nullptr : cJSON_Parse(text.c_str()), cJSON_Delete);
}

// The strings of a JSON array; none when the text is no array. Items that
// are no strings keep their place as empty texts, so the lists stay parallel.
std::vector<std::string> StringArray(const cJSON* array)
{
    std::vector<std::string> items;
    // cJSON_IsArray is false for null too, so a failed parse ends here as an empty list.
    if (!cJSON_IsArray(array))
        return items;
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array)
    {
        items.emplace_back(cJSON_IsString(item) && item->valuestring ? item->valuestring : "");
    }
    return items;
}

std::vector<std::string> StringArray(const std::string& text)
{
    // The parsed tree lives until the end of this statement; the strings are copied out before it
    // is freed.
    return StringArray(Parse(text).get());
}

// A JSON array of strings without blanks (["a","b"]); "" for none.
std::string JsonArrayText(const std::vector<std::string>& items)
{
    if (items.empty())
        return "";
    JsonPtr array(cJSON_CreateArray(), cJSON_Delete);
    for (const std::string& item : items)
        cJSON_AddItemToArray(array.get(), cJSON_CreateString(item.c_str()));
    // cJSON allocates the printed text, so it has to go back through cJSON_free, not delete.
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(array.get()), cJSON_free);
    return text ? std::string(text.get()) : std::string();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Drops the entry shown as `displayName`; `names` may be `hosts` itself.
// True when one was dropped; `hostWasDropped` when it was `lastHost`.
bool DropEntry(std::vector<std::string>& hosts, std::vector<std::string>& names,
               const std::string& displayName, int32_t language, const std::string& lastHost,
               bool& hostWasDropped)
{
    const size_t count = std::min(hosts.size(), names.size());
    std::vector<std::string> keptHosts, keptNames;
    bool dropped = false;
    for (size_t i = 0; i < count; ++i) {
        const std::string shown = HostDisplayName(names[i], language);
        if (shown == displayName) {
            // The loop goes on after a hit, so all entries shown under this name are dropped, not
            // just the first.
            dropped = true;
            hostWasDropped = hostWasDropped || hosts[i] == lastHost;
            continue;
        }
        keptHosts.push_back(hosts[i]);
        keptNames.push_back(shown);
    }
    hosts = std::move(keptHosts);
    names = std::move(keptNames);
    return dropped;
}

} // namespace

std::string LoginProfilePath(const std::string& setting)
{
    // Backslashes are turned first, so that the tests below need to know only "/". ".\VQLogin.ini"
    // becomes "./VQLogin.ini", then "VQLogin.ini", and is put behind the settings folder.
    std::string path = ReplaceAll(setting, "\\", "/");
    if (!path.empty() && path.front() == '/')
        return path;
    while (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return qm::RegistryFolder() + "/" + path;
}

std::vector<TLoginProfileName> ReadProfileNames(const TIniFile& ini, int32_t language)
{
    static const char* const kNameKeys[] = {"Name", "TChineseName", "SChineseName"};
    // A language outside 0 to 2 reads the "Name" key instead of running past the array.
    const char* key = kNameKeys[language >= 0 && language <= 2 ? language : 0];
    std::vector<TLoginProfileName> names;
    for (const std::string& section : ini.ReadSections()) {
        std::string name = ini.ReadString(section, key, "");
        names.push_back({section, name.empty() ? section : std::move(name)});
    }
    return names;
}

TProfileSection FindProfileSection(const TIniFile& ini, const std::string& name)
{
    for (const std::string& section : ini.ReadSections()) {
        for (const char* key : {"Name", "TChineseName", "SChineseName"}) {
            if (ini.ReadString(section, key, "") == name)
                return {section, ini.ReadString(section, "LoginSysName", "")};
        }
    }
    return {name, ""};
}

TProfileHosts ReadProfileHosts(const TIniFile& ini, const std::string& section)
{
    TProfileHosts hosts;
    hosts.host = ini.ReadString(section, "Host", "");
    hosts.hostList = ini.ReadString(section, "HostList", "");
    hosts.nameList = ini.ReadString(section, "HostNameList", "");
    const std::string extra = ini.ReadString(section, "EspHostList", "");
    // The single host keys count only when neither list key has text; one filled list is enough to
    // have "Host2" and "Host3" ignored.
    if (hosts.hostList.empty() && extra.empty()) {
        std::vector<std::string> given;
        for (const std::string& text :
             {hosts.host, ini.ReadString(section, "Host2", ""), ini.ReadString(section, "Host3", "")}) {
            if (!text.empty())
                given.push_back(text);
        }
        // The hosts serve as their own names. "Host" h1 and "Host2" h2 without "Host3" give
        // ["h1","h2"] for both lists; no hosts at all give two empty texts.
        hosts.hostList = hosts.nameList = JsonArrayText(given);
    }
    if (!extra.empty()) {
        if (hosts.hostList.empty()) {
            hosts.hostList = hosts.nameList = extra;
        } else {
            // "[a][b]" joins the two arrays into one.
            hosts.hostList = ReplaceAll(hosts.hostList + extra, "][", ",");
            // The names must grow by the same entries as the hosts, or the indexes would no longer
            // match: ["Main"] and ["e:9"] become ["Main","e:9"], the extra host being its own
            // name.
            hosts.nameList = ReplaceAll(hosts.nameList + extra, "][", ",");
        }
    }
    return hosts;
}

std::array<std::string, 5> ReadProfileCloudLinks(const TIniFile& ini, const std::string& section)
{
    std::array<std::string, 5> links;
    // Keys count from 1 and the array from 0: links[0] comes from "CLOUD1", or from
    // kCloudProfileServers[0] when the key is missing.
    for (size_t i = 0; i < links.size(); ++i)
        links[i] = ini.ReadString(section, "CLOUD" + std::to_string(i + 1), kCloudProfileServers[i]);
    return links;
}

std::string HostDisplayName(const std::string& name, int32_t language)
{
    // The conversion comes before the cut, so the limit applies to the text as shown.
    return qm::CutToDbcsBytes(language == 2 ? ToSimplifiedText(name) : name, 99);
}

THostChoices ProfileHostChoices(const std::string& host, const std::string& hostList,
                                const std::string& nameList, int32_t language)
{
    THostChoices choices;
    if (hostList.empty() || nameList.empty())
        return choices;
    const std::vector<std::string> hosts = StringArray(hostList);
    const std::vector<std::string> names = StringArray(nameList);
    const size_t count = std::min(hosts.size(), names.size());
    std::string chosen;
    for (size_t i = 0; i < count; ++i) {
        choices.names.push_back(HostDisplayName(names[i], language));
        // The test is for containment, not equality: a last host "b.example:2" also picks an entry
        // "b.example". There is no break, so a later match replaces an earlier one.
        if (host.find(hosts[i]) != std::string::npos)
            chosen = choices.names.back();
    }
    // Without any paired entry an unknown host is not added, and the choices stay empty.
    if (count > 0 && chosen.empty() && !host.empty()) {
        choices.names.push_back(host);
        chosen = host;
    }
    for (size_t i = 0; i < choices.names.size(); ++i) {
        // The choice is looked up by its text, so among equal display names the first position is
        // the one selected.
        if (choices.names[i] == chosen) {
            choices.chosen = static_cast<int32_t>(i);
            break;
        }
    }
    if (choices.chosen < 0 && count > 0)
        choices.chosen = 0;
    return choices;
}

int32_t ProfileHostCount(const std::string& hostList, const std::string& nameList)
{
    return static_cast<int32_t>(std::min(StringArray(hostList).size(), StringArray(nameList).size()));
}

std::string HostOfName(const std::string& name, const std::string& hostList, const std::string& nameList,
                       int32_t language)
{
    if (name.empty())
        return "";
    if (!hostList.empty() && !nameList.empty()) {
        const std::vector<std::string> hosts = StringArray(hostList);
        const std::vector<std::string> names = StringArray(nameList);
        const size_t count = std::min(hosts.size(), names.size());
        for (size_t i = 0; i < count; ++i) {
            // Compares the same converted and cut form that ProfileHostChoices lists; with
            // duplicate names the first host is returned.
            if (HostDisplayName(names[i], language) == name) {
                DebugPrint("Name:%s, Host:%s", name.c_str(), hosts[i].c_str());
                return hosts[i];
            }
        }
    }
    return name;
}

bool DeleteProfileHost(TIniFile& ini, const std::string& section, const std::string& displayName,
                       int32_t language)
{
    // Nothing to delete counts as success, and the file is not touched.
    if (displayName.empty())
        return true;
    const std::string lastHost = ini.ReadString(section, "Host", "");
    // The keys are read separately rather than through ReadProfileHosts, so that a rewrite does
    // not move "EspHostList" entries into "HostList".
    const JsonPtr hostArray = Parse(ini.ReadString(section, "HostList", ""));
    const JsonPtr nameArray = Parse(ini.ReadString(section, "HostNameList", ""));
    const JsonPtr extraArray = Parse(ini.ReadString(section, "EspHostList", ""));
    bool hostWasDropped = false;
    bool ok = true;
    bool dropped = false;
    if (hostArray && nameArray) {
        std::vector<std::string> hosts = StringArray(hostArray.get());
        std::vector<std::string> names = StringArray(nameArray.get());
        dropped = DropEntry(hosts, names, displayName, language, lastHost, hostWasDropped);
        if (dropped) {
            ok = ini.WriteString(section, "HostList", JsonArrayText(hosts)) &&
                 ini.WriteString(section, "HostNameList", JsonArrayText(names));
        }
    }
    // The extra list is tried only when the main lists had no such name. Its entries act as hosts
    // and names at once, hence the copy.
    if (!dropped && extraArray) {
        std::vector<std::string> extra = StringArray(extraArray.get());
        std::vector<std::string> shown = extra;
        if (DropEntry(extra, shown, displayName, language, lastHost, hostWasDropped))
            ok = ini.WriteString(section, "EspHostList", JsonArrayText(extra));
    }
    // "Host" is cleared only once the list was written; a failed write leaves the last host as it
    // was.
    if (ok && hostWasDropped)
        ok = ini.WriteString(section, "Host", "");
    return ok;
}
