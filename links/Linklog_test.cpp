#include "links/Linklog.h"

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Debuglines.h"

#include "base/registry/Regtestdir.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMonday0930 = 1767576600; // 2026/01/05 09:30:00 in Hong Kong

class LinkLogTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetDataFolder(dir_);
        qm::testing::ResetCommonio();
        DebugLines().ShowDebug();
    }
    void TearDown() override
    {
        DebugLines().HideDebug();
        SetDataFolder("");
    }
    // The texts of the log's lines, behind their time, pair and tag.
    std::vector<std::string> LoggedTexts() const
    {
        std::ifstream in(dir_ + "/quelmont_1.log");
        std::vector<std::string> texts;
        for (std::string line; std::getline(in, line);)
            texts.push_back(line.substr(53));
        return texts;
    }

    qm::testing::TempSettingsDir temp_;
    const std::string dir_ = temp_.Path();
    qm::FakeClock clock_{kMonday0930};
    qm::ScopedClock scoped_{clock_};
};

// The log and the Debug window get the same text: cut to 1,023 characters,
// ended by a NUL a field put into it, with its secrets masked.
TEST_F(LinkLogTest, LogAndDebugWindowGetTheSameText)
{
    const std::string longText(1500, 'x');
    LinkLog("Recv %s", longText.c_str());
    LinkLog("side %c|rest", '\0');
    LinkLog("login password=%s done", "hunter2");
    LinkDebug("only on the window %d", 7);

    const std::vector<std::string> expected = {"Recv " + std::string(1018, 'x'), "side ",
                                               "login password=*** done"};
    EXPECT_EQ(LoggedTexts(), expected);
    std::vector<std::string> shown = DebugLines().Lines();
    ASSERT_GE(shown.size(), 4u);
    shown.erase(shown.begin(), shown.end() - 4);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(shown[i].find(expected[i]), std::string::npos) << shown[i];
    EXPECT_NE(shown[3].find("only on the window 7"), std::string::npos);
}

} // namespace
