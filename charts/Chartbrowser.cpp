/*
 * Turns the nodes held in CatagoryDataList, and the product lines a callback hands back, into the
 * lines of one browser level, and turns a double-clicked line into a step for the caller to carry
 * out. CatalogNodeLines puts into each line the id, kind or code that BrowserDoubleClick reads
 * later. Nothing here alters the store or sends a query: a level that is not loaded comes back as
 * a Request step. A missing store is treated as an empty one.
 */
#include "charts/Chartbrowser.h"

#include <cstring>

#include "core/Langtext.h"
#include "links/Pricedata.h"

namespace {

// A longer code is cut, not refused: 20 characters before the "@" leave the first 16.
constexpr size_t kBrowserProductCode = 16;

// strnlen stops at the end of the array, so a field filled to its last byte with no terminator can
// still be read.
std::string BrowserField(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

std::string NodeTitle(const TCatagoryData& node)
{
    // A language outside 0 to 2 falls back to Title0. The size of Title0 bounds the read of
    // whichever title is picked, so the three arrays must stay equally long.
    const char* titles[3] = {node.Title0, node.Title1, node.Title2};
    const int32_t language = CurrentLanguage();
    return BrowserField(titles[language >= 0 && language <= 2 ? language : 0], sizeof node.Title0);
}

TBrowserLine BackLine(const TBrowserTexts& texts, const std::string& id, const std::string& kind)
{
    return {TBrowserLineKind::Back, texts.back, id, kind, {}};
}

// "code@name": the code before the first "@".
std::string LineCode(const std::string& line)
{
    // Both "@blank", with its "@" at position 0, and a line with no "@" at all give an empty code.
    const size_t at = line.find('@');
    return at == std::string::npos ? std::string() : line.substr(0, std::min(at, kBrowserProductCode));
}

} // namespace

bool FindCatalogNode(const std::string& id, TCatagoryData& node)
{
    // The empty id stands for the root above the top nodes and is no node itself.
    if (!CatagoryDataList || id.empty())
        return false;
    // The buffer starts zeroed and strncpy leaves its last byte alone, so the key is terminated
    // even when a long id is cut to fit.
    char key[sizeof node.Cid] = {};
    std::strncpy(key, id.c_str(), sizeof key - 1);
    return CatagoryDataList->GetByKey(key, node) >= 0;
}

std::vector<TBrowserLine> CatalogNodeLines(const std::string& kind, const std::string& id,
                                           const std::string& backId, const TNodeProducts& products,
                                           const TBrowserTexts& texts)
{
    std::vector<TBrowserLine> lines;
    // Every kind but "productlist" is listed by parent id, so an empty id collects the top nodes,
    // whose ParentCid is empty.
    if (kind != "productlist") {
        const int32_t count = CatagoryDataList ? CatagoryDataList->Count() : 0;
        for (int32_t i = 0; i < count; ++i) {
            const TCatagoryData& node = *CatagoryDataList->At(i);
            if (BrowserField(node.ParentCid, sizeof node.ParentCid) == id)
                lines.push_back({TBrowserLineKind::Child,
                                 NodeTitle(node),
                                 BrowserField(node.Cid, sizeof node.Cid),
                                 BrowserField(node.Kind, sizeof node.Kind),
                                 {}});
        }
    } else if (const std::vector<std::string>* shown = products ? products(id) : nullptr) {
        // A line without a code is still shown; its empty product makes a double click do nothing.
        for (const std::string& line : *shown)
            lines.push_back({TBrowserLineKind::Product, line, {}, {}, LineCode(line)});
    }
    TCatagoryData node{};
    const bool known = FindCatalogNode(id, node);
    const std::string back = known ? BrowserField(node.ParentCid, sizeof node.ParentCid) : backId;
    // Kind "group" matches none of these branches, so the top level gets no back line.
    if (kind == "catalog") {
        // A group's catalogues lead back to the groups; a store that lacks
        // the node leads there too.
        const bool underGroup = !known || node.ParentCid[0] == '\0';
        lines.push_back(BackLine(texts, back, underGroup ? "group" : "catalog"));
    } else if (kind == "subcatalog") {
        lines.push_back(BackLine(texts, back, "catalog"));
    } else if (kind == "productlist") {
        // Goes in front of the products already collected, and carries the id of the shown node
        // for the Replace step.
        lines.insert(lines.begin(), {TBrowserLineKind::Replace, texts.replace, id, {}, {}});
        lines.push_back(
            BackLine(texts, back, known ? BrowserField(node.Kind, sizeof node.Kind) : "subcatalog"));
    }
    return lines;
}

bool IsCatalogNodeLoaded(const std::string& id, const std::string& nextKind, const TNodeProducts& products)
{
    // One stored child is enough, whatever kind comes next. For a product level a list that is
    // present but empty also counts as loaded; only null does not.
    const int32_t count = CatagoryDataList ? CatagoryDataList->Count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const TCatagoryData& node = *CatagoryDataList->At(i);
        if (BrowserField(node.ParentCid, sizeof node.ParentCid) == id)
            return true;
    }
    return nextKind == "productlist" && products && products(id) != nullptr;
}

TBrowserStep BrowserDoubleClick(const TBrowserLine& line, const TNodeProducts& products)
{
    // Only a Child line gets past the switch. The other kinds are answered from the line alone,
    // without a look at the store.
    switch (line.kind) {
    case TBrowserLineKind::Product:
        if (line.product.empty())
            return {};
        return {.kind = TBrowserStep::AddProduct, .product = line.product};
    case TBrowserLineKind::Back:
        return {.kind = TBrowserStep::Show, .nodeKind = line.nodeKind, .id = line.id};
    case TBrowserLineKind::Replace:
        return {.kind = TBrowserStep::Replace, .id = line.id};
    case TBrowserLineKind::Child:
        break;
    }
    // The kind is taken from the store and not from line.nodeKind, so a line whose node has gone
    // since it was drawn yields Nothing.
    TCatagoryData node{};
    if (!FindCatalogNode(line.id, node))
        return {};
    const std::string kind = BrowserField(node.Kind, sizeof node.Kind);
    // A group opens to catalogues. A catalogue opens to its products when LastNode is set, and to
    // further catalogues otherwise.
    std::string next;
    if (kind == "group")
        next = "catalog";
    else if (kind == "catalog")
        next = node.LastNode ? "productlist" : "catalog";
    else // no level follows a node of another kind
        return {};
    const std::string parent = BrowserField(node.ParentCid, sizeof node.ParentCid);
    const bool loaded = IsCatalogNodeLoaded(line.id, next, products);
    return {.kind = loaded ? TBrowserStep::Show : TBrowserStep::Request,
            .nodeKind = next,
            .id = line.id,
            .backId = parent};
}

std::vector<std::string> CatalogLineCodes(const std::vector<std::string>& lines)
{
    // Order and repeated codes stay as they are in the lines.
    std::vector<std::string> codes;
    for (const std::string& line : lines)
        if (std::string code = LineCode(line); !code.empty())
            codes.push_back(std::move(code));
    return codes;
}

int32_t CountCatalogGroups()
{
    int32_t groups = 0;
    const int32_t count = CatagoryDataList ? CatagoryDataList->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (BrowserField(CatagoryDataList->At(i)->Kind, sizeof(TCatagoryData::Kind)) == "group")
            ++groups;
    return groups;
}
