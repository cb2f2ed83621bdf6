#include "sim/Simtradeaction.h"

namespace qm::sim {

namespace {

constexpr uint8_t kOddLotOrderType = 5;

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
    if (!GetByte(body, 17, side))
        return false;
    out = static_cast<char>(side);
    return true;
}

bool GetFixed16(const TMsgData& body, uint16_t tag, std::string& out)
{
    return HasWidth(body, tag, 16) && GetText(body, tag, 16, out);
}

} // namespace

bool ParseTradeAction(const TMsgData& body, SimTradeAction& t)
{
    return GetFixed16(body, 3, t.account) && GetByte(body, 2, t.action) && GetSide(body, t.side) &&
           GetFixed16(body, 16, t.product) && HasWidth(body, 18, 4) && body.GetInt32(18, &t.qty) == 0 &&
           HasWidth(body, 19, 4) && body.GetInt32(19, &t.price) == 0 && HasWidth(body, 15, 8) &&
           body.GetInt64(15, &t.orderNo) == 0 && GetByte(body, 25, t.orderType) &&
           GetFixed16(body, 28, t.attributes) && GetByte(body, 40, t.decimals) && HasWidth(body, 43, 8) &&
           body.GetInt64(43, &t.tradeNo) == 0;
}

bool ParseRealloc(const TMsgData& body, SimRealloc& r)
{
    return GetFixed16(body, 3, r.account) && GetFixed16(body, 581, r.target) && GetSide(body, r.side) &&
           GetFixed16(body, 16, r.product) && HasWidth(body, 18, 4) && body.GetInt32(18, &r.qty) == 0 &&
           HasWidth(body, 19, 4) && body.GetInt32(19, &r.price) == 0 && HasWidth(body, 15, 8) &&
           body.GetInt64(15, &r.orderId) == 0 && HasWidth(body, 77, 4) &&
           body.GetInt32(77, &r.orderNo) == 0 && GetFixed16(body, 27, r.ref) &&
           GetFixed16(body, 548, r.code548) && GetByte(body, 40, r.decimals) && HasWidth(body, 43, 8) &&
           body.GetInt64(43, &r.tradeNo) == 0;
}

bool IsOddLotTradeAction(const TMsgData& body)
{
    uint8_t action = 0;
    uint8_t orderType = 0;
    return GetByte(body, 2, action) && GetByte(body, 25, orderType) && action == kSimAddTrade &&
           orderType == kOddLotOrderType;
}

SimFrame TradeActionReply(const SimTradeAction& t, int32_t code, const std::string& text)
{
    return Body()
        .Text(3, t.account)
        .UInt8(2, t.action)
        .UInt8(17, static_cast<uint8_t>(t.side))
        .Text(16, t.product)
        .Int32(18, t.qty)
        .Int32(19, t.price)
        .Int64(15, t.orderNo)
        .UInt8(25, t.orderType)
        .Text(28, t.attributes)
        .Int64(43, t.tradeNo)
        .UInt8(533, 0)
        .Int32(32, code)
        .Text(42, text)
        .Frame(kSimTradeAction);
}

SimFrame ReallocReply(const SimRealloc& r, int32_t code, const std::string& text)
{
    return Body()
        .Text(3, r.account)
        .Text(581, r.target)
        .UInt8(17, static_cast<uint8_t>(r.side))
        .Text(16, r.product)
        .Int32(18, r.qty)
        .Int32(19, r.price)
        .Int64(15, r.orderId)
        .Int32(77, r.orderNo)
        .Text(27, r.ref)
        .Text(548, r.code548)
        .Int64(43, r.tradeNo)
        .Int32(32, code)
        .Text(42, text)
        .Frame(kSimReallocTrade);
}

} // namespace qm::sim
