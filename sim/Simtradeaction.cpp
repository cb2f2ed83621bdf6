/*
 * Turns the bodies of two messages, the trade action and the reallocation, into plain structs and
 * builds the replies to them. A parser takes a body only when each field it lists is there in the
 * expected width, and its result is false otherwise. The reply builders take the parsed struct
 * back and echo it with a result code and text, so one builder serves both acceptance and refusal.
 */
#include "sim/Simtradeaction.h"
#include "core/Wiretags.h"

namespace qm::sim {

namespace {

constexpr uint8_t kOddLotOrderType = 5;

// The body hands out a signed byte, so the cast restores the unsigned value: -1 becomes 255. On
// failure `out` keeps what it held.
bool GetByte(const TMsgData& body, uint16_t tag, uint8_t& out)
{
    int8_t value = 0;
    if (!HasWidth(body, tag, 1) || body.GetInt8(tag, &value) != 0)
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool GetSide(const TMsgData& body, char& out)
{
    uint8_t side = 0;
    if (!GetByte(body, tag::BuySell, side))
        return false;
    out = static_cast<char>(side);
    return true;
}

bool GetFixed16(const TMsgData& body, uint16_t tag, std::string& out)
{
    return HasWidth(body, tag, 16) && GetText(body, tag, 16, out);
}

} // namespace

// The && chain stops at the first field that fails, leaving the fields before it already written
// to `t`; after false the struct is only partly filled. Values are not judged here: a negative
// quantity still parses.
bool ParseTradeAction(const TMsgData& body, SimTradeAction& t)
{
    return GetFixed16(body, tag::Account, t.account) && GetByte(body, tag::Action, t.action) &&
           GetSide(body, t.side) && GetFixed16(body, tag::ProdCode, t.product) &&
           HasWidth(body, tag::Qty, 4) && body.GetInt32(tag::Qty, &t.qty) == 0 &&
           HasWidth(body, tag::Price, 4) && body.GetInt32(tag::Price, &t.price) == 0 &&
           HasWidth(body, tag::ExtOrderNo, 8) && body.GetInt64(tag::ExtOrderNo, &t.orderNo) == 0 &&
           GetByte(body, tag::OrderType, t.orderType) && GetFixed16(body, tag::Ref2, t.attributes) &&
           GetByte(body, tag::Decimals, t.decimals) && HasWidth(body, tag::TradeNo, 8) &&
           body.GetInt64(tag::TradeNo, &t.tradeNo) == 0;
}

bool ParseRealloc(const TMsgData& body, SimRealloc& r)
{
    // An order is named twice, by the 64-bit ExtOrderNo in `orderId` and the 32-bit OrderNo in
    // `orderNo`; both are required.
    return GetFixed16(body, tag::Account, r.account) && GetFixed16(body, tag::SecondAccount, r.target) &&
           GetSide(body, r.side) && GetFixed16(body, tag::ProdCode, r.product) &&
           HasWidth(body, tag::Qty, 4) && body.GetInt32(tag::Qty, &r.qty) == 0 &&
           HasWidth(body, tag::Price, 4) && body.GetInt32(tag::Price, &r.price) == 0 &&
           HasWidth(body, tag::ExtOrderNo, 8) && body.GetInt64(tag::ExtOrderNo, &r.orderId) == 0 &&
           HasWidth(body, tag::OrderNo, 4) && body.GetInt32(tag::OrderNo, &r.orderNo) == 0 &&
           GetFixed16(body, tag::Ref, r.ref) && GetFixed16(body, tag::Code548, r.code548) &&
           GetByte(body, tag::Decimals, r.decimals) && HasWidth(body, tag::TradeNo, 8) &&
           body.GetInt64(tag::TradeNo, &r.tradeNo) == 0;
}

// Reads just two fields, so it can sort a message before the full parse. Both must match: order
// type 5 with another action gives false, as does a missing field.
bool IsOddLotTradeAction(const TMsgData& body)
{
    uint8_t action = 0;
    uint8_t orderType = 0;
    return GetByte(body, tag::Action, action) && GetByte(body, tag::OrderType, orderType) &&
           action == kSimAddTrade && orderType == kOddLotOrderType;
}

SimFrame TradeActionReply(const SimTradeAction& t, int32_t code, const std::string& text)
{
    // The parsed `decimals` is not echoed.
    return Body()
        .Text(tag::Account, t.account)
        .UInt8(tag::Action, t.action)
        .UInt8(tag::BuySell, static_cast<uint8_t>(t.side))
        .Text(tag::ProdCode, t.product)
        .Int32(tag::Qty, t.qty)
        .Int32(tag::Price, t.price)
        .Int64(tag::ExtOrderNo, t.orderNo)
        .UInt8(tag::OrderType, t.orderType)
        .Text(tag::Ref2, t.attributes)
        .Int64(tag::TradeNo, t.tradeNo)
        .UInt8(tag::Byte533, 0)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimTradeAction);
}

SimFrame ReallocReply(const SimRealloc& r, int32_t code, const std::string& text)
{
    // Both order numbers go back in their own widths, 64 and 32 bits, while `decimals` is left
    // out.
    return Body()
        .Text(tag::Account, r.account)
        .Text(tag::SecondAccount, r.target)
        .UInt8(tag::BuySell, static_cast<uint8_t>(r.side))
        .Text(tag::ProdCode, r.product)
        .Int32(tag::Qty, r.qty)
        .Int32(tag::Price, r.price)
        .Int64(tag::ExtOrderNo, r.orderId)
        .Int32(tag::OrderNo, r.orderNo)
        .Text(tag::Ref, r.ref)
        .Text(tag::Code548, r.code548)
        .Int64(tag::TradeNo, r.tradeNo)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Frame(kSimReallocTrade);
}

} // namespace qm::sim
