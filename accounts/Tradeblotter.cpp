/*
 * Keeps the trade blotter entries in memory and drives their download from login to logout.
 * Reports enter through TradeBlotterAddOrUpdate, which finds the row by blotter number and appends
 * or replaces; a download answer clears the store and passes its entries the same way.
 * TradeBlotterPoll moves the load state on and announces rows not yet announced through the host.
 * All functions share gBlotter, and TradeBlotterCreate must run before entries can be stored. The
 * collect functions scan the store for the distinct values that filters can offer.
 */
#include "accounts/Tradeblotter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Keylist.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "core/Vcltimer.h"

namespace {

constexpr int32_t kBlotterCapacity = 10000;
constexpr double kDownloadWaitSeconds = 30;

using TBlotterList =
    __TSingleKeyList<TTradeBlotter, sizeof(TTradeBlotter), int32_t, 4, 0, kKeyCompareBytes | kKeyUnique, 1>;

// The list and the map must change together, as AppendEntry and ClearEntries do. A row number left
// over from before a clear would direct an update to the wrong entry.
struct TBlotterStore {
    TBlotterList list{kBlotterCapacity, 1};
    // Blotter number -> row; rows keep their place until a clear.
    std::unordered_map<int32_t, int32_t> rows;
};

// The store and its load from login to logout: the module's one object.
struct TBlotterState {
    std::unique_ptr<TBlotterStore> store; // null before login and without memory
    int loadState = kBlotterLoadIdle;
    bool accountDataLoaded = false;
    // Survives TradeBlotterReset, unlike the account data flag, so a reload waits just for the
    // account data once the window has been seen.
    bool windowSeen = false;
    TVclIntervalTimer loadTimer;
    // Rows below this number have been announced as new by TradeBlotterNotifyNew or came with the
    // download answer.
    int32_t notifiedCount = 0;
    // Stays set, however many entries are replaced, until TradeBlotterTakeReplaced collects it.
    bool recordReplaced = false;
};
TBlotterState gBlotter;

void AnnounceRow(int32_t index, int newRow)
{
    TradeBlotterHost->AnnounceRow(index, newRow);
}

// Leaves the blotter number alone. The texts are cut to their fields and zero padded; one that
// fills its field has no terminator, so readers must bound the length by the field size.
void CopyEntry(TTradeBlotter& entry, int32_t version, int32_t updateTime, const char* accNo, const char* aeNo,
               const TAccOrder& order)
{
    entry.Version = version;
    entry.UpdateTime = updateTime;
    std::memset(entry.AccNo, 0, sizeof entry.AccNo);
    std::memcpy(entry.AccNo, accNo, strnlen(accNo, sizeof entry.AccNo));
    std::memset(entry.AENo, 0, sizeof entry.AENo);
    std::memcpy(entry.AENo, aeNo, strnlen(aeNo, sizeof entry.AENo));
    entry.Order = order;
}

// Adds a new entry at the end; its row, or -1 when the list is full.
int32_t AppendEntry(int32_t blotterId, int32_t version, int32_t updateTime, const char* accNo,
                    const char* aeNo, const TAccOrder& order)
{
    TTradeBlotter* entry = gBlotter.store->list.AppendEmpty();
    if (!entry)
        return -1;
    std::memset(entry, 0, sizeof *entry);
    entry->BlotterId = blotterId;
    CopyEntry(*entry, version, updateTime, accNo, aeNo, order);
    const int32_t row = gBlotter.store->list.Count() - 1;
    gBlotter.store->rows[blotterId] = row;
    return row;
}

void ClearEntries()
{
    gBlotter.store->list.ClearList();
    gBlotter.store->rows.clear();
}

// A record field of at most 16 characters as text.
template <size_t Size> std::string FieldText(const char (&field)[Size])
{
    return std::string(field, strnlen(field, Size));
}

// Keeps the order in which values are first met and searches the list from the start for each one.
template <class T> void AppendDistinct(std::vector<T>& list, const T& value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// A null list means that the caller does not want this kind of value.
void AppendNonEmpty(std::vector<std::string>* list, const std::string& value)
{
    if (list && !value.empty())
        AppendDistinct(*list, value);
}

template <class Visit> void ForEachEntry(Visit visit)
{
    if (!gBlotter.store)
        return;
    for (int32_t i = 0; i < gBlotter.store->list.Count(); ++i)
        visit(*gBlotter.store->list.At(i));
}

void CollectOrEmpty(std::vector<std::string>& list, const std::string& value, TextId emptyTextId)
{
    AppendDistinct(list, value.empty() ? std::string(GetLangText(emptyTextId)) : value);
}

} // namespace

bool TTradeBlotterHost::HasBlotterRight()
{
    return HasRight(Right::TradeBlotterDownload);
}

int TradeBlotterCreate()
{
    gBlotter.loadState = kBlotterLoadIdle;
    gBlotter.accountDataLoaded = false;
    gBlotter.loadTimer.Init();
    gBlotter.notifiedCount = 0;
    gBlotter.recordReplaced = false;
    gBlotter.store = std::make_unique<TBlotterStore>();
    if (gBlotter.store->list.Capacity() <= 0)
        gBlotter.store.reset(); // no memory: every operation does nothing
    return 0;
}

// Leaves accountDataLoaded and recordReplaced as they are; TradeBlotterCreate resets both.
int TradeBlotterFree()
{
    gBlotter.windowSeen = false;
    gBlotter.notifiedCount = 0;
    gBlotter.loadState = kBlotterLoadIdle;
    gBlotter.store.reset();
    return 0;
}

// Sets the load back to idle, so the download starts again once the account data is reported
// loaded. The store object itself stays and can take entries at once.
void TradeBlotterReset()
{
    gBlotter.loadState = kBlotterLoadIdle;
    gBlotter.accountDataLoaded = false;
    if (gBlotter.store)
        ClearEntries();
}

void TradeBlotterAddOrUpdate(int32_t blotterId, int32_t version, int32_t updateTime, const char* accNo,
                             const char* aeNo, const TAccOrder& order, bool notify)
{
    if (!gBlotter.store)
        return;
    const auto found = gBlotter.store->rows.find(blotterId);
    if (found == gBlotter.store->rows.end()) {
        const int32_t row = AppendEntry(blotterId, version, updateTime, accNo, aeNo, order);
        // This announcement does not raise notifiedCount, so TradeBlotterNotifyNew still announces
        // the same row as new later.
        if (row >= 0 && notify)
            AnnounceRow(row, 0);
        return;
    }
    const int32_t row = found->second;
    TTradeBlotter entry = *gBlotter.store->list.At(row);
    // With version 3 held, reports of version 3 or 2 are dropped and version 4 replaces the entry.
    if (version <= entry.Version)
        return; // the same report again, or an older one
    CopyEntry(entry, version, updateTime, accNo, aeNo, order);
    gBlotter.store->list.Replace(row, entry);
    if (notify)
        AnnounceRow(row, 0);
    // Set even when notify is false, so a silent replacement can still be noticed.
    gBlotter.recordReplaced = true;
}

void TradeBlotterPoll()
{
    TradeBlotterLoadStep();
    TradeBlotterNotifyNew();
}

void TradeBlotterLoadStep()
{
    const auto host = TradeBlotterHost.Hold();
    if (!host->HasBlotterRight() || !gBlotter.windowSeen || !gBlotter.accountDataLoaded)
        return;
    // The states are tested in this order within one call.
    if (gBlotter.loadState == kBlotterLoadIdle)
        gBlotter.loadState = kBlotterLoadStart;
    // When the download cannot start, the state stays at start and the next poll tries again.
    // Waiting begins only after the timer runs, because the next test reads that timer.
    if (gBlotter.loadState == kBlotterLoadStart && host->StartDownload()) {
        gBlotter.loadTimer.Start(kDownloadWaitSeconds);
        gBlotter.loadState = kBlotterLoadWaiting;
    }
    if (gBlotter.loadState == kBlotterLoadWaiting && gBlotter.loadTimer.IsDue()) {
        // Too late: the answer must not arrive over the follow-up's entries.
        host->AbortDownload();
        gBlotter.loadState = kBlotterLoadFollowUp;
    }
    // No entry supplies a time on this path, so the follow-up is asked for from the current time.
    // A failed send keeps the state for the next poll.
    if (gBlotter.loadState == kBlotterLoadFollowUp &&
        host->SendFollowUp(static_cast<int32_t>(qm::NowSeconds())))
        gBlotter.loadState = kBlotterLoadAnswered;
    // Done matches none of the tests above, so further polls do nothing here until the state is
    // set back to idle.
    if (gBlotter.loadState == kBlotterLoadAnswered)
        gBlotter.loadState = kBlotterLoadDone;
}

void TradeBlotterNotifyNew()
{
    if (!gBlotter.store)
        return;
    const int32_t count = gBlotter.store->list.Count();
    if (count == gBlotter.notifiedCount)
        return;
    // With 5 rows announced and 2 in the store, counting restarts and rows 0 and 1 are announced.
    // With 3 announced and 5 stored, just rows 3 and 4 are.
    if (count < gBlotter.notifiedCount)
        gBlotter.notifiedCount = 0; // the list was cleared
    while (gBlotter.notifiedCount < count) {
        // The count is raised before the announcement, so a call back into this function from the
        // host would go on with the next row instead of repeating this one.
        const int32_t row = gBlotter.notifiedCount++;
        AnnounceRow(row, 1);
    }
}

void TradeBlotterClearChanges()
{
    if (!gBlotter.store)
        return;
    gBlotter.store->list.ClearUpdated();
    gBlotter.store->list.ClearStructureChanged();
}

void TradeBlotterSetAccountDataLoaded()
{
    gBlotter.accountDataLoaded = true;
}

void TradeBlotterSetWindowSeen()
{
    gBlotter.windowSeen = true;
}

void TradeBlotterDownloadAnswer(const std::vector<TTradeBlotter>& entries)
{
    // Accepted just while waiting: after the timeout the state has moved on, and clearing the
    // store then would lose entries that came in since.
    if (!gBlotter.store || gBlotter.loadState != kBlotterLoadWaiting)
        return;
    ClearEntries();
    int32_t latest = 0;
    for (const TTradeBlotter& e : entries) {
        TradeBlotterAddOrUpdate(e.BlotterId, e.Version, e.UpdateTime, e.AccNo, e.AENo, e.Order, false);
        latest = std::max(latest, e.UpdateTime);
    }
    // Duplicates in the answer make fewer entries than lines: count entries,
    // or the next poll would take the store as cleared and announce all again.
    gBlotter.notifiedCount = gBlotter.store->list.Count();
    // The follow-up starts at the newest update time in the answer, or at 0 when it is empty. If
    // sending fails, the load step takes over the retry.
    const bool sent = TradeBlotterHost->SendFollowUp(latest);
    gBlotter.loadState = sent ? kBlotterLoadAnswered : kBlotterLoadFollowUp;
}

// A failure reported in another state is ignored. While waiting, it skips the rest of the wait,
// and the next load step sends the follow-up.
void TradeBlotterDownloadFailed()
{
    if (gBlotter.loadState == kBlotterLoadWaiting)
        gBlotter.loadState = kBlotterLoadFollowUp;
}

bool TradeBlotterExists()
{
    return gBlotter.store != nullptr;
}

int32_t TradeBlotterCount()
{
    return gBlotter.store ? gBlotter.store->list.Count() : 0;
}

const TTradeBlotter* TradeBlotterAt(int32_t index)
{
    if (!gBlotter.store || index < 0 || index >= gBlotter.store->list.Count())
        return nullptr;
    return gBlotter.store->list.At(index);
}

int TradeBlotterLoadState()
{
    return gBlotter.loadState;
}

int32_t TradeBlotterNotifiedCount()
{
    return gBlotter.notifiedCount;
}

// Reads and clears the mark in one call, so a second call returns false until another entry is
// replaced.
bool TradeBlotterTakeReplaced()
{
    return std::exchange(gBlotter.recordReplaced, false);
}

bool TradeBlotterStructureChanged()
{
    return gBlotter.store && gBlotter.store->list.IsStructureChanged();
}

// Adds to the lists without clearing them, so values the caller put in beforehand stay and are not
// doubled.
void TradeBlotterCollectFilterValues(std::vector<std::string>* accounts, std::vector<std::string>* initiators,
                                     std::vector<std::string>* aes, std::vector<std::string>* products)
{
    ForEachEntry([&](const TTradeBlotter& e) {
        AppendNonEmpty(accounts, FieldText(e.AccNo));
        AppendNonEmpty(initiators, FieldText(e.Order.Initiator));
        // An AE number that begins with a space is treated as none and left out.
        if (e.AENo[0] != ' ')
            AppendNonEmpty(aes, FieldText(e.AENo));
        AppendNonEmpty(products, FieldText(e.Order.ProdCode));
    });
}

void TradeBlotterCollectStatuses(std::vector<std::pair<uint8_t, uint32_t>>& statuses)
{
    statuses.clear();
    std::vector<std::string> texts;
    ForEachEntry([&](const TTradeBlotter& e) {
        // Entries are told apart by the shown text, not by the numbers: when two pairs of status
        // and flags read the same, the first one met stands for both.
        const std::string text = OrderStatusText(e.Order.Status, e.Order.Flags);
        if (std::find(texts.begin(), texts.end(), text) != texts.end())
            return;
        texts.push_back(text);
        statuses.emplace_back(e.Order.Status, e.Order.Flags);
    });
}

void TradeBlotterCollectSides(std::vector<uint16_t>& sides)
{
    sides.clear();
    ForEachEntry([&](const TTradeBlotter& e) {
        // Going through uint8_t prevents sign extension where char is signed: 'B' gives 66, and a
        // byte of 0xFF gives 255 instead of 65535.
        AppendDistinct(sides, static_cast<uint16_t>(static_cast<uint8_t>(e.Order.BuySell)));
    });
}

void TradeBlotterCollectValidities(std::vector<std::string>& validities)
{
    ForEachEntry([&](const TTradeBlotter& e) {
        AppendNonEmpty(&validities, ValidityText(e.Order.ValidType, e.Order.SpecTime, e.Order.Flags));
    });
}

void TradeBlotterCollectGateways(std::vector<std::string>& gateways)
{
    ForEachEntry([&](const TTradeBlotter& e) {
        // An entry without a gateway adds the placeholder in the current language, so the list
        // offers a choice for empty values too.
        CollectOrEmpty(gateways, FieldText(e.Order.Code548), txt::EmptyGateway);
    });
}

void TradeBlotterCollectRefs(std::vector<std::string>& refs)
{
    ForEachEntry(
        [&](const TTradeBlotter& e) { CollectOrEmpty(refs, FieldText(e.Order.Ref), txt::EmptyRef); });
}

void TradeBlotterCollectDates(std::vector<std::string>& dates)
{
    ForEachEntry([&](const TTradeBlotter& e) {
        char text[64] = {};
        if (e.UpdateTime != 0)
            FormatDateTime(e.UpdateTime, text, sizeof text);
        // Keeps the date alone: "2023/11/15 06:13:20" is cut to "2023/11/15". An update time of 0
        // leaves the text empty, which is listed as "Not".
        AppendDistinct(dates, std::strlen(text) < 10 ? std::string("Not") : std::string(text, 10));
    });
}
