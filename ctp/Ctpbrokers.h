// Listings and edits of the broker directory (ctpbrokers.xml, loaded by
// LoadCtpConfig): the login box's and the proxy window's broker and
// server-group lists, a broker's remembered user id and server group, and
// the additions, changes and deletions of brokers, server groups and front
// addresses. Changes are made in the document only; saving is the
// configuration's. GUI thread.
//
// Result codes of the edits: 0 done; -1 refused (exists already, not found,
// or an unsupported mode); -4 a required element (the Brokers children, the
// broker, its Servers, the group, the Trade or Price element) is missing, or
// a broker lacks its id.
#pragma once

#include <string>

#include "base/xml/Xmldoc.h"

class TCtpChoiceList;

// The first child of the document's root (the Brokers element); null when
// the document is empty or its root has no children.
qm::xml::Node* GetBrokersNode();
// The same element, whose children are the brokers.
qm::xml::Node* GetBrokerNodes();
// The first child of `list` that matches `tag`: "Broker" by its id, "item"
// by its Name child's text (or its own text when it has no Name child),
// "Servers", "Trade" and "Price" by name alone; null for any other tag.
qm::xml::Node* FindConfigNode(const qm::xml::Node* list, const std::string& tag, const std::string& key);
// Index of the first child whose text equals `text`, -1 when none.
int IndexOfNodeText(const qm::xml::Node* list, const std::string& text);
// The text between the first "(" (or the start) and the first ")"; "" when
// there is no ")" or it comes before the "(".
std::string BrokerIdOfText(const std::string& text);
// The text before the first "("; "" when there is none.
std::string BrokerNameOfText(const std::string& text);
// "%.30s(%.30s)" of name and id, as shown.
std::string BrokerDisplayText(const std::string& name, const std::string& id);
// A broker or group name as it is kept: Simplified characters under
// Traditional Chinese, as typed otherwise.
std::string CtpStoredName(const std::string& typed);
// A kept name as shown in the current language's script.
std::string CtpNameToDisplay(const std::string& stored);

// The login box's lists: every broker with a named server group once, the
// default broker selected with its groups and last server.
void LoadLoginBrokerLists(TCtpChoiceList& brokers, TCtpChoiceList& groups);
// The login box's group list for the broker shown by `displayText`.
void FillServerGroupCombo(const std::string& displayText);
// Selects `text` in the login box's group list (without regard to case),
// else its first item.
void SelectServerGroup(const std::string& text);
// The broker's defno; `network` gets its network attribute. Both untouched
// ("" returned) when the broker is not found.
std::string GetBrokerLoginDefaults(const std::string& brokerId, std::string& network);
// The proxy window's broker list: every broker, the first selected.
void FillBrokerCombo(TCtpChoiceList& brokers);
// The proxy window's group list (with `withGroups`) and the address lines
// of its selected group.
void LoadBrokerGroups(TCtpChoiceList& groups, const std::string& brokerId, bool withGroups);

// mode 1 add, 2 delete, 3 change (the broker shown by `oldDisplayText`).
int EditBroker(int mode, const std::string& id, const std::string& name, const std::string& oldDisplayText,
               const std::string& defno, const std::string& network);
// mode 1 add, 2 delete (the group at the proxy window's selected position).
int EditServerGroup(int mode, const std::string& groupName, const std::string& brokerDisplayText);
// mode 1 add, 2 delete, 3 change; `line` is the type digit (1 Trade, other
// Price), a comma and the address.
int EditFrontAddress(int mode, const std::string& brokerId, const std::string& groupName,
                     const std::string& line, const std::string& oldAddress);
