/*
 * Keeps the client's in-memory lists of own, company, AE and confirmation trades, the ticker with
 * its subscriptions, and a watch on orders whose trades have not arrived. Incoming records enter
 * through the hooks connected by AttachClientLogData; the add functions drop duplicates or net off
 * quantities before they store, log and notify. An own trade and a company push of the same fill
 * are matched in CompanyTradeList, so the fill is listed once. InitClientLogData creates the lists
 * and has to run before LoadClientLogData reads the ticker file. PollClientLogData then has to be
 * called repeatedly, because subscriptions are sent and overdue trades are noticed there and not
 * when they are recorded.
 */
#include "links/Clientlog.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Pricereq.h"
#include "links/Qpchooks.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <strings.h>

std::unique_ptr<TTradeLogList> TradeLogList;
std::unique_ptr<TCompanyTradeList> CompanyTradeList;
std::unique_ptr<TTradeLogList> AeTradeList;
std::unique_ptr<TConfTradeList> ConfTradeList;
std::unique_ptr<TBaseUpdatedList> TickerList;
std::unique_ptr<TTickerReqList> TickerReqList;
std::unique_ptr<TBaseUpdatedList> CheckTradeList;

// Wall-clock second of the last ClearTradeLists, or 0 before the first one. Company trades with an
// earlier time are listed without a popup.
int32_t AccountLoadTime = 0;
// Tested in AddCompanyTradeRecord for the reply popup; the reallocation window there opens
// regardless of it.
bool SuppressTradePopups = false;

