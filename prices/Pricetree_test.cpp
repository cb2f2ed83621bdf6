/*
 * Builds the tree from a small store and compares the child texts level by level. The fixture
 * fixes the business date and adds products whose order, case, type and expiry each touch one rule
 * of the builder. Tests open nodes from the top down, because a node's children do not exist until
 * it has been built. The trade class test fills its own lists and does not use the products.
 */
#include "prices/Pricetree.h"

#include "core/Codemask.h"
#include "links/Pricetestkit.h"

namespace {

using Texts = std::vector<std::string>;

Texts ChildTexts(const TPriceNode& node)
{
    Texts texts;
    for (const auto& child : node.children)
        texts.push_back(child->text);
    return texts;
}

// The business date 2026-06-12.
class TreeBusinessDateHost final : public qm::TCodemaskHost {
  public:
    // This is 16:00 UTC on 11 June, midnight of 12 June at UTC+8; June is the current month on
    // either date.
    time_t BusinessDate() override { return 1781193600; }
};

class PriceTree : public qm::test::PriceStoreTest {
  protected:
    qm::SeamToken codemaskToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        // The token must be released in TearDown: host_ is declared after it and so is destroyed
        // first.
        codemaskToken_ = qm::CodemaskHost.Install(host_);
        // September is stored before June, so sorted and store order differ. This product also
        // comes first, which makes "HSI" and not "hsi" the node's text.
        AddProduct("HSIU6", "HSI", kProdFuture, 20260929);
        AddProduct("HSIM6", "hsi", kProdFuture, 20260629);
        // The higher strike is stored first, so the order by strike can be told from store order.
        AddOption("HSI2C", 22000, 'C', 20260600);
        AddOption("HSI1C", 21000, 'C', 20260600);
        AddOption("HSI1P", 21000, 'P', 20260600);
        AddOption("HSIOLD", 21000, 'C', 20260500);
        // Neither C nor P, to get the node with the empty label.
        AddOption("HSIX", 21000, 'X', 20260600, kProdOption5);
        AddProduct("HSIW", "HSI", kProdWarrant, 0);
        AddProduct("HSI12", "HSI", 12, 0);
        AddProduct("HSI20", "HSI", 20, 0);
        // Has no instrument code, so it must give neither a top node nor a "Stocks" group.
        AddProduct("NOINST", "", kProdStock, 0);
    }
    void TearDown() override
    {
        codemaskToken_.Release();
        PriceStoreTest::TearDown();
    }
    void AddProduct(const char* code, const char* instrument, uint8_t type, int32_t expiry)
    {
        TProduct p = qm::test::MakeProduct(code);
        qm::CopyCode(p.InstrumentCode, instrument);
        p.ProductType = type;
        p.ExpiryTime = expiry; // only the order matters here
        Add(p);
    }
    void AddOption(const char* code, int32_t strike, char callPut, int32_t month, uint8_t type = kProdOption)
    {
        AddProduct(code, "HSI", type, 0);
        // Changes the stored record in place, as AddProduct sets only the fields that all products
        // here share. The code must be in the store by then, since the result is not checked for
        // null.
        TProduct& p = *PriceList->FindRecord(qm::test::Key(code));
        p.StrikePrice = strike;
        p.CallPut = callPut;
        p.ExpiryMonth = month;
    }
    // Returns the node it was given, so that opening and reading the children fit in one
    // expression.
    TPriceNode& Open(TPriceNode& node)
    {
        BuildNodeChildren(node, TPriceTreeStyle::Market);
        return node;
    }
    TreeBusinessDateHost host_;
    TPriceNode root_;
};

TEST_F(PriceTree, InstrumentsDifferingInCaseShareOneNode)
{
    BuildInstrumentTree(root_);
    EXPECT_EQ(ChildTexts(root_), Texts{"HSI"});
}

TEST_F(PriceTree, GroupsLeavesAndOptionLevels)
{
    BuildInstrumentTree(root_);
    TPriceNode& hsi = Open(*root_.children[0]);
    // Groups stand in the order the store first shows them. The empty text comes from type 12,
    // "Others" from type 20.
    EXPECT_EQ(ChildTexts(hsi), (Texts{"Futures", "Options", "Warrants", "", "Others"}));

    // Futures in ascending expiry, whatever the store order.
    EXPECT_EQ(ChildTexts(Open(*hsi.Child("Futures"))), (Texts{"HSIM6", "HSIU6"}));
    // A warrant is a leaf right under its group.
    TPriceNode& warrants = Open(*hsi.Child("Warrants"));
    ASSERT_EQ(ChildTexts(warrants), Texts{"HSIW"});
    EXPECT_FALSE(warrants.children[0]->hasChildren);

    // Types 2 and 5 share "Options"; an expired month gets no node.
    TPriceNode& options = Open(*hsi.Child("Options"));
    // The months 20260600 collapse into one node; HSIOLD with 20260500 lies before the business
    // month.
    EXPECT_EQ(ChildTexts(options), Texts{"2026/06"});
    TPriceNode& june = Open(*options.children[0]);
    EXPECT_EQ(ChildTexts(june), (Texts{"Call", "Put", ""}));
    EXPECT_EQ(ChildTexts(Open(*june.Child("Call"))), (Texts{"HSI1C", "HSI2C"})); // by strike
    EXPECT_EQ(ChildTexts(Open(*june.Child(""))), Texts{"HSIX"});
}

TEST_F(PriceTree, SelectionTreeKeepsStoreOrder)
{
    BuildInstrumentTree(root_);
    TPriceNode& hsi = *root_.children[0];
    BuildNodeChildren(hsi, TPriceTreeStyle::Selection);
    TPriceNode& futures = *hsi.Child("Futures");
    BuildNodeChildren(futures, TPriceTreeStyle::Selection);
    // The same two futures that the Market style lists the other way round.
    EXPECT_EQ(ChildTexts(futures), (Texts{"HSIU6", "HSIM6"}));
}

TEST_F(PriceTree, TradeClassTopLevelFollowsTheMarketBox)
{
    for (const auto& [code, market] :
         {std::pair{"HSI", "HKIF"}, {"MHI", "HKIF"}, {"0005", "SEHK"}, {"CUS", "CME"}}) {
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, code);
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        TInstrument instrument{};
        qm::CopyCode(instrument.InstrumentCode, code);
        qm::CopyCode(instrument.MarketCode, market);
        ASSERT_EQ(InstList->AddRecord(instrument), 0);
    }
    // SEHK is left out and the two HKIF classes count once, in alphabetical order.
    EXPECT_EQ(TradeClassMarkets(), (Texts{"CME", "HKIF"}));
    BuildTradeClassTree(root_, true, "HKIF", false);
    EXPECT_EQ(ChildTexts(root_), (Texts{"HSI", "MHI"}));
    BuildTradeClassTree(root_, false, "", false); // a box without items lists all
    // The unfiltered tree does list 0005, although its market is missing from the box. The earlier
    // nodes are replaced, not added to.
    EXPECT_EQ(ChildTexts(root_), (Texts{"HSI", "MHI", "0005", "CUS"}));
    EXPECT_EQ(FindTreeNode(root_, "CUS"), root_.children[3].get());
}

} // namespace
