#include "base/ini/Inifile.h"

#include "base/os/Atomicfile.h"
#include "base/os/Uniquefd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lines of a file, as views into the text read from it (or into a line a
// write puts in): the text outlives them.
using Lines = std::vector<std::string_view>;

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The file's bytes; false when it cannot be read. Every call of the class
// reads the file anew, so this is most of its time: the buffer takes the
// file's size at once, unfilled, and a file that does not grow meanwhile is
// read by one call and the one that finds its end.
bool ReadText(const std::string& fileName, std::unique_ptr<char[]>& bytes, size_t& used)
{
    const qm::os::UniqueFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    struct stat info;
    size_t room =
        ::fstat(fd.get(), &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 4096;
    bytes = std::make_unique_for_overwrite<char[]>(room);
    used = 0;
    for (;;) {
        if (used == room) {
            std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(room * 2);
            std::memcpy(larger.get(), bytes.get(), used);
            bytes = std::move(larger);
            room *= 2;
        }
        const ssize_t n = ::read(fd.get(), bytes.get() + used, room - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        used += static_cast<size_t>(n);
    }
}

// The lines as std::getline gives them, each without its CR before the LF.
Lines SplitLines(std::string_view text)
{
    size_t count = 1;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ++count;
    Lines lines;
    lines.reserve(count);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// A file's lines as views into its bytes, which this holds; a file that
// cannot be read has none.
struct Loaded {
    explicit Loaded(const std::string& fileName)
    {
        if (ReadText(fileName, bytes, size))
            lines = SplitLines({bytes.get(), size});
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    Lines lines;
};

// A fully written copy renamed over the file: a reader never sees half a file.
bool Save(const std::string& fileName, const Lines& lines)
{
    std::error_code error;
    const std::filesystem::path path(fileName);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    std::string text;
    for (const std::string_view line : lines)
        text.append(line).append("\n");
    // The file holds the user ids of the logins: a new one is the user's
    // alone, an existing one keeps the access its owner gave it.
    mode_t mode = 0600;
    struct stat existing;
    if (stat(fileName.c_str(), &existing) == 0)
        mode = existing.st_mode & 0777;
    return qm::os::ReplaceFile(fileName, text, mode);
}

// The name of a section header line, or false when the line is none.
bool SectionName(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    const size_t end = line.find(']');
    if (end == std::string_view::npos)
        return false;
    name = Trim(line.substr(1, end - 1));
    return true;
}

// The name and value of a value line (not a comment).
bool ValueLine(std::string_view line, std::string_view& name, std::string_view& value)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return false;
    const size_t equal = trimmed.find('=');
    if (equal == std::string_view::npos)
        return false;
    name = Trim(trimmed.substr(0, equal));
    value = trimmed.substr(equal + 1);
    return true;
}

// Lines [first, last) of the first section of that name: the header at
// `first`; `last` is the next header or the end.
struct SectionRange {
    size_t first = 0;
    size_t last = 0;
    bool found = false;
};

SectionRange FindSection(const Lines& lines, std::string_view section)
{
    SectionRange range;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (!SectionName(lines[i], name))
            continue;
        if (range.found) {
            range.last = i;
            return range;
        }
        if (SameName(name, section)) {
            range.found = true;
            range.first = i;
        }
    }
    range.last = lines.size();
    return range;
}

// Index of the first value line of that name in the section, or npos.
size_t FindValue(const Lines& lines, const SectionRange& range, std::string_view ident)
{
    if (!range.found)
        return std::string::npos;
    for (size_t i = range.first + 1; i < range.last; ++i) {
        std::string_view name, value;
        if (ValueLine(lines[i], name, value) && SameName(name, ident))
            return i;
    }
    return std::string::npos;
}

bool HasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool ParseInteger(std::string_view text, int32_t& out)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    int64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFll)
            return false;
    }
    if (base == 10 && value > (negative ? 2147483648ll : 2147483647ll))
        return false;
    // Hexadecimal texts name the 32 bits ("$FFFFFFFF" is -1).
    const uint32_t bits = static_cast<uint32_t>(negative ? -value : value);
    out = static_cast<int32_t>(bits);
    return true;
}

} // namespace

bool TIniFile::Exists() const
{
    return access(fileName_.c_str(), R_OK) == 0;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> sections;
    for (const std::string_view line : Loaded(fileName_).lines) {
        std::string_view name;
        if (SectionName(line, name))
            sections.emplace_back(name);
    }
    return sections;
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return FindSection(Loaded(fileName_).lines, section).found;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    const Loaded file(fileName_);
    const Lines& lines = file.lines;
    return FindValue(lines, FindSection(lines, section), ident) != std::string::npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const
{
    const Loaded file(fileName_);
    const Lines& lines = file.lines;
    const size_t index = FindValue(lines, FindSection(lines, section), ident);
    if (index == std::string::npos)
        return std::string(def);
    std::string_view name, value;
    ValueLine(lines[index], name, value);
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const
{
    int32_t value = def;
    return ParseInteger(ReadString(section, ident, ""), value) ? value : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    section = Trim(section);
    ident = Trim(ident);
    if (section.empty() || ident.empty() || HasLineBreakOrNul(section) || HasLineBreakOrNul(ident) ||
        HasLineBreakOrNul(value) || section.find(']') != std::string_view::npos ||
        ident.find('=') != std::string_view::npos || ident.front() == ';' || ident.front() == '[')
        return false;
    Loaded file(fileName_);
    Lines& lines = file.lines;
    const SectionRange range = FindSection(lines, section);
    const std::string line = std::string(ident) + "=" + std::string(value);
    if (!range.found) {
        const std::string header = "[" + std::string(section) + "]";
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back(header);
        lines.push_back(line);
        return Save(fileName_, lines);
    }
    const size_t index = FindValue(lines, range, ident);
    if (index != std::string::npos) {
        std::string_view name, old;
        ValueLine(lines[index], name, old);
        const std::string changed = std::string(name) + "=" + std::string(value);
        lines[index] = changed;
        return Save(fileName_, lines);
    }
    // After the section's last non-blank line, so the blank line that
    // parts it from the next section stays in place.
    size_t at = range.last;
    while (at > range.first + 1 && Trim(lines[at - 1]).empty())
        --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    return Save(fileName_, lines);
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value)
{
    return WriteString(section, ident, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    return WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::EraseSection(std::string_view section)
{
    Loaded file(fileName_);
    Lines& lines = file.lines;
    const SectionRange range = FindSection(lines, section);
    if (!range.found)
        return true;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range.first),
                lines.begin() + static_cast<std::ptrdiff_t>(range.last));
    return Save(fileName_, lines);
}

std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote)
{
    std::vector<std::string> items;
    // The text ends at a NUL, as the class library's did.
    text = text.substr(0, text.find('\0'));
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        std::string item;
        if (text[at] == quote) {
            ++at;
            while (at < text.size()) {
                if (text[at] == quote) {
                    if (at + 1 < text.size() && text[at + 1] == quote) {
                        item += quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                item += text[at++];
            }
        } else {
            const size_t start = at;
            while (at < text.size() && !IsBlank(text[at]) && text[at] != delimiter)
                ++at;
            item.assign(text.substr(start, at - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (at < text.size() && text[at] == delimiter) {
            if (at + 1 == text.size())
                items.emplace_back();
            ++at;
            skipBlanks();
        }
    }
    return items;
}
