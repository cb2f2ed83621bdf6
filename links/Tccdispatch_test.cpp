// The trade link's dispatcher and its account, order and trade handlers,
// fed with bodies written byte by byte.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Tccroutes.h"
#include "links/Tcctestkit.h"

namespace {

using qm::test::MakeOrder;
using qm::test::Wire;

// Each test builds a message body with Wire, hands it to tcc_.Receive with an id and a class, and
// then compares the account lists, the global flags, the recorded hook calls or the frames in
// tcc_.sent. The fixture turns hook calls into short texts, so one comparison checks which hooks
// ran and in what order. OrderWire appends an order's fields to a body already begun, which lets a
// test put its own tags in front and chain more behind.
Wire OrderWire(const TAccOrder& o, Wire w = Wire())
{
    // The server's field order differs from the terminal's; reading is by tag.
    return w.U8(tag::BuySell, static_cast<uint8_t>(o.BuySell))
        .Text(tag::ProdCode, o.ProdCode)
        .I32(tag::Qty, o.Qty)
        .I32(tag::Price, o.Price)
        .I32(tag::OrderNo, o.OrderNo)
        .I64(tag::ExtOrderNo, o.ExtOrderNo)
        .U8(tag::CondType, static_cast<uint8_t>(o.CondType))
        .I32(tag::TradedQty, o.TradedQty)
        .U8(tag::Status, o.Status)
        .U8(tag::Decimals, o.DecInPrice);
}

// Builds on AccountTest, which supplies the link tcc_, and adds recorders for the hooks. A test
// that needs another hook sets it itself.
class TccDispatch : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        // Runs first so that the base fixture is ready before hooks are attached to its link.
        AccountTest::SetUp();
        TTccDataHooks& data = tcc_.Data();
        data.broadcastAccountLoaded = [this](int32_t value) {
            events_.push_back("loaded " + std::to_string(value));
        };
        data.webLinksChanged = [this] { events_.push_back("weblinks"); };
        data.positionChanged = [this] { events_.push_back("position"); };
        data.showOrderReply = [this](uint8_t, const char*, const TAccOrder&, int32_t code, const char*) {
            events_.push_back("popup " + std::to_string(code));
        };
        // logOrderReply and addClearTrade are signals, so a recorder is connected, and a test can
        // connect another listener beside it. The hooks above are single functions, where a new
        // assignment replaces the old one.
        data.logOrderReply.Connect(
            [this](int32_t requestNo, uint8_t, const char*, const TAccOrder&, int32_t, const char*) {
                events_.push_back("logged " + std::to_string(requestNo));
            });
        data.addClearTrade.Connect([this](const TTradeLogData& trade) { trades_.push_back(trade); });
    }

    // Returns the recorded events and leaves the list empty, so each check sees only what happened
    // since the previous call.
    std::vector<std::string> TakeEvents() { return std::exchange(events_, {}); }

    std::vector<std::string> events_;
    std::vector<TTradeLogData> trades_;
};

// The same body is sent twice and only the login status differs: while the account is merely
// requested the push must leave neither a record nor an event.
TEST_F(TccDispatch, ListPushesLoadTheAccountOnlyWhileItIsAccessed)
{
    const std::string balance = Wire()
                                    .Text(tag::Account, "ACC1")
                                    .U8(tag::Begin, 1)
                                    .U8(tag::End, 1)
                                    .Text(tag::Currency, "HKD")
                                    .Dbl(tag::CashBf, 100.0);
    AccLoginStatus = AccStatus::Requested;
    tcc_.Receive(kMsgAccBal, 0, balance);
    EXPECT_EQ(ClientAcc.AccBalList->Count(), 0);
    EXPECT_TRUE(TakeEvents().empty());

    AccLoginStatus = AccStatus::Accessed;
    // A leftover USD record shows that the begin flag empties the list: afterwards the count is 1,
    // not 2, and the record left is the HKD one with 100.0.
    TAccBal stale{};
    std::memcpy(stale.Ccy, "USD", 3);
    ASSERT_EQ(ClientAcc.AccBalList->AddRecord(stale), 0);
    tcc_.Receive(kMsgAccBal, 0, balance); // a one-message list: begin and end
    ASSERT_EQ(ClientAcc.AccBalList->Count(), 1);
    EXPECT_EQ(ClientAcc.AccBalList->At(0)->CashBf, 100.0);
    EXPECT_TRUE(AccLoadFlags.balances);
    // The value 0 stands for a finished list; a new load is told as 1.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"loaded 0"});
}

