/*
 * Keeps order books and reference-counted subscriptions. Server bodies replace a product's book in
 * OrderbookList, and the two build functions derive a view from it on demand. Windows only change
 * counts in LongPriceReqList; the polled SendLongPriceRequests compares each count with what the
 * server was told and sends the difference. Init must run first: before it, and again after Free,
 * the lists are null and calls return early. The link is borrowed, not owned, and may be null.
 */
#include "links/Longpricedata.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Commonio.h"
#include "core/Wiretags.h"
#include "links/Linklog.h"
#include "links/Loginstate.h"
#include "links/Qpcfields.h"
#include "links/Qpchooks.h"

std::unique_ptr<TOrderbookList> OrderbookList;
std::unique_ptr<TPriceReqList> LongPriceReqList;
uint8_t LongPriceListComplete;

namespace {

using qm::qpc::MakeTagTable;
using qm::qpc::TFieldIndex;

// One table serves both body handlers: 75 and 76 are read only from a product, 63, 301 and 303
// only from a book.
constexpr qm::qpc::TTagTable kLongPriceTags = MakeTagTable({16, 40, 63, 75, 76, 301, 303});

constexpr int32_t kWireEntrySize = 6; // int16 step, int16 quantity, uint8 marked, one spare
constexpr int16_t kBookAuctionUp = 32767;
constexpr int16_t kBookAuctionDown = -32768;

TPriceLinkPort* LongLink = nullptr;

TPriceReq* FindLongRequest(const char* code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return LongPriceReqList->FindRecord(key);
}

bool LongUsable(const char* code)
{
    return LongPriceReqList && LongLink != nullptr && code != nullptr && code[0] != 0;
}

// The two extreme steps ignore the base and become the int32 extremes, which the sorts in
// BuildOrderbook put at the ends. Other steps are offsets: base 10000 with step -1 gives 9999.
int32_t EntryPrice(int16_t step, int32_t base)
{
    if (step == kBookAuctionUp)
        return INT32_MAX;
    if (step == kBookAuctionDown)
        return INT32_MIN;
    return static_cast<int32_t>(static_cast<int64_t>(base) + step); // a hostile base wraps
}

// Finds the view level of a price on one side, or appends it.
TOrderbookViewLevel* LevelOf(TOrderbookViewLevel* levels, int32_t& count, int32_t price)
{
    for (int32_t i = 0; i < count; ++i)
        if (levels[i].Price == price)
            return &levels[i];
    // The append relies on its caller: a book yields at most kOrderbookEntries entries, each
    // adding at most one level, and a side has room for that many.
    TOrderbookViewLevel* level = &levels[count++];
    level->Price = price;
    return level;
}

// Zeroes the view, whose counts then grow as levels are added, and finds
// the book; 0, -1 without the list, or the list error.
int StartView(const char* code, TOrderbookView& view, const TOrderbookData** book)
{
    // Cleared before the checks, so a failed build leaves an empty view and not the previous
    // product.
    std::memset(&view, 0, sizeof view);
    if (!OrderbookList)
        return -1;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    *book = OrderbookList->FindRecord(key);
    return *book ? 0 : OrderbookList->LastError();
}

// Each entry of the book with a side, with its side (true: a bid) and its
// size; an entry without a side shows nowhere.
template <class Visit> void ForEachSidedEntry(const TOrderbookData& book, Visit visit)
{
    for (int32_t i = 0; i < std::min(book.Count, kOrderbookEntries); ++i) {
        const TOrderbookEntry& entry = book.Entries[i];
        // The sign is split off here: -200 is visited as an ask of 200, so the views hold positive
        // sizes.
        if (entry.Quantity != 0)
            visit(entry, entry.Quantity > 0, entry.Quantity > 0 ? entry.Quantity : -entry.Quantity);
    }
}

void FinishView(const TOrderbookData& book, TOrderbookView& view)
{
    std::memcpy(view.ProductCode, book.ProductCode, kCodeSize);
    view.Decimals = book.Decimals;
}

} // namespace

void SetLongPriceLink(TPriceLinkPort* link)
{
    LongLink = link;
}

int InitLongPriceData()
{
    OrderbookList = std::make_unique<TOrderbookList>(kLongPriceProducts, 0);
    LongPriceReqList = std::make_unique<TPriceReqList>(kLongPriceProducts, 0);
    LongPriceListComplete = 0;
    return 0;
}

void FreeLongPriceData()
{
    OrderbookList.reset();
    LongPriceReqList.reset();
}

void PollLongPriceData()
{
    SendLongPriceRequests();
}

