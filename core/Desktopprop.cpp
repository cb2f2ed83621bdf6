/*
 * Fills, loads and saves the two global look structs, DesktopFonts and DesktopColors. Tables of
 * member pointers pair each saved font or colour with its stored name, so that loading and saving
 * work from the same entries. A reset sets defaults first, lets the user's stored values replace
 * them and then sets the colours that are not stored. The last two functions pick colours from a
 * struct they are given and touch neither global.
 */
#include "core/Desktopprop.h"

#include "core/Regini.h"

#include <cstdio>

TDesktopFonts DesktopFonts;
TDesktopColors DesktopColors;

namespace {

constexpr TColor Rgb(int r, int g, int b)
{
    // Red goes in the low byte: Rgb(200, 228, 255) gives 0xFFE4C8.
    return static_cast<TColor>(r | g << 8 | b << 16);
}
// The top bit marks a system colour, and the cast to the signed TColor makes such a value
// negative: 0x80000008 becomes -2147483640.
constexpr TColor kWindowText = static_cast<TColor>(0x80000008u);
constexpr TColor kWindow = static_cast<TColor>(0x80000005u);
constexpr TColor kInfoBackground = static_cast<TColor>(0x80000018u);
constexpr TColor kHighlight = static_cast<TColor>(0x8000000Du);
constexpr TColor kHighlightText = static_cast<TColor>(0x8000000Eu);
constexpr TColor kBlack = Rgb(0, 0, 0);
constexpr TColor kWhite = Rgb(255, 255, 255);

constexpr const char* kSection = "DesktopProperties";
constexpr const char* kAccButtonFace = "Tahoma";

struct FontSlot {
    TDesktopFont TDesktopFonts::*font;
    const char* key;
    const char* defaultName;
    int32_t defaultSize;
    TColor defaultColor;
};

const FontSlot kSystemFont{&TDesktopFonts::system, "SystemFont", "Microsoft Sans Serif", 10, kWindowText};
const FontSlot kTickerFont{&TDesktopFonts::ticker, "SystemTickerFont", "Microsoft Sans Serif", 10,
                           kWindowText};
const FontSlot kOptPriceFont{&TDesktopFonts::optPrice, "SystemOptPriceFont", "Microsoft Sans Serif", 10,
                             kWindowText};
const FontSlot kAccButtonFont{&TDesktopFonts::accButton, "SysAccButtonFont", kAccButtonFace, 8, kBlack};

struct StyleBit {
    const char* name;
    uint8_t bit;
};
// The bits are stored as separate booleans, so style 9 is written as Bold and StrikeOut true and
// the other two false.
const StyleBit kStyleBits[] = {{"Bold", 1}, {"Italic", 2}, {"Underline", 4}, {"StrikeOut", 8}};

struct SavedColor {
    const char* name;
    TColor TDesktopColors::*color;
};
// A colour missing from this table is neither loaded nor saved, and a changed name would no longer
// find the value stored under the old one.
const SavedColor kSavedColors[] = {
    {"Foreground", &TDesktopColors::foreground},
    {"Background", &TDesktopColors::background},
    {"Background2", &TDesktopColors::background2},
    {"SelectionForeground", &TDesktopColors::selectionForeground},
    {"SelectionBackground", &TDesktopColors::selectionBackground},
    {"Bid", &TDesktopColors::bid},
    {"Ask", &TDesktopColors::ask},
    {"OrderEntryBackground", &TDesktopColors::orderEntryBackground},
    {"OrderEntryExBackground", &TDesktopColors::orderEntryExBackground},
};

std::string FontKey(const FontSlot& slot)
{
    return std::string(kSection) + "\\" + slot.key;
}

void SetDefaultFont(const FontSlot& slot)
{
    TDesktopFont& font = DesktopFonts.*slot.font;
    font = {};
    snprintf(font.name, sizeof font.name, "%s", slot.defaultName);
    font.size = slot.defaultSize;
    font.color = slot.defaultColor;
}

// The font's colour is not read here, so it keeps the value it had; SaveFont does not write it
// either.
void LoadFont(const TRegIniFile& ini, const FontSlot& slot)
{
    TDesktopFont& font = DesktopFonts.*slot.font;
    std::string key = FontKey(slot);
    // A stored name longer than 63 characters is cut, and snprintf still ends it with a null.
    snprintf(font.name, sizeof font.name, "%s", ini.ReadString(key, "Name", slot.defaultName).c_str());
    font.size = ini.ReadInteger(key, "Size", slot.defaultSize);
    for (const StyleBit& style : kStyleBits) {
        // A style missing from the store reads as false and clears its bit, so a load leaves none
        // of these bits over from the earlier style.
        if (ini.ReadBool(key, style.name, false))
            font.style |= style.bit;
        else
            font.style &= static_cast<uint8_t>(~style.bit);
    }
}

void SaveFont(TRegIniFile& ini, const FontSlot& slot, const char* name)
{
    const TDesktopFont& font = DesktopFonts.*slot.font;
    std::string key = FontKey(slot);
    ini.WriteString(key, "Name", name);
    ini.WriteInteger(key, "Size", font.size);
    for (const StyleBit& style : kStyleBits)
        ini.WriteBool(key, style.name, (font.style & style.bit) != 0);
}

TGridScheme Scheme(TColor a, TColor b, TColor c, TColor d, TColor e, TColor f, TColor g)
{
    return {{a, b, c, d, e, f, g}};
}

void SetDefaultSavedColors(TDesktopColors& c)
{
    c.foreground = kWindowText;
    c.background = kWindow;
    c.background2 = kInfoBackground;
    // Equal values make ReadableSelectionColors answer with the system highlight until the user's
    // own pair is loaded.
    c.selectionForeground = 0;
    c.selectionBackground = 0;
    c.bid = Rgb(0, 0, 255);
    c.ask = Rgb(255, 0, 0);
    c.orderEntryBackground = kInfoBackground;
    c.orderEntryExBackground = kInfoBackground;
}

void SetRamp(TDesktopColors& c)
{
    // Runs from green to red and back: entries 5 to 7 repeat 3 to 1 in that order, so going from 7
    // to 0 makes no jump.
    const TColor ramp[8] = {Rgb(0, 255, 0), Rgb(63, 191, 0), Rgb(127, 127, 0), Rgb(191, 63, 0),
                            Rgb(255, 0, 0), Rgb(191, 63, 0), Rgb(127, 127, 0), Rgb(63, 191, 0)};
    for (int i = 0; i < 8; ++i)
        c.ramp[i] = ramp[i];
}

void SetFixedColors(TDesktopColors& c)
{
    const TColor grey64 = Rgb(64, 64, 64), silver = Rgb(192, 192, 192);
    c.orderGrid = Scheme(Rgb(0, 255, 255), kBlack, grey64, Rgb(0, 0, 128), silver, kWhite, Rgb(0, 0, 128));
    c.positionGrid = Scheme(Rgb(0, 255, 0), kBlack, grey64, Rgb(0, 128, 0), silver, kWhite, Rgb(0, 128, 0));
    c.balanceGrid =
        Scheme(Rgb(255, 0, 255), kBlack, grey64, Rgb(128, 0, 128), silver, kWhite, Rgb(128, 0, 128));
    c.tradeGrid = Scheme(Rgb(255, 255, 0), kBlack, grey64, Rgb(128, 0, 0), silver, kWhite, Rgb(128, 0, 0));
    c.orderHistoryGrid =
        Scheme(Rgb(255, 255, 0), kBlack, grey64, Rgb(128, 0, 0), silver, kWhite, Rgb(128, 0, 0));
    c.scheme6 = Scheme(kWhite, kBlack, grey64, kBlack, silver, kWhite, Rgb(128, 128, 128));
    c.accountGrid =
        Scheme(Rgb(255, 127, 127), kBlack, grey64, Rgb(128, 0, 0), silver, kWhite, Rgb(128, 0, 0));
    c.priceGrid = Scheme(Rgb(0, 255, 0), kBlack, grey64, Rgb(0, 128, 0), silver, kWhite, Rgb(0, 128, 0));
    c.depthGrid = Scheme(Rgb(0, 255, 0), kBlack, grey64, Rgb(0, 128, 0), silver, kWhite, Rgb(0, 64, 0));
    const TColor extras[5] = {Rgb(255, 255, 0), kWhite, kBlack, Rgb(255, 255, 0), Rgb(0, 96, 0)};
    for (int i = 0; i < 5; ++i)
        c.priceGridExtras[i] = extras[i];
    c.buyBackground = Rgb(200, 228, 255);
    c.sellBackground = Rgb(255, 204, 232);
    c.extra = Rgb(192, 127, 127);
    c.redMark = Rgb(255, 0, 0);
    c.purpleMark = Rgb(128, 0, 128);
    c.messageText = kBlack;
    c.messageBackground = kWhite;
}

} // namespace

