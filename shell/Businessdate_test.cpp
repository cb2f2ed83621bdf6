/*
 * Checks which windows and lists a business date brings back, and that only the first date after a
 * reset does so. The fixture swaps the hooks for ones that either note their name in one list or
 * answer from a field. A test sets the fields, calls UpdateBusinessDate and compares the list, so
 * the order of the calls is checked too.
 */
#include "shell/Businessdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Rights.h"
#include "session/Sessionreset.h"

namespace {

class BusinessDateTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        qm::testing::ResetSession();
        ResetBusinessDate();
        // Keeps only the pointer, so it must be given literals; the text is copied when the hook
        // runs.
        auto note = [this](const char* what) { return [this, what] { calls_.push_back(what); }; };
        BusinessDateHooks() = {
            .multiServerSwitching = [this] { return switching_; },
            .openSingleWindowMaximised = note("single window"),
            .singleWindowMode = [this] { return singleMode_; },
            .loadSingleDesktop = note("single desktop"),
            .loadDesktop = note("desktop"),
            .brokerListDate = [] { return 20240101; },
            .brokerListState = [this] { return brokerState_; },
            .reloadBrokerList = note("broker reload"),
            .updateTitle = note("title"),
            .continueAccountAccess = note("switch access"),
        };
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture, so they have to go before it does.
        BusinessDateHooks() = {};
        ResetBusinessDate();
        qm::testing::ResetSession();
    }
    std::vector<std::string> calls_;
    bool switching_ = false;
    bool singleMode_ = false;
    int32_t brokerState_ = 3;
};

TEST_F(BusinessDateTest, OnlyTheFirstDateOfALoginRestoresTheDesktop)
{
    UpdateBusinessDate(20240115);
    UpdateBusinessDate(20240116);
    // The second date adds only the title and the account access, with no second "desktop".
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"desktop", "title", "switch access", "title", "switch access"}));
    EXPECT_EQ(BusinessDate, 20240116);

    calls_.clear();
    ResetBusinessDate(); // logout
    UpdateBusinessDate(20240117);
    EXPECT_EQ(calls_.front(), "desktop");
}

TEST_F(BusinessDateTest, TheFirstDateChoosesWhatComesBack)
{
    struct Case {
        bool switching;
        bool singleRight;
        bool singleMode;
        int32_t brokerState;
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, false, 3, {"desktop"}},
        {false, false, true, 3, {"single desktop"}},
        {false, true, true, 3, {"single window"}},
        {true, true, true, 3, {}}, // a server switch keeps the windows it has
        {false, false, false, 1, {"desktop", "broker reload"}},
    };
    for (const Case& c : cases) {
        // Without this only the first case would count as a first date and restore anything.
        ResetBusinessDate();
        calls_.clear();
        switching_ = c.switching;
        singleMode_ = c.singleMode;
        brokerState_ = c.brokerState;
        // Sets the right to false as well, which takes back what an earlier case granted.
        SetRight(Right::SingleWindow, c.singleRight);
        UpdateBusinessDate(20240115);
        std::vector<std::string> expected = c.calls;
        // These two calls end the list in each case, even where no desktop is restored.
        expected.insert(expected.end(), {"title", "switch access"});
        EXPECT_EQ(calls_, expected);
    }
}

} // namespace
