// A hot-key table: the keyboard shortcuts of one window group, 60 slots of
// keystroke texts ("Ctrl+F7", "Num 5", "None" for an action without a key),
// kept per user under "FrmKeySetting\<group>". The Advance Order ticket owns
// the table of group 1 and looks every key press up in it. Also the key
// names every hot-key setting shares and the conversions between key texts
// and the 16-bit shortcut codes (key code | 0x2000 Shift | 0x4000 Ctrl |
// 0x8000 Alt) of the order hot keys.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Modifier flags of a key event, as the windows pass them.
enum THotKeyShift : uint8_t { kHkShift = 1, kHkAlt = 2, kHkCtrl = 4 };

class THotKeyCtrl {
  public:
    static constexpr int32_t kSlotCount = 60;
    // The slots the ticket acts on: its Buy and Sell buttons.
    static constexpr int32_t kSlotBuy = 4;
    static constexpr int32_t kSlotSell = 5;

    explicit THotKeyCtrl(int32_t group) : group_(group) {}

    int32_t Group() const { return group_; }
    const std::string& Slot(int32_t index) const { return keys_.at(static_cast<size_t>(index)); }
    // Off, the table stays stored but no key press matches it. A table that
    // was never stored starts off.
    bool GroupMode() const { return groupMode_; }
    void SetGroupMode(bool on) { groupMode_ = on; }

    // Reads the group's section of the user's settings; nothing without a user.
    void Load();
    // Rewrites the whole section with `count` texts (free slots empty) and
    // the group mode, then reads it back; nothing without a user.
    void Save(const std::string* texts, int32_t count);

    // The keystroke text of a key event: "Ctrl+", "Shift+", "Alt+" in this
    // order, then the key's name; the modifier keys, PgUp, PgDn and End bare.
    // Empty while the group mode is off or for a key without a name.
    std::string KeyText(uint16_t keyCode, uint8_t shift) const;
    // The first slot holding `text` (a stored "hkExt " prefix ignored); -1.
    int32_t IndexOf(const std::string& text) const;

    // A ready-made layout: "btn59Keys" the 59-keys layout, any other name
    // the MWS layout. The table itself is not changed.
    static void ResetTo59Keys(const std::string& preset, std::array<std::string, kSlotCount>& texts);

  private:
    int32_t group_;
    bool groupMode_ = false;
    std::array<std::string, kSlotCount> keys_;
};

// The name a key code has in the hot-key settings; empty without one.
std::string HotKeyName(uint16_t keyCode);
// The display text of a 16-bit shortcut code: "Shift+", "Ctrl+", "Alt+",
// then the key ("Num 0" to "Num 9", "Enter", "F13").
std::string HotKeyCodeToText(uint16_t code);
// The shortcut code of a key text; 0 for "Esc", "None" and unknown texts.
uint16_t HotKeyTextToCode(const std::string& text);
// A key's caption on a button: "None" for 0, the keypad digits without
// "Num", cut to `maxLength` characters.
std::string HotKeyCaption(uint16_t code, int32_t maxLength);

// The ten order hot keys, in the order the keystroke capture checks them:
// delete buy, sell, all; follow bid, sell, buy, ask; quick close; delete
// last; reverse.
constexpr int32_t kOrderHotKeyCount = 10;
// The capture index of an edit that stands for no order hot key.
constexpr int32_t kNoOrderHotKey = -1;

// The shortcut codes a keystroke capture refuses: the order hot keys as their
// dialog last showed them, with the captures it accepted since.
class THotKeyInUse {
  public:
    void Set(int32_t index, uint16_t shortcut);
    uint16_t At(int32_t index) const { return codes_.at(static_cast<size_t>(index)); }
    // A whole shortcut code (modifiers included) held by an entry.
    bool Holds(uint16_t shortcut) const;

  private:
    std::array<uint16_t, kOrderHotKeyCount> codes_{};
};

// One keystroke for a hot-key edit: `keyCode` the key alone, `shortcut` the
// key with its modifier bits. Refused (text untouched) when the shortcut is
// in use; otherwise the edit's text: "Ctrl+", "Shift+", "Alt+" and the
// key's name, a modifier key bare, Enter "None", the Windows and menu keys
// by name alone. An accepted key becomes entry `index` of `inUse`; an index
// outside the ten order keys (a capture for the hot-key table) writes none.
enum class THotKeyCapture { Taken, InUse };
THotKeyCapture CaptureHotKey(uint16_t keyCode, uint16_t shortcut, int32_t index, THotKeyInUse& inUse,
                             std::string& text);
