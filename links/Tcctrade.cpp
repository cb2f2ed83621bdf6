// The trade link's trade messages: done trades of the account and of the
// AE's accounts, trade updates and reports, company trades, trades to
// confirm; and the currency rates and trade classes the server pushes.
// Every sequenced push is acknowledged after it was applied, whether or not
// applying it succeeded.
#include <array>
#include <cstdio>
#include <cstring>

#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Ccyrate.h"
#include "links/Linklog.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Tccfields.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"
#include "links/Updateacc.h"

// False from a message marked as the beginning of the class list until the one marked as its end
// has been stored; TccTradeClass keeps it.
bool TradeClassesComplete = false;
// Holds the outcome of the last TccTradeConfNotice, while TradeConfirmationFlag2 belongs to
// TccTradeConfNotice2; neither handler touches the other's flag.
bool TradeConfirmationFlag = false;
bool TradeConfirmationFlag2 = false;

using qm::tcc::GetFixed;

namespace {

// Gives 0 when the message has no sequence, and the handlers that acknowledge then do so with 0.
int32_t GetSequence(const TMsgData& body)
{
    int32_t sequence = 0;
    body.GetInt32(tag::TradeSequence, &sequence);
    return sequence;
}

// A done trade's number: an 8-byte 43, else a 4-byte one sign-extended,
// else none (0). Like every typed read it takes the tag's first field.
int64_t DoneTradeNumber(const TMsgData& body)
{
    int64_t wide = 0;
    if (body.GetInt64(tag::TradeNo, &wide) == 0)
        return wide;
    int32_t narrow = 0;
    return body.GetInt32(tag::TradeNo, &narrow) == 0 ? narrow : 0;
}

// The fields 3109 and 3166 share.
void DecodeDoneTrade(const TMsgData& body, TTradeLogData& trade)
{
    std::memset(&trade, 0, sizeof(trade));
    trade.Sequence = GetSequence(body);
    body.GetInt32(tag::Time, &trade.Time);
    GetFixed(body, tag::Account, trade.AccNo);
    GetFixed(body, tag::Code582, trade.Code582);
    body.GetInt32(tag::Value583, &trade.Value583);
    TTccLink::GetOrderFields(body, trade.Order);
    // Must come after GetOrderFields: a nonzero value here replaces the time stamp in the order,
    // and 0 keeps what the order fields gave.
    double time67 = 0;
    body.GetDouble(tag::UpdateSequence, &time67);
    if (time67 != 0)
        trade.Order.TimeStamp = time67;
    body.GetInt32(tag::Value551, &trade.Value551);
    trade.TradeNo = DoneTradeNumber(body);
    GetFixed(body, tag::TradeText, trade.TradeText);
    trade.Value94 = body.IntValue(tag::Value94); // 1, 2 or 4 bytes; none in another width
}

// The fields 3171 and 3183 share; `secondAccount` gets 581.
void DecodeTradeUpdate(const TMsgData& body, TTradeLogData& trade, char (&secondAccount)[17])
{
    std::memset(&trade, 0, sizeof(trade));
    trade.Sequence = GetSequence(body);
    GetFixed(body, tag::Account, trade.AccNo);
    std::memset(secondAccount, 0, sizeof(secondAccount));
    // At most 16 bytes go into the 17 zeroed above, so the text stays terminated even when the
    // field is full.
    body.GetBytes(tag::SecondAccount, secondAccount, 16);
    TTccLink::GetOrderFields(body, trade.Order);
    body.GetInt32(tag::Value551, &trade.Value551);
    trade.TradeNo = body.GetAnyInt64(tag::TradeNo);
    GetFixed(body, tag::TradeText, trade.TradeText);
    // The trade time is derived from the order's time stamp, so this has to follow GetOrderFields.
    // DecodeDoneTrade reads a time field of its own instead.
    trade.Time = qm::tcc::WholeSeconds(trade.Order.TimeStamp);
}

// Codes are printed with a precision of 16, which bounds the read even without a terminator. A
// side or status of 0 becomes a blank, since a zero character would end up inside the log line.
// The status is shown as one digit, 2 as '2', which works for values up to 9. Price comes before
// quantity.
void LogTrade(const char* what, const TTradeLogData& trade)
{
    const TAccOrder& order = trade.Order;
    LinkLog("-Recv %s: Trade#%lld %.*s:%d %.*s %c %dx%d %c", what, static_cast<long long>(trade.TradeNo), 16,
            trade.AccNo, order.OrderNo, 16, order.ProdCode, order.BuySell ? order.BuySell : ' ', order.Price,
            order.Qty, order.Status ? static_cast<char>(order.Status + '0') : ' ');
}

// A failed send is only logged: nothing is retried here, and the trade stays applied.
void Acked(int32_t result, uint16_t id)
{
    if (result != 0)
        LinkLog("Tcc ack %u not sent: %d", static_cast<unsigned>(id), result);
}

} // namespace

