/*
 * Writes account preferences to a settings store and lookup rows to a CSV file, then reads both
 * back. Writing preferences also changes the global mask and options, so the fixture resets these
 * and removes its folder after each test.
 */
#include "accounts/Accpref.h"

#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Options.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A settings folder and a file folder of the test's own.
class AccountPreference : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm_accpref_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    void TearDown() override
    {
        SetAccountMask({});
        qm::testing::ResetOptions();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(AccountPreference, AShorterListDeletesTheOldExtraEntries)
{
    TRegIniFile ini("Software\\quelmont-test\\User\\U1");
    TAccPrefSettings s;
    s.accounts = {"A1", "A2", "A3", "A4", "A5"};
    s.lookupFile = "map.csv";
    WriteAccPrefSettings(ini, s);
    // The second list is shorter, so keys 4 and 5 of the first write must go. The empty entry
    // still counts when written, which makes the count 3; only reading drops it.
    s.accounts = {"A1", "", "A3"};
    s.maskPrefix = "01-";
    s.maskLength = "20";
    WriteAccPrefSettings(ini, s);
    EXPECT_EQ(ini.ReadInteger("AccountList", "Count", 0), 3);
    EXPECT_EQ(ini.ReadString("AccountList", "4", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("AccountList", "5", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("General", "AccMaskLength", ""), "20"); // stored as typed
    EXPECT_STREQ(WindowOptions.AccNoLookupFile, "map.csv");

    const TAccPrefSettings read = ReadAccPrefSettings(ini);
    EXPECT_EQ(read.accounts, (std::vector<std::string>{"A1", "A3"})); // the empty entry is left out
    EXPECT_EQ(read.maskPrefix, "01-");
    EXPECT_EQ(read.lookupFile, "map.csv");

    // The mask in memory uses the length cut to 16.
    char account[16] = {};
    ApplyAccountMask(account, "12");
    // The account fills all 16 bytes without a closing null, so the length is given. The prefix
    // takes 3 of them and zeros the other 13, which leaves no room for the typed "12".
    EXPECT_EQ(std::string(account, 16), "01-0000000000000");
    EXPECT_EQ(AccMaskLengthOf("X"), 0);
    EXPECT_EQ(AccMaskLengthOf("8"), 8);
}

TEST_F(AccountPreference, TheLookupFileKeepsItsHeadingAndOneLinePerRow)
{
    const std::string path = (folder_ / "acmapping.csv").string();
    EXPECT_TRUE(ReadAcMapRows(path).empty()); // a missing file has none
    // Without rows the file still gets its heading line.
    ASSERT_TRUE(WriteAcMapRows(path, {}));
    std::stringstream empty;
    empty << std::ifstream(path).rdbuf();
    EXPECT_EQ(empty.str(), "input_acc_no,real_acc_no\r\n");

    // If the break inside "X\nY" were kept, this row would be read back as two.
    ASSERT_TRUE(WriteAcMapRows(path, {{"BOSS", "A999999"}, {"X\nY", "A1,2"}}));
    const std::vector<TAcMapRow> rows = ReadAcMapRows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], TAcMapRow("BOSS", "A999999"));
    EXPECT_EQ(rows[1], TAcMapRow("XY", "A1,2")); // the rest after the first comma
    EXPECT_EQ(AcMapPath("/abs/file.csv"), "/abs/file.csv");
}

} // namespace
