/*
 * Maps stored colours, fonts and key codes to their Qt forms and back. Colours split on whether
 * the stored number is a system colour, which is looked up in a palette, or a plain RGB value.
 * Fonts take a cell height or a point size, and the height is converted by measuring a probe font.
 * Keys go through range arithmetic for digits, letters and function keys, and through one shared
 * table for the others, read in both directions. To rebuild a key press from a stored shortcut,
 * the key and the modifiers have to be asked for separately and used together.
 */
#include "platform/gui/Convert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace qm::gui {
namespace {

// Only the low byte selects the role, and an index without a case falls back to the window colour.
// `group` is an output, set on every path, so the caller may pass it uninitialised.
QPalette::ColorRole RoleOfSystemColor(TColor color, QPalette::ColorGroup& group)
{
    group = QPalette::Active;
    switch (static_cast<uint32_t>(color) & 0xFFu) {
    case 0x04:
        return QPalette::Window; // clMenu
    case 0x05:
        return QPalette::Base; // clWindow
    case 0x06:
        return QPalette::Shadow; // clWindowFrame
    case 0x07:
        return QPalette::WindowText; // clMenuText
    case 0x08:
        return QPalette::Text; // clWindowText
    case 0x0D:
        return QPalette::Highlight; // clHighlight
    case 0x0E:
        return QPalette::HighlightedText;
    case 0x0F:
        return QPalette::Button; // clBtnFace
    case 0x10:
        return QPalette::Dark; // clBtnShadow
    case 0x11:
        // Grey text has no role of its own in Qt: it is the normal text role read from the
        // disabled group.
        group = QPalette::Disabled;
        return QPalette::Text; // clGrayText
    case 0x12:
        return QPalette::ButtonText; // clBtnText
    case 0x17:
        return QPalette::ToolTipText; // clInfoText
    case 0x18:
        return QPalette::ToolTipBase; // clInfoBk
    default:
        return QPalette::Window;
    }
}

// Windows names in settings and desktop files, and what stands in for them.
QString FontFamilyFor(const std::string& name)
{
    static const std::array<std::pair<const char*, const char*>, 4> fallbacks{{
        {"MS Sans Serif", "Sans Serif"},
        {"Microsoft Sans Serif", "Sans Serif"},
        {"Arial", "Sans Serif"},
        {"Tahoma", "Sans Serif"},
    }};
    QString family = QString::fromUtf8(name.c_str());
    // An installed family wins, so the substitutes apply only where the named font is missing.
    if (QFontDatabase::hasFamily(family))
        return family;
    for (const auto& [windows, linux] : fallbacks)
        if (family.compare(QLatin1String(windows), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(linux);
    // An unknown name is passed on unchanged and Qt picks its own nearest match.
    return family;
}

// Shifted symbols of the US layout back to the key that carries them.
int UnshiftedKey(int key)
{
    switch (key) {
    case Qt::Key_Exclam:
        return Qt::Key_1;
    case Qt::Key_At:
        return Qt::Key_2;
    case Qt::Key_NumberSign:
        return Qt::Key_3;
    case Qt::Key_Dollar:
        return Qt::Key_4;
    case Qt::Key_Percent:
        return Qt::Key_5;
    case Qt::Key_AsciiCircum:
        return Qt::Key_6;
    case Qt::Key_Ampersand:
        return Qt::Key_7;
    case Qt::Key_Asterisk:
        return Qt::Key_8;
    case Qt::Key_ParenLeft:
        return Qt::Key_9;
    case Qt::Key_ParenRight:
        return Qt::Key_0;
    case Qt::Key_Colon:
        return Qt::Key_Semicolon;
    case Qt::Key_Plus:
        return Qt::Key_Equal;
    case Qt::Key_Less:
        return Qt::Key_Comma;
    case Qt::Key_Underscore:
        return Qt::Key_Minus;
    case Qt::Key_Greater:
        return Qt::Key_Period;
    case Qt::Key_Question:
        return Qt::Key_Slash;
    case Qt::Key_AsciiTilde:
        return Qt::Key_QuoteLeft;
    case Qt::Key_BraceLeft:
        return Qt::Key_BracketLeft;
    case Qt::Key_Bar:
        return Qt::Key_Backslash;
    case Qt::Key_BraceRight:
        return Qt::Key_BracketRight;
    case Qt::Key_QuoteDbl:
        return Qt::Key_Apostrophe;
    // Qt reports Shift+Tab as a key of its own, while the stored code is Tab with the shift bit.
    case Qt::Key_Backtab:
        return Qt::Key_Tab;
    default:
        return key;
    }
}

// Expects a key that came with the keypad modifier. Zero means "not special to the keypad" and
// sends KeyFromQt on to the main block codes; keypad Enter takes that way and becomes vk::Return.
uint16_t KeypadCode(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(vk::Numpad0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return vk::Multiply;
    case Qt::Key_Plus:
        return vk::Add;
    case Qt::Key_Minus:
        return vk::Subtract;
    case Qt::Key_Period:
    // Some layouts print a comma on the decimal key, and both signs give the same code. The way
    // back in QtKeyFromCode yields the period.
    case Qt::Key_Comma:
        return vk::Decimal;
    case Qt::Key_Slash:
        return vk::Divide;
    default:
        return 0; // navigation keys of the keypad: same codes as the main block
    }
}

struct KeyPair {
    int qt;
    uint16_t code;
};

// Searched from the top in both directions, so the order matters where a code occurs twice: Return
// stands before Enter, and vk::Return therefore turns back into Qt::Key_Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, vk::Back},
    {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Return, vk::Return},
    {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},
    {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},
    {Qt::Key_Pause, vk::Pause},
    {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},
    {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},
    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},
    {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},
    {Qt::Key_Down, vk::Down},
    {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},
    {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Super_R, vk::RWin},
    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_NumLock, vk::NumLock},
    {Qt::Key_ScrollLock, vk::Scroll},
    {Qt::Key_Semicolon, vk::OemSemicolon},
    {Qt::Key_Equal, vk::OemPlus},
    {Qt::Key_Comma, vk::OemComma},
    {Qt::Key_Minus, vk::OemMinus},
    {Qt::Key_Period, vk::OemPeriod},
    {Qt::Key_Slash, vk::OemSlash},
    {Qt::Key_QuoteLeft, vk::OemTilde},
    {Qt::Key_BracketLeft, vk::OemOpenBracket},
    {Qt::Key_Backslash, vk::OemBackslash},
    {Qt::Key_BracketRight, vk::OemCloseBracket},
    {Qt::Key_Apostrophe, vk::OemQuote},
};

