#include "dealer/Install.h"

#include <gtest/gtest.h>

#include <memory>

#include "dealer/Aeinfo.h"
#include "links/Mcclink.h"
#include "services/Sessionlists.h"

namespace {

// The logout empties the AE orders while the dealer folder is installed,
// through a listener its installation owns; taking the folder out leaves
// the list alone and another folder's listener in place.
TEST(DealerInstallation, TheAEOrdersEmptyAtTheLogoutOnlyWhileTheFolderIsInstalled)
{
    ASSERT_EQ(AEOrderListInit(), 0);
    const auto listOne = [] {
        TAEOrder record{};
        record.AccNo[0] = 'A';
        record.OrderNo = 5;
        ASSERT_GE(AEOrderList->AddRecord(record), 0);
    };
    int othersHeard = 0;
    qm::Installation other;
    other.Connect(SessionListHooks().clearAEOrders, [&othersHeard] { ++othersHeard; });
    auto dealer = std::make_unique<qm::Installation>();
    InstallDealer(*dealer);

    listOne();
    SessionListHooks().clearAEOrders.Emit();
    EXPECT_EQ(AEOrderList->Count(), 0);
    dealer.reset();
    listOne();
    SessionListHooks().clearAEOrders.Emit();
    EXPECT_EQ(AEOrderList->Count(), 1);
    EXPECT_EQ(othersHeard, 2);
    other.Clear();
    EXPECT_TRUE(SessionListHooks().clearAEOrders.Empty());

    AEOrderListFree();
    MccHooks() = {};
    SessionListHooks() = {};
}

} // namespace
