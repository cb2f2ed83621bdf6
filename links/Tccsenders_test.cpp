// The trade link's senders: every body's fields, widths and order pinned by
// bytes written by hand, and what a sender does on a link that cannot send.
#include <gtest/gtest.h>

#include <functional>

#include "core/Wiretags.h"
#include "links/Tcctestkit.h"

namespace {

using qm::test::RecordingTccLink;
using qm::test::Wire;

// Builds the record used in each order body. Neighbouring fields mostly get different values, so a
// value written under the wrong tag changes the bytes.
TAccOrder SampleOrder()
{
    TAccOrder order = qm::test::MakeOrder("HSIF6", 'B', 3, 20150, 77);
    // All eight bytes differ, so a value that is cut to 32 bits or has its bytes swapped can't
    // match.
    order.ExtOrderNo = 0x0102030405060708;
    // The counts cover the letters without the terminator; the rest of each field stays as
    // MakeOrder left it.
    std::memcpy(order.Ref, "REF-A", 5);
    std::memcpy(order.Ref2, "REF-B", 5);
    std::memcpy(order.Code548, "GW", 2);
    order.Status = 1;
    order.Byte80 = 2;
    order.StopPrice = 20100;
    order.StopType = 'U';
    order.TradedQty = 1;
    order.OrderType = kOrderTypeLimit;
    order.ValidType = 4;
    order.SpecTime = 20261231;
    order.CondType = kCondStop;
    // Five 32-bit fields in a row get 11 to 15, so exchanging two of them shows up in the
    // comparison.
    order.UpLevel = 11;
    order.UpPrice = 12;
    order.DownLevel = 13;
    order.DownPrice = 14;
    order.SchedTime = 15;
    std::memcpy(order.Initiator, "USER01", 6);
    // 1234.5 has an exact binary form, so comparing the bytes doesn't depend on rounding.
    order.TimeStamp = 1234.5;
    order.OpenClose = 'O';
    // The top bit of the low byte is set: passed through a signed byte, 0x81 would become -127 and
    // widen to 0xFFFFFF81.
    order.Flags = 0x81;
    order.DecInPrice = 0;
    return order;
}

// The order fields in the order the server reads them.
Wire& OrderFields(Wire& w, const TAccOrder& o)
{
    // Written out again instead of calling PutOrderFields, so that a field moved, dropped or
    // resized there makes the order rows fail. A deliberate change of the layout has to be made in
    // both places. The flags tag is given as the number 624, which also pins the value behind
    // tag::Flags.
    return w.I32(tag::OrderNo, o.OrderNo)
        .I64(tag::ExtOrderNo, o.ExtOrderNo)
        .Fixed(tag::ProdCode, o.ProdCode, 16)
        .I32(tag::Price, o.Price)
        .I32(tag::Qty, o.Qty)
        .I8(tag::BuySell, o.BuySell)
        .Fixed(tag::Ref, o.Ref, 16)
        .Fixed(tag::Ref2, o.Ref2, 16)
        .Fixed(tag::Code548, o.Code548, 16)
        .I8(tag::Status, static_cast<int8_t>(o.Status))
        .I8(tag::Byte80, static_cast<int8_t>(o.Byte80))
        .I32(tag::StopPrice, o.StopPrice)
        .I8(tag::StopType, o.StopType)
        .I32(tag::TradedQty, o.TradedQty)
        .I8(tag::OrderType, o.OrderType)
        .I8(tag::ValidType, o.ValidType)
        .I32(tag::SpecTime, o.SpecTime)
        .I8(tag::CondType, o.CondType)
        .I32(tag::UpLevel, o.UpLevel)
        .I32(tag::UpPrice, o.UpPrice)
        .I32(tag::DownLevel, o.DownLevel)
        .I32(tag::DownPrice, o.DownPrice)
        .I32(tag::SchedTime, o.SchedTime)
        .Fixed(tag::Initiator, o.Initiator, 16)
        .Dbl(tag::TimeStamp, o.TimeStamp)
        .I8(tag::OpenClose, o.OpenClose)
        .U32(624, o.Flags)
        .I8(tag::Decimals, static_cast<int8_t>(o.DecInPrice));
}

// Joins three parts into one expected body: the fields before the order, the order itself, and
// whatever the callback appends. The first part is taken by value, so a row can pass a temporary
// builder and the function can go on writing to its own copy.
std::string WithOrder(Wire before, const TAccOrder& order, const std::function<void(Wire&)>& after = {})
{
    OrderFields(before, order);
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (after)
        after(before);
    return before.Bytes();
}

// One row of the table: a call of one sender, and the message it must produce. The call takes the
// link as an argument, so the test can give each row a fresh one.
struct SenderCase {
    const char* name;
    std::function<int32_t(TTccLink&)> send;
    // Rows give the id and class as plain numbers instead of the senders' constants, so a changed
    // constant fails the test.
    uint16_t id;
    uint8_t msgClass;
    // A std::string holds zero bytes as well, so padding takes part in the comparison. Most rows
    // give a Wire builder, which converts to this type.
    std::string body;
};

// Builds the whole table. A new sender needs one row: its name, a call with recognisable
// arguments, the id, the class and the fields in wire order.
std::vector<SenderCase> SenderCases()
{
    // The rows capture this order and the two passwords by value. They run after this function has
    // returned, when references to its locals would dangle.
    const TAccOrder o = SampleOrder();
    // The initialiser fills the rest of the sixteen bytes with zeros. Captured by copy, the arrays
    // stay arrays of sixteen, which the reference parameters of SendPasswordChange require.
    const char oldPw[16] = "old";
    const char newPw[16] = "new";
    return {
        {"OrderRequest", [o](TTccLink& l) { return l.SendOrderRequest(7, "ACC1", 2, o, 99, -5, 1, "why"); },
         3103, 0,
         WithOrder(Wire().Fixed(tag::Account, "ACC1", 16).I8(tag::Action, 2), o,
                   [](Wire& w) {
                       // Request number 7 is the first argument of the call but the fourth field
                       // after the order. The price difference is negative to cover the sign. The
                       // password is expected padded to sixteen bytes, directly before the remark.
                       w.I64(tag::TradeNo, 99)
                           .I32(tag::PriceDiff, -5)
                           .I32(tag::QtyDiff, 1)
                           .I32(tag::AccountRequestNo, 7)
                           .Fixed(tag::Password, "pw", 16)
                           .Text(tag::Remark, "why");
                   })},
        {"OrderRequestEmptyText",
         [o](TTccLink& l) { return l.SendOrderRequest(1, "ACC1", 1, o, 0, 0, 0, ""); }, 3103, 0,
         WithOrder(Wire().Fixed(tag::Account, "ACC1", 16).I8(tag::Action, 1), o,
                   [](Wire& w) {
                       // An empty remark is still expected as a field of length zero; leaving the
                       // tag out would fail this row.
                       w.I64(tag::TradeNo, 0)
                           .I32(tag::PriceDiff, 0)
                           .I32(tag::QtyDiff, 0)
                           .I32(tag::AccountRequestNo, 1)
                           .Fixed(tag::Password, "pw", 16)
                           .Text(tag::Remark, "");
                   })},
        {"QuoteRequest", [](TTccLink& l) { return l.SendQuoteRequest("HSIF6", 10, 'B'); }, 3163, 0,
         Wire().Fixed(tag::ProdCode, "HSIF6", 16).I32(tag::Qty, 10).I8(tag::BuySell, 'B')},
        {"TextQuery", [](TTccLink& l) { return l.SendTextQuery("C1", "news", 'O'); }, 3177, 0,
         Wire().Fixed(tag::Code548, "C1", 16).Text(tag::QueryText, "news").I8(tag::QueryKind, 'O')},
        {"PosChange",
         [](TTccLink& l) { return l.SendPosChange("ACC1", "700", 'S', 100, 123456789012, 3, "move"); }, 3179,
         0,
         Wire()
             .Fixed(tag::Account, "ACC1", 16)
             .Fixed(tag::ProdCode, "700", 16)
             .I8(tag::BuySell, 'S')
             .I32(tag::Qty, 100)
             .I64(tag::InOutAmount, 123456789012)
             .I8(tag::Decimals, 3)
             .Fixed(tag::Remark, "move", 40)
             .Fixed(tag::Password, "pw", 16)},
        {"CashChange",
         [](TTccLink& l) { return l.SendCashChange("ACC1", 'I', "HKD", 1000.5, 1.0, 2.0, 3, "cash"); }, 3123,
         0,
         Wire()
             .Fixed(tag::Account, "ACC1", 16)
             .I8(tag::BuySell, 'I')
             .Fixed(tag::Currency, "HKD", 4)
             .Dbl(tag::Amount, 1000.5)
             .Dbl(tag::Unpresented, 1.0)
             .Dbl(tag::WithdrawalReq, 2.0)
             .I8(tag::CashKind, 3)
             .Fixed(tag::Remark, "cash", 40)
             .Fixed(tag::Password, "pw", 16)},
        {"CreditLimit", [](TTccLink& l) { return l.SendCreditLimit("ACC1", 5e5); }, 3132, 0,
         Wire().Fixed(tag::Account, "ACC1", 16).Fixed(tag::Password, "pw", 16).Dbl(tag::CreditGranted, 5e5)},
        {"MaxMargin", [](TTccLink& l) { return l.SendMaxMargin("ACC1", 6e5); }, 3133, 0,
         Wire().Fixed(tag::Account, "ACC1", 16).Fixed(tag::Password, "pw", 16).Dbl(tag::MaxMargin, 6e5)},
        {"MaxLoan", [](TTccLink& l) { return l.SendMaxLoan("ACC1", 7e5); }, 3136, 0,
         Wire().Fixed(tag::Account, "ACC1", 16).Fixed(tag::Password, "pw", 16).Dbl(tag::MaxLoanLimit, 7e5)},
        {"TradingLimit", [](TTccLink& l) { return l.SendTradingLimit("ACC1", 8e5); }, 3148, 0,
         Wire().Fixed(tag::Account, "ACC1", 16).Fixed(tag::Password, "pw", 16).Dbl(tag::TradingLimit, 8e5)},
        {"MarketControl", [](TTccLink& l) { return l.SendMarketControl(1); }, 3125, 0,
         Wire().I8(tag::Suspend, 1)},
        {"AccControlQuery", [](TTccLink& l) { return l.SendAccControlQuery("ACC1"); }, 3128, 0,
         Wire().Fixed(tag::Account, "ACC1", 16)},
        {"AccControl", [](TTccLink& l) { return l.SendAccControl("ACC1", 2, 1); }, 3130, 0,
         Wire().Fixed(tag::Account, "ACC1", 16).I8(tag::AccessLevel, 2).I8(tag::CtrlLevel, 1)},
        {"AccQuery", [](TTccLink& l) { return l.SendAccQuery("ACC1"); }, 3167, 0,
         Wire().Fixed(tag::Account, "ACC1", 16)},
        {"PasswordChange",
         [oldPw, newPw](TTccLink& l) { return l.SendPasswordChange("USER01", oldPw, newPw, 1); }, 3161, 0,
         Wire()
             .Fixed(tag::UserId, "USER01", 16)
             .Fixed(tag::Password, "old", 16)
             .Fixed(tag::NewPassword, "new", 16)
             .I8(tag::Value93, 1)},
        {"TradeAction",
         [](TTccLink& l) {
             // The two 64-bit numbers differ: 55 must appear under ExtOrderNo and 66 under
             // TradeNo. The one-letter text is expected as a field of 100 bytes.
             return l.SendTradeAction("ACC1", 4, 'B', "700", 100, 3500, 55, 0, "R2", 3, 66, "t");
         },
         3135, 0,
         Wire()
             .Fixed(tag::Account, "ACC1", 16)
             .I8(tag::Action, 4)
             .I8(tag::BuySell, 'B')
             .Fixed(tag::ProdCode, "700", 16)
             .I32(tag::Qty, 100)
             .I32(tag::Price, 3500)
             .I64(tag::ExtOrderNo, 55)
             .I8(tag::OrderType, 0)
             .Fixed(tag::Ref2, "R2", 16)
             .I8(tag::Decimals, 3)
             .I64(tag::TradeNo, 66)
             .Fixed(tag::Password, "pw", 16)
             .Fixed(tag::ChangeText, "t", 100)},
        {"ReallocTrade",
         [](TTccLink& l) {
             // Here 55 is the external order number, 9 the order number and 66 the trade number,
             // so mixing them up changes the body.
             return l.SendReallocTrade("ACC1", "ACC2", 'S', "700", 100, 3500, 55, 9, "R", "GW", 3, 66);
         },
         3180, 0,
         Wire()
             .Fixed(tag::Account, "ACC1", 16)
             .Fixed(tag::SecondAccount, "ACC2", 16)
             .I8(tag::BuySell, 'S')
             .Fixed(tag::ProdCode, "700", 16)
             .I32(tag::Qty, 100)
             .I32(tag::Price, 3500)
             .I64(tag::ExtOrderNo, 55)
             .I32(tag::OrderNo, 9)
             .Fixed(tag::Ref, "R", 16)
             .Fixed(tag::Code548, "GW", 16)
             .I8(tag::Decimals, 3)
             .I64(tag::TradeNo, 66)
             .Fixed(tag::Password, "pw", 16)},
        {"DealOrderQuery", [](TTccLink& l) { return l.SendDealOrderQuery("USER01"); }, 3137, 0,
         Wire().Fixed(tag::UserId, "USER01", 16)},
        {"ApprovalQuery", [](TTccLink& l) { return l.SendApprovalQuery("USER01"); }, 3143, 0,
         Wire().Fixed(tag::UserId, "USER01", 16)},
        {"ApprovalAction",
         [o](TTccLink& l) { return l.SendApprovalAction("USER01", 1, 2, "ACC1", o, 12.5, "ok"); }, 3145, 0,
         WithOrder(Wire()
                       .Fixed(tag::UserId, "USER01", 16)
                       .Fixed(tag::Password, "pw", 16)
                       .I8(tag::Action, 1)
                       .I8(tag::ApprovalKind, 2)
                       .Fixed(tag::Account, "ACC1", 16),
                   o, [](Wire& w) { w.Dbl(tag::Amount, 12.5).Text(tag::RequestReason, "ok"); })},
        {"TradeConfMark", [](TTccLink& l) { return l.SendTradeConfMark(66, "700", 'B', "GW", 9); }, 3142, 0,
         Wire()
             .I64(tag::TradeNo, 66)
             .Fixed(tag::ProdCode, "700", 16)
             .I8(tag::BuySell, 'B')
             .Fixed(tag::Code548, "GW", 16)
             .I8(tag::Status, 9)},
        {"AdminMsg", [](TTccLink& l) { return l.SendAdminMsg("USER02", 1, "hello"); }, 3140, 0,
         Wire().Fixed(tag::UserId, "USER02", 16).I8(tag::Type, 1).Text(tag::MessageText, "hello")},
        {"LoadTrades", [](TTccLink& l) { return l.SendLoadTrades(3); }, 3181, 0,
         Wire().I32(tag::TradeTime, 3)},
        {"ReloadTrades", [](TTccLink& l) { return l.SendReloadTrades(4); }, 3182, 0,
         Wire().I32(tag::TradeTime, 4)},
        {"AEInfoQuery", [](TTccLink& l) { return l.SendAEInfoQuery(); }, 3146, 0, ""},
        {"LoadData", [](TTccLink& l) { return l.SendLoadData("ACC1", "AE1", 0xF, 67, 609, 1); }, 3189, 0,
         Wire()
             .Fixed(tag::Account, "ACC1", 16)
             .Fixed(tag::AeId, "AE1", 16)
             .I32(tag::LoadMask, 0xF)
             .I32(tag::UpdateSequence, 67)
             .I32(tag::Value609, 609)
             .I8(tag::ApprovalKind, 1)},
        {"LoadAEOrder", [](TTccLink& l) { return l.SendLoadAEOrder("ACC1", 9, 1); }, 3193, 0,
         Wire().Fixed(tag::Account, "ACC1", 16).I32(tag::OrderNo, 9).I8(tag::Status, 1)},
        {"TargetPos", [](TTccLink& l) { return l.SendTargetPos(5, "ACC1", "HSIF6", 'S', 2, 20000.0, 6); },
         3214, 0,
         Wire()
             .I32(tag::RequestNo, 5)
             .Fixed(tag::Account, "ACC1", 16)
             .Fixed(tag::ProdCode, "HSIF6", 16)
             .I8(tag::InOutSide, 'S')
             .I32(tag::Qty, 2)
             .Dbl(tag::TargetPrice, 20000.0)
             .I8(tag::OrderType, 6)},
        {"TargetPosCancel", [](TTccLink& l) { return l.SendTargetPosCancel(2); }, 3216, 0,
         Wire().I8(tag::TargetPosCancelKind, 2)},
        {"UserCtrl", [](TTccLink& l) { return l.SendUserCtrl("USER02", 1); }, 3195, 0,
         Wire().Fixed(tag::UserId, "USER02", 16).U8(tag::Flag, 1)},
        {"ChallengeAnswer", [](TTccLink& l) { return l.SendChallengeAnswer(1700000000, "42"); }, 3196, 3,
         Wire().I32(tag::Time, 1700000000).Text(tag::LoginProof, "42")},
        {"AckChallenge", [](TTccLink& l) { return l.AckChallenge(8, 1, "resp", 2); }, 3200, 3,
         Wire()
             .I32(tag::RequestNo, 8)
             .I8(tag::Mode614, 1)
             .Text(tag::ChallengeResponse, "resp")
             .I8(tag::ChallengeMode, 2)},
        {"ChallengeRenew", [](TTccLink& l) { return l.SendChallengeRenew(1); }, 3202, 0,
         Wire().I8(tag::Mode614, 1)},
        {"RemoveDevice", [](TTccLink& l) { return l.SendRemoveDevice(1, "DEV"); }, 3203, 0,
         Wire().I8(tag::ApprovalKind, 1).Text(tag::DeviceId, "DEV")},
        {"DeviceListQuery", [](TTccLink& l) { return l.SendDeviceListQuery(); }, 3204, 0, ""},
        {"IdleTime", [](TTccLink& l) { return l.SendIdleTime(300); }, 3208, 0,
         Wire().I32(tag::IdleSeconds, 300)},
        {"ChangeLanguage", [](TTccLink& l) { return l.SendChangeLanguage(2); }, 3197, 0,
         Wire().I8(tag::NewLanguage, 2)},
        {"AckTrade", [](TTccLink& l) { return l.AckTrade(11); }, 3109, 3, Wire().I32(tag::TradeSequence, 11)},
        {"AckTrade2", [](TTccLink& l) { return l.AckTrade2(12); }, 3166, 3,
         Wire().I32(tag::TradeSequence, 12)},
        {"AckTradeUpdate", [](TTccLink& l) { return l.AckTradeUpdate(13); }, 3171, 3,
         Wire().I32(tag::TradeSequence, 13)},
        {"AckTradeReport", [](TTccLink& l) { return l.AckTradeReport(14); }, 3183, 3,
         Wire().I32(tag::TradeSequence, 14)},
        {"AckCompanyTrade", [](TTccLink& l) { return l.AckCompanyTrade(15); }, 3113, 3,
         Wire().I32(tag::TradeSequence, 15)},
        {"AckCcyRate", [](TTccLink& l) { return l.AckCcyRate(16); }, 3112, 3, Wire().U16(tag::BlotterId, 16)},
        {"AckAEOrder", [](TTccLink& l) { return l.AckAEOrder("ACC1", 17); }, 3147, 3,
         Wire().Fixed(tag::Account, "ACC1", 16).I32(tag::OrderNo, 17)},
        {"AckGeneralMessage", [](TTccLink& l) { return l.AckGeneralMessage(18); }, 3162, 3,
         Wire().I32(tag::RequestNo, 18)},
    };
}

// Runs each row through its sender and compares the single message recorded by the link with the
// one written by hand.
TEST(TccSenders, EveryBodyHasItsFieldsInOrderWithExactWidths)
{
    // The loop keeps the returned vector alive until it ends, so the reference to each row stays
    // valid.
    for (const SenderCase& c : SenderCases()) {
        // Adds the row's name to a failure message; without it the failing sender could not be
        // told from the line alone.
        SCOPED_TRACE(c.name);
        // A new link per row means that sent[0] belongs to this row. The password rows expect
        // success, so this link must allow the password by default.
        RecordingTccLink link;
        // A failed ASSERT leaves the whole test, so the rows after it don't run; the EXPECT checks
        // below let the loop continue.
        ASSERT_EQ(c.send(link), 0);
        // Guards the access to sent[0] and also catches a sender that transmits twice.
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].id, c.id);
        EXPECT_EQ(link.sent[0].msgClass, c.msgClass);
        // Compares the whole body at once, so tags, widths, padding and field order all have to
        // match.
        EXPECT_EQ(link.sent[0].body, c.body);
    }
}

