/*
 * Translates between key codes, key texts and 16-bit shortcut codes, and keeps a table of key
 * texts in the user's settings. HotKeyName is the base of the naming; the display names add a few
 * keys, and the code conversions build on those. For the table, KeyText turns a key event into a
 * text and IndexOf finds its slot by plain comparison, so a changed name or modifier order no
 * longer matches stored texts. Shortcut texts put Shift first, while KeyText and CaptureHotKey put
 * Ctrl first; the parser takes either order.
 */
#include "orders/Hotkeyctrl.h"

#include "core/Regini.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// IndexOf drops this prefix, so a stored "hkExt F7" answers to the text "F7".
constexpr std::string_view kExtPrefix = "hkExt ";
// The modifier bits lie above the low byte that holds the key code, so both fit into one value and
// can be masked apart.
constexpr uint16_t kScShift = 0x2000;
constexpr uint16_t kScCtrl = 0x4000;
constexpr uint16_t kScAlt = 0x8000;

std::string SectionName(int32_t group)
{
    // Room enough for any group: 14 characters of prefix, at most 11 for the number and the
    // closing zero.
    char section[32];
    std::snprintf(section, sizeof section, "FrmKeySetting\\%d", group);
    return section;
}

// Keys whose keystroke text ignores the held modifiers.
bool IsBareKey(uint16_t code)
{
    return code == 16 || code == 17 || code == 18 || code == 33 || code == 34 || code == 35;
}

// The named keys that are not letters, digits or function keys.
struct TKeyName {
    uint16_t code;
    const char* name;
};
// Codes 111 and 191 share the name "/", so a search by name must settle on one of them; both
// searches here give 111.
constexpr TKeyName kKeyNames[] = {
    {8, "BkSp"},   {16, "Shift"},  {17, "Ctrl"},   {18, "Alt"},    {20, "Caps Lock"}, {27, "Esc"},
    {32, "Space"}, {33, "PgUp"},   {34, "PgDn"},   {35, "End"},    {36, "Home"},      {37, "Left"},
    {38, "Up"},    {39, "Right"},  {40, "Down"},   {45, "Ins"},    {46, "Del"},       {91, "LWin"},
    {92, "RWin"},  {93, "Apps"},   {106, "Num *"}, {107, "Num +"}, {109, "Num -"},    {110, "Num Del"},
    {111, "/"},    {144, "Pause"}, {186, ";"},     {187, "="},     {188, ","},        {189, "-"},
    {190, "."},    {191, "/"},     {192, "`"},     {219, "["},     {220, "\\"},       {221, "]"},
    {222, "'"},
};

// The order the text-to-code conversion tries the fixed names in.
constexpr TKeyName kTextCodes[] = {
    {38, "Up"},     {40, "Down"},   {37, "Left"},      {39, "Right"},    {0, "Esc"},     {144, "Pause"},
    {107, "Num +"}, {106, "Num *"}, {111, "/"},        {110, "Num Del"}, {109, "Num -"}, {16, "Shift"},
    {17, "Ctrl"},   {18, "Alt"},    {20, "Caps Lock"}, {32, "Space"},    {33, "PgUp"},   {34, "PgDn"},
    {35, "End"},    {36, "Home"},   {45, "Ins"},       {46, "Del"},      {8, "BkSp"},    {189, "-"},
    {187, "="},     {188, ","},     {190, "."},        {186, ";"},       {192, "`"},     {219, "["},
    {220, "\\"},    {221, "]"},     {222, "'"},        {91, "LWin"},     {92, "RWin"},   {93, "Apps"},
};

// Names the shortcut text gives beyond the hot-key names.
std::string DisplayName(uint16_t key)
{
    if (key == 13)
        return "Enter";
    if (key == 9)
        return "Tab";
    // HotKeyName stops at F12. Codes 124 to 135 continue as F13 to F24, for example 124 - 111 =
    // 13.
    if (key >= 124 && key <= 135)
        return "F" + std::to_string(key - 111);
    return HotKeyName(key);
}

// The key code of a display name without modifiers; 0 when unknown.
uint16_t CodeOfDisplayName(std::string_view name)
{
    // Scans upwards, so the lowest code wins where two keys share a name: "Ctrl+/" resolves to key
    // 111, not 191.
    for (uint16_t code = 1; code < 256; ++code) {
        if (code >= 96 && code <= 105)
            continue; // the keypad digits are matched as "Num n" above
        if (DisplayName(code) == name)
            return code;
    }
    return 0;
}

} // namespace

