// A desktop file as the program loads it: any bytes as the file, imported
// into the user's settings, which held one section of their own before.
//
// The file is one item a line ("!" a key path, "@" a value name, "#" a
// value); a line is read up to its first 999 characters and its first NUL,
// without trailing blanks. Afterwards the settings must hold exactly the
// values the file's lines name, each under the key path named last before
// it and the value name named last, where that path lies under one of the
// four desktop keys; the section that was there before is untouched.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/registry/Regstore.h"
#include "base/registry/Regtree.h"
#include "core/Regini.h"
#include "fuzz/Fuzzkit.h"
#include "shell/Desktopfile.h"

namespace {

// An import rewrites the settings once and each check reads them whole: a
// file of a few hundred lines already holds every case of the reader, and
// smaller inputs leave the time to many more of them. The seeds are small
// files, one case of the reader each (the four desktop keys in any case, a
// key that is none, blanks, NULs, CR, a line and a path cut at their
// limits, values before any key or name), so that the inputs made from
// them stay small too.
constexpr size_t kLargestInput = 8192;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A value as the settings must hold it: the path and name as the file
// wrote them, and the value.
struct Expected {
    std::string path;
    std::string name;
    std::string value;
};
// Keyed by the path's levels and the name as the settings compare them.
using ExpectedValues = std::map<std::pair<std::string, std::string>, Expected>;

ExpectedValues ExpectedOf(std::string_view file)
{
    ExpectedValues values;
    std::string path, name;
    size_t start = 0;
    while (start < file.size()) {
        const size_t end = std::min(file.find('\n', start), file.size());
        std::string_view line = file.substr(start, std::min<size_t>(end - start, 999));
        start = end + 1;
        line = line.substr(0, line.find('\0'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::string rest(line.substr(1));
        if (line.front() == '!')
            path = rest.substr(0, 1000);
        else if (line.front() == '@')
            name = rest;
        else if (line.front() == '#' && IsDesktopKeyPath(path))
            values[{Lower(qm::JoinRegPath(qm::SplitRegPath(path))), Lower(name)}] = {path, name, rest};
    }
    return values;
}

// The settings of the user before each file: one section that is no
// desktop's. The last input's settings go with their file rather than
// section by section, which would read and write them all once more.
void ResetSettings()
{
    std::error_code ignored;
    std::filesystem::remove(qm::RegistryFilePath(), ignored);
    TRegIniPtr user = OpenUserIni();
    Check(user != nullptr);
    Check(user->ReadSections().empty());
    user->WriteString("Login", "Server", "127.0.0.1:18101");
    Check(CloseIni(std::move(user)));
}

// Every value below `section`, levels joined.
void CollectValues(const TRegIniFile& user, const std::string& section, std::set<std::string>& found)
{
    for (const auto& [name, value] : user.ReadSectionValues(section))
        found.insert(Lower(qm::JoinRegPath(qm::SplitRegPath(section))) + "\n" + Lower(name));
    for (const std::string& child : user.GetKeyNames(section))
        CollectValues(user, section + "\\" + child, found);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const std::string home = qm::fuzz::FuzzHome("desktopfile");
        SetRegRoot("quelmont");
        SetRegUser("DEMO1");
        return home + "/layout.sdt";
    }();
    if (size > kLargestInput)
        return 0;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file;
        Check(out.good());
    }
    ResetSettings();
    Check(ImportDesktopSettings(path.c_str()) == 0);

    const ExpectedValues expected = ExpectedOf(file);
    TRegIniPtr user = OpenUserIni();
    Check(user != nullptr);
    for (const auto& [key, value] : expected)
        Check(user->ReadString(value.path, value.name, "\x01missing") == value.value);
    Check(user->ReadString("Login", "Server", "") == "127.0.0.1:18101");
    std::set<std::string> found;
    for (const std::string& section : user->ReadSections())
        CollectValues(*user, section, found);
    Check(found.size() == expected.size() + 1);
    return 0;
}
