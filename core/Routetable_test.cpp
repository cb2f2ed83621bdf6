/*
 * Exercises the route table with small handlers that return 1, 2 or 3, so the number a lookup
 * yields tells which handler was found. Two tables whose messages interleave play the part of two
 * folders; the tests merge them, add one twice, add clashing ones and take routes back. The sort
 * check is tested at compile time.
 */
#include "core/Routetable.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

namespace {

using Handler = int (*)();
using Route = qm::TRoute<Handler>;

int RouteOne()
{
    return 1;
}
int RouteTwo()
{
    return 2;
}
int RouteThree()
{
    return 3;
}

constexpr std::array kLowerFolder{Route{0, 10, RouteOne}, Route{0, 20, RouteTwo}, Route{3, 10, RouteThree}};
// These routes fall between those of kLowerFolder: merged, the order by class and id is 0/10,
// 0/15, 0/20, 3/5, 3/10, so Add has to insert in the middle and not just append.
constexpr std::array kUpperFolder{Route{0, 15, RouteThree}, Route{3, 5, RouteOne}};
static_assert(qm::IsSortedRoutes<Route>(kLowerFolder) && qm::IsSortedRoutes<Route>(kUpperFolder));
static_assert(!qm::IsSortedRoutes<Route>(std::array{Route{0, 20, RouteOne}, Route{0, 10, RouteTwo}}));
// The class decides before the id: 3/1 may not stand before 0/9, although 1 is less than 9.
static_assert(!qm::IsSortedRoutes<Route>(std::array{Route{3, 1, RouteOne}, Route{0, 9, RouteTwo}}));
static_assert(!qm::IsSortedRoutes<Route>(std::array{Route{0, 10, RouteOne}, Route{0, 10, RouteTwo}}),
              "a message routed twice in one table");

// Gives 0 for a message without a route; no handler here returns 0, so a miss can't be mistaken
// for a call.
int Call(const qm::TRouteTable<Handler>& table, uint8_t msgClass, uint16_t id)
{
    const Handler handler = table.Find(msgClass, id);
    return handler ? handler() : 0;
}

TEST(RouteTable, FindsEachMessageOfEveryTableByClassAndId)
{
    qm::TRouteTable<Handler> table("test link");
    table.Add(kLowerFolder);
    table.Add(kUpperFolder);
    EXPECT_EQ(Call(table, 0, 10), 1);
    EXPECT_EQ(Call(table, 0, 15), 3);
    EXPECT_EQ(Call(table, 0, 20), 2);
    EXPECT_EQ(Call(table, 3, 5), 1);
    EXPECT_EQ(Call(table, 3, 10), 3) << "the same id in another class is another message";
    EXPECT_EQ(Call(table, 0, 11), 0);
    EXPECT_EQ(Call(table, 1, 10), 0);
    EXPECT_EQ(Call(table, 3, 20), 0);
}

TEST(RouteTable, TheSameTableAgainChangesNothingAndAMessageRoutedTwiceFails)
{
    qm::TRouteTable<Handler> table("test link");
    table.Add(kLowerFolder);
    table.Add(kLowerFolder);
    EXPECT_EQ(Call(table, 0, 20), 2);
    const std::array taken{Route{0, 20, RouteThree}};
    try {
        table.Add(taken);
        // Reached only if Add did not throw; without it the test would pass in that case.
        ADD_FAILURE() << "a second handler for message 20 was taken";
    } catch (const std::logic_error& fault) {
        EXPECT_EQ(std::string(fault.what()), "Message 20 of class 0 of the test link has two routes");
    }
    EXPECT_EQ(Call(table, 0, 20), 2);
}

// A folder's installation takes back its routes when it goes: a table added
// twice stays until both are taken back, and a table refused for a message
// routed twice left none of its routes behind.
TEST(RouteTable, RoutesTakenBackAsOftenAsAddedGoAndARefusedTableAddsNone)
{
    qm::TRouteTable<Handler> table("test link");
    table.Add(kLowerFolder);
    table.Add(kLowerFolder);
    table.Add(kUpperFolder);
    // 0/12 is free, while 0/15 already belongs to RouteThree. The free one comes first, so an Add
    // that inserted while it was still checking would leave it behind.
    const std::array clashing{Route{0, 12, RouteOne}, Route{0, 15, RouteOne}};
    EXPECT_THROW(table.Add(clashing), std::logic_error);
    EXPECT_EQ(Call(table, 0, 12), 0) << "the refused table's first route";
    table.Remove(kUpperFolder);
    EXPECT_EQ(Call(table, 0, 15), 0);
    EXPECT_EQ(Call(table, 3, 5), 0);
    table.Remove(kLowerFolder);
    EXPECT_EQ(Call(table, 0, 10), 1) << "added twice, taken back once";
    table.Remove(kLowerFolder);
    // A third removal after two adds finds nothing and must be passed over.
    table.Remove(kLowerFolder);
    EXPECT_TRUE(table.Routes().empty());
    table.Add(kUpperFolder);
    table.Remove(std::array{Route{0, 15, RouteTwo}});
    EXPECT_EQ(Call(table, 0, 15), 3) << "another handler's route is not this one";
}

} // namespace