std::string HotKeyName(uint16_t keyCode)
{
    // Digits and capital letters have their ASCII value as key code, so the code itself is the
    // character.
    if ((keyCode >= 48 && keyCode <= 57) || (keyCode >= 65 && keyCode <= 90))
        return std::string(1, static_cast<char>(keyCode));
    if (keyCode >= 96 && keyCode <= 105)
        return "Num " + std::string(1, static_cast<char>('0' + keyCode - 96));
    if (keyCode >= 112 && keyCode <= 123)
        return "F" + std::to_string(keyCode - 111);
    for (const TKeyName& key : kKeyNames)
        if (key.code == keyCode)
            return key.name;
    return {};
}

void THotKeyCtrl::Load()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const std::string section = SectionName(group_);
    // A slot missing from the section is emptied, so nothing of an earlier table survives a load.
    for (int32_t n = 0; n < kSlotCount; ++n)
        keys_[static_cast<size_t>(n)] = ini->ReadString(section, std::to_string(n), "");
    // The present value is the default, so a section without this entry leaves the mode as it was.
    groupMode_ = ini->ReadBool(section, "HKGroupMode", groupMode_);
}

void THotKeyCtrl::Save(const std::string* texts, int32_t count)
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const std::string section = SectionName(group_);
    // Without erasing, a shorter table would leave the old texts of the slots from `count` on. The
    // caller must supply at least `count` texts.
    ini->EraseSection(section);
    for (int32_t n = 0; n < count; ++n)
        ini->WriteString(section, std::to_string(n), texts[n]);
    ini->WriteBool(section, "HKGroupMode", groupMode_);
    // The writing handle is given up before Load opens the settings again.
    ini.reset();
    Load();
}

std::string THotKeyCtrl::KeyText(uint16_t keyCode, uint8_t shift) const
{
    if (!groupMode_)
        return {};
    const std::string name = HotKeyName(keyCode);
    // With Ctrl held, code 33 still gives "PgUp", while code 36 gives "Ctrl+Home".
    if (name.empty() || IsBareKey(keyCode))
        return name;
    std::string text;
    // The order of the three tests fixes the text: flags 5 (Ctrl and Shift) with code 118 give
    // "Ctrl+Shift+F7".
    if (shift & kHkCtrl)
        text += "Ctrl+";
    if (shift & kHkShift)
        text += "Shift+";
    if (shift & kHkAlt)
        text += "Alt+";
    return text + name;
}

// The lowest slot wins when a text is stored twice. An empty text matches the first free slot, so
// an empty KeyText result has to be sorted out before the search.
int32_t THotKeyCtrl::IndexOf(const std::string& text) const
{
    for (int32_t n = 0; n < kSlotCount; ++n) {
        std::string_view slot = keys_[static_cast<size_t>(n)];
        if (slot.substr(0, kExtPrefix.size()) == kExtPrefix)
            slot.remove_prefix(kExtPrefix.size());
        if (slot == text)
            return n;
    }
    return -1;
}

void THotKeyCtrl::ResetTo59Keys(const std::string& preset, std::array<std::string, kSlotCount>& texts)
{
    // Slots 0 to 32 of the two layouts; the rest are free.
    static const char* const k59Keys[33] = {
        "Esc",  "F1",   "None", "None", "None", "None", "None",   "None",    "U",    "None",   "Y",
        "None", "None", "None", "None", "P",    "I",    "Alt+F7", "Ctrl+F7", "A",    "Ctrl+0", "None",
        "None", "None", "None", "None", "None", "None", "None",   "None",    "None", "None",   "None"};
    static const char* const kMws[33] = {
        "Esc",  "F1",   "None", "None", "F1",   "F11",  "None", "None", "None", "None", "None",
        "None", "None", "None", "None", "None", "None", "None", "None", "F6",   "None", "Alt+F3",
        "None", "None", "None", "None", "None", "None", "None", "None", "None", "None", "Alt+F5"};
    const char* const* layout = preset == "btn59Keys" ? k59Keys : kMws;
    // The layouts hold 33 entries for 60 slots; the test on n keeps the read inside them. "None"
    // marks an action without a key, an empty text a free slot.
    for (int32_t n = 0; n < kSlotCount; ++n)
        texts[static_cast<size_t>(n)] = n < 33 ? layout[n] : "";
}

