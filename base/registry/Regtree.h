// The settings key tree: keys hold string values and sub-keys. Names compare
// without regard to ASCII case but keep the case they were first written
// with, as the settings of the Windows program did. Sub-keys are listed in
// name order, values in the order they were first written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// Case-insensitive (ASCII) name comparison; bytes above 127 compare as they are.
bool SameRegName(std::string_view a, std::string_view b);
bool RegNameLess(std::string_view a, std::string_view b);

// Deepest key level kept (the root is level 0), as in the Windows registry.
// Copying, storing and freeing a tree walk it recursively, so no tree may
// grow deeper, whatever a file or a caller asks for.
constexpr size_t kMaxRegDepth = 512;

// A key path is the list of its levels; "\" separates them in texts.
using RegPath = std::vector<std::string>;
// Splits "a\b\\c" into {a, b, c}: empty levels (doubled or edge separators) are dropped.
RegPath SplitRegPath(std::string_view path);
std::string JoinRegPath(const RegPath& path);
RegPath Concat(RegPath base, const RegPath& rest);

class RegKey {
  public:
    using NamedValue = std::pair<std::string, std::string>;

    RegKey() = default;
    explicit RegKey(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    const RegKey* Child(std::string_view name) const;
    RegKey* Child(std::string_view name);
    RegKey& ChildOrCreate(std::string_view name);
    bool RemoveChild(std::string_view name);
    // Removes the child and hands it over; false when there is none.
    bool TakeChild(std::string_view name, RegKey& taken);
    // Adds `key` under its own name; an existing child of that name is merged into.
    void Adopt(RegKey key);
    const std::vector<RegKey>& Children() const { return children_; }

    const RegKey* Find(const RegPath& path) const;
    RegKey* Find(const RegPath& path);
    RegKey& FindOrCreate(const RegPath& path);

    const std::string* Value(std::string_view name) const;
    void SetValue(std::string_view name, std::string value);
    bool RemoveValue(std::string_view name);
    const std::vector<NamedValue>& Values() const { return values_; }

    void Rename(std::string name) { name_ = std::move(name); }

  private:
    std::vector<RegKey>::iterator LowerBound(std::string_view name);

    std::string name_;
    std::vector<RegKey> children_;   // sorted by RegNameLess
    std::vector<NamedValue> values_; // in first-written order
};

// One change made through a settings object. Changes are replayed on the
// newest stored tree when the object commits, so that two running copies of
// the program never lose each other's writes.
struct RegChange {
    enum Kind { CreateKey, SetValue, DeleteValue, DeleteKey, MoveKey };
    Kind kind;
    RegPath path;      // the key concerned (source for MoveKey)
    RegPath target;    // MoveKey only
    std::string name;  // value name
    std::string value; // SetValue only
};

// Applies one change to a tree. A move happens only when the source exists,
// the target does not, and the target is not inside the source. False (the
// tree unchanged) when the change would put a key below kMaxRegDepth.
bool ApplyRegChange(RegKey& root, const RegChange& change);

// The stored text form: a header, one line per key and per value, and an end
// mark. ParseRegTree answers false for a text without the header or the end
// mark (a file cut short) or with keys below kMaxRegDepth; what it could read
// is still in `root`, without those keys and their values.
std::string SerializeRegTree(const RegKey& root);
bool ParseRegTree(std::string_view text, RegKey& root);

} // namespace qm
