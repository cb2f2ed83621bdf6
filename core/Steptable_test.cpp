#include "core/Steptable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

struct StepCase {
    const char* name;
    std::vector<std::pair<std::string, qm::TStepPlace>> added; // in this order
    Names order;                                               // empty: Ordered throws `fault`
    std::string fault;                                         // what Check (or Ordered) says; empty: none
};

const StepCase kStepCases[] = {
    {"TheDeclarationsNotTheAddingOrderTheSteps",
     {{"C", {.follows = {"B"}}}, {"B", {.follows = {"A"}}}, {"A", {}}},
     {"A", "B", "C"},
     ""},
    {"ALaterFolderPlacesItsStepBeforeALowerOnesStep",
     {{"A", {}}, {"C", {.follows = {"A"}}}, {"B", {.follows = {"A"}, .precedes = {"C"}}}},
     {"A", "B", "C"},
     ""},
    {"FirstAndLastNeedNoNames",
     {{"B", {}}, {"Z", {.last = true}}, {"A", {.first = true}}},
     {"A", "B", "Z"},
     ""},
    // A test that installs part of the program runs what is there.
    {"AMissingNameIsPassedOverButFailsTheCheck",
     {{"A", {}}, {"B", {.follows = {"Missing", "A"}}}},
     {"A", "B"},
     "Step \"B\" of the test list follows \"Missing\", which no folder adds"},
    {"UnorderedStepsRunAsAddedButFailTheCheck",
     {{"A", {}}, {"B", {}}},
     {"A", "B"},
     "Nothing orders the steps \"A\" and \"B\" of the test list"},
    {"ACircleIsNamedStepByStep",
     {{"A", {.follows = {"C"}}},
      {"B", {.follows = {"A"}}},
      {"C", {.follows = {"B"}}},
      {"D", {.follows = {"C"}}}},
     {},
     "The declarations of \"A\" -> \"B\" -> \"C\" -> \"A\" of the test list form a circle"},
    {"AStepBeforeTheFirstIsACircle",
     {{"A", {.first = true}}, {"B", {.precedes = {"A"}}}},
     {},
     "form a circle"},
    {"TwoStepsClaimingFirst",
     {{"A", {.first = true}}, {"B", {.first = true}}},
     {},
     "The steps \"A\" and \"B\" of the test list both claim to run first"},
};

class StepTableOrder : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTableOrder, DerivesTheOrderOrNamesTheFault)
{
    const StepCase& c = GetParam();
    qm::TStepTable table("test list");
    for (const auto& [name, place] : c.added)
        table.Add(name, place, [] {});
    if (c.order.empty()) {
        try {
            (void)table.Ordered();
            ADD_FAILURE() << "no fault";
        } catch (const std::logic_error& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
        }
        return;
    }
    EXPECT_EQ(table.Names(), c.order);
    if (c.fault.empty()) {
        EXPECT_NO_THROW(table.Check());
        return;
    }
    try {
        table.Check();
        ADD_FAILURE() << "the check passed";
    } catch (const std::logic_error& fault) {
        EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StepTableOrder, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return info.param.name; });

// An install function run twice adds nothing twice; another step of the same
// name is a fault, not a silent replacement.
TEST(StepTable, TheSameStepAddedAgainReplacesItsFunctionAndAnotherOfItsNameFails)
{
    qm::TStepTable table("test list");
    std::vector<std::string> ran;
    table.Add("A", {.first = true}, [&] { ran.push_back("old"); });
    table.Add("A", {.first = true}, [&] { ran.push_back("new"); });
    ASSERT_EQ(table.Ordered().size(), 1u);
    table.Ordered().front()->run();
    EXPECT_EQ(ran, Names{"new"});
    EXPECT_THROW(table.Add("A", {.follows = {"B"}}, [] {}), std::logic_error);
    EXPECT_THROW(table.Replace("B", [] {}), std::logic_error);
}

} // namespace
