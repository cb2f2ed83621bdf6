/*
 * Builds the JSON catalogue answers from a fixed node table and the caller's product map. A leaf
 * holds a rule instead of a product list, so its products and counts are worked out anew for each
 * answer. The menu and the node answers both describe a node through CatalogueNodeObject, wrap it
 * in CatalogueEnvelope and end in PrintCatalogue, which takes the finished tree over. Nothing is
 * kept between calls.
 */
#include "sim/Simcatalogue.h"

#include <cjson/cJSON.h>

#include "session/Jsonhelp.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace qm::sim {

namespace {

// One node of the sim's catalogue tree. A leaf lists the products its rule
// picks; any other node lists its child nodes.
struct SimCatalogueNodeDef {
    const char* cid;
    const char* parent; // "" for a group
    // English, traditional and simplified Chinese; the index becomes the digit in the JSON keys
    // title0 to title2.
    const char* titles[3];
    bool (*picks)(const SimProduct& product); // null for a node with children
};

bool PicksFuture(const SimProduct& product)
{
    return product.type == 1;
}
bool PicksCall(const SimProduct& product)
{
    return product.type == 2 && product.callPut == 'C';
}
bool PicksPut(const SimProduct& product)
{
    return product.type == 2 && product.callPut == 'P';
}
// A type 4 product of market FUTX is left out here and matches no other rule, so it appears in no
// leaf.
bool PicksStock(const SimProduct& product)
{
    return product.type == 4 && product.market != "FUTX";
}
bool PicksWarrant(const SimProduct& product)
{
    return product.type == 6 || product.type == 7;
}

// Row order is the order of the lists in the answers, and it also decides which leaf
// SimCatalogueOtherNode tries first. A parent must repeat the cid of another row exactly, because
// children are found by comparing these texts.
constexpr SimCatalogueNodeDef kSimCatalogue[] = {
    {"G1", "", {"Index Futures & Options", "指數期貨及期權", "指数期货及期权"}, nullptr},
    {"G2", "", {"Hong Kong Securities", "香港證券", "香港证券"}, nullptr},
    {"C11", "G1", {"Index Futures", "指數期貨", "指数期货"}, PicksFuture},
    {"C12", "G1", {"Index Options", "指數期權", "指数期权"}, nullptr},
    {"C121", "C12", {"Calls", "認購", "认购"}, PicksCall},
    {"C122", "C12", {"Puts", "認沽", "认沽"}, PicksPut},
    {"C21", "G2", {"Stocks", "股票", "股票"}, PicksStock},
    {"C22", "G2", {"Warrants & CBBCs", "窩輪及牛熊證", "窝轮及牛熊证"}, PicksWarrant},
};

// The pointer leads into the constant table, so it stays valid. No row has an empty cid, so a
// query without one ends in null.
const SimCatalogueNodeDef* FindCatalogueNode(const std::string& cid)
{
    for (const SimCatalogueNodeDef& node : kSimCatalogue)
        if (cid == node.cid)
            return &node;
    return nullptr;
}

// Counts direct children only: G1 has 2 (C11 and C12), and the leaves under C12 don't add to it.
// For a leaf it counts the products that CatalogueNodeObject would list.
int CatalogueChildCount(const SimCatalogueNodeDef& node, const std::map<std::string, SimProduct>& products)
{
    if (node.picks)
        return static_cast<int>(std::count_if(products.begin(), products.end(), [&node](const auto& entry) {
            return node.picks(entry.second);
        }));
    return static_cast<int>(std::count_if(
        std::begin(kSimCatalogue), std::end(kSimCatalogue),
        [&node](const SimCatalogueNodeDef& child) { return std::string(child.parent) == node.cid; }));
}

void AddTitles(cJSON* item, const char* const (&titles)[3], const char* prefix)
{
    for (int language = 0; language < 3; ++language)
        cJSON_AddStringToObject(item, (prefix + std::to_string(language)).c_str(), titles[language]);
}

// A node's "type", "list" and "cid": catalogues under a node with children,
// products under a leaf.
cJSON* CatalogueNodeObject(const SimCatalogueNodeDef& node, const std::map<std::string, SimProduct>& products)
{
    // The caller owns the returned object until it attaches it to a tree; the items added below
    // belong to their parent from then on.
    cJSON* object = cJSON_CreateObject();
    cJSON* list = cJSON_CreateArray();
    if (node.picks) {
        cJSON_AddStringToObject(object, "type", "product");
        for (const auto& [code, product] : products) {
            if (!node.picks(product))
                continue;
            cJSON* item = cJSON_CreateObject();
            // The code comes from the map key, not from the product, and the map's order makes the
            // list sorted by code.
            cJSON_AddStringToObject(item, "prodCode", code.c_str());
            for (int language = 0; language < 3; ++language)
                cJSON_AddStringToObject(item, ("prodName" + std::to_string(language)).c_str(),
                                        product.name.c_str());
            cJSON_AddItemToArray(list, item);
        }
    } else {
        cJSON_AddStringToObject(object, "type", "catalog");
        for (const SimCatalogueNodeDef& child : kSimCatalogue) {
            if (std::string(child.parent) != node.cid)
                continue;
            cJSON* item = cJSON_CreateObject();
            cJSON_AddStringToObject(item, "cid", child.cid);
            cJSON_AddNumberToObject(item, "childCount", CatalogueChildCount(child, products));
            cJSON_AddStringToObject(item, "parentCid", child.parent);
            cJSON_AddNumberToObject(item, "lastNode", child.picks ? 1 : 0);
            AddTitles(item, child.titles, "title");
            cJSON_AddItemToArray(list, item);
        }
    }
    cJSON_AddItemToObject(object, "list", list);
    cJSON_AddStringToObject(object, "cid", node.cid);
    return object;
}

// Hands root to a JsonPtr for the length of the print, so callers pass a complete tree and don't
// touch it afterwards.
std::string PrintCatalogue(cJSON* root)
{
    const qm::JsonPtr owned(root);
    return qm::PrintJson(owned.get());
}

// Takes the first item of that name and decodes only its value, after the split at '&'. So
// "cid=C%32%31" gives "C21", and an encoded %26 stays part of the value instead of ending it. A
// missing name and an empty value both give "".
std::string CatalogueQueryValue(const std::string& query, const std::string& name)
{
    size_t at = 0;
    while (at <= query.size()) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string item = query.substr(at, end - at);
        // The comparison is anchored at the item's start and includes the '=', so "upcid=G2" is
        // not taken for "cid".
        if (item.compare(0, name.size() + 1, name + "=") == 0) {
            std::string value;
            const std::string raw = item.substr(name.size() + 1);
            for (size_t i = 0; i < raw.size(); ++i) {
                // An escape needs two more characters; a cut-off one such as "%3" at the end is
                // kept as it stands.
                if (raw[i] == '%' && i + 2 < raw.size()) {
                    value += static_cast<char>(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
                    i += 2;
                } else {
                    value += raw[i];
                }
            }
            return value;
        }
        at = end + 1;
    }
    return "";
}

cJSON* CatalogueEnvelope(int code, const char* message)
{
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "resultCode", code);
    cJSON_AddStringToObject(root, "resultMsg", message);
    return root;
}

} // namespace