namespace {

constexpr uint32_t kCheckIntervalMs = 1000;
// Together with the one-second interval this raises the alarm about five seconds after an order
// was recorded, or later if polling is slower.
constexpr int32_t kMaxChecks = 5;
constexpr int32_t kTickerFileRecords = 1000;

uint32_t NowMs()
{
    return ClientLogHost->NowMs();
}

// The codes are 16-byte fields that may fill their space without a terminating zero, so the
// compare is bounded; it stops early at a zero, which makes bytes after it irrelevant.
bool Same16(const char* a, const char* b)
{
    return std::strncmp(a, b, 16) == 0;
}

TTickerData* TickAt(int32_t index)
{
    return static_cast<TTickerData*>(TickerList->At(index));
}

TCheckTradeComeBack* CheckAt(int32_t index)
{
    return static_cast<TCheckTradeComeBack*>(CheckTradeList->At(index));
}

// Same account, order number, trade number and side.
bool SameClearTrade(const TTradeLogData& a, const TTradeLogData& b)
{
    return Same16(a.AccNo, b.AccNo) && a.Order.OrderNo == b.Order.OrderNo && a.TradeNo == b.TradeNo &&
           a.Order.BuySell == b.Order.BuySell;
}

// Same code 548, trade number and side.
bool SameReportedTrade(const TTradeLogData& a, const TTradeLogData& b)
{
    return Same16(a.Order.Code548, b.Order.Code548) && a.TradeNo == b.TradeNo &&
           a.Order.BuySell == b.Order.BuySell;
}

// Searches newest first, since repeats and updates tend to concern recent trades, and returns -1
// when nothing matches. The caller supplies the rule for what counts as the same trade.
template <typename Same> int32_t FindTradeFromEnd(TTradeLogList& list, const TTradeLogData& trade, Same same)
{
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (same(*list.At(i), trade))
            return i;
    return -1;
}

// Takes the position stored with the newest listed trade of the same account and product, or 0 if
// there is none, and applies this trade to it. With 5 on record, selling 3 gives 2 and buying 3
// gives 8. The trade itself must not be in the list yet, or it would be counted twice.
int32_t RunningPosition(const TTradeLogData& trade)
{
    int32_t previous = 0;
    for (int32_t i = TradeLogList->Count() - 1; i >= 0; --i) {
        const TTradeLogData& t = *TradeLogList->At(i);
        if (Same16(t.AccNo, trade.AccNo) && Same16(t.Order.ProdCode, trade.Order.ProdCode)) {
            previous = t.RunningPos;
            break;
        }
    }
    return trade.Order.BuySell == 'S' ? previous - trade.Order.Qty : previous + trade.Order.Qty;
}

// An AMS trade: its text starts with "AMS-" and has 'Y' as its twelfth character.
bool IsAmsTrade(const char* text)
{
    return std::strncmp(text, "AMS-", 4) == 0 && strnlen(text, 40) >= 12 && text[11] == 'Y';
}

// The counterpart of the lookup in AddTicker: the tick may arrive before the trade or after it,
// and whichever comes second sets the flag. There is no break after a hit, because several ticks
// can share time, price and product.
void MarkOwnTicks(const TCompanyTradeData& trade)
{
    if (!TickerList)
        return;
    for (int32_t i = 0; i < TickerList->Count(); ++i) {
        TTickerData tick = *TickAt(i);
        if (tick.Time == trade.Time && tick.Price == trade.Order.Price &&
            Same16(tick.ProdCode, trade.Order.ProdCode) && tick.OwnTrade == 0) {
            tick.OwnTrade = 1;
            TickerList->Replace(i, &tick);
        }
    }
}

// Final step for both sources of company trades. A record that does not fit is logged and gets
// neither a popup nor tick marks.
void AddCompanyTradeRecord(const TCompanyTradeData& record, bool ams)
{
    if (CompanyTradeList->AddRecord(record) != kListOk) {
        WriteLog("Company trade list full: Trade#%lld", static_cast<long long>(record.TradeNo));
        return;
    }
    // Trades from before the account was loaded are history and stay quiet. With a load time of
    // 1000, a trade at 999 is just listed and one at 1000 can open a window.
    if (AccountLoadTime != 0 && record.Time >= AccountLoadTime) {
        if (HasRight(Right::TradeRealloc) && ams) {
            ClientLogHost->ShowReallocTrade(record.AccNo, record.Order, record.TradeNo);
        } else if (!SuppressTradePopups) {
            ShowTradeReplyPopup(record.AccNo, record.Order, true);
        }
    }
    MarkOwnTicks(record);
}

bool SameConfirmation(const TTradeRepLogData& r, int32_t sequence, const char* code548, char side)
{
    return r.Sequence == sequence && Same16(r.Code548, code548) && r.BuySell == side;
}

int32_t FindConfirmationIn(TConfTradeList& list, int32_t sequence, const char* code548, char side)
{
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (SameConfirmation(*list.At(i), sequence, code548, side))
            return i;
    return -1;
}

int32_t FindConfirmation(int32_t sequence, const char* code548, char side)
{
    return FindConfirmationIn(*ConfTradeList, sequence, code548, side);
}

void DeleteTickerFile()
{
    // The error_code overload does not throw when removal fails, so a file that cannot be deleted
    // does not interrupt loading.
    std::error_code ignored;
    std::filesystem::remove(TickerFilePath(), ignored);
}

// Little-endian field writers and readers of the day file.
void Put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* at)
{
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 128 or more
    // shifted by 24 would not fit the sign bit.
    return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The trades of the order that arrived, newest first, reach its traded quantity.
bool TradesCameBack(const TCheckTradeComeBack& check)
{
    // Stops as soon as enough quantity is found: for a traded quantity of 10, fills of 4 and 6 are
    // sufficient. A traded quantity of 0 counts as complete at once. The sum is 64-bit so that
    // adding many fills cannot overflow.
    int64_t sum = 0;
    for (int32_t i = TradeLogList->Count() - 1; i >= 0 && sum < check.Order.TradedQty; --i) {
        const TTradeLogData& t = *TradeLogList->At(i);
        if (Same16(t.AccNo, check.AccNo) && t.Order.OrderNo == check.Order.OrderNo &&
            t.Order.BuySell == check.Order.BuySell)
            sum += t.Order.Qty;
    }
    return sum >= check.Order.TradedQty;
}

// Administrators are asked whether to reload the account here; other users get a queued message
// and no question.
void RaiseTradeAlarm()
{
    if (!HasRight(Right::Administrator)) {
        QueuePopupMsg(GetLangText(txt::TradeNotBackRelogin), "Quelmont");
        return;
    }
    if (AskYesNoPopup(GetLangText(txt::TradeNotBackReload), "Quelmont"))
        ClientLogHost->ReloadCurrentAccount();
}

} // namespace