// A push for ACC2 must change nothing while ACC1 is current. For ACC1, each applied push tells the
// windows exactly once.
TEST_F(TccDispatch, APositionPushOfTheCurrentAccountIsAppliedThenTold)
{
    const auto push = [](const char* account, uint8_t action, int32_t qty) -> std::string {
        return Wire()
            .Text(tag::Account, account)
            .U8(tag::Action, action)
            .Text(tag::ProdCode, "HSIF6")
            .U8(tag::InOutSide, 'B')
            .I32(tag::Qty, qty);
    };
    tcc_.Receive(kMsgAccPosUpdate, 0, push("ACC2", kActionInsert, 3));
    EXPECT_EQ(ClientAcc.AccPosList->Count(), 0);
    EXPECT_TRUE(TakeEvents().empty()) << "another account's position";

    tcc_.Receive(kMsgAccPosUpdate, 0, push("ACC1", kActionInsert, 3));
    ASSERT_EQ(ClientAcc.AccPosList->Count(), 1);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"position"});
    // Same product and side with another quantity: the record is overwritten, so 3 becomes 5 and
    // not 8.
    tcc_.Receive(kMsgAccPosUpdate, 0, push("ACC1", kActionUpdate, 5));
    EXPECT_EQ(ClientAcc.AccPosList->At(0)->InOutQty, 5);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"position"});
}

// Fills the order list and the sent-order list first, so that the empty lists afterwards prove
// that account information discards what was loaded before.
TEST_F(TccDispatch, AccountInfoStartsALoad)
{
    ASSERT_EQ(RecordSentOrder(1, kReqAddOrder, MakeOrder("HSIF6", 'B', 1, 1)), 0);
    // The same order is recorded once before and once after this right is switched on, and the
    // call returns 0 both times.
    SetRight(Right::SentOrderMatching, true);
    ASSERT_EQ(RecordSentOrder(1, kReqAddOrder, MakeOrder("HSIF6", 'B', 1, 1)), 0);
    ASSERT_EQ(UpdateAccOrder(0, kActionInsert, "ACC1", MakeOrder("HSIF6", 'B', 1, 1, 5)), 0);
    // Set beforehand so that its reset is visible: the new load clears the margin flag, while the
    // other four read true.
    AccLoadFlags.margin = true;
    tcc_.Receive(kMsgAccInfo, 0,
                 Wire()
                     .Text(tag::Account, "ACC1")
                     .Text(tag::AccountName, "Client One")
                     .Text(tag::BaseCcy, "HKD")
                     .Dbl(tag::CreditGranted, 1e6));
    EXPECT_STREQ(ClientAcc.Info()->Name, "Client One");
    EXPECT_EQ(ClientAcc.Info()->CreditGranted, 1e6);
    EXPECT_EQ(ClientAcc.AccOrderList->Count(), 0);
    EXPECT_EQ(SentOrderList->Count(), 0);
    // Dropping the orders must also give back the price references held for their product; a count
    // above 0 would mean one was left behind.
    EXPECT_EQ(PriceRefCount(qm::test::Key("HSIF6")), 0);
    EXPECT_TRUE(AccLoadFlags.info && AccLoadFlags.balances && AccLoadFlags.positions && AccLoadFlags.orders);
    EXPECT_FALSE(AccLoadFlags.margin);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"loaded 1"});
}

