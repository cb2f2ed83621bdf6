/*
 * Checks the order of the three parts of a poll, what an exception in one of them stops, and which
 * flags are cleared at the end. The fixture fills the step tables and the window walk with
 * recorders that append their names to one trace, and a test names the one that shall throw. Two
 * tests put the shell's own steps back instead and look at the real lists. The last group checks
 * the flags taken from the user's rights at login.
 */
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "tests/support/Programstate.h"

namespace {

namespace fs = std::filesystem;

// A few steps of each part record their names; a test makes one throw.
class DataChgTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("datachg_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        SetDataFolder(dir_.string());
        qm::testing::ResetCommonio();
        // Takes the shell's own steps out, so that the trace holds recorders only and
        // "ClearAccountLists" below is a recorder under that name.
        qm::testing::ClearDataChgSteps();
        AddDataChgModuleStep(steps_, "PollServerNavigation", {}, Recorder("PollServerNavigation"));
        // The declared `follows` fixes the order that the first test expects.
        AddDataChgModuleStep(steps_, "TradeBlotterPoll", {.follows = {"PollServerNavigation"}},
                             Recorder("TradeBlotterPoll"));
        walk_.Install(Recorder("walk"));
        AddDataChgSharedStep(steps_, "HotKeyOrderTicket", {}, Recorder("HotKeyOrderTicket"));
        AddDataChgSharedStep(steps_, "ClearTradeLog", {.follows = {"HotKeyOrderTicket"}},
                             Recorder("ClearTradeLog"));
        AddDataChgSharedStep(steps_, "ClearAccountLists", {.follows = {"ClearTradeLog"}},
                             Recorder("ClearAccountLists"));
    }
    void TearDown() override
    {
        // The recorders point to this fixture, so they must leave the tables before it is
        // destroyed.
        qm::testing::RestoreDataChgSteps();
        qm::testing::ResetCommonio();
        SetDataFolder("");
        fs::remove_all(dir_);
    }

    // The name goes into the trace before the throw, so a step that fails still counts as run. The
    // name is copied into the function, while `failing` is read at each run and can be changed
    // between polls.
    std::function<void()> Recorder(std::string name)
    {
        return [this, name] {
            trace.push_back(name);
            if (name == failing)
                throw std::runtime_error("broken " + name);
        };
    }

    // Joins all files of the folder, so a test need not know the log's file name.
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    bool Traced(const std::string& name) const
    {
        return std::find(trace.begin(), trace.end(), name) != trace.end();
    }

    qm::FakeClock clock{1767225600};
    // Declared after the clock it refers to, so it is destroyed first.
    qm::ScopedClock scopedClock{clock};
    fs::path dir_;
    qm::testing::DataChgWalk walk_;
    qm::Installation steps_;
    std::vector<std::string> trace;
    std::string failing;
};

TEST_F(DataChgTest, ModulesThenWindowsThenSharedWindowsAndClears)
{
    PollDataChg();
    EXPECT_EQ(trace, (std::vector<std::string>{"PollServerNavigation", "TradeBlotterPoll", "walk",
                                               "HotKeyOrderTicket", "ClearTradeLog", "ClearAccountLists"}));
    EXPECT_FALSE(IsFatalErrorSet());
}

