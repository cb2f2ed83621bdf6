// The catalogue browser's levels and double clicks over a small store:
// two groups, a catalogue under one with a leaf below it, and titles that
// carry the characters the old line format split on.
#include "charts/Chartbrowser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "links/Pricedata.h"

namespace {

// SetUp fills a new store for each test and TearDown frees it, so a test may add nodes or clear
// products_ without affecting the next one.
class ChartBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Has to come first, because Node goes through CatagoryDataList without a null check.
        InitPriceData();
        Node("G1", "group", "", "Index, Futures", false);
        Node("G2", "group", "", "<<<<Back", false);
        Node("C1", "catalog", "G1", "A@B,catalog", false);
        Node("L1", "catalog", "C1", "Leaf", true);
        // Four shapes of line: a short code, a code of exactly 16 characters, an empty code, and
        // no "@" at all.
        products_["L1"] = {"HSIZ6@HSI Dec", "ABCDEFGHIJKLMNOP@Sixteen", "@blank", "no code"};
    }
    void TearDown() override { FreePriceData(); }

    static void Node(const char* id, const char* kind, const char* parent, const char* title, bool last)
    {
        // Zeroed so that fields not set here, such as Title1, read as empty text. The strcpy calls
        // below rely on the short literals fitting their arrays.
        TCatagoryData node{};
        std::strcpy(node.Cid, id);
        std::strcpy(node.Kind, kind);
        std::strcpy(node.ParentCid, parent);
        std::strcpy(node.Title0, title);
        std::strcpy(node.Title, title);
        node.LastNode = last ? 1 : 0;
        CatagoryDataList->AddRecord(node);
    }
    std::vector<TBrowserLine> Lines(const char* kind, const char* id, const char* back = "") const
    {
        return CatalogNodeLines(kind, id, back, Products(), {"<<<<Back", "Replace to market price>>>>"});
    }
    TNodeProducts Products() const
    {
        // The lambda captures the fixture and returns a pointer into products_, so it sees later
        // changes to the map, and the pointer is good only while the entry stays there.
        return [this](const std::string& id) -> const std::vector<std::string>* {
            const auto found = products_.find(id);
            return found == products_.end() ? nullptr : &found->second;
        };
    }
    // Flattens each line to text, id, nodeKind and product, so one string comparison checks the
    // order, the number of lines and each field except TBrowserLine::kind.
    static std::string Describe(const std::vector<TBrowserLine>& lines)
    {
        std::string text;
        for (const TBrowserLine& line : lines)
            text += line.text + "|" + line.id + "|" + line.nodeKind + "|" + line.product + ";";
        return text;
    }

    // Keyed by the leaf's id; a missing key plays the part of products not yet received.
    std::map<std::string, std::vector<std::string>> products_;
};

TEST_F(ChartBrowserTest, EachLevelListsItsChildrenAndItsWayBack)
{
    struct Case {
        const char* kind;
        const char* id;
        const char* back;
        std::string lines;
    };
    // The "<<<<Back" in the first row is the title of G2, recognisable by its id and kind, as the
    // group level has no back line. In the second row the back line has an empty id because G1 has
    // an empty parent.
    const Case cases[] = {
        {"group", "", "", "Index, Futures|G1|group|;<<<<Back|G2|group|;"},
        {"catalog", "G1", "", "A@B,catalog|C1|catalog|;<<<<Back||group|;"},
        {"catalog", "C1", "", "Leaf|L1|catalog|;<<<<Back|G1|catalog|;"},
        {"productlist", "L1", "",
         "Replace to market price>>>>|L1||;HSIZ6@HSI Dec|||HSIZ6;ABCDEFGHIJKLMNOP@Sixteen|||ABCDEFGHIJKLMNOP;"
         "@blank|||;no code|||;<<<<Back|C1|catalog|;"},
        // A node the store lacks: the given way back.
        {"productlist", "XX", "C1", "Replace to market price>>>>|XX||;<<<<Back|C1|subcatalog|;"},
        {"subcatalog", "C1", "", "Leaf|L1|catalog|;<<<<Back|G1|catalog|;"},
    };
    // EXPECT_EQ carries on after a mismatch, and the streamed kind and id tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Lines(c.kind, c.id, c.back)), c.lines) << c.kind << " " << c.id;
}

