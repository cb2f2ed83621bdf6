#include "core/Debuglines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DebugLinesTest, KeepsTenThousandLinesOnlyWhileShown)
{
    TDebugLines debug;
    std::vector<std::string> seen;
    debug.SetSink([&](const std::string& line) { seen.push_back(line); });
    debug.AddLine("hidden");
    EXPECT_TRUE(debug.Lines().empty());
    debug.ShowDebug();
    for (size_t i = 0; i <= TDebugLines::kMaxLines; ++i)
        debug.AddLine("line " + std::to_string(i));
    std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), TDebugLines::kMaxLines);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(seen.size(), TDebugLines::kMaxLines + 1);
    debug.HideDebug();
    debug.ShowDebug(); // opened again: starts empty
    EXPECT_TRUE(debug.Lines().empty());
}

} // namespace
