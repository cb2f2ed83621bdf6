// The trade link's request senders: every message the terminal sends to the
// trade server apart from the session messages. Each body is written in the
// order the server reads it.
#include <openssl/crypto.h>

#include <cstring>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Clientacc.h"
#include "links/Linklog.h"
#include "links/Tcclink.h"

// One request body under construction. A field that does not fit fails the
// whole request: a request missing a field (an approval reason, a remark)
// must not reach the server as if it were complete.
class TTccRequest {
  public:
    // Room for the largest bodies: an order with a 999-character reason.
    static constexpr uint32_t kCapacity = 4096;

    // The request keeps a reference to the link, so the link must outlive it. Most senders build
    // it as a temporary in their return statement; that temporary lives to the end of the full
    // expression, so Send has finished before the destructor wipes the buffer.
    explicit TTccRequest(TTccLink& link) : link_(link), body_(buffer_, sizeof(buffer_)) {}
    // Only the bytes written can hold the password: the rest of the buffer
    // was never touched.
    ~TTccRequest() { OPENSSL_cleanse(buffer_, body_.WritePos()); }
    // A copy's body would still write into the first object's buffer, and the password bytes would
    // exist in a second place.
    TTccRequest(const TTccRequest&) = delete;
    TTccRequest& operator=(const TTccRequest&) = delete;

    // Each field method writes at once and returns the request for the next call. The calls of a
    // chain run from left to right, so the order in a sender's chain is the order of the fields in
    // the body.
    TTccRequest& Int8(uint16_t tag, int8_t value) { return Check(body_.PutInt8(tag, value)); }
    TTccRequest& UInt8(uint16_t tag, uint8_t value) { return Check(body_.PutUInt8(tag, value)); }
    TTccRequest& Int16(uint16_t tag, int16_t value) { return Check(body_.PutInt16(tag, value)); }
    TTccRequest& UInt16(uint16_t tag, uint16_t value) { return Check(body_.PutUInt16(tag, value)); }
    TTccRequest& Int32(uint16_t tag, int32_t value) { return Check(body_.PutInt32(tag, value)); }
    // Goes through PutLong, yet the tests expect the same bytes as for a 32-bit integer field.
    TTccRequest& Long(uint16_t tag, int32_t value) { return Check(body_.PutLong(tag, value)); }
    TTccRequest& Int64(uint16_t tag, int64_t value) { return Check(body_.PutInt64(tag, value)); }
    TTccRequest& Double(uint16_t tag, double value) { return Check(body_.PutDouble(tag, value)); }
    // Exactly `width` bytes: the text zero-padded, not terminated when full.
    TTccRequest& Fixed(uint16_t tag, const char* text, uint32_t width)
    {
        // The zeros become the padding. A hundred bytes is also the widest field a sender asks
        // for, the change text of SendTradeAction.
        char field[100] = {};
        // Tested before the copy, which could otherwise run past the local array; a wider field
        // needs a larger array here.
        if (width > sizeof(field))
            return Check(-1);
        // strnlen stops at the width, so the text needs no terminator when it fills the field, and
        // the 16-byte fields of an order record can be passed as they are. Longer text is cut
        // without an error: a 20-character account under width 16 goes out as its first 16
        // characters.
        std::memcpy(field, text, strnlen(text, width));
        return Check(body_.PutBinary(tag, field, width));
    }
    TTccRequest& Fixed16(uint16_t tag, const char* text) { return Fixed(tag, text, 16); }
    // The caller's text with its length and no terminator; empty is a
    // zero-length field.
    TTccRequest& Text(uint16_t tag, const char* text)
    {
        // In contrast to Fixed, the text must be terminated and is not cut. One that doesn't fit
        // in the rest of the buffer makes the request fail.
        return Check(body_.PutString(tag, text, static_cast<uint32_t>(std::strlen(text))));
    }
    // PutOrderFields reports one result for the whole record, so a single field that doesn't fit
    // fails the request.
    TTccRequest& Order(const TAccOrder& order) { return Check(TTccLink::PutOrderFields(body_, order)); }
    // The login password under tag 31, only on a link that may carry it;
    // the clear copy is wiped as soon as it is written.
    TTccRequest& Password()
    {
        // The refusal is only noted here, because the chain has to go on. Later fields are still
        // written into the local buffer, but Send returns the refusal before anything is
        // transmitted, and the password reader is not called.
        if (!link_.MayCarryPassword()) {
            refusal_ = kTccPasswordNeedsTls;
            return *this;
        }
        // Without a reader set, the field goes out as sixteen zero bytes. A reader must stay
        // within the sixteen bytes and need not terminate a password that fills them.
        char password[16] = {};
        if (link_.readPassword_)
            link_.readPassword_(password);
        Check(body_.PutBinary(tag::Password, password, sizeof(password)));
        // A plain memset of a local about to go out of scope may be removed by the optimizer;
        // OPENSSL_cleanse is made not to be. The copy inside the body stays until the destructor,
        // since Send still needs it.
        OPENSSL_cleanse(password, sizeof(password));
        return *this;
    }