// The listener notes the list's count at the moment it is called, which is how the test can tell
// hearing from applying.
TEST_F(TccDispatch, OrderUpdateIsHeardThenAppliedAndOcoTakesTheProductsDecimals)
{
    Add(qm::test::MakeProduct("HSIF6", 2));
    std::vector<std::string> heard;
    tcc_.orderUpdated.Connect(
        [&](uint8_t action, const char*, const TAccOrder& order) {
            heard.push_back(std::to_string(action) + " in list " +
                            std::to_string(ClientAcc.AccOrderList->Count()) + " dec " +
                            std::to_string(order.DecInPrice));
        },
        0);
    TAccOrder order = MakeOrder("HSIF6", 'B', 2, 100, 31);
    order.CondType = kCondOco;
    tcc_.Receive(
        kMsgOrderUpdate, 0,
        OrderWire(order, Wire().U8(tag::Action, 1).Text(tag::Account, "ACC1")).I32(tag::AccountRequestNo, 4));
    // Action 1 is heard while the list still holds 0 orders, and the decimals are already the 2 of
    // the product added above. The record stored afterwards carries the same 2.
    EXPECT_EQ(heard, std::vector<std::string>{"1 in list 0 dec 2"});
    ASSERT_EQ(ClientAcc.AccOrderList->Count(), 1);
    EXPECT_EQ(ClientAcc.AccOrderList->At(0)->DecInPrice, 2);
}

// The same reply is received twice. Without a listener it brings up the pop-up and is then logged
// under request number 12.
TEST_F(TccDispatch, AReplyTakenByAListenerShowsNoPopupButIsLogged)
{
    const std::string reply =
        OrderWire(MakeOrder("HSIF6", 'B', 1, 100, 9), Wire().Text(tag::Account, "ACC1").U8(tag::Action, 1))
            .I32(tag::AccountRequestNo, 12)
            .I32(tag::ReturnCode, -4)
            .Text(tag::ResultText, "no money");
    tcc_.Receive(kMsgOrder, 3, reply);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"popup -4", "logged 12"}));
    // Setting handled claims the reply, which suppresses the pop-up only; the log entry must still
    // be made.
    tcc_.orderReplied.Connect(
        [](uint8_t, const char*, const TAccOrder&, int32_t, const char*, bool& handled) { handled = true; },
        0);
    tcc_.Receive(kMsgOrder, 3, reply);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"logged 12"});
}

TEST_F(TccDispatch, DoneTradeIsAppliedThenAcknowledgedWithItsSequence)
{
    // Runs while the trade is being handed out, so a frame already sent at that point would mean
    // the server was told too early and could regard an unapplied trade as delivered.
    tcc_.Data().addClearTrade.Connect([this](const TTradeLogData&) {
        EXPECT_TRUE(tcc_.sent.empty()); // not acknowledged before it was applied
    });
    TAccOrder order = MakeOrder("HSIF6", 'S', 2, 100, 9);
    const std::string trade =
        OrderWire(order,
                  Wire().I32(tag::TradeSequence, 77).I32(tag::Time, 1700000000).Text(tag::Account, "ACC1"))
            .I32(tag::TradeNo, -2)
            .Dbl(tag::UpdateSequence, 99.5);
    tcc_.Receive(kMsgTrade, 0, trade);
    ASSERT_EQ(trades_.size(), 1u);
    // The number is sent in four bytes but kept in eight; without the sign it would come out as
    // 4294967294.
    EXPECT_EQ(trades_[0].TradeNo, -2); // a 4-byte trade number is sign-extended
    // The update sequence of the message ends up in the order's TimeStamp field.
    EXPECT_EQ(trades_[0].Order.TimeStamp, 99.5);
    EXPECT_EQ(trades_[0].Order.Qty, 2);
    ASSERT_EQ(tcc_.sent.size(), 1u);
    EXPECT_EQ(tcc_.sent[0].id, kMsgTrade);
    EXPECT_EQ(tcc_.sent[0].msgClass, kMsgClassReply);
    // The acknowledgement carries the sequence number and nothing else.
    EXPECT_EQ(tcc_.sent[0].body, Wire().I32(tag::TradeSequence, 77).Bytes());
}

