/*
 * Turns a press of a quantity key into the form's new quantity text, and keeps the ten keys and
 * their settings. ApplyQtyFuncKey is the centre: KeyAmount reads the key's number through
 * ParseQtyValue and converts money or lots to units, then the amount is set, added or subtracted
 * and written in the product's display unit. TUserDefinedQty holds the keys and the selection;
 * applying and editing both act on the selected key, so SelectKey comes first. Quantities are held
 * within limits at each stage, which keeps the integer sums from overflowing.
 */
#include "orders/Qtykeys.h"

#include "base/registry/Reginifile.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct TDefaultKey {
    int8_t type;
    const char* text;
};
// The position is the key's index, 0 for button A to 9 for J.
constexpr std::array<TDefaultKey, kQtyKeyCount> kDefaultKeys{{
    {kQtyTypeSet, "1"},
    {kQtyTypeAdd, "5"},
    {kQtyTypeAdd, "10"},
    {kQtyTypeAdd, "50"},
    {kQtyTypeAdd, "100"},
    {kQtyTypeSet, "0"},
    {kQtyTypeSubtract, "5"},
    {kQtyTypeSubtract, "10"},
    {kQtyTypeSubtract, "50"},
    {kQtyTypeSubtract, "100"},
}};

// Keeps at most N - 1 characters and zeroes the rest, so the field is terminated and holds nothing
// of a longer text it had before.
template <size_t N> void CopyText(char (&field)[N], std::string_view text)
{
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// A type other than add or subtract gets no sign.
std::string SignedText(int8_t type, std::string_view text)
{
    const char* sign = type == kQtyTypeAdd ? "+" : type == kQtyTypeSubtract ? "-" : "";
    return sign + std::string(text.substr(0, 50));
}

TQtyFuncKey DefaultKey(size_t index)
{
    TQtyFuncKey key{};
    key.QtyMode = kQtyModeUnits;
    key.QtyType = kDefaultKeys[index].type;
    CopyText(key.QtyStr, kDefaultKeys[index].text);
    CopyText(key.QtyName, SignedText(key.QtyType, kDefaultKeys[index].text));
    return key;
}

// The limits are tested before the cast, which would be undefined for a value too big for int64_t.
// The first test is negated so that NaN also ends there, at the lower limit.
int64_t Clamp(long double value)
{
    if (!(value > -kMaxKeyQty))
        return -kMaxKeyQty;
    return value < kMaxKeyQty ? static_cast<int64_t>(value) : kMaxKeyQty;
}

// For example "Desktop\Form1" and 7 give "Desktop\Form1\QtyFuncKeys\7". The section is cut at 900
// characters so that the key's own part still fits the buffer.
std::string KeySection(std::string_view section, size_t index)
{
    char name[1000];
    std::snprintf(name, sizeof name, "%.900s\\QtyFuncKeys\\%zu", std::string(section).c_str(), index);
    return name;
}

// The key's number turned into a quantity of units; nullopt when the
// product's figures give none (a money key without a contract size).
std::optional<int64_t> KeyAmount(const TQtyFuncKey& key, const TProduct* product,
                                 const std::string& priceText)
{
    const int64_t n = ParseQtyValue(key.QtyStr);
    if (key.QtyMode == kQtyModeValue) {
        // A 0 is an answer, unlike nullopt: a set key then makes the quantity 0, and an add or
        // subtract key leaves its value unchanged.
        if (product == nullptr)
            return 0;
        const int32_t price = PriceTextToInt(priceText, product->Decimals);
        // Also keeps the division below from meeting a zero price. It comes before the contract
        // size test, so without a price the result is 0 whatever the contract size.
        if (price <= 0)
            return 0;
        if (!(product->ContractSize > 0))
            return std::nullopt;
        // The price is an integer scaled by the product's decimals, so the money is scaled alike.
        // 10000 at "2.5" with 3 decimals is 10000 * 1000 / 2500 = 4000 units; 100000 at "9.5"
        // gives 10526.3, cut to 10526. Dividing by the contract size then drops a second
        // remainder.
        const long double units = std::trunc(n * Pow10(product->Decimals) / price);
        return Clamp(std::trunc(units / product->ContractSize));
    }
    // Two lots of 500 make 1000. The product is formed in long double and clamped before it
    // becomes an integer again.
    if (key.QtyMode == kQtyModeLots)
        return product == nullptr ? 0 : Clamp(static_cast<long double>(n) * product->LotSize);
    // Plain units need no product; a mode that is neither money nor lots is counted this way too.
    return n;
}

} // namespace

int64_t ParseQtyValue(std::string_view text)
{
    // Only the first letter counts and what follows it is ignored: "5K3" is split into "5" and K,
    // giving 5000.
    const size_t letter = text.find_first_of("KkMm");
    const std::string_view digits = text.substr(0, letter);
    const int64_t scale = letter == std::string_view::npos             ? 1
                          : text[letter] == 'K' || text[letter] == 'k' ? 1000
                                                                       : 1'000'000;
    if (letter == 0)
        return scale;
    // As the C library reads a number: blanks, a sign, then the digits; the
    // letter's zeros count only when the digits run up to it.
    size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i])))
        ++i;
    const bool negative = i < digits.size() && digits[i] == '-';
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+'))
        ++i;
    long double value = 0;
    // Stopping one above the limit keeps a long row of digits from growing without end, while
    // Clamp still sees that the limit was passed.
    for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i)
        value = std::min<long double>(value * 10 + (digits[i] - '0'), kMaxKeyQty + 1.0L);
    // In "1.5K" the loop stops at the point, short of the letter, so the 1 is not multiplied.
    if (i == digits.size())
        value *= scale;
    return Clamp(negative ? -value : value);
}

