// The broker's catalogue as the sim's web service hands it out: the menu
// the cloud client downloads at login (groups, catalogues, leaf catalogues
// of the sim's own products) and the answers of the catalogue node service
// ("catalog/node": a leaf's products as a tab, a tab's products, and the
// browser's nodes). Every node and every answer's "data" carries the three
// members the terminal needs: "type", "list" and the node's "cid".
#pragma once

#include <map>
#include <string>

#include "sim/Simdata.h"

namespace qm::sim {

// The whole downloadMenu answer.
std::string SimCatalogueMenu(const std::map<std::string, SimProduct>& products);
// The answer to a catalog/node query (its query text, percent-encoded as
// sent); an unknown node answers resultCode 40004.
std::string SimCatalogueNode(const std::map<std::string, SimProduct>& products, const std::string& query);
// A wrong server's answer to the same query: the products of another leaf
// catalogue than the one asked for (one that lists some), under its cid.
std::string SimCatalogueOtherNode(const std::map<std::string, SimProduct>& products,
                                  const std::string& query);

} // namespace qm::sim