TEST_F(TccDispatch, AcknowledgementsGoOutEvenWhenNothingTakesThePush)
{
    // Replaces the whole hook set, including the recorders connected in SetUp, so no module is
    // listening.
    tcc_.Data() = {};
    const std::string sequenced = Wire().I32(tag::TradeSequence, 5).Text(tag::Account, "ACC1");
    for (uint16_t id : {kMsgTrade, kMsgTrade2, kMsgTradeUpdate, kMsgTradeReport, kMsgCompanyTrade})
        tcc_.Receive(id, 0, sequenced);
    tcc_.Receive(kMsgConfNewTrade, 0, sequenced); // not acknowledged
    // Six messages go in and five answers come out: one for each id of the loop, none for
    // kMsgConfNewTrade.
    ASSERT_EQ(tcc_.sent.size(), 5u);
    for (const auto& frame : tcc_.sent) {
        EXPECT_EQ(frame.msgClass, kMsgClassReply);
        EXPECT_EQ(frame.body, Wire().I32(tag::TradeSequence, 5).Bytes());
    }
}

// Converting a double that does not fit an int32_t is undefined in C++, so the handlers have to
// check the range first. Both messages that carry such a time are tested with the same values.
TEST_F(TccDispatch, TradeTimesSentAsDoublesAreWholeSecondsOrNone)
{
    std::vector<int32_t> times;
    tcc_.Data().updateTrade = [&](const TTradeLogData& trade, const char*) { times.push_back(trade.Time); };
    tcc_.Data().addConfNewTrade = [&](const TTradeRepLogData& trade) { times.push_back(trade.TradeTime); };
    struct Case {
        double sent;
        int32_t kept;
    };
    // The cases sit around the upper limit: 2147483647.5 truncates to the largest int32_t and is
    // kept, while 2147483648.0 is one too many and gives 0, as do the huge negative value and the
    // NaN.
    for (const Case& c : {Case{1765771200.9, 1765771200}, Case{-0.5, 0}, Case{2147483647.5, 2147483647},
                          Case{2147483648.0, 0}, Case{-1e300, 0}, Case{std::nan(""), 0}}) {
        // Each case expects exactly two times, first from the trade update and then from the new
        // trade.
        times.clear();
        tcc_.Receive(kMsgTradeUpdate, 0, Wire().Text(tag::Account, "ACC1").Dbl(tag::TimeStamp, c.sent));
        tcc_.Receive(kMsgConfNewTrade, 0, Wire().Text(tag::Account, "ACC1").Dbl(tag::TradeTime, c.sent));
        EXPECT_EQ(times, (std::vector<int32_t>{c.kept, c.kept})) << c.sent;
    }
}

// The dispatcher sees the end of a run only when a message with another id arrives, so the flag
// stays false after the second link.
TEST_F(TccDispatch, WebLinkRunEndsAtTheFirstOtherMessageAfterItWasHandled)
{
    tcc_.Receive(kMsgWebCategory, 0, Wire().Text(tag::WebLink, "http://a").I32(tag::WebCategory, 1));
    tcc_.Receive(kMsgWebCategory, 0, Wire().Text(tag::WebLink, "http://b").I32(tag::WebCategory, 2));
    EXPECT_FALSE(tcc_.WebLinksComplete);
    tcc_.Receive(kMsgAccInfo, 0, Wire().Text(tag::Account, "ACC1"));
    // The account message is handled before the end of the run is told, hence "loaded 1" comes
    // first.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"loaded 1", "weblinks"}));
    EXPECT_TRUE(tcc_.WebLinksComplete);
    tcc_.Receive(kMsgAccInfo, 0, Wire().Text(tag::Account, "ACC1"));
    // The pending mark was cleared by the previous message, so a further one does not announce the
    // links again.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"loaded 1"});
}

TEST_F(TccDispatch, RateWithoutSecondRateStoresTheFirstTwiceAndIsAcknowledged)
{
    tcc_.Receive(kMsgCcyRate, 0,
                 Wire().U16(tag::BlotterId, 3).Text(tag::Currency, "USD").Dbl(tag::Rate, 7.8));
    tcc_.Receive(
        kMsgCcyRate, 0,
        Wire().U16(tag::BlotterId, 4).Text(tag::Currency, "USD").Dbl(tag::Rate, 7.7).Dbl(tag::Rate2, 7.9));
    // Both pushes concern USD, so the second updates the one record to 7.7 and 7.9 instead of
    // adding another. Each push is still acknowledged, the first with its own number 3.
    ASSERT_EQ(CcyRateList->Count(), 1);
    EXPECT_EQ(CcyRateList->At(0)->Rate, 7.7);
    EXPECT_EQ(CcyRateList->At(0)->Rate2, 7.9);
    ASSERT_EQ(tcc_.sent.size(), 2u);
    EXPECT_EQ(tcc_.sent[0].body, Wire().U16(tag::BlotterId, 3).Bytes());
}

