/*
 * Drives the business date through a recording host that appends a word for each action to one
 * list, so the tests check both which actions ran and their order. The fixture installs the
 * recorder and zeroes BusinessDate around each test, because both are global and a left-over date
 * would stop the next one from restoring the desktop. One test follows dates across a logout, the
 * other varies the host's answers and the user right.
 */
#include "services/Businessdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Rights.h"
#include "session/Sessionreset.h"

namespace {

// The modules around the date as a list of what happened, with the answers
// each case sets.
class RecordingModules : public TBusinessDateHost {
  public:
    bool MultiServerSwitching() override { return switching; }
    void OpenSingleWindowMaximised() override { calls.push_back("single window"); }
    bool SingleWindowMode() override { return singleMode; }
    void LoadSingleDesktop() override { calls.push_back("single desktop"); }
    void LoadDesktop() override { calls.push_back("desktop"); }
    // Older than the dates the tests send, so brokerState alone decides whether the list is
    // reloaded.
    int32_t BrokerListDate() override { return 20240101; }
    int32_t BrokerListState() override { return brokerState; }
    void ReloadBrokerList() override { calls.push_back("broker reload"); }
    void UpdateTitle() override { calls.push_back("title"); }
    void ContinueAccountAccess() override { calls.push_back("switch access"); }
    std::vector<std::string> calls;
    bool switching = false;
    bool singleMode = false;
    int32_t brokerState = 3;
};

class BusinessDateTest : public ::testing::Test {
  protected:
    qm::SeamToken businessDateToken_;
    void SetUp() override
    {
        qm::testing::ResetSession();
        ResetBusinessDate();
        businessDateToken_ = BusinessDateHost.Install(modules_);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, modules_ before the token, so the token is
        // released here while the recorder still exists.
        businessDateToken_.Release();
        ResetBusinessDate();
        qm::testing::ResetSession();
    }
    RecordingModules modules_;
};

TEST_F(BusinessDateTest, OnlyTheFirstDateOfALoginRestoresTheDesktop)
{
    UpdateBusinessDate(20240115);
    UpdateBusinessDate(20240116);
    EXPECT_EQ(modules_.calls,
              (std::vector<std::string>{"desktop", "title", "switch access", "title", "switch access"}));
    EXPECT_EQ(BusinessDate, 20240116);

    modules_.calls.clear();
    ResetBusinessDate(); // logout
    UpdateBusinessDate(20240117);
    EXPECT_EQ(modules_.calls.front(), "desktop");
}

TEST_F(BusinessDateTest, TheFirstDateChoosesWhatComesBack)
{
    // The third row sets both the right and the single mode: the right is asked first and wins.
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
        // Without this only the first row would count as a first date; the others would record
        // just the title and the access.
        ResetBusinessDate();
        modules_.calls.clear();
        modules_.switching = c.switching;
        modules_.singleMode = c.singleMode;
        modules_.brokerState = c.brokerState;
        SetRight(Right::SingleWindow, c.singleRight);
        UpdateBusinessDate(20240115);
        std::vector<std::string> expected = c.calls;
        expected.insert(expected.end(), {"title", "switch access"});
        EXPECT_EQ(modules_.calls, expected);
    }
}

} // namespace
