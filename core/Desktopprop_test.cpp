/*
 * Runs the look's defaults, saving, loading and colour choice against a settings folder made for
 * the test. The fixture sets the registry root and user and then resets, so each test starts with
 * both globals freshly filled. The saving and loading tests change the globals directly and read
 * them back after a reset or a failed load.
 */
#include "core/Desktopprop.h"

#include "core/Regini.h"

#include "base/registry/Regtestdir.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DesktopPropTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("U1@srv");
        ResetDesktopProperties();
    }
    // Must be declared before dir_, whose initialiser reads its path.
    qm::testing::TempSettingsDir temp_;
    const std::string dir_ = temp_.Path();
};

TEST_F(DesktopPropTest, DefaultsAndFixedColours)
{
    EXPECT_STREQ(DesktopFonts.system.name, "Microsoft Sans Serif");
    EXPECT_EQ(DesktopFonts.accButton.size, 8);
    EXPECT_EQ(DesktopColors.bid, 0xFF0000); // blue
    EXPECT_EQ(DesktopColors.ask, 0x0000FF); // red
    EXPECT_EQ(DesktopColors.background, static_cast<TColor>(0x80000005u));
    // Rgb(0, 64, 0) puts 64 in the second byte, 0x40 shifted left by 8.
    EXPECT_EQ(DesktopColors.depthGrid.colors[6], 0x004000);
    EXPECT_EQ(DesktopColors.ramp[4], 0x0000FF);
}

TEST_F(DesktopPropTest, SavedValuesComeBackAtTheNextLogin)
{
    snprintf(DesktopFonts.system.name, sizeof DesktopFonts.system.name, "%s", "DejaVu Sans");
    DesktopFonts.system.style = 1 | 8;
    DesktopFonts.ticker.size = 14;
    snprintf(DesktopFonts.accButton.name, sizeof DesktopFonts.accButton.name, "%s", "Comic");
    DesktopColors.bid = 0x123456;
    DesktopColors.selectionBackground = 0x00FF00;
    DesktopColors.orderGrid.colors[0] = 1; // fixed: never saved
    ASSERT_EQ(SaveDesktopProperties(), 0);

    // The reset puts the defaults back before it loads, so the changed values seen below came from
    // the user's key.
    ResetDesktopProperties();
    EXPECT_STREQ(DesktopFonts.system.name, "DejaVu Sans");
    EXPECT_EQ(DesktopFonts.system.style, 1 | 8);
    EXPECT_EQ(DesktopFonts.ticker.size, 14);
    // SaveDesktopProperties writes the fixed face, so "Comic" never reaches the store.
    EXPECT_STREQ(DesktopFonts.accButton.name, "Tahoma");
    EXPECT_EQ(DesktopColors.bid, 0x123456);
    EXPECT_EQ(DesktopColors.selectionBackground, 0x00FF00);
    EXPECT_EQ(DesktopColors.orderGrid.colors[0], 0xFFFF00);
    TRegIniPtr ini = OpenUserIni();
    // Booleans are stored as "1" and colours in decimal, here 1193046.
    EXPECT_EQ(ini->ReadString("DesktopProperties\\SystemFont", "StrikeOut", ""), "1");
    EXPECT_EQ(ini->ReadString("DesktopProperties\\SystemColor", "Bid", ""), std::to_string(0x123456));
}

TEST_F(DesktopPropTest, NoUserKeyChangesNothing)
{
    SetRegUser("");
    // 42 differs from the default bid of 0xFF0000, so a load that fell back to defaults would
    // show.
    DesktopColors.bid = 42;
    EXPECT_EQ(LoadDesktopProperties(), -1);
    EXPECT_EQ(SaveDesktopProperties(), -1);
    EXPECT_EQ(DesktopColors.bid, 42);
}

TEST_F(DesktopPropTest, AlternateRows)
{
    TDesktopColors colors{};
    colors.background = 1;
    colors.background2 = 2;
    EXPECT_EQ(AlternateRowColor(colors, 0), 1);
    EXPECT_EQ(AlternateRowColor(colors, 3), 2);
    // -1 % 2 is -1, which a test for a remainder of 1 would miss.
    EXPECT_EQ(AlternateRowColor(colors, -1), 2);
}

TEST_F(DesktopPropTest, TheSelectionStaysReadable)
{
    constexpr TColor highlight = static_cast<TColor>(0x8000000Du);
    constexpr TColor highlightText = static_cast<TColor>(0x8000000Eu);
    struct Case {
        TColor background, text;
        TColor wantBackground, wantText;
    };
    const Case cases[] = {
        {0, 0, highlight, highlightText},               // the defaults: black on black
        {0xFFFFFF, 0xFFFFFF, highlight, highlightText}, // any one colour
        {0x800000, 0xFFFFFF, 0x800000, 0xFFFFFF},       // the user's own pair
        {0xFFFFFF, 0, 0xFFFFFF, 0},
    };
    for (const Case& c : cases) {
        TDesktopColors colors{};
        colors.selectionBackground = c.background;
        colors.selectionForeground = c.text;
        const TSelectionColors selection = ReadableSelectionColors(colors);
        // The pair printed on failure, in decimal, tells which case it was.
        EXPECT_EQ(selection.background, c.wantBackground) << c.background << "/" << c.text;
        EXPECT_EQ(selection.text, c.wantText) << c.background << "/" << c.text;
    }
}

} // namespace