TEST_F(TccDispatch, TradeClassesReplaceTheListBetweenBeginAndEnd)
{
    int loaded = 0;
    tcc_.Data().tradeClassesLoaded = [&] { ++loaded; };
    // An old entry that must be gone after the begin message: the final count of 2 covers HSI and
    // MHI only.
    TTradeClassData old{};
    std::memcpy(old.InstrumentCode, "OLD", 3);
    TradeClassList->AddRecord(old);
    tcc_.Receive(kMsgTradeClass, 0,
                 Wire()
                     .Text(tag::InstrumentCode, "HSI")
                     .U8(tag::Mode, 8)
                     .Dbl(tag::Multiplier, 50.0)
                     .U8(tag::Begin, 1));
    // The first message carries begin but no end, so the list counts as incomplete until MHI
    // arrives with the end flag. The hook is called once, for the whole list.
    EXPECT_FALSE(TradeClassesComplete);
    tcc_.Receive(kMsgTradeClass, 0,
                 Wire().Text(tag::InstrumentCode, "MHI").Dbl(tag::Multiplier, 10.0).U8(tag::End, 1));
    ASSERT_EQ(TradeClassList->Count(), 2);
    EXPECT_EQ(TradeClassList->At(0)->Multiplier, 50.0);
    EXPECT_TRUE(TradeClassesComplete);
    EXPECT_EQ(loaded, 1);
}

// Every frame carries a different return code, so the recorded codes show which frames reached the
// handler. The wrong classes (1 and 2) and the id without a route (3) are dropped, leaving 4.
TEST_F(TccDispatch, ARouteNeedsItsClassAndUnknownIdsAreIgnored)
{
    std::vector<int32_t> replies;
    tcc_.Data().adminMsgReply = [&](int32_t code, const char*) { replies.push_back(code); };
    tcc_.Receive(kMsgAdminMsg, kMsgClassRequest, Wire().I32(tag::ReturnCode, 1)); // a reply id sent as a push
    tcc_.Receive(kMsgAdminMsg, 6, Wire().I32(tag::ReturnCode, 2));
    tcc_.Receive(3999, kMsgClassReply, Wire().I32(tag::ReturnCode, 3));
    tcc_.Receive(kMsgAdminMsg, kMsgClassReply, Wire().I32(tag::ReturnCode, 4));
    EXPECT_EQ(replies, std::vector<int32_t>{4});
}

TEST_F(TccDispatch, ConfirmationNoticesSetTheTradeConfirmationFlags)
{
    struct Case {
        uint8_t needed;
        int8_t value617;
        bool pending;
    };
    // The flag needs both values set. The pair 1 and 1 comes twice, so the flag has to be cleared
    // by 1 and 0, set again later and cleared once more by 0 and 0.
    for (const Case& c :
         {Case{1, 1, true}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}, Case{0, 0, false}}) {
        tcc_.Receive(kMsgTradeConfNotice, 0,
                     Wire()
                         .Text(tag::Account, "ACC1")
                         .U8(tag::ConfirmationNeeded, c.needed)
                         .I8(tag::Value617, c.value617));
        EXPECT_EQ(TradeConfirmationFlag, c.pending) << int(c.needed) << " " << int(c.value617);
    }
    // The second notice has a flag of its own, which simply follows the last value received.
    tcc_.Receive(kMsgTradeConfNotice2, 0, Wire().U8(tag::ConfirmationNeeded, 1));
    EXPECT_TRUE(TradeConfirmationFlag2);
    tcc_.Receive(kMsgTradeConfNotice2, 0, Wire().U8(tag::ConfirmationNeeded, 0));
    EXPECT_FALSE(TradeConfirmationFlag2);
}

} // namespace
