/*
 * Holds the groups as an XML document in memory and keeps the file and the window in step with it.
 * Init must run first, since the constructor reads nothing. After that each editing command looks
 * its group up afresh, changes the nodes, saves the document and hands the view new names or rows.
 * Lookups start at Groups(), which gives null when no document is loaded, and the commands then
 * leave the file alone.
 */
#include "orders/Bulkordertbl.h"

#include "base/os/Atomicfile.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Valuetext.h"
#include "orders/Datafiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace {

constexpr int64_t kMaxRatio = 999999999;

std::string BulkTitle()
{
    return GetLangText(txt::BulkEnterOrder);
}

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// casts keep bytes above 0x7F from reaching std::tolower as negative values, which is undefined.
bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The declaration the file is read with: the user's language decides
// between the traditional and the simplified character set; any other
// language follows the system's locale.
std::string DeclarationForLanguage()
{
    bool simplified = false;
    switch (CurrentLanguage()) {
    case 1:
        simplified = false;
        break;
    case 2:
        simplified = true;
        break;
    default: {
        const char* lang = std::getenv("LANG");
        // LANG may be unset, hence the null test. Only the prefix counts: "zh_CN.UTF-8" gives
        // GB2312, "zh_TW.UTF-8" gives big5.
        simplified = lang != nullptr && std::string_view(lang).starts_with("zh_CN");
        break;
    }
    }
    return simplified ? "<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                      : "<?xml version=\"1.0\" encoding=\"big5\"?>";
}

// The file's text with its first line replaced by `declaration`, lines
// joined by CR LF; false for an empty file.
bool ReplaceFirstLine(const std::string& bytes, const std::string& declaration, std::string& text)
{
    if (bytes.empty())
        return false;
    std::istringstream in(bytes);
    std::string line;
    // The first line is dropped whatever it holds, so the elements must start on a later one.
    std::getline(in, line);
    text = declaration;
    while (std::getline(in, line)) {
        // getline cuts at LF only, so a CR LF file leaves a CR here that would be doubled. A final
        // line break is not kept: "x\r\ny\r\n" becomes the declaration, CR LF and "y".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += "\r\n" + line;
    }
    return true;
}

const std::string* Attribute(const qm::xml::Node& node, const char* name)
{
    return node.FindAttribute(name);
}

// A missing attribute and an empty one look the same here; Attribute() tells them apart.
std::string AttributeText(const qm::xml::Node& node, const char* name)
{
    const std::string* value = node.FindAttribute(name);
    return value ? *value : std::string();
}

} // namespace

TBulkOrderTbl::TBulkOrderTbl(TBulkOrderView& view, std::string path) : view_(view), path_(std::move(path)) {}

const std::string& TBulkOrderTbl::NewFileText()
{
    // The GB2312 named here does not decide how a new file is read, as LoadGroups swaps the first
    // line.
    static const std::string text =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root>\r\n<Groups def=\"\">\r\n"
        "</Groups>\r\n</root>";
    return text;
}

void TBulkOrderTbl::Init()
{
    LoadGroups();
    FillGroupBox();
}

int TBulkOrderTbl::LoadGroups()
{
    if (path_.empty())
        path_ = UserDataFile(kFileName);
    // Cleared before anything can fail, so the early return for an oversized file leaves no groups
    // from a previous load.
    doc_.Clear();
    std::ifstream probe(path_, std::ios::binary);
    if (!probe) {
        if (!qm::os::ReplaceFile(path_, NewFileText(), 0600))
            WriteLog("Cannot create %s", path_.c_str());
        // A new file is read back like any other. If it could not be created, `bytes` stays empty
        // and the load ends in -1 below.
        probe.open(path_, std::ios::binary);
    }
    std::string bytes{std::istreambuf_iterator<char>(probe), std::istreambuf_iterator<char>()};
    if (bytes.size() > qm::xml::Document::kMaxBytes)
        return -1;
    std::string text;
    std::string error;
    // Load runs only when there is text to parse; for an empty file the logged error is therefore
    // blank.
    if (!ReplaceFirstLine(bytes, DeclarationForLanguage(), text) || !doc_.Load(text, &error)) {
        WriteLog("Bulk groups not loaded: %s", error.c_str());
        doc_.Clear();
        return -1;
    }
    return 0;
}