TEST_F(ChartBrowserTest, ADoubleClickOpensGoesBackAddsOrReplacesByTheLinesDataOnly)
{
    // The lines follow the order in which SetUp added the nodes: G1 is at 0 and G2 at 1.
    const std::vector<TBrowserLine> groups = Lines("group", "");
    // The group titled like the back line still opens as a group.
    const TBrowserStep hostile = BrowserDoubleClick(groups[1], Products());
    // No stored node names G2 as its parent, so its level has to be asked for.
    EXPECT_EQ(hostile.kind, TBrowserStep::Request);
    EXPECT_EQ(hostile.nodeKind, "catalog");
    EXPECT_EQ(hostile.id, "G2");
    // G1's catalogue is in the store: it shows at once.
    const TBrowserStep open = BrowserDoubleClick(groups[0], Products());
    EXPECT_EQ(open.kind, TBrowserStep::Show);
    EXPECT_EQ(open.nodeKind, "catalog");
    EXPECT_EQ(open.id, "G1");
    // A catalogue whose title holds "@" and "," opens as a catalogue.
    const TBrowserStep catalogue = BrowserDoubleClick(Lines("catalog", "G1")[0], Products());
    EXPECT_EQ(catalogue.kind, TBrowserStep::Show);
    EXPECT_EQ(catalogue.id, "C1");
    // A leaf opens its products: shown when loaded, asked for otherwise.
    const TBrowserLine leaf = Lines("catalog", "C1")[0];
    // L1 has LastNode set and no child nodes, so only its entry in products_ makes the level count
    // as loaded.
    const TBrowserStep shown = BrowserDoubleClick(leaf, Products());
    EXPECT_EQ(shown.kind, TBrowserStep::Show);
    EXPECT_EQ(shown.nodeKind, "productlist");
    EXPECT_EQ(shown.backId, "C1");
    products_.clear();
    EXPECT_EQ(BrowserDoubleClick(leaf, Products()).kind, TBrowserStep::Request);

    // Built by hand with the code in its own field, which is where the step takes it from, not
    // from the text before the "@".
    const TBrowserLine sixteen{TBrowserLineKind::Product, "ABCDEFGHIJKLMNOP@x", {}, {}, "ABCDEFGHIJKLMNOP"};
    const TBrowserStep add = BrowserDoubleClick(sixteen, Products());
    EXPECT_EQ(add.kind, TBrowserStep::AddProduct);
    EXPECT_EQ(add.product, "ABCDEFGHIJKLMNOP"); // all 16 characters
    EXPECT_EQ(BrowserDoubleClick({TBrowserLineKind::Product, "@blank", {}, {}, {}}, Products()).kind,
              TBrowserStep::Nothing);
    // A back line hands on its own id and kind; the node is not looked up.
    const TBrowserStep back =
        BrowserDoubleClick({TBrowserLineKind::Back, "x", "G1", "catalog", {}}, Products());
    EXPECT_EQ(back.kind, TBrowserStep::Show);
    EXPECT_EQ(back.id, "G1");
    EXPECT_EQ(BrowserDoubleClick({TBrowserLineKind::Replace, "x", "L1", {}, {}}, Products()).kind,
              TBrowserStep::Replace);
    // A node the store lacks, or of a kind no level follows, does nothing.
    EXPECT_EQ(BrowserDoubleClick({TBrowserLineKind::Child, "x", "XX", "catalog", {}}, Products()).kind,
              TBrowserStep::Nothing);
    // P1 is in the store, so the lookup succeeds and the kind alone leads to Nothing.
    Node("P1", "product", "C1", "Odd", false);
    EXPECT_EQ(BrowserDoubleClick({TBrowserLineKind::Child, "x", "P1", "product", {}}, Products()).kind,
              TBrowserStep::Nothing);
}

TEST_F(ChartBrowserTest, ReplacedListsTakeTheNonEmptyCodesAndGroupsAreCounted)
{
    // Of the four lines of L1, "@blank" and "no code" have no code and drop out.
    EXPECT_EQ(CatalogLineCodes(products_["L1"]), (std::vector<std::string>{"HSIZ6", "ABCDEFGHIJKLMNOP"}));
    // G1 and G2; the nodes C1 and L1 are of kind "catalog".
    EXPECT_EQ(CountCatalogGroups(), 2);
}

} // namespace
