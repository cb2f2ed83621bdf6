/*
 * Reads and edits the broker document as a tree: brokers hold a Servers element, its items are
 * server groups, and a group's Trade and Price elements hold the front addresses. The listings
 * walk the brokers in document order and fill choice lists, and the edits find their place with
 * FindConfigNode and change the nodes directly. Names are kept in one form and shown in another,
 * with CtpStoredName and CtpNameToDisplay converting between them. The configuration remembers the
 * lists last passed in, so the login list functions and the deletion of a group depend on an
 * earlier fill.
 */
#include "ctp/Ctpbrokers.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/Langconv.h"
#include "core/Langtext.h"
#include "ctp/Ctpconfig.h"
#include "ctp/Ctplookup.h"

namespace {

using qm::xml::Node;

// The first `count` characters of a UTF-8 text.
std::string CutChars(const std::string& text, size_t count)
{
    // Bytes of the form 10xxxxxx continue a character and are taken along with its first byte, so
    // a cut never splits one. A three-byte character followed by "a", cut to one character, leaves
    // 3 bytes.
    size_t pos = 0;
    for (size_t chars = 0; pos < text.size() && chars < count; ++chars) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
    }
    return text.substr(0, pos);
}

// A broker's id and name; false when it lacks either, which ends a listing.
bool ReadBroker(const Node& broker, std::string& id, std::string& name)
{
    const std::string* idValue = broker.FindAttribute("id");
    const std::string* nameValue = broker.FindAttribute("name");
    if (!idValue || !nameValue)
        return false;
    id = *idValue;
    name = *nameValue;
    return true;
}

// Calls `visit` with each "Broker" of `list`, its id and its name, in order,
// until one cannot be read or `visit` returns false.
void ForEachBroker(
    const Node& list,
    const std::function<bool(const Node& broker, const std::string& id, const std::string& name)>& visit)
{
    // Children with other names are skipped, but a broker without id or name ends the walk, so the
    // brokers after it are not visited either.
    for (size_t i = 0; i < list.ChildCount(); ++i) {
        const Node* broker = list.Child(i);
        if (broker->Name() != "Broker")
            continue;
        std::string id, name;
        if (!ReadBroker(*broker, id, name) || !visit(*broker, id, name))
            return;
    }
}

// A server group's Name element: the first child, when it is one.
const Node* GroupNameNode(const Node& item)
{
    // Only the first child counts: an item whose Name element comes later is treated as unnamed.
    const Node* first = item.FirstChild();
    return first && first->IsElement() && first->Name() == "Name" ? first : nullptr;
}

} // namespace

std::string CtpStoredName(const std::string& typed)
{
    return CurrentLanguage() == LANG_TRADITIONAL ? ToSimplifiedText(typed) : typed;
}

std::string CtpNameToDisplay(const std::string& stored)
{
    return CtpTextToDisplay(qm::Utf8ToServerText(stored, LANG_SIMPLIFIED).c_str());
}

// The limit of 30 applies to characters, not bytes, and to the name and the id separately.
// FillServerGroupCombo finds a broker by comparing this text, so both sides have to be built here.
std::string BrokerDisplayText(const std::string& name, const std::string& id)
{
    return CtpNameToDisplay(CutChars(name, 30) + "(" + CutChars(id, 30) + ")");
}

std::string BrokerIdOfText(const std::string& text)
{
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    // For "Alpha(9999)" open is 5, start 6 and close 10, which gives "9999". Without "(" the start
    // is 0, so "9999)" gives the same id.
    const size_t start = open == std::string::npos ? 0 : open + 1;
    if (close == std::string::npos || close < start)
        return "";
    return text.substr(start, close - start);
}

std::string BrokerNameOfText(const std::string& text)
{
    const size_t open = text.find('(');
    return open == std::string::npos ? std::string() : text.substr(0, open);
}

Node* GetBrokersNode()
{
    TCtpConfig* config = CtpConfig();
    Node* root = config ? config->BrokerDoc.Root() : nullptr;
    return root ? root->FirstChild() : nullptr;
}

Node* GetBrokerNodes()
{
    return GetBrokersNode();
}