// Takes the first element below the root, whatever its name, and skips other nodes. The pointer
// leads into doc_, so don't keep it across LoadGroups.
qm::xml::Node* TBulkOrderTbl::Groups() const
{
    if (doc_.Empty())
        return nullptr;
    qm::xml::Node* root = doc_.Root();
    for (size_t i = 0; i < root->ChildCount(); ++i)
        if (root->Child(i)->IsElement())
            return root->Child(i);
    return nullptr;
}

std::vector<std::string> TBulkOrderTbl::GetGroupNames() const
{
    std::vector<std::string> names;
    qm::xml::Node* groups = Groups();
    if (groups == nullptr)
        return names;
    // Adds a missing "def" to the document even though the method is const; it reaches the file
    // with the next Save.
    if (Attribute(*groups, "def") == nullptr)
        groups->SetAttribute("def", "");
    for (size_t i = 0; i < groups->ChildCount(); ++i) {
        const qm::xml::Node& group = *groups->Child(i);
        if (group.IsElement() && group.Name() == "Group") {
            std::string name = AttributeText(group, "name");
            if (!name.empty())
                names.push_back(std::move(name));
        }
    }
    return names;
}

// True for "GRP" when the file holds "grp", while FindGroup("GRP") gives null. Callers must
// therefore still test FindGroup's result.
bool TBulkOrderTbl::HasGroupName(const std::string& name) const
{
    const std::vector<std::string> names = GetGroupNames();
    return std::any_of(names.begin(), names.end(),
                       [&name](const std::string& known) { return SameNameIgnoringCase(known, name); });
}

qm::xml::Node* TBulkOrderTbl::FindGroup(const std::string& name) const
{
    qm::xml::Node* groups = Groups();
    if (groups == nullptr)
        return nullptr;
    for (size_t i = 0; i < groups->ChildCount(); ++i) {
        qm::xml::Node* group = groups->Child(i);
        if (group->IsElement() && group->Name() == "Group" && AttributeText(*group, "name") == name)
            return group;
    }
    return nullptr;
}

// A failed write is only logged: the change stays in doc_ and in the window.
void TBulkOrderTbl::Save()
{
    if (!doc_.SaveFile(path_))
        WriteLog("Cannot save %s", path_.c_str());
}

void TBulkOrderTbl::FillGroupBox()
{
    view_.SetGroupNames(GetGroupNames());
}

void TBulkOrderTbl::Refuse(TextId textId) const
{
    QueuePopupMsg(GetLangText(textId), BulkTitle().c_str());
}

int TBulkOrderTbl::GetGroupAccounts(const std::string& group, std::vector<std::string>& entries) const
{
    if (Groups() == nullptr)
        return -1;
    const qm::xml::Node* found = FindGroup(group);
    if (found == nullptr)
        return 0;
    for (size_t i = 0; i < found->ChildCount(); ++i) {
        const qm::xml::Node& item = *found->Child(i);
        // A missing attribute leaves its side empty: an item without "vol" gives "A1,".
        if (item.IsElement() && item.Name() == "item")
            entries.push_back(AttributeText(item, "acc") + "," + AttributeText(item, "vol"));
    }
    return 1;
}

TBulkRow TBulkOrderTbl::SplitEntry(const std::string& entry)
{
    const size_t comma = entry.find(',');
    if (comma == std::string::npos)
        return {entry, {}};
    // Splitting at the first comma keeps commas in the ratio: "A001,1,000" gives "A001" and
    // "1,000".
    return {entry.substr(0, comma), entry.substr(comma + 1)};
}

void TBulkOrderTbl::ShowGroup(const std::string& group)
{
    std::vector<std::string> entries;
    std::vector<TBulkRow> rows;
    if (GetGroupAccounts(group, entries) >= 1)
        for (const std::string& entry : entries)
            rows.push_back(SplitEntry(entry));
    view_.ShowRows(rows);
}

void TBulkOrderTbl::AddGroup(const std::string& name)
{
    if (name.empty())
        return Refuse(txt::BulkInvalidGroup);
    if (HasGroupName(name))
        return Refuse(txt::BulkGroupExists);
    qm::xml::Node* groups = Groups();
    // Returning before Save keeps a file that could not be parsed from being overwritten.
    if (groups == nullptr)
        return;
    groups->AppendElement("Group")->SetAttribute("name", name);
    Save();
    FillGroupBox();
}