namespace {

// Order references are kept before the trade is emitted, so listeners run with them already in
// place. A trade without an order number has none to keep. Clear trades go out for every user, but
// ownTradeDone is held back from administrators.
void TccTrade(TTccLink& link, const TMsgData& body)
{
    TTradeLogData trade;
    DecodeDoneTrade(body, trade);
    if (trade.Order.OrderNo != 0)
        KeepOrderReferences(trade.Order);
    LogTrade("Trade", trade);
    const TTccDataHooks& data = link.Data();
    data.addClearTrade.Emit(trade);
    if (!HasRight(Right::Administrator))
        data.ownTradeDone.Emit(trade);
    Acked(link.AckTrade(trade.Sequence), kMsgTrade);
}

// Decodes the same layout as TccTrade but goes to the report log hook and keeps no order
// references. ownTradeDone is emitted after the acknowledgement and without the administrator
// test.
void TccTrade2(TTccLink& link, const TMsgData& body)
{
    TTradeLogData trade;
    DecodeDoneTrade(body, trade);
    const TTccDataHooks& data = link.Data();
    if (data.addTradeRepLog)
        data.addTradeRepLog(trade);
    Acked(link.AckTrade2(trade.Sequence), kMsgTrade2);
    data.ownTradeDone.Emit(trade);
}

// Shares its decoding with TccTradeReport; the two differ in the hook that gets the trade and in
// the acknowledgement sent. With no hook set, the update is still acknowledged.
void TccTradeUpdate(TTccLink& link, const TMsgData& body)
{
    TTradeLogData trade;
    char secondAccount[17];
    DecodeTradeUpdate(body, trade, secondAccount);
    if (link.Data().updateTrade)
        link.Data().updateTrade(trade, secondAccount);
    Acked(link.AckTradeUpdate(trade.Sequence), kMsgTradeUpdate);
}

void TccTradeReport(TTccLink& link, const TMsgData& body)
{
    TTradeLogData trade;
    char secondAccount[17];
    DecodeTradeUpdate(body, trade, secondAccount);
    if (link.Data().updateTradeRepLog)
        link.Data().updateTradeRepLog(trade, secondAccount);
    Acked(link.AckTradeReport(trade.Sequence), kMsgTradeReport);
}

// Reads its order fields one by one instead of through GetOrderFields, so any order field not
// named here stays 0 from the memset.
void TccCompanyTrade(TTccLink& link, const TMsgData& body)
{
    TCompanyTradeData trade;
    std::memset(&trade, 0, sizeof(trade));
    trade.Sequence = GetSequence(body);
    body.GetInt32(tag::Time, &trade.Time);
    GetFixed(body, tag::Account, trade.AccNo);
    trade.Value94 = body.IntValue(tag::Value94);
    TAccOrder& order = trade.Order;
    // The side travels as an unsigned byte while BuySell is a char, hence the detour through a
    // local; the other handlers do the same.
    uint8_t side = 0;
    body.GetUInt8(tag::BuySell, &side);
    order.BuySell = static_cast<char>(side);
    GetFixed(body, tag::ProdCode, order.ProdCode);
    body.GetInt32(tag::Qty, &order.Qty);
    body.GetInt32(tag::Price, &order.Price);
    body.GetInt32(tag::OrderNo, &order.OrderNo);
    body.GetInt64(tag::ExtOrderNo, &order.ExtOrderNo);
    GetFixed(body, tag::Initiator, order.Initiator);
    GetFixed(body, tag::Code548, order.Code548);
    body.GetUInt8(tag::Decimals, &order.DecInPrice);
    // Called once the product code is in the order, since the name is filled in from the order
    // itself.
    FillOrderProductName(order);
    // Status and source are not read from the message: a company trade is by definition traded,
    // and its source is fixed to 'O'.
    order.Status = kOrderStatusTraded;
    trade.Source = 'O';
    if (link.Data().addCompanyTrade)
        link.Data().addCompanyTrade(trade);
    Acked(link.AckCompanyTrade(trade.Sequence), kMsgCompanyTrade);
}

// If the message names no account, the hook gets an empty string rather than no call. No
// acknowledgement is sent.
void TccTradeReset(TTccLink& link, const TMsgData& body)
{
    char account[17] = {};
    body.GetBytes(tag::Account, account, 16);
    if (link.Data().clearTradeLists)
        link.Data().clearTradeLists(account);
}

// Builds a record of its own type, TTradeRepLogData, rather than using the shared decoders. The
// price arrives as a double and is turned into the integer form the other trades carry.
void TccConfNewTrade(TTccLink& link, const TMsgData& body)
{
    TTradeRepLogData trade;
    std::memset(&trade, 0, sizeof(trade));
    trade.Sequence = GetSequence(body);
    GetFixed(body, tag::Account, trade.AccNo);
    body.GetInt32(tag::OrderNo, &trade.AccOrderNo);
    GetFixed(body, tag::ProdCode, trade.ProdCode);
    uint8_t side = 0;
    body.GetUInt8(tag::BuySell, &side);
    trade.BuySell = static_cast<char>(side);
    body.GetInt32(tag::TradeQty, &trade.Qty);
    body.GetInt64(tag::ExtOrderNo, &trade.OrderId);
    // Derived from OrderId, so it must follow that read. The string FormatOrderId returns lives
    // until the end of this statement, which is long enough for c_str(); the text is cut to 20
    // characters or to the field's size, whichever is less.
    std::snprintf(trade.OrderIdText, sizeof(trade.OrderIdText), "%.20s",
                  FormatOrderId(trade.OrderId).c_str());
    trade.TradeNo = body.GetAnyInt64(tag::TradeNo);
    double tradeTime = 0;
    body.GetDouble(tag::TradeTime, &tradeTime);
    trade.TradeTime = qm::tcc::WholeSeconds(tradeTime);
    body.GetUInt8(tag::Decimals, &trade.DecInPrice);
    GetFixed(body, tag::Initiator, trade.Initiator);
    body.GetUInt8(tag::Status, &trade.Status);
    GetFixed(body, tag::Code548, trade.Code548);
    double price = 0;
    body.GetDouble(tag::TradePrice, &price);
    // Needs DecInPrice, so the decimals have to be read before this line; otherwise the price
    // would be scaled with 0 decimals.
    trade.Price = PriceToInt(price, trade.DecInPrice);
    LinkLog("-Recv ConfNewTrade: Trade#%lld %.*s:%d %.*s %c %dx%d ", static_cast<long long>(trade.TradeNo),
            16, trade.AccNo, trade.AccOrderNo, 16, trade.ProdCode, trade.BuySell ? trade.BuySell : ' ',
            trade.Price, trade.Qty);
    if (link.Data().addConfNewTrade)
        link.Data().addConfNewTrade(trade);
}

// Carries only the identifying values and the new status, so these go to the hook separately
// instead of as a trade record.
void TccConfNewTradeUpdate(TTccLink& link, const TMsgData& body)
{
    const int32_t sequence = GetSequence(body);
    const int64_t tradeNo = body.GetAnyInt64(tag::TradeNo);
    uint8_t side = 0;
    body.GetUInt8(tag::BuySell, &side);
    char code548[17] = {};
    body.GetBytes(tag::Code548, code548, 16);
    uint8_t status = 0;
    body.GetUInt8(tag::Status, &status);
    LinkLog("-Recv ConfNewTrade Update: Trade#%lld %c : %d ", static_cast<long long>(tradeNo),
            side ? static_cast<char>(side) : ' ', status);
    if (link.Data().updateTradeLogStatus)
        link.Data().updateTradeLogStatus(sequence, tradeNo, static_cast<char>(side), code548, status);
}

void TccTradeConfNotice(TTccLink& link, const TMsgData& body)
{
    char account[17] = {};
    body.GetBytes(tag::Account, account, 16);
    uint8_t needed = 0;
    int8_t value617 = 0;
    int32_t value727 = 0;
    int32_t value728 = 0;
    body.GetUInt8(tag::ConfirmationNeeded, &needed);
    body.GetInt8(tag::Value617, &value617);
    body.GetInt32(tag::Value727, &value727);
    body.GetInt32(tag::Value728, &value728);
    // Both values must be nonzero: needed 1 with value617 0 gives false. The flag is set before
    // the hook runs, so the hook can already rely on it, and the hook gets the raw values either
    // way.
    TradeConfirmationFlag = needed != 0 && value617 != 0;
    if (link.Data().tradeConfNotice)
        link.Data().tradeConfNotice(account, needed, value617, value727, value728);
}

void TccTradeConfNotice2(TTccLink& link, const TMsgData& body)
{
    uint8_t needed = 0;
    body.GetUInt8(tag::ConfirmationNeeded, &needed);
    TradeConfirmationFlag2 = needed != 0;
    if (link.Data().tradeConfNotice2)
        link.Data().tradeConfNotice2(needed);
}

// Without a rate list the push is neither stored nor acknowledged. The acknowledgement number is a
// 16-bit value from its own tag, not the trade sequence GetSequence reads.
void TccCcyRate(TTccLink& link, const TMsgData& body)
{
    if (!CcyRateList)
        return;
    uint16_t sequence = 0;
    body.GetUInt16(tag::BlotterId, &sequence);
    TCcyRate rate;
    std::memset(&rate, 0, sizeof(rate));
    GetFixed(body, tag::Currency, rate.Ccy);
    body.GetDouble(tag::Rate, &rate.Rate);
    // The second rate defaults to the first, so a message carrying only 7.8 gives 7.8 for both.
    // The order matters: set after the read below, it would overwrite a second rate that was sent.
    rate.Rate2 = rate.Rate;
    body.GetDouble(tag::Rate2, &rate.Rate2);
    // Replacing comes first and adding is the fallback when it reports failure, so a repeated push
    // updates its currency instead of adding a duplicate.
    if (CcyRateList->ReplaceByKey(rate.Ccy, rate) != 0)
        CcyRateList->AddRecord(rate);
    Acked(link.AckCcyRate(sequence), kMsgCcyRate);
}

// The class list arrives one record per message, with the first and last marked. A message with
// both marks is a complete list of one record.
void TccTradeClass(TTccLink& link, const TMsgData& body)
{
    if (!TradeClassList)
        return;
    TTradeClassData tradeClass;
    std::memset(&tradeClass, 0, sizeof(tradeClass));
    GetFixed(body, tag::InstrumentCode, tradeClass.InstrumentCode);
    body.GetUInt8(tag::Mode, &tradeClass.Flags);
    body.GetDouble(tag::Multiplier, &tradeClass.Multiplier);
    uint8_t begin = 0;
    uint8_t end = 0;
    body.GetUInt8(tag::Begin, &begin);
    body.GetUInt8(tag::End, &end);
    // Clearing comes before AddRecord because the message that begins the list carries a record
    // too, which would otherwise be lost.
    if (begin) {
        TradeClassList->ClearList();
        TradeClassesComplete = false;
    }
    TradeClassList->AddRecord(tradeClass);
    if (end) {
        // Set after the last record is in and before the hook, so tradeClassesLoaded finds the
        // full list and the flag already true.
        TradeClassesComplete = true;
        if (link.Data().tradeClassesLoaded)
            link.Data().tradeClassesLoaded();
    }
}

// Pushes, then replies, in id order.
constexpr std::array kTradeRoutes{
    TTccRoute{kMsgClassRequest, kMsgTrade, TccTrade},
    TTccRoute{kMsgClassRequest, kMsgCcyRate, TccCcyRate},
    TTccRoute{kMsgClassRequest, kMsgCompanyTrade, TccCompanyTrade},
    TTccRoute{kMsgClassRequest, kMsgTrade2, TccTrade2},
    TTccRoute{kMsgClassRequest, kMsgTradeUpdate, TccTradeUpdate},
    TTccRoute{kMsgClassRequest, kMsgTradeClass, TccTradeClass},
    TTccRoute{kMsgClassRequest, kMsgTradeReset, TccTradeReset},
    TTccRoute{kMsgClassRequest, kMsgTradeReport, TccTradeReport},
    TTccRoute{kMsgClassRequest, kMsgTradeConfNotice, TccTradeConfNotice},
    TTccRoute{kMsgClassRequest, kMsgTradeConfNotice2, TccTradeConfNotice2},
    TTccRoute{kMsgClassRequest, kMsgConfNewTradeUpdate, TccConfNewTradeUpdate},
    TTccRoute{kMsgClassRequest, kMsgConfNewTrade, TccConfNewTrade},
};
// Checked at build time: a route inserted out of order fails to compile.
static_assert(qm::IsSortedRoutes<TTccRoute>(kTradeRoutes));

} // namespace

// The span points into a constant array with static storage, so callers may keep it for the whole
// run.
std::span<const TTccRoute> TccTradeRoutes()
{
    return kTradeRoutes;
}
