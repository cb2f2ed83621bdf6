/*
 * Moves one ticket tab between its item in memory and a tree of settings sections, driven by
 * tables that pair a stored name with a member's offset, size and kind. Saving and loading walk
 * the same tables, so an entry changed there changes both directions at once. The tab's own
 * section holds the product code and DecInPrice, and the slots and the open/close page lie in
 * sections below it. The product code decides how far either direction goes: when it is not a real
 * product, saving stops after the code and loading returns false. The placing of the ticket in
 * single-window mode is separate arithmetic.
 */
#include "orders/Newordersettings.h"

#include "base/registry/Reginifile.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The tab name is cut at 900 bytes so that the page and number still fit the buffer instead of
// being truncated away, which would make slots share a section. Tab "Desk\0", page "Normal" and k
// 3 give "Desk\0\Normal\3".
std::string StoredSlotSection(const std::string& tab, const char* page, int32_t k)
{
    char name[1000];
    std::snprintf(name, sizeof name, "%.900s\\%s\\%d", tab.c_str(), page, k);
    return name;
}

// The length is bounded by the array, because a text that fills its field has no terminating zero
// to stop at.
template <size_t N> std::string StoredFieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// A text cut to its field, the rest zero; a full field is not terminated.
template <size_t N> void SetStoredField(char (&field)[N], std::string_view text)
{
    // Clearing first ends a shorter text with a zero and leaves no bytes of an earlier, longer one
    // behind it.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// One stored value of a slot: its name, where it lies in the slot and how it
// is stored. Values not read come back 0 (or empty).
struct TStoredField {
    // The kind decides both the settings call and how many bytes are touched: four for Int32, one
    // for Int8 and Bool, up to `size` for Text.
    enum class Kind : uint8_t { Int32, Int8, Bool, Text };
    const char* name;
    Kind kind;
    // In bytes from the start of the slot. The save and load functions take the slot as a void
    // pointer, so nothing but the caller keeps a table together with the type it was built from.
    size_t offset;
    size_t size;
    // False for a value that is written but skipped on loading.
    bool read;
    // Used for the two integer kinds alone: a missing Bool loads as false and a missing Text as
    // empty, whatever stands here.
    int32_t def;
};

using TStoredKind = TStoredField::Kind;
// Offset and size come from the same member, so they cannot disagree. The stored name is
// independent of the member's name (Name is kept under "Mame"), and changing it would leave values
// already stored under the old name unread.
#define QM_STORED(T, name, member, kind, read, def)                                                          \
    {                                                                                                        \
        name, kind, offsetof(T, member), sizeof(T::member), read, def                                        \
    }

// In writing order.
constexpr TStoredField kNormalFields[] = {
    QM_STORED(TNormalPageSlot, "Mame", Name, TStoredKind::Text, true, 0),
    QM_STORED(TNormalPageSlot, "NormalBid", NormalBid, TStoredKind::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "Price", Price, TStoredKind::Int32, false, 0),
    QM_STORED(TNormalPageSlot, "Qty", Qty, TStoredKind::Int32, false, 0),
    QM_STORED(TNormalPageSlot, "StopPrice", StopPrice, TStoredKind::Int32, true, 0),
    QM_STORED(TNormalPageSlot, "ValidType", ValidType, TStoredKind::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "StopType", StopType, TStoredKind::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "Active", Active, TStoredKind::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "Auction", Auction, TStoredKind::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "StopOrder", StopOrder, TStoredKind::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "QtyMode", QtyMode, TStoredKind::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "QtyType", QtyType, TStoredKind::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "QtyStr", QtyStr, TStoredKind::Text, true, 0),
    QM_STORED(TNormalPageSlot, "LockQty", LockQty, TStoredKind::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "LockType", LockType, TStoredKind::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "Reference", Reference, TStoredKind::Text, true, 0),
    QM_STORED(TNormalPageSlot, "SpecTime", SpecTime, TStoredKind::Int32, true, 0),
};
// Qty1 is the one entry here that does not come back. The ticks and the two int8 values do.
constexpr TStoredField kMarketFields[] = {
    QM_STORED(TMarketPageSlot, "Mame", Name, TStoredKind::Text, true, 0),
    QM_STORED(TMarketPageSlot, "MarketBid", MarketBid, TStoredKind::Int8, true, 0),
    QM_STORED(TMarketPageSlot, "HitTick", HitTick, TStoredKind::Int32, true, 0),
    QM_STORED(TMarketPageSlot, "JoinTick", JoinTick, TStoredKind::Int32, true, 0),
    QM_STORED(TMarketPageSlot, "Qty1", Qty1, TStoredKind::Int32, false, 0),
    QM_STORED(TMarketPageSlot, "ValidTypeMarket", ValidTypeMarket, TStoredKind::Int8, true, 0),
};
// StopMode and BuySellSelect have defaults other than 0, so a section without them loads as 1 and
// -1, not as the zero the field is cleared to.
constexpr TStoredField kStopFields[] = {
    QM_STORED(TStopPageSlot, "Mame", Name, TStoredKind::Text, true, 0),
    QM_STORED(TStopPageSlot, "StopBid", StopBid, TStoredKind::Int8, true, 0),
    QM_STORED(TStopPageSlot, "StopLevel", StopLevel, TStoredKind::Int32, true, 0),
    QM_STORED(TStopPageSlot, "StopTol", StopTol, TStoredKind::Int32, true, 0),
    QM_STORED(TStopPageSlot, "Qty2", Qty2, TStoredKind::Int32, false, 0),
    QM_STORED(TStopPageSlot, "TrailStop", TrailStop, TStoredKind::Bool, true, 0),
    QM_STORED(TStopPageSlot, "TrailStep", TrailStep, TStoredKind::Int32, true, 0),
    QM_STORED(TStopPageSlot, "StopMode", StopMode, TStoredKind::Int8, true, 1),
    QM_STORED(TStopPageSlot, "BuySellSelect", BuySellSelect, TStoredKind::Int8, true, -1),
    QM_STORED(TStopPageSlot, "StopMarket", StopMarket, TStoredKind::Int8, true, 0),
    QM_STORED(TStopPageSlot, "ValidType", ValidType, TStoredKind::Int8, true, 0),
};
// OcoMode and BuySellSelect take the same defaults, 1 and -1, as their counterparts on the stop
// page.
constexpr TStoredField kOcoFields[] = {
    QM_STORED(TOcoPageSlot, "Mame", Name, TStoredKind::Text, true, 0),
    QM_STORED(TOcoPageSlot, "OcoBid", OcoBid, TStoredKind::Int8, true, 0),
    QM_STORED(TOcoPageSlot, "ProfitLevel", ProfitLevel, TStoredKind::Int32, true, 0),
    QM_STORED(TOcoPageSlot, "LossLevel", LossLevel, TStoredKind::Int32, true, 0),
    QM_STORED(TOcoPageSlot, "LossTol", LossTol, TStoredKind::Int32, true, 0),
    QM_STORED(TOcoPageSlot, "Qty3", Qty3, TStoredKind::Int32, false, 0),
    QM_STORED(TOcoPageSlot, "OcoMode", OcoMode, TStoredKind::Int8, true, 1),
    QM_STORED(TOcoPageSlot, "BuySellSelect", BuySellSelect, TStoredKind::Int8, true, -1),
};
// These offsets are into the single open/close page of an item, not into an array of slots, and
// there is no name entry.
constexpr TStoredField kOpenCloseFields[] = {
    QM_STORED(TOpenClosePage, "OpenPrice", OpenPrice, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "Profit1", Profit1, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "Loss1", Loss1, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "LossTol1", LossTol1, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "Qty5", Qty5, TStoredKind::Int32, false, 0),
    QM_STORED(TOpenClosePage, "OpenCloseBid", OpenCloseBid, TStoredKind::Int8, true, 0),
    QM_STORED(TOpenClosePage, "ChkOpenPriceMarketTol", ChkOpenPriceMarketTol, TStoredKind::Bool, true, 0),
    QM_STORED(TOpenClosePage, "OpenPriceMarketTol", OpenPriceMarketTol, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "OpenCloseCondType", OpenCloseCondType, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "ChkStopOrder", ChkStopOrder, TStoredKind::Bool, true, 0),
    QM_STORED(TOpenClosePage, "StopType1", StopType1, TStoredKind::Int8, true, 0),
    QM_STORED(TOpenClosePage, "StopPrice1", StopPrice1, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "ChkSchedTime", ChkSchedTime, TStoredKind::Bool, true, 0),
    QM_STORED(TOpenClosePage, "SchedDateTime", SchedDateTime, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "StopLoss", StopLoss, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "StopLossTol", StopLossTol, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "StopTrailStep", StopTrailStep, TStoredKind::Int32, true, 0),
    QM_STORED(TOpenClosePage, "ChkTrailStep", ChkTrailStep, TStoredKind::Bool, true, 0),
};
#undef QM_STORED

// Evaluated while compiling. Text entries pass with any size, since their copies are bounded by
// `size` at run time.
template <size_t N> constexpr bool FieldsFitTheirKinds(const TStoredField (&fields)[N])
{
    for (const TStoredField& f : fields)
        if ((f.kind == TStoredKind::Int32 && f.size != 4) ||
            ((f.kind == TStoredKind::Int8 || f.kind == TStoredKind::Bool) && f.size != 1))
            return false;
    return true;
}
// Loading an Int32 copies four bytes whatever the member's size, so a narrower member would have
// its neighbours overwritten. A member whose type changes without its table entry stops the build
// here.
static_assert(FieldsFitTheirKinds(kNormalFields) && FieldsFitTheirKinds(kMarketFields) &&
              FieldsFitTheirKinds(kStopFields) && FieldsFitTheirKinds(kOcoFields) &&
              FieldsFitTheirKinds(kOpenCloseFields));

// Integers are written sign-extended: an int8 of -1 stays -1, a side byte
// 'B' is 66.
template <size_t N>
void SaveStoredFields(TRegIniFile& file, const std::string& section, const void* slot,
                      const TStoredField (&fields)[N])
{
    // A char pointer makes the table's offsets count in bytes.
    const auto* base = static_cast<const char*>(slot);
    for (const TStoredField& f : fields) {
        const char* at = base + f.offset;
        switch (f.kind) {
        case TStoredKind::Int32: {
            int32_t value = 0;
            // Copied rather than read through a cast pointer, which keeps clear of the alignment
            // and aliasing rules.
            std::memcpy(&value, at, sizeof value);
            file.WriteInteger(section, f.name, value);
            break;
        }
        case TStoredKind::Int8:
            // The cast through int8_t matters where plain char is unsigned: the byte 0xFF is then
            // still written as -1 and not as 255.
            file.WriteInteger(section, f.name, static_cast<int8_t>(*at));
            break;
        case TStoredKind::Bool:
            file.WriteBool(section, f.name, *at != 0);
            break;
        case TStoredKind::Text:
            // Bounded by the field's size for a text that fills it completely.
            file.WriteString(section, f.name, std::string(at, strnlen(at, f.size)));
            break;
        }
    }
}

// Texts are cut to their fields; a full field is not terminated.
template <size_t N>
void LoadStoredFields(const TRegIniFile& file, const std::string& section, void* slot,
                      const TStoredField (&fields)[N])
{
    auto* base = static_cast<char*>(slot);
    for (const TStoredField& f : fields) {
        char* at = base + f.offset;
        // This has to come before the test of `read`: it is what makes a skipped value 0, and what
        // ends a text shorter than its field.
        std::memset(at, 0, f.size);
        if (!f.read)
            continue;
        switch (f.kind) {
        case TStoredKind::Int32: {
            const int32_t value = file.ReadInteger(section, f.name, f.def);
            std::memcpy(at, &value, sizeof value);
            break;
        }
        // The integer is narrowed to one byte without a range check: 68 comes back as 'D', while a
        // stored 300 would come back as 44.
        case TStoredKind::Int8:
            *at = static_cast<char>(file.ReadInteger(section, f.name, f.def));
            break;
        case TStoredKind::Bool:
            *at = file.ReadBool(section, f.name, false) ? 1 : 0;
            break;
        case TStoredKind::Text: {
            // The copy is cut at the field's size, so an overlong stored text cannot run into the
            // next member.
            const std::string text = file.ReadString(section, f.name, "");
            std::memcpy(at, text.data(), std::min(text.size(), f.size));
            break;
        }
        }
    }
}

// The quantity keys' defaults of normal slots 0 to 10.
constexpr int8_t kStoredQtyTypeDefaults[kNormalSlots] = {0, 0, 1, 1, 1, 1, 0, 2, 2, 2, 2};
// Read together with the type defaults at the same index: slot 2 is type 1 with "5", slot 7 is
// type 2 with "5". Both arrays must keep the order of the slots.
constexpr const char* kStoredQtyStrDefaults[kNormalSlots] = {"",  "1", "5",  "10", "50", "100",
                                                             "0", "5", "10", "50", "100"};

// `k` indexes the default arrays unchecked, so it must lie from 0 to kNormalSlots - 1.
void LoadNormalSlot(const TRegIniFile& file, const std::string& section, int32_t k, TNormalPageSlot& s)
{
    LoadStoredFields(file, section, &s, kNormalFields);
    // These two defaults depend on the slot, which one table entry shared by all slots cannot
    // express. Asking whether the value exists, instead of comparing with 0, keeps a stored 0 as
    // it is.
    if (!file.ValueExists(section, "QtyType"))
        s.QtyType = kStoredQtyTypeDefaults[k];
    if (!file.ValueExists(section, "QtyStr"))
        SetStoredField(s.QtyStr, kStoredQtyStrDefaults[k]);
}

} // namespace