uint32_t TClientLogHost::NowMs()
{
    using namespace std::chrono;
    // The steady clock is unaffected by changes to the system time. The cast to 32 bits wraps
    // after about 49.7 days, so callers must compare times by unsigned subtraction and not by
    // order.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The ticker and check lists are untyped and are told their record size here; TickAt and CheckAt
// rely on those same types when they cast.
int InitClientLogData()
{
    TradeLogList = std::make_unique<TTradeLogList>(kTradeListCapacity, 0);
    CompanyTradeList = std::make_unique<TCompanyTradeList>(kTradeListCapacity, 0);
    AeTradeList = std::make_unique<TTradeLogList>(kTradeListCapacity, 0);
    ConfTradeList = std::make_unique<TConfTradeList>(kTradeListCapacity, 0);
    TickerList = std::make_unique<TBaseUpdatedList>(nullptr, kTickerCapacity,
                                                    static_cast<int32_t>(sizeof(TTickerData)), 0);
    TickerReqList = std::make_unique<TTickerReqList>(kTickerRequestCapacity, 0);
    CheckTradeList = std::make_unique<TBaseUpdatedList>(nullptr, kCheckTradeCapacity,
                                                        static_cast<int32_t>(sizeof(TCheckTradeComeBack)), 0);
    return 0;
}

// Resetting leaves null pointers, which the public functions test before they touch a list, so
// late calls return early.
void FreeClientLogData()
{
    TradeLogList.reset();
    CompanyTradeList.reset();
    AeTradeList.reset();
    ConfTradeList.reset();
    TickerList.reset();
    TickerReqList.reset();
    CheckTradeList.reset();
}

void LoadClientLogData()
{
    if (MachineOptions.EnableFileTicker)
        LoadTickerFile();
}

void PollClientLogData()
{
    SendTickerRequests();
    CheckTradesComeBack();
}

// Empties own trades, company trades and the pending checks. AE trades, confirmations and
// AccountLoadTime stay as they are, unlike ClearTradeLists, which moves the load time and leaves
// the checks alone.
void ClearAccountTradeData()
{
    for (TBaseUpdatedList* list :
         {static_cast<TBaseUpdatedList*>(TradeLogList.get()),
          static_cast<TBaseUpdatedList*>(CompanyTradeList.get()), CheckTradeList.get()})
        if (list != nullptr)
            list->ClearList();
}

// Stores an own trade of the current account, then settles it against the company list. The order
// of steps matters: account and duplicate checks come first, so a rejected trade changes no
// position and consumes no company quantity.
void AddClearTrade(const TTradeLogData& trade)
{
    if (!TradeLogList)
        return;
    if (!Same16(trade.AccNo, ClientAcc.AccNo)) {
        WriteExceptLog("Account Not Match In Trade: %.*s <> %.*s", 16, trade.AccNo, 16, ClientAcc.AccNo);
        WriteLog("Account Not Match In Trade: %.*s <> %.*s", 16, trade.AccNo, 16, ClientAcc.AccNo);
        return;
    }
    const TAccOrder& order = trade.Order;
    if (FindTradeFromEnd(*TradeLogList, trade, SameClearTrade) >= 0) {
        const char* line = "Duplicate Trade In Data: %.*s %c %.*s @%dx%d Trade#%lld";
        WriteExceptLog(line, 16, trade.AccNo, order.BuySell, 16, order.ProdCode, order.Price, order.Qty,
                       static_cast<long long>(trade.TradeNo));
        WriteLog(line, 16, trade.AccNo, order.BuySell, 16, order.ProdCode, order.Price, order.Qty,
                 static_cast<long long>(trade.TradeNo));
        return;
    }
    TTradeLogData t = trade;
    FillOrderProductName(t.Order);
    // Computed before AddRecord so that the search finds the previous trade and not this one.
    t.RunningPos = RunningPosition(t);
    if (TradeLogList->AddRecord(t) != kListOk) {
        WriteLog("Trade list full: Trade#%lld", static_cast<long long>(t.TradeNo));
        return;
    }
    ClientLogHost->TraderApiDoneTrade(t);
    // Quantity already pushed as company trades is taken off, and the rest becomes a new company
    // record. If a push of 6 is listed for this order and price and the own trade is 10, then 4
    // are left over and added.
    const int32_t unmatched = MatchCompanyTradeQty(t.Order.ExtOrderNo, t.Order.Price, t.Order.Qty, true);
    if (unmatched >= 1) {
        TCompanyTradeData c{};
        c.Time = t.Time;
        std::memcpy(c.AccNo, t.AccNo, sizeof c.AccNo);
        c.TradeNo = t.TradeNo;
        c.Order = t.Order;
        c.Order.Qty = unmatched;
        // The own-trade side of the new record is already used up, while its push side starts at
        // 0. A later push of the same fill is then absorbed by this record and does not create a
        // second one.
        c.MatchedByOwnTrades = unmatched;
        c.Source = 'L';
        AddCompanyTradeRecord(c, IsAmsTrade(t.TradeText));
    }
}

// Replaces the order and text of a listed trade and keeps its other fields, such as time and
// running position. Returns -1 if the trade is not listed.
int UpdateClearTrade(const TTradeLogData& trade)
{
    if (!TradeLogList)
        return -1;
    const int32_t i = FindTradeFromEnd(*TradeLogList, trade, SameClearTrade);
    if (i < 0)
        return -1;
    TTradeLogData t = *TradeLogList->At(i);
    t.Order = trade.Order;
    std::memcpy(t.TradeText, trade.TradeText, sizeof t.TradeText);
    return TradeLogList->Replace(i, t);
}

void UpdateTradeRepLog(const TTradeLogData& trade, const char* secondAccount)
{
    if (!AeTradeList)
        return;
    const int32_t i = FindTradeFromEnd(*AeTradeList, trade, SameReportedTrade);
    if (i < 0)
        return;
    TTradeLogData t = *AeTradeList->At(i);
    t.Order = trade.Order;
    std::memcpy(t.TradeText, trade.TradeText, sizeof t.TradeText);
    // A second account moves the listed trade to that account. The field is zeroed first so no
    // tail of a longer old account remains, and the order number is cleared along with the move.
    if (secondAccount != nullptr && secondAccount[0] != 0) {
        std::memset(t.AccNo, 0, sizeof t.AccNo);
        std::memcpy(t.AccNo, secondAccount, strnlen(secondAccount, sizeof t.AccNo));
        t.Order.OrderNo = 0;
    }
    AeTradeList->Replace(i, t);
}

void UpdateTrade(const TTradeLogData& trade, const char* secondAccount)
{
    UpdateClearTrade(trade);
    UpdateTradeRepLog(trade, secondAccount);
}

// Lists a trade report once. What follows depends on the user's login time: with a login at 1000,
// a trade at 990 has its product checked, one at 1010 shows a popup if it belongs to another
// account, and one at exactly 1000 goes through both tests.
void AddTradeRepLog(const TTradeLogData& trade)
{
    if (!AeTradeList || FindTradeFromEnd(*AeTradeList, trade, SameReportedTrade) >= 0)
        return;
    if (AeTradeList->AddRecord(trade) != kListOk) {
        WriteLog("AE trade list full: Trade#%lld", static_cast<long long>(trade.TradeNo));
        return;
    }
    const int32_t loginTime = ClientLogHost->UserLoginTime();
    if (loginTime == 0)
        return;
    if (trade.Time <= loginTime)
        CheckTradeProduct(trade.Order.ProdCode);
    if (trade.Time >= loginTime && !Same16(trade.AccNo, ClientAcc.AccNo))
        ShowTradeReplyPopup(trade.AccNo, trade.Order, false);
}

void ClearTradeLists()
{
    // Taken before the lists are refilled, so trades replayed from earlier are recognised as old
    // and do not open popups.
    AccountLoadTime = static_cast<int32_t>(std::time(nullptr));
    if (TradeLogList)
        TradeLogList->ClearList();
    if (CompanyTradeList)
        CompanyTradeList->ClearList();
}

// Uses up quantity from listed records with the same order id and price, oldest first, and returns
// what found no match. Against free quantities of 4 and 8, a quantity of 10 takes 4, then 6, and
// returns 0. Without a list the whole quantity comes back unmatched.
int32_t MatchCompanyTradeQty(int64_t orderId, int32_t price, int32_t qty, bool ownTrades)
{
    if (!CompanyTradeList)
        return qty;
    for (int32_t i = 0; i < CompanyTradeList->Count() && qty >= 1; ++i) {
        TCompanyTradeData& r = *CompanyTradeList->At(i);
        if (r.Order.ExtOrderNo != orderId || r.Order.Price != price)
            continue;
        // A fill can be reported both as an own trade and as a push, so each source has its own
        // counter on the record. Each counter is held within the record's quantity, and the
        // reference writes straight into the list.
        int32_t& matched = ownTrades ? r.MatchedByOwnTrades : r.MatchedByPushes;
        const int32_t free = r.Order.Qty - matched;
        if (free >= 1) {
            const int32_t m = std::min(free, qty);
            matched += m;
            qty -= m;
        }
    }
    return qty;
}

namespace {

// Returns the sum of the FillOrderProductName results over the chosen records. A null or empty
// code selects all records, the same as the flag; otherwise codes are compared without regard to
// case.
template <class List> int FillTradeListNames(List* list, bool all, const char* code)
{
    if (!list)
        return 0;
    int misses = 0;
    const bool every = all || code == nullptr || code[0] == 0;
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto* record = list->At(i);
        if (!every && strncasecmp(record->Order.ProdCode, code, kCodeSize) != 0)
            continue;
        misses += FillOrderProductName(record->Order);
        // The names were changed in place, so the list has to be told that this record differs.
        list->MarkUpdated(i);
    }
    return misses;
}

} // namespace

