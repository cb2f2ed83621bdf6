// The single price page: its place in single-window mode and the desktop
// type it saves for the single window's main view.
#include "base/registry/Reginifile.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Singleprice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SinglePricePage, InSingleWindowModeItFillsTheRoomBetweenToolbarAndBottomPanel)
{
    // Set before the page is constructed, because it takes its bounds from the client area at that
    // point.
    MainClientWidth = 1200;
    MainClientHeight = 900;
    MainWindowHooks() = {.isSingleWindow = [] { return true; }};
    TfrmSinglePrice single;
    // The hooks are global. Clearing them here makes the second page below open outside
    // single-window mode, with its caption bar.
    MainWindowHooks() = {};
    EXPECT_FALSE(single.CaptionBarVisible());
    EXPECT_EQ(single.Left(), 1);
    EXPECT_EQ(single.Top(), 65);
    EXPECT_EQ(single.Width(), 1160);
    // With a client height of 900 this comes to 396.
    EXPECT_EQ(single.Height(), 900 - 380 - 65 - 59);

    TfrmSinglePrice framed;
    EXPECT_TRUE(framed.CaptionBarVisible());
}

TEST(SinglePricePage, OnlyThePriceViewsOfTheSingleWindowSaveAType)
{
    const struct {
        int32_t singleKey;
        // Keys 4 and 5 write both values; keys 1 and 3 write nothing, so the type reads back as
        // the empty default.
        std::vector<std::string> values;
        const char* type;
    } cases[] = {
        {4, {"Type1", "Mode"}, "SINGLEWEBPRICE"},
        {5, {"Type1", "Mode"}, "SINGLEAASTOCK"},
        {1, {}, ""},
        {3, {}, ""},
    };
    for (const auto& c : cases) {
        TRegIniFile file("SinglePriceDesktop");
        // Every case uses the same file and section, so what the previous case saved is erased
        // first.
        file.EraseSection("SingleDesktopForms");
        TfrmSinglePrice single;
        single.SaveDesktop(file, "SingleDesktopForms", "Type1", c.singleKey);
        EXPECT_EQ(file.ReadSection("SingleDesktopForms"), c.values) << c.singleKey;
        EXPECT_EQ(file.ReadString("SingleDesktopForms", "Type1", ""), c.type) << c.singleKey;
    }
}

} // namespace