void CreateDesktopFonts()
{
    for (const FontSlot* slot : {&kSystemFont, &kTickerFont, &kOptPriceFont, &kAccButtonFont})
        SetDefaultFont(*slot);
}

void ResetDesktopProperties()
{
    CreateDesktopFonts();
    SetDefaultSavedColors(DesktopColors);
    SetRamp(DesktopColors);
    // Must follow the defaults, since a colour that is not stored keeps its current value. The
    // result is ignored: without a user key the defaults stand.
    LoadDesktopProperties();
    SetFixedColors(DesktopColors);
}

int LoadDesktopProperties()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return -1;
    for (const FontSlot* slot : {&kSystemFont, &kTickerFont, &kAccButtonFont, &kOptPriceFont})
        LoadFont(*ini, *slot);
    std::string colorKey = std::string(kSection) + "\\SystemColor";
    // The fallback is the current colour, where LoadFont falls back to the slot's default; called
    // on its own, this keeps colour changes that have no stored value.
    for (const SavedColor& saved : kSavedColors)
        DesktopColors.*saved.color = ini->ReadInteger(colorKey, saved.name, DesktopColors.*saved.color);
    return 0;
}

int SaveDesktopProperties()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return -1;
    SaveFont(*ini, kSystemFont, DesktopFonts.system.name);
    SaveFont(*ini, kTickerFont, DesktopFonts.ticker.name);
    SaveFont(*ini, kOptPriceFont, DesktopFonts.optPrice.name);
    // The button face is always stored as Tahoma, whatever name the font holds; its size and
    // styles are saved as they are.
    SaveFont(*ini, kAccButtonFont, kAccButtonFace);
    std::string colorKey = std::string(kSection) + "\\SystemColor";
    for (const SavedColor& saved : kSavedColors)
        ini->WriteInteger(colorKey, saved.name, DesktopColors.*saved.color);
    return CloseIni(std::move(ini)) ? 0 : -1;
}

TColor AlternateRowColor(const TDesktopColors& colors, int row)
{
    // The test is against 0 because -1 % 2 is -1 in C++, so negative odd rows count as odd as
    // well.
    return row % 2 != 0 ? colors.background2 : colors.background;
}

TSelectionColors ReadableSelectionColors(const TDesktopColors& colors)
{
    // Compares stored values, not what is seen: two nearly equal colours are returned unchanged.
    if (colors.selectionBackground == colors.selectionForeground)
        return {kHighlight, kHighlightText};
    return {colors.selectionBackground, colors.selectionForeground};
}