int FillTradeLogNames(bool all, const char* code)
{
    return FillTradeListNames(TradeLogList.get(), all, code);
}

int FillCompanyTradeNames(bool all, const char* code)
{
    return FillTradeListNames(CompanyTradeList.get(), all, code);
}

// The push side of the matching: the part already covered by own trades is dropped and the
// remainder is listed. MatchCompanyTrade still receives the full order, even if nothing was left
// to list.
void AddCompanyTrade(const TCompanyTradeData& trade)
{
    if (!CompanyTradeList)
        return;
    const int32_t unmatched =
        MatchCompanyTradeQty(trade.Order.ExtOrderNo, trade.Order.Price, trade.Order.Qty, false);
    if (unmatched >= 1) {
        TCompanyTradeData c = trade;
        c.Order.Qty = unmatched;
        // Mirror of AddClearTrade: the push side is spent and the own-trade side stays open for
        // the own trade that may follow.
        c.MatchedByPushes = unmatched;
        c.Source = 'O';
        AddCompanyTradeRecord(c, false);
    }
    // Before the first load time AddCompanyTradeRecord shows nothing, so the popup is raised here.
    // Testing for 0 keeps the two places from both showing one trade.
    if (AccountLoadTime == 0)
        ShowTradeReplyPopup(trade.AccNo, trade.Order, true);
    MatchCompanyTrade(trade.Order);
}

