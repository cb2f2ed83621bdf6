/*
 * Runs small step tables through adding, ordering, checking and removing, and compares the names,
 * functions and error texts that come out. The table-driven test takes each case as a list of
 * steps in adding order: where no order can be derived it expects Ordered to throw, otherwise it
 * compares the names first and only then runs Check, which is stricter. Two further tests keep one
 * table through a series of calls, where each expectation builds on the registrations made and
 * taken back before it.
 */
#include "core/Steptable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// One table and what it must give. Every case that leaves `order` empty needs a `fault`, because
// an empty text would be found in any error message.
struct StepCase {
    const char* name;
    std::vector<std::pair<std::string, qm::TStepPlace>> added; // in this order
    Names order;                                               // empty: Ordered throws `fault`
    std::string fault;                                         // what Check (or Ordered) says; empty: none
};

// In the second case C is added before B, yet B's `precedes` puts it between A and C, so the
// result is A, B, C. Two cases fill both `order` and `fault`: there Ordered must succeed and Check
// must throw.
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
        (void)table.Add(name, place, [] {});
    if (c.order.empty()) {
        try {
            (void)table.Ordered();
            // ADD_FAILURE records the failure without throwing, so the handler below is not
            // entered by it.
            ADD_FAILURE() << "no fault";
        } catch (const std::logic_error& fault) {
            // The fault is searched for as a part of the message, so a case may give only the
            // telling words, as "form a circle" does.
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

// GoogleTest builds test names from these texts, so each case name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StepTableOrder, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return info.param.name; });

// An install function run twice adds nothing twice; another step of the same
// name is a fault, not a silent replacement.
TEST(StepTable, TheSameStepAddedAgainReplacesItsFunctionAndAnotherOfItsNameFails)
{
    qm::TStepTable table("test list");
    std::vector<std::string> ran;
    (void)table.Add("A", {.first = true}, [&] { ran.push_back("old"); });
    (void)table.Add("A", {.first = true}, [&] { ran.push_back("new"); });
    // ASSERT rather than EXPECT: front() on an empty list would be undefined.
    ASSERT_EQ(table.Ordered().size(), 1u);
    table.Ordered().front()->run();
    EXPECT_EQ(ran, Names{"new"});
    EXPECT_THROW((void)table.Add("A", {.follows = {"B"}}, [] {}), std::logic_error);
    EXPECT_THROW(table.Replace("B", [] {}), std::logic_error);
}

// An installation that goes takes back what it added: a step added twice
// runs the function still registered, whichever went first, and goes with
// the last; a token of a removed step or an emptied table changes nothing.
TEST(StepTable, TakingBackARegistrationRestoresTheTable)
{
    qm::TStepTable table("test list");
    std::vector<std::string> ran;
    // Looks the step up on each call, so it runs whichever function is the newest at that moment.
    const auto run = [&] { table.Find("A")->run(); };
    const auto first = table.Add("A", {.first = true}, [&] { ran.push_back("first"); });
    const auto b = table.Add("B", {.follows = {"A"}}, [] {});
    const auto second = table.Add("A", {.first = true}, [&] { ran.push_back("second"); });
    const auto third = table.Add("A", {.first = true}, [&] { ran.push_back("third"); });
    // Takes out the middle registration: the third stays the newest and runs, and once it goes
    // too, the first runs again.
    table.Remove(second);
    run();
    table.Remove(third);
    run();
    EXPECT_EQ(ran, (Names{"third", "first"}));
    EXPECT_EQ(table.Names(), (Names{"A", "B"}));
    EXPECT_EQ(table.Registrations("A"), 1u);
    // With its last registration gone, A leaves the table. B still declares that it follows A,
    // which Names passes over.
    table.Remove(first);
    EXPECT_EQ(table.Names(), Names{"B"});
    table.Remove(first);
    EXPECT_EQ(table.Names(), Names{"B"});
    // A now stands behind B in adding order, so only its `first` can bring it to the front.
    const auto again = table.Add("A", {.first = true}, [] {});
    EXPECT_EQ(table.Names(), (Names{"A", "B"}));
    table.Clear();
    const auto fresh = table.Add("C", {}, [] {});
    // Both tokens were given out before Clear, so neither may take C away.
    table.Remove(b);
    table.Remove(again);
    EXPECT_EQ(table.Names(), Names{"C"});
    table.Remove(fresh);
    EXPECT_TRUE(table.Names().empty());
}

} // namespace