    // Ends a chain and decides whether the body goes out. The class defaults to a request;
    // acknowledgements and challenge answers pass kMsgClassReply instead.
    [[nodiscard]] int32_t Send(uint16_t id, uint8_t msgClass = kMsgClassRequest)
    {
        // The refusal comes first, so a request that is both refused and too long returns
        // kTccPasswordNeedsTls, not -1, and logs nothing here.
        if (refusal_ != 0)
            return refusal_;
        // The log names only the message id and none of the field values.
        if (failed_) {
            LinkLog("Tcc request %u not sent: its fields do not fit", static_cast<unsigned>(id));
            return -1;
        }
        // The payload points into this object's buffer, which is wiped soon after the call
        // returns, so the bytes must be used or copied by then. The position is at most 4096, so
        // the cast loses nothing.
        return link_.Transmit(id, msgClass, buffer_, static_cast<int32_t>(body_.WritePos()));
    }

  private:
    // Each write result passes through here. The flag is only ever set, so a remark that fails is
    // not forgotten when a shorter field after it fits.
    TTccRequest& Check(int result)
    {
        failed_ |= result != 0;
        return *this;
    }

    TTccLink& link_;
    uint8_t buffer_[kCapacity];
    // Must stay declared after buffer_: members are built in order of declaration, and the body is
    // built over that buffer.
    TMsgData body_;
    bool failed_ = false;
    // Zero means not refused, so a refusal code has to be non-zero.
    int32_t refusal_ = 0;
};

// Send hands each complete body over here, so what SendMsg returns becomes the result of the
// sender the caller used.
int32_t TTccLink::Transmit(uint16_t id, uint8_t msgClass, const void* payload, int32_t length)
{
    return SendMsg(id, msgClass, payload, length);
}

// The parameters are not in wire order: requestNo comes first here but travels after the two
// differences. The text goes last and with its own length, so a long remark is not cut.
int32_t TTccLink::SendOrderRequest(int32_t requestNo, const char* account, uint8_t requestType,
                                   const TAccOrder& order, int64_t tradeNo, int32_t priceDiff,
                                   int32_t qtyDiff, const char* text)
{
    // The precision of 16 matters because these text fields may lack a terminator. A zero side is
    // shown as a blank, since %c would put a zero byte into the line. Price and quantity appear as
    // 20150x3. The line is written before the request is built, so it doesn't prove that the order
    // went out.
    LinkLog("Send Order Req: Req#%d Action %d Status %d %.*s(%.*s):%d %.*s %c %dx%d", requestNo, requestType,
            order.Status, 16, account, 16, order.Initiator, order.OrderNo, 16, order.ProdCode,
            order.BuySell ? order.BuySell : ' ', order.Price, order.Qty);
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Int8(tag::Action, static_cast<int8_t>(requestType))
        .Order(order)
        .Int64(tag::TradeNo, tradeNo)
        .Int32(tag::PriceDiff, priceDiff)
        .Int32(tag::QtyDiff, qtyDiff)
        .Int32(tag::AccountRequestNo, requestNo)
        .Password()
        .Text(tag::Remark, text)
        .Send(kMsgOrder);
}

// Carries no password, so it still goes out on a link where SendOrderRequest is refused.
int32_t TTccLink::SendQuoteRequest(const char* product, int32_t qty, int8_t side)
{
    return TTccRequest(*this)
        .Fixed16(tag::ProdCode, product)
        .Int32(tag::Qty, qty)
        .Int8(tag::BuySell, side)
        .Send(kMsgTradeQuoteRequest);
}

int32_t TTccLink::SendTextQuery(const char* code, const char* query, int8_t kind)
{
    return TTccRequest(*this)
        .Fixed16(tag::Code548, code)
        .Text(tag::QueryText, query)
        .Int8(tag::QueryKind, kind)
        .Send(kMsgTextQuery);
}