void AddConfNewTrade(const TTradeRepLogData& trade)
{
    if (!ConfTradeList || FindConfirmation(trade.Sequence, trade.Code548, trade.BuySell) >= 0)
        return;
    if (ConfTradeList->AddRecord(trade) != kListOk)
        WriteLog("Confirmation list full: Trade#%lld", static_cast<long long>(trade.TradeNo));
}

int UpdateTradeLogStatus(int32_t sequence, int64_t /*tradeNo*/, char side, const char* code548,
                         uint8_t status)
{
    if (!ConfTradeList)
        return -1;
    // Zero-filled, so a shorter code is terminated; a full 16 characters leave no terminator,
    // which the bounded compare allows.
    char key[16] = {};
    std::memcpy(key, code548, strnlen(code548, sizeof key));
    const int32_t i = FindConfirmation(sequence, key, side);
    if (i < 0)
        return -1;
    TTradeRepLogData r = *ConfTradeList->At(i);
    r.Status = status;
    // Recomputed on each update, so a later status other than 20 takes the mark away again.
    r.Remarked = status == 20 ? 1 : 0;
    return ConfTradeList->Replace(i, r);
}

// Rebuilds the list from a complete set of reports. A repeated sequence, code and side does not
// add a second entry; the later status overwrites the earlier one. When the list is full, the
// remaining records are dropped after one log line.
void ReplaceTradeReports(TConfTradeList& list, const std::vector<TTradeRepLogData>& records)
{
    list.ClearList();
    // An empty list emptied again still tells its viewers to rebuild.
    list.MarkStructureChanged();
    for (const TTradeRepLogData& record : records) {
        const int32_t i = FindConfirmationIn(list, record.Sequence, record.Code548, record.BuySell);
        if (i >= 0) {
            TTradeRepLogData listed = *list.At(i);
            listed.Status = record.Status;
            listed.Remarked = record.Status == 20 ? 1 : 0;
            (void)list.Replace(i, listed);
        } else if (list.AddRecord(record) != kListOk) {
            WriteLog("Trade report list full: Log#%d", record.Sequence);
            return;
        }
    }
}

int SendTradeConfMark(const TTradeLogData& trade, int8_t mark)
{
    if (!TccLink)
        return -1;
    return TccLink->SendTradeConfMark(trade.TradeNo, trade.Order.ProdCode, trade.Order.BuySell,
                                      trade.Order.Code548, mark);
}

int RequestTradeReload()
{
    return TccLink ? TccLink->SendReloadTrades(0) : -1;
}

// Returns 0 when the product is ready for use. Otherwise the code is handed to DeferTradeProduct
// and -1 is returned. The price subscription comes first and is made in both cases.
int CheckTradeProduct(const char* code)
{
    SubscribePrice(code, kPriceKindFull);
    const TProduct* product = FindProduct(code);
    const bool classKnown = product != nullptr && TradeClassList &&
                            TradeClassList->FindRecord(product->InstrumentCode) != nullptr;
    // An absent or empty class list cannot rule a product out, so loaded static data is enough
    // then. Once the list has entries, the product's instrument code must be among them.
    if (product != nullptr && product->StaticLoaded != 0 &&
        (!TradeClassList || TradeClassList->Count() == 0 || classKnown))
        return 0;
    DeferTradeProduct(code);
    return -1;
}

