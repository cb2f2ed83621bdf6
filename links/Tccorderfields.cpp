// The order record on the trade link's wire, shared by the order pushes, the
// order reply, the done trades and the order and approval requests.
#include <cstring>

#include "core/Msgdata.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"

namespace {

// A text field into a record's 16-byte field: zero-padded, not terminated
// when full; missing or longer leaves it empty.
void GetFixed16(const TMsgData& body, uint16_t tag, char (&field)[16])
{
    std::memset(field, 0, sizeof(field));
    if (body.GetBytes(tag, field, sizeof(field)) != 0)
        std::memset(field, 0, sizeof(field));
}

template <typename T> void GetByte(const TMsgData& body, uint16_t tag, T& field)
{
    uint8_t value = 0;
    body.GetUInt8(tag, &value);
    field = static_cast<T>(value);
}

} // namespace

void TTccLink::GetOrderFields(const TMsgData& body, TAccOrder& order)
{
    GetByte(body, 17, order.BuySell);
    GetFixed16(body, 16, order.ProdCode);
    body.GetInt32(18, &order.Qty);
    body.GetInt32(19, &order.Price);
    body.GetInt32(77, &order.OrderNo);
    body.GetInt64(15, &order.ExtOrderNo);
    GetFixed16(body, 27, order.Ref);
    GetFixed16(body, 28, order.Ref2);
    body.GetInt32(20, &order.StopPrice);
    GetByte(body, 78, order.StopType);
    GetByte(body, 25, order.OrderType);
    GetByte(body, 23, order.ValidType);
    body.GetInt32(24, &order.SpecTime);
    GetByte(body, 515, order.CondType);
    body.GetInt32(509, &order.UpLevel);
    body.GetInt32(510, &order.UpPrice);
    body.GetInt32(511, &order.DownLevel);
    body.GetInt32(512, &order.DownPrice);
    body.GetInt32(514, &order.SchedTime);
    GetFixed16(body, 26, order.Initiator);
    body.GetDouble(21, &order.TimeStamp);
    body.GetInt32(22, &order.TradedQty);
    GetByte(body, 29, order.Status);
    GetByte(body, 80, order.Byte80);
    GetFixed16(body, 548, order.Code548);
    GetByte(body, 584, order.OpenClose);
    body.GetUInt32(624, &order.Flags);
    GetByte(body, 40, order.DecInPrice);
}

int TTccLink::PutOrderFields(TMsgData& body, const TAccOrder& order)
{
    int failed = body.PutInt32(77, order.OrderNo);
    failed |= body.PutInt64(15, order.ExtOrderNo);
    failed |= body.PutBinary(16, order.ProdCode, 16);
    failed |= body.PutInt32(19, order.Price);
    failed |= body.PutInt32(18, order.Qty);
    failed |= body.PutInt8(17, order.BuySell);
    failed |= body.PutBinary(27, order.Ref, 16);
    failed |= body.PutBinary(28, order.Ref2, 16);
    failed |= body.PutBinary(548, order.Code548, 16);
    failed |= body.PutInt8(29, static_cast<int8_t>(order.Status));
    failed |= body.PutInt8(80, static_cast<int8_t>(order.Byte80));
    failed |= body.PutInt32(20, order.StopPrice);
    failed |= body.PutInt8(78, order.StopType);
    failed |= body.PutInt32(22, order.TradedQty);
    failed |= body.PutInt8(25, order.OrderType);
    failed |= body.PutInt8(23, order.ValidType);
    failed |= body.PutInt32(24, order.SpecTime);
    failed |= body.PutInt8(515, order.CondType);
    failed |= body.PutInt32(509, order.UpLevel);
    failed |= body.PutInt32(510, order.UpPrice);
    failed |= body.PutInt32(511, order.DownLevel);
    failed |= body.PutInt32(512, order.DownPrice);
    failed |= body.PutInt32(514, order.SchedTime);
    failed |= body.PutBinary(26, order.Initiator, 16);
    failed |= body.PutDouble(21, order.TimeStamp);
    failed |= body.PutInt8(584, order.OpenClose);
    failed |= body.PutUInt32(624, order.Flags);
    failed |= body.PutInt8(40, static_cast<int8_t>(order.DecInPrice));
    return failed ? -1 : 0;
}