// The remark has a fixed 40 bytes here and is cut beyond that, although SendOrderRequest sends the
// same tag with a variable length.
int32_t TTccLink::SendPosChange(const char* account, const char* product, int8_t side, int32_t qty,
                                int64_t amount, int8_t decimals, const char* remark)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Fixed16(tag::ProdCode, product)
        .Int8(tag::BuySell, side)
        .Int32(tag::Qty, qty)
        .Int64(tag::InOutAmount, amount)
        .Int8(tag::Decimals, decimals)
        .Fixed(tag::Remark, remark, 40)
        .Password()
        .Send(kMsgPosChange);
}

// The direction travels under the BuySell tag. The currency field is four bytes, so HKD is
// followed by one zero. The numbered parameters go to the tags named in the chain, so check the
// pairing there before reordering arguments.
int32_t TTccLink::SendCashChange(const char* account, int8_t direction, const char* currency, double amount,
                                 double value572, double value591, int8_t value592, const char* remark)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Int8(tag::BuySell, direction)
        .Fixed(tag::Currency, currency, 4)
        .Double(tag::Amount, amount)
        .Double(tag::Unpresented, value572)
        .Double(tag::WithdrawalReq, value591)
        .Int8(tag::CashKind, value592)
        .Fixed(tag::Remark, remark, 40)
        .Password()
        .Send(kMsgCashChange);
}

// The password comes before the limit, unlike in the position and cash changes, where it is last.
// The three limit senders below use the same layout and differ in the limit's tag and the message
// id.
int32_t TTccLink::SendCreditLimit(const char* account, double limit)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Password()
        .Double(tag::CreditGranted, limit)
        .Send(kMsgCreditLimit);
}

int32_t TTccLink::SendMaxMargin(const char* account, double limit)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Password()
        .Double(tag::MaxMargin, limit)
        .Send(kMsgMaxMargin);
}

int32_t TTccLink::SendMaxLoan(const char* account, double limit)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Password()
        .Double(tag::MaxLoanLimit, limit)
        .Send(kMsgMaxLoan);
}

int32_t TTccLink::SendTradingLimit(const char* account, double limit)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Password()
        .Double(tag::TradingLimit, limit)
        .Send(kMsgTradingLimit);
}

int32_t TTccLink::SendMarketControl(int8_t suspend)
{
    return TTccRequest(*this).Int8(tag::Suspend, suspend).Send(kMsgMarketControl);
}

int32_t TTccLink::SendAccControlQuery(const char* account)
{
    return TTccRequest(*this).Fixed16(tag::Account, account).Send(kMsgAccControlQuery);
}

// The kickOut parameter is sent under the CtrlLevel tag.
int32_t TTccLink::SendAccControl(const char* account, int8_t accessLevel, int8_t kickOut)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Int8(tag::AccessLevel, accessLevel)
        .Int8(tag::CtrlLevel, kickOut)
        .Send(kMsgAccControl);
}

int32_t TTccLink::SendAccQuery(const char* account)
{
    return TTccRequest(*this).Fixed16(tag::Account, account).Send(kMsgAccQuery);
}

// Both passwords come from the caller instead of the link's reader, so Password() isn't used and
// its test is repeated here. Fixed16 has no such test; without this one the two passwords would be
// sent on a link that may not carry them.
int32_t TTccLink::SendPasswordChange(const char* userId, const char (&oldPassword)[16],
                                     const char (&newPassword)[16], int8_t value93)
{
    if (!MayCarryPassword())
        return kTccPasswordNeedsTls;
    // A named request filled by separate statements gives the same field order as a chain. It is
    // destroyed only after the return value has been computed.
    TTccRequest request(*this);
    request.Fixed16(tag::UserId, userId);
    request.Fixed16(tag::Password, oldPassword);
    request.Fixed16(tag::NewPassword, newPassword);
    return request.Int8(tag::Value93, value93).Send(kMsgPasswordChange);
}

// The orderId parameter is the 64-bit number sent under ExtOrderNo, not OrderNo. The change text
// follows the password and has a fixed 100 bytes, so longer text is cut.
int32_t TTccLink::SendTradeAction(const char* account, int8_t action, int8_t side, const char* product,
                                  int32_t qty, int32_t price, int64_t orderId, int8_t orderType,
                                  const char* ref2, int8_t decimals, int64_t tradeNo, const char* text)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Int8(tag::Action, action)
        .Int8(tag::BuySell, side)
        .Fixed16(tag::ProdCode, product)
        .Int32(tag::Qty, qty)
        .Int32(tag::Price, price)
        .Int64(tag::ExtOrderNo, orderId)
        .Int8(tag::OrderType, orderType)
        .Fixed16(tag::Ref2, ref2)
        .Int8(tag::Decimals, decimals)
        .Int64(tag::TradeNo, tradeNo)
        .Password()
        .Fixed(tag::ChangeText, text, 100)
        .Send(kMsgTradeAction);
}

