/*
 * Checks the conversions between the program's stored colours, fonts and key codes and the Qt
 * types used to show them. Where a value can travel both ways, a test converts it to Qt and back,
 * since settings written earlier must still mean the same after a round trip. The cases that need
 * care are those where the two sides differ in form: byte order in colours, cell height against
 * letter height in fonts, and keypad or shifted keys in key codes.
 */
#include "platform/gui/Convert.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cstring>

namespace qm::gui {
namespace {

// The lowest byte is red and the third is blue. 16768991 is 0xFFDFDF, so blue is 0xFF while green
// and red are 0xDF, which Qt takes in the order red, green, blue as DF, DF, FF.
TEST(ColorTest, StoredColoursAreBlueGreenRed)
{
    struct Case {
        TColor stored;
        QColor shown;
    };
    const Case cases[] = {
        {clRed, QColor(255, 0, 0)},
        {clBlue, QColor(0, 0, 255)},
        {16768991, QColor(0xDF, 0xDF, 0xFF)}, // a light blue kept in settings
        {Rgb(200, 228, 255), QColor(200, 228, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToQColor(c.stored), c.shown) << c.stored;
        EXPECT_EQ(FromQColor(c.shown), c.stored);
    }
}

TEST(ColorTest, SystemColoursFollowThePalette)
{
    // Each role gets a different colour, so a system colour looked up in the wrong role fails the
    // check.
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Highlight, QColor(7, 8, 9));
    EXPECT_EQ(ToQColor(clBtnFace, palette), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(clWindow, palette), QColor(4, 5, 6));
    EXPECT_EQ(ToQColor(clHighlight, palette), QColor(7, 8, 9));
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clWhite));
}

// The size and the height contradict each other on purpose, to show that the height decides when
// both are set.
TEST(FontTest, PixelHeightWinsAndStyleBitsRoundTrip)
{
    VclFont font;
    font.name = "Arial";
    font.size = 12;
    font.height = 30;
    font.style = fsBold | fsUnderline;
    const QFont qfont = ToQFont(font);
    // The height is the whole cell: the letters' em is smaller by the leading.
    EXPECT_LE(QFontMetrics(qfont).height(), 30);
    EXPECT_GE(QFontMetrics(qfont).height(), 27);
    EXPECT_LT(qfont.pixelSize(), 30);
    // Going back gives the measured cell height, which may be a little under the 30 asked for, so
    // the check compares with the metrics and not with 30.
    EXPECT_EQ(FromQFont(qfont).height, QFontMetrics(qfont).height());
    EXPECT_TRUE(qfont.bold());
    EXPECT_FALSE(qfont.italic());
    EXPECT_TRUE(qfont.underline());
    EXPECT_EQ(FromQFont(qfont).style, fsBold | fsUnderline);
}

TEST(FontTest, DesktopFontsBecomeQtFonts)
{
    TDesktopFont desktop = {};
    std::strncpy(desktop.name, "Tahoma", sizeof desktop.name);
    desktop.size = 8;
    desktop.style = fsItalic;
    desktop.color = clBlack;
    const VclFont font = ToVclFont(desktop);
    EXPECT_EQ(font.name, "Tahoma");
    EXPECT_EQ(font.color, clBlack);
    const QFont qfont = ToQFont(font);
    // Here the font carries a size, and it becomes a size in points.
    EXPECT_EQ(qfont.pointSize(), 8);
    EXPECT_TRUE(qfont.italic());
}

// The modifiers take part in choosing the code: plus is 107 with the keypad modifier and 187 on
// the main keys. The keypad modifier itself is not reported in the shift bits.
TEST(KeyTest, QtKeysMapToWindowsCodes)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        uint16_t code;
        uint8_t shift;
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, 112, 0},
        {Qt::Key_F12, Qt::NoModifier, 123, 0},
        {Qt::Key_Plus, Qt::KeypadModifier, 107, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, 109, 0},
        {Qt::Key_5, Qt::KeypadModifier, 101, 0},
        {Qt::Key_Home, Qt::KeypadModifier, 36, 0}, // keypad without Num Lock
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {Qt::Key_Return, Qt::NoModifier, 13, 0},
        {Qt::Key_A, Qt::ControlModifier, 65, ssCtrl},
        // Shifted symbols come back as the physical key.
        {Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, 49, ssShift | ssCtrl},
        {Qt::Key_Plus, Qt::ShiftModifier, 187, ssShift},
        {Qt::Key_Escape, Qt::AltModifier, 27, ssAlt},
        {Qt::Key_BracketRight, Qt::NoModifier, 221, 0},
    };
    for (const Case& c : cases) {
        const KeyCode key = KeyFromQt(c.qtKey, c.modifiers);
        EXPECT_EQ(key.code, c.code) << std::hex << c.qtKey;
        EXPECT_EQ(key.shift, c.shift) << std::hex << c.qtKey;
    }
}

TEST(KeyTest, StoredShortcutsMapBackToQt)
{
    const KeyCode ctrlShift1{49, ssCtrl | ssShift};
    EXPECT_EQ(ctrlShift1.Shortcut(), 49 | scCtrl | scShift);
    EXPECT_EQ(QtKeyFromCode(112), Qt::Key_F1);
    EXPECT_EQ(QtKeyFromCode(107), Qt::Key_Plus);
    EXPECT_TRUE(QtModifiersFromCode(107) & Qt::KeypadModifier);
    // The modifier flags lie outside the key's own code: the key lookup ignores scAlt and finds A,
    // and the modifier lookup turns it into Alt.
    EXPECT_EQ(QtKeyFromCode(65 | scAlt), Qt::Key_A);
    EXPECT_EQ(QtModifiersFromCode(65 | scAlt), Qt::AltModifier);
    // Every code that maps to Qt maps back to itself.
    for (uint16_t code = 1; code < 256; ++code) {
        const int qtKey = QtKeyFromCode(code);
        if (qtKey != Qt::Key_unknown) {
            // The modifiers must go back in with the key. Code 107 becomes Key_Plus, and without
            // the keypad modifier that key would not lead back to 107.
            EXPECT_EQ(KeyFromQt(qtKey, QtModifiersFromCode(code)).code, code) << code;
        }
    }
}

} // namespace
} // namespace qm::gui