std::string TicketTabSection(const std::string& section, int32_t index)
{
    // The cut name, a backslash, at most 11 characters of number and the terminator need 913
    // bytes, so the index is never truncated.
    char name[1000];
    std::snprintf(name, sizeof name, "%.900s\\%d", section.c_str(), index);
    return name;
}

void SaveTicketItem(TRegIniFile& file, const std::string& tabSection, const TNewOrderItem& item)
{
    // Written before the product is tested, so that a placeholder tab still records its code.
    file.WriteString(tabSection, "ProdCode", StoredFieldText(item.ProdCode));
    if (!IsRealProduct(item.ProdCode))
        return;
    file.WriteInteger(tabSection, "DecInPrice", item.DecInPrice);
    for (int32_t k = 0; k < kNormalSlots; ++k)
        SaveStoredFields(file, StoredSlotSection(tabSection, "Normal", k), &item.Normal[k], kNormalFields);
    // Of these three pages slot 0 alone is stored; other slots are not touched by saving.
    SaveStoredFields(file, StoredSlotSection(tabSection, "Market", 0), &item.Market[0], kMarketFields);
    SaveStoredFields(file, StoredSlotSection(tabSection, "Stop", 0), &item.Stop[0], kStopFields);
    SaveStoredFields(file, StoredSlotSection(tabSection, "Oco", 0), &item.Oco[0], kOcoFields);
    // Cut at the same 900 characters as the slot sections, so that a very long tab name gives one
    // common parent for all of them.
    SaveStoredFields(file, tabSection.substr(0, 900) + "\\OpenClose", &item.OpenClose, kOpenCloseFields);
}