// Two order numbers travel here: orderId, 64 bits, under ExtOrderNo, and orderNo, 32 bits, under
// OrderNo. The target account goes under SecondAccount.
int32_t TTccLink::SendReallocTrade(const char* account, const char* target, int8_t side, const char* product,
                                   int32_t qty, int32_t price, int64_t orderId, int32_t orderNo,
                                   const char* ref, const char* code548, int8_t decimals, int64_t tradeNo)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Fixed16(tag::SecondAccount, target)
        .Int8(tag::BuySell, side)
        .Fixed16(tag::ProdCode, product)
        .Int32(tag::Qty, qty)
        .Int32(tag::Price, price)
        .Int64(tag::ExtOrderNo, orderId)
        .Int32(tag::OrderNo, orderNo)
        .Fixed16(tag::Ref, ref)
        .Fixed16(tag::Code548, code548)
        .Int8(tag::Decimals, decimals)
        .Int64(tag::TradeNo, tradeNo)
        .Password()
        .Send(kMsgReallocTrade);
}

int32_t TTccLink::SendDealOrderQuery(const char* userId)
{
    return TTccRequest(*this).Fixed16(tag::UserId, userId).Send(kMsgDealOrderQuery);
}

int32_t TTccLink::SendApprovalQuery(const char* userId)
{
    return TTccRequest(*this).Fixed16(tag::UserId, userId).Send(kMsgApprovalQuery);
}

// Here the password is the second field, straight after the user. The account is written
// separately because the order fields don't include it. The reason is sent whole, or the request
// fails.
int32_t TTccLink::SendApprovalAction(const char* userId, int8_t action, int8_t kind, const char* account,
                                     const TAccOrder& order, double amount, const char* reason)
{
    return TTccRequest(*this)
        .Fixed16(tag::UserId, userId)
        .Password()
        .Int8(tag::Action, action)
        .Int8(tag::ApprovalKind, kind)
        .Fixed16(tag::Account, account)
        .Order(order)
        .Double(tag::Amount, amount)
        .Text(tag::RequestReason, reason)
        .Send(kMsgApprovalAction);
}

int32_t TTccLink::SendTradeConfMark(int64_t tradeNo, const char* product, int8_t side, const char* code548,
                                    int8_t status)
{
    return TTccRequest(*this)
        .Int64(tag::TradeNo, tradeNo)
        .Fixed16(tag::ProdCode, product)
        .Int8(tag::BuySell, side)
        .Fixed16(tag::Code548, code548)
        .Int8(tag::Status, status)
        .Send(kMsgTradeConfMark);
}

// The message has a variable length, so one that exceeds the room left in the buffer returns -1
// and is not sent.
int32_t TTccLink::SendAdminMsg(const char* userId, int8_t type, const char* message)
{
    return TTccRequest(*this)
        .Fixed16(tag::UserId, userId)
        .Int8(tag::Type, type)
        .Text(tag::MessageText, message)
        .Send(kMsgAdminMsg);
}

// The parameter travels under the TradeTime tag. SendReloadTrades builds the same body, so only
// the message id tells the two apart.
int32_t TTccLink::SendLoadTrades(int32_t value44)
{
    return TTccRequest(*this).Int32(tag::TradeTime, value44).Send(kMsgLoadTrades);
}

int32_t TTccLink::SendReloadTrades(int32_t value44)
{
    return TTccRequest(*this).Int32(tag::TradeTime, value44).Send(kMsgReloadTrades);
}

// With no fields the write position is zero, and an empty body is sent.
int32_t TTccLink::SendAEInfoQuery()
{
    return TTccRequest(*this).Send(kMsgAEInfoQuery);
}

// The last parameter uses the ApprovalKind tag, as the scope of SendRemoveDevice does; what that
// tag carries depends on the message. value67 travels under UpdateSequence.
int32_t TTccLink::SendLoadData(const char* account, const char* aeId, int32_t mask, int32_t value67,
                               int32_t value609, int8_t value586)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Fixed16(tag::AeId, aeId)
        .Int32(tag::LoadMask, mask)
        .Int32(tag::UpdateSequence, value67)
        .Int32(tag::Value609, value609)
        .Int8(tag::ApprovalKind, value586)
        .Send(kMsgLoadData);
}

int32_t TTccLink::SendLoadAEOrder(const char* account, int32_t orderNo, int8_t status)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Int32(tag::OrderNo, orderNo)
        .Int8(tag::Status, status)
        .Send(kMsgLoadAEOrder);
}

