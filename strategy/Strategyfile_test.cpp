/*
 * Checks that a strategy's settings survive the trip through text and that a refused file changes
 * nothing. Each test starts from freshly seeded settings: the four strategy sections, some with
 * nested keys, and a Login section as a bystander. The tests compare the exact export text, look
 * at parsed values directly, and compare the settings before and after a refused import.
 */
#include "strategy/Strategyfile.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A user key of its own with a strategy's four sections and a section the
// file must never carry.
class StrategyFileTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ini.WriteString("StrategyInfo", "SgyProdCode", "HSIZ6");
        ini.WriteString("StrategyInfo", "SgyName", "Breakout");
        ini.WriteBool("ScriptChartForms", "ScriptChartExist", true);
        // Three sub-keys down, the deepest level an export writes.
        ini.WriteInteger("ScriptChartForms\\Chart\\Sub1\\Sub2", "Period", 60);
        ini.WriteString("ScriptSourceCode", "ScriptSource", "If 1 > 0 Then\n  OpenLong 0, 1\nEnd If");
        ini.WriteBool("ScripterSettings", "ScripterExist", true);
        ini.WriteInteger("ScripterSettings\\Risk", "PosLimit", 3);
        ini.WriteString("Login", "Password", "kept");
    }
    qm::testing::TempSettingsDir dir;
    TRegIniFile ini{"Software\\QmTest\\StrategyFile"};
};

TEST_F(StrategyFileTest, ExportsTheFourSectionsAndImportsThemBack)
{
    const std::string text = ExportStrategySections(ini);
    // Chart and Sub1 come out as bare "!" lines because they hold no values and only lead to a
    // deeper key; the stored true comes out as "1".
    EXPECT_EQ(text, "!StrategyInfo\n@SgyProdCode\n#HSIZ6\n@SgyName\n#Breakout\n"
                    "!ScriptChartForms\n@ScriptChartExist\n#1\n!ScriptChartForms\\Chart\n"
                    "!ScriptChartForms\\Chart\\Sub1\n!ScriptChartForms\\Chart\\Sub1\\Sub2\n@Period\n#60\n"
                    "!ScriptSourceCode\n@ScriptSource\n$If 1 > 0 Then\n  OpenLong 0, 1\nEnd If\n$\n"
                    "!ScripterSettings\n@ScripterExist\n#1\n!ScripterSettings\\Risk\n@PosLimit\n#3\n");

    EraseStrategySections(ini);
    // Written after the erase, so it can only vanish if the import clears the sections itself.
    ini.WriteString("StrategyInfo", "Stale", "x");
    ASSERT_TRUE(ImportStrategySections(text, ini));
    EXPECT_EQ(ini.ReadString("StrategyInfo", "SgyName", ""), "Breakout");
    EXPECT_FALSE(ini.ValueExists("StrategyInfo", "Stale"));
    EXPECT_EQ(ini.ReadInteger("ScriptChartForms\\Chart\\Sub1\\Sub2", "Period", 0), 60);
    EXPECT_EQ(ini.ReadInteger("ScripterSettings\\Risk", "PosLimit", 0), 3);
    // The source comes back with one more line feed than was stored, because the parser ends each
    // source line with one.
    EXPECT_EQ(ini.ReadString("ScriptSourceCode", "ScriptSource", ""),
              "If 1 > 0 Then\n  OpenLong 0, 1\nEnd If\n");
    EXPECT_EQ(ini.ReadString("Login", "Password", ""), "kept");
}

TEST_F(StrategyFileTest, ReadsLinesCutAndTrimmedAndSkipsOthers)
{
    std::vector<TStrategyFileValue> values;
    // 1201 characters with the "#"; cut to 1000 they leave a value of 999. In the text below, the
    // "; a comment" line has no known marker and is skipped, and "$ end" closes the source despite
    // the text after its "$".
    const std::string longLine = "#" + std::string(1200, 'a');
    ASSERT_TRUE(ParseStrategyFile("!StrategyInfo\r\n; a comment\n@SgyName \t\r\n#Name  \r\n@Long\n" +
                                      longLine + "\n!ScriptSourceCode\n@ScriptSource\n$a\n\nb\n$ end\n",
                                  values));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "SgyName");
    EXPECT_EQ(values[0].value, "Name");
    EXPECT_EQ(values[1].value.size(), 999u);
    EXPECT_EQ(values[2].value, "a\n\nb\n");
}

// A file may write nothing outside the strategy's four sections: every
// refusal leaves the settings as they were.
TEST_F(StrategyFileTest, RefusesFilesThatReachOutsideTheFourSections)
{
    std::string many = "!StrategyInfo\n";
    // Refused at the 2001st value, one past the limit.
    for (int i = 0; i < 100000; ++i)
        many += "@V" + std::to_string(i) + "\n#1\n";
    std::string huge = "!ScriptSourceCode\n@ScriptSource\n$";
    // Each line adds 991 characters with its line feed, so the value passes 262,144 at the 265th
    // line, before the closing "$" is reached.
    for (int i = 0; i < 400; ++i)
        huge += std::string(990, 'x') + "\n";
    huge += "$\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"another section", "!StrategyInfo\n@SgyProdCode\n#HSI\n!Login\n@Password\n#x\n"},
        {"a parent level", "!StrategyInfo\\..\\Login\n@Password\n#x\n"},
        {"an empty level", "!StrategyInfo\\\\Sub\n@A\n#x\n"},
        {"a fourth sub-level", "!ScripterSettings\\a\\b\\c\\d\n@A\n#x\n"},
        {"a value before any section", "@SgyProdCode\n#HSI\n"},
        {"100,000 values", many},
        {"an overlong source", huge},
    };
    const std::string before = ExportStrategySections(ini);
    // The first case has a valid value ahead of the forbidden section; the unchanged export shows
    // that not even that one was written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ImportStrategySections(c.text, ini));
        EXPECT_EQ(ExportStrategySections(ini), before);
        EXPECT_EQ(ini.ReadString("Login", "Password", ""), "kept");
    }
}

} // namespace
