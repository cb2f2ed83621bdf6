// Conversions between the stored values of Vcltypes.h and Qt: colours,
// fonts and key codes. Kept in one place so that every window shows the
// same colour for the same stored number and reports the same key code for
// the same physical key.
#pragma once

#include "core/Desktopprop.h"
#include "platform/gui/Vcltypes.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QKeyEvent;

namespace qm::gui {

// System colours are taken from `palette` (the application palette by default).
QColor ToQColor(TColor color);
QColor ToQColor(TColor color, const QPalette& palette);
TColor FromQColor(const QColor& color);
// Black or white, whichever stands out more from `background` (by the
// contrast ratio of their luminances): white on a strong blue, black on
// yellow or grey.
QColor ReadableTextOn(const QColor& background);

// Falls back from the Windows font names the settings carry to what the
// system has; a pixel height (the cell height, as the windows' fonts give
// it) wins over the point size.
QFont ToQFont(const VclFont& font);
VclFont FromQFont(const QFont& font, TColor color = clWindowText);
// The desktop fonts of the settings (grids take DesktopFonts.system).
VclFont ToVclFont(const TDesktopFont& font);

// A key as the windows see it: Windows virtual-key code plus shift state.
struct KeyCode {
    uint16_t code = 0;
    uint8_t shift = 0; // ShiftState bits
    bool operator==(const KeyCode&) const = default;
    // The 16-bit shortcut form stored in settings (code | scShift | scCtrl | scAlt).
    uint16_t Shortcut() const;
};

// The physical key of a Qt key event. Shifted symbols come back as the key
// that carries them ("!" is 49 with Shift, US layout), keypad keys as the
// Num codes (96-111) while they give digits, else as the navigation keys.
KeyCode KeyFromEvent(const QKeyEvent& event);
KeyCode KeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key and modifiers that produce `code` (for synthesising key presses
// and for showing stored hot keys); Qt::Key_unknown when there is none.
int QtKeyFromCode(uint16_t code);
Qt::KeyboardModifiers QtModifiersFromCode(uint16_t code);

} // namespace qm::gui
