/*
 * Holds the stored orders in one list and moves them to and from the settings, one subkey per
 * record and one named value per field. Loading marks the list with the current settings user, and
 * saving writes only while that mark still equals the current user. Separately from the list, the
 * store notes each price subscription it takes, so releasing gives back those and no others.
 * StoreOrderInit has to come first: without a list, loading, saving and adding have no effect.
 */
#include "strategy/Storeorderdefine.h"

#include "core/Commonio.h"
#include "core/Regini.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kSection = "StoreOrder";

// Record 0 is kept under StoreOrder\0. The longest index still fits the buffer: 11 characters of
// prefix, up to 11 of number and the terminator.
std::string OrderKey(int32_t index)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s\\%d", kSection, static_cast<int>(index));
    return key;
}

// A one-character value holds the byte itself; a zero byte is "".
std::string ByteText(char value)
{
    return value == 0 ? std::string() : std::string(1, value);
}

// Reverses ByteText: an empty or missing value becomes the zero byte again.
char FirstByte(const std::string& text)
{
    return text.empty() ? 0 : text[0];
}

// A field with all 16 characters in use has no terminator, so the length is bounded by the field.
std::string FieldText(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

// Clearing first leaves zeros behind a shorter text, so a loaded field equals the saved one byte
// for byte. A longer text is cut at 16 with no terminator added.
void CopyStoredText(char (&field)[16], const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

// The integer values in the order they are written.
struct IntValue {
    // One of the two member pointers is set and the other null: own for a field of the stored
    // order, order for a field of the ticket inside it. The name is the key in the settings, so
    // after a renaming existing values would read as 0.
    const char* name;
    int32_t TStoreOrder::*own;
    int32_t TAccOrder::*order;
};
constexpr std::array<IntValue, 12> kIntValues{{
    {"StoredOrderNo", &TStoreOrder::StoredOrderNo, nullptr},
    {"Price", nullptr, &TAccOrder::Price},
    {"PriceOffset", &TStoreOrder::PriceOffset, nullptr},
    {"StopPrice", nullptr, &TAccOrder::StopPrice},
    {"StopPriceOffset", &TStoreOrder::StopPriceOffset, nullptr},
    {"Qty", nullptr, &TAccOrder::Qty},
    {"SpecTime", nullptr, &TAccOrder::SpecTime},
    {"UpLevel", nullptr, &TAccOrder::UpLevel},
    {"UpPrice", nullptr, &TAccOrder::UpPrice},
    {"DownLevel", nullptr, &TAccOrder::DownLevel},
    {"DownPrice", nullptr, &TAccOrder::DownPrice},
    {"SchedTime", nullptr, &TAccOrder::SchedTime},
}};

// For "Price" own is null, so the result is rec.Order.Price. Writing and reading both go through
// this reference and cannot disagree about the field.
int32_t& IntField(TStoreOrder& rec, const IntValue& value)
{
    return value.own != nullptr ? rec.*value.own : rec.Order.*value.order;
}

struct ByteValue {
    const char* name;
    char TAccOrder::*field;
};
constexpr std::array<ByteValue, 5> kByteValues{{
    {"BuySell", &TAccOrder::BuySell},
    {"CondType", &TAccOrder::CondType},
    {"OrderType", &TAccOrder::OrderType},
    {"ValidType", &TAccOrder::ValidType},
    {"StopType", &TAccOrder::StopType},
}};

// The record is taken by value because IntField needs one it may modify.
void WriteRecord(TRegIniFile& ini, const std::string& key, TStoreOrder rec)
{
    for (const IntValue& value : kIntValues)
        ini.WriteInteger(key, value.name, IntField(rec, value));
    ini.WriteString(key, "ProdCode", FieldText(rec.Order.ProdCode));
    ini.WriteString(key, "Ref", FieldText(rec.Order.Ref));
    for (const ByteValue& value : kByteValues)
        ini.WriteString(key, value.name, ByteText(rec.Order.*value.field));
    ini.WriteBool(key, "Active", rec.Active != 0);
    // Stored as the byte itself, not as a digit: 2 decimals become the character with code 2.
    ini.WriteString(key, "DecInPrice", ByteText(static_cast<char>(rec.Order.DecInPrice)));
    ini.WriteString(key, "ShortCut", ByteText(rec.ShortCut));
    ini.WriteInteger(key, "PriceFollow", static_cast<int32_t>(rec.PriceFollow));
    ini.WriteInteger(key, "TickSize", rec.TickSize);
}

TStoreOrder ReadRecord(const TRegIniFile& ini, const std::string& key)
{
    // Starts from zeros, so whatever is not stored, such as Reserved, is zero after loading.
    TStoreOrder rec{};
    for (const IntValue& value : kIntValues)
        IntField(rec, value) = ini.ReadInteger(key, value.name, 0);
    CopyStoredText(rec.Order.ProdCode, ini.ReadString(key, "ProdCode", ""));
    CopyStoredText(rec.Order.Ref, ini.ReadString(key, "Ref", ""));
    for (const ByteValue& value : kByteValues)
        rec.Order.*value.field = FirstByte(ini.ReadString(key, value.name, ""));
    rec.Active = ini.ReadBool(key, "Active", false) ? 1 : 0;
    rec.Order.DecInPrice = static_cast<uint8_t>(FirstByte(ini.ReadString(key, "DecInPrice", "")));
    rec.ShortCut = FirstByte(ini.ReadString(key, "ShortCut", ""));
    rec.PriceFollow = static_cast<uint32_t>(ini.ReadInteger(key, "PriceFollow", 0));
    rec.TickSize = ini.ReadInteger(key, "TickSize", 0);
    return rec;
}

} // namespace

TStoreOrderStore::~TStoreOrderStore()
{
    ReleaseStoreOrders();
}

void TStoreOrderStore::Subscribe(const char* code)
{
    // Copies a full kCodeSize bytes, so code must point to a whole product field, not to a shorter
    // string. The text passed on has one byte more, which terminates a code that fills its field.
    std::array<char, kCodeSize> held{};
    std::memcpy(held.data(), code, kCodeSize);
    char text[kCodeSize + 1] = {};
    std::memcpy(text, held.data(), kCodeSize);
    SubscribePrice(text, kPriceKindFull);
    subscribed_.push_back(held);
}

void TStoreOrderStore::StoreOrderInit()
{
    list_ = std::make_unique<TStoreOrderList>(kStoreOrderCapacity, 0);
}

void TStoreOrderStore::StoreOrderFree()
{
    ReleaseStoreOrders();
    list_.reset();
}

void TStoreOrderStore::ClearStoreOrders()
{
    ReleaseStoreOrders();
    // Without an owner a later save is skipped; otherwise the emptied list would overwrite the
    // user's stored orders.
    owner_.clear();
    if (TStoreOrderList* list = StoreOrderList())
        list->Clear();
}

void TStoreOrderStore::LoadStoreOrders()
{
    TStoreOrderList* list = StoreOrderList();
    TRegIniPtr ini = OpenUserIni();
    if (list == nullptr || !ini)
        return;
    if (owner_ != GetRegUser())
        ClearStoreOrders(); // another user's list never mixes with this one's
    // Set before the section is looked for, so a user with nothing stored yet can still save a
    // first list.
    owner_ = GetRegUser();
    if (!ini->SectionExists(kSection))
        return;
    // Saves write the keys 0 .. count - 1; a count beyond the keys present
    // reads nothing more.
    const int32_t stored = static_cast<int32_t>(ini->GetKeyNames(kSection).size());
    // With OrderCount 9 and five keys present, five are tried. A negative count reads none.
    const int32_t count = std::min(ini->ReadInteger(kSection, "OrderCount", 0), stored);
    for (int32_t i = 0; i < count; ++i) {
        const std::string key = OrderKey(i);
        if (!ini->SectionExists(key))
            continue;
        const TStoreOrder rec = ReadRecord(*ini, key);
        // A missing number reads as 0 and is dropped here. A number already in the list is refused
        // by AddStoreOrder, whose result is ignored so that the loop goes on.
        if (rec.StoredOrderNo < 1 || rec.Order.ProdCode[0] == 0)
            continue;
        (void)AddStoreOrder(rec);
    }
    (void)CloseIni(std::move(ini));
}

bool TStoreOrderStore::SaveStoreOrders()
{
    TStoreOrderList* list = StoreOrderList();
    // Nothing to write counts as success, so ending a session with an unowned list logs no
    // failure.
    if (list == nullptr || owner_.empty() || owner_ != GetRegUser())
        return true;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return true;
    // Writing over the old section would leave the higher keys of a longer list behind.
    if (ini->SectionExists(kSection))
        ini->EraseSection(kSection);
    ini->WriteInteger(kSection, "OrderCount", list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        WriteRecord(*ini, OrderKey(i), *list->At(i));
    return CloseIni(std::move(ini));
}

void TStoreOrderStore::SubscribeStoreOrders()
{
    // Releasing first keeps a repeated call from counting twice. It also resets following_, so the
    // flag must be set afterwards.
    ReleaseStoreOrders();
    following_ = true;
    if (TStoreOrderList* list = StoreOrderList())
        for (int32_t i = 0; i < list->Count(); ++i)
            Subscribe(list->At(i)->Order.ProdCode);
}

// Two orders of one product hold two entries and are released twice. A second call finds no
// entries and releases nothing.
void TStoreOrderStore::ReleaseStoreOrders()
{
    for (const auto& held : subscribed_) {
        char text[kCodeSize + 1] = {};
        std::memcpy(text, held.data(), kCodeSize);
        ReleasePrice(text, kPriceKindFull);
    }
    subscribed_.clear();
    following_ = false;
}

void TStoreOrderStore::EndStoreOrderSession()
{
    // Saving must come before clearing, which empties both the list and the owner that the save
    // and the log line need.
    if (!SaveStoreOrders())
        WriteLog("Stored orders not saved for %.100s", owner_.c_str());
    ClearStoreOrders();
}

// With 1, 2 and 5 the next number is 6; once 5 is deleted it is 3, so gaps stay open but a deleted
// highest number is used again.
int32_t TStoreOrderStore::NewStoredOrderNo()
{
    int32_t highest = 0;
    if (TStoreOrderList* list = StoreOrderList())
        for (int32_t i = 0; i < list->Count(); ++i)
            highest = std::max(highest, list->At(i)->StoredOrderNo);
    return highest + 1;
}

int TStoreOrderStore::AddStoreOrder(const TStoreOrder& order)
{
    TStoreOrderList* list = StoreOrderList();
    if (list == nullptr)
        return kListNoBuffer;
    const int result = list->InsertAt(list->Count(), order);
    // Subscribes only after the insert succeeded, so a refused record holds no subscription.
    if (result == kListOk && following_)
        Subscribe(order.Order.ProdCode);
    return result;
}
