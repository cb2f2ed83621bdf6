#include "charts/Chartapi.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Regini.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"

namespace {

constexpr int32_t kFeedNoBid = 2147483647;
// Written as a subtraction because 2147483648 does not fit a 32-bit int.
constexpr int32_t kFeedNoAsk = -2147483647 - 1;
constexpr uint32_t kFeedLoopback = 0x7F000001;

// A 16-character code fills its field without a closing zero. The result serves as the precision
// of "%.*s", which stops snprintf from reading past the field.
int FeedSymbolLength(const char* symbol)
{
    return static_cast<int>(strnlen(symbol, 16));
}

// A price of 38120 with 2 decimals, for TENCENT and field 129, becomes "I TENCENT 129 381.20".
void AppendFeedPriceLine(std::string& lines, const char* symbol, int32_t field, int32_t price,
                         int32_t decimals)
{
    // The longest line takes about 132 bytes: 16 for the symbol, 11 for the field, 100 for the
    // value and the separators. It must keep fitting, because snprintf returns the untruncated
    // length and the append below relies on it.
    char line[200];
    const std::string value = FormatPrice(price, decimals, 1);
    const int length = snprintf(line, sizeof line, "I %.*s %d %.100s\n", FeedSymbolLength(symbol), symbol,
                                field, value.c_str());
    if (length > 0)
        lines.append(line, static_cast<size_t>(length));
}

void CopyFeedField(char (&field)[16], const char* text)
{
    qm::CopyCode(field, text ? text : "");
}

} // namespace

// Only the first level of the trade, bid and ask prices is used, and 0 means no value. The lines
// come in a fixed order: last, bid, ask, high, low, open, close.
std::string FeedSnapshotLines(const char* symbol, const TProduct& quote)
{
    std::string lines;
    const int32_t decimals = quote.Decimals;
    if (quote.TradePrice[0] != 0)
        AppendFeedPriceLine(lines, symbol, kFeedLast, quote.TradePrice[0], decimals);
    if (quote.BidPrice[0] != 0 && quote.BidPrice[0] != kFeedNoBid)
        AppendFeedPriceLine(lines, symbol, kFeedBid, quote.BidPrice[0], decimals);
    if (quote.AskPrice[0] != 0 && quote.AskPrice[0] != kFeedNoAsk)
        AppendFeedPriceLine(lines, symbol, kFeedAsk, quote.AskPrice[0], decimals);
    const struct {
        int32_t field;
        int32_t price;
    } others[] = {{kFeedHigh, quote.HighPrice},
                  {kFeedLow, quote.LowPrice},
                  {kFeedOpen, quote.OpenPrice},
                  {kFeedClose, quote.PrevClose}};
    for (const auto& other : others)
        if (other.price != 0)
            AppendFeedPriceLine(lines, symbol, other.field, other.price, decimals);
    return lines;
}

// The price is formatted with the trade's own decimals, so no quote has to be looked up.
std::string FeedTradeLines(const char* symbol, const TTickerData& trade)
{
    std::string lines;
    if (trade.Price != 0)
        AppendFeedPriceLine(lines, symbol, kFeedLast, trade.Price, trade.DecInPrice);
    if (trade.Qty != 0) {
        char line[100];
        const int length = snprintf(line, sizeof line, "I %.*s %d %d\n", FeedSymbolLength(symbol), symbol,
                                    kFeedQty, trade.Qty);
        if (length > 0)
            lines.append(line, static_cast<size_t>(length));
    }
    return lines;
}

TCacLink::TCacLink() : KvtSockCli(false)
{
    SetFramed(0);
    SetHeartbeat(false, 0);
    SetHeartbeatTimeout(false, 0);
    // The handlers capture nothing, so they hold no pointer to the link or its feed.
    KvtSockCliEvents& events = Events();
    events.OnConnected = [](int sock) { DebugPrint("Cac Connected (%d)", sock); };
    events.OnClosed = [](int sock) { DebugPrint("Cac Disconnected (%d)", sock); };
    events.OnError = [](int sock, int32_t code) { DebugPrint("Cac Socket Error (%d): %d", sock, code); };
    // The chart program has nothing to say to the terminal.
    events.OnRawReceived = [](int, const uint8_t*, int32_t length) { return length; };
}

TChartFeed::TChartFeed(TChartFeedPorts ports) : ports_(std::move(ports))
{
    // Set before any connect, so that a refused first attempt is retried too.
    link_.SetAutoReconnect(true);
}

// Gives back a subscription still held. This calls the release port, so whatever that port
// captures must outlive the feed.
TChartFeed::~TChartFeed()
{
    if (subscribed_)
        ReleaseFeedProduct();
    (void)link_.Close();
}

