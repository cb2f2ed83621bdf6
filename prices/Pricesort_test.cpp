/*
 * Checks the order SortPriceCodes returns for small code lists, compared with literal results. The
 * fixture puts four products in the price store before each test and leaves "unknown" out of it,
 * so one list covers products with a key, products without one and a code the store does not hold.
 * The name test adds its own products on top of these.
 */
#include "prices/Pricesort.h"

#include "links/Pricetestkit.h"
#include "prices/Pricecols.h"

namespace {

using Codes = std::vector<std::string>;

class PriceSort : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        // Bids: b 30, C 10, a none, d 20 (quantity 0: no bid).
        AddBid("b", 30, 1);
        // Upper case on purpose: compared as bytes, "C" would come before "a" and "b", so the
        // expected orders show that case is ignored.
        AddBid("C", 10, 1);
        AddBid("a", 0, 0);
        AddBid("d", 20, 0);
    }
    void AddBid(const char* code, int32_t price, int32_t quantity)
    {
        TProduct p = qm::test::MakeProduct(code, 1);
        p.BidPrice[0] = price;
        p.BidQty[0] = quantity;
        Add(p);
    }
    const Codes codes_ = {"b", "unknown", "C", "a", "d"};
};

TEST_F(PriceSort, ProductsWithoutAKeyFollowInCodeOrderBothWays)
{
    EXPECT_EQ(SortPriceCodes(codes_, pcBid, psAscending), (Codes{"C", "b", "a", "d", "unknown"}));
    // Only the part with keys turns round: C 10, b 30 becomes b 30, C 10, while a, d and unknown
    // stay in code order.
    EXPECT_EQ(SortPriceCodes(codes_, pcBid, psDescending), (Codes{"b", "C", "a", "d", "unknown"}));
}

TEST_F(PriceSort, IdSortsByCodeIgnoringCase)
{
    EXPECT_EQ(SortPriceCodes(codes_, pcId, psAscending), (Codes{"a", "b", "C", "d", "unknown"}));
    EXPECT_EQ(SortPriceCodes(codes_, pcId, psDescending), (Codes{"unknown", "d", "C", "b", "a"}));
}

TEST_F(PriceSort, NoStateOrNoKeyColumnLeavesAUsableOrder)
{
    EXPECT_EQ(SortPriceCodes(codes_, pcBid, psNone), codes_);
    // A column without values: every product unsortable, shown by code.
    EXPECT_EQ(SortPriceCodes(codes_, pcType, psAscending), (Codes{"a", "b", "C", "d", "unknown"}));
    EXPECT_EQ(SortPriceCodes({}, pcBid, psAscending), Codes{});
}

TEST_F(PriceSort, NameSortsAsBytes)
{
    Add(qm::test::MakeProduct("n1", 0, 1, "beta"));
    Add(qm::test::MakeProduct("n2", 0, 1, "Alpha"));
    Add(qm::test::MakeProduct("n3", 0, 1, "alpha"));
    // 'A' is 65, 'a' 97 and 'b' 98, so "Alpha" comes before "alpha" and "alpha" before "beta".
    EXPECT_EQ(SortPriceCodes({"n1", "n2", "n3"}, pcName, psAscending), (Codes{"n2", "n3", "n1"}));
}

} // namespace
