/*
 * Checks both page texts whole, length line included, from hosts given out of code order.
 */
#include "sim/Simnav.h"

#include <gtest/gtest.h>

namespace qm::sim {
namespace {

TEST(SimNavTest, AutomaticPageListsThePriceSideHostsAfterItsLength)
{
    const std::map<int, std::vector<SimHost>> addresses = {
        {85, {{"127.0.0.1", 9085}}},
        {88, {{"127.0.0.1", 9088}}},
        {83, {{"127.0.0.1", 1}, {"127.0.0.1", 9083}}},
    };
    // The three host lines take 16, 19 and 19 bytes with their CR LF, 54 together; code 85 is
    // dropped.
    EXPECT_EQ(SimNavigationAnswer(addresses),
              "54\r\n83#127.0.0.1:1\r\n83#127.0.0.1:9083\r\n88#127.0.0.1:9088\r\n");
}

TEST(SimNavTest, ManualPageNamesEachGroupBeforeItsHosts)
{
    SimNavGroup group;
    group.number = 2;
    group.names[0] = "East";
    group.names[1] = "TC";
    group.names[2] = "SC";
    group.hosts[83] = {{"p.east", 8083}};
    group.hosts[80] = {{"t.east", 8080}};
    // 16 bytes of names plus two host lines of 18 make 52.
    EXPECT_EQ(SimManualNavAnswer({group}),
              "52\r\n2#0#East#TC#SC\r\n2#80#t.east:8080\r\n2#83#p.east:8083\r\n");
}

} // namespace
} // namespace qm::sim