std::string SimCatalogueMenu(const std::map<std::string, SimProduct>& products)
{
    cJSON* root = CatalogueEnvelope(0, "SUCCESS");
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "md5", "m1");
    cJSON* catalogue = cJSON_CreateObject();
    cJSON* groups = cJSON_CreateArray();
    for (const SimCatalogueNodeDef& node : kSimCatalogue) {
        // Nodes with children (G1, G2 and C12) become keys of catalogData. Leaves show up only as
        // items in their parent's list, marked lastNode 1.
        if (node.picks == nullptr)
            cJSON_AddItemToObject(catalogue, node.cid, CatalogueNodeObject(node, products));
        // A group goes on from here to indexData as well, so it appears in both parts of the menu.
        if (node.parent[0] != '\0')
            continue;
        cJSON* group = cJSON_CreateObject();
        cJSON_AddStringToObject(group, "cid", node.cid);
        AddTitles(group, node.titles, "title");
        cJSON_AddItemToArray(groups, group);
    }
    cJSON_AddItemToObject(data, "catalogData", catalogue);
    cJSON* index = cJSON_CreateObject();
    cJSON_AddItemToObject(index, "list", groups);
    cJSON_AddItemToObject(data, "indexData", index);
    cJSON_AddItemToObject(root, "data", data);
    return PrintCatalogue(root);
}

std::string SimCatalogueNode(const std::map<std::string, SimProduct>& products, const std::string& query)
{
    const SimCatalogueNodeDef* node = FindCatalogueNode(CatalogueQueryValue(query, "cid"));
    if (node == nullptr)
        return PrintCatalogue(CatalogueEnvelope(40004, "catalogue not found"));
    cJSON* root = CatalogueEnvelope(0, "SUCCESS");
    cJSON_AddItemToObject(root, "data", CatalogueNodeObject(*node, products));
    return PrintCatalogue(root);
}

// Picks the first leaf in table order that has a product and isn't the one asked for, then answers
// through SimCatalogueNode so that the form is the same. If only the asked leaf has products, or
// none has, the result is an empty string and not JSON.
std::string SimCatalogueOtherNode(const std::map<std::string, SimProduct>& products, const std::string& query)
{
    const std::string asked = CatalogueQueryValue(query, "cid");
    for (const SimCatalogueNodeDef& node : kSimCatalogue) {
        // The null test must come first, since nodes with children have no rule to call.
        const bool listsSome = node.picks != nullptr &&
                               std::any_of(products.begin(), products.end(),
                                           [&node](const auto& entry) { return node.picks(entry.second); });
        if (listsSome && asked != node.cid)
            return SimCatalogueNode(products, std::string("cid=") + node.cid);
    }
    return {};
}

} // namespace qm::sim
