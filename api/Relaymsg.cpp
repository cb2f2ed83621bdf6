/*
 * Turns the relay's login, account, order and trade records into tagged binary bodies and back.
 * Each writer calls the small Put helpers in a fixed order, which becomes the field order in the
 * body, and folds their results into one failure flag. The readers look fields up by tag through
 * RelayFieldText, GetText16 and GetNumber, so they do not depend on that order. Nothing is kept
 * between calls: a writer changes only the body it is given, and a reader returns a new record.
 */
#include "api/Relaymsg.h"

#include <cstring>

#include "core/Msgdata.h"
#include "core/Wiretags.h"

namespace {

// A 16-character text field: the text cut and zero-padded to 16 bytes.
int PutText16(TMsgData& body, uint16_t tag, const std::string& text)
{
    // Zero-filled first, so a shorter text is followed by NULs and no stray stack bytes. A text of
    // 16 or more characters fills the field without a terminator, so a reader must bound its scan
    // by the field size.
    char field[16] = {};
    std::memcpy(field, text.data(), text.size() < sizeof field ? text.size() : sizeof field);
    return body.PutString(tag, field, sizeof field);
}

// Unlike the 16-byte texts, the name goes unpadded at its own length: "trade.example" makes a
// 13-byte field, and a 150-character name is cut to 100.
int PutServerName(TMsgData& body, const std::string& name)
{
    const size_t n = name.size() < kRelayServerNameMax ? name.size() : kRelayServerNameMax;
    return body.PutString(tag::TradeHost, name.data(), static_cast<uint32_t>(n));
}

int PutVersions(TMsgData& body)
{
    // OR-ing the results keeps a nonzero value from whichever call failed, so a later success
    // cannot hide it. The remaining fields are still tried after a failure, so a failed body may
    // be partly filled.
    int failed = body.PutInt16(tag::AppId, kRelayAppId);
    failed |= body.PutDouble(tag::Version, kRelayVersion);
    failed |= body.PutDouble(tag::Release, kRelayRelease);
    return failed;
}

std::string RelayFieldText(const TMsgData& body, uint16_t tag, size_t size)
{
    // Zeroed so that a field shorter than `size`, such as a 13-byte server name read with size
    // 100, ends at a NUL.
    char field[kRelayServerNameMax] = {};
    // The size is tested first, so GetBytes is never given a length beyond the 100-byte buffer. A
    // failed read gives an empty string.
    if (size > sizeof field || body.GetBytes(tag, field, static_cast<uint32_t>(size)) != 0)
        return {};
    return FixedText(field, size);
}

// Fills a record's field in place. The array reference lets only 16-byte fields compile, and all
// 16 bytes may be text, so the result need not end in a NUL.
void GetText16(const TMsgData& body, uint16_t tag, char (&field)[16])
{
    std::memset(field, 0, sizeof field);
    // The second clear drops whatever a failed read may have left, so the field holds either what
    // was read or all zeros.
    if (body.GetBytes(tag, field, sizeof field) != 0)
        std::memset(field, 0, sizeof field);
}

// Narrows by a plain cast with no range check, which suits the one-byte fields the writers put
// with PutInt8.
template <class T> T GetNumber(const TMsgData& body, uint16_t tag)
{
    return static_cast<T>(body.GetAnyInt(tag));
}

// The header fields both pushes start with.
int PutOrderHead(TMsgData& body, const TRelayedOrder& event)
{
    int failed = PutServerName(body, event.serverName);
    failed |= PutText16(body, tag::Account, event.account);
    failed |= PutText16(body, tag::InstrumentCode, event.instrument);
    return failed;
}

int PutConditions(TMsgData& body, const TAccOrder& o)
{
    // The type takes one byte; levels, prices and the time are signed 32-bit values, so a level of
    // -5 keeps its sign.
    int failed = body.PutInt8(tag::CondType, static_cast<int8_t>(o.CondType));
    failed |= body.PutInt32(tag::UpLevel, o.UpLevel);
    failed |= body.PutInt32(tag::UpPrice, o.UpPrice);
    failed |= body.PutInt32(tag::DownLevel, o.DownLevel);
    failed |= body.PutInt32(tag::DownPrice, o.DownPrice);
    failed |= body.PutInt32(tag::SchedTime, o.SchedTime);
    return failed;
}

int PutOrderTail(TMsgData& body, const TAccOrder& o)
{
    int failed = body.PutUInt32(tag::Flags, o.Flags);
    failed |= body.PutInt8(tag::Byte80, static_cast<int8_t>(o.Byte80));
    failed |= body.PutInt8(tag::OpenClose, static_cast<int8_t>(o.OpenClose));
    return failed;
}

} // namespace

