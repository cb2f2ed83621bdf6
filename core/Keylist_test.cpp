/*
 * Declares lists the way data modules do and checks adding, finding, growing, duplicates and
 * change flags through the typed calls. The record types reproduce only sizes and key offsets,
 * with filler around the key, and a size that did not match its declaration would not compile.
 */
#include "core/Keylist.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Stand-ins with the sizes and key offsets of the system's own records.
struct Product {
    char head[832];
    char code[16];
    char tail[664];
};
struct Order {
    char head[16];
    int32_t orderNo;
    char tail[220];
};
struct Position {
    char head[68];
    char code[16];
    int32_t qty;
};
struct Request {
    int32_t seq;
    char body[476];
};
struct TradeQty {
    int64_t tradeNo;
    int64_t qty;
};

using ProductList = __TBaseIndexedKeyList<Product, 1512, char, 16, 832, 15, 1>;
using OrderList = __TSingleKeyList<Order, 240, int32_t, 4, 16, 4, 1>;
using PositionList = __TSingleKeyList<Position, 88, char, 16, 68, 7, 1>;
using RequestQueue = __TSingleKeyList<Request, 480, Request, 480, 0, 0, 0>;
using TradeQtyList = __TSingleKeyList<TradeQty, 16, int64_t, 8, 0, 4, 1>;

TEST(SingleKeyList, OrdersByNumber)
{
    OrderList orders(2, 1);
    EXPECT_EQ(orders.GrowStep(), 2);
    // The third record no longer fits the capacity of 2, so the list grows by its step of 2 to 4.
    for (int32_t no : {300, 100, 200}) {
        Order o{};
        o.orderNo = no;
        ASSERT_EQ(orders.AddRecord(o), kListOk);
    }
    EXPECT_EQ(orders.Capacity(), 4);
    EXPECT_EQ(orders.At(0)->orderNo, 300); // unsorted: arrival order
    const int32_t two = 200, nine = 900;
    EXPECT_EQ(orders.Find(&two), 2);
    EXPECT_EQ(orders.FindRecord(&nine), nullptr);
    Order dup{};
    dup.orderNo = 100;
    EXPECT_EQ(orders.AddRecord(dup), kListDuplicate);
    // Cleared first, so that the 1 read below comes from MarkUpdatedByKey and not from the adds.
    orders.ClearAllFlags();
    orders.MarkUpdatedByKey(&two);
    EXPECT_EQ(orders.IsUpdatedByKey(&two), 1);
    EXPECT_EQ(orders.DeleteByKey(&two), kListOk);
    EXPECT_EQ(orders.IsStructureChanged(), 1);
}

TEST(SingleKeyList, FixedSizeWithoutGrowth)
{
    PositionList positions(1, 0);
    EXPECT_FALSE(positions.IsGrowable());
    Position p{};
    std::memcpy(p.code, "0005", 4);
    ASSERT_EQ(positions.AddRecord(p), kListOk);
    std::memcpy(p.code, "0700", 4);
    EXPECT_EQ(positions.AddRecord(p), kListFull);
    // The initialiser fills the rest of the 16 bytes with zeros, as in the code field of the
    // zeroed record.
    char key[16] = "0005";
    Position* found = positions.FindRecord(key);
    ASSERT_NE(found, nullptr);
    found->qty = 10;
    EXPECT_EQ(positions.At(0)->qty, 10);
}

TEST(SingleKeyList, QueueWithoutAKey)
{
    RequestQueue queue(2, 1);
    for (int32_t i = 0; i < 3; ++i) {
        Request r{};
        r.seq = i;
        ASSERT_EQ(queue.AddRecord(r), kListOk);
    }
    Request same{};
    same.seq = 1;
    EXPECT_EQ(queue.AddRecord(same), kListOk); // not unique
    EXPECT_EQ(queue.At(3)->seq, 1);
    EXPECT_EQ(queue.Viewers(), 0);
    // Deleting closes the gap: the record with seq 1 moves from index 1 to index 0.
    EXPECT_EQ(queue.Delete(0), kListOk);
    EXPECT_EQ(queue.At(0)->seq, 1);
}

TEST(SingleKeyList, SixtyFourBitKey)
{
    TradeQtyList list(4, 1);
    // 1 << 40 has only zeros in its low 32 bits, so the key is told apart correctly only if all
    // eight bytes count.
    ASSERT_NE(list.AddKey(std::array<int64_t, 1>{1LL << 40}.data()), nullptr);
    const int64_t key = 1LL << 40, other = 1;
    EXPECT_TRUE(list.Exists(&key));
    EXPECT_TRUE(list.NotExists(&other));
    EXPECT_EQ(list.AddKey(&key), nullptr);
    EXPECT_EQ(list.LastError(), kListDuplicate);
}

TEST(IndexedKeyListTemplate, ProductStoreDeclaration)
{
    ProductList products(2);
    products.SetGrowable(1, 2);
    for (const char* code : {"HSIZ6", "0005", "MHIF7"}) {
        Product p{};
        std::strncpy(p.code, code, sizeof p.code);
        ASSERT_EQ(products.AddRecord(p), kListOk) << code;
    }
    // The stored code is in upper case; this list finds it whatever the case of the letters.
    char key[16] = "hsiz6";
    const Product* p = products.FindRecord(key);
    ASSERT_NE(p, nullptr);
    // Records stay in arrival order: sorted by code "0005" would come first, yet HSIZ6 is still at
    // index 0.
    EXPECT_EQ(p, products.At(0));
    EXPECT_EQ(products.IndexOf(key), 0);
    Product dup{};
    // Differs from the stored MHIF7 only in case, so it is a duplicate and the count stays at 3.
    std::strncpy(dup.code, "mhif7", sizeof dup.code);
    EXPECT_EQ(products.AddRecord(dup), kListDuplicate);
    EXPECT_EQ(products.Count(), 3);
}

} // namespace