bool LoadTicketItem(const TRegIniFile& file, const std::string& tabSection, TNewOrderItem& item)
{
    // The item is reset before anything is read, so after a false return it holds no more than the
    // product code found in the section.
    item = TNewOrderItem{};
    SetStoredField(item.ProdCode, file.ReadString(tabSection, "ProdCode", ""));
    if (item.ProdCode[0] == 0 || !IsRealProduct(item.ProdCode))
        return false;
    item.DecInPrice = static_cast<int8_t>(file.ReadInteger(tabSection, "DecInPrice", 0));
    // `k` goes in twice, once to name the section and once to choose the slot's quantity defaults.
    for (int32_t k = 0; k < kNormalSlots; ++k)
        LoadNormalSlot(file, StoredSlotSection(tabSection, "Normal", k), k, item.Normal[k]);
    LoadStoredFields(file, StoredSlotSection(tabSection, "Market", 0), &item.Market[0], kMarketFields);
    LoadStoredFields(file, StoredSlotSection(tabSection, "Stop", 0), &item.Stop[0], kStopFields);
    LoadStoredFields(file, StoredSlotSection(tabSection, "Oco", 0), &item.Oco[0], kOcoFields);
    LoadStoredFields(file, tabSection.substr(0, 900) + "\\OpenClose", &item.OpenClose, kOpenCloseFields);
    return true;
}

// A client area of 1200 by 900 and a ticket 400 wide give left 760 and top 460. Nothing is
// clamped: a client height of 400 gives a top of -40.
TTicketPlace SingleWindowTicketPlace(int32_t clientWidth, int32_t clientHeight, int32_t ticketWidth)
{
    constexpr int32_t kSingleLowerAreaHeight = 380;
    constexpr int32_t kSingleTicketTopGap = 60;
    constexpr int32_t kSingleTicketRightGap = 40;
    return {clientWidth - ticketWidth - kSingleTicketRightGap,
            clientHeight - kSingleLowerAreaHeight - kSingleTicketTopGap};
}
