/*
 * Checks the account report from its path to the disk: the file path made from a folder and an
 * account number, the page lines made from a parts struct, the code page of those lines, and the
 * write that replaces what stands at the path. The page tests work in memory. Only the last test
 * writes files, in a temporary folder named with the process id, which it removes at its end.
 */
#include "accounts/Accinforeport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

TEST(AccountReport, TheFileIsNamedAfterTheAccountWithinTheFolder)
{
    EXPECT_EQ(AccountReportPath("/data", "ACC1"), "/data/ACC1_acc_report.html");
    EXPECT_EQ(AccountReportPath("/data/", "A-1.b_2"), "/data/A-1.b_2_acc_report.html");
    // Slashes are dropped but dots stay, so the two parent steps shrink to four dots at the start
    // of a plain name and the file stays directly under /data.
    EXPECT_EQ(AccountReportPath("/data", "../../etc/x"), "/data/....etcx_acc_report.html");
    EXPECT_EQ(AccountReportPath("/data", "a b/c"), "/data/abc_acc_report.html");
    // With nothing usable left of the account the path is empty, not a bare suffix. Dots alone
    // count as nothing usable too.
    EXPECT_EQ(AccountReportPath("/data", "//"), "");
    EXPECT_EQ(AccountReportPath("/data", ".."), "");
}

TEST(AccountReport, LinesCarryTheCharsetTheHeadingEscapedAndTheTables)
{
    TAccReportParts parts;
    parts.title = "Account Status Report";
    parts.date = "2026/12/14";
    parts.time = "09:30:00";
    parts.heading = AccountReportHeading("Account Info", "ACC1", "<b>Evil</b> & Co", false, "");
    parts.printText = "Print";
    parts.saveText = "Save";
    parts.tables = {"<table>summary</table>", "<table>orders</table>"};
    std::vector<std::string> lines = AccountReportLines(parts);
    // The six lines are the head with the title, the account heading, one line for each of the two
    // tables, the print and save links, and the closing tags.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].find("<meta charset"), std::string::npos); // English: no tag
    EXPECT_NE(lines[0].find("<H1>Account Status Report(2026/12/14/09:30:00)</H1><br>"), std::string::npos);
    EXPECT_EQ(lines[1], "<B>Account Info - ACC1(&lt;b&gt;Evil&lt;/b&gt; &amp; Co)</B><br><br>");
    EXPECT_EQ(lines[2], "<table>summary</table>");
    EXPECT_NE(lines[4].find("[Print]</a>  <a href='javascript: saveScreen()'>[Save]"), std::string::npos);
    EXPECT_EQ(lines[5], "</body></html>");

    parts.language = 1;
    EXPECT_EQ(AccountReportLines(parts)[0].find("<html><head><title></title><meta charset=\"Big5\"><script"),
              0u);
    parts.language = 2;
    EXPECT_NE(AccountReportLines(parts)[0].find("<meta charset=\"GB\">"), std::string::npos);
    EXPECT_EQ(AccountReportHeading("Account Info", "AE01", "", true, "*** Warning ***"),
              "Account Info - AE01(AE) *** Warning ***");
}

TEST(AccountReport, AChinesePageIsWrittenInTheCodePageItsTagNames)
{
    TAccReportParts parts;
    parts.title = "\xE5\xB8\xB3"; // U+5E33, Big5 B1 62
    parts.language = 1;
    const std::string big5 = AccountReportLines(parts)[0];
    EXPECT_NE(big5.find("<H1>\xB1\x62("), std::string::npos);
    EXPECT_EQ(big5.find("\xE5\xB8\xB3"), std::string::npos);
    parts.language = 0;
    EXPECT_NE(AccountReportLines(parts)[0].find("<H1>\xE5\xB8\xB3("), std::string::npos);
}

TEST(AccountReport, WritingReplacesTheFileAndALinkAtTheName)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm_accreport_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = AccountReportPath(folder.string(), "ACC1");
    ASSERT_TRUE(WriteAccountReport(path, {"one", "two"}));
    // The second text is shorter, so a tail of the first would show if the old content were not
    // replaced.
    ASSERT_TRUE(WriteAccountReport(path, {"three"}));
    std::stringstream read;
    read << std::ifstream(path).rdbuf();
    EXPECT_EQ(read.str(), "three");

    const std::filesystem::path target = folder / "elsewhere.txt";
    std::ofstream(target) << "keep";
    std::filesystem::remove(path);
    // Following the link would overwrite elsewhere.txt, so the write has to put a file of its own
    // in the link's place.
    std::filesystem::create_symlink(target, path);
    ASSERT_TRUE(WriteAccountReport(path, {"report"}));
    std::stringstream kept;
    kept << std::ifstream(target).rdbuf();
    EXPECT_EQ(kept.str(), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    std::filesystem::remove_all(folder);
}

} // namespace
