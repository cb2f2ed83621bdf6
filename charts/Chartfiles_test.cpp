/*
 * Checks the proposed names and the final extensions by comparing whole strings. A second check
 * joins each proposal to a folder and normalizes the path, which shows where the file would land.
 * No file is written.
 */
#include "charts/Chartfiles.h"

#include "charts/Barfile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ChartFiles, TheProposedNamesJoinTheCodeAndTodaysDate)
{
    // The instant is 04:00 UTC, so zones more than four hours behind UTC would still give the
    // 23rd.
    const time_t noon = 1798084800; // 2026-12-24 12:00 in Hong Kong
    EXPECT_EQ(TodayDateText(noon), "20261224");
    EXPECT_EQ(ChartPictureProposal("ABC", "20261224"), "chart_ABC_20261224");
    EXPECT_EQ(BarDataProposal("ABC", "20261224"), "ABC_20261224");
    // The code is cut before the date is joined, so a long code never costs the name its date.
    EXPECT_EQ(BarDataProposal(std::string(60, 'X'), "20261224"), std::string(50, 'X') + "_20261224");
}

TEST(ChartFiles, AHostileCodeStaysOneFileNameInTheChosenFolder)
{
    const struct {
        const char* code;
        const char* picture;
    } cases[] = {
        {"../x", "chart_.._x_20261224"},         {"a/b", "chart_a_b_20261224"},
        {"..\\..\\y", "chart_.._.._y_20261224"}, {"/etc/passwd", "chart__etc_passwd_20261224"},
        {"a\nb", "chart_a_b_20261224"},
    };
    const std::filesystem::path folder = "/home/u/charts";
    for (const auto& c : cases) {
        const std::string picture = ChartPictureProposal(c.code, "20261224");
        EXPECT_EQ(picture, c.picture) << c.code;
        for (const std::string& name : {picture, BarDataProposal(c.code, "20261224")}) {
            // Normalizing resolves "..", so a "/" left in a name would change the parent path, and
            // a leading "/" would replace the folder altogether. Where "\" is no path separator,
            // only the string comparison above covers it.
            const std::filesystem::path path = (folder / name).lexically_normal();
            EXPECT_EQ(path.parent_path(), folder) << c.code;
        }
    }
}

TEST(ChartFiles, OnlyTheFileNamesExtensionIsReplaced)
{
    // The folder cases have a dot before the last separator, and "a.b.png" loses only ".png".
    const struct {
        const char* chosen;
        const char* picture;
        const char* text;
        const char* csv;
    } cases[] = {
        {"/d/chart_ABC_20261224", "/d/chart_ABC_20261224.BMP", "/d/chart_ABC_20261224.txt",
         "/d/chart_ABC_20261224.csv"},
        {"/d/prices.txt", "/d/prices.BMP", "/d/prices.txt", "/d/prices.csv"},
        {"/d/a.b.png", "/d/a.b.BMP", "/d/a.b.txt", "/d/a.b.csv"},
        {"/my.dir/prices", "/my.dir/prices.BMP", "/my.dir/prices.txt", "/my.dir/prices.csv"},
        {"C:\\my.dir\\x", "C:\\my.dir\\x.BMP", "C:\\my.dir\\x.txt", "C:\\my.dir\\x.csv"},
        {"plain", "plain.BMP", "plain.txt", "plain.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChartPictureFileName(c.chosen), c.picture) << c.chosen;
        EXPECT_EQ(BarDataFileName(c.chosen, kBarFormatText), c.text) << c.chosen;
        EXPECT_EQ(BarDataFileName(c.chosen, kBarFormatCsv), c.csv) << c.chosen;
    }
}

} // namespace
