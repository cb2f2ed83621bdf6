// Reply texts, confirmations, trade pop-ups and sounds.
#include <gtest/gtest.h>

#include "links/Replymsgtestkit.h" // first: it names ::testing inside qm

#include <string>
#include <vector>

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"

namespace {

using qm::test::kAskColour;
using qm::test::kBidColour;
using qm::test::MakeOrder;
using qm::test::ReplyMsg;

// The current account's currency is HKD.
class HkdAccountHost final : public qm::TCodemaskHost {
  public:
    int AccountCurrency(char currency_out[4]) override
    {
        // Copies 4 bytes so that the terminator comes along.
        std::memcpy(currency_out, "HKD", 4);
        return 0;
    }
};

// Takes the codes on both edges of the server's own range and one step outside each: -16009999 is
// still in it, -16010000 and -15999999 are not. An ordinary negative and a positive code get the
// normal error suffix.
TEST_F(ReplyMsg, ServerErrorNamesRefusalsTheServerMadeOnItsOwn)
{
    struct Case {
        int32_t code;
        TextId suffixId;
    };
    const Case cases[] = {
        {-16000000, txt::SentFromSystem}, {-16009999, txt::SentFromSystem}, {-16010000, txt::ErrorSuffix},
        {-15999999, txt::ErrorSuffix},    {-5, txt::ErrorSuffix},           {7, txt::ErrorSuffix},
    };
    for (const Case& c : cases) {
        popups.clear();
        ShowServerError("Add Order", c.code, "no money", 'S');
        ASSERT_EQ(popups.size(), 1u) << c.code;
        EXPECT_EQ(popups[0].text, std::string("Add Order") + GetLangText(c.suffixId) + " " +
                                      std::to_string(c.code) + ":no money!");
        EXPECT_EQ(popups[0].caption, GetLangText(txt::Message));
        EXPECT_EQ(popups[0].colour, kAskColour);
    }
}

// Pop-ups and sounds hang on separate switches. The first half turns off only the alerts and
// expects both sounds in call order; the second turns off the sounds as well and expects nothing.
TEST_F(ReplyMsg, SwitchedOffAlertsStillPlayTheirSounds)
{
    AllSoundsOn();
    Alerts.RequestDoneAlert = false;
    Alerts.RequestErrorAlert = false;
    ShowReplyOk("Add Order", "details", 'B');
    ShowServerError("Add Order", -1, "bad", 'B');
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(sounds, (std::vector<TSoundIndex>{sndAccepted, sndError}));

    sounds.clear();
    Alerts.AcceptedSound = Alerts.ErrorSound = false;
    ShowReplyOk("Add Order", "details", 'B');
    ShowServerError("Add Order", -1, "bad", 'B');
    EXPECT_TRUE(sounds.empty());
}

TEST_F(ReplyMsg, OrderDetailsListTheOrderLineByLine)
{
    TAccOrder order = MakeOrder("HSIF6", 'B', 2, 21000, 77);
    std::memcpy(order.Ref, "MYREF", 5);
    const std::string details = FormatOrderDetails("ACC1", order);
    // Spells out the whole text, so a changed order of lines or a lost blank line fails. It has no
    // rate line and no name line, since those need a product that is found or a name in the order.
    const std::string expected =
        std::string(GetLangText(txt::ReplyAccount)) + ": [ACC1]\n\n" + GetLangText(txt::ReplyOrderNo) +
        ": 77\n" + GetLangText(txt::Cmd) + ": " + SideText('B') + "\n" + GetLangText(txt::ReplyId) +
        ": HSIF6\n" + GetLangText(txt::ReplyPrice) + ": " + FormatOrderPriceByType(21000, 0, 0) + "\n" +
        GetLangText(txt::ReplyQty) + ": 2\n\n" + GetLangText(txt::ReplyValidity) + ": " +
        ValidityText(0, 0, 0) + "\n" + GetLangText(txt::ReplyRef) + ": MYREF\n";
    EXPECT_EQ(details, expected);
}

// The product trades in JPY and the account is in HKD, which is what makes the rate line appear.
// The name line comes from the product.
TEST_F(ReplyMsg, OrderDetailsShowTheRateToTheAccountCurrencyAndTheStoredName)
{
    TProduct product = qm::test::MakeProduct("SSIF6", 0, 1, "Nikkei Future");
    std::memcpy(product.Currency, "JPY", 3);
    Add(product);
    HkdAccountHost hkd;
    // Must be installed before FormatOrderDetails asks for the account currency.
    qm::SeamToken codemaskToken = qm::CodemaskHost.Install(hkd);
    const std::string details = FormatOrderDetails("ACC1", MakeOrder("SSIF6", 'S', 1, 0));
    // 0.0000 is the value the formatter falls back to when the rate lookup fails.
    EXPECT_NE(details.find(std::string(GetLangText(txt::BalanceRefFxRate)) + "(JPY/HKD): 0.0000\n"),
              std::string::npos)
        << details;
    EXPECT_NE(details.find(std::string(GetLangText(txt::NameLabel)) + ": Nikkei Future\n"), std::string::npos)
        << details;
}

TEST_F(ReplyMsg, SuccessfulOrderRepliesStaySilentForStatesTheWindowsShow)
{
    struct Case {
        uint8_t requestType;
        uint8_t status;
        bool shown;
    };
    // Status 2 appears twice on purpose: it is silent for request type 9 but shows for an added
    // order.
    const Case cases[] = {
        {kReqAddOrder, 0, true},  {kReqAddOrder, 1, false},   {kReqAddOrder, 17, false},
        {kReqAddOrder, 8, false}, {kReqAddOrder, 9, false},   {9, 2, false},
        {kReqAddOrder, 2, true},  {kReqDeleteOrder, 3, true},
    };
    for (const Case& c : cases) {
        popups.clear();
        TAccOrder order = MakeOrder("HSIF6", 'B', 1, 100, 5);
        order.Status = c.status;
        ShowOrderReply(c.requestType, "ACC1", order, 0, "");
        EXPECT_EQ(popups.size(), c.shown ? 1u : 0u) << int(c.requestType) << "/" << int(c.status);
    }
    // Each round clears the pop-ups first, so the one left belongs to the last case, the deleted
    // order with status 3.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].text.rfind(std::string(RequestTypeText(kReqDeleteOrder)) +
                                       GetLangText(txt::HasBeenSent) + "!\n\n" +
                                       GetLangText(txt::ReplyAccount) + ": [ACC1]",
                                   0),
              0u)
        << popups[0].text;
    EXPECT_EQ(popups[0].colour, kBidColour);
}