void SubscribeLongPrice(const char* code)
{
    if (!LongUsable(code))
        return;
    // A known code keeps its book and only gains a reference, up to INT16_MAX. If its count had
    // dropped to zero but no poll has run since, Subscribed is still set, so the row is revived
    // without a new message.
    if (TPriceReq* request = FindLongRequest(code)) {
        if (request->RefCount < INT16_MAX)
            ++request->RefCount;
        LongPriceReqList->MarkUpdatedByKey(request->ProductCode);
        return;
    }
    ClearOrderbook(code); // no stale book may show before the first one arrives
    char key[kCodeSize];
    qm::CopyCode(key, code);
    if (TPriceReq* request = LongPriceReqList->AddKey(key))
        request->RefCount = 1;
}

void ReleaseLongPrice(const char* code)
{
    if (!LongUsable(code))
        return;
    TPriceReq* request = FindLongRequest(code);
    if (request == nullptr || request->RefCount <= 0)
        return;
    // Only the count changes here; the release message and the removal of the row are left to
    // SendLongPriceRequests.
    --request->RefCount;
    LongPriceReqList->MarkUpdatedByKey(request->ProductCode);
}

int ClearOrderbook(const char* code)
{
    if (!OrderbookList)
        return -1;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    TOrderbookData* book = OrderbookList->FindRecord(key);
    if (!book)
        return OrderbookList->LastError();
    TOrderbookData cleared = *book;
    cleared.Count = 0;
    std::memset(cleared.Entries, 0, sizeof cleared.Entries);
    return OrderbookList->ReplaceByKey(key, cleared);
}

void ResetLongPriceRequests()
{
    if (!LongPriceReqList)
        return;
    for (int32_t i = LongPriceReqList->Count(); i-- > 0;) {
        TPriceReq* request = LongPriceReqList->At(i);
        // With the flag dropped, the next send asks for each referenced product again;
        // unreferenced rows go without a release message.
        request->Subscribed = 0;
        if (request->RefCount <= 0)
            LongPriceReqList->Delete(i);
    }
}

// Rows move by count and flag: referenced but not subscribed sends a request, subscribed but
// unreferenced sends a release, and a row with neither is deleted. A released row therefore takes
// two calls to vanish while connected: the first sends the release and drops the flag, the second
// deletes it.
void SendLongPriceRequests()
{
    if (!LongPriceReqList || LongLink == nullptr)
        return;
    const bool connected = LongLink->IsConnected();
    for (int32_t i = LongPriceReqList->Count(); i-- > 0;) {
        const TPriceReq* request = LongPriceReqList->At(i);
        // A subscription dies with its connection: no release is owed then.
        if (request->RefCount <= 0 && (!request->Subscribed || !connected))
            LongPriceReqList->Delete(i);
    }
    if (!connected || LinkLoginStatus[kLinkLongPrice] != LinkStatus::LoggedIn)
        return;
    for (int32_t i = 0; i < LongPriceReqList->Count(); ++i) {
        TPriceReq* request = LongPriceReqList->At(i);
        char code[kCodeSize + 1] = {};
        std::memcpy(code, request->ProductCode, kCodeSize);
        if (!request->Subscribed && request->RefCount > 0) {
            // The flag changes only when the send returns 0, so a failed one is tried again at the
            // next poll.
            if (LongLink->SendPriceRequest(code, kPriceKindFull, kFeedLongPrice) == 0)
                request->Subscribed = 1;
        } else if (request->Subscribed && request->RefCount <= 0) {
            if (LongLink->SendPriceRelease(code, kPriceKindFull, kFeedLongPrice) == 0)
                request->Subscribed = 0;
        } else {
            continue;
        }
        LongPriceReqList->MarkUpdated(i);
    }
}

void DumpLongPriceRequestList()
{
    if (!LongPriceReqList)
        return;
    DebugPrint("LP Request List: (Count %d)", LongPriceReqList->Count());
    for (int32_t i = 0; i < LongPriceReqList->Count(); ++i) {
        const TPriceReq* request = LongPriceReqList->At(i);
        DebugPrint("[%02d]:%.*s, Link=%d", i + 1, kCodeSize, request->ProductCode, request->RefCount);
    }
}

int32_t LongPriceRefCount(const char* code)
{
    if (!LongPriceReqList || code == nullptr)
        return 0;
    const TPriceReq* request = FindLongRequest(code);
    return request ? request->RefCount : 0;
}

int BuildOrderbookLevels(const char* code, TOrderbookView& view)
{
    const TOrderbookData* book = nullptr;
    if (const int result = StartView(code, view, &book); result != 0)
        return result;
    ForEachSidedEntry(*book, [&](const TOrderbookEntry& entry, bool bid, int32_t quantity) {
        TOrderbookViewLevel& level = bid ? view.Bid[view.BidCount++] : view.Ask[view.AskCount++];
        level.Price = entry.Price;
        level.Quantity[0] = quantity;
        if (entry.Marked)
            level.MarkedQuantity[0] = quantity;
    });
    FinishView(*book, view);
    return 0;
}