void AddTicker(const TTickerData& tick)
{
    if (!TickerList)
        return;
    // The flag is settled on a copy before the file is written, so file, list and notification
    // carry the same value.
    TTickerData k = tick;
    if (CompanyTradeList)
        for (int32_t i = 0; i < CompanyTradeList->Count(); ++i) {
            const TCompanyTradeData& c = *CompanyTradeList->At(i);
            if (c.Time == k.Time && c.Order.Price == k.Price && Same16(c.Order.ProdCode, k.ProdCode)) {
                k.OwnTrade = 1;
                break;
            }
        }
    if (MachineOptions.EnableFileTicker)
        AppendTickerFile(k);
    // At capacity the oldest tick gives way to the new one.
    if (TickerList->Count() >= kTickerCapacity)
        TickerList->Delete(0);
    void* slot = TickerList->AppendEmpty();
    if (slot == nullptr)
        return;
    std::memcpy(slot, &k, sizeof k);
    // Called after the copy, so the slot is announced with its contents in place.
    TickerList->MarkInserted(TickerList->Count() - 1);
    ClientLogHost->NotifyNewTicker(k);
}

// Counts users of a product's ticker; nothing is sent here, as SendTickerRequests does that on the
// next poll. The price subscription is made even when no ticker link is installed.
void SubscribeTicker(const char* code)
{
    SubscribePrice(code, kPriceKindFull);
    if (!TickerReqList || !TickerLink.Installed() || code == nullptr || code[0] == 0)
        return;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    if (TPriceReq* entry = TickerReqList->FindRecord(key)) {
        ++entry->RefCount;
        return;
    }
    TPriceReq entry{};
    std::memcpy(entry.ProductCode, key, sizeof key);
    entry.RefCount = 1;
    if (TickerReqList->AddRecord(entry) != kListOk)
        WriteLog("Ticker request list full: %.16s", key);
}

void ReleaseTicker(const char* code)
{
    ReleasePrice(code, kPriceKindFull);
    if (!TickerReqList || code == nullptr)
        return;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    // An entry at zero stays listed, because the server may still have to be told;
    // SendTickerRequests releases and removes it. The test above zero keeps surplus releases from
    // making the count negative.
    TPriceReq* entry = TickerReqList->FindRecord(key);
    if (entry != nullptr && entry->RefCount > 0)
        --entry->RefCount;
}

// Forgets what was sent, so entries still in use are subscribed again by the next poll that finds
// the link ready. Walking backwards keeps the indexes still to come valid after a delete.
void ResetTickerRequests()
{
    if (!TickerReqList)
        return;
    for (int32_t i = TickerReqList->Count() - 1; i >= 0; --i) {
        TPriceReq& entry = *TickerReqList->At(i);
        entry.Subscribed = 0;
        if (entry.RefCount <= 0)
            TickerReqList->Delete(i);
    }
}

// Brings the link in line with the reference counts: drop dead entries, subscribe new ones, then
// release unused ones. A product released and requested again between polls keeps its
// subscription, and nothing is sent for it.
void SendTickerRequests()
{
    if (!TickerReqList || !TickerLink.Installed())
        return;
    const bool connected = TickerLink->IsConnected();
    for (int32_t i = TickerReqList->Count() - 1; i >= 0; --i) {
        const TPriceReq& entry = *TickerReqList->At(i);
        // An unused entry can go if nothing is left to release, either because it was not
        // subscribed or because there is no connection.
        if (entry.RefCount <= 0 && (!connected || entry.Subscribed == 0))
            TickerReqList->Delete(i);
    }
    if (!connected || LinkLoginStatus[kLinkInformation] != LinkStatus::LoggedIn)
        return;
    for (int32_t i = 0; i < TickerReqList->Count(); ++i) {
        TPriceReq& entry = *TickerReqList->At(i);
        // The flag is set only when the send returns 0, so a failed request is tried again on the
        // next poll.
        if (entry.RefCount > 0 && entry.Subscribed == 0 &&
            TickerLink->SendTickerSubscribe(entry.ProductCode) == 0)
            entry.Subscribed = 1;
    }
    for (int32_t i = 0; i < TickerReqList->Count(); ++i) {
        TPriceReq& entry = *TickerReqList->At(i);
        // A released entry stays until the next call, whose first loop removes it.
        if (entry.RefCount <= 0 && entry.Subscribed != 0 &&
            TickerLink->SendTickerRelease(entry.ProductCode) == 0)
            entry.Subscribed = 0;
    }
}

void DumpTickerRequestList()
{
    if (!TickerReqList)
        return;
    DebugPrint("Ticker Request List: (Count %d)", TickerReqList->Count());
    for (int32_t i = 0; i < TickerReqList->Count(); ++i) {
        const TPriceReq& entry = *TickerReqList->At(i);
        DebugPrint("[%02d]:%.*s, Link=%d", i + 1, kCodeSize, entry.ProductCode, entry.RefCount);
    }
}