// Expects an unshifted key, since shifted symbols are not in the table. Digits and letters have
// their ASCII values as codes, for example 65 for A. Zero means the key has no code.
uint16_t MainBlockCode(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(vk::F1 + (key - Qt::Key_F1));
    for (const KeyPair& pair : kKeys)
        if (pair.qt == key)
            return pair.code;
    return 0;
}

} // namespace

QColor ToQColor(TColor color)
{
    return ToQColor(color, QApplication::palette());
}

QColor ToQColor(TColor color, const QPalette& palette)
{
    if (IsSystemColor(color)) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role = RoleOfSystemColor(color, group);
        return palette.color(group, role);
    }
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// The result is a fixed RGB value: alpha is dropped, and a colour that was resolved from a system
// colour does not become one again.
TColor FromQColor(const QColor& color)
{
    return Rgb(color.red(), color.green(), color.blue());
}

namespace {

// The relative luminance of an sRGB colour, 0 for black to 1 for white.
double Luminance(const QColor& color)
{
    // Undoes the sRGB transfer curve, which is linear near black and a power curve above. The
    // weights below apply to linear light and add up to 1.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

QColor ReadableTextOn(const QColor& background)
{
    // Contrast ratios (L1 + 0.05) / (L2 + 0.05) against white (L = 1) and black (L = 0).
    const double luminance = Luminance(background);
    const double onWhite = 1.05 / (luminance + 0.05);
    const double onBlack = (luminance + 0.05) / 0.05;
    return onWhite > onBlack ? QColor(Qt::white) : QColor(Qt::black);
}

namespace {

// A positive height of the windows' fonts is the cell height (ascent plus
// descent), while Qt's pixel size is the em height: the cell is taller by the
// font's leading, so a grid that fits its font to its rows would overflow them.
int PixelSizeForCellHeight(const QFont& font, int cellHeight)
{
    // Measures the font at 100 pixels and scales in proportion. If that cell is 120 high, a wanted
    // cell of 18 gives 18 * 100 / 120 = 15 pixels. Integer division rounds down, which keeps the
    // text inside its row, and the lower bounds of 1 avoid a division by zero and a pixel size of
    // 0, which Qt rejects.
    constexpr int kProbe = 100;
    QFont probe(font);
    probe.setPixelSize(kProbe);
    const int probeCell = std::max(QFontMetrics(probe).height(), 1);
    return std::max(cellHeight * kProbe / probeCell, 1);
}

} // namespace

// When neither the height nor the size is positive, the font keeps Qt's default size. The height
// is converted before the style bits are set, so the probe measures the regular face.
QFont ToQFont(const VclFont& font)
{
    QFont result(FontFamilyFor(font.name));
    if (font.height > 0)
        result.setPixelSize(PixelSizeForCellHeight(result, font.height));
    else if (font.size > 0)
        result.setPointSize(font.size);
    result.setBold(font.style & fsBold);
    result.setItalic(font.style & fsItalic);
    result.setUnderline(font.style & fsUnderline);
    result.setStrikeOut(font.style & fsStrikeOut);
    return result;
}

VclFont FromQFont(const QFont& font, TColor color)
{
    VclFont result;
    result.name = font.family().toStdString();
    // A QFont holds either a point size or a pixel size and returns -1 for the other, so the
    // unused one is stored as 0. The height is measured as a cell height, because ToQFont reads it
    // as one.
    result.size = font.pointSize() > 0 ? font.pointSize() : 0;
    result.height = font.pixelSize() > 0 ? QFontMetrics(font).height() : 0;
    result.style =
        static_cast<uint8_t>((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
                             (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
    result.color = color;
    return result;
}

// The name is a fixed buffer that may be filled to its last byte without a terminator, so its
// length is bounded by the buffer size. Only a point size is carried over; the height keeps its
// default.
VclFont ToVclFont(const TDesktopFont& font)
{
    VclFont result;
    result.name.assign(font.name, strnlen(font.name, sizeof font.name));
    result.size = font.size;
    result.style = font.style;
    result.color = font.color;
    return result;
}

uint16_t KeyCode::Shortcut() const
{
    return static_cast<uint16_t>(code | ((shift & ssShift) ? scShift : 0) | ((shift & ssCtrl) ? scCtrl : 0) |
                                 ((shift & ssAlt) ? scAlt : 0));
}

// A key without a code comes back with code 0 but with its shift bits set, so callers can test the
// code. Modifiers other than Shift, Ctrl and Alt are not recorded.
KeyCode KeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    KeyCode key;
    if (modifiers & Qt::ShiftModifier)
        key.shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        key.shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        key.shift |= ssAlt;
    // The keypad has to be tried first, because Qt gives its keys the same values as the main
    // block. "*" is vk::Multiply on the keypad, but on the main block it is the 8 key with Shift.
    if (modifiers & Qt::KeypadModifier)
        key.code = KeypadCode(qtKey);
    if (key.code == 0)
        key.code = MainBlockCode(UnshiftedKey(qtKey));
    return key;
}

KeyCode KeyFromEvent(const QKeyEvent& event)
{
    return KeyFromQt(event.key(), event.modifiers());
}

// Accepts a bare code or a whole shortcut, since the mask drops the shift flags. The key comes
// back unshifted: the shortcut for Shift+1 gives Qt::Key_1, not Qt::Key_Exclam.
int QtKeyFromCode(uint16_t shortcut)
{
    const uint16_t code = shortcut & 0x1FFF;
    if (code >= '0' && code <= '9')
        return Qt::Key_0 + (code - '0');
    if (code >= 'A' && code <= 'Z')
        return Qt::Key_A + (code - 'A');
    if (code >= vk::F1 && code <= vk::F24)
        return Qt::Key_F1 + (code - vk::F1);
    // Keypad digits give the same Qt keys as the main row. Only the modifier from
    // QtModifiersFromCode tells them apart.
    if (code >= vk::Numpad0 && code <= vk::Numpad0 + 9)
        return Qt::Key_0 + (code - vk::Numpad0);
    switch (code) {
    case vk::Multiply:
        return Qt::Key_Asterisk;
    case vk::Add:
        return Qt::Key_Plus;
    case vk::Subtract:
        return Qt::Key_Minus;
    case vk::Decimal:
        return Qt::Key_Period;
    case vk::Divide:
        return Qt::Key_Slash;
    default:
        break;
    }
    for (const KeyPair& pair : kKeys)
        if (pair.code == code)
            return pair.qt;
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtModifiersFromCode(uint16_t shortcut)
{
    Qt::KeyboardModifiers modifiers;
    if (shortcut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortcut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortcut & scAlt)
        modifiers |= Qt::AltModifier;
    const uint16_t code = shortcut & 0x1FFF;
    // Without this modifier, code 101 would turn into a plain 5 and KeyFromQt would report it as
    // 53.
    if (code >= vk::Numpad0 && code <= vk::Divide)
        modifiers |= Qt::KeypadModifier;
    return modifiers;
}

} // namespace qm::gui
