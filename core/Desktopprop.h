// The look shared by all grids and order forms: four fonts and a set of
// colours. The fonts and nine colours are the user's choice and are saved in
// the section "DesktopProperties" of the user's key (and travel with desktop
// files); the other colours are fixed and read by position by the grids.
//
// Colours are the stored colour values of the Windows program (red in the low
// byte, then green, then blue; 0x80000000 | index for a system colour), so
// that stored settings and desktop files keep their meaning.
#pragma once

#include <cstdint>

using TColor = int32_t;

// Font style bits as stored: bold 1, italic 2, underline 4, strike-out 8.
struct TDesktopFont {
    char name[64];
    int32_t size; // points
    uint8_t style;
    TColor color;
};
static_assert(sizeof(TDesktopFont) == 76);

struct TDesktopFonts {
    TDesktopFont system; // grids
    TDesktopFont ticker;
    TDesktopFont optPrice;  // option prices
    TDesktopFont accButton; // account buttons
};

// Seven colours in a fixed order; the fourth and fifth are the text and
// background of the grid's fixed (header) rows.
struct TGridScheme {
    TColor colors[7];
};

struct TDesktopColors {
    // Saved per user.
    TColor foreground;
    TColor background;  // even rows
    TColor background2; // odd rows
    TColor selectionForeground;
    TColor selectionBackground;
    TColor bid;
    TColor ask;
    TColor orderEntryBackground;
    TColor orderEntryExBackground;
    // Fixed.
    TColor buyBackground;
    TColor sellBackground;
    TColor extra;
    TColor redMark;
    TColor purpleMark;
    TColor ramp[8];
    TGridScheme orderGrid;
    TGridScheme positionGrid;
    TGridScheme balanceGrid;
    TGridScheme tradeGrid;
    TGridScheme orderHistoryGrid;
    TGridScheme scheme6;
    TGridScheme accountGrid;
    TGridScheme priceGrid;
    TGridScheme depthGrid;
    TColor priceGridExtras[5];
    TColor messageText;
    TColor messageBackground;
};

extern TDesktopFonts DesktopFonts;
extern TDesktopColors DesktopColors;

// Sets the four fonts to their defaults (start-up).
void CreateDesktopFonts();
// Defaults, then the user's saved values, then the fixed colours; after each login.
void ResetDesktopProperties();
// -1 when there is no user key (the values are left as they are), else 0.
int LoadDesktopProperties();
// -1 when there is no user key or the values could not be saved, else 0.
int SaveDesktopProperties();
// Background2 for an odd row, Background for an even one.
TColor AlternateRowColor(const TDesktopColors& colors, int row);

struct TSelectionColors {
    TColor background;
    TColor text;
};
// The user's selection colours; where text and background are one colour (the
// defaults are both black) the selected row could not be read, and the
// system's highlight stands in for them.
TSelectionColors ReadableSelectionColors(const TDesktopColors& colors);
