/*
 * Loads the trade blotter from the data page and passes the result to the store. Start builds the
 * signed address and starts the request; Poll has to be called afterwards, since it delivers the
 * answer to OnDownloaded, which unzips and parses the body. An answer ends in
 * TradeBlotterDownloadAnswer or TradeBlotterDownloadFailed, so true from Start means under way,
 * not loaded. The user rights, the login session and the trade link are shared globals, read at
 * the time of each call.
 */
#include "accounts/Blotterdownload.h"

#include <cstdio>
#include <utility>

#include "accounts/Blotterdownloadtext.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"
#include "core/Zipentry.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "services/Weblinks.h"
#include "session/Curlrequest.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"

namespace {

constexpr int kBlotterFields = 33;
// The follow-up asks for blotter records (mask 256) of every account and AE.
constexpr int32_t kLoadBlotterMask = 256;
constexpr int8_t kLoadBlotterKind = 12;

// The entry must start zeroed: DownloadText writes no terminator, so the zeros behind a shorter
// text are what end it. f[14] is not read. f[9], f[10] and f[26] are numbers kept in a char ("6"
// becomes the value 6), while f[13] and f[18] keep the character itself.
TTradeBlotter RecordOf(const std::string_view (&f)[kBlotterFields])
{
    TTradeBlotter e{};
    TAccOrder& o = e.Order;
    DownloadText(f[0], e.AccNo);
    // Covers f[1] to f[6], so the reading goes on at f[7].
    DownloadOrderHead(&f[1], o);
    o.TimeStamp = DownloadReal(f[7]);
    o.Status = DownloadByte(f[8]);
    o.OrderType = static_cast<char>(DownloadByte(f[9]));
    o.ValidType = static_cast<char>(DownloadByte(f[10]));
    o.SpecTime = DownloadInt(f[11]);
    o.StopPrice = DownloadInt(f[12]);
    o.StopType = DownloadFirstChar(f[13]);
    o.TradedQty = DownloadInt(f[15]);
    DownloadText(f[16], o.Ref);
    DownloadText(f[17], o.Ref2);
    o.OpenClose = DownloadFirstChar(f[18]);
    o.Byte80 = DownloadByte(f[19]);
    DownloadText(f[20], o.Initiator);
    o.UpLevel = DownloadInt(f[21]);
    o.UpPrice = DownloadInt(f[22]);
    o.DownLevel = DownloadInt(f[23]);
    o.DownPrice = DownloadInt(f[24]);
    o.SchedTime = DownloadInt(f[25]);
    o.CondType = static_cast<char>(DownloadByte(f[26]));
    DownloadText(f[27], o.Code548);
    DownloadText(f[28], e.AENo);
    o.DecInPrice = DownloadByte(f[29]);
    e.BlotterId = DownloadInt(f[30]);
    e.Version = DownloadInt(f[31]);
    e.UpdateTime = DownloadInt(f[32]);
    return e;
}

void OnDownloaded(const char* body, size_t length)
{
    std::string text;
    std::vector<TTradeBlotter> entries;
    // The parse runs only after a successful unzip. An accepted page without records still goes to
    // the store as an answer with no entries, not as a failure.
    if (!UnzipNamedEntry(std::string_view(body, length), "traderblotter", text, kMaxDataPageText) ||
        !ParseTradeBlotterDownload(text, entries)) {
        WriteLog("LoadTradeBlotter: answer refused");
        TradeBlotterDownloadFailed();
        return;
    }
    TradeBlotterDownloadAnswer(entries);
}

} // namespace

int32_t TradeBlotterStatusMode()
{
    // Without the right the mode is 7 + 8 = 15, with it 7. The follow-up sends the same value, so
    // both loads ask for the same states.
    return 7 + (HasRight(Right::BlotterBaseStatusOnly) ? 0 : 8);
}

std::string TradeBlotterDownloadUrl(const std::string& dataAddress, int32_t statusMode, const char* userId)
{
    if (dataAddress.empty())
        return {};
    char page[kWebQuerySize];
    std::snprintf(page, sizeof page, "%s/load_tradeblotter.php?statmode=%d&httpzip=%d", dataAddress.c_str(),
                  statusMode, 1);
    char full[kWebQuerySize] = {};
    char query[kWebQuerySize] = {};
    BuildWebQuery(page, full, query, userId, false, true, false, false);
    return full;
}

bool ParseTradeBlotterDownload(std::string_view text, std::vector<TTradeBlotter>& entries)
{
    return ParseDownloadRecords<kBlotterFields>(text, entries, RecordOf);
}

bool TTradeBlotterDownload::Start()
{
    if (!HasRight(Right::TradeBlotterDownload))
        return false;
    const std::string url =
        TradeBlotterDownloadUrl(WebLink(kWebDataBase), TradeBlotterStatusMode(), LoginSession.userId);
    // The failure is held back for the next Poll, and true tells the caller that the load is under
    // way.
    if (url.empty()) {
        WriteLog("LoadTradeBlotter: no data page address");
        noDataPage_ = true;
        return true;
    }
    // The query carries the session's token and web key: only the page is logged.
    const std::string page = url.substr(0, url.find('?'));
    DebugPrint("LoadTradeBlotter:%s", page.c_str());
    // A request still running is dropped before its address and size limit are overwritten.
    if (request_.Busy())
        request_.Cancel();
    request_.url = url;
    request_.maxBody = kMaxDataPageZipped;
    auto failed = [](int code, long status) {
        WriteLog("LoadTradeBlotter: error %d (HTTP %ld)", code, status);
        TradeBlotterDownloadFailed();
    };
    return request_.Start({.done = OnDownloaded, .error = failed}) == 0;
}

void TTradeBlotterDownload::Abort()
{
    if (request_.Busy())
        request_.Cancel();
}

bool SendTradeBlotterFollowUp(int32_t since)
{
    if (!HasRight(Right::TradeBlotterDownload))
        return true; // nothing to ask for: the load is done
    // Without a link or a logged-in user nothing is sent, and false reports that.
    if (TccLink == nullptr || LoginSession.userId[0] == '\0')
        return false;
    return TccLink->SendLoadData("", "", kLoadBlotterMask, since, TradeBlotterStatusMode(),
                                 kLoadBlotterKind) >= 0;
}

void TTradeBlotterDownload::Poll()
{
    // Reading the flag also clears it, so one missing address fails the load once.
    if (std::exchange(noDataPage_, false))
        TradeBlotterDownloadFailed();
    request_.Deliver();
}
