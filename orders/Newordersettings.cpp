#include "orders/Newordersettings.h"

#include "base/registry/Reginifile.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::string StoredSlotSection(const std::string& tab, const char* page, int32_t k)
{
    char name[1000];
    std::snprintf(name, sizeof name, "%.900s\\%s\\%d", tab.c_str(), page, k);
    return name;
}

template <size_t N> std::string StoredFieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// A text cut to its field, the rest zero; a full field is not terminated.
template <size_t N> void SetStoredField(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// One stored value of a slot: its name, where it lies in the slot and how it
// is stored. Values not read come back 0 (or empty).
struct TStoredField {
    enum class Kind : uint8_t { Int32, Int8, Bool, Text };
    const char* name;
    Kind kind;
    size_t offset;
    size_t size;
    bool read;
    int32_t def;
};

using K = TStoredField::Kind;
#define QM_STORED(T, name, member, kind, read, def)                                                          \
    {                                                                                                        \
        name, kind, offsetof(T, member), sizeof(T::member), read, def                                        \
    }

// In writing order.
constexpr TStoredField kNormalFields[] = {
    QM_STORED(TNormalPageSlot, "Mame", Name, K::Text, true, 0),
    QM_STORED(TNormalPageSlot, "NormalBid", NormalBid, K::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "Price", Price, K::Int32, false, 0),
    QM_STORED(TNormalPageSlot, "Qty", Qty, K::Int32, false, 0),
    QM_STORED(TNormalPageSlot, "StopPrice", StopPrice, K::Int32, true, 0),
    QM_STORED(TNormalPageSlot, "ValidType", ValidType, K::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "StopType", StopType, K::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "Active", Active, K::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "Auction", Auction, K::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "StopOrder", StopOrder, K::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "QtyMode", QtyMode, K::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "QtyType", QtyType, K::Int8, true, 0),
    QM_STORED(TNormalPageSlot, "QtyStr", QtyStr, K::Text, true, 0),
    QM_STORED(TNormalPageSlot, "LockQty", LockQty, K::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "LockType", LockType, K::Bool, true, 0),
    QM_STORED(TNormalPageSlot, "Reference", Reference, K::Text, true, 0),
    QM_STORED(TNormalPageSlot, "SpecTime", SpecTime, K::Int32, true, 0),
};
constexpr TStoredField kMarketFields[] = {
    QM_STORED(TMarketPageSlot, "Mame", Name, K::Text, true, 0),
    QM_STORED(TMarketPageSlot, "MarketBid", MarketBid, K::Int8, true, 0),
    QM_STORED(TMarketPageSlot, "HitTick", HitTick, K::Int32, true, 0),
    QM_STORED(TMarketPageSlot, "JoinTick", JoinTick, K::Int32, true, 0),
    QM_STORED(TMarketPageSlot, "Qty1", Qty1, K::Int32, false, 0),
    QM_STORED(TMarketPageSlot, "ValidTypeMarket", ValidTypeMarket, K::Int8, true, 0),
};
constexpr TStoredField kStopFields[] = {
    QM_STORED(TStopPageSlot, "Mame", Name, K::Text, true, 0),
    QM_STORED(TStopPageSlot, "StopBid", StopBid, K::Int8, true, 0),
    QM_STORED(TStopPageSlot, "StopLevel", StopLevel, K::Int32, true, 0),
    QM_STORED(TStopPageSlot, "StopTol", StopTol, K::Int32, true, 0),
    QM_STORED(TStopPageSlot, "Qty2", Qty2, K::Int32, false, 0),
    QM_STORED(TStopPageSlot, "TrailStop", TrailStop, K::Bool, true, 0),
    QM_STORED(TStopPageSlot, "TrailStep", TrailStep, K::Int32, true, 0),
    QM_STORED(TStopPageSlot, "StopMode", StopMode, K::Int8, true, 1),
    QM_STORED(TStopPageSlot, "BuySellSelect", BuySellSelect, K::Int8, true, -1),
    QM_STORED(TStopPageSlot, "StopMarket", StopMarket, K::Int8, true, 0),
    QM_STORED(TStopPageSlot, "ValidType", ValidType, K::Int8, true, 0),
};
constexpr TStoredField kOcoFields[] = {
    QM_STORED(TOcoPageSlot, "Mame", Name, K::Text, true, 0),
    QM_STORED(TOcoPageSlot, "OcoBid", OcoBid, K::Int8, true, 0),
    QM_STORED(TOcoPageSlot, "ProfitLevel", ProfitLevel, K::Int32, true, 0),
    QM_STORED(TOcoPageSlot, "LossLevel", LossLevel, K::Int32, true, 0),
    QM_STORED(TOcoPageSlot, "LossTol", LossTol, K::Int32, true, 0),
    QM_STORED(TOcoPageSlot, "Qty3", Qty3, K::Int32, false, 0),
    QM_STORED(TOcoPageSlot, "OcoMode", OcoMode, K::Int8, true, 1),
    QM_STORED(TOcoPageSlot, "BuySellSelect", BuySellSelect, K::Int8, true, -1),
};
constexpr TStoredField kOpenCloseFields[] = {
    QM_STORED(TOpenClosePage, "OpenPrice", OpenPrice, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "Profit1", Profit1, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "Loss1", Loss1, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "LossTol1", LossTol1, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "Qty5", Qty5, K::Int32, false, 0),
    QM_STORED(TOpenClosePage, "OpenCloseBid", OpenCloseBid, K::Int8, true, 0),
    QM_STORED(TOpenClosePage, "ChkOpenPriceMarketTol", ChkOpenPriceMarketTol, K::Bool, true, 0),
    QM_STORED(TOpenClosePage, "OpenPriceMarketTol", OpenPriceMarketTol, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "OpenCloseCondType", OpenCloseCondType, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "ChkStopOrder", ChkStopOrder, K::Bool, true, 0),
    QM_STORED(TOpenClosePage, "StopType1", StopType1, K::Int8, true, 0),
    QM_STORED(TOpenClosePage, "StopPrice1", StopPrice1, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "ChkSchedTime", ChkSchedTime, K::Bool, true, 0),
    QM_STORED(TOpenClosePage, "SchedDateTime", SchedDateTime, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "StopLoss", StopLoss, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "StopLossTol", StopLossTol, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "StopTrailStep", StopTrailStep, K::Int32, true, 0),
    QM_STORED(TOpenClosePage, "ChkTrailStep", ChkTrailStep, K::Bool, true, 0),
};
#undef QM_STORED

template <size_t N> constexpr bool FieldsFitTheirKinds(const TStoredField (&fields)[N])
{
    for (const TStoredField& f : fields)
        if ((f.kind == K::Int32 && f.size != 4) || ((f.kind == K::Int8 || f.kind == K::Bool) && f.size != 1))
            return false;
    return true;
}
static_assert(FieldsFitTheirKinds(kNormalFields) && FieldsFitTheirKinds(kMarketFields) &&
              FieldsFitTheirKinds(kStopFields) && FieldsFitTheirKinds(kOcoFields) &&
              FieldsFitTheirKinds(kOpenCloseFields));

// Integers are written sign-extended: an int8 of -1 stays -1, a side byte
// 'B' is 66.
template <size_t N>
void SaveStoredFields(TRegIniFile& file, const std::string& section, const void* slot,
                      const TStoredField (&fields)[N])
{
    const auto* base = static_cast<const char*>(slot);
    for (const TStoredField& f : fields) {
        const char* at = base + f.offset;
        switch (f.kind) {
        case K::Int32: {
            int32_t value = 0;
            std::memcpy(&value, at, sizeof value);
            file.WriteInteger(section, f.name, value);
            break;
        }
        case K::Int8:
            file.WriteInteger(section, f.name, static_cast<int8_t>(*at));
            break;
        case K::Bool:
            file.WriteBool(section, f.name, *at != 0);
            break;
        case K::Text:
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
        std::memset(at, 0, f.size);
        if (!f.read)
            continue;
        switch (f.kind) {
        case K::Int32: {
            const int32_t value = file.ReadInteger(section, f.name, f.def);
            std::memcpy(at, &value, sizeof value);
            break;
        }
        case K::Int8:
            *at = static_cast<char>(file.ReadInteger(section, f.name, f.def));
            break;
        case K::Bool:
            *at = file.ReadBool(section, f.name, false) ? 1 : 0;
            break;
        case K::Text: {
            const std::string text = file.ReadString(section, f.name, "");
            std::memcpy(at, text.data(), std::min(text.size(), f.size));
            break;
        }
        }
    }
}

// The quantity keys' defaults of normal slots 0 to 10.
constexpr int8_t kStoredQtyTypeDefaults[kNormalSlots] = {0, 0, 1, 1, 1, 1, 0, 2, 2, 2, 2};
constexpr const char* kStoredQtyStrDefaults[kNormalSlots] = {"",  "1", "5",  "10", "50", "100",
                                                             "0", "5", "10", "50", "100"};

void LoadNormalSlot(const TRegIniFile& file, const std::string& section, int32_t k, TNormalPageSlot& s)
{
    LoadStoredFields(file, section, &s, kNormalFields);
    if (!file.ValueExists(section, "QtyType"))
        s.QtyType = kStoredQtyTypeDefaults[k];
    if (!file.ValueExists(section, "QtyStr"))
        SetStoredField(s.QtyStr, kStoredQtyStrDefaults[k]);
}

} // namespace

std::string TicketTabSection(const std::string& section, int32_t index)
{
    char name[1000];
    std::snprintf(name, sizeof name, "%.900s\\%d", section.c_str(), index);
    return name;
}

void SaveTicketItem(TRegIniFile& file, const std::string& tabSection, const TNewOrderItem& item)
{
    file.WriteString(tabSection, "ProdCode", StoredFieldText(item.ProdCode));
    if (!IsRealProduct(item.ProdCode))
        return;
    file.WriteInteger(tabSection, "DecInPrice", item.DecInPrice);
    for (int32_t k = 0; k < kNormalSlots; ++k)
        SaveStoredFields(file, StoredSlotSection(tabSection, "Normal", k), &item.Normal[k], kNormalFields);
    SaveStoredFields(file, StoredSlotSection(tabSection, "Market", 0), &item.Market[0], kMarketFields);
    SaveStoredFields(file, StoredSlotSection(tabSection, "Stop", 0), &item.Stop[0], kStopFields);
    SaveStoredFields(file, StoredSlotSection(tabSection, "Oco", 0), &item.Oco[0], kOcoFields);
    SaveStoredFields(file, tabSection.substr(0, 900) + "\\OpenClose", &item.OpenClose, kOpenCloseFields);
}

bool LoadTicketItem(const TRegIniFile& file, const std::string& tabSection, TNewOrderItem& item)
{
    item = TNewOrderItem{};
    SetStoredField(item.ProdCode, file.ReadString(tabSection, "ProdCode", ""));
    if (item.ProdCode[0] == 0 || !IsRealProduct(item.ProdCode))
        return false;
    item.DecInPrice = static_cast<int8_t>(file.ReadInteger(tabSection, "DecInPrice", 0));
    for (int32_t k = 0; k < kNormalSlots; ++k)
        LoadNormalSlot(file, StoredSlotSection(tabSection, "Normal", k), k, item.Normal[k]);
    LoadStoredFields(file, StoredSlotSection(tabSection, "Market", 0), &item.Market[0], kMarketFields);
    LoadStoredFields(file, StoredSlotSection(tabSection, "Stop", 0), &item.Stop[0], kStopFields);
    LoadStoredFields(file, StoredSlotSection(tabSection, "Oco", 0), &item.Oco[0], kOcoFields);
    LoadStoredFields(file, tabSection.substr(0, 900) + "\\OpenClose", &item.OpenClose, kOpenCloseFields);
    return true;
}
