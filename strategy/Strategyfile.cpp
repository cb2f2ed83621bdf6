/*
 * Turns a strategy's settings sections into marked text lines and back. Export walks the keys
 * recursively and stops at the depth the parser still accepts. Import goes through the parser,
 * which splits the text into lines, checks each section path and gathers the values in a list of
 * its own. The settings are erased and rewritten only after the whole text has passed, so that
 * order must stay.
 */
#include "strategy/Strategyfile.h"

#include "base/registry/Reginifile.h"

#include <algorithm>

namespace {

constexpr char kSourceSection[] = "ScriptSourceCode";
constexpr char kSourceValue[] = "ScriptSource";

// Writes the section's own values before descending, so each "@" and "#" pair stands under its own
// "!" line. A section without values still gets its "!" line.
void ExportValues(const TRegIniFile& ini, const std::string& section, int level, std::string& out)
{
    out += "!" + section + "\n";
    for (const auto& [name, value] : ini.ReadSectionValues(section)) {
        out += "@" + name + "\n";
        // A "#" value has to fit on one line, so a line feed becomes a blank: "a", line feed, "b"
        // goes out as "#a b".
        std::string line = value;
        std::replace(line.begin(), line.end(), '\n', ' ');
        out += "#" + line + "\n";
    }
    if (level >= kStrategyFileSubLevels)
        return;
    for (const std::string& sub : ini.GetKeyNames(section))
        ExportValues(ini, section.substr(0, 500) + "\\" + sub.substr(0, 100), level + 1, out);
}

// The trailing blanks, tabs, CR and LF go.
std::string_view TrimLineEnd(std::string_view line)
{
    while (!line.empty() &&
           (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

// One of the four sections, or a sub-key of one within the levels.
bool SectionAllowed(std::string_view section)
{
    // Empty parts are kept, so a doubled or trailing backslash shows up as an empty level and is
    // refused. An empty path gives one empty part, which is how a value ahead of the first "!"
    // line is refused.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = section.find('\\', start);
        parts.push_back(
            section.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (parts.size() > 1 + kStrategyFileSubLevels)
        return false;
    for (std::string_view part : parts)
        if (part.empty() || part == "." || part == "..")
            return false;
    return std::ranges::any_of(kStrategyFileSections, [&](const char* name) { return parts[0] == name; });
}

// The file's lines, each cut to its first 1000 characters.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The cut comes before the trim and counts the marker, so a "#" line carries at most 999
        // characters of value. The views point into the caller's text, which must outlive them.
        lines.push_back(TrimLineEnd(line.substr(0, kStrategyFileLineLength)));
        start = end + 1;
    }
    return lines;
}

} // namespace

void EraseStrategySections(TRegIniFile& ini)
{
    for (const char* section : kStrategyFileSections)
        ini.EraseSection(section);
}

std::string ExportStrategySections(const TRegIniFile& ini)
{
    std::string out;
    ExportValues(ini, "StrategyInfo", 0, out);
    ExportValues(ini, "ScriptChartForms", 0, out);
    // The source goes out as a "$" block because ExportValues would flatten its line breaks.
    out += std::string("!") + kSourceSection + "\n@" + kSourceValue + "\n$" +
           ini.ReadString(kSourceSection, kSourceValue, "") + "\n$\n";
    ExportValues(ini, "ScripterSettings", 0, out);
    return out;
}

bool ParseStrategyFile(std::string_view text, std::vector<TStrategyFileValue>& values)
{
    values.clear();
    std::vector<TStrategyFileValue> read;
    const std::vector<std::string_view> lines = SplitLines(text);
    std::string section;
    std::string name;
    auto add = [&](std::string value) {
        if (!SectionAllowed(section) || name.empty() || read.size() >= kStrategyFileMaxValues ||
            value.size() > kStrategyFileMaxValueLength)
            return false;
        read.push_back({section, name, std::move(value)});
        return true;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty())
            continue;
        const std::string_view rest = line.substr(1);
        switch (line[0]) {
        case '!':
            section = rest;
            if (!SectionAllowed(section))
                return false;
            break;
        case '@':
            name = rest;
            break;
        case '#':
            if (!add(std::string(rest)))
                return false;
            break;
        case '$': {
            std::string value = std::string(rest) + "\n";
            // Moves the outer index on to the closing line, which the outer loop then steps over.
            // A line that starts with "$" closes the block whatever follows, and a block still
            // open at the end of the text is taken as it stands.
            for (++i; i < lines.size() && (lines[i].empty() || lines[i][0] != '$'); ++i) {
                value.append(lines[i]);
                value += '\n';
                if (value.size() > kStrategyFileMaxValueLength)
                    return false;
            }
            if (!add(std::move(value)))
                return false;
            break;
        }
        default:
            break;
        }
    }
    values = std::move(read);
    return true;
}

bool ImportStrategySections(std::string_view text, TRegIniFile& ini)
{
    std::vector<TStrategyFileValue> values;
    if (!ParseStrategyFile(text, values))
        return false;
    EraseStrategySections(ini);
    for (const TStrategyFileValue& v : values)
        ini.WriteString(v.section, v.name, v.value);
    return true;
}
