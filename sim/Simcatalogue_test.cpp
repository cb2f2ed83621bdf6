// The sim's catalogue: groups over catalogues over leaf catalogues of its
// own products, every node with exactly the three members the terminal
// reads, and node answers for the id asked (percent-encoded as sent).
#include "sim/Simcatalogue.h"

#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <memory>
#include <string>

namespace {

// Frees the parsed tree even when an ASSERT leaves the test early.
struct CatalogueJsonDelete {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using CatalogueJson = std::unique_ptr<cJSON, CatalogueJsonDelete>;

// One product each for the leaves C11, C121 and C21, while puts and warrants stay empty. The
// products' own code is left unset because the catalogue reads the map key.
std::map<std::string, qm::sim::SimProduct> CatalogueTestProducts()
{
    qm::sim::SimProduct future;
    future.type = 1;
    future.name = "Future";
    qm::sim::SimProduct call;
    call.type = 2;
    call.callPut = 'C';
    qm::sim::SimProduct stock;
    stock.type = 4;
    stock.market = "SEHK";
    return {{"HSIZ6", future}, {"HSI20000L7", call}, {"0005.HK", stock}};
}

TEST(SimCatalogue, TheMenuListsGroupsAndNodesOfThreeMembers)
{
    const CatalogueJson menu(cJSON_Parse(qm::sim::SimCatalogueMenu(CatalogueTestProducts()).c_str()));
    ASSERT_TRUE(menu);
    const cJSON* data = cJSON_GetObjectItem(menu.get(), "data");
    // The two groups are G1 and G2, the rows without a parent.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetObjectItem(data, "indexData"), "list")), 2);
    const cJSON* catalogue = cJSON_GetObjectItem(data, "catalogData");
    // Without this check the loop below would pass on a missing or empty catalogData.
    ASSERT_GT(cJSON_GetArraySize(catalogue), 0);
    const cJSON* node = nullptr;
    // The macro also walks an object's members, so node->string is the cid that serves as key.
    cJSON_ArrayForEach(node, catalogue)
    {
        EXPECT_EQ(cJSON_GetArraySize(node), 3) << node->string;
        EXPECT_STREQ(cJSON_GetObjectItem(node, "type")->valuestring, "catalog") << node->string;
    }
    // Depends on C11 being the first row under G1 in the catalogue table.
    const cJSON* first =
        cJSON_GetArrayItem(cJSON_GetObjectItem(cJSON_GetObjectItem(catalogue, "G1"), "list"), 0);
    EXPECT_STREQ(cJSON_GetObjectItem(first, "cid")->valuestring, "C11");
    EXPECT_EQ(cJSON_GetObjectItem(first, "lastNode")->valueint, 1);
    // The single future is the one product that C11's rule picks.
    EXPECT_EQ(cJSON_GetObjectItem(first, "childCount")->valueint, 1);
}

TEST(SimCatalogue, NodeAnswersListTheLeafsProductsOrRefuseUnknownIds)
{
    struct Case {
        const char* query;
        int resultCode;
        // Null for a refused query, whose answer has no "data" to look into.
        const char* firstCode;
    };
    // C%32%31 must decode to C21, with upcid not mistaken for cid. C11%26x decodes to "C11&x",
    // which is no node; a split after decoding would wrongly find C11. The last query has no cid
    // at all.
    const Case cases[] = {
        {"type=productlist&flag=1&cid=C11", 0, "HSIZ6"},
        {"type=productlist&all_product=1&cid=C121", 0, "HSI20000L7"},
        {"type=custom&action=productlist&cid=C%32%31&upcid=G2", 0, "0005.HK"},
        {"type=productlist&flag=1&cid=C11%26x", 40004, nullptr},
        {"type=productlist&flag=1", 40004, nullptr},
    };
    for (const Case& c : cases) {
        const CatalogueJson answer(
            cJSON_Parse(qm::sim::SimCatalogueNode(CatalogueTestProducts(), c.query).c_str()));
        ASSERT_TRUE(answer) << c.query;
        EXPECT_EQ(cJSON_GetObjectItem(answer.get(), "resultCode")->valueint, c.resultCode) << c.query;
        if (c.firstCode == nullptr)
            continue;
        const cJSON* data = cJSON_GetObjectItem(answer.get(), "data");
        // The members are type, list and cid, for a leaf as for a node with children.
        EXPECT_EQ(cJSON_GetArraySize(data), 3) << c.query;
        const cJSON* first = cJSON_GetArrayItem(cJSON_GetObjectItem(data, "list"), 0);
        EXPECT_STREQ(cJSON_GetObjectItem(first, "prodCode")->valuestring, c.firstCode) << c.query;
    }
}

// The switch for a wrong server: the answer names another leaf than the
// one asked, with that leaf's products.
TEST(SimCatalogue, TheOtherNodeAnswerNamesALeafNotAsked)
{
    // Asked for C11, the first other leaf with products is C121; asked for C21, it is C11.
    for (const char* asked : {"C11", "C21"}) {
        const CatalogueJson answer(
            cJSON_Parse(qm::sim::SimCatalogueOtherNode(CatalogueTestProducts(),
                                                       std::string("type=productlist&cid=") + asked)
                            .c_str()));
        ASSERT_TRUE(answer) << asked;
        const cJSON* data = cJSON_GetObjectItem(answer.get(), "data");
        EXPECT_STRNE(cJSON_GetObjectItem(data, "cid")->valuestring, asked);
        // An empty list would not do, as the answer has to carry another leaf's products.
        EXPECT_GT(cJSON_GetArraySize(cJSON_GetObjectItem(data, "list")), 0) << asked;
    }
}

} // namespace
