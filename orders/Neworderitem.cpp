/*
 * Builds the ticket's tab records and turns a key number into a slot inside them.
 * CreateTicketItems fills its list with one fresh item per tab from MakeDefaultItem, which gets
 * its captions from MakeQtyKeyName. When a product replaces a tab's key, MakeReplacedItem starts
 * from zeros and carries over just the quantity keys. Nothing here keeps state between calls.
 */
#include "orders/Neworderitem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct TQtyPreset {
    int8_t type;
    const char* amount;
};
// Keys A to J of a fresh tab.
constexpr TQtyPreset kQtyPresets[10] = {{0, "1"}, {1, "5"}, {1, "10"}, {1, "50"}, {1, "100"},
                                        {0, "0"}, {2, "5"}, {2, "10"}, {2, "50"}, {2, "100"}};

} // namespace

void MakeQtyKeyName(int8_t qtyType, const char* qtyStr, char (&name)[30])
{
    const char* format = qtyType == 1 ? "+%.20s" : qtyType == 2 ? "-%.20s" : "%.20s";
    char text[32] = {};
    // The precision stops reading after 20 characters, so a quantity field filled to its end is
    // not overrun. With the sign that makes at most 21, which leaves name zero-terminated.
    std::snprintf(text, sizeof text, format, qtyStr);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, std::min(std::strlen(text), sizeof name));
}

TNewOrderItem MakeDefaultItem(const char* key)
{
    TNewOrderItem item{};
    std::strncpy(item.ProdCode, key, sizeof item.ProdCode);
    for (int32_t k = 1; k <= 10; ++k) {
        TNormalPageSlot& slot = item.Normal[k];
        slot.QtyType = kQtyPresets[k - 1].type;
        std::strncpy(slot.QtyStr, kQtyPresets[k - 1].amount, sizeof slot.QtyStr - 1);
        MakeQtyKeyName(slot.QtyType, slot.QtyStr, slot.Name);
    }
    return item;
}

std::unique_ptr<TNewOrderEntryList> CreateTicketItems()
{
    auto items = std::make_unique<TNewOrderEntryList>(kTicketTabCount, 0);
    for (int32_t i = 0; i < kTicketTabCount; ++i) {
        const char key[2] = {static_cast<char>('1' + i), 0};
        items->AddRecord(MakeDefaultItem(key));
    }
    return items;
}

bool IsRealProduct(const char* key)
{
    return !(key[0] >= '0' && key[0] <= '9' && key[1] == 0);
}

TNewOrderItem MakeReplacedItem(const TNewOrderItem& old, const char* code)
{
    TNewOrderItem item{};
    std::strncpy(item.ProdCode, code, sizeof item.ProdCode);
    for (int32_t k = 1; k <= 10; ++k)
        item.Normal[k] = old.Normal[k];
    return item;
}

int32_t PageSlotIndex(int32_t k, int32_t page)
{
    if (k < 0 || k > 29)
        return -1;
    int32_t slot = k;
    // Market, stop and OCO keys are shifted to count from 1: 12 gives 1, 18 gives 3, 28 gives 6.
    // The gaps 11, 15, 22 and 29 stay as they are and fail every slot count below.
    if (k >= 12 && k <= 14)
        slot = k - 11;
    else if (k >= 16 && k <= 21)
        slot = k - 15;
    else if (k >= 23 && k <= 28)
        slot = k - 22;
    switch (page) {
    case kPageNormal:
        return slot < kNormalSlots ? slot : -1;
    case kPageMarket:
        return slot < kMarketSlots ? slot : -1;
    case kPageStop:
        return slot < kStopSlots ? slot : -1;
    case kPageOco:
        return slot < kOcoSlots ? slot : -1;
    case kPageOpenClose:
        return 0;
    default:
        return -1;
    }
}