// An exception ends its own part only; the flags are cleared whatever failed
// before, and the program closes at the next tick with the part's text.
TEST_F(DataChgTest, AnExceptionEndsItsPartAndIsFatal)
{
    struct Case {
        const char* failing;
        const char* skipped; // a later step of the same part
        const char* stillRun;
        const char* text;
    };
    // The walk is a single call, so part 2 has no later step to skip. For part 3 the failing step
    // itself is the one that must have run, because nothing after it in the last part does.
    const Case cases[] = {
        {"PollServerNavigation", "TradeBlotterPoll", "ClearAccountLists",
         "Poll Exception: PollDataChg Exception!, Part 1[broken PollServerNavigation]"},
        {"walk", nullptr, "ClearAccountLists", "Poll Exception: PollDataChg Exception!, Part 2[broken walk]"},
        {"ClearTradeLog", "ClearAccountLists", "ClearTradeLog",
         "Poll Exception: PollDataChg Exception!, Part 3[broken ClearTradeLog]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Starts each case without the fatal error of the one before, which would otherwise
        // satisfy the check below.
        qm::testing::ResetCommonio();
        trace.clear();
        failing = c.failing;
        PollDataChg();
        if (c.skipped) {
            EXPECT_FALSE(Traced(c.skipped));
        }
        EXPECT_TRUE(Traced(c.stillRun));
        EXPECT_TRUE(IsFatalErrorSet());
        // Part number and step name differ from case to case, so a text found here cannot stem
        // from an earlier case.
        EXPECT_NE(LogText().find(c.text), std::string::npos);
    }
}

TEST_F(DataChgTest, WithoutWindowsTheAccountListsAndControlFlagAreCleared)
{
    qm::testing::RestoreDataChgSteps(); // the steps that exist, no recorders
    // The shell's step passes over lists that do not exist, so they are created first for the
    // clear to have something to act on.
    ASSERT_EQ(ClientAcc.CreateLists(4, 4, 4), 0);
    TAccOrder order{};
    order.OrderNo = 7;
    ASSERT_GE(ClientAcc.AccOrderList->AddRecord(order), 0);
    ClientAcc.AccInfoList->MarkUpdated(0);
    AccountControlChanged = true;
    // Proves that the flag was set, without which the checks after the poll would pass for
    // nothing.
    ASSERT_TRUE(ClientAcc.AccOrderList->IsStructureChanged());

    // The walk from SetUp is still installed but only records its name, so the cleared flags are
    // the work of the shared steps.
    PollDataChg();
    EXPECT_FALSE(ClientAcc.AccOrderList->IsStructureChanged());
    EXPECT_FALSE(ClientAcc.AccOrderList->IsUpdated(0));
    EXPECT_FALSE(ClientAcc.AccInfoList->IsUpdated(0));
    EXPECT_FALSE(AccountControlChanged);
    // ClientAcc is global and outlives the test, so its lists are given back here.
    ClientAcc.FreeLists();
}

TEST(LoginRightFlagsTest, FxAndMarketOrderFollowTheirRights)
{
    struct Case {
        Right right;
        bool fx;
        bool market;
    };
    // One right at a time: MarketOrder and StopMarket each suffice for the market choice, and the
    // last case is a right that must move neither flag.
    const Case cases[] = {{Right::FxFuture, true, false},
                          {Right::MarketOrder, false, true},
                          {Right::StopMarket, false, true},
                          {Right::OldStyleOrderEntry, false, false}};
    for (const Case& c : cases) {
        UserRights.Clear();
        SetRight(c.right, true);
        TakeLoginRightFlags();
        EXPECT_EQ(FxWindowsEnabled, c.fx) << static_cast<int>(c.right);
        EXPECT_EQ(MarketOrderAllowed, c.market) << static_cast<int>(c.right);
    }
    // With no rights left, taking the flags again sets both to false for the tests that follow.
    UserRights.Clear();
    TakeLoginRightFlags();
}

TEST_F(DataChgTest, WithoutWindowsTheProductStoresFlagsAreCleared)
{
    qm::testing::RestoreDataChgSteps();
    ASSERT_EQ(InitPriceData(), 0);
    TProduct product{};
    qm::CopyCode(product.ProductCode, "HSIZ6");
    ASSERT_EQ(PriceList->AddRecord(product), 0);
    // Adding the product is what raises the flag that the poll has to clear.
    ASSERT_TRUE(PriceList->IsChanged());
    PollDataChg();
    EXPECT_FALSE(PriceList->IsChanged());
    EXPECT_FALSE(PriceList->IsUpdated(0));
    FreePriceData();
}

} // namespace