std::string TickerTypeText(uint8_t type)
{
    char text[16];
    switch (type) {
    case 1:
        return "";
    case 5:
        return "INT";
    case 7:
        return "STDC";
    case 20:
        return "AUC";
    default:
        // Types 32 to 35 get the prefix, so 33 gives BB(33) and 40 gives (40). The longest result
        // fits easily in 16 bytes.
        std::snprintf(text, sizeof text, type >= 32 && type <= 35 ? "BB(%d)" : "(%d)", type);
        return text;
    }
}

std::string TickerFilePath()
{
    return GetDataFolder() + "/vqticker.dat";
}

// Writes fields at fixed offsets with a fixed byte order, so the file does not depend on the
// struct's layout. A 4-byte header precedes a 72-byte body; the fields end at body offset 65 and
// the rest stays zero. The reader uses the same offsets, so both must change together.
void EncodeTickerRecord(const TTickerData& tick, uint8_t (&record)[kTickerFileRecordSize])
{
    std::memset(record, 0, sizeof record);
    uint8_t* t = record + 4;
    Put32(t + 0, static_cast<uint32_t>(tick.Time));
    Put32(t + 4, static_cast<uint32_t>(tick.Price));
    Put32(t + 8, static_cast<uint32_t>(tick.Qty));
    std::memcpy(t + 12, tick.ProdCode, 16);
    t[28] = tick.OwnTrade;
    t[29] = tick.DecInPrice;
    t[30] = static_cast<uint8_t>(tick.Value94);
    t[31] = static_cast<uint8_t>(static_cast<uint16_t>(tick.Value94) >> 8);
    t[32] = tick.TickerType;
    std::memcpy(t + 33, tick.Code640, 16);
    std::memcpy(t + 49, tick.Code641, 16);
    // XOR over the whole body, including the zero tail; it has to be computed after the last field
    // is written.
    uint8_t sum = 0;
    for (int i = 0; i < 72; ++i)
        sum ^= t[i];
    record[1] = sum;
}

bool DecodeTickerRecord(const uint8_t (&record)[kTickerFileRecordSize], TTickerData& tick)
{
    const uint8_t* t = record + 4;
    uint8_t sum = 0;
    for (int i = 0; i < 72; ++i)
        sum ^= t[i];
    // Checked before the output is touched, so a rejected record leaves the caller's tick as it
    // was.
    if (record[0] != 0 || record[1] != sum)
        return false;
    tick = {};
    tick.Time = static_cast<int32_t>(Get32(t + 0));
    tick.Price = static_cast<int32_t>(Get32(t + 4));
    tick.Qty = static_cast<int32_t>(Get32(t + 8));
    std::memcpy(tick.ProdCode, t + 12, 16);
    tick.OwnTrade = t[28];
    tick.DecInPrice = t[29];
    // The cast restores the sign: bytes FF FF read back as -1.
    tick.Value94 = static_cast<int16_t>(t[30] | t[31] << 8);
    tick.TickerType = t[32];
    std::memcpy(tick.Code640, t + 33, 16);
    std::memcpy(tick.Code641, t + 49, 16);
    return true;
}

int AppendTickerFile(const TTickerData& tick)
{
    if (GetDataFolder().empty())
        return -1;
    std::FILE* file = std::fopen(TickerFilePath().c_str(), "ab");
    if (file == nullptr)
        return -1;
    uint8_t record[kTickerFileRecordSize];
    EncodeTickerRecord(tick, record);
    const bool written = std::fwrite(record, sizeof record, 1, file) == 1;
    // The file is closed first, whether or not the write succeeded, and success needs both:
    // buffered data may fail to reach the disk until the close.
    return std::fclose(file) == 0 && written ? 0 : -1;
}

void LoadTickerFile()
{
    if (!TickerList || GetDataFolder().empty())
        return;
    std::FILE* file = std::fopen(TickerFilePath().c_str(), "rb");
    if (file == nullptr)
        return;
    // The last 1000 whole records: a short record at the end does not shift the others.
    std::error_code error;
    const auto size = static_cast<int64_t>(std::filesystem::file_size(TickerFilePath(), error));
    const int64_t wholeRecords = error ? 0 : size / kTickerFileRecordSize;
    // With 2500 whole records, 1500 are skipped. If the size cannot be read, reading starts at the
    // beginning.
    const int64_t skip = wholeRecords > kTickerFileRecords ? wholeRecords - kTickerFileRecords : 0;
    TickerList->ClearList();
    if (std::fseek(file, static_cast<long>(skip * kTickerFileRecordSize), SEEK_SET) != 0) {
        std::fclose(file);
        return;
    }
    const time_t midnight = Today();
    uint8_t record[kTickerFileRecordSize];
    TTickerData tick;
    while (std::fread(record, sizeof record, 1, file) == 1) {
        // A damaged record ends the load; the ticks read before it are kept.
        if (!DecodeTickerRecord(record, tick))
            break;
        // One tick from before today marks the file as left over from an earlier day, so it is
        // deleted and new ticks start a fresh one. It is closed first, because some platforms
        // refuse to remove an open file.
        if (tick.Time < midnight) {
            std::fclose(file);
            DeleteTickerFile();
            return;
        }
        if (TickerList->Count() >= kTickerCapacity)
            TickerList->Delete(0);
        if (void* slot = TickerList->AppendEmpty())
            std::memcpy(slot, &tick, sizeof tick);
    }
    std::fclose(file);
}