TEST_F(ReplyMsg, RejectedOrderThatNeedsApprovalGoesBackToTheQueue)
{
    TAccOrder order = MakeOrder("HSIF6", 'B', 1, 100, 5);
    order.Status = 19;

    // The order already needs approval by its status 19, but without the right it takes the normal
    // error path and nothing is queued.
    ShowOrderReply(kReqAddOrder, "ACC1", order, -90000001, "over limit");
    EXPECT_EQ(GetMRListCount(), 0);
    ASSERT_EQ(popups.size(), 1u) << "without the right the error shows";

    popups.clear();
    SetRight(Right::ApprovalRequeue, true);
    // The same reply with the right is queued instead, and the server's text travels along as the
    // note.
    ShowOrderReply(kReqAddOrder, "ACC1", order, -90000001, "over limit");
    EXPECT_EQ(GetMRListCount(), 1);
    EXPECT_TRUE(popups.empty());
    EXPECT_STREQ(MRList->At(0)->Note, "over limit");

    // A change of an order the account no longer holds: nothing queued, nothing shown.
    ShowOrderReply(kReqChangeOrder, "ACC1", order, -90000001, "over limit");
    // Still 1, left from the add before: HeldOrder found nothing, so the change was dropped
    // without a pop-up.
    EXPECT_EQ(GetMRListCount(), 1);
    EXPECT_TRUE(popups.empty());
}

