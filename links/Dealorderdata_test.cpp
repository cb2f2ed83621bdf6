#include "links/Dealorderdata.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DealOrders, AReplyMarksItsDealInTheReplyListOnly)
{
    ASSERT_EQ(InitDealOrderData(), 0);
    TDealOrder deal{};
    std::memcpy(deal.AccNo, "ACC1", 4);
    deal.OrderNo = 7;
    ASSERT_EQ(DealOrderList(3)->AddRecord(deal), 0);
    ASSERT_EQ(DealOrderList(1)->AddRecord(deal), 0);

    EXPECT_EQ(SetDealOrderStatus("ACC1", 8, 0, ""), -4); // unknown order: nothing changes
    EXPECT_EQ(DealOrderList(3)->At(0)->Status, 0);
    EXPECT_EQ(SetDealOrderStatus("ACC1", 7, -3, "refused"), 0);
    EXPECT_EQ(DealOrderList(3)->At(0)->Status, kDealReplied);
    EXPECT_EQ(DealOrderList(1)->At(0)->Status, 0);

    ClearDealOrders();
    EXPECT_EQ(DealOrderList(3)->Count(), 0);
    FreeDealOrderData();
    EXPECT_EQ(DealOrderList(1), nullptr);
}

} // namespace
