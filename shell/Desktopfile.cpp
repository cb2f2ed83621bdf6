/*
 * Writes the four desktop keys of the user's settings to a text file and reads such a file back.
 * Export goes key by key: a path line, the key's name and value lines, then its sub-keys by
 * recursion. Import goes line by line and remembers the last path and name, so each value line is
 * stored under what came before it; the order of lines therefore carries meaning. Every path is
 * checked against the desktop keys before a value is written.
 */
#include "shell/Desktopfile.h"

#include "core/Commonio.h"

#include <cstring>
#include <string>
#include <string_view>

const char* const kDesktopKeys[4] = {"DesktopForms", "DesktopProperties", "PriceList", "SingleDesktopForms"};

namespace {

constexpr size_t kPathMax = 1000;
constexpr size_t kItemMax = 500;
constexpr int kDeepestLevel = 5;
constexpr size_t kLineMax = 999;

void WriteItem(FILE* out, char kind, std::string_view text, size_t max)
{
    // The precision bounds the read as well, which a string_view needs because it may have no
    // terminator.
    fprintf(out, "%c%.*s\n", kind, static_cast<int>(std::min(text.size(), max)), text.data());
}

// Reads one line, keeping at most kLineMax characters of it: the rest of a
// longer line is dropped, so that it can never be taken for a line of its
// own. A NUL ends the line's text, not the line.
bool ReadLine(FILE* in, std::string& line)
{
    line.clear();
    int c = fgetc(in);
    // Only an end of file before the first character means that no line is left; a last line
    // without a newline is still returned.
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = fgetc(in))
        if (line.size() < kLineMax)
            line.push_back(static_cast<char>(c));
    line.resize(strnlen(line.c_str(), line.size()));
    // This also removes the carriage return of files with CR LF ends: "#12 \r" becomes "#12".
    while (!line.empty() && strchr(" \t\r", line.back()))
        line.pop_back();
    return true;
}

} // namespace

bool IsDesktopKeyPath(const std::string& path)
{
    qm::RegPath levels = qm::SplitRegPath(path);
    if (levels.empty())
        return false;
    // Only the first level is compared, so "PriceList\Columns" passes and "Other\PriceList" does
    // not.
    for (const char* key : kDesktopKeys)
        if (qm::SameRegName(levels.front(), key))
            return true;
    return false;
}

void ExportRegSection(const TRegIniFile& ini, const char* section, FILE* out)
{
    for (const auto& [name, value] : ini.ReadSectionValues(section)) {
        WriteItem(out, '@', name, kItemMax);
        WriteItem(out, '#', value, kItemMax);
    }
}

void ExportRegSubKeys(const char* keyPath, FILE* out, int depth)
{
    TRegIniPtr key = OpenUserSubIni(keyPath);
    if (!key)
        return;
    std::string path(keyPath, strnlen(keyPath, kPathMax));
    for (const std::string& name : key->ReadSections()) {
        std::string child = path + "\\" + name.substr(0, kItemMax);
        WriteItem(out, '!', child, kPathMax + 1 + kItemMax);
        ExportRegSection(*key, name.c_str(), out);
        // The first call has depth 1 and writes the first level below the key; the call with depth
        // 5 writes the fifth and goes no further.
        if (depth < kDeepestLevel)
            ExportRegSubKeys(child.c_str(), out, depth + 1);
    }
}

void ExportRegKey(const char* keyName, FILE* out)
{
    TRegIniPtr user = OpenUserIni();
    if (!user)
        return;
    // Written even if the key does not exist; a path line with no values after it changes nothing
    // on import.
    WriteItem(out, '!', keyName, kPathMax);
    ExportRegSection(*user, keyName, out);
    // Exporting must not create the key it looks at.
    bool exists = user->SectionExists(keyName);
    (void)CloseIni(std::move(user)); // only read: nothing to save
    if (exists)
        ExportRegSubKeys(keyName, out, 1);
}

int ExportDesktopSettings(const char* path)
{
    FILE* out = fopen(path, "w");
    if (!out)
        return -1;
    for (const char* key : kDesktopKeys)
        ExportRegKey(key, out);
    // Buffered text may reach the disk only now, so a failure to close counts as a failed export.
    return fclose(out) == 0 ? 0 : -1;
}

int ImportDesktopSettings(const char* path)
{
    FILE* in = fopen(path, "r");
    if (!in)
        return -1;
    TRegIniPtr user = OpenUserIni();
    if (!user) {
        fclose(in);
        return -1;
    }
    // `keyPath` and `valueName` last from line to line, so several values can share one path.
    // `refused` holds the last path logged, so a run of values under one foreign key gives one
    // message. A value before any path line matches its empty start and is dropped silently.
    std::string keyPath, valueName, line, refused;
    while (ReadLine(in, line)) {
        if (line.empty())
            continue;
        std::string rest = line.substr(1);
        switch (line[0]) {
        case '!':
            keyPath = rest.substr(0, kPathMax);
            break;
        case '@':
            valueName = rest;
            break;
        case '#':
            if (IsDesktopKeyPath(keyPath)) {
                user->WriteString(keyPath, valueName, rest);
            } else if (keyPath != refused) {
                WriteLog("Desktop file %s: key \"%s\" is not a desktop key, skipped", path, keyPath.c_str());
                refused = keyPath;
            }
            break;
        default:
            break;
        }
    }
    fclose(in);
    // Closing is what saves the values, so its result decides the return value.
    return CloseIni(std::move(user)) ? 0 : -1;
}

bool HasDesktopSettings()
{
    TRegIniPtr user = OpenUserIni();
    if (!user)
        return false;
    for (const char* key : kDesktopKeys)
        if (user->SectionExists(key))
            return true;
    return false;
}