TEST_F(ReplyMsg, RequeuedChangeCarriesTheDifferencesToTheHeldOrder)
{
    SetRight(Right::ApprovalRequeue, true);
    TAccOrder held = MakeOrder("HSIF6", 'B', 5, 100, 8);
    ASSERT_GE(ClientAcc.AccOrderList->AddRecord(held), 0);
    TAccOrder changed = MakeOrder("HSIF6", 'B', 3, 90, 8);
    // Here the flag asks for approval, not status 19, so this covers the other half of the
    // condition.
    changed.Flags = kOrderFlagNeedsApproval;
    ShowOrderReply(kReqChangeOrder, "ACC1", changed, -1, "approval");
    ASSERT_EQ(GetMRListCount(), 1);
    // Held minus changed: 100 - 90 = 10 for the price and 5 - 3 = 2 for the quantity.
    EXPECT_EQ(MRList->At(0)->PriceDiff, 10);
    EXPECT_EQ(MRList->At(0)->QtyDiff, 2);
}

TEST_F(ReplyMsg, TradeSoundTellsProfitAndLossOfBracketOrders)
{
    Alerts.TradeSound = Alerts.ProfitSound = Alerts.LossSound = true;
    SetRight(Right::SentOrderMatching, true); // sent-order matching keeps the sent orders
    struct Case {
        char condition;
        const char* ref;
        TSoundIndex sound;
    };
    // Profit needs the matching pair of condition and prefix. The OCO order with "CB#" and the
    // unconditioned one with "XX#" show that a prefix or a condition alone leaves the plain trade
    // sound.
    const Case cases[] = {
        {kCondOco, "BB#1", sndProfit}, {kCondTriggerFollowUp, "CB#1", sndProfit},
        {kCondNone, "BB#1", sndLoss},  {kCondNone, "CB#2", sndLoss},
        {kCondOco, "CB#1", sndTrade},  {kCondNone, "XX#1", sndTrade},
    };
    int32_t orderNo = 100;
    for (const Case& c : cases) {
        // A new number for each case keeps PlayTradeSound from finding the record of an earlier
        // one.
        TAccOrder sent = MakeOrder("HSIF6", 'B', 1, 100, ++orderNo);
        sent.CondType = c.condition;
        std::memcpy(sent.Ref, c.ref, std::strlen(c.ref));
        ASSERT_GE(RecordSentOrder(orderNo, kReqAddOrder, sent), 0);
        sounds.clear();
        // The order passed in is given neither the condition nor the reference, so a right answer
        // can only come from the recorded order.
        PlayTradeSound(MakeOrder("HSIF6", 'B', 1, 100, orderNo));
        EXPECT_EQ(sounds, std::vector<TSoundIndex>{c.sound}) << c.ref << " " << int(c.condition);
    }
    sounds.clear();
    // Number 9999 was never recorded, so the lookup fails and the plain trade sound is used.
    PlayTradeSound(MakeOrder("HSIF6", 'B', 1, 100, 9999));
    EXPECT_EQ(sounds, std::vector<TSoundIndex>{sndTrade}) << "an order this terminal did not send";
}

TEST_F(ReplyMsg, TradePopupFollowsOwnAeAndInitiatorSwitches)
{
    AllSoundsOn();
    struct Case {
        const char* name;
        bool own;
        bool ae;
        bool mine;
        bool tradeAlert, aeAlert, initiatorAlert;
        bool popup;
        std::vector<TSoundIndex> sounds;
    };
    // For the own account the AE and initiator switches must have no effect, and without the
    // Administrator right another account's trade must do nothing. An initiated trade still pops
    // up through the AE switch when the initiator one is off.
    const Case cases[] = {
        {"own", true, false, false, true, false, false, true, {sndTrade}},
        {"own, alert off", true, true, true, false, true, true, false, {sndTrade}},
        {"other, not AE", false, false, true, true, true, true, false, {}},
        {"AE, mine", false, true, true, false, false, true, true, {sndInitiatorTrade}},
        {"AE, mine, initiator off", false, true, true, false, true, false, true, {sndInitiatorTrade}},
        {"AE, not mine", false, true, false, false, false, true, false, {sndAETrade}},
        {"AE, not mine, AE on", false, true, false, false, true, false, true, {sndAETrade}},
    };
    for (const Case& c : cases) {
        popups.clear();
        sounds.clear();
        // Set in every round, on or off, because the right would otherwise carry over from the
        // case before.
        SetRight(Right::Administrator, c.ae);
        Alerts.TradeAlert = c.tradeAlert;
        Alerts.AETradeAlert = c.aeAlert;
        Alerts.InitiatorTradeAlert = c.initiatorAlert;
        TAccOrder order = MakeOrder("HSIF6", 'S', 1, 100, 5);
        // DEALER1 plays the logged-in user; the byte counts 7 and 5 are the lengths of the two
        // names.
        std::memcpy(order.Initiator, c.mine ? "DEALER1" : "OTHER", c.mine ? 7 : 5);
        ShowTradeReplyPopup("ACC1", order, c.own);
        EXPECT_EQ(popups.size(), c.popup ? 1u : 0u) << c.name;
        // All sound switches are on, so the result shows which branch was taken: an initiated
        // trade gives the initiator sound alone, not the AE sound as well.
        EXPECT_EQ(sounds, c.sounds) << c.name;
    }
}

