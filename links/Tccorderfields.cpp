// The order record on the trade link's wire, shared by the order pushes, the
// order reply, the done trades and the order and approval requests.
#include <cstring>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Clientacc.h"
#include "links/Tcclink.h"

namespace {

// A text field into a record's 16-byte field: zero-padded, not terminated
// when full; missing or longer leaves it empty.
void GetFixed16(const TMsgData& body, uint16_t tag, char (&field)[16])
{
    // Clearing first gives the padding: a five-letter code such as HSIF6 is followed by eleven
    // zero bytes.
    std::memset(field, 0, sizeof(field));
    // A non-zero result clears the field a second time, so nothing a failed read may have copied
    // is left in the record.
    if (body.GetBytes(tag, field, sizeof(field)) != 0)
        std::memset(field, 0, sizeof(field));
}

// T is deduced from the record's field, so one helper serves each one-byte field whatever its
// declared type. The local starts at zero, so a read that writes nothing stores 0.
template <typename T> void GetByte(const TMsgData& body, uint16_t tag, T& field)
{
    uint8_t value = 0;
    body.GetUInt8(tag, &value);
    field = static_cast<T>(value);
}

} // namespace

// Picks each field by its tag; the reads run in another order than the writes of PutOrderFields.
// Nothing is returned, so a caller can't learn from this call that a field was absent.
void TTccLink::GetOrderFields(const TMsgData& body, TAccOrder& order)
{
    GetByte(body, tag::BuySell, order.BuySell);
    GetFixed16(body, tag::ProdCode, order.ProdCode);
    body.GetInt32(tag::Qty, &order.Qty);
    body.GetInt32(tag::Price, &order.Price);
    body.GetInt32(tag::OrderNo, &order.OrderNo);
    body.GetInt64(tag::ExtOrderNo, &order.ExtOrderNo);
    GetFixed16(body, tag::Ref, order.Ref);
    GetFixed16(body, tag::Ref2, order.Ref2);
    body.GetInt32(tag::StopPrice, &order.StopPrice);
    GetByte(body, tag::StopType, order.StopType);
    GetByte(body, tag::OrderType, order.OrderType);
    GetByte(body, tag::ValidType, order.ValidType);
    body.GetInt32(tag::SpecTime, &order.SpecTime);
    GetByte(body, tag::CondType, order.CondType);
    body.GetInt32(tag::UpLevel, &order.UpLevel);
    body.GetInt32(tag::UpPrice, &order.UpPrice);
    body.GetInt32(tag::DownLevel, &order.DownLevel);
    body.GetInt32(tag::DownPrice, &order.DownPrice);
    body.GetInt32(tag::SchedTime, &order.SchedTime);
    GetFixed16(body, tag::Initiator, order.Initiator);
    body.GetDouble(tag::TimeStamp, &order.TimeStamp);
    body.GetInt32(tag::TradedQty, &order.TradedQty);
    GetByte(body, tag::Status, order.Status);
    GetByte(body, tag::Byte80, order.Byte80);
    GetFixed16(body, tag::Code548, order.Code548);
    GetByte(body, tag::OpenClose, order.OpenClose);
    body.GetUInt32(tag::Flags, &order.Flags);
    GetByte(body, tag::Decimals, order.DecInPrice);
}

// Appends the order at the body's current position. The order of these lines is the order on the
// wire, and the sender tests repeat it by hand, so a new field goes into both at the same place.
// It needs no link object. After -1 the body may hold only some of the fields and must not be
// sent.
int TTccLink::PutOrderFields(TMsgData& body, const TAccOrder& order)
{
    // Results are OR-ed together, so one failure stays visible however many later writes succeed.
    int failed = body.PutInt32(tag::OrderNo, order.OrderNo);
    failed |= body.PutInt64(tag::ExtOrderNo, order.ExtOrderNo);
    // Text fields go out as all sixteen bytes, padding included, which is the width GetFixed16
    // accepts.
    failed |= body.PutBinary(tag::ProdCode, order.ProdCode, 16);
    failed |= body.PutInt32(tag::Price, order.Price);
    failed |= body.PutInt32(tag::Qty, order.Qty);
    failed |= body.PutInt8(tag::BuySell, order.BuySell);
    failed |= body.PutBinary(tag::Ref, order.Ref, 16);
    failed |= body.PutBinary(tag::Ref2, order.Ref2, 16);
    failed |= body.PutBinary(tag::Code548, order.Code548, 16);
    // The field is one byte wide, so the cast keeps the low eight bits; GetByte reads them back
    // unsigned.
    failed |= body.PutInt8(tag::Status, static_cast<int8_t>(order.Status));
    failed |= body.PutInt8(tag::Byte80, static_cast<int8_t>(order.Byte80));
    failed |= body.PutInt32(tag::StopPrice, order.StopPrice);
    failed |= body.PutInt8(tag::StopType, order.StopType);
    failed |= body.PutInt32(tag::TradedQty, order.TradedQty);
    failed |= body.PutInt8(tag::OrderType, order.OrderType);
    failed |= body.PutInt8(tag::ValidType, order.ValidType);
    failed |= body.PutInt32(tag::SpecTime, order.SpecTime);
    failed |= body.PutInt8(tag::CondType, order.CondType);
    failed |= body.PutInt32(tag::UpLevel, order.UpLevel);
    failed |= body.PutInt32(tag::UpPrice, order.UpPrice);
    failed |= body.PutInt32(tag::DownLevel, order.DownLevel);
    failed |= body.PutInt32(tag::DownPrice, order.DownPrice);
    failed |= body.PutInt32(tag::SchedTime, order.SchedTime);
    failed |= body.PutBinary(tag::Initiator, order.Initiator, 16);
    failed |= body.PutDouble(tag::TimeStamp, order.TimeStamp);
    failed |= body.PutInt8(tag::OpenClose, order.OpenClose);
    failed |= body.PutUInt32(tag::Flags, order.Flags);
    failed |= body.PutInt8(tag::Decimals, static_cast<int8_t>(order.DecInPrice));
    return failed ? -1 : 0;
}