int BuildOrderbook(const char* code, TOrderbookView& view, int32_t limit1, int32_t limit2)
{
    const TOrderbookData* book = nullptr;
    if (const int result = StartView(code, view, &book); result != 0)
        return result;
    ForEachSidedEntry(*book, [&](const TOrderbookEntry& entry, bool bid, int32_t quantity) {
        // The band follows the single entry, not the level's total, and both limits are inclusive.
        // With limits 400 and 1000, sizes 400, 500 and 1500 go to bands 0, 1 and 2; two entries of
        // 300 at one price stay in band 0 as 600.
        const int band = quantity <= limit1 ? 0 : quantity <= limit2 ? 1 : 2;
        TOrderbookViewLevel* level = bid ? LevelOf(view.Bid, view.BidCount, entry.Price)
                                         : LevelOf(view.Ask, view.AskCount, entry.Price);
        level->Quantity[band] += quantity;
        level->EntryCount[band] += 1;
        if (entry.Marked)
            level->MarkedQuantity[band] += quantity;
    });
    // LevelOf appends in order of arrival, so the sides are sorted once they are complete, best
    // price first: highest bid and lowest ask.
    std::sort(view.Bid, view.Bid + view.BidCount,
              [](const auto& a, const auto& b) { return a.Price > b.Price; });
    std::sort(view.Ask, view.Ask + view.AskCount,
              [](const auto& a, const auto& b) { return a.Price < b.Price; });
    FinishView(*book, view);
    return 0;
}

int OnLongPriceProductBody(const uint8_t* body, uint32_t length, uint8_t encoding)
{
    if (!OrderbookList)
        return -1;
    const TFieldIndex f(kLongPriceTags, body, length, encoding);
    TOrderbookData book{};
    const bool named = f.Bytes(tag::ProdCode, book.ProductCode, kCodeSize) && book.ProductCode[0] != 0;
    f.Get(tag::Decimals, &book.Decimals);
    // A burst start empties the list before this body's product is added, otherwise the first
    // product of the new list would be lost. The begin and end flags count even when the body
    // names no product.
    if (f.Value<uint8_t>(75, 0)) {
        LongPriceListComplete = 0;
        OrderbookList->ClearList();
    }
    if (named)
        OrderbookList->AddRecord(book); // a full list refuses the product
    else
        LinkLog("Lpc Product without Code Dropped");
    // The flag is set before the broadcast, so whoever is called sees the list marked complete.
    if (f.Value<uint8_t>(76, 0)) {
        LongPriceListComplete = 1;
        QpcBroadcasts->LongPriceReady();
    }
    return named ? 0 : -1;
}

int OnOrderbookBody(const uint8_t* body, uint32_t length, uint8_t encoding, bool relative)
{
    if (!OrderbookList)
        return -1;
    const TFieldIndex f(kLongPriceTags, body, length, encoding);
    char code[kCodeSize] = {};
    if (!f.Bytes(tag::ProdCode, code, kCodeSize) || code[0] == 0) {
        LinkLog("Lpc Orderbook without Product Dropped");
        return -1;
    }
    // Starting from the stored record keeps Decimals, which this handler does not read from the
    // body; an unlisted product is added with zero decimals.
    TOrderbookData book{};
    const TOrderbookData* stored = OrderbookList->FindRecord(code);
    if (stored)
        book = *stored;
    else
        std::memcpy(book.ProductCode, code, kCodeSize);
    // The count is cut to the book; the entries are the field's, the ones it
    // does not hold read as zero (no side), and a field longer than a whole
    // book reads as absent.
    uint8_t entries[kOrderbookEntries * kWireEntrySize] = {};
    f.Bytes(301, entries, sizeof entries);
    // An announced 32767 becomes 250, and an absent or negative count empties the book.
    const int32_t count = std::clamp<int32_t>(f.Value<int16_t>(63, 0), 0, kOrderbookEntries);
    const int32_t base = relative ? f.Value<int32_t>(303, 0) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* wire = entries + i * kWireEntrySize;
        int16_t step = 0;
        int16_t quantity = 0;
        std::memcpy(&step, wire, 2);
        std::memcpy(&quantity, wire + 2, 2);
        book.Entries[i] = {EntryPrice(step, base), quantity, wire[4], {}};
    }
    // Without this, the tail of a longer earlier book would stay behind the new count.
    std::memset(book.Entries + count, 0,
                sizeof(TOrderbookEntry) * static_cast<size_t>(kOrderbookEntries - count));
    book.Count = count;
    const int result = stored ? OrderbookList->ReplaceByKey(code, book) : OrderbookList->AddRecord(book);
    // A refused store is only logged; the result stays 0, since -1 is kept for a missing list or
    // product code.
    if (result != 0)
        LinkLog("Lpc Orderbook %.16s Not Stored (%d)", code, result);
    return 0;
}