// Covers the refusal noted by Password() and returned by Send. The order request has the password
// near its end and the credit limit has it in the middle; both must be stopped.
TEST(TccSenders, PasswordBodiesAreRefusedOnALinkThatMayNotCarryIt)
{
    RecordingTccLink link;
    // Switches off the permission that the table test relies on.
    link.AllowUnencryptedPassword(false);
    const TAccOrder order = SampleOrder();
    // The dedicated code is checked, not merely a failure, so the result can be told from the -1
    // of a body that doesn't fit.
    EXPECT_EQ(link.SendOrderRequest(1, "ACC1", 1, order, 0, 0, 0, ""), kTccPasswordNeedsTls);
    EXPECT_EQ(link.SendCreditLimit("ACC1", 1), kTccPasswordNeedsTls);
    EXPECT_EQ(link.SendQuoteRequest("HSIF6", 1, 'B'), 0); // no password: sent
    // One message after three calls shows that the refused requests left nothing on the link, not
    // even a body without its password.
    ASSERT_EQ(link.sent.size(), 1u);
    // 3163 is the id of the quote request, the one call without a password.
    EXPECT_EQ(link.sent[0].id, 3163);
}

TEST(TccSenders, ALongApprovalReasonTravelsWhole)
{
    // An order body with a 999-character reason is far above 1024 bytes.
    RecordingTccLink link;
    // With the order and its other fields, 999 characters still stay below the 4096 bytes of a
    // request's buffer.
    const std::string reason(999, 'r');
    // The reason is passed as the remark of an order request, the last field of that body.
    ASSERT_EQ(link.SendOrderRequest(1, "ACC1", 1, SampleOrder(), 0, 0, 0, reason.c_str()), 0);
    ASSERT_EQ(link.sent.size(), 1u);
    const std::string& body = link.sent[0].body;
    // The last 999 bytes can be compared directly because the text has no terminator and no field
    // follows it. A field added after the remark would shift this comparison.
    EXPECT_EQ(body.substr(body.size() - 999), reason);
}

