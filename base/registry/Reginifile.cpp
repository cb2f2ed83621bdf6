/*
 * Gives one key of the settings store typed reads and writes. Each write goes through Change,
 * which applies it to a private copy of the tree, so that later reads see it, and queues it for
 * Commit. Commit hands the queue to CommitRegistry, which applies it again to what is stored by
 * then; the private tree itself is not written out. Reads look their section up through
 * FindSection and fall back to the caller's default or an empty list.
 */
#include "base/registry/Reginifile.h"

#include "base/registry/Regstore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

using qm::RegChange;
using qm::RegKey;
using qm::RegPath;

namespace {

// Decimal with an optional sign and surrounding blanks, within int32;
// anything else is "not a number".
bool ParseInt32(const std::string& text, int32_t& out)
{
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    if (*begin == '\0')
        return false;
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but does not clear errno, so an old value there would reject
    // a good number.
    errno = 0;
    long long value = strtoll(begin, &end, 10);
    // "abc" leaves end at begin; "99999999999" fits a long long but is above 2147483647. Both are
    // refused here.
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    while (*end == ' ')
        ++end;
    // " 17 " reaches the terminator after its blanks and gives 17; "12x" stops at the x and is
    // refused.
    if (*end != '\0')
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

TRegIniFile::TRegIniFile(std::string_view keyPath)
    : keyPath_(qm::SplitRegPath(keyPath)), base_(qm::LoadRegistry())
{
    keyText_ = qm::JoinRegPath(keyPath_);
    // Queued even if nothing is written later, so opening alone creates the key; for an existing
    // key the queue stays empty and closing saves nothing.
    if (!base_->Find(keyPath_))
        Change({RegChange::CreateKey, keyPath_, {}, {}, {}});
}

TRegIniFile::~TRegIniFile()
{
    // The result is dropped here, so a caller that must know whether saving worked calls Commit
    // itself first.
    Commit();
}

bool TRegIniFile::Commit()
{
    if (changes_.empty())
        return true;
    if (!qm::CommitRegistry(changes_))
        return false;
    // Only the queue is emptied. own_ stays, so reads still show the tree as it was at open with
    // this object's changes, not what others saved since.
    changes_.clear();
    return true;
}

RegPath TRegIniFile::SectionPath(std::string_view section) const
{
    return qm::Concat(keyPath_, qm::SplitRegPath(section));
}

const RegKey* TRegIniFile::FindSection(std::string_view section) const
{
    return Tree().Find(SectionPath(section));
}

void TRegIniFile::Change(RegChange change)
{
    // base_ is shared with the store's cache, so the first change works on a copy.
    if (!own_)
        own_ = std::make_unique<RegKey>(*base_);
    // Applied before the move below empties the change.
    qm::ApplyRegChange(*own_, change);
    changes_.push_back(std::move(change));
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view def) const
{
    const RegKey* key = FindSection(section);
    const std::string* value = key ? key->Value(ident) : nullptr;
    return value ? *value : std::string(def);
}

int32_t TRegIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const
{
    const RegKey* key = FindSection(section);
    const std::string* value = key ? key->Value(ident) : nullptr;
    int32_t number;
    return (value && ParseInt32(*value, number)) ? number : def;
}

bool TRegIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const
{
    // A stored number other than 0 is true; text that is no number gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    Change({RegChange::SetValue, SectionPath(section), {}, std::string(ident), std::string(value)});
}

void TRegIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value)
{
    WriteString(section, ident, std::to_string(value));
}

void TRegIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TRegIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> names;
    if (const RegKey* key = FindSection(section))
        for (const auto& value : key->Values())
            names.push_back(value.first);
    return names;
}

std::vector<std::pair<std::string, std::string>>
TRegIniFile::ReadSectionValues(std::string_view section) const
{
    const RegKey* key = FindSection(section);
    return key ? key->Values() : std::vector<std::pair<std::string, std::string>>{};
}

std::vector<std::string> TRegIniFile::ReadSections() const
{
    return GetKeyNames("");
}

std::vector<std::string> TRegIniFile::GetKeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    if (const RegKey* key = FindSection(section))
        for (const RegKey& child : key->Children())
            names.push_back(child.Name());
    return names;
}

bool TRegIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TRegIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    const RegKey* key = FindSection(section);
    return key && key->Value(ident);
}

void TRegIniFile::EraseSection(std::string_view section)
{
    RegPath path = SectionPath(section);
    // A section of "" or "\" has no levels and means the object's own key, which is left alone.
    if (path.size() > keyPath_.size())
        Change({RegChange::DeleteKey, std::move(path), {}, {}, {}});
}

void TRegIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    Change({RegChange::DeleteValue, SectionPath(section), {}, std::string(ident), {}});
}

void TRegIniFile::MoveKey(std::string_view oldSection, std::string_view newSection)
{
    RegPath from = SectionPath(oldSection), to = SectionPath(newSection);
    if (from.size() > keyPath_.size() && to.size() > keyPath_.size())
        Change({RegChange::MoveKey, std::move(from), std::move(to), {}, {}});
}