Node* FindConfigNode(const Node* list, const std::string& tag, const std::string& key)
{
    if (!list)
        return nullptr;
    // A group name typed or picked from a shown list, in its stored form.
    const std::string storedKey = tag == "item" ? CtpStoredName(key) : key;
    // The list is const but the node returned is not, which is how the edit functions get at the
    // elements they change.
    for (size_t i = 0; i < list->ChildCount(); ++i) {
        Node* node = list->Child(i);
        if (node->Name() != tag)
            continue;
        if (tag == "Broker") {
            const std::string* id = node->FindAttribute("id");
            if (!id)
                return nullptr; // a broker without its id ends the search
            if (*id == key)
                return node;
        } else if (tag == "item") {
            // An item without children never matches, not even an empty key.
            if (!node->HasChildren())
                continue;
            // Groups carry a Name and are compared in stored form; front addresses have none and
            // are compared by their own text with the key as given.
            if (const Node* name = GroupNameNode(*node)) {
                if (name->Text() == storedKey)
                    return node;
            } else if (node->Text() == key) {
                return node;
            }
        } else if (tag == "Servers" || tag == "Trade" || tag == "Price") {
            // For these tags the key plays no part; the first element of that name is the result.
            return node;
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

int IndexOfNodeText(const Node* list, const std::string& text)
{
    if (!list)
        return -1;
    // Children of any name are compared, and the index counts all of them, so it can be passed to
    // Child and RemoveChild of the same list.
    for (size_t i = 0; i < list->ChildCount(); ++i)
        if (list->Child(i)->Text() == text)
            return static_cast<int>(i);
    return -1;
}

void LoadLoginBrokerLists(TCtpChoiceList& brokers, TCtpChoiceList& groups)
{
    TCtpConfig* config = CtpConfig();
    if (!config)
        return;
    // FillServerGroupCombo and SelectServerGroup use these pointers later, so both lists must live
    // as long as those calls can come.
    config->LoginBrokerCombo = &brokers;
    config->LoginGroupCombo = &groups;
    brokers.Clear();
    groups.Clear();
    config->BrokerIdSeen.clear();
    Node* list = GetBrokersNode();
    if (!list)
        return;
    const std::string* defid = list->FindAttribute("defid");
    if (defid)
        config->Values.defid = *defid;
    // The default server is read only together with a default broker.
    const std::string* defsvr = defid ? list->FindAttribute("defsvr") : nullptr;
    if (defsvr)
        config->Values.defsvr = *defsvr;
    if (!defid || !defsvr) {
        list->SetAttribute("defid", "");
        list->SetAttribute("defsvr", "");
    }
    // Counts the entries added to the list, not the document's children, because brokers without a
    // named group are not shown and Select needs the shown position.
    int index = 0;
    ForEachBroker(*list, [&](const Node& broker, const std::string& id, const std::string& name) {
        const Node* servers = broker.FirstElement("Servers");
        // A broker without Servers ends the whole listing, not just its own entry.
        if (!servers)
            return false;
        for (size_t g = 0; g < servers->ChildCount(); ++g) {
            if (!GroupNameNode(*servers->Child(g)))
                continue;
            // The check runs for each named group, so a broker with three groups is added at the
            // first and skipped at the other two. Ids that differ only in case, such as "ab1" and
            // "AB1", count as one broker.
            const bool seen =
                std::any_of(config->BrokerIdSeen.begin(), config->BrokerIdSeen.end(),
                            [&](const std::string& s) { return strcasecmp(s.c_str(), id.c_str()) == 0; });
            if (seen)
                continue;
            config->BrokerIdSeen.push_back(id);
            const std::string display = BrokerDisplayText(name, id);
            brokers.Add(display);
            // Unlike the check for duplicates, this comparison regards case.
            if (id == config->Values.defid) {
                brokers.Select(index);
                FillServerGroupCombo(display);
                std::string network;
                (void)GetBrokerLoginDefaults(id, network);
                // Has to follow the fill, as it searches the items already in the list, and it
                // replaces the selection the fill left. An empty or unknown network selects the
                // first group.
                SelectServerGroup(network);
            }
            ++index;
        }
        return true;
    });
}

void FillServerGroupCombo(const std::string& displayText)
{
    TCtpConfig* config = CtpConfig();
    if (!config || !config->LoginGroupCombo)
        return;
    TCtpChoiceList& groups = *config->LoginGroupCombo;
    groups.Clear();
    const Node* list = GetBrokersNode();
    if (!list)
        return;
    ForEachBroker(*list, [&](const Node& broker, const std::string& id, const std::string& name) {
        const Node* servers = broker.FirstElement("Servers");
        if (!servers)
            return false;
        // The walk goes on after a match too, so brokers with the same shown text all add their
        // groups.
        if (BrokerDisplayText(name, id) != displayText)
            return true;
        for (size_t g = 0; g < servers->ChildCount(); ++g) {
            const Node* groupName = GroupNameNode(*servers->Child(g));
            if (!groupName)
                continue;
            const std::string stored = groupName->Text();
            groups.Add(CtpNameToDisplay(stored));
            groups.Select(0);
            if (stored == config->Values.defsvr)
                groups.Select(groups.Count() - 1);
        }
        return true;
    });
}

void SelectServerGroup(const std::string& text)
{
    TCtpConfig* config = CtpConfig();
    if (!config || !config->LoginGroupCombo)
        return;
    TCtpChoiceList& groups = *config->LoginGroupCombo;
    // The comparison is with the text as shown, not with the stored group name.
    for (int i = 0; i < groups.Count(); ++i)
        if (strcasecmp(groups.Item(i).c_str(), text.c_str()) == 0) {
            groups.Select(i);
            return;
        }
    if (groups.Count() > 0)
        groups.Select(0);
}

std::string GetBrokerLoginDefaults(const std::string& brokerId, std::string& network)
{
    // FindConfigNode compares ids exactly, so the case of brokerId matters here.
    const Node* broker = FindConfigNode(GetBrokerNodes(), "Broker", brokerId);
    if (!broker)
        return "";
    const std::string* value = broker->FindAttribute("network");
    // A broker without the attribute sets network to empty, while a broker not found leaves the
    // caller's value as it was.
    network = value ? CutChars(*value, 99) : std::string();
    const std::string* defno = broker->FindAttribute("defno");
    return defno ? *defno : std::string();
}

void FillBrokerCombo(TCtpChoiceList& brokers)
{
    TCtpConfig* config = CtpConfig();
    if (!config)
        return;
    config->ProxyBrokerCombo = &brokers;
    brokers.Clear();
    const Node* list = GetBrokersNode();
    if (!list)
        return;
    ForEachBroker(*list, [&](const Node&, const std::string& id, const std::string& name) {
        brokers.Add(BrokerDisplayText(name, id));
        // Repeated for each broker, which leaves the first one selected and an empty list without
        // a selection.
        brokers.Select(0);
        return true;
    });
}

void LoadBrokerGroups(TCtpChoiceList& groups, const std::string& brokerId, bool withGroups)
{
    TCtpConfig* config = CtpConfig();
    if (!config)
        return;
    // Remembered because EditServerGroup takes the group to delete from this list's selection.
    config->ProxyGroupList = &groups;
    const Node* broker = FindConfigNode(GetBrokerNodes(), "Broker", brokerId);
    if (!broker)
        return;
    // Groups are added behind what the list already holds. Without withGroups the list stays as it
    // is, and only the address lines are read again for its current selection.
    if (withGroups) {
        if (const Node* servers = broker->FirstElement("Servers"))
            for (size_t g = 0; g < servers->ChildCount(); ++g)
                if (const Node* name = GroupNameNode(*servers->Child(g))) {
                    groups.Add(CtpNameToDisplay(name->Text()));
                    groups.Select(0);
                }
    }
    // Cleared before the selection is looked at, so that having no group selected leaves no lines
    // of an earlier one.
    config->GroupAddressLines.clear();
    const int selected = groups.Selected();
    if (selected < 0)
        return;
    const Node* servers = broker->FirstElement("Servers");
    // The item holds the shown text; FindConfigNode turns it into the stored form before
    // comparing.
    const Node* group = servers ? FindConfigNode(servers, "item", groups.Item(selected)) : nullptr;
    if (!group)
        return;
    for (size_t i = 0; i < group->ChildCount(); ++i) {
        const Node* section = group->Child(i);
        // The digit and comma form the line that EditFrontAddress takes apart again: a Trade
        // address "front-a" becomes "1,front-a", a Price address "2,front-a".
        const char* digit = section->Name() == "Trade" ? "1," : section->Name() == "Price" ? "2," : nullptr;
        if (!digit)
            continue;
        for (size_t a = 0; a < section->ChildCount(); ++a)
            if (section->Child(a)->Name() == "item")
                config->GroupAddressLines.push_back(digit + section->Child(a)->Text());
    }
}

int EditBroker(int mode, const std::string& id, const std::string& name, const std::string& oldDisplayText,
               const std::string& defno, const std::string& network)
{
    // The name goes into the document in stored form, so typed and picked names stay comparable.
    const std::string stored = CtpStoredName(name);
    Node* list = GetBrokerNodes();
    if (!list)
        return -4;
    const std::string oldId = BrokerIdOfText(oldDisplayText);
    Node* changed = nullptr;
    for (size_t i = 0; i < list->ChildCount(); ++i) {
        Node* broker = list->Child(i);
        if (broker->Name() != "Broker")
            continue;
        const std::string* bid = broker->FindAttribute("id");
        if (!bid)
            return -4;
        // The broker being changed is left out of the duplicate check, so it can keep its id.
        // Changing 1001 to 1001 passes, while changing it to 1002 is refused if another broker has
        // that id.
        if (mode == 3 && *bid == oldId) {
            changed = broker;
            continue;
        }
        if (*bid == id) {
            if (mode == 2) {
                // Removing shifts the children behind it, so the loop is left at once.
                list->RemoveChild(i);
                return 0;
            }
            return -1;
        }
    }
    // Reached only when no broker has the new id; nothing has been changed up to here.
    if (mode == 1) {
        Node* broker = list->AppendElement("Broker");
        broker->SetAttribute("id", id);
        broker->SetAttribute("name", stored);
        broker->SetAttribute("defno", defno);
        broker->SetAttribute("network", network);
        // The empty Servers element is needed: LoadLoginBrokerLists stops at a broker without one,
        // and EditServerGroup could add no group to it.
        broker->AppendElement("Servers");
        return 0;
    }
    // Only the attributes are written, so the broker keeps its server groups. If the old broker
    // was not found, the result is -1.
    if (mode == 3 && changed) {
        changed->SetAttribute("id", id);
        changed->SetAttribute("name", stored);
        changed->SetAttribute("defno", defno);
        changed->SetAttribute("network", network);
        return 0;
    }
    return -1;
}

int EditServerGroup(int mode, const std::string& groupName, const std::string& brokerDisplayText)
{
    const Node* list = GetBrokerNodes();
    const Node* broker = list ? FindConfigNode(list, "Broker", BrokerIdOfText(brokerDisplayText)) : nullptr;
    Node* servers = broker ? broker->FirstElement("Servers") : nullptr;
    if (!servers)
        return -4;
    const Node* existing = FindConfigNode(servers, "item", groupName);
    if (mode == 1) {
        if (existing)
            return -1;
        // Name has to be the first child, or GroupNameNode would not see it. Trade and Price are
        // created empty because EditFrontAddress adds addresses only to sections that exist.
        Node* item = servers->AppendElement("item");
        item->AppendElement("Name")->SetText(CtpStoredName(groupName));
        item->AppendElement("Trade");
        item->AppendElement("Price");
        return 0;
    }
    if (mode == 2) {
        // The name must exist, but the group removed is the one at the selected position, so list
        // and document have to be in step.
        if (!existing)
            return -1;
        // The position shown in the proxy window's list: the named groups in
        // document order.
        TCtpConfig* config = CtpConfig();
        const int position = config && config->ProxyGroupList ? config->ProxyGroupList->Selected() : -1;
        int named = -1;
        for (size_t i = 0; i < servers->ChildCount(); ++i) {
            // Unnamed items are not counted, since the left side fails before the increment. With
            // an unnamed item, A and B, position 1 removes B. Position -1 matches nothing, because
            // named is at least 0 when compared.
            if (GroupNameNode(*servers->Child(i)) && ++named == position) {
                servers->RemoveChild(i);
                return 0;
            }
        }
        return -1;
    }
    return -1;
}

int EditFrontAddress(int mode, const std::string& brokerId, const std::string& groupName,
                     const std::string& line, const std::string& oldAddress)
{
    const Node* list = GetBrokerNodes();
    const Node* broker = list ? FindConfigNode(list, "Broker", brokerId) : nullptr;
    const Node* servers = broker ? broker->FirstElement("Servers") : nullptr;
    const Node* group = servers ? FindConfigNode(servers, "item", groupName) : nullptr;
    if (!group)
        return -4;
    Node* section = group->FirstElement(!line.empty() && line[0] == '1' ? "Trade" : "Price");
    if (!section)
        return -4;
    // Drops the digit and the comma: "1,front-a" gives "front-a", and a line of two characters or
    // fewer gives an empty address.
    const std::string address = line.size() > 2 ? line.substr(2) : std::string();
    // With an empty section there is nothing to delete or change, and that counts as done.
    if ((mode == 2 || mode == 3) && !section->HasChildren())
        return 0;
    const Node* found = FindConfigNode(section, "item", address);
    switch (mode) {
    case 1:
        if (found)
            return -1;
        section->AppendElement("item")->SetText(address);
        return 0;
    case 2: {
        // The address in the line must be present, and oldAddress then decides which child is
        // removed.
        if (!found)
            return -1;
        const int i = IndexOfNodeText(section, oldAddress);
        if (i < 0)
            return -1;
        section->RemoveChild(static_cast<size_t>(i));
        return 0;
    }
    case 3: {
        // The new address is not in the section yet, so the old entry is overwritten in place and
        // keeps its position.
        if (!found) {
            const int i = IndexOfNodeText(section, oldAddress);
            if (i < 0)
                return -1;
            section->Child(static_cast<size_t>(i))->SetText(address);
            return 0;
        }
        const Node* old = FindConfigNode(section, "item", oldAddress);
        if (!old)
            return -4;
        // The new address is already there. That is fine when it is the old one unchanged;
        // otherwise the change would make a duplicate and is refused.
        return old->Text() == found->Text() ? 0 : -1;
    }
    default:
        return -1;
    }
}