std::string FixedText(const char* field, size_t size)
{
    // strnlen returns `size` when it meets no NUL, so 16 characters in a 16-byte field come back
    // whole and the scan stays inside the field.
    return std::string(field, strnlen(field, size));
}

int WriteRelayLogin(TMsgData& body, const TRelayLogin& login)
{
    int failed = PutText16(body, tag::UserId, login.userId);
    failed |= PutText16(body, tag::Account, login.account);
    failed |= PutServerName(body, login.serverName);
    failed |= PutVersions(body);
    // Whatever nonzero value the helpers left in the flag becomes -1, so callers have just two
    // results to handle.
    return failed ? -1 : 0;
}

int WriteRelayLoginReply(TMsgData& body, const std::string& userId, int32_t result)
{
    int failed = PutText16(body, tag::UserId, userId);
    failed |= PutVersions(body);
    failed |= body.PutInt32(tag::ReturnCode, result);
    return failed ? -1 : 0;
}

// Like the login reply but without the version fields. ReadRelayResult can read both, since it
// looks only for the user id and the return code.
int WriteRelayLogoutReply(TMsgData& body, const std::string& userId, int32_t result)
{
    int failed = PutText16(body, tag::UserId, userId);
    failed |= body.PutInt32(tag::ReturnCode, result);
    return failed ? -1 : 0;
}

int WriteRelayAccount(TMsgData& body, const std::string& account)
{
    return PutText16(body, tag::Account, account) ? -1 : 0;
}

// Carries an account where the login reply has a user id, so ReadRelayAccount gives the account,
// while ReadRelayResult finds the result and leaves userId empty.
int WriteRelayAccountReply(TMsgData& body, const std::string& account, int32_t result)
{
    int failed = PutText16(body, tag::Account, account);
    failed |= body.PutInt32(tag::ReturnCode, result);
    return failed ? -1 : 0;
}

// The order of the calls is the order of the fields in the body. Moving a line changes that
// layout, even though ReadRelayedOrder would still find the field by its tag.
int WriteRelayOrder(TMsgData& body, const TRelayedOrder& event)
{
    const TAccOrder& o = event.order;
    int failed = PutOrderHead(body, event);
    failed |= body.PutInt8(tag::Action, static_cast<int8_t>(event.requestType));
    failed |= body.PutInt8(tag::BuySell, static_cast<int8_t>(o.BuySell));
    // The whole array is written, NULs included, so the field has the same width however short the
    // code is.
    failed |= body.PutString(tag::ProdCode, o.ProdCode, sizeof o.ProdCode);
    failed |= body.PutInt32(tag::Qty, o.Qty);
    failed |= body.PutInt32(tag::Price, o.Price);
    failed |= body.PutInt32(tag::OrderNo, o.OrderNo);
    // Needs 64 bits: a number such as 1234567890123 does not fit in 32.
    failed |= body.PutInt64(tag::ExtOrderNo, o.ExtOrderNo);
    failed |= body.PutInt8(tag::OrderType, static_cast<int8_t>(o.OrderType));
    failed |= body.PutInt32(tag::StopPrice, o.StopPrice);
    failed |= body.PutInt8(tag::StopType, static_cast<int8_t>(o.StopType));
    failed |= body.PutInt8(tag::ValidType, static_cast<int8_t>(o.ValidType));
    failed |= body.PutInt32(tag::SpecTime, o.SpecTime);
    failed |= PutConditions(body, o);
    failed |= body.PutString(tag::Ref, o.Ref, sizeof o.Ref);
    failed |= body.PutString(tag::Ref2, o.Ref2, sizeof o.Ref2);
    failed |= body.PutInt8(tag::Decimals, static_cast<int8_t>(o.DecInPrice));
    failed |= body.PutInt8(tag::Status, static_cast<int8_t>(o.Status));
    failed |= PutOrderTail(body, o);
    return failed ? -1 : 0;
}

