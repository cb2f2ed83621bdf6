// A settings object on one key, with the registry-ini semantics the program
// was written against: a "section" is a sub-key path below the object's key
// ("" is the key itself, "\" separates levels), an "ident" is a value name,
// and every value is stored as a string. Integers are written as decimal
// text and read back with a default when missing or not a number; booleans
// are written "1" and "0".
//
// Reads see the stored settings as they were at open plus this object's own
// changes. Changes are saved when the object is committed or destroyed,
// all at once (see Regstore.h).
#pragma once

#include "base/registry/Regtree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TRegIniFile {
  public:
    // `keyPath` is below the user's settings root, levels separated by "\";
    // the key is created (at commit) when it does not exist.
    explicit TRegIniFile(std::string_view keyPath);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    const std::string& KeyPath() const { return keyText_; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    // Value names of a section in stored order (empty when it does not exist).
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Names and values of a section in stored order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;
    // Sub-keys of the object's key, in name order.
    std::vector<std::string> ReadSections() const;
    // Sub-keys of a section, in name order.
    std::vector<std::string> GetKeyNames(std::string_view section) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // Deletes a section with all its sub-keys.
    void EraseSection(std::string_view section);
    // Deletes one value.
    void DeleteKey(std::string_view section, std::string_view ident);
    // Renames a sub-key (with its values and sub-keys) when it exists and
    // the new name does not.
    void MoveKey(std::string_view oldSection, std::string_view newSection);

    // Saves the changes made so far; false when they could not be saved (the
    // reason went to the program log). The changes are then kept for a later try.
    bool Commit();

  private:
    const qm::RegKey& Tree() const { return own_ ? *own_ : *base_; }
    const qm::RegKey* FindSection(std::string_view section) const;
    qm::RegPath SectionPath(std::string_view section) const;
    void Change(qm::RegChange change);

    std::string keyText_;
    qm::RegPath keyPath_;
    std::shared_ptr<const qm::RegKey> base_; // stored tree at open, shared
    std::unique_ptr<qm::RegKey> own_;        // copy of it with our changes, made at the first change
    std::vector<qm::RegChange> changes_;
};
