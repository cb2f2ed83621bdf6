#include "shell/Install.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "orders/Ordercells.h"
#include "session/Loginhooks.h"
#include "session/Sessionreset.h"

namespace {

class OrderAccessFlagTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::testing::ResetSession();
        OrderListState.accountAccessFlag = 0;
    }
    void TearDown() override
    {
        qm::testing::ResetSession();
        OrderListState.accountAccessFlag = 0;
    }
};

// The access flag's listener belongs to the installation that connected it:
// it runs after the window layer's listener while installed, and goes with
// the installation, leaving the other listener in place.
TEST_F(OrderAccessFlagTest, TheListenerGoesWithItsInstallationAndLeavesTheOthers)
{
    std::vector<int32_t> flagsSeen;
    const qm::SignalToken windows = LoginAccountHooks.loadAccount.Connect(
        [&flagsSeen](const char*, uint16_t, uint16_t, uint16_t, uint8_t, int32_t) {
            flagsSeen.push_back(OrderListState.accountAccessFlag);
        },
        TLoginAccountHooks::kRankLoadTime);
    {
        qm::Installation program;
        InstallOrderAccessFlag(program);
        LoginAccountHooks.loadAccount.Emit("ACC1", 0, 0, 0, 1, 0);
        EXPECT_EQ(flagsSeen, std::vector<int32_t>{0});
        EXPECT_EQ(OrderListState.accountAccessFlag, 1);
    }
    LoginAccountHooks.loadAccount.Emit("ACC1", 0, 0, 0, 0, 0);
    EXPECT_EQ(flagsSeen, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(OrderListState.accountAccessFlag, 1);
    LoginAccountHooks.loadAccount.Disconnect(windows);
}

} // namespace
