/*
 * Keeps a tree of named keys with string values, edits it through replayable changes, and turns it
 * into lines of text and back. Sub-keys are found, inserted and removed through one binary search
 * over the sorted children, while values are searched from the front. ApplyRegChange and
 * ParseRegTree hold the tree to kMaxRegDepth, on which SerializeKey, Height and Adopt rely because
 * they recurse once per level. Keys lie by value in vectors, so a pointer to a key can go stale
 * when its siblings, or those of a key above it, change.
 */
#include "base/registry/Regtree.h"

#include "base/os/Hexdigits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qm {
namespace {

// Folds by range and not by locale, so the sort order of the children is the same in every
// environment.
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compared with the whole first line, so even a carriage return after it makes the parser reject
// the text.
constexpr std::string_view kHeader = "quelmont-settings 1";
// Cannot be mistaken for data, because every key line starts with "K" and every value line with
// "V".
constexpr std::string_view kEndMark = "end";

// Names and values may hold any byte; the escapes keep every item on one
// line and keep "=" free as the separator between a value's name and text.
void AppendEscaped(std::string& out, std::string_view text)
{
    // Read as unsigned, so that bytes from 0x80 up do not turn negative and pass the test for
    // control characters.
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '=':
            out += "\\=";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // Room for four characters and the closing null: byte 0x01 becomes \x01.
                char hex[5];
                snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// Reads an escaped text up to `stop` (not escaped) or the end; `pos` moves past it.
std::string Unescape(std::string_view text, size_t& pos, char stop)
{
    std::string out;
    // An escape is consumed as a pair inside the loop, so its second character is never tested
    // against `stop`: "a\=b=c" read up to "=" gives "a=b" and leaves `pos` on the second "=". With
    // '\0' as `stop` the whole rest is read, since AppendEscaped writes a null byte as \x00.
    while (pos < text.size() && text[pos] != stop) {
        char c = text[pos++];
        if (c != '\\' || pos >= text.size()) {
            out += c;
            continue;
        }
        char e = text[pos++];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x':
            // Both digits must be there; otherwise the backslash is dropped and the rest is plain
            // text, so "\x4" at the end gives "x4".
            if (pos + 1 < text.size() && qm::os::HexDigitValue(text[pos]) >= 0 &&
                qm::os::HexDigitValue(text[pos + 1]) >= 0) {
                out += static_cast<char>(qm::os::HexPairOrZero(text[pos], text[pos + 1]));
                pos += 2;
            } else {
                out += 'x';
            }
            break;
        default:
            out += e;
        }
    }
    return out;
}

// Values must come before the sub-keys, because the parser gives a V line to the key opened last.
// A key A with x=1 and a sub-key B gives "K1 A", "V x=1", "K2 B". `depth` is the level of `key`
// itself.
void SerializeKey(const RegKey& key, int depth, std::string& out)
{
    for (const auto& [name, value] : key.Values()) {
        out += "V ";
        AppendEscaped(out, name);
        out += '=';
        AppendEscaped(out, value);
        out += '\n';
    }
    for (const RegKey& child : key.Children()) {
        out += 'K' + std::to_string(depth + 1) + ' ';
        AppendEscaped(out, child.Name());
        out += '\n';
        SerializeKey(child, depth + 1, out);
    }
}

// Levels of keys below `key`; 0 when it has no sub-keys.
size_t Height(const RegKey& key)
{
    size_t height = 0;
    for (const RegKey& child : key.Children())
        height = std::max(height, 1 + Height(child));
    return height;
}

// Also true for equal paths, and case does not count: {"A", "b"} is inside {"a"}.
bool IsInside(const RegPath& inner, const RegPath& outer)
{
    if (inner.size() < outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (!SameRegName(inner[i], outer[i]))
            return false;
    return true;
}

} // namespace

// Must agree with RegNameLess: two names are the same exactly when neither sorts before the other,
// or the binary search would miss children.
bool SameRegName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

bool RegNameLess(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes above 127 sort after ASCII whether or not char is signed.
        unsigned char x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

RegPath SplitRegPath(std::string_view path)
{
    RegPath parts;
    size_t start = 0;
    // After the last part `start` becomes size + 1, which ends the loop. An empty path takes one
    // round that adds nothing and gives the path of the root.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string JoinRegPath(const RegPath& path)
{
    std::string text;
    for (const std::string& part : path) {
        if (!text.empty())
            text += '\\';
        text += part;
    }
    return text;
}

RegPath Concat(RegPath base, const RegPath& rest)
{
    base.insert(base.end(), rest.begin(), rest.end());
    return base;
}

// Gives the first child not sorting before `name`, which may be another key or the end, so callers
// confirm with SameRegName. It is also the place where an insertion keeps the order.
std::vector<RegKey>::iterator RegKey::LowerBound(std::string_view name)
{
    return std::lower_bound(children_.begin(), children_.end(), name,
                            [](const RegKey& k, std::string_view n) { return RegNameLess(k.name_, n); });
}

const RegKey* RegKey::Child(std::string_view name) const
{
    return const_cast<RegKey*>(this)->Child(name);
}

RegKey* RegKey::Child(std::string_view name)
{
    auto it = LowerBound(name);
    return (it != children_.end() && SameRegName(it->name_, name)) ? &*it : nullptr;
}

RegKey& RegKey::ChildOrCreate(std::string_view name)
{
    auto it = LowerBound(name);
    if (it != children_.end() && SameRegName(it->name_, name))
        return *it;
    return *children_.insert(it, RegKey(std::string(name)));
}

bool RegKey::RemoveChild(std::string_view name)
{
    auto it = LowerBound(name);
    if (it == children_.end() || !SameRegName(it->name_, name))
        return false;
    children_.erase(it);
    return true;
}

bool RegKey::TakeChild(std::string_view name, RegKey& taken)
{
    auto it = LowerBound(name);
    if (it == children_.end() || !SameRegName(it->name_, name))
        return false;
    taken = std::move(*it);
    children_.erase(it);
    return true;
}

// Merges level by level: values of the incoming key replace those of the same name, and other
// values and sub-keys already there stay.
void RegKey::Adopt(RegKey key)
{
    RegKey& into = ChildOrCreate(key.name_);
    for (auto& [name, value] : key.values_)
        into.SetValue(name, std::move(value));
    for (RegKey& child : key.children_)
        into.Adopt(std::move(child));
}

const RegKey* RegKey::Find(const RegPath& path) const
{
    return const_cast<RegKey*>(this)->Find(path);
}

RegKey* RegKey::Find(const RegPath& path)
{
    RegKey* key = this;
    for (const std::string& part : path) {
        key = key->Child(part);
        if (!key)
            return nullptr;
    }
    return key;
}

// Checks no depth, so callers must compare the path with kMaxRegDepth first.
RegKey& RegKey::FindOrCreate(const RegPath& path)
{
    RegKey* key = this;
    for (const std::string& part : path)
        key = &key->ChildOrCreate(part);
    return *key;
}

const std::string* RegKey::Value(std::string_view name) const
{
    for (const auto& v : values_)
        if (SameRegName(v.first, name))
            return &v.second;
    return nullptr;
}

void RegKey::SetValue(std::string_view name, std::string value)
{
    for (auto& v : values_) {
        if (SameRegName(v.first, name)) {
            // A replaced value keeps its place in the list and the first spelling of its name.
            v.second = std::move(value);
            return;
        }
    }
    values_.emplace_back(std::string(name), std::move(value));
}

bool RegKey::RemoveValue(std::string_view name)
{
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const NamedValue& v) { return SameRegName(v.first, name); });
    if (it == values_.end())
        return false;
    values_.erase(it);
    return true;
}

// Depth is checked before anything is touched, so a refusal leaves the tree as it was. A change
// with nothing to act on, such as deleting a missing key, still counts as success.
bool ApplyRegChange(RegKey& root, const RegChange& change)
{
    switch (change.kind) {
    case RegChange::CreateKey:
        if (change.path.size() > kMaxRegDepth)
            return false;
        root.FindOrCreate(change.path);
        break;
    case RegChange::SetValue:
        if (change.path.size() > kMaxRegDepth)
            return false;
        root.FindOrCreate(change.path).SetValue(change.name, change.value);
        break;
    case RegChange::DeleteValue:
        if (RegKey* key = root.Find(change.path))
            key->RemoveValue(change.name);
        break;
    case RegChange::DeleteKey: {
        if (change.path.empty())
            break; // the tree's root is never deleted
        RegPath parentPath(change.path.begin(), change.path.end() - 1);
        if (RegKey* parent = root.Find(parentPath))
            parent->RemoveChild(change.path.back());
        break;
    }
    case RegChange::MoveKey: {
        if (change.path.empty() || change.target.empty() || IsInside(change.target, change.path))
            break;
        RegPath sourceParentPath(change.path.begin(), change.path.end() - 1);
        RegKey* sourceParent = root.Find(sourceParentPath);
        const RegKey* source = sourceParent ? sourceParent->Child(change.path.back()) : nullptr;
        if (!source || root.Find(change.target))
            break;
        // The source lands at level target.size() and its lowest sub-key Height levels further
        // down. With two levels below the source, a target of 510 levels reaches 512 and passes;
        // one of 511 is refused.
        if (change.target.size() + Height(*source) > kMaxRegDepth)
            return false;
        RegKey moved;
        // From here `source` is stale, and creating the target's parents may move other keys too,
        // so all checks come first. The rename precedes Adopt, which files a key under the name it
        // carries.
        sourceParent->TakeChild(change.path.back(), moved);
        moved.Rename(change.target.back());
        RegPath targetParentPath(change.target.begin(), change.target.end() - 1);
        root.FindOrCreate(targetParentPath).Adopt(std::move(moved));
        break;
    }
    }
    return true;
}

std::string SerializeRegTree(const RegKey& root)
{
    std::string out(kHeader);
    out += '\n';
    // The root's name is not stored; its values come before the first K line and so return to the
    // root.
    SerializeKey(root, 0, out);
    out += kEndMark;
    out += '\n';
    return out;
}

bool ParseRegTree(std::string_view text, RegKey& root)
{
    std::vector<RegKey*> stack{&root}; // stack[d] = the open key at depth d
    bool headerSeen = false, ended = false;
    // Keys below the deepest level are left out with their values and sub-keys.
    bool tooDeep = false, skipping = false;
    size_t lineStart = 0;
    while (lineStart < text.size() && !ended) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            break; // an unfinished last line is not trusted
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (!headerSeen) {
            headerSeen = line == kHeader;
            if (!headerSeen)
                return false;
            continue;
        }
        if (line == kEndMark) {
            ended = true;
        } else if (line.size() > 2 && line[0] == 'K') {
            size_t space = line.find(' ');
            if (space == std::string_view::npos)
                continue;
            int depth = atoi(std::string(line.substr(1, space - 1)).c_str());
            // A key opens at most one level below the last open one: with levels 1 and 2 open the
            // stack holds three entries, so 1 to 3 are accepted. Text without a number gives 0 and
            // is dropped.
            if (depth < 1 || static_cast<size_t>(depth) > stack.size())
                continue;
            // The stack stays as it is, so below a dropped K513 a K514 fails the test above, and
            // `skipping` holds until a key at an allowed level.
            if (static_cast<size_t>(depth) > kMaxRegDepth) {
                tooDeep = skipping = true;
                continue;
            }
            skipping = false;
            size_t pos = space + 1;
            std::string name = Unescape(line, pos, '\0');
            // Cuts back to the parent before ChildOrCreate, whose insertion may move siblings; the
            // pointers left are ancestors, which it does not move.
            stack.resize(depth);
            stack.push_back(&stack.back()->ChildOrCreate(name));
        } else if (line.size() > 2 && line[0] == 'V' && line[1] == ' ' && !skipping) {
            size_t pos = 2;
            std::string name = Unescape(line, pos, '=');
            // No free "=" was found, so the line is dropped. "V a=" passes and stores an empty
            // text.
            if (pos >= line.size())
                continue;
            ++pos;
            stack.back()->SetValue(name, Unescape(line, pos, '\0'));
        }
    }
    return headerSeen && ended && !tooDeep;
}

} // namespace qm
