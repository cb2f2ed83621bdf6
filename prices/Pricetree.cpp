/*
 * Turns the flat product and trade class lists into a tree that is built one level at a time. The
 * top level is filled first; opening a node then scans the whole price list again and adds the
 * children that belong under it. A node holds only its text and its parent, so the opening code
 * climbs to the top node and matches products against the texts on that path. Labels therefore
 * serve as keys: the function that made a label must give the same text again when the node below
 * it is opened, which also means opening a branch with one style throughout.
 */
#include "prices/Pricetree.h"

#include "core/Codemask.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <strings.h>

namespace {

constexpr const char* kBasketWarrants = "Bsk Wrnts";
constexpr const char* kOptCombo = "OptCombo";

// The field may fill all kCodeSize bytes without a terminating zero, so the length is bounded
// here.
std::string Code(const char* field)
{
    return std::string(field, strnlen(field, kCodeSize));
}

bool SameCodeNoCase(const std::string& a, const std::string& b)
{
    return strncasecmp(a.c_str(), b.c_str(), kCodeSize) == 0;
}

bool HasNodeNoCase(const TPriceNode& root, const std::string& code)
{
    return std::any_of(root.children.begin(), root.children.end(),
                       [&](const auto& node) { return SameCodeNoCase(node->text, code); });
}

std::string LabelPrintf(const char* format, auto... values)
{
    char text[64];
    snprintf(text, sizeof text, format, values...);
    return text;
}

// Also the key of an expiry node. The Market style reads ExpiryMonth as yyyymmdd, where day 00
// stands for a whole month: 20260600 gives "2026/06", 20260629 gives "2026/06/29".
std::string ExpiryLabel(const TProduct& p, TPriceTreeStyle style)
{
    if (style == TPriceTreeStyle::Selection) {
        uint16_t year = 0, month = 0, day = 0;
        SplitDate(p.ExpiryTime, &year, &month, &day);
        return LabelPrintf("%04d/%02d", year, month);
    }
    const int32_t value = p.ExpiryMonth;
    if (value % 100 != 0)
        return LabelPrintf("%04d/%02d/%02d", value / 10000, value / 100 % 100, value % 100);
    return LabelPrintf("%04d/%02d", value / 10000, value / 100 % 100);
}

// The expiry is not before the business date (its month, for a month label).
bool IsCurrentExpiry(const std::string& label)
{
    std::string digits;
    for (char c : label)
        if (c != '/')
            digits += c;
    // Eight digits with leading zeros, so comparing text equals comparing dates. Only the label's
    // length is compared: on 20260612 the label "2026/06" becomes "202606" and still counts as
    // current, while "202605" does not.
    const std::string business = LabelPrintf("%08d", BusinessDateInt());
    return digits.compare(0, digits.size(), business, 0, digits.size()) >= 0;
}

// A letter other than C or P gives an empty label, which still becomes a node of its own.
std::string CallPutLabel(char callPut, TPriceTreeStyle style)
{
    if (callPut == 'C')
        return style == TPriceTreeStyle::Market ? GetLangText(txt::Call) : "Call";
    if (callPut == 'P')
        return style == TPriceTreeStyle::Market ? GetLangText(txt::Put) : "Put";
    return "";
}

// Decides by label whether a level 2 node may lie on an expiry path; the texts must stay the ones
// ProductGroupLabel returns.
bool IsExpiryGroup(const std::string& label)
{
    return label == GetLangText(txt::Options) || label == GetLangText(txt::Warrants) || label == kOptCombo ||
           label == kBasketWarrants;
}

struct TPriceSorting {
    std::string code;
    int32_t key;
};

// Equal keys keep their store order because the sort is stable. The codes are moved out, so the
// vector's texts are used up afterwards.
void AddSortedLeaves(TPriceNode& node, std::vector<TPriceSorting>& leaves)
{
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const TPriceSorting& a, const TPriceSorting& b) { return a.key < b.key; });
    for (TPriceSorting& leaf : leaves)
        node.Add(std::move(leaf.code), false);
}