// Covers the failure flag: one field that can't be written must stop the whole request.
TEST(TccSenders, ATextTooLongForAnyBodyFailsInsteadOfGoingOutWithoutIt)
{
    RecordingTccLink link;
    // 5000 characters exceed the 4096-byte buffer on their own, whatever the other fields take.
    const std::string huge(5000, 'x');
    // The user and type fields fit, but the message doesn't, so Send returns -1 without calling
    // Transmit.
    EXPECT_EQ(link.SendAdminMsg("USER02", 1, huge.c_str()), -1);
    // Confirms that the two fields already written didn't go out as a shortened message.
    EXPECT_TRUE(link.sent.empty());
}

// Uses the link class itself instead of the recording one, so the bodies are handed to the real
// SendMsg.
TEST(TccSenders, AClosedLinkSendsNothingAndSaysSo)
{
    TTccLink link; // never connected
    // Without this permission the order request could be refused before it reached the closed
    // link, and the check would prove something else.
    link.AllowUnencryptedPassword(true);
    // Only the sign is checked, so the test doesn't depend on which negative code a closed link
    // returns.
    EXPECT_LT(link.SendQuoteRequest("HSIF6", 1, 'B'), 0);
    EXPECT_LT(link.SendOrderRequest(1, "ACC1", 1, SampleOrder(), 0, 0, 0, ""), 0);
    // Acknowledgements are covered as well: a lost one must be reported to its caller just like a
    // lost request.
    EXPECT_LT(link.AckTrade(1), 0);
}

} // namespace
