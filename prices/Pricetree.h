// The market tree the Price Info window and the product selection dialog
// show: instrument codes (or trade classes) at the top, then the product
// groups, options by expiry and by call or put, and the products as leaves.
// A node's children are built from the store the first time it opens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TPriceNode {
    std::string text;
    bool hasChildren = false; // may have children (built when it opens)
    TPriceNode* parent = nullptr;
    std::vector<std::unique_ptr<TPriceNode>> children;

    int32_t Level() const;
    TPriceNode* Add(std::string childText, bool mayHaveChildren);
    // The first child whose text equals `childText` exactly; null when none.
    TPriceNode* Child(const std::string& childText) const;
};

// The two trees differ in how they name and order what they list.
enum class TPriceTreeStyle {
    Market,    // Price Info: expiry months of the store, only current ones, sorted leaves
    Selection, // Select Product: expiry months of the expiry time, store order
};

// The group label of a product type.
std::string ProductGroupLabel(uint8_t productType);

// The market codes of the trade classes for the market box: unique, in
// alphabetical order, never "SEHK" or empty.
std::vector<std::string> TradeClassMarkets();

// Top level: every instrument code of the store's products (the tree is
// emptied first). Codes differing in case share one node.
void BuildInstrumentTree(TPriceNode& root);
// Top level: the trade classes of `market` (all of them when `filter` is
// off). With `keep` the nodes already there stay with their children.
void BuildTradeClassTree(TPriceNode& root, bool filter, const std::string& market, bool keep);
// Rebuilds the children of `node` from the store.
void BuildNodeChildren(TPriceNode& node, TPriceTreeStyle style);
// The first node (depth first) whose text equals `code` in its first 16
// characters; null when none.
TPriceNode* FindTreeNode(TPriceNode& root, const std::string& code);
