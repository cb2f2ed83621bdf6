/*
 * Keeps a capped list of order replies and trades and passes new entries on to the installed sink.
 * Replies are filtered and worded first, then they and the trade notes go through OrdTradeLogAdd,
 * which numbers them and drops the oldest entry when the list is full. OrdTradeLogPoll walks from
 * the handed count to the end of the list, so whatever removes entries must keep that count in
 * step. The list exists between OrdTradeLogCreate and OrdTradeLogFree; adds and polls outside that
 * span do nothing. The feed switch is separate, and creating, clearing or freeing the log leaves
 * it alone.
 */
#include "accounts/Otlog.h"

#include "core/Clock.h"
#include "core/Keylist.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr int32_t kOtlogSystemCode = -1599;
constexpr uint8_t kOtlogRequestInactivate = 9;

using TOrdTradeLogList = __TSingleKeyList<TOrdTradeLogData, sizeof(TOrdTradeLogData), int32_t, 4, 0,
                                          kKeyCompareBytes | kKeyUnique, 1>;

// The log and its hand-over to the order trade message window: the module's one object.
struct TOtlogState {
    std::unique_ptr<TOrdTradeLogList> list;
    // The next LogNo, which is the list's unique key.
    int32_t nextNo = 0;
    // How many entries from the front of the list the sink has received, and so the index of the
    // next one to hand over.
    int32_t handed = 0;
    bool feed = false;
};
TOtlogState gOtlog;

std::string OtlogTimeText(int64_t seconds)
{
    char text[32];
    return FormatDateTime(static_cast<time_t>(seconds), text, sizeof text);
}

int32_t OtlogNow()
{
    return static_cast<int32_t>(qm::NowSeconds());
}

} // namespace

int OrdTradeLogCreate()
{
    gOtlog.nextNo = 0;
    gOtlog.handed = 0;
    gOtlog.list = std::make_unique<TOrdTradeLogList>(kOrdTradeLogCapacity, 0);
    return 0;
}

void OrdTradeLogFree()
{
    gOtlog.nextNo = 0;
    gOtlog.handed = 0;
    gOtlog.list.reset();
}

void OrdTradeLogClear()
{
    // The list is emptied before numbering restarts, since a reused number would clash with a
    // stored key.
    if (gOtlog.list)
        (void)gOtlog.list->ClearList();
    gOtlog.nextNo = 0;
    gOtlog.handed = 0;
}

void OrdTradeLogAdd(int32_t time, int16_t kind, const char* text, const TAccOrder& order, const char* accNo)
{
    if (!gOtlog.list)
        return;
    // Removing the front entry shifts the others down one index, and the handed count moves with
    // them. With 1000 entries all handed, an add makes it 999, and the next poll delivers index
    // 999, the new entry.
    if (gOtlog.list->Count() >= kOrdTradeLogCapacity) {
        (void)gOtlog.list->Delete(0);
        // Never below 0: with nothing handed yet, the next poll still starts at the oldest entry.
        if (gOtlog.handed > 0)
            --gOtlog.handed;
    }
    TOrdTradeLogData entry{};
    entry.LogNo = gOtlog.nextNo++;
    entry.LogTime = time;
    entry.Kind = kind;
    // Cuts the text to 199 characters plus the terminator.
    std::snprintf(entry.Text, sizeof entry.Text, "%s", text);
    // An account of 16 characters fills the field without a terminator, so readers must bound its
    // length as OrdTradeLogCells does.
    std::memcpy(entry.AccNo, accNo, strnlen(accNo, sizeof entry.AccNo));
    entry.Order = order;
    (void)gOtlog.list->AddRecord(entry);
}

void OrdTradeLogOrderReply(uint8_t requestType, const char* accNo, const TAccOrder& order, int32_t returnCode,
                           const char* serverText)
{
    // The status filter applies to successful replies only; a nonzero return code is logged
    // whatever the status.
    if (returnCode == 0) {
        const uint8_t status = order.Status;
        if (status == 1 || status == 17 || status == 8 || status == 9)
            return;
        // Status 2 is the expected answer to an inactivate request alone. After another request,
        // such as type 8, it is logged.
        if (requestType == kOtlogRequestInactivate && status == 2)
            return;
    }
    OrdTradeLogAdd(OtlogNow(), kOrdTradeLogReply,
                   OrdTradeLogFormatResult(requestType, returnCode, serverText).c_str(), order, accNo);
}

