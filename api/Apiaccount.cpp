// The order port's account data: order, trade, position and balance lists,
// the AE lists, the price-side link controls and the pushes of AE trades and
// link states.
#include <cctype>
#include <cstring>

#include "api/Apirecv.h"
#include "api/Traderapisvr.h"
#include "core/Clock.h"
#include "links/Pricetick.h"

namespace {

// Width of the text fields as written and compared here; local copies take one byte more so that a
// full field still ends in a zero.
constexpr int kField16 = 16;

// A request and the header of its answer share an id, while the rows behind a header go out under
// their own: 3186 is followed by 3119 rows, 9181 by 9109 rows and 3187 by 9901 or 9902.
enum : int32_t {
    kApiMsgOrderPush = 3119,
    kApiMsgTradeList = 3181,
    kApiMsgOrderList = 3186,
    kApiMsgAccountData = 3187,
    kApiMsgRequestLinkAddresses = 9011,
    kApiMsgRotateLink = 9012,
    kApiMsgLinkState = 9013,
    kApiMsgLinkStatePush = 9014,
    kApiMsgAeTradeCount = 9081,
    kApiMsgAeOrderCount = 9086,
    kApiMsgAeDoneTrade = 9109,
    kApiMsgAeOrderPush = 9119,
    kApiMsgAeTrades = 9181,
    kApiMsgAeOrders = 9186,
    kApiMsgPosition = 9901,
    kApiMsgBuyingPower = 9902,
};

// Bits of the 3187 request's mask, so 5 asks for positions and balance together; other bits are
// ignored.
constexpr int32_t kMaskPositions = 4;
constexpr int32_t kMaskBalance = 1;
// Upper limits of the rows kept for the AE lists. The count answered to the client is taken before
// the cut and so can be larger than the highest index it may ask for.
constexpr size_t kAeTradeSnapshot = 10000;
constexpr size_t kAeOrderSnapshot = 1000;

// Clears the message before writing the two leading fields, which lets one message object be
// reused for row after row. The kind is 3 in headers and in position and buying power answers, 0
// in the AE rows and link states.
void Begin(TTextAPIMsg& msg, int32_t id, int32_t kind)
{
    msg.Clear();
    msg.AddInt(id);
    msg.AddInt(kind);
}

// The amount is price times quantity, still scaled by the price decimals: 348500 with 1 decimal
// over 100 shares is 34850 / 100 = 348.5. A quantity of 0 gives 0 instead of a division by zero.
double AveragePrice(int64_t amount, int64_t qty, int32_t decimals)
{
    return qty == 0 ? 0 : Int64ToPrice(amount, decimals) / static_cast<double>(qty);
}

// Compares without regard to case, so "all" and "All" match but "ALLX" does not. The zero-filled
// copy stays terminated even when the code fills all 16 characters.
bool IsAll(const char* code)
{
    char upper[kField16 + 1] = {};
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (int i = 0; i < kField16 && code[i]; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
    return std::strcmp(upper, "ALL") == 0;
}

// The 9109 AE trade and the 9119 AE order carry fewer fields than 3109 and 3119.
void WriteAeTrade(TTextAPIMsg& msg, const TTradeLogData& t)
{
    const TAccOrder& o = t.Order;
    const int8_t decimals = static_cast<int8_t>(o.DecInPrice);
    // The order of the Add calls from here on is the line format the client reads by position, so
    // a field moved or left out shifts everything behind it.
    Begin(msg, kApiMsgAeDoneTrade, 0);
    msg.AddInt(t.Sequence);
    msg.AddText(t.AccNo, kField16);
    msg.AddInt(o.OrderNo);
    msg.AddText(o.ProdCode, kField16);
    msg.AddChar(o.BuySell);
    msg.AddPrice(o.Price, decimals);
    msg.AddInt(o.Qty);
    msg.AddChar(o.OpenClose);
    msg.AddText(o.Ref, kField16);
    msg.AddText(o.Ref2, kField16);
    msg.AddInt(t.Value94);
    msg.AddInt64(t.TradeNo);
    msg.AddInt(o.Status);
    msg.AddInt(t.Time);
    msg.EndLine();
}

// The account is passed separately because the AE order list pairs each order with its account.
// Unlike the trade row, this one starts with the status, ahead of the account.
void WriteAeOrder(TTextAPIMsg& msg, const std::string& account, const TAccOrder& o)
{
    Begin(msg, kApiMsgAeOrderPush, 0);
    msg.AddInt(o.Status);
    msg.AddText(account.c_str(), kField16);
    msg.AddInt(o.OrderNo);
    msg.AddText(o.ProdCode, kField16);
    msg.AddChar(o.BuySell);
    msg.AddPrice(o.Price, static_cast<int8_t>(o.DecInPrice));
    msg.AddInt(o.Qty);
    msg.AddChar(o.OpenClose);
    // Going through uint8_t writes the type as a number from 0 to 255, never as a negative one.
    msg.AddInt(static_cast<uint8_t>(o.OrderType));
    msg.AddInt(static_cast<uint8_t>(o.ValidType));
    msg.AddInt(o.SpecTime);
    msg.AddText(o.Ref, kField16);
    msg.EndLine();
}

} // namespace

// Returns kApiLineIncomplete only when a field the request needs cannot be read. A refused request
// is answered by a message or by silence and still returns 0, as does an unknown id. Field 2 is
// the first one after the id and the kind.
int TTraderAPISvr::HandleAccountRequest(int32_t id, TTextAPIMsg& line)
{
    int32_t first = 0;
    int32_t second = 0;
    switch (id) {
    case kApiMsgOrderList:
        SendOrderList();
        return 0;
    case kApiMsgTradeList:
        // Missing or unreadable bounds count 0: the whole list.
        if (line.SeekField(2) == 0 && line.GetInt(first) == 0)
            (void)line.GetInt(second);
        SendDoneTradeList(first, second);
        return 0;
    case kApiMsgAccountData:
        if (line.SeekField(2) != 0 || line.GetInt(first) != 0)
            return kApiLineIncomplete;
        SendAccountData(first);
        return 0;
    case kApiMsgPosition:
        return OnPositionRequest(line);
    case kApiMsgAeTradeCount:
    case kApiMsgAeOrderCount:
        if (!core_.HasRight(kRightAeMode)) {
            SendAeHeader(id, kApiFailed, "Invalid Request !");
            return 0;
        }
        if (id == kApiMsgAeTradeCount) {
            // The count request also takes the snapshot that 9181 later reads, so the indexes a
            // client works through stay put while the live list changes. Until a count was asked
            // for, 9181 finds nothing to send.
            std::vector<TTradeLogData> trades = core_.AeTrades();
            const int32_t count = static_cast<int32_t>(trades.size());
            trades.resize(std::min(trades.size(), kAeTradeSnapshot));
            aeTradeSnapshot_ = std::move(trades);
            SendAeHeader(id, count, nullptr);
        } else {
            // Same scheme as for the trades, with its own snapshot and limit; asking for one count
            // leaves the other list's snapshot as it was.
            auto orders = core_.AeOrders();
            const int32_t count = static_cast<int32_t>(orders.size());
            orders.resize(std::min(orders.size(), kAeOrderSnapshot));
            aeOrderSnapshot_ = std::move(orders);
            SendAeHeader(id, count, nullptr);
        }
        return 0;
    case kApiMsgAeTrades:
    case kApiMsgAeOrders:
        // The index is read before the right is checked, so an unreadable line counts as
        // incomplete even for a user without the AE right.
        if (line.SeekField(2) != 0 || line.GetInt(first) != 0)
            return kApiLineIncomplete;
        if (!core_.HasRight(kRightAeMode))
            SendAeHeader(id, kApiFailed, "Invalid Request !");
        else if (id == kApiMsgAeTrades)
            SendAeTrades(first);
        else
            SendAeOrders(first);
        return 0;
    case kApiMsgRequestLinkAddresses:
        // The field has to be readable although its value is not used.
        if (line.SeekField(2) != 0 || line.GetInt(first) != 0)
            return kApiLineIncomplete;
        core_.RequestClosedLinkAddresses();
        return 0;
    case kApiMsgRotateLink:
        if (line.SeekField(2) != 0 || line.GetInt(first) != 0)
            return kApiLineIncomplete;
        // The field is the link letter's character code; a letter reads as 0.
        if (first == 0)
            core_.RotatePriceServers();
        else if (first == 'S' || first == 'W' || first == 'X')
            core_.RotateLink(static_cast<char>(first));
        return 0;
    case kApiMsgLinkState:
        if (line.SeekField(2) != 0 || line.GetInt(first) != 0)
            return kApiLineIncomplete;
        // Keeps the code within 1 to 127, where the cast to char cannot change it; other values
        // get no answer.
        if (first > 0 && first < 128)
            SendLinkState(static_cast<char>(first));
        return 0;
    default:
        return 0;
    }
}

// Sends a header with the number of orders, then one push line per order, all at once. Without an
// order list nothing is sent at all.
void TTraderAPISvr::SendOrderList()
{
    if (!core_.HasOrderList())
        return;
    const std::string account = core_.CurrentAccount();
    const bool loaded = core_.OrdersLoaded();
    // Orders not yet loaded give a header with count 0 and kApiFailed, which a client can tell
    // from a loaded but empty list, sent as 0 with kApiOk.
    const std::vector<TAccOrder> orders = loaded ? core_.AccountOrders() : std::vector<TAccOrder>{};
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    Begin(msg, kApiMsgOrderList, 3);
    msg.AddText(account.c_str(), kField16);
    msg.AddInt(static_cast<int32_t>(orders.size()));
    msg.AddInt(loaded ? kApiOk : kApiFailed);
    msg.EndLine();
    SendTo(msg, "Send Order List error %d!");
    for (const TAccOrder& order : orders) {
        WriteOrderPush(msg, account.c_str(), order);
        SendTo(msg, "Send Order error %d!");
    }
}

// Both bounds are inclusive sequence numbers and 0 leaves that side open. With trades 3 and 5
// listed, 4 and 0 select only trade 5, while 5 and 3 select none and leave just a header with
// count 0.
void TTraderAPISvr::SendDoneTradeList(int32_t first, int32_t last)
{
    // Collected first because the header has to carry the count before any row goes out.
    std::vector<TTradeLogData> selected;
    for (const TTradeLogData& t : core_.DoneTrades())
        if ((first == 0 || t.Sequence >= first) && (last == 0 || t.Sequence <= last))
            selected.push_back(t);
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    Begin(msg, kApiMsgTradeList, 3);
    msg.AddText(core_.CurrentAccount().c_str(), kField16);
    msg.AddInt(static_cast<int32_t>(selected.size()));
    msg.EndLine();
    SendTo(msg, "Send Trade List error %d!");
    for (const TTradeLogData& t : selected) {
        WriteDoneTradePush(msg, DoneTradeOf(t));
        SendTo(msg, "Send Done Trade error %d!");
    }
}

// Positions come before the balance when both bits are set. For positions only the header is sent
// here, and the rows follow from PositionStep.
void TTraderAPISvr::SendAccountData(int32_t mask)
{
    const std::string account = core_.CurrentAccount();
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    if ((mask & kMaskPositions) != 0 && core_.HasPositionList()) {
        const bool loaded = core_.PositionsLoaded();
        Begin(msg, kApiMsgAccountData, 3);
        msg.AddInt(kMaskPositions);
        msg.AddText(account.c_str(), kField16);
        msg.AddInt(loaded ? static_cast<int32_t>(core_.Positions().size()) : 0);
        msg.AddInt(loaded ? kApiOk : kApiFailed);
        msg.EndLine();
        SendTo(msg, "Send Account Data error %d!");
        // Replaces the codes already waiting, since the full list covers them too.
        if (loaded)
            positionQueue_.assign(1, "ALL");
    }
    // The balance header has a fixed count of 1 and is followed at once by its single 9902 line.
    if ((mask & kMaskBalance) != 0) {
        Begin(msg, kApiMsgAccountData, 3);
        msg.AddInt(kMaskBalance);
        msg.AddText(account.c_str(), kField16);
        msg.AddInt(1);
        msg.AddInt(kApiOk);
        msg.EndLine();
        SendTo(msg, "Send Account Data error %d!");
        Begin(msg, kApiMsgBuyingPower, 3);
        msg.AddText(account.c_str(), kField16);
        msg.AddDouble(core_.BuyingPower());
        msg.EndLine();
        SendTo(msg, "Send Buying Power error %d!");
    }
}

// Only queues the product code; PositionStep sends the answer. This gathers requests that arrive
// close together into one pass.
int TTraderAPISvr::OnPositionRequest(TTextAPIMsg& line)
{
    char account[kField16 + 1] = {};
    char code[kField16 + 1] = {};
    if (line.SeekField(2) != 0 || line.GetText(account, kField16) != 0 || line.GetText(code, kField16) != 0)
        return kApiLineIncomplete;
    // An empty code, an account other than the current one or a missing position list is dropped
    // without an answer.
    if (code[0] == '\0' || !core_.HasPositionList() ||
        !SameField(account, core_.CurrentAccount().c_str(), kField16))
        return 0;
    if (IsAll(code)) {
        positionQueue_.assign(1, "ALL");
        return 0;
    }
    // A code asked for twice before the next step is answered once. One added behind a waiting
    // "ALL" does no harm, as the step stops at "ALL".
    if (std::find(positionQueue_.begin(), positionQueue_.end(), code) == positionQueue_.end())
        positionQueue_.push_back(code);
    return 0;
}

// Answers the queued position requests, at most once per kPositionStepMs however often it is
// called.
void TTraderAPISvr::PositionStep()
{
    const int64_t now = qm::NowMilliseconds();
    if (now - lastPositionStepMs_ < kPositionStepMs)
        return;
    // The time is taken before the queue is looked at, so an idle step starts a new interval too
    // and a request arriving just after it waits for the next one.
    lastPositionStepMs_ = now;
    // Leaving here keeps the queue, so waiting codes are answered by a later step once the port
    // serves again.
    if (!Serves() || positionQueue_.empty() || !core_.HasPositionList())
        return;
    // One list serves the whole queue, so all answers of a step show the same state.
    const std::vector<TAccPos> positions = core_.Positions();
    for (const std::string& code : positionQueue_) {
        if (code == "ALL") {
            for (const TAccPos& position : positions)
                SendPosition(position);
            break;
        }
        for (const TAccPos& position : positions)
            if (SameField(position.ProdCode, code.c_str(), kField16))
                SendPosition(position);
    }
    // Codes that matched no position are dropped here as well, without any answer.
    positionQueue_.clear();
}

void TTraderAPISvr::SendPosition(const TAccPos& p)
{
    const int32_t decimals = p.DecInPrice;
    const bool shortSide = p.InOutSide == 'S';
    // Starting values for the net position; whatever GetNetPosition leaves untouched goes out as
    // 0.
    char netSide = 'B';
    int64_t netQty = 0;
    int64_t netAmount = 0;
    (void)GetNetPosition(p, &netSide, &netQty, &netAmount);
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    Begin(msg, kApiMsgPosition, 3);
    msg.AddText(core_.CurrentAccount().c_str(), kField16);
    msg.AddText(p.ProdCode, kField16);
    // A short quantity is written as negative, but the average beside it is worked out from the
    // unsigned quantity. The net figures below follow the same pattern with netSide.
    msg.AddInt(shortSide ? -p.InOutQty : p.InOutQty);
    msg.AddDouble(AveragePrice(p.InOutAmt, p.InOutQty, decimals));
    msg.AddInt(p.DayLong);
    msg.AddDouble(AveragePrice(p.DayLongAmt, p.DayLong, decimals));
    msg.AddInt(p.DayShort);
    msg.AddDouble(AveragePrice(p.DayShortAmt, p.DayShort, decimals));
    msg.AddInt(static_cast<int32_t>(netSide == 'S' ? -netQty : netQty));
    msg.AddDouble(AveragePrice(netAmount, netQty, decimals));
    msg.EndLine();
    SendTo(msg, "Send Position error %d!");
}

// The result is a count for 9081 and 9086 and kApiOk or kApiFailed otherwise. The text field is
// left out altogether when text is null, so a good answer has one field less than a refusal.
void TTraderAPISvr::SendAeHeader(int32_t id, int32_t result, const char* text)
{
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    Begin(msg, id, 3);
    msg.AddInt(result);
    if (text != nullptr)
        msg.AddText(text, 100);
    msg.EndLine();
    SendTo(msg, "Send Reply error %d!");
}

// Index 0 sends the whole snapshot, and 1 up to the count sends a single trade.
void TTraderAPISvr::SendAeTrades(int32_t index)
{
    // An empty snapshot is reported first, whatever the index.
    const int32_t count = static_cast<int32_t>(aeTradeSnapshot_.size());
    if (count == 0)
        return SendAeHeader(kApiMsgAeTrades, kApiFailed, "No AETrades !");
    if (index < 0 || index > count)
        return SendAeHeader(kApiMsgAeTrades, kApiFailed, "Invalid AETrade Index !");
    SendAeHeader(kApiMsgAeTrades, kApiOk, nullptr);
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    // Turns the index from 1 into a position from 0: index 2 runs i from 1 to below 2 and sends
    // just the second trade.
    for (int32_t i = index == 0 ? 0 : index - 1; i < (index == 0 ? count : index); ++i) {
        WriteAeTrade(msg, aeTradeSnapshot_[static_cast<size_t>(i)]);
        SendTo(msg, "Send AE Done Trade error %d!");
    }
}

// Follows SendAeTrades in its index rules and refusals, reading the order snapshot.
void TTraderAPISvr::SendAeOrders(int32_t index)
{
    const int32_t count = static_cast<int32_t>(aeOrderSnapshot_.size());
    if (count == 0)
        return SendAeHeader(kApiMsgAeOrders, kApiFailed, "No AEOrders !");
    if (index < 0 || index > count)
        return SendAeHeader(kApiMsgAeOrders, kApiFailed, "Invalid AEOrder Index !");
    SendAeHeader(kApiMsgAeOrders, kApiOk, nullptr);
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    for (int32_t i = index == 0 ? 0 : index - 1; i < (index == 0 ? count : index); ++i) {
        const auto& [account, order] = aeOrderSnapshot_[static_cast<size_t>(i)];
        WriteAeOrder(msg, account, order);
        SendTo(msg, "Send AE Order error %d!");
    }
}

// Pushes one trade in the same 9109 layout the list uses, so a client needs a single reader for
// both. The snapshot is not touched; a new count request is needed to see the trade there.
void TTraderAPISvr::AeDoneTrade(const TTradeLogData& trade)
{
    if (!Serves() || !core_.HasRight(kRightAeMode))
        return;
    // The precision given to %.*s limits the read to 16 characters, so a field that fills its
    // whole width needs no terminator.
    if (state_.showMessages)
        Log("AE Done Trade: trade#%lld acc=%.*s:%d, ref %.*s", static_cast<long long>(trade.TradeNo),
            kField16, trade.AccNo, trade.Order.OrderNo, kField16, trade.Order.Ref);
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    WriteAeTrade(msg, trade);
    SendTo(msg, "Send AE Done Trade error %d!");
}

void TTraderAPISvr::SendLinkState(char code)
{
    // P and Q stand for the user's login here and are not looked up as links. A negative state
    // sends nothing.
    const int32_t state = code == 'P' || code == 'Q' ? core_.UserLoginStatus() : core_.LinkState(code);
    if (state < 0)
        return;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    Begin(msg, kApiMsgLinkStatePush, 0);
    msg.AddInt(static_cast<unsigned char>(code));
    msg.AddInt(state);
    msg.EndLine();
    SendTo(msg, "Send Link State error %d!");
}

// Pushes a state change without a request. Unlike SendLinkState it checks first whether a client
// is served and, with messages shown, logs why nothing went out.
void TTraderAPISvr::LinkStatus(char code)
{
    if (!Serves()) {
        if (state_.showMessages)
            Log(state_.started ? "API not connected!" : "API not started!");
        return;
    }
    SendLinkState(code);
}

// Lists the held trades numbered from 1 and leaves them held; the opening and closing lines are
// logged even when there are none.
void TTraderAPISvr::LogHeldTrades()
{
    Log("*** No. of Pending Trade %d ***", static_cast<int>(heldTrades_.size()));
    int index = 0;
    for (const TApiDoneTrade& t : heldTrades_)
        Log("Pending Trade %d: %.*s:%d %.*s %s %d @ %s", ++index, kField16, t.account, t.order.OrderNo,
            kField16, t.order.ProdCode, SideText(t.order.BuySell), t.order.Qty,
            FormatOrderPrice(t.order.Price, t.order.DecInPrice).c_str());
    Log("***");
}