// Puts the fields of an order event without the request type, and in another order: the references
// and decimals come before the order type here, but after the conditions there. Keep the two
// sequences apart when adding a field.
int WriteRelayTrade(TMsgData& body, const TRelayedOrder& trade)
{
    const TAccOrder& o = trade.order;
    int failed = PutOrderHead(body, trade);
    failed |= body.PutInt8(tag::BuySell, static_cast<int8_t>(o.BuySell));
    failed |= body.PutString(tag::ProdCode, o.ProdCode, sizeof o.ProdCode);
    failed |= body.PutInt32(tag::Qty, o.Qty);
    failed |= body.PutInt32(tag::Price, o.Price);
    failed |= body.PutInt32(tag::OrderNo, o.OrderNo);
    failed |= body.PutInt64(tag::ExtOrderNo, o.ExtOrderNo);
    failed |= body.PutString(tag::Ref, o.Ref, sizeof o.Ref);
    failed |= body.PutString(tag::Ref2, o.Ref2, sizeof o.Ref2);
    failed |= body.PutInt8(tag::Decimals, static_cast<int8_t>(o.DecInPrice));
    failed |= body.PutInt8(tag::OrderType, static_cast<int8_t>(o.OrderType));
    failed |= body.PutInt32(tag::StopPrice, o.StopPrice);
    failed |= body.PutInt8(tag::StopType, static_cast<int8_t>(o.StopType));
    failed |= body.PutInt8(tag::ValidType, static_cast<int8_t>(o.ValidType));
    failed |= body.PutInt32(tag::SpecTime, o.SpecTime);
    failed |= PutConditions(body, o);
    failed |= body.PutInt8(tag::Status, static_cast<int8_t>(o.Status));
    failed |= PutOrderTail(body, o);
    return failed ? -1 : 0;
}

TRelayLogin ReadRelayLogin(const TMsgData& body)
{
    return {.userId = RelayFieldText(body, tag::UserId, 16),
            .account = RelayFieldText(body, tag::Account, 16),
            .serverName = RelayFieldText(body, tag::TradeHost, kRelayServerNameMax)};
}

TRelayLoginReply ReadRelayResult(const TMsgData& body)
{
    return {.userId = RelayFieldText(body, tag::UserId, 16), .result = body.GetAnyInt(tag::ReturnCode)};
}

std::string ReadRelayAccount(const TMsgData& body)
{
    return RelayFieldText(body, tag::Account, 16);
}

// One reader serves both pushes because lookup by tag ignores their different field orders.
TRelayedOrder ReadRelayedOrder(const TMsgData& body, bool withRequestType)
{
    TRelayedOrder event;
    event.serverName = RelayFieldText(body, tag::TradeHost, kRelayServerNameMax);
    event.account = RelayFieldText(body, tag::Account, 16);
    event.instrument = RelayFieldText(body, tag::InstrumentCode, 16);
    // When the flag is false, requestType keeps its initial 0 even if the body holds that tag.
    if (withRequestType)
        event.requestType = GetNumber<uint8_t>(body, tag::Action);
    TAccOrder& o = event.order;
    o.BuySell = GetNumber<char>(body, tag::BuySell);
    GetText16(body, tag::ProdCode, o.ProdCode);
    o.Qty = body.GetAnyInt(tag::Qty);
    o.Price = body.GetAnyInt(tag::Price);
    o.OrderNo = body.GetAnyInt(tag::OrderNo);
    o.ExtOrderNo = body.GetAnyInt64(tag::ExtOrderNo);
    o.OrderType = GetNumber<char>(body, tag::OrderType);
    o.StopPrice = body.GetAnyInt(tag::StopPrice);
    o.StopType = GetNumber<char>(body, tag::StopType);
    o.ValidType = GetNumber<char>(body, tag::ValidType);
    o.SpecTime = body.GetAnyInt(tag::SpecTime);
    o.CondType = GetNumber<char>(body, tag::CondType);
    o.UpLevel = body.GetAnyInt(tag::UpLevel);
    o.UpPrice = body.GetAnyInt(tag::UpPrice);
    o.DownLevel = body.GetAnyInt(tag::DownLevel);
    o.DownPrice = body.GetAnyInt(tag::DownPrice);
    o.SchedTime = body.GetAnyInt(tag::SchedTime);
    GetText16(body, tag::Ref, o.Ref);
    GetText16(body, tag::Ref2, o.Ref2);
    // Neither writer above puts Initiator, TimeStamp or TradedQty, so these stay zero for bodies
    // written here.
    GetText16(body, tag::Initiator, o.Initiator);
    o.DecInPrice = GetNumber<uint8_t>(body, tag::Decimals);
    o.Status = GetNumber<uint8_t>(body, tag::Status);
    o.Flags = static_cast<uint32_t>(body.GetAnyInt(tag::Flags));
    o.Byte80 = GetNumber<uint8_t>(body, tag::Byte80);
    o.OpenClose = GetNumber<char>(body, tag::OpenClose);
    // GetDouble reports failure through its return value, so the zero for an unreadable field has
    // to be set here.
    if (body.GetDouble(tag::TimeStamp, &o.TimeStamp) != 0)
        o.TimeStamp = 0;
    o.TradedQty = body.GetAnyInt(tag::TradedQty);
    return event;
}
