// A strategy file (".vqs"): four sections of the user's settings as text.
// "!" starts a section (a sub-key as its parent's name, "\" and its own),
// "@" names a value and "#" gives its text; the script source is "$"
// followed by its text and a line "$" alone.
//
// The import reads the file whole before it writes anything, and only takes
// what a strategy file holds: the four sections and their sub-keys to three
// levels, no empty or ".." level, a bounded number of values of bounded
// length. Anything else makes the file invalid and nothing is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TRegIniFile;

inline constexpr const char* kStrategyFileSections[] = {"StrategyInfo", "ScriptChartForms",
                                                        "ScriptSourceCode", "ScripterSettings"};
constexpr size_t kStrategyFileMaxValues = 2000;
constexpr size_t kStrategyFileMaxValueLength = 256 * 1024;
constexpr size_t kStrategyFileLineLength = 1000;
constexpr int kStrategyFileSubLevels = 3;

// One value read from a file: section path, name, text.
struct TStrategyFileValue {
    std::string section;
    std::string name;
    std::string value;
};

void EraseStrategySections(TRegIniFile& ini);
// The four sections of the settings as the file's text.
std::string ExportStrategySections(const TRegIniFile& ini);
// Reads a file's text; false (and nothing in `values`) when it is not a
// file the import may take.
bool ParseStrategyFile(std::string_view text, std::vector<TStrategyFileValue>& values);
// Erases the four sections and writes the file's values into them; false,
// and the settings untouched, when the file is refused.
bool ImportStrategySections(std::string_view text, TRegIniFile& ini);
