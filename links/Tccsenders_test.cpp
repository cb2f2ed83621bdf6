// The trade link's senders: every body's fields, widths and order pinned by
// bytes written by hand, and what a sender does on a link that cannot send.
#include <gtest/gtest.h>

#include <functional>

#include "links/Tcctestkit.h"

namespace {

using qm::test::RecordingTccLink;
using qm::test::Wire;

TAccOrder SampleOrder()
{
    TAccOrder order = qm::test::MakeOrder("HSIF6", 'B', 3, 20150, 77);
    order.ExtOrderNo = 0x0102030405060708;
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
    order.UpLevel = 11;
    order.UpPrice = 12;
    order.DownLevel = 13;
    order.DownPrice = 14;
    order.SchedTime = 15;
    std::memcpy(order.Initiator, "USER01", 6);
    order.TimeStamp = 1234.5;
    order.OpenClose = 'O';
    order.Flags = 0x81;
    order.DecInPrice = 0;
    return order;
}

// The order fields in the order the server reads them.
Wire& OrderFields(Wire& w, const TAccOrder& o)
{
    return w.I32(77, o.OrderNo)
        .I64(15, o.ExtOrderNo)
        .Fixed(16, o.ProdCode, 16)
        .I32(19, o.Price)
        .I32(18, o.Qty)
        .I8(17, o.BuySell)
        .Fixed(27, o.Ref, 16)
        .Fixed(28, o.Ref2, 16)
        .Fixed(548, o.Code548, 16)
        .I8(29, static_cast<int8_t>(o.Status))
        .I8(80, static_cast<int8_t>(o.Byte80))
        .I32(20, o.StopPrice)
        .I8(78, o.StopType)
        .I32(22, o.TradedQty)
        .I8(25, o.OrderType)
        .I8(23, o.ValidType)
        .I32(24, o.SpecTime)
        .I8(515, o.CondType)
        .I32(509, o.UpLevel)
        .I32(510, o.UpPrice)
        .I32(511, o.DownLevel)
        .I32(512, o.DownPrice)
        .I32(514, o.SchedTime)
        .Fixed(26, o.Initiator, 16)
        .Dbl(21, o.TimeStamp)
        .I8(584, o.OpenClose)
        .U32(624, o.Flags)
        .I8(40, static_cast<int8_t>(o.DecInPrice));
}

std::string WithOrder(Wire before, const TAccOrder& order, const std::function<void(Wire&)>& after = {})
{
    OrderFields(before, order);
    if (after)
        after(before);
    return before.Bytes();
}

struct SenderCase {
    const char* name;
    std::function<int32_t(TTccLink&)> send;
    uint16_t id;
    uint8_t msgClass;
    std::string body;
};

std::vector<SenderCase> SenderCases()
{
    const TAccOrder o = SampleOrder();
    const char oldPw[16] = "old";
    const char newPw[16] = "new";
    return {
        {"OrderRequest", [o](TTccLink& l) { return l.SendOrderRequest(7, "ACC1", 2, o, 99, -5, 1, "why"); },
         3103, 0,
         WithOrder(Wire().Fixed(3, "ACC1", 16).I8(2, 2), o,
                   [](Wire& w) {
                       w.I64(43, 99).I32(86, -5).I32(87, 1).I32(91, 7).Fixed(31, "pw", 16).Text(48, "why");
                   })},
        {"OrderRequestEmptyText",
         [o](TTccLink& l) { return l.SendOrderRequest(1, "ACC1", 1, o, 0, 0, 0, ""); }, 3103, 0,
         WithOrder(Wire().Fixed(3, "ACC1", 16).I8(2, 1), o,
                   [](Wire& w) {
                       w.I64(43, 0).I32(86, 0).I32(87, 0).I32(91, 1).Fixed(31, "pw", 16).Text(48, "");
                   })},
        {"QuoteRequest", [](TTccLink& l) { return l.SendQuoteRequest("HSIF6", 10, 'B'); }, 3163, 0,
         Wire().Fixed(16, "HSIF6", 16).I32(18, 10).I8(17, 'B')},
        {"TextQuery", [](TTccLink& l) { return l.SendTextQuery("C1", "news", 'O'); }, 3177, 0,
         Wire().Fixed(548, "C1", 16).Text(535, "news").I8(534, 'O')},
        {"PosChange",
         [](TTccLink& l) { return l.SendPosChange("ACC1", "700", 'S', 100, 123456789012, 3, "move"); }, 3179,
         0,
         Wire()
             .Fixed(3, "ACC1", 16)
             .Fixed(16, "700", 16)
             .I8(17, 'S')
             .I32(18, 100)
             .I64(13, 123456789012)
             .I8(40, 3)
             .Fixed(48, "move", 40)
             .Fixed(31, "pw", 16)},
        {"CashChange",
         [](TTccLink& l) { return l.SendCashChange("ACC1", 'I', "HKD", 1000.5, 1.0, 2.0, 3, "cash"); }, 3123,
         0,
         Wire()
             .Fixed(3, "ACC1", 16)
             .I8(17, 'I')
             .Fixed(12, "HKD", 4)
             .Dbl(47, 1000.5)
             .Dbl(572, 1.0)
             .Dbl(591, 2.0)
             .I8(592, 3)
             .Fixed(48, "cash", 40)
             .Fixed(31, "pw", 16)},
        {"CreditLimit", [](TTccLink& l) { return l.SendCreditLimit("ACC1", 5e5); }, 3132, 0,
         Wire().Fixed(3, "ACC1", 16).Fixed(31, "pw", 16).Dbl(5, 5e5)},
        {"MaxMargin", [](TTccLink& l) { return l.SendMaxMargin("ACC1", 6e5); }, 3133, 0,
         Wire().Fixed(3, "ACC1", 16).Fixed(31, "pw", 16).Dbl(6, 6e5)},
        {"MaxLoan", [](TTccLink& l) { return l.SendMaxLoan("ACC1", 7e5); }, 3136, 0,
         Wire().Fixed(3, "ACC1", 16).Fixed(31, "pw", 16).Dbl(569, 7e5)},
        {"TradingLimit", [](TTccLink& l) { return l.SendTradingLimit("ACC1", 8e5); }, 3148, 0,
         Wire().Fixed(3, "ACC1", 16).Fixed(31, "pw", 16).Dbl(616, 8e5)},
        {"MarketControl", [](TTccLink& l) { return l.SendMarketControl(1); }, 3125, 0, Wire().I8(50, 1)},
        {"AccControlQuery", [](TTccLink& l) { return l.SendAccControlQuery("ACC1"); }, 3128, 0,
         Wire().Fixed(3, "ACC1", 16)},
        {"AccControl", [](TTccLink& l) { return l.SendAccControl("ACC1", 2, 1); }, 3130, 0,
         Wire().Fixed(3, "ACC1", 16).I8(56, 2).I8(95, 1)},
        {"AccQuery", [](TTccLink& l) { return l.SendAccQuery("ACC1"); }, 3167, 0,
         Wire().Fixed(3, "ACC1", 16)},
        {"PasswordChange",
         [oldPw, newPw](TTccLink& l) { return l.SendPasswordChange("USER01", oldPw, newPw, 1); }, 3161, 0,
         Wire().Fixed(30, "USER01", 16).Fixed(31, "old", 16).Fixed(92, "new", 16).I8(93, 1)},
        {"TradeAction",
         [](TTccLink& l) {
             return l.SendTradeAction("ACC1", 4, 'B', "700", 100, 3500, 55, 0, "R2", 3, 66, "t");
         },
         3135, 0,
         Wire()
             .Fixed(3, "ACC1", 16)
             .I8(2, 4)
             .I8(17, 'B')
             .Fixed(16, "700", 16)
             .I32(18, 100)
             .I32(19, 3500)
             .I64(15, 55)
             .I8(25, 0)
             .Fixed(28, "R2", 16)
             .I8(40, 3)
             .I64(43, 66)
             .Fixed(31, "pw", 16)
             .Fixed(600, "t", 100)},
        {"ReallocTrade",
         [](TTccLink& l) {
             return l.SendReallocTrade("ACC1", "ACC2", 'S', "700", 100, 3500, 55, 9, "R", "GW", 3, 66);
         },
         3180, 0,
         Wire()
             .Fixed(3, "ACC1", 16)
             .Fixed(581, "ACC2", 16)
             .I8(17, 'S')
             .Fixed(16, "700", 16)
             .I32(18, 100)
             .I32(19, 3500)
             .I64(15, 55)
             .I32(77, 9)
             .Fixed(27, "R", 16)
             .Fixed(548, "GW", 16)
             .I8(40, 3)
             .I64(43, 66)
             .Fixed(31, "pw", 16)},
        {"DealOrderQuery", [](TTccLink& l) { return l.SendDealOrderQuery("USER01"); }, 3137, 0,
         Wire().Fixed(30, "USER01", 16)},
        {"ApprovalQuery", [](TTccLink& l) { return l.SendApprovalQuery("USER01"); }, 3143, 0,
         Wire().Fixed(30, "USER01", 16)},
        {"ApprovalAction",
         [o](TTccLink& l) { return l.SendApprovalAction("USER01", 1, 2, "ACC1", o, 12.5, "ok"); }, 3145, 0,
         WithOrder(
             Wire().Fixed(30, "USER01", 16).Fixed(31, "pw", 16).I8(2, 1).I8(586, 2).Fixed(3, "ACC1", 16), o,
             [](Wire& w) { w.Dbl(47, 12.5).Text(589, "ok"); })},
        {"TradeConfMark", [](TTccLink& l) { return l.SendTradeConfMark(66, "700", 'B', "GW", 9); }, 3142, 0,
         Wire().I64(43, 66).Fixed(16, "700", 16).I8(17, 'B').Fixed(548, "GW", 16).I8(29, 9)},
        {"AdminMsg", [](TTccLink& l) { return l.SendAdminMsg("USER02", 1, "hello"); }, 3140, 0,
         Wire().Fixed(30, "USER02", 16).I8(89, 1).Text(88, "hello")},
        {"LoadTrades", [](TTccLink& l) { return l.SendLoadTrades(3); }, 3181, 0, Wire().I32(44, 3)},
        {"ReloadTrades", [](TTccLink& l) { return l.SendReloadTrades(4); }, 3182, 0, Wire().I32(44, 4)},
        {"AEInfoQuery", [](TTccLink& l) { return l.SendAEInfoQuery(); }, 3146, 0, ""},
        {"LoadData", [](TTccLink& l) { return l.SendLoadData("ACC1", "AE1", 0xF, 67, 609, 1); }, 3189, 0,
         Wire().Fixed(3, "ACC1", 16).Fixed(98, "AE1", 16).I32(601, 0xF).I32(67, 67).I32(609, 609).I8(586, 1)},
        {"LoadAEOrder", [](TTccLink& l) { return l.SendLoadAEOrder("ACC1", 9, 1); }, 3193, 0,
         Wire().Fixed(3, "ACC1", 16).I32(77, 9).I8(29, 1)},
        {"TargetPos", [](TTccLink& l) { return l.SendTargetPos(5, "ACC1", "HSIF6", 'S', 2, 20000.0, 6); },
         3214, 0,
         Wire()
             .I32(1, 5)
             .Fixed(3, "ACC1", 16)
             .Fixed(16, "HSIF6", 16)
             .I8(14, 'S')
             .I32(18, 2)
             .Dbl(711, 20000.0)
             .I8(25, 6)},
        {"TargetPosCancel", [](TTccLink& l) { return l.SendTargetPosCancel(2); }, 3216, 0, Wire().I8(52, 2)},
        {"UserCtrl", [](TTccLink& l) { return l.SendUserCtrl("USER02", 1); }, 3195, 0,
         Wire().Fixed(30, "USER02", 16).U8(90, 1)},
        {"ChallengeAnswer", [](TTccLink& l) { return l.SendChallengeAnswer(1700000000, "42"); }, 3196, 3,
         Wire().I32(46, 1700000000).Text(628, "42")},
        {"AckChallenge", [](TTccLink& l) { return l.AckChallenge(8, 1, "resp", 2); }, 3200, 3,
         Wire().I32(1, 8).I8(614, 1).Text(678, "resp").I8(684, 2)},
        {"ChallengeRenew", [](TTccLink& l) { return l.SendChallengeRenew(1); }, 3202, 0, Wire().I8(614, 1)},
        {"RemoveDevice", [](TTccLink& l) { return l.SendRemoveDevice(1, "DEV"); }, 3203, 0,
         Wire().I8(586, 1).Text(637, "DEV")},
        {"DeviceListQuery", [](TTccLink& l) { return l.SendDeviceListQuery(); }, 3204, 0, ""},
        {"IdleTime", [](TTccLink& l) { return l.SendIdleTime(300); }, 3208, 0, Wire().I32(731, 300)},
        {"ChangeLanguage", [](TTccLink& l) { return l.SendChangeLanguage(2); }, 3197, 0, Wire().I8(636, 2)},
        {"AckTrade", [](TTccLink& l) { return l.AckTrade(11); }, 3109, 3, Wire().I32(45, 11)},
        {"AckTrade2", [](TTccLink& l) { return l.AckTrade2(12); }, 3166, 3, Wire().I32(45, 12)},
        {"AckTradeUpdate", [](TTccLink& l) { return l.AckTradeUpdate(13); }, 3171, 3, Wire().I32(45, 13)},
        {"AckTradeReport", [](TTccLink& l) { return l.AckTradeReport(14); }, 3183, 3, Wire().I32(45, 14)},
        {"AckCompanyTrade", [](TTccLink& l) { return l.AckCompanyTrade(15); }, 3113, 3, Wire().I32(45, 15)},
        {"AckCcyRate", [](TTccLink& l) { return l.AckCcyRate(16); }, 3112, 3, Wire().U16(39, 16)},
        {"AckAEOrder", [](TTccLink& l) { return l.AckAEOrder("ACC1", 17); }, 3147, 3,
         Wire().Fixed(3, "ACC1", 16).I32(77, 17)},
        {"AckGeneralMessage", [](TTccLink& l) { return l.AckGeneralMessage(18); }, 3162, 3,
         Wire().I32(1, 18)},
    };
}

TEST(TccSenders, EveryBodyHasItsFieldsInOrderWithExactWidths)
{
    for (const SenderCase& c : SenderCases()) {
        SCOPED_TRACE(c.name);
        RecordingTccLink link;
        ASSERT_EQ(c.send(link), 0);
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].id, c.id);
        EXPECT_EQ(link.sent[0].msgClass, c.msgClass);
        EXPECT_EQ(link.sent[0].body, c.body);
    }
}