// The save switch is on for both calls, so the right alone makes the difference: nothing is kept
// at first, then exactly one message.
TEST_F(ReplyMsg, TradeTextsAreKeptAsMessagesOnlyWithTheRight)
{
    Alerts.TradeSaveMsg = true;
    const TAccOrder order = MakeOrder("HSIF6", 'B', 1, 100, 5);
    ShowTradeReplyPopup("ACC1", order, true);
    EXPECT_TRUE(messages.empty());
    SetRight(Right::TradeMessage, true);
    ShowTradeReplyPopup("ACC1", order, true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(std::string(GetLangText(txt::DoneTrade)) + "\n\n", 0), 0u);
}

} // namespace

TEST_F(ReplyMsg, AccountCommandRepliesCarryTheirLines)
{
    // Kind 2 with an unpresented amount of 1500; amount and withdrawal are 0 and so must leave no
    // lines.
    TCashChange cheque{'S', "HKD", 2, 0, 1500, 0};
    ShowCashChangeReply("ACC1", cheque, 0, "");
    ShowPosChangeReply("ACC1", 'B', 0, "");
    TAccOrder order = MakeOrder("HSIZ6", 'B', 1, 20000);
    ShowTradeActionReply(24, "ACC1", order, 77, -90009039, "passed on"); // shows nothing
    ShowTradeActionReply(30, "ACC1", order, 77, 0, "");                  // not a trade action
    ShowReallocTradeReply("ACC1", order, 77, "ACC9", -5, "locked");
    // Five calls, three pop-ups: the reallocation code -90009039 and the unknown type 30 both
    // return early.
    ASSERT_EQ(popups.size(), 3u);
    EXPECT_EQ(popups[0].text, "Cash In/Out has been sent!\n\nAccount: [ACC1]\nCmd: Cash Out\nCurrency: HKD\n"
                              "Unpresented: 1500.00\n");
    EXPECT_EQ(popups[0].colour, kAskColour);
    EXPECT_EQ(popups[1].text, "Stock/Commodity In/Out has been sent!\n\nAccount: [ACC1]\nCmd: In\n");
    // An error leaves out the details, so neither the account nor the target ACC9 appears.
    EXPECT_EQ(popups[2].text, "Reallocate Trade Error -5:locked!");
}

TEST_F(ReplyMsg, PriceAlertNamesTheLevelThePriceReached)
{
    TPriceAlert alert{};
    std::snprintf(alert.productCode, sizeof alert.productCode, "HSIZ6");
    alert.upper = 20100;
    alert.lower = 19000;
    alert.priceKind = 1;
    // 20150 is past the upper level of 20100 but above the lower one of 19000, so only the upper
    // level may be named. Price kind 1 gives the label "Bid".
    const std::string text = ShowPriceAlertMessage(alert, 20150);
    EXPECT_NE(text.find("Bid: 20150\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Above or Equal: 20100\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Below or Equal"), std::string::npos) << text;
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].caption, "Message");
}
