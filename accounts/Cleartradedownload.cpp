/*
 * Fetches zipped trade pages over HTTP and turns them into trade records, with one request for a
 * whole account and one for a single order. LoadClearTrades builds the address and starts a
 * request, and nothing is reported until PollClearTradeDownloads delivers the answer or the
 * pending failure. The account's trades replace the done-trade lists, after which the trade link
 * is asked for later ones; an order's trades are kept for the accessors and the host is told. All
 * state sits in one static object shared by these functions.
 */
#include "accounts/Cleartradedownload.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "accounts/Blotterdownloadtext.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "core/Zipentry.h"
#include "links/Clientlog.h"
#include "services/Weblinks.h"
#include "session/Curlrequest.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"

namespace {

constexpr int kTradeFields = 58;
// The one-order page answers within the three seconds each of connecting,
// sending and receiving may take.
constexpr int32_t kOrderTradesTimeout = 9;

TTradeLogData TradeOf(const std::string_view (&f)[kTradeFields], TClearTradePage page)
{
    // Zeroed first, because the page fills just part of the record and the rest must read as 0 or
    // empty.
    TTradeLogData t{};
    TAccOrder& o = t.Order;
    t.Sequence = DownloadInt(f[0]);
    t.Time = DownloadInt(f[1]);
    DownloadText(f[2], t.AccNo);
    DownloadOrderHead(&f[3], o);
    t.TradeNo = DownloadWhole(f[9]);
    // The indexes count from 0, so field 15 is f[14] and field 24 is f[23].
    o.Status = DownloadByte(page == TClearTradePage::AllTrades ? f[14] : f[23]);
    t.Value94 = DownloadInt(f[15]);
    DownloadText(f[26], o.Initiator);
    DownloadText(f[29], t.TradeText);
    DownloadText(f[32], o.Code548);
    t.Value551 = DownloadInt(f[33]);
    o.TimeStamp = DownloadReal(f[34]);
    o.OrderType = static_cast<char>(DownloadByte(f[35]));
    o.ValidType = static_cast<char>(DownloadByte(f[36]));
    o.SpecTime = DownloadInt(f[37]);
    DownloadText(f[38], o.Ref);
    DownloadText(f[39], o.Ref2);
    o.OpenClose = DownloadFirstChar(f[40]);
    DownloadText(f[44], t.Code582);
    t.Value583 = DownloadInt(f[45]);
    o.DecInPrice = DownloadByte(f[53]);
    o.TradedQty = DownloadInt(f[56]);
    return t;
}

// One download component per kind, as a new request of a kind aborts only
// the running one of that kind.
struct TClearTradeDownload {
    qm::CurlRequest request;
    // Set when a download was asked for before the broker named its data
    // page: the next poll fails it.
    bool noDataPage = false;
};

// The downloads of both kinds and what they loaded, made at first use.
struct TClearTradeDownloads {
    TClearTradeDownload allTrades;
    TClearTradeDownload orderTrades;
    int loadState = kClearTradeLoadIdle;
    std::vector<TTradeLogData> orderTradeList;
    bool orderTradesLoaded = false;
};

TClearTradeDownloads& Downloads()
{
    static TClearTradeDownloads download;
    return download;
}

TClearTradeDownload& AllTradesDownload()
{
    return Downloads().allTrades;
}

TClearTradeDownload& OrderTradesDownload()
{
    return Downloads().orderTrades;
}

bool ReadClearTradePage(const char* body, size_t length, TClearTradePage page,
                        std::vector<TTradeLogData>& trades)
{
    std::string text;
    // The text is parsed only after the unzip succeeds, and kMaxDataPageText bounds how much text
    // is accepted.
    return UnzipNamedEntry(std::string_view(body, length), "cleartrade", text, kMaxDataPageText) &&
           ParseClearTradeDownload(text, page, trades);
}

void AllTradesFailed()
{
    // A failure counts only while a load is running, so a late one cannot turn a finished or reset
    // state into Failed.
    if (Downloads().loadState == kClearTradeLoadRunning)
        Downloads().loadState = kClearTradeLoadFailed;
}

void OnAllTrades(const char* body, size_t length)
{
    // An answer that comes after a reset or a failure is dropped before it can touch the lists.
    if (Downloads().loadState != kClearTradeLoadRunning)
        return;
    std::vector<TTradeLogData> trades;
    if (!ReadClearTradePage(body, length, TClearTradePage::AllTrades, trades)) {
        WriteLog("LoadClearTrades: answer refused");
        AllTradesFailed();
        return;
    }
    // The lists are emptied only once the page has been read, so a refused answer leaves the
    // trades on show as they were.
    if (TradeLogList)
        TradeLogList->ClearList();
    if (CompanyTradeList)
        CompanyTradeList->ClearList();
    int32_t last = 0;
    // The trades replayed here are already done, so their popups are held back until the loop
    // ends.
    SuppressTradePopups = true;
    for (const TTradeLogData& trade : trades) {
        AddClearTrade(trade);
        // The highest time is kept rather than the last one, so the page need not be in time
        // order: 5, 9, 7 gives 9, and a page without trades gives 0.
        last = std::max(last, trade.Time);
    }
    SuppressTradePopups = false;
    // A request that is not sent is only logged; the downloaded trades stay and the state still
    // becomes Done.
    if (ClearTradeHost->SendLoadTrades(last) != 0)
        WriteLog("LoadClearTrades: trades after %d not asked for", last);
    Downloads().loadState = kClearTradeLoadDone;
}

void OrderTradesFailed()
{
    QueuePopupMsg(GetLangText(txt::LoadClearTradeError), GetLangText(txt::LoadTbrTrade));
}

void OnOrderTrades(const char* body, size_t length)
{
    std::vector<TTradeLogData> trades;
    if (!ReadClearTradePage(body, length, TClearTradePage::OneOrder, trades)) {
        WriteLog("LoadClearTrades: order answer refused");
        OrderTradesFailed();
        return;
    }
    Downloads().orderTradeList = std::move(trades);
    // List and flag are set before the host is told, so a host that reads them from its callback
    // finds the new trades.
    Downloads().orderTradesLoaded = true;
    ClearTradeHost->OrderTradesLoaded();
}

void DeliverClearTrades(TClearTradeDownload& download, void (*failed)())
{
    // The flag is cleared before the handler runs, so one missing address is reported once.
    if (std::exchange(download.noDataPage, false))
        failed();
    download.request.Deliver();
}

} // namespace