std::string HotKeyCodeToText(uint16_t code)
{
    // For 0x6076 the low byte 0x76 is 118, named F7, and the bits 0x2000 and 0x4000 make it
    // "Shift+Ctrl+F7".
    const uint16_t key = code & 0xFF;
    if (code >= 96 && code <= 105)
        return HotKeyName(code);
    const std::string name = DisplayName(key);
    // A key without a name gives no text at all, rather than modifiers with nothing behind them.
    if (name.empty())
        return {};
    std::string text;
    if (code & kScShift)
        text += "Shift+";
    if (code & kScCtrl)
        text += "Ctrl+";
    if (code & kScAlt)
        text += "Alt+";
    return text + name;
}

uint16_t HotKeyTextToCode(const std::string& text)
{
    // Compares the whole text, before any modifier is split off. "Esc" ends here with 0, so the
    // name search below never gets to give it code 27.
    for (const TKeyName& key : kTextCodes)
        if (text == key.name)
            return key.code;
    for (uint16_t f = 1; f <= 12; ++f)
        if (text == "F" + std::to_string(f))
            return static_cast<uint16_t>(111 + f);
    for (uint16_t n = 0; n <= 9; ++n)
        if (text == "Num " + std::to_string(n))
            return static_cast<uint16_t>(96 + n);
    std::string_view rest = text;
    uint16_t bits = 0;
    // Repeats until a pass removes no prefix, which allows any order of modifiers. "Ctrl+Shift+F7"
    // loses "Ctrl+" in the first pass and "Shift+" in the second, giving 0x6076.
    for (bool more = true; more;) {
        more = false;
        for (const auto& [prefix, bit] :
             {std::pair{std::string_view("Shift+"), kScShift}, std::pair{std::string_view("Ctrl+"), kScCtrl},
              std::pair{std::string_view("Alt+"), kScAlt}}) {
            // The strict size test leaves at least one character for the key's name.
            if (rest.size() > prefix.size() && rest.substr(0, prefix.size()) == prefix) {
                rest.remove_prefix(prefix.size());
                bits |= bit;
                more = true;
            }
        }
    }
    const uint16_t key = CodeOfDisplayName(rest);
    // An unknown key drops the modifier bits too, so callers can test the result against 0.
    return key == 0 ? 0 : static_cast<uint16_t>(key | bits);
}

std::string HotKeyCaption(uint16_t code, int32_t maxLength)
{
    // Code 0 has no key name and would give an empty caption, so it is handled first. Code 101
    // gives "5".
    std::string caption = code == 0                   ? "None"
                          : code >= 96 && code <= 105 ? std::string(1, static_cast<char>('0' + code - 96))
                                                      : HotKeyCodeToText(code);
    // A negative length leaves the caption whole; a length of 5 cuts "Shift+F7" to "Shift".
    if (maxLength >= 0 && caption.size() > static_cast<size_t>(maxLength))
        caption.resize(static_cast<size_t>(maxLength));
    return caption;
}

void THotKeyInUse::Set(int32_t index, uint16_t shortcut)
{
    if (index >= 0 && index < kOrderHotKeyCount)
        codes_[static_cast<size_t>(index)] = shortcut;
}

bool THotKeyInUse::Holds(uint16_t shortcut) const
{
    // Zero marks a free entry and never counts as held. Modifiers are part of the comparison: a
    // held F7 (0x76) does not block Ctrl+F7 (0x4076).
    for (uint16_t code : codes_)
        if (code != 0 && code == shortcut)
            return true;
    return false;
}

THotKeyCapture CaptureHotKey(uint16_t keyCode, uint16_t shortcut, int32_t index, THotKeyInUse& inUse,
                             std::string& text)
{
    // Tested before anything is changed, so a refusal leaves both the text and the entries as they
    // were. A shortcut already held by entry `index` itself is refused as well.
    if (inUse.Holds(shortcut))
        return THotKeyCapture::InUse;
    if (keyCode == 13) {
        text = "None";
    } else if (keyCode == 91 || keyCode == 92 || keyCode == 93 || (keyCode >= 16 && keyCode <= 18)) {
        // Named alone, because a modifier key arrives with its own bit set and would otherwise
        // read "Ctrl+Ctrl".
        text = HotKeyCodeToText(keyCode);
    } else {
        text.clear();
        if (shortcut & kScCtrl)
            text += "Ctrl+";
        if (shortcut & kScShift)
            text += "Shift+";
        if (shortcut & kScAlt)
            text += "Alt+";
        // Passes the key without its bits, since the modifiers are already in the text. Key 118
        // with shortcut 0x6076 gives "Ctrl+Shift+F7".
        text += HotKeyCodeToText(keyCode);
    }
    // Overwrites the entry's former code, which other edits may then take unless another entry
    // holds it.
    inUse.Set(index, shortcut);
    return THotKeyCapture::Taken;
}
