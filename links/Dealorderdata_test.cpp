/*
 * Drives the deal-order lists through their public functions and compares what the lists then
 * hold. One test puts the same deal in lists 1 and 3 and shows that a reply changes only the copy
 * in list 3; the other plays a sequence of pushes against list 1. Each test creates the lists
 * itself and frees them at its end, since they are global state.
 */
#include "links/Dealorderdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

// The order list pushes: a begin mark empties the list, 1 adds, 2 replaces
// (or adds), 3 deletes, each by account and order number.
TEST(DealOrders, OrderListPushesKeepListOne)
{
    ASSERT_EQ(InitDealOrderData(), 0);
    const auto order = [](int32_t number, uint8_t status) {
        TAccOrder o{};
        o.OrderNo = number;
        o.Status = status;
        return o;
    };
    // Spells out list 1 in list order as account:number=status; strnlen stops at 16 because an
    // account may fill its field with no terminating NUL.
    const auto statuses = [] {
        std::string seen;
        for (int32_t i = 0; i < DealOrderList(1)->Count(); ++i) {
            const TDealOrder* d = DealOrderList(1)->At(i);
            seen += std::string(d->AccNo, strnlen(d->AccNo, 16)) + ":" + std::to_string(d->OrderNo) + "=" +
                    std::to_string(d->Order.Status) + " ";
        }
        return seen;
    };
    // Leaves an order for the begin mark of the first step to remove.
    UpdateDealOrder(1, false, "OLD", order(1, 11));
    // The steps build on each other: replacing the absent ACC1:6 adds it at the end, and deleting
    // the absent ACC2:9 leaves the list as it was.
    const struct {
        uint8_t action;
        bool begin;
        const char* account;
        int32_t number;
        uint8_t status;
        const char* list;
    } steps[] = {
        {1, true, "ACC1", 5, 11, "ACC1:5=11 "},
        {1, false, "ACC2", 5, 12, "ACC1:5=11 ACC2:5=12 "},
        {2, false, "ACC1", 5, 14, "ACC1:5=14 ACC2:5=12 "},
        {2, false, "ACC1", 6, 17, "ACC1:5=14 ACC2:5=12 ACC1:6=17 "},
        {3, false, "ACC2", 5, 0, "ACC1:5=14 ACC1:6=17 "},
        {3, false, "ACC2", 9, 0, "ACC1:5=14 ACC1:6=17 "},
    };
    for (const auto& s : steps) {
        UpdateDealOrder(s.action, s.begin, s.account, order(s.number, s.status));
        EXPECT_EQ(statuses(), s.list) << int(s.action) << " " << s.account << ":" << s.number;
    }
    EXPECT_EQ(DealOrderList(3)->Count(), 0);
    FreeDealOrderData();
}

} // namespace
