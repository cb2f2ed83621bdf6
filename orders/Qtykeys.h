// The ten user-defined quantity keys of an order form (buttons A to J): each
// sets the form's quantity, adds to it or subtracts from it, counting its
// number as units, as an amount of money at the form's price, or as board
// lots. The keys live with the owning form's desktop settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TRegIniFile;

// One key, as the settings store it.
struct TQtyFuncKey {
    int8_t QtyMode;   // 0 units, 1 money value, 2 board lots
    int8_t QtyType;   // 0 set, 1 add, 2 subtract; anything else does nothing
    char QtyStr[20];  // digits with at most one K or M (either case)
    char QtyName[30]; // the button's caption
};
static_assert(sizeof(TQtyFuncKey) == 52);

enum : int8_t { kQtyModeUnits = 0, kQtyModeValue = 1, kQtyModeLots = 2 };
enum : int8_t { kQtyTypeSet = 0, kQtyTypeAdd = 1, kQtyTypeSubtract = 2 };

constexpr int32_t kQtyKeyCount = 10;
// No quantity a key makes goes beyond what the order checks accept.
constexpr int64_t kMaxKeyQty = 999'999'999;

// The number of a key's text: "5K" 5000, "2m" 2000000, "K" 1000, "M5"
// 1000000, "1.5K" 1 (the digits end at the point); held to +-kMaxKeyQty.
int64_t ParseQtyValue(std::string_view text);

// The caption a key gets when it is edited: "+"/"-" for add and subtract,
// then "$" for a money key and "*" for a lot key; 29 characters at most.
std::string QtyKeyCaption(int8_t mode, int8_t type, std::string_view text);

// The quantity text after one key, for the product `code` at the form's
// price text; nullopt leaves the quantity as it is (a key that does nothing,
// or a money key whose product has no positive contract size).
std::optional<std::string> ApplyQtyFuncKey(const TQtyFuncKey& key, const char* code,
                                           const std::string& priceText, const std::string& qtyText);

class TUserDefinedQty {
  public:
    // The default keys: A sets 1, B to E add 5, 10, 50, 100, F sets 0, G to
    // J subtract 5, 10, 50, 100; no key selected.
    TUserDefinedQty();

    // Selects key 0 to 9; any other index selects none. Returns the index.
    int32_t SelectKey(int32_t index);
    int32_t Selected() const { return selected_; }
    const TQtyFuncKey& Key(int32_t index) const { return keys_.at(static_cast<size_t>(index)); }

    // The form's quantity text after the selected key, for the product
    // `code` at the form's price text; nullopt leaves the quantity as it is
    // (no key selected, a key that does nothing, or a money key whose
    // product has no contract size).
    std::optional<std::string> ApplyKey(const char* code, const std::string& priceText,
                                        const std::string& qtyText) const;

    // What the key dialog confirmed for the selected key: mode, type and
    // number text (19 characters kept); the caption is rebuilt. False with
    // no key selected.
    bool SetSelectedKey(int8_t mode, int8_t type, std::string_view text);

    // The ten keys under "<section>\QtyFuncKeys\<n>"; missing values read
    // as the defaults, over-long texts are cut to their fields.
    void SaveSettings(TRegIniFile& file, std::string_view section) const;
    void LoadSettings(const TRegIniFile& file, std::string_view section);

  private:
    std::array<TQtyFuncKey, kQtyKeyCount> keys_{};
    int32_t selected_ = -1;
};
