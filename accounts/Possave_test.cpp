/*
 * Checks the proposed name for a fixed time, and the extension swap for paths with dots in the
 * file name, in a folder, or nowhere.
 */
#include "accounts/Possave.h"

#include <gtest/gtest.h>

namespace {

TEST(PositionSave, TheProposedNameCarriesTheAccountAndTheTime)
{
    std::tm local{};
    // The year counts from 1900 and the month from 0, so month 11 prints as 12.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 3;
    local.tm_sec = 7;
    EXPECT_EQ(PosSaveProposedName("Position", "ACC1", local), "Position_ACC1_20261205_090307");
}

TEST(PositionSave, TheChosenTypeReplacesTheExtensionOfTheFileNameOnly)
{
    struct Case {
        const char* chosen;
        int filter;
        const char* path;
    };
    const Case cases[] = {
        {"/home/u/pos.2024.txt", 1, "/home/u/pos.csv"},
        {"/home/u/pos", 2, "/home/u/pos.txt"},
        {"/home/u/reports.v2/pos", 1, "/home/u/reports.v2/pos.csv"},
        {"pos.csv", 2, "pos.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PosSavePath(c.chosen, c.filter), c.path) << c.chosen;
}

} // namespace