TEST(TccSenders, PasswordBodiesAreRefusedOnALinkThatMayNotCarryIt)
{
    RecordingTccLink link;
    link.AllowUnencryptedPassword(false);
    const TAccOrder order = SampleOrder();
    EXPECT_EQ(link.SendOrderRequest(1, "ACC1", 1, order, 0, 0, 0, ""), kTccPasswordNeedsTls);
    EXPECT_EQ(link.SendCreditLimit("ACC1", 1), kTccPasswordNeedsTls);
    EXPECT_EQ(link.SendQuoteRequest("HSIF6", 1, 'B'), 0); // no password: sent
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].id, 3163);
}

TEST(TccSenders, ALongApprovalReasonTravelsWhole)
{
    // An order body with a 999-character reason is far above 1024 bytes.
    RecordingTccLink link;
    const std::string reason(999, 'r');
    ASSERT_EQ(link.SendOrderRequest(1, "ACC1", 1, SampleOrder(), 0, 0, 0, reason.c_str()), 0);
    ASSERT_EQ(link.sent.size(), 1u);
    const std::string& body = link.sent[0].body;
    EXPECT_EQ(body.substr(body.size() - 999), reason);
}

TEST(TccSenders, ATextTooLongForAnyBodyFailsInsteadOfGoingOutWithoutIt)
{
    RecordingTccLink link;
    const std::string huge(5000, 'x');
    EXPECT_EQ(link.SendAdminMsg("USER02", 1, huge.c_str()), -1);
    EXPECT_TRUE(link.sent.empty());
}

TEST(TccSenders, AClosedLinkSendsNothingAndSaysSo)
{
    TTccLink link; // never connected
    link.AllowUnencryptedPassword(true);
    EXPECT_LT(link.SendQuoteRequest("HSIF6", 1, 'B'), 0);
    EXPECT_LT(link.SendOrderRequest(1, "ACC1", 1, SampleOrder(), 0, 0, 0, ""), 0);
    EXPECT_LT(link.AckTrade(1), 0);
}

} // namespace