// Starts a watch on an order whose trades are expected. The clock starts now, so the first check
// comes a full interval later and gives the trades time to arrive.
void AddCheckTradeComeBack(const char* account, const TAccOrder& order)
{
    if (!CheckTradeList || HasRight(Right::NoTradeWatchdog))
        return;
    TCheckTradeComeBack check{};
    std::memcpy(check.AccNo, account, strnlen(account, sizeof check.AccNo));
    check.Active = 1;
    check.LastCheckMs = NowMs();
    check.Order = order;
    if (CheckTradeList->Insert(CheckTradeList->Count(), &check) != kListOk)
        WriteLog("Trade check list full: order %d", order.OrderNo);
}

void CheckTradesComeBack()
{
    if (HasRight(Right::NoTradeWatchdog) || !CheckTradeList || !TradeLogList || ClientAcc.AccNo[0] == 0 ||
        CheckTradeList->Count() == 0)
        return;
    const uint32_t now = NowMs();
    // Runs backwards so that deleting a settled check does not shift those still to be visited.
    for (int32_t i = CheckTradeList->Count() - 1; i >= 0; --i) {
        TCheckTradeComeBack& check = *CheckAt(i);
        // Unsigned subtraction stays correct across the wrap: last check 4294967000 and now 704
        // give 1000 ms.
        if (check.Active == 0 || now - check.LastCheckMs < kCheckIntervalMs)
            continue;
        if (TradesCameBack(check)) {
            CheckTradeList->Delete(i);
            continue;
        }
        ++check.Checks;
        check.LastCheckMs = now;
        if (check.Checks >= kMaxChecks) {
            // The entry stays listed but is skipped from now on, so one order raises one alarm.
            // This is done before the alarm, which may wait for an answer.
            check.Active = 0;
            WriteLog("Trade did not come back: %.*s order %d traded %d", 16, check.AccNo, check.Order.OrderNo,
                     check.Order.TradedQty);
            RaiseTradeAlarm();
            // One alarm per call. The alarm may also have led to a reload, so the loop does not go
            // on over a list that could have changed.
            return;
        }
    }
}

// Routes decoded server data into this module. Where a target returns a result or a second
// receiver needs telling, a small lambda adapts it; list changes come before the host is notified.
void AttachClientLogData(TTccDataHooks& data)
{
    // The done trade is in the list before the order/trade log notes it.
    data.addClearTrade.Connect(AddClearTrade, TLinkSetHooks::kRankTradeServices);
    data.addTradeRepLog = [](const TTradeLogData& trade) {
        AddTradeRepLog(trade);
        ClientLogHost->TraderApiAeDoneTrade(trade);
    };
    data.updateTrade = UpdateTrade;
    data.updateTradeRepLog = UpdateTradeRepLog;
    data.addCompanyTrade = AddCompanyTrade;
    data.clearTradeLists = [](const char*) {
        ClearTradeLists();
        ClientLogHost->NotifyTradeTablesChanged();
    };
    data.addConfNewTrade = AddConfNewTrade;
    data.updateTradeLogStatus = [](int32_t sequence, int64_t tradeNo, char side, const char* code548,
                                   uint8_t status) {
        UpdateTradeLogStatus(sequence, tradeNo, side, code548, status);
    };
}

TTickerData TickerFromFeed(const TQpcTick& tick)
{
    // OwnTrade stays 0 here, since the feed record supplies no value for it; AddTicker decides it
    // from the company trades.
    TTickerData k{};
    k.Time = tick.Time;
    k.Price = tick.Price;
    k.Qty = tick.Quantity;
    std::memcpy(k.ProdCode, tick.ProductCode, sizeof k.ProdCode);
    k.DecInPrice = tick.Decimals;
    k.Value94 = tick.Value94;
    k.TickerType = tick.TickerType;
    std::memcpy(k.Code640, tick.Text640, sizeof k.Code640);
    std::memcpy(k.Code641, tick.Text641, sizeof k.Code641);
    return k;
}
