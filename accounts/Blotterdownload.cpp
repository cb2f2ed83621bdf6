#include "accounts/Blotterdownload.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Textfield.h"
#include "core/Zipentry.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "session/Curlrequest.h"
#include "session/Loginreq.h"
#include "session/Webquery.h"
#include "shell/Weblinks.h"

namespace {

constexpr int kRecordFields = 33;
// A blotter of some hundred thousand records.
constexpr size_t kMaxZipped = 64 * 1024 * 1024;
constexpr size_t kMaxText = 256 * 1024 * 1024;
// The follow-up asks for blotter records (mask 256) of every account and AE.
constexpr int32_t kLoadBlotterMask = 256;
constexpr int8_t kLoadBlotterKind = 12;

int32_t IntField(std::string_view field)
{
    int32_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return value;
}

double RealField(std::string_view field)
{
    char text[64] = {};
    std::memcpy(text, field.data(), std::min(field.size(), sizeof text - 1));
    const double value = std::strtod(text, nullptr);
    return std::isfinite(value) ? value : 0;
}

// A decimal number truncated to a 64-bit int; out of range reads as 0.
int64_t WholeField(std::string_view field)
{
    const double value = std::trunc(RealField(field));
    return std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

void TextField(std::string_view field, char (&out)[16])
{
    std::memcpy(out, field.data(), std::min(field.size(), sizeof out));
}

char FirstChar(std::string_view field)
{
    return field.empty() ? '\0' : field.front();
}

uint8_t ByteField(std::string_view field)
{
    return static_cast<uint8_t>(IntField(field));
}

bool SplitFields(std::string_view line, std::string_view (&fields)[kRecordFields])
{
    for (int i = 0; i < kRecordFields - 1; ++i)
        if (!qm::TakeField(line, ',', fields[i]))
            return false;
    fields[kRecordFields - 1] = line.substr(0, line.find(','));
    return true;
}

TTradeBlotter RecordOf(const std::string_view (&f)[kRecordFields])
{
    TTradeBlotter e{};
    TAccOrder& o = e.Order;
    TextField(f[0], e.AccNo);
    o.OrderNo = IntField(f[1]);
    o.ExtOrderNo = WholeField(f[2]);
    TextField(f[3], o.ProdCode);
    o.BuySell = FirstChar(f[4]);
    o.Qty = IntField(f[5]);
    o.Price = IntField(f[6]);
    o.TimeStamp = RealField(f[7]);
    o.Status = ByteField(f[8]);
    o.OrderType = static_cast<char>(ByteField(f[9]));
    o.ValidType = static_cast<char>(ByteField(f[10]));
    o.SpecTime = IntField(f[11]);
    o.StopPrice = IntField(f[12]);
    o.StopType = FirstChar(f[13]);
    o.TradedQty = IntField(f[15]);
    TextField(f[16], o.Ref);
    TextField(f[17], o.Ref2);
    o.OpenClose = FirstChar(f[18]);
    o.Byte80 = ByteField(f[19]);
    TextField(f[20], o.Initiator);
    o.UpLevel = IntField(f[21]);
    o.UpPrice = IntField(f[22]);
    o.DownLevel = IntField(f[23]);
    o.DownPrice = IntField(f[24]);
    o.SchedTime = IntField(f[25]);
    o.CondType = static_cast<char>(ByteField(f[26]));
    TextField(f[27], o.Code548);
    TextField(f[28], e.AENo);
    o.DecInPrice = ByteField(f[29]);
    e.BlotterId = IntField(f[30]);
    e.Version = IntField(f[31]);
    e.UpdateTime = IntField(f[32]);
    return e;
}

qm::CurlRequest& Download()
{
    static qm::CurlRequest request;
    return request;
}

// Set when a download was asked for before the broker named its data page:
// the next poll fails the load, so the store goes on to the follow-up.
bool gNoDataPage = false;

void OnDownloaded(const char* body, size_t length)
{
    std::string text;
    std::vector<TTradeBlotter> entries;
    if (!UnzipNamedEntry(std::string_view(body, length), "traderblotter", text, kMaxText) ||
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
    return 7 + (HasRightByte(116, 3) ? 0 : 8);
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
    entries.clear();
    std::string_view rest = text, length, status, unused;
    if (!qm::TakeField(rest, ':', length) || !qm::TakeField(rest, ':', status) ||
        !qm::TakeField(rest, ':', unused))
        return false;
    size_t announced = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), announced);
    if (error != std::errc() || end != length.data() + length.size() || announced != text.size() ||
        status != "0")
        return false;
    bool first = true;
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (first)
            line = line.substr(0, line.find(':'));
        first = false;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view fields[kRecordFields];
        if (!SplitFields(line, fields))
            break;
        entries.push_back(RecordOf(fields));
    }
    return true;
}

bool StartTradeBlotterDownload()
{
    if (!HasRightByte(116, 4))
        return false;
    const std::string url =
        TradeBlotterDownloadUrl(WebLink(kWebDataBase), TradeBlotterStatusMode(), LoginSession.userId);
    if (url.empty()) {
        WriteLog("LoadTradeBlotter: no data page address");
        gNoDataPage = true;
        return true;
    }
    // The query carries the session's token and web key: only the page is logged.
    const std::string page = url.substr(0, url.find('?'));
    DebugPrint("LoadTradeBlotter:%s", page.c_str());
    qm::CurlRequest& request = Download();
    if (request.Busy())
        request.Cancel();
    request.url = url;
    request.maxBody = kMaxZipped;
    request.onDone = OnDownloaded;
    request.onError = [](int code, long status) {
        WriteLog("LoadTradeBlotter: error %d (HTTP %ld)", code, status);
        TradeBlotterDownloadFailed();
    };
    return request.Start() == 0;
}

void AbortTradeBlotterDownload()
{
    if (Download().Busy())
        Download().Cancel();
}

bool SendTradeBlotterFollowUp(int32_t since)
{
    if (!HasRightByte(116, 4))
        return true; // nothing to ask for: the load is done
    if (TccLink == nullptr || LoginSession.userId[0] == '\0')
        return false;
    return TccLink->SendLoadData("", "", kLoadBlotterMask, since, TradeBlotterStatusMode(),
                                 kLoadBlotterKind) >= 0;
}

void PollTradeBlotterDownload()
{
    if (std::exchange(gNoDataPage, false))
        TradeBlotterDownloadFailed();
    Download().Deliver();
}
