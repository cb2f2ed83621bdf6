/*
 * Serves a ticker client over text lines: OnReceived has the bytes cut into lines, HandleLine
 * turns a subscribe or release line into a change of list_ and a reply, and Push filters ticks
 * against list_ and allTypes_ before sending them. A reply goes to the socket that asked, a tick
 * to the last accepted one, so Push needs an OnAccepted first. Replies and ticks are built in the
 * same buffer_, so one message must be handed to send_ before the next is begun.
 */
#include "api/Traderapiticker.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "api/Apirecv.h"
#include "core/Commonio.h"

namespace {

enum : int32_t {
    kTickMsgPlain = 5102,
    kTickMsgAllTypes = 5103,
    kTickMsgSubscribe = 5107,
    kTickMsgRelease = 5108,
};
// Replies and, as the exception of the protocol, the ticks.
constexpr int32_t kTickKind = 3;
constexpr int kTickCodeField = 16;
constexpr int16_t kTickTypeNormal = 1;
constexpr int16_t kTickTypeAuction = 20;

void StartTickerMessage(TTextAPIMsg& msg, int32_t id)
{
    msg.Clear();
    msg.AddInt(id);
    msg.AddInt(kTickKind);
}

// Ignores case and compares at most 16 characters, the size of productCode: "HSIZ6" and "hsiz6"
// are one product.
bool SameTickerCode(const char* a, const char* b)
{
    return strncasecmp(a, b, kTickCodeField) == 0;
}

} // namespace

// Price 2345 with DecInPrice 1 goes out as 234.5, giving "5102,3,HSIZ6,234.5,2,1718000000"; the
// all-types form adds the type as a last field.
void WriteTickerPush(TTextAPIMsg& msg, const TTickerData& tick, bool allTypes)
{
    StartTickerMessage(msg, allTypes ? kTickMsgAllTypes : kTickMsgPlain);
    msg.AddText(tick.ProdCode, kTickCodeField);
    msg.AddPrice(tick.Price, static_cast<int8_t>(tick.DecInPrice));
    msg.AddInt(tick.Qty);
    msg.AddInt(tick.Time);
    if (allTypes)
        msg.AddInt(tick.Value94);
    msg.EndLine();
}

TTraderAPITickerSvr::TTraderAPITickerSvr(TApiTickerFeed feed, TSend send, TLog log)
    : feed_(std::move(feed)), send_(std::move(send)), log_(std::move(log))
{
    list_.reserve(kListCapacity);
}

void TTraderAPITickerSvr::Log(const std::string& line) const
{
    if (log_)
        log_(line);
}

bool TTraderAPITickerSvr::OnAccepted(int sock, uint32_t peerAddress)
{
    const std::string peer = ApiPeerText(peerAddress);
    if (localOnly_ && !IsLocalApiPeer(peerAddress)) {
        Log("Ticker Link refused from " + peer + ": Local Only is on!");
        return false;
    }
    tickerClient_ = sock;
    Log("Ticker Link Connected from " + peer + "!");
    return true;
}

void TTraderAPITickerSvr::OnClosed(int sock)
{
    // A socket that a newer client has replaced may close later; it must not clear the newer one.
    if (sock != tickerClient_)
        return;
    tickerClient_ = -1;
    Log("Ticker Link Disconnected!");
}

int32_t TTraderAPITickerSvr::OnReceived(int sock, const char* bytes, int32_t length)
{
    return ReceiveApiLines(bytes, length,
                           [&](int32_t id, TTextAPIMsg& line) { return HandleLine(sock, id, line); });
}

int TTraderAPITickerSvr::HandleLine(int sock, int32_t id, TTextAPIMsg& line)
{
    if (id != kTickMsgSubscribe && id != kTickMsgRelease)
        return 0;
    // The extra zeroed byte keeps a code of 16 characters terminated.
    char code[kTickCodeField + 1] = {};
    if (line.SeekField(2) != 0 || line.GetText(code, kTickCodeField) != 0)
        return kApiLineIncomplete;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartTickerMessage(msg, id);
    if (id == kTickMsgSubscribe) {
        int32_t flag = 0;
        if (line.GetInt(flag) != 0)
            return kApiLineIncomplete;
        // Set before Add, so the latest subscribe request decides for the whole port, even when
        // its code is already listed or is refused.
        allTypes_ = flag != 0;
        DebugPrint("APITicker Update Ticker Request (%d): %.*s", sock, kTickCodeField, code);
        // A code already held (1) counts as success; a full list (2) is answered with -1.
        msg.AddInt(Add(code) <= 1 ? 0 : -1);
        msg.AddText(code, kTickCodeField);
        msg.AddInt(allTypes_ ? 1 : 0);
    } else {
        DebugPrint("APITicker Release Ticker (%d): %.*s", sock, kTickCodeField, code);
        msg.AddInt(Remove(code) <= 1 ? 0 : -1);
        msg.AddText(code, kTickCodeField);
    }
    msg.EndLine();
    Send(sock, msg);
    return 0;
}

bool TTraderAPITickerSvr::Subscribed(const char* code) const
{
    return std::any_of(list_.begin(), list_.end(), [code](const TAPITickerUpdData& entry) {
        return SameTickerCode(entry.productCode, code);
    });
}

int32_t TTraderAPITickerSvr::Add(const char* code)
{
    // Tested before the capacity, so a held code is answered with 1 even when the list is full.
    if (Subscribed(code))
        return 1;
    if (list_.size() >= kListCapacity)
        return 2;
    TAPITickerUpdData entry{};
    std::strncpy(entry.productCode, code, sizeof entry.productCode);
    list_.push_back(entry);
    if (feed_.subscribe)
        feed_.subscribe(entry.productCode);
    return 0;
}

int32_t TTraderAPITickerSvr::Remove(const char* code)
{
    auto found = std::find_if(list_.begin(), list_.end(), [code](const TAPITickerUpdData& entry) {
        return SameTickerCode(entry.productCode, code);
    });
    if (found == list_.end())
        return 1;
    // Copied because erase invalidates found, and the feed must get the spelling it was subscribed
    // with: "hsiz6" releases "HSIZ6".
    const TAPITickerUpdData entry = *found;
    list_.erase(found);
    if (feed_.release)
        feed_.release(entry.productCode);
    return 0;
}

void TTraderAPITickerSvr::Send(int sock, TTextAPIMsg& msg)
{
    // A failed reply is logged but does not undo the subscription change.
    if (!send_ || send_(sock, msg.Text(), msg.TextLength()) < 0)
        Log("Send Ticker Reply error!");
}

int32_t TTraderAPITickerSvr::Push(const TTickerData& tick, bool loggedIn)
{
    // Comes first, so without a client the result is -1 whatever the tick or login state.
    if (tickerClient_ < 0 || !send_)
        return -1;
    if (!loggedIn || !Subscribed(tick.ProdCode))
        return 1;
    if (!allTypes_ && tick.Value94 != kTickTypeNormal && tick.Value94 != kTickTypeAuction)
        return 1;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    WriteTickerPush(msg, tick, allTypes_);
    return send_(tickerClient_, msg.Text(), msg.TextLength());
}