// The side goes under InOutSide here, not under BuySell as in the order and trade senders.
int32_t TTccLink::SendTargetPos(int32_t requestNo, const char* account, const char* product, int8_t side,
                                int32_t qty, double targetPrice, int8_t orderType)
{
    // As for orders, the text is limited to 16 characters and a zero side prints as a blank.
    LinkLog("Send TargetPos Req: Req#%d OrderType %d %.*s: %.*s  %c %fx%d", requestNo, orderType, 16, account,
            16, product, side ? side : ' ', targetPrice, qty);
    return TTccRequest(*this)
        .Long(tag::RequestNo, requestNo)
        .Fixed16(tag::Account, account)
        .Fixed16(tag::ProdCode, product)
        .Int8(tag::InOutSide, side)
        .Long(tag::Qty, qty)
        .Double(tag::TargetPrice, targetPrice)
        .Int8(tag::OrderType, orderType)
        .Send(kMsgTargetPos);
}

int32_t TTccLink::SendTargetPosCancel(int8_t kind)
{
    return TTccRequest(*this).Int8(tag::TargetPosCancelKind, kind).Send(kMsgTargetPosCancel);
}

int32_t TTccLink::SendUserCtrl(const char* userId, uint8_t value90)
{
    return TTccRequest(*this).Fixed16(tag::UserId, userId).UInt8(tag::Flag, value90).Send(kMsgUserCtrl);
}

// Sent with the reply class, because it answers the server instead of asking it something.
int32_t TTccLink::SendChallengeAnswer(int32_t challengeTime, const char* answer)
{
    return TTccRequest(*this)
        .Int32(tag::Time, challengeTime)
        .Text(tag::LoginProof, answer)
        .Send(kMsgChallenge, kMsgClassReply);
}

// Two similar bytes are easy to swap: type goes under Mode614 and mode under ChallengeMode.
// SendChallengeRenew uses Mode614 too, but as a request.
int32_t TTccLink::AckChallenge(int32_t requestNo, int8_t type, const char* response, int8_t mode)
{
    return TTccRequest(*this)
        .Int32(tag::RequestNo, requestNo)
        .Int8(tag::Mode614, type)
        .Text(tag::ChallengeResponse, response)
        .Int8(tag::ChallengeMode, mode)
        .Send(kMsgChallengeState, kMsgClassReply);
}

int32_t TTccLink::SendChallengeRenew(int8_t type)
{
    return TTccRequest(*this).Int8(tag::Mode614, type).Send(kMsgChallengeRenew);
}

int32_t TTccLink::SendRemoveDevice(int8_t scope, const char* deviceId)
{
    return TTccRequest(*this)
        .Int8(tag::ApprovalKind, scope)
        .Text(tag::DeviceId, deviceId)
        .Send(kMsgRemoveDevice);
}

int32_t TTccLink::SendDeviceListQuery()
{
    return TTccRequest(*this).Send(kMsgDeviceListQuery);
}

int32_t TTccLink::SendIdleTime(int32_t idleSeconds)
{
    return TTccRequest(*this).Long(tag::IdleSeconds, idleSeconds).Send(kMsgIdleTime);
}

int32_t TTccLink::SendChangeLanguage(int8_t language)
{
    return TTccRequest(*this).Int8(tag::NewLanguage, language).Send(kMsgChangeLanguage);
}

// The caller chooses the message id, so one body serves several acknowledgements whose only field
// is a 32-bit sequence.
int32_t TTccLink::AckSequence(uint16_t id, int32_t sequence)
{
    return TTccRequest(*this).Int32(tag::TradeSequence, sequence).Send(id, kMsgClassReply);
}

// This sequence is 16 bits wide and has its own tag, so AckSequence can't send it.
int32_t TTccLink::AckCcyRate(uint16_t sequence)
{
    return TTccRequest(*this).UInt16(tag::BlotterId, sequence).Send(kMsgCcyRate, kMsgClassReply);
}

// An order is acknowledged by account and order number instead of a sequence.
int32_t TTccLink::AckAEOrder(const char* account, int32_t orderNo)
{
    return TTccRequest(*this)
        .Fixed16(tag::Account, account)
        .Int32(tag::OrderNo, orderNo)
        .Send(kMsgAEOrder, kMsgClassReply);
}

int32_t TTccLink::AckGeneralMessage(int32_t messageNo)
{
    return TTccRequest(*this).Int32(tag::RequestNo, messageNo).Send(kMsgGeneralMessage, kMsgClassReply);
}
