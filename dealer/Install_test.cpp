#include "dealer/Install.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Loopsteps.h"
#include "core/Rights.h"
#include "dealer/Accmgndata.h"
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

// A margin-call list the link loads shows its window at the next poll of the
// margin watch the folder's installation keeps; once the folder goes, the
// link's load leads nowhere.
TEST(DealerInstallation, AMarginCallListTheLinkLoadsShowsItsWindowAtTheWatchsNextPoll)
{
    ASSERT_EQ(AccMgnInit(), 0);
    SetRight(Right::Administrator, true);
    SetRight(Right::MarginCallList, true);
    struct Windows final : TMarginCallWindows {
        void ShowList(int list, int32_t kind) override
        {
            shown.push_back(std::to_string(list) + "/" + std::to_string(kind));
        }
        std::vector<std::string> shown;
    } windows;
    qm::SeamToken windowsToken = MarginCallWindows.Install(windows);
    const auto poll = [] { qm::loop::Table(qm::loop::TLoopTable::Poll).Find("AccMgn")->run(); };
    const float figures[1] = {1};
    {
        qm::Installation dealer;
        InstallDealer(dealer);
        poll();
        EXPECT_TRUE(windows.shown.empty());
        MccHooks().mgnCallListLoad(2, "C1", figures, figures, 1);
        poll();
        poll(); // shown once per load
        EXPECT_EQ(windows.shown, std::vector<std::string>{"0/2"});
    }
    EXPECT_FALSE(MccHooks().mgnCallListLoad);

    windowsToken.Release();
    UserRights.Clear();
    AccMgnFree();
    MccHooks() = {};
    SessionListHooks() = {};
}

} // namespace
