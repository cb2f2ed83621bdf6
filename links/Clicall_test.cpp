/*
 * Tests the link set through its hooks and globals, with message boxes recorded instead of shown.
 * Most tests install small lambdas as hooks, create the links with CliCallInit and then look at
 * what the hooks saw. The fixture puts the hooks, the mode and the user status back around each
 * test, since all of them are globals.
 */
#include "links/Clicall.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Commonio.h"
#include "core/Kvtsockcli.h"
#include "core/Vqexception.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "tests/support/Programstate.h"

namespace {

// Records the boxes (text, caption), each answered Yes.
class LinkSetIoHost final : public qm::TCommonioHost {
  public:
    explicit LinkSetIoHost(std::vector<std::pair<std::string, std::string>>& boxes) : boxes_(boxes) {}
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        boxes_.emplace_back(text, caption);
        return kIdYes;
    }

  private:
    std::vector<std::pair<std::string, std::string>>& boxes_;
};

class LinkSetTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        qm::testing::ResetCommonio();
        commonioToken_ = qm::CommonioHost.Install(io_);
        LinkSetHooks = TLinkSetHooks();
        ClientAtsMode = 0;
        UserLoginStatus = UserStatus::Idle;
    }
    void TearDown() override
    {
        // The hooks go first: they may capture locals of the finished test, and CliCallFree would
        // otherwise call freeLoginReq on them.
        LinkSetHooks = TLinkSetHooks();
        CliCallFree();
        // Reset only after CliCallFree, which does nothing while the mode is non-zero; the test
        // that sets mode 1 creates no links to free.
        ClientAtsMode = 0;
        UserLoginStatus = UserStatus::Idle;
        commonioToken_.Release();
        qm::testing::ResetCommonio();
    }

    // Declared before io_, which keeps a reference to it, so it outlives io_.
    std::vector<std::pair<std::string, std::string>> boxes_;
    LinkSetIoHost io_{boxes_};
};

TEST_F(LinkSetTest, ClientAtsModeSwitchesEverythingOff)
{
    ClientAtsMode = 1;
    int calls = 0;
    LinkSetHooks.initLoginReq = [&] { return ++calls, 0; };
    LinkSetHooks.loginReqPoll = [&] { ++calls; };
    EXPECT_EQ(CliCallInit(), 0);
    EXPECT_EQ(TccLink, nullptr);
    CliPoll();
    // Even a status of LoggedIn is reported as false while the links are switched off.
    UserLoginStatus = UserStatus::LoggedIn;
    EXPECT_FALSE(CliIsUserLoggedIn());
    EXPECT_EQ(CliChangePassword("U", "a", "b", 0), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(LinkSetTest, InitCreatesTheTradeLinkAfterTheLoginModule)
{
    std::vector<std::string> order;
    LinkSetHooks.initLoginReq = [&] {
        // The recorded text tells whether the trade link already existed when the hook ran.
        order.push_back(TccLink ? "login after link" : "login");
        return 0;
    };
    LinkSetHooks.freeLoginReq = [&] { order.push_back(TccLink ? "free login with link" : "free login"); };
    CliCallInit();
    EXPECT_NE(TccLink, nullptr);
    CliCallFree();
    EXPECT_EQ(TccLink, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"login", "free login"}));
}

TEST_F(LinkSetTest, AThrowingStepIsShownAndThePassGoesOn)
{
    KvtSockCli idleLink;
    LinkSlots[kLinkLongPrice] = &idleLink;
    bool cloudPolled = false;
    LinkSetHooks.loginReqPoll = [] { throw VQException("state went wrong"); };
    LinkSetHooks.pollCloudClient = [&] { cloudPolled = true; };
    CliCallInit();
    CliPoll();
    LinkSlots[kLinkLongPrice] = nullptr;

    EXPECT_TRUE(cloudPolled);
    ASSERT_EQ(boxes_.size(), 1u);
    // Built from the step's two names; the exception's own text goes to the log only.
    EXPECT_EQ(boxes_[0].first, "CliPoll Exception: LoginReq Poll Exception!");
    EXPECT_EQ(boxes_[0].second, "CliPollExc");
    EXPECT_FALSE(IsFatalErrorSet()); // only the trade link's exception is fatal
}

TEST_F(LinkSetTest, OtherExceptionsReachTheMainPollStep)
{
    // RunPollStep catches VQException alone, so this one passes through CliPoll to its caller.
    LinkSetHooks.loginReqPoll = [] { throw std::runtime_error("not ours"); };
    CliCallInit();
    EXPECT_THROW(CliPoll(), std::runtime_error);
}

TEST_F(LinkSetTest, LanguageChangeNeedsALoggedInUser)
{
    std::vector<int32_t> sent;
    LinkSetHooks.changeLanguage = [&](int32_t language) { sent.push_back(language); };
    CliCallInit();
    CliChangeLanguage(1);
    UserLoginStatus = UserStatus::LoggedIn;
    CliChangeLanguage(2);
    // Language 1 was dropped because the user was still idle at that call.
    EXPECT_EQ(sent, std::vector<int32_t>{2});
}

} // namespace
