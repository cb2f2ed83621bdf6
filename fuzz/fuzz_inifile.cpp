// The ini reader on any file, as a login profile file that the user edited
// or another program wrote could hold: every section it lists is found,
// every name of a value line reads (as text, number, flag and delimited
// list), the login profile's readers take every section (its names, its
// host lists and their display names in each language, its server groups),
// and a value written reads back while every other value reads as before.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ini/Inifile.h"
#include "fuzz/Fuzzkit.h"
#include "session/Servernav.h"
#include "session/ui/Loginprofile.h"

namespace {

// Reading is by whole file per call: inputs stay small enough for many calls.
constexpr size_t kLargestInput = 8192;
constexpr size_t kMostNames = 24;
// What a value that is not in the file reads as.
constexpr std::string_view kMissing = "\x01missing";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Adds the text unless the list holds it or is full: a name asked for twice
// reads the same file the same way twice, which finds nothing new.
void AddDistinct(std::vector<std::string>& list, std::string_view text)
{
    if (list.size() < kMostNames && std::find(list.begin(), list.end(), text) == list.end())
        list.emplace_back(text);
}

// The names before "=" of the file's lines, as a reader would ask for them.
std::vector<std::string> NamesOf(std::string_view text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size() && names.size() < kMostNames) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const size_t equal = line.find('=');
        if (equal != std::string_view::npos)
            AddDistinct(names, Trimmed(line.substr(0, equal)));
        start = end + 1;
    }
    return names;
}

// The profiles the login dialog lists in each of its languages, each looked
// up again by the name it shows. The lookup reads every section for each
// name, so only each language's first names are looked up (the rest take the
// same paths), and a name shown in two languages (a section without names
// shows its own in all three) once: it is found the same way.
void ReadProfileList(const TIniFile& ini)
{
    std::vector<std::string> shown;
    for (int32_t language = 0; language < 3; ++language) {
        const std::vector<TLoginProfileName> names = ReadProfileNames(ini, language);
        for (size_t i = 0; i < names.size() && i < kMostNames; ++i)
            if (std::find(shown.begin(), shown.end(), names[i].displayName) == shown.end())
                shown.push_back(names[i].displayName);
    }
    for (const std::string& name : shown)
        (void)FindProfileSection(ini, name);
}

// What the login dialog reads of a profile's hosts, in each of its languages.
void ReadProfile(const TIniFile& ini, const std::string& section)
{
    const TProfileHosts hosts = ReadProfileHosts(ini, section);
    for (int32_t language = 0; language < 3; ++language) {
        const THostChoices choices = ProfileHostChoices(hosts.host, hosts.hostList, hosts.nameList, language);
        Check(choices.names.empty()
                  ? choices.chosen == -1
                  : choices.chosen >= 0 && choices.chosen < static_cast<int32_t>(choices.names.size()));
        for (const std::string& name : choices.names)
            (void)HostOfName(name, hosts.hostList, hosts.nameList, language);
    }
    (void)ProfileHostCount(hosts.hostList, hosts.nameList);
}

using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values ReadAll(const TIniFile& ini, const std::vector<std::string>& sections,
               const std::vector<std::string>& names)
{
    Values values;
    for (const std::string& section : sections)
        for (const std::string& name : names)
            values[{section, name}] = ini.ReadString(section, name, kMissing);
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = qm::fuzz::FuzzHome("inifile") + "/VQLogin.ini";
    if (size > kLargestInput)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        Check(file.good());
    }
    TIniFile ini(path);
    std::vector<std::string> sections;
    for (const std::string& section : ini.ReadSections())
        AddDistinct(sections, section);
    const std::vector<std::string> names = NamesOf(text);
    // Every value as it reads before the write below.
    Values before;
    for (const std::string& section : sections) {
        Check(ini.SectionExists(section));
        for (const std::string& name : names) {
            (void)ini.ReadInteger(section, name, 0);
            (void)ini.ReadBool(section, name, false);
            const std::string& value = before[{section, name}] = ini.ReadString(section, name, kMissing);
            const std::string_view listed = value == kMissing ? std::string_view() : std::string_view(value);
            (void)SplitDelimitedText(listed, ',');
            (void)SplitDelimitedText(listed, ';');
        }
        ReadProfileServerGroups(ini, section);
        ReadProfile(ini, section);
    }
    ReadProfileList(ini);

    // A value written to the first section under the first name.
    if (sections.empty() || names.empty())
        return 0;
    const std::string& section = sections.front();
    const std::string& name = names.front();
    if (!ini.WriteString(section, name, "written"))
        return 0;
    Check(ini.ReadString(section, name, "") == "written");
    for (const auto& [key, value] : ReadAll(ini, sections, names))
        if (!(SameName(key.first, section) && SameName(key.second, name)))
            Check(value == before.at(key));
    return 0;
}