std::string QtyKeyCaption(int8_t mode, int8_t type, std::string_view text)
{
    std::string caption = SignedText(type, text);
    // The unit mark goes in front of the sign: a money key that adds 10000 reads "$+10000".
    if (mode == kQtyModeValue)
        caption = "$" + caption.substr(0, 50);
    else if (mode == kQtyModeLots)
        caption = "*" + caption.substr(0, 50);
    return caption.substr(0, sizeof(TQtyFuncKey::QtyName) - 1);
}

TUserDefinedQty::TUserDefinedQty()
{
    for (size_t i = 0; i < keys_.size(); ++i)
        keys_[i] = DefaultKey(i);
}

int32_t TUserDefinedQty::SelectKey(int32_t index)
{
    // Stores -1 for an index out of range, so ApplyKey and SetSelectedKey need only test for a
    // negative selection before they index the keys.
    selected_ = index >= 0 && index < kQtyKeyCount ? index : -1;
    return index;
}

std::optional<std::string> TUserDefinedQty::ApplyKey(const char* code, const std::string& priceText,
                                                     const std::string& qtyText) const
{
    if (selected_ < 0)
        return std::nullopt;
    return ApplyQtyFuncKey(Key(selected_), code, priceText, qtyText);
}

// A set key ignores `qtyText`; the other two start from it. The result is held to 0 and above, so
// subtracting 5 from "3" gives "0".
std::optional<std::string> ApplyQtyFuncKey(const TQtyFuncKey& key, const char* code,
                                           const std::string& priceText, const std::string& qtyText)
{
    if (key.QtyType != kQtyTypeSet && key.QtyType != kQtyTypeAdd && key.QtyType != kQtyTypeSubtract)
        return std::nullopt;
    char field[kCodeSize];
    qm::CopyCode(field, code);
    const TProduct* product = FindProduct(field);
    const std::optional<int64_t> amount = KeyAmount(key, product, priceText);
    if (!amount)
        return std::nullopt;
    // The form shows quantities in multiples of this figure. At 1000 a text of "2" stands for 2000
    // units, and adding 5000 gives 7000, shown as "7".
    const double scale = GetTradeClassMultiplierByCode(field);
    int64_t qty = *amount;
    if (key.QtyType != kQtyTypeSet) {
        // Clamped before the sum, so a negative or oversized text cannot carry the addition out of
        // range.
        const int64_t current = std::clamp<int64_t>(ScaledQtyTextToInt64(qtyText, scale), 0, kMaxKeyQty);
        qty = key.QtyType == kQtyTypeAdd ? current + *amount : current - *amount;
    }
    return ScaledQtyStr(std::clamp<int64_t>(qty, 0, kMaxKeyQty), scale);
}

bool TUserDefinedQty::SetSelectedKey(int8_t mode, int8_t type, std::string_view text)
{
    if (selected_ < 0)
        return false;
    TQtyFuncKey& key = keys_[static_cast<size_t>(selected_)];
    key.QtyMode = mode;
    key.QtyType = type;
    CopyText(key.QtyStr, text);
    // Built from the stored field and not from `text`, so the caption shows the number as it was
    // cut.
    CopyText(key.QtyName, QtyKeyCaption(mode, type, key.QtyStr));
    return true;
}

// The selection is not stored.
void TUserDefinedQty::SaveSettings(TRegIniFile& file, std::string_view section) const
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        const std::string name = KeySection(section, i);
        file.WriteInteger(name, "QtyMode", keys_[i].QtyMode);
        file.WriteInteger(name, "QtyType", keys_[i].QtyType);
        file.WriteString(name, "QtyStr", keys_[i].QtyStr);
        file.WriteString(name, "QtyName", keys_[i].QtyName);
    }
}

void TUserDefinedQty::LoadSettings(const TRegIniFile& file, std::string_view section)
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        const std::string name = KeySection(section, i);
        // Each value falls back by itself to the default of this very key, so a section with only
        // some values mixes stored and default ones. The caption is read as stored, not rebuilt
        // from the other three.
        const TQtyFuncKey def = DefaultKey(i);
        TQtyFuncKey& key = keys_[i];
        key.QtyMode = static_cast<int8_t>(file.ReadInteger(name, "QtyMode", def.QtyMode));
        key.QtyType = static_cast<int8_t>(file.ReadInteger(name, "QtyType", def.QtyType));
        CopyText(key.QtyStr, file.ReadString(name, "QtyStr", def.QtyStr));
        CopyText(key.QtyName, file.ReadString(name, "QtyName", def.QtyName));
    }
}