// Empty when there is no instrument list or no record for the class; callers treat that as having
// no market.
std::string TradeClassMarket(const TTradeClassData& tradeClass)
{
    if (!InstList)
        return "";
    const TInstrument* instrument = InstList->FindRecord(tradeClass.InstrumentCode);
    return instrument ? Code(instrument->MarketCode) : "";
}

} // namespace

// The root has no parent and gets -1, so its children are level 0: instrument 0, group 1, expiry
// 2, call or put 3.
int32_t TPriceNode::Level() const
{
    int32_t level = -1;
    for (const TPriceNode* node = parent; node; node = node->parent)
        ++level;
    return level;
}

// The child keeps a raw pointer to this node, so a node must stay at its address while it has
// children. The returned pointer stays valid when more children are added, since the vector holds
// pointers and not the nodes.
TPriceNode* TPriceNode::Add(std::string childText, bool mayHaveChildren)
{
    auto node = std::make_unique<TPriceNode>();
    node->text = std::move(childText);
    node->hasChildren = mayHaveChildren;
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

TPriceNode* TPriceNode::Child(const std::string& childText) const
{
    for (const auto& child : children)
        if (child->text == childText)
            return child.get();
    return nullptr;
}

// Types with the same label share one group node, and a type not listed here falls under Others.
std::string ProductGroupLabel(uint8_t productType)
{
    switch (productType) {
    case kProdUnderlying:
        return GetLangText(txt::Underlying);
    case kProdFuture:
        return GetLangText(txt::ProductTreeFutures);
    case kProdOption:
    case kProdOption5:
        return GetLangText(txt::Options);
    case kProdSpread:
        return GetLangText(txt::Spreads);
    case kProdStock:
        return GetLangText(txt::Stocks);
    case kProdWarrant:
        return GetLangText(txt::Warrants);
    case kProdBullBearWarrant:
        return kBasketWarrants;
    case kProdBond:
        return GetLangText(txt::Bonds);
    case kProdTrust:
        return "Trust";
    case kProdSpot:
        return "Spots";
    case kProdOptCombo:
        return kOptCombo;
    case 12:
        return "";
    case kProdTmc:
        return "TMC";
    default:
        return GetLangText(txt::Others);
    }
}

std::vector<std::string> TradeClassMarkets()
{
    std::set<std::string> markets;
    if (!TradeClassList)
        return {};
    for (int32_t i = 0; i < TradeClassList->Count(); ++i) {
        const std::string market = TradeClassMarket(*TradeClassList->At(i));
        if (!market.empty() && market != "SEHK")
            markets.insert(market);
    }
    return {markets.begin(), markets.end()};
}

// The first spelling met in the store becomes the node's text. The tree is emptied before the
// store is checked, so without a store it ends up empty.
void BuildInstrumentTree(TPriceNode& root)
{
    root.children.clear();
    if (!PriceList)
        return;
    for (int32_t i = 0; i < PriceList->Count(); ++i) {
        const std::string instrument = Code(PriceList->At(i)->InstrumentCode);
        if (!instrument.empty() && !HasNodeNoCase(root, instrument))
            root.Add(instrument, true);
    }
}

// Without a trade class list the tree stays as it was, even when `keep` is off. With `keep`, codes
// that already have a node are skipped, so only new ones are appended.
void BuildTradeClassTree(TPriceNode& root, bool filter, const std::string& market, bool keep)
{
    if (!TradeClassList)
        return;
    if (!keep)
        root.children.clear();
    for (int32_t i = 0; i < TradeClassList->Count(); ++i) {
        const TTradeClassData& tradeClass = *TradeClassList->At(i);
        const std::string code = Code(tradeClass.InstrumentCode);
        // The wanted market is cut to the field size because the record's code cannot be longer.
        if (filter && TradeClassMarket(tradeClass) != market.substr(0, kCodeSize))
            continue;
        if (!code.empty() && !HasNodeNoCase(root, code))
            root.Add(code, true);
    }
}

// Works for a node of level 0 to 3: finds its ancestors, drops its old children, then lets each
// product through the filters of the path and adds what the node's own level lists.
void BuildNodeChildren(TPriceNode& node, TPriceTreeStyle style)
{
    // The path from the opening node up to its top-level node.
    TPriceNode* callPutNode = nullptr;
    TPriceNode* expiryNode = nullptr;
    TPriceNode* groupNode = nullptr;
    TPriceNode* walk = &node;
    if (walk->Level() == 3) {
        callPutNode = walk;
        walk = walk->parent;
    }
    // Climbs only under a group that can have expiry nodes. A product leaf under Futures stays at
    // level 2 here and is turned away by the level check below, unchanged.
    if (walk->Level() == 2 && walk->parent && IsExpiryGroup(walk->parent->text)) {
        expiryNode = walk;
        walk = walk->parent;
    }
    if (walk->Level() == 1) {
        groupNode = walk;
        walk = walk->parent;
    }
    if (walk->Level() != 0 || !PriceList)
        return;
    const TPriceNode& top = *walk;
    const int32_t level = node.Level();
    // Destroys the whole subtree, so pointers to nodes below this one end here. The path pointers
    // stay valid: they are the node itself or its ancestors.
    node.children.clear();
    node.hasChildren = true;

    std::vector<TPriceSorting> groupLeaves;
    std::vector<TPriceSorting> strikeLeaves;
    const bool sorted = style == TPriceTreeStyle::Market;
    for (int32_t i = 0; i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        const std::string instrument = Code(p.InstrumentCode);
        // Ignores case because the top node carries just one of the spellings: a product of "hsi"
        // belongs under "HSI".
        if (instrument.empty() || !SameCodeNoCase(instrument, top.text))
            continue;
        const std::string label = ProductGroupLabel(p.ProductType);
        const std::string code = Code(p.ProductCode);
        if (level == 0) {
            if (!node.Child(label))
                node.Add(label, true);
            continue;
        }
        if (!groupNode || label != groupNode->text)
            continue;
        if (IsOptionType(p.ProductType) || p.ProductType == kProdOptCombo) {
            const bool option = IsOptionType(p.ProductType);
            const std::string month = ExpiryLabel(p, style);
            if (level == 1) {
                // Combinations, and the whole Selection style, list past expiries too.
                const bool current = !option || style == TPriceTreeStyle::Selection || IsCurrentExpiry(month);
                if (current && !node.Child(month))
                    node.Add(month, true);
                continue;
            }
            if (!expiryNode || expiryNode->text != month)
                continue;
            // Combinations have no call and put level: their codes are leaves right under the
            // expiry, in store order in both styles.
            if (!option) {
                if (level == 2)
                    node.Add(code, false);
                continue;
            }
            const std::string callPut = CallPutLabel(p.CallPut, style);
            if (level == 2 && !node.Child(callPut))
                node.Add(callPut, true);
            else if (level == 3 && callPutNode && callPutNode->text == callPut)
                strikeLeaves.push_back({code, p.StrikePrice});
        } else if (level == 1) {
            groupLeaves.push_back({code, p.ExpiryTime});
        }
    }
    if (!sorted) {
        for (auto* leaves : {&groupLeaves, &strikeLeaves})
            for (TPriceSorting& leaf : *leaves)
                node.Add(std::move(leaf.code), false);
        return;
    }
    // At most one of the two lists has entries: the first fills at level 1, the second at level 3.
    AddSortedLeaves(node, groupLeaves);
    AddSortedLeaves(node, strikeLeaves);
}

// Tests a child before its subtree, and case counts. Only nodes already built can be found; the
// root itself is not tested.
TPriceNode* FindTreeNode(TPriceNode& root, const std::string& code)
{
    for (auto& child : root.children) {
        if (strncmp(child->text.c_str(), code.c_str(), kCodeSize) == 0)
            return child.get();
        if (TPriceNode* found = FindTreeNode(*child, code))
            return found;
    }
    return nullptr;
}