void OrdTradeLogAddNote(const char* accNo, const TAccOrder& order)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.100s", GetLangText(txt::DoneTrade));
    OrdTradeLogAdd(OtlogNow(), kOrdTradeLogTrade, text, order, accNo);
}

std::string OrdTradeLogFormatResult(uint8_t requestType, int32_t returnCode, const char* serverText)
{
    char text[1000];
    if (returnCode == 0) {
        std::snprintf(text, sizeof text, "%.100s %.100s", RequestTypeText(requestType),
                      GetLangText(txt::HasBeenSent));
    } else {
        // Integer division drops the last four digits: -15990001 / 10000 gives -1599 and picks the
        // system suffix, while -16000001 gives -1600 and picks the plain error suffix.
        const TextId suffix = returnCode / 10000 == kOtlogSystemCode ? txt::SentFromSystem : txt::ErrorSuffix;
        std::snprintf(text, sizeof text, "%.100s%.100s %d:%.100s!", RequestTypeText(requestType),
                      GetLangText(suffix), returnCode, serverText ? serverText : "");
    }
    return text;
}

void OrdTradeLogStartFeed()
{
    // Starting over at 0 makes the next poll deliver the whole stored log, so a newly opened
    // window also gets the earlier entries.
    gOtlog.handed = 0;
    gOtlog.feed = true;
}

void OrdTradeLogStopFeed()
{
    gOtlog.handed = 0;
    gOtlog.feed = false;
}

void OrdTradeLogPoll()
{
    if (!gOtlog.list || !gOtlog.feed)
        return;
    const int32_t count = gOtlog.list->Count();
    if (count == gOtlog.handed)
        return;
    if (count < gOtlog.handed)
        gOtlog.handed = count;
    while (gOtlog.handed < count) {
        // The entry is copied and counted before the sink runs, so the sink does not work on a
        // reference into the list.
        const TOrdTradeLogData entry = *gOtlog.list->At(gOtlog.handed++);
        OrdTradeLogSink->Entry(entry);
    }
}

int32_t OrdTradeLogCount()
{
    return gOtlog.list ? gOtlog.list->Count() : 0;
}

// Returns null for an index out of range or without a list. The entry belongs to the list, so use
// the pointer before the next add, clear or free.
const TOrdTradeLogData* OrdTradeLogAt(int32_t index)
{
    return gOtlog.list && index >= 0 && index < gOtlog.list->Count() ? gOtlog.list->At(index) : nullptr;
}

std::array<std::string, kOrdTradeLogColumns> OrdTradeLogCells(const TOrdTradeLogData& entry)
{
    const TAccOrder& order = entry.Order;
    std::array<std::string, kOrdTradeLogColumns> cells;
    // Shows the order's own time stamp, not the time the entry was logged.
    cells[0] = OtlogTimeText(static_cast<int64_t>(order.TimeStamp));
    cells[1] = entry.Kind == kOrdTradeLogReply   ? GetLangText(txt::OrderTradeLogOrder)
               : entry.Kind == kOrdTradeLogTrade ? GetLangText(txt::OrderTradeLogTrade)
                                                 : "";
    cells[2] = std::string(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode));
    const std::string qty = ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(cells[2].c_str()));
    cells[3] = order.BuySell == 'B' ? qty : "";
    cells[4] = order.BuySell == 'S' ? qty : "";
    // The price is an integer with its decimals kept apart: 6120 with 2 decimals reads 61.20.
    cells[5] = FormatOrderPriceByTypeTick(order.Price, order.DecInPrice,
                                          GetProductTickByCode(cells[2].c_str()), order.OrderType);
    cells[6] = std::string(entry.AccNo, strnlen(entry.AccNo, sizeof entry.AccNo));
    cells[7] = std::to_string(order.OrderNo);
    cells[8] = std::string(entry.Text, strnlen(entry.Text, sizeof entry.Text));
    return cells;
}

std::vector<std::string> OrdTradeLogTitles()
{
    std::vector<std::string> titles;
    // Same order as the cells in OrdTradeLogCells; change both together.
    for (TextId id :
         {txt::OrderTradeLogTime, txt::OrderTradeLogType, txt::OrderListId, txt::OsBQty, txt::OsSQty,
          txt::OrderListPrice, txt::BlotterAcc, txt::BlotterOrderNo, txt::OrderTradeLogMessage})
        titles.emplace_back(GetLangText(id));
    return titles;
}
