// The catalogue browser of a chart window's Custom page: one level of the
// broker's catalogue tree at a time (groups, catalogues, a catalogue's
// products), with the lines that go back up and the line that replaces the
// current custom list by the shown products.
//
// Each line keeps what its double click needs (id, kind, product) beside
// its visible text, so a title holding commas, "@" or the back text changes
// nothing but what the user reads.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TCatagoryData;

enum class TBrowserLineKind { Child, Back, Replace, Product };

struct TBrowserLine {
    TBrowserLineKind kind = TBrowserLineKind::Child;
    std::string text;     // what the list shows
    std::string id;       // the node the line opens, goes back to, or replaces from
    std::string nodeKind; // child: the node's kind; back: the kind of level to show
    std::string product;  // product line: the code, at most 16 characters
};

// The product lines ("code@name") a catalogue node received; null until then.
using TNodeProducts = std::function<const std::vector<std::string>*(const std::string& id)>;

struct TBrowserTexts {
    std::string back;    // "<<<<Back"
    std::string replace; // "Replace to market price>>>>"
};

// The lines of level (kind, id); `backId` is where the back line leads when
// the store does not know node `id`.
std::vector<TBrowserLine> CatalogNodeLines(const std::string& kind, const std::string& id,
                                           const std::string& backId, const TNodeProducts& products,
                                           const TBrowserTexts& texts);

// What a double click on a line does.
struct TBrowserStep {
    enum Kind { Nothing, AddProduct, Show, Request, Replace } kind = Nothing;
    std::string nodeKind{}; // Show, Request: the level's kind
    std::string id{};
    std::string backId{}; // Show, Request: the parent of the opened node
    std::string product{};
};
TBrowserStep BrowserDoubleClick(const TBrowserLine& line, const TNodeProducts& products);

// True when the level (id, next kind) can show without a query.
bool IsCatalogNodeLoaded(const std::string& id, const std::string& nextKind, const TNodeProducts& products);
// The codes of a node's product lines, empty ones skipped.
std::vector<std::string> CatalogLineCodes(const std::vector<std::string>& lines);
// The number of nodes of kind "group" in the store.
int32_t CountCatalogGroups();
// The stored node `id`; false when the store lacks it.
bool FindCatalogNode(const std::string& id, TCatagoryData& node);
