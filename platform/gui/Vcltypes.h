// Value types that windows and stored settings share with the GUI layer:
// colours as 0x00BBGGRR integers, font records, modal results, key codes and
// shift states. These are the numbers kept in settings files and desktop
// files, so they keep their Windows values. This header has no Qt in it;
// platform/gui/Convert.h turns the values into Qt ones.
#pragma once

#include <cstdint>
#include <string>

// 0x00BBGGRR (red in the low byte), or a system colour: 0x80000000 | index.
// The same type as the logic's colour values (core/Desktopprop.h).
using TColor = int32_t;

namespace qm::gui {

using ::TColor;

constexpr TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(TColor c)
{
    return c & 0xFF;
}
constexpr int GreenOf(TColor c)
{
    return (c >> 8) & 0xFF;
}
constexpr int BlueOf(TColor c)
{
    return (c >> 16) & 0xFF;
}
constexpr bool IsSystemColor(TColor c)
{
    return (static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u;
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// Not part of the class library's set; agreed values for the order tickets.
constexpr TColor clPaleBlue = Rgb(200, 228, 255);
constexpr TColor clRose = Rgb(255, 204, 232);
// The grid's "no colour given" value: the cell keeps the grid's colour.
constexpr TColor clNone = 0x1FFFFFFF;

// System colours: resolved against the application palette when drawn.
constexpr TColor clMenu = static_cast<TColor>(0x80000004u);
constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
constexpr TColor clWindowFrame = static_cast<TColor>(0x80000006u);
constexpr TColor clMenuText = static_cast<TColor>(0x80000007u);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000Du);
constexpr TColor clHighlightText = static_cast<TColor>(0x8000000Eu);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010u);
constexpr TColor clGrayText = static_cast<TColor>(0x80000011u);
constexpr TColor clBtnText = static_cast<TColor>(0x80000012u);
constexpr TColor clInfoText = static_cast<TColor>(0x80000017u);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018u);

// Font style bits as stored in settings (Bold 1, Italic 2, Underline 4, StrikeOut 8).
enum FontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the windows and the settings describe it. `size` is in points;
// a non-zero `height` is a pixel height that wins over the size (grids set
// "client height - 5" and the like).
struct VclFont {
    std::string name = "Microsoft Sans Serif";
    int32_t size = 10;
    int32_t height = 0;
    uint8_t style = 0;
    TColor color = clWindowText;
    // Kept for the settings round trip; texts are Unicode, so it changes nothing.
    uint8_t charset = 1;
};

// Results of a modal form or message box.
enum ModalResult : int32_t {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// Message box button sets and icons (the flags of the Windows call).
enum MessageBoxFlags : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_BUTTONMASK = 0xF,
    MB_ICONMASK = 0xF0,
};

// Shift state of a key or mouse event.
enum ShiftState : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// A 16-bit shortcut as stored in settings: key code | these bits.
enum ShortcutBits : uint16_t { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

// Windows virtual-key codes: hot keys are stored with these numbers.
namespace vk {
constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
                   Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36,
                   Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, LWin = 91, RWin = 92,
                   Apps = 93, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109, Decimal = 110,
                   Divide = 111, F1 = 112, F12 = 123, F24 = 135, NumLock = 144, Scroll = 145,
                   OemSemicolon = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190,
                   OemSlash = 191, OemTilde = 192, OemOpenBracket = 219, OemBackslash = 220,
                   OemCloseBracket = 221, OemQuote = 222;
} // namespace vk

} // namespace qm::gui