std::string ClearTradeDownloadUrl(const std::string& dataAddress, const char* account, int32_t orderNo,
                                  const char* userId)
{
    if (dataAddress.empty())
        return {};
    const std::string page =
        dataAddress + "/load_cleartrade.php?acc_no=" + UrlEncode(std::string(account, strnlen(account, 16))) +
        "&httpzip=1";
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    BuildWebQuery(page.c_str(), full, query, userId, false, true, false, false);
    std::string url = full;
    // Added behind the built query, so it ends the address: order 17 gives "&acc_order_no=17", 0
    // or less gives nothing.
    if (orderNo > 0)
        url += "&acc_order_no=" + std::to_string(orderNo);
    return url;
}

bool ParseClearTradeDownload(std::string_view text, TClearTradePage page, std::vector<TTradeLogData>& trades)
{
    return ParseDownloadRecords<kTradeFields>(
        text, trades,
        [page](const std::string_view(&fields)[kTradeFields]) { return TradeOf(fields, page); });
}

bool LoadClearTrades(const char* account, int32_t orderNo)
{
    const bool all = orderNo < 1;
    TClearTradeDownload& download = all ? AllTradesDownload() : OrderTradesDownload();
    if (download.request.Busy())
        download.request.Cancel();
    // Set before anything can go wrong, because AllTradesFailed does nothing unless the state is
    // Running.
    if (all)
        Downloads().loadState = kClearTradeLoadRunning;
    else
        Downloads().orderTradesLoaded = false;
    const std::string url =
        ClearTradeDownloadUrl(WebLink(kWebDataBase), account, orderNo, LoginSession.userId);
    if (url.empty()) {
        WriteLog("LoadClearTrades: no data page address");
        download.noDataPage = true;
        // Counts as started although no request runs; the caller learns of the failure from the
        // poll, as with a network error.
        return true;
    }
    // The query carries the session's token and web key: only the page is logged.
    DebugPrint("LoadClearTrades:%s", url.substr(0, url.find('?')).c_str());
    qm::CurlRequest& request = download.request;
    request.url = url;
    request.maxBody = kMaxDataPageZipped;
    // The request object is reused, so the timeout is set on each start; a fresh CurlRequest
    // supplies the default for the full list.
    request.timeout = all ? qm::CurlRequest().timeout : kOrderTradesTimeout;
    qm::CurlAnswers answers;
    if (all) {
        answers.done = OnAllTrades;
        answers.error = [](int code, long status) {
            WriteLog("LoadClearTrades: error %d (HTTP %ld)", code, status);
            AllTradesFailed();
        };
    } else {
        answers.done = OnOrderTrades;
        answers.error = [](int code, long status) {
            WriteLog("LoadClearTrades: order error %d (HTTP %ld)", code, status);
            OrderTradesFailed();
        };
    }
    if (request.Start(std::move(answers)) == 0)
        return true;
    // A failed start marks the full load as Failed, while for an order the return value alone
    // tells the caller.
    if (all)
        AllTradesFailed();
    return false;
}

bool LoadAllClearTrades(const char* account)
{
    return LoadClearTrades(account, -1);
}

bool IsLoadingAllTrades()
{
    // This can differ from the load state: with no address known the state is Running until the
    // next poll, yet no request is busy.
    return AllTradesDownload().request.Busy();
}

int ClearTradeLoadState()
{
    return Downloads().loadState;
}

const std::vector<TTradeLogData>& OrderClearTrades()
{
    return Downloads().orderTradeList;
}

bool OrderClearTradesLoaded()
{
    return Downloads().orderTradesLoaded;
}

void ResetClearTradeDownloads()
{
    for (TClearTradeDownload* download : {&AllTradesDownload(), &OrderTradesDownload()}) {
        if (download->request.Busy())
            download->request.Cancel();
        // Dropping the pending failure as well keeps the next poll from reporting a load that was
        // already given up.
        download->noDataPage = false;
    }
    Downloads().loadState = kClearTradeLoadIdle;
    Downloads().orderTradeList.clear();
    Downloads().orderTradesLoaded = false;
}

void PollClearTradeDownloads()
{
    DeliverClearTrades(AllTradesDownload(), AllTradesFailed);
    DeliverClearTrades(OrderTradesDownload(), OrderTradesFailed);
}
