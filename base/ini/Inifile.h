// An INI file read and written the way the Windows profile calls treat one,
// which the login profile file and its writers rely on:
//  - section and value names compare without regard to ASCII case; the first
//    of two equal sections or names is the one that counts;
//  - a value read is trimmed of blanks and of one pair of surrounding quotes;
//  - values are never cut, however long;
//  - every call reads the file as it stands and every write saves it at once,
//    so two objects (or two programs) on one file see each other's writes.
// A missing file reads as empty. Writes refuse texts that would break the
// line structure (CR, LF, NUL anywhere; "=" in a value name; "]" in a
// section name) so that no value can smuggle in another key or section.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
  public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }
    // Whether the file exists and can be read.
    bool Exists() const;

    // Section names in file order.
    std::vector<std::string> ReadSections() const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    // Decimal, or hexadecimal after "0x" or "$"; `def` when missing or not a number.
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

    // False when the text is refused or the file cannot be written.
    bool WriteString(std::string_view section, std::string_view ident, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    bool WriteBool(std::string_view section, std::string_view ident, bool value);
    // Removes the section with all its values; true also when there was none.
    bool EraseSection(std::string_view section);

  private:
    std::string fileName_;
};

// Splits a delimited list the way the class library's delimited text does:
// blanks (and control characters) also end an item, a quoted item may hold
// them and the delimiter ("" inside stands for one quote), ";;" gives an
// empty item and so does a delimiter at the very end.
std::vector<std::string> SplitDelimitedText(std::string_view text, char delimiter, char quote = '"');