// A failed start is only logged and connecting goes on. Each call runs the program again, whereas
// the connection and subscription are not doubled.
void TChartFeed::StartChartProgram(const char* product)
{
    enabled_ = true;
    SetChartSymbol(product, product);
    RunChartProgram();
    ConnectChartProgram();
}

void TChartFeed::SetChartSymbol(const char* symbol, const char* product)
{
    // Remembered first because releasing clears subscribed_. The release must also come before the
    // copy, since it reads the old code from product_. If the new product is empty, the
    // subscription ends until ConnectChartProgram runs again.
    const bool held = subscribed_;
    if (held)
        ReleaseFeedProduct();
    CopyFeedField(symbol_, symbol);
    CopyFeedField(product_, product);
    if (held)
        SubscribeFeedProduct();
}

void TChartFeed::RunChartProgram()
{
    const std::string path = ports_.programPath ? ports_.programPath() : std::string();
    std::string error;
    // A missing start port counts as a failed start, with an empty reason.
    if (!ports_.startProgram || ports_.startProgram(path, error) != 0) {
        WriteLog("Chart program not started: %.300s", error.c_str());
        DebugPrint("Chart program not started: %.300s", error.c_str());
    }
}

void TChartFeed::ConnectChartProgram()
{
    if (enabled_) {
        // Keeps a repeated call from connecting again while the link is up or waiting to retry.
        if (!linkWanted_) {
            // A refused connect is reported by the link and retried on its timer.
            (void)link_.ConnectIp(kFeedLoopback, ports_.port, kSockFlagNoDelay);
            linkWanted_ = true;
        }
        if (!subscribed_)
            SubscribeFeedProduct();
    }
    // Records that connecting was asked for; link_.IsConnected() tells whether the socket is up.
    connected_ = true;
}

void TChartFeed::DisconnectChartProgram()
{
    if (linkWanted_) {
        (void)link_.Disconnect();
        linkWanted_ = false;
    }
    if (subscribed_)
        ReleaseFeedProduct();
    connected_ = false;
}

void TChartFeed::SubscribeFeedProduct()
{
    // subscribed_ stays false here, so a later connect with a product set can still subscribe.
    if (product_[0] == 0)
        return;
    const std::string product = Product();
    if (ports_.subscribe)
        ports_.subscribe(product.c_str());
    subscribed_ = true;
}

void TChartFeed::ReleaseFeedProduct()
{
    subscribed_ = false;
    if (product_[0] == 0)
        return;
    const std::string product = Product();
    if (ports_.release)
        ports_.release(product.c_str());
}

void TChartFeed::Poll()
{
    link_.Poll();
}

void TChartFeed::SendSnapshot()
{
    // The null test must come before the list is asked about the product.
    if (!enabled_ || !link_.IsConnected() || PriceList == nullptr || PriceList->IsUpdatedByKey(product_) <= 0)
        return;
    TProduct quote{};
    if (PriceList->GetByKey(product_, quote) < 0)
        return;
    SendFeedLine(FeedSnapshotLines(symbol_, quote));
}

void TChartFeed::OnTicker(const TTickerData& trade)
{
    // The comparison ends at a zero byte or after 16 characters, so full-length codes match and a
    // mere prefix such as "HSI" does not match "HSIZ6".
    if (!enabled_ || strncmp(trade.ProdCode, product_, sizeof product_) != 0)
        return;
    SendFeedLine(FeedTradeLines(symbol_, trade));
}

void TChartFeed::SendFeedLine(const std::string& text)
{
    // The text is empty when a quote or trade had no value to send.
    if (text.empty() || !link_.IsConnected())
        return;
    (void)link_.SendRaw(text.data(), static_cast<int32_t>(text.size()));
}

std::string TChartFeed::Symbol() const
{
    // A full 16-character code has no closing zero, so the length is bounded by the field.
    return std::string(symbol_, strnlen(symbol_, sizeof symbol_));
}

std::string TChartFeed::Product() const
{
    return std::string(product_, strnlen(product_, sizeof product_));
}

// Takes two subscriptions; ReleaseFeedQuotes must give back both, with the same price kind.
void SubscribeFeedQuotes(const char* product)
{
    SubscribePrice(product, kPriceKindFull);
    SubscribeTicker(product);
}

void ReleaseFeedQuotes(const char* product)
{
    ReleasePrice(product, kPriceKindFull);
    ReleaseTicker(product);
}

TChartFeed* ChartFeed()
{
    return ChartFeedService->Feed();
}

std::string ChartProgramPath()
{
    std::string path;
    if (TRegIniPtr ini = OpenRootIni())
        path = ini->ReadString("ChartApi", "ProgramPath", "");
    // No separator is added, so GetExePath() has to end in one.
    return path.empty() ? GetExePath() + kChartProgramName : path;
}