void TBulkOrderTbl::DeleteGroup(const std::string& name)
{
    if (name.empty() || !HasGroupName(name))
        return Refuse(txt::BulkInvalidGroup);
    std::vector<std::string> entries;
    GetGroupAccounts(name, entries);
    // An empty group goes without a question. So does a name that matches only without regard to
    // case, because the exact lookup finds no entries for it; it then ends at the null test below.
    if (!entries.empty() && !AskYesNo(GetLangText(txt::BulkGroupHasAccounts), BulkTitle().c_str()))
        return;
    qm::xml::Node* groups = Groups();
    qm::xml::Node* group = FindGroup(name);
    if (groups == nullptr || group == nullptr)
        return;
    // RemoveChild wants an index, so the node is searched again by address. The loop must stop
    // there, as `group` is no longer a child.
    for (size_t i = 0; i < groups->ChildCount(); ++i)
        if (groups->Child(i) == group) {
            groups->RemoveChild(i);
            break;
        }
    Save();
    // SetGroupNames leaves the box's text as it is, so the deleted name has to be cleared
    // separately.
    view_.SetGroupText({});
    FillGroupBox();
    ShowGroup({});
}

void TBulkOrderTbl::AddAccount(const std::string& group, const std::string& account, const std::string& ratio)
{
    if (group.empty() || !HasGroupName(group))
        return Refuse(txt::BulkInvalidGroup);
    // The account and its ratio travel as one text split at the first
    // comma, so an account text may hold none.
    if (account.empty() || account.find(',') != std::string::npos)
        return Refuse(txt::BulkInvalidAccount);
    // The form is checked before the conversion: "1.5" is refused here, while "-1" passes and
    // fails the range check below.
    if (!IsQtyText(ratio))
        return Refuse(txt::InvalidVolRatio);
    const int64_t value = QtyTextToInt64(ratio);
    if (value < 1 || value > kMaxRatio)
        return Refuse(txt::OrderInvalidQuantity);
    std::vector<std::string> entries;
    GetGroupAccounts(group, entries);
    if (std::any_of(entries.begin(), entries.end(),
                    [&account](const std::string& entry) { return SplitEntry(entry).account == account; }))
        return Refuse(txt::BulkAccExists);
    qm::xml::Node* found = FindGroup(group);
    // Reached when the group matched only without regard to case; nothing is added or saved.
    if (found == nullptr)
        return;
    qm::xml::Node* item = found->AppendElement("item");
    item->SetAttribute("acc", account);
    // The text is stored as typed, not the converted number, so "1,000" keeps its comma.
    item->SetAttribute("vol", ratio);
    Save();
    ShowGroup(group);
}

void TBulkOrderTbl::DeleteAccounts(const std::string& group, const std::vector<std::string>& accounts)
{
    for (const std::string& account : accounts) {
        qm::xml::Node* found = FindGroup(group);
        if (found == nullptr)
            break;
        for (size_t i = 0; i < found->ChildCount(); ++i) {
            const qm::xml::Node& item = *found->Child(i);
            if (item.IsElement() && item.Name() == "item" && AttributeText(item, "acc") == account) {
                // Removes one item per listed account; the loop ends because the later children
                // have moved up.
                found->RemoveChild(i);
                break;
            }
        }
        Save();
    }
    ShowGroup(group);
}

void TBulkOrderTbl::DeleteAllAccounts(const std::string& group)
{
    if (qm::xml::Node* found = FindGroup(group)) {
        // Each removal moves the rest up, so index 0 is right until none are left. The group
        // itself stays.
        while (found->HasChildren())
            found->RemoveChild(0);
        Save();
    } else if (Groups() != nullptr) {
        // An unknown group still leads to a write, provided a group list is loaded.
        Save();
    }
    ShowGroup(group);
}

void TBulkOrderTbl::ChangeAccount(const std::string& group, const std::string& account,
                                  const std::string& ratio)
{
    if (qm::xml::Node* found = FindGroup(group)) {
        for (size_t i = 0; i < found->ChildCount(); ++i) {
            qm::xml::Node& item = *found->Child(i);
            if (item.IsElement() && item.Name() == "item" && AttributeText(item, "acc") == account) {
                item.SetAttribute("vol", ratio);
                Save();
                break;
            }
        }
    }
    // Runs without a match too, so the grid returns to the stored ratios.
    ShowGroup(group);
}

void TBulkOrderTbl::ClickCell(int32_t column, const TBulkRow& row)
{
    if (column == kAccountColumn) {
        // A click on a blank row does nothing; longer accounts are cut to their first 16 bytes.
        if (!row.account.empty())
            view_.SwitchAccount(row.account.substr(0, 16));
    } else if (column == kRatioColumn) {
        view_.SetEdits(row.account, row.ratio);
    }
}
