// Switching between two trading systems of the loopback broker from the
// Switch System rows: the user ends logged in on the other system with its
// accounts, and a switch that cannot reach the other system, or reaches a
// server whose certificate does not verify, tells the user and leaves the
// login to them instead of a switch that never ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "links/Loginstate.h"
#include "session/Loginreq.h"
#include "session/Switchsystem.h"
#include "tests/integration/Twosystems.h"

namespace {

using qm::testsupport::TwoSystemsTest;

TEST_F(TwoSystemsTest, RowSwitchLogsInOnTheOtherSystemWithItsAccounts)
{
    StartWeb(HostOf(*systemB_));
    LogInOnSystemA();
    EXPECT_TRUE(RowOf("SWITCH1").inUse);
    // Taken as a copy before the switch, so the later checks have to look the rows up again to see
    // the new state.
    const TSwitchSystemRow target = RowOf("SWITCH2");
    EXPECT_EQ(target.name, "Sim Broker(Futures)");
    ASSERT_FALSE(target.inUse);

    ASSERT_TRUE(StartSystemSwitch(target));
    // LoggedIn alone is not enough, since that is also the status the user had on system A; the
    // switch state must have returned to None as well.
    ASSERT_TRUE(PollUntil([] {
        return UserLoginStatus == UserStatus::LoggedIn && SwitchSystemState == SwitchState::None;
    })) << "the switch hangs at "
        << static_cast<int>(SwitchSystemState);
    EXPECT_STREQ(LoginSystemId, "SYSB");
    EXPECT_STREQ(LoginSession.userId, "SWITCH2");
    EXPECT_EQ(LoginsReceived(*systemA_), 1);
    EXPECT_EQ(LoginsReceived(*systemB_), 1);
    EXPECT_EQ(systemA_->ClientCount(), 0) << "logged out of system A";
    EXPECT_EQ(dialog_.shown, 0);
    EXPECT_TRUE(popups_.empty());

    OpenAccount("ACCB1");
    // The rows are checked only after the list of systems has been received for the new login; the
    // in-use mark must have moved from SWITCH1 to SWITCH2.
    ASSERT_TRUE(PollUntil([] { return CasSystems.received; }));
    EXPECT_TRUE(RowOf("SWITCH2").inUse);
    EXPECT_FALSE(RowOf("SWITCH1").inUse);
}

// How system B fails the switch.
enum class BrokenSystemB { ForeignCertificate, NothingListening };

class FailedSwitchTest : public TwoSystemsTest, public ::testing::WithParamInterface<BrokenSystemB> {
  protected:
    // Runs before the login on system A. The order inside differs by case: a restarted server is
    // asked for its address after the restart, while the one to be stopped is asked while it still
    // listens.
    void BreakSystemB()
    {
        if (GetParam() == BrokenSystemB::ForeignCertificate) {
            RestartSystemB(otherPki_.IssueLoopbackServer("foreign"));
            StartWeb(HostOf(*systemB_));
        } else {
            StartWeb(HostOf(*systemB_));
            systemB_->Stop();
        }
    }

    // An authority of its own, so the certificate it issues for system B is well formed but not
    // signed by the one the link verifies against.
    qm::testsupport::TestPki otherPki_;
};

TEST_P(FailedSwitchTest, TellsTheUserAndLeavesThemTheLogin)
{
    BreakSystemB();
    LogInOnSystemA();
    ASSERT_TRUE(StartSystemSwitch(RowOf("SWITCH2")));
    // Waits for the first dialog only; the exact count below then catches a second one shown for
    // the same failure.
    ASSERT_TRUE(PollUntil([this] { return dialog_.shown > 0; }))
        << "the switch hangs at " << static_cast<int>(SwitchSystemState);
    EXPECT_EQ(SwitchSystemState, SwitchState::None);
    // The user is not put back on system A: the session there is given up and the login starts
    // afresh.
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);
    EXPECT_EQ(dialog_.shown, 1);
    ASSERT_EQ(popups_.size(), 1u);
    // rfind with position 0 is a starts-with test. The error number after the dash is left open
    // because the two cases fail in different ways.
    EXPECT_EQ(popups_[0].rfind("Switch: Unable to connect: Error -", 0), 0u) << popups_[0];
    EXPECT_EQ(LoginsReceived(*systemB_), 0) << "the password went to system B";
}

INSTANTIATE_TEST_SUITE_P(SystemB, FailedSwitchTest,
                         ::testing::Values(BrokenSystemB::ForeignCertificate,
                                           BrokenSystemB::NothingListening),
                         [](const auto& info) {
                             // The text becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores, and each value needs its own.
                             return info.param == BrokenSystemB::ForeignCertificate ? "ForeignCertificate"
                                                                                    : "NothingListening";
                         });

TEST_F(TwoSystemsTest, SwitchAfterAFailedOneGoesThrough)
{
    StartWeb(HostOf(*systemB_));
    systemB_->Stop();
    LogInOnSystemA();
    ASSERT_TRUE(StartSystemSwitch(RowOf("SWITCH2")));
    ASSERT_TRUE(PollUntil([this] { return dialog_.shown == 1; }));
    EXPECT_EQ(popups_, (std::vector<std::string>{"Switch: Unable to connect: Error -61!"}));

    // The web side is not started again, so the restarted server has to be found at the address
    // handed out before it was stopped.
    ASSERT_EQ(systemB_->Restart(), "");
    // Needed because the failed switch left the user logged in nowhere, and a switch starts from a
    // logged-in system.
    LogInOnSystemA();
    ASSERT_TRUE(StartSystemSwitch(RowOf("SWITCH2")));
    ASSERT_TRUE(PollUntil([] {
        return UserLoginStatus == UserStatus::LoggedIn && SwitchSystemState == SwitchState::None;
    })) << "the switch hangs at "
        << static_cast<int>(SwitchSystemState);
    EXPECT_STREQ(LoginSystemId, "SYSB");
}

} // namespace
