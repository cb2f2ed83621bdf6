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

// Installed before and after the account hooks were reset, the access flag's
// listener replaces only itself: the window layer's listener, connected in
// between, still hears every account load once, before the flag is set.
TEST_F(OrderAccessFlagTest, InstallingAgainAfterAResetKeepsTheOtherListeners)
{
    InstallOrderAccessFlag();
    qm::testing::ResetSession();
    std::vector<int32_t> flagsSeen;
    LoginAccountHooks.loadAccount.Connect(
        [&flagsSeen](const char*, uint16_t, uint16_t, uint16_t, uint8_t, int32_t) {
            flagsSeen.push_back(OrderListState.accountAccessFlag);
        },
        TLoginAccountHooks::kRankLoadTime);
    InstallOrderAccessFlag();
    InstallOrderAccessFlag();

    LoginAccountHooks.loadAccount.Emit("ACC1", 0, 0, 0, 1, 0);
    EXPECT_EQ(flagsSeen, std::vector<int32_t>{0});
    EXPECT_EQ(OrderListState.accountAccessFlag, 1);
}

} // namespace
