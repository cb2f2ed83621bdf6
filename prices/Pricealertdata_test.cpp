// The price alerts: which figures hit which levels, what a hit does to the
// linked orders and the lists, and how the lists outlive the window in the
// user's settings.
#include "prices/Pricealertdata.h"

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Modalcheck.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Multireqtestkit.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "tests/support/Recordingio.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Five empty places, the default for alerts that link no order.
constexpr int32_t kNoOrders[kAlertLinkedOrders] = {-1, -1, -1, -1, -1};

// One object sits in both host seams, so the sounds, reloads and messages of a pass can be checked
// together.
class AlertRecorder : public TPriceAlertHost, public TReplyMsgHost {
  public:
    void PlayHitSound() override { ++sounds; }
    void ReloadAlertWindow() override { ++reloads; }
    // Keeps only the text; the tests do not look at the other arguments.
    void QueueMessage(std::string_view text, std::string_view, int32_t, int32_t, int32_t) override
    {
        messages.emplace_back(text);
    }
    int sounds = 0;
    int reloads = 0;
    std::vector<std::string> messages;
};

// Gives each test empty alert lists, recording hosts and two products that differ in decimals.
// HSIZ6 has none, so a level of 20100 is stored as 20100; 00005 has two, so 50 is stored as 5000.
class PriceAlerts : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The settings root and user come before any test opens the user's settings, so reads and
        // writes land under the test user.
        SetRegRoot("quelmont");
        SetRegUser("alerts@test");
        ASSERT_EQ(PriceAlertInit(), 0);
        alertHost_ = PriceAlertHost.Install(recorder_);
        replyHost_ = ReplyMsgHost.Install(recorder_);
        commonioHost_ = qm::CommonioHost.Install(io_);
        hsi_ = &Add(qm::test::MakeProduct("HSIZ6", 0));
        stock_ = &Add(qm::test::MakeProduct("00005", 2));
    }
    void TearDown() override
    {
        // The hosts are released by hand because io_ is declared after commonioHost_ and is
        // therefore destroyed before it.
        commonioHost_.Release();
        replyHost_.Release();
        alertHost_.Release();
        PriceAlertFree();
        TRegIniPtr ini = OpenUserIni();
        ini->EraseSection("PriceAlert");
        ini->EraseSection("PriceAlertedList()");
        EXPECT_TRUE(CloseIni(std::move(ini)));
        SetRegUser("");
        AccountTest::TearDown();
    }

    // Adds an alert through the public call and returns its number. AddPriceAlert reports only
    // success, so the counter is read first: with -1 the new alert takes just that number. No
    // price subscription is made here; a test about subscriptions has to make its own.
    static int32_t Alert(const char* code, double up, double down, int8_t side = kAlertSideLast,
                         int8_t action = kAlertActionPopup, const int32_t (&orders)[5] = kNoOrders,
                         uint8_t running = 1)
    {
        const int32_t no = qm::testing::NextPriceAlertNo();
        EXPECT_EQ(
            AddPriceAlert(-1, code, up, down, side, action, orders, GetProductDecimals(code), 1, running), 0);
        return no;
    }
    // Puts an order into the current account. Status 2 is the inactive state that a hit may
    // activate, 1 is a working order. A failed ASSERT_EQ leaves only this helper, not the test
    // that called it.
    static void Order(int32_t orderNo, uint8_t status, const char* code = "HSIZ6")
    {
        TAccOrder order = qm::test::MakeOrder(code, 'B', 1, 19000, orderNo);
        order.Status = status;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    // The numbers in list order, so that a comparison checks the order as well as the content.
    static std::vector<int32_t> Numbers(TPriceAlertList& list)
    {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < list.Count(); ++i)
            numbers.push_back(list.At(i)->No);
        return numbers;
    }
    // Order number and request type of each queued request, in queue order. The tests expect type
    // 8 for an activation.
    static std::vector<std::pair<int32_t, uint8_t>> QueuedRequests()
    {
        std::vector<std::pair<int32_t, uint8_t>> queued;
        for (int32_t i = 0; i < MRList->Count(); ++i)
            queued.emplace_back(MRList->At(i)->Order.OrderNo, MRList->At(i)->RequestType);
        return queued;
    }

    AlertRecorder recorder_;
    qm::SeamToken alertHost_;
    qm::SeamToken replyHost_;
    qm::SeamToken commonioHost_;
    std::vector<std::string> said_;
    // Writes into said_, which must stay declared before it so that it is constructed first and
    // destroyed last.
    qm::test::RecordingIo io_{said_, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes};
    TProduct* hsi_ = nullptr;
    TProduct* stock_ = nullptr;
};

// Runs one alert per case through one pass and checks which list holds it afterwards.
TEST_F(PriceAlerts, EachKindHitsAtOrBeyondItsLevelAndNeverWithoutAValue)
{
    struct Case {
        const char* name;
        int8_t side;
        double up, down;
        int32_t figure;
        bool hits;
    };
    // The last four cases guard against false hits. A last price of 0 would lie below 19900,
    // INT32_MAX above 20100 and INT32_MIN below 19900, yet none of them is a real price. Kind 7
    // must not hit whatever the prices are.
    const Case cases[] = {
        {"last at the upper level", kAlertSideLast, 20100, 0, 20100, true},
        {"last above the upper level", kAlertSideLast, 20100, 0, 20150, true},
        {"last below the upper level", kAlertSideLast, 20100, 0, 20099, false},
        {"bid at the lower level", kAlertSideBid, 0, 19900, 19900, true},
        {"bid above the lower level", kAlertSideBid, 0, 19900, 19901, false},
        {"ask below the lower level", kAlertSideAsk, 0, 19900, 19800, true},
        {"ask between both levels", kAlertSideAsk, 20100, 19900, 20000, false},
        {"levels 0 and 0", kAlertSideLast, 0, 0, 20000, false},
        {"no trade yet", kAlertSideLast, 0, 19900, 0, false},
        {"bid without a value", kAlertSideBid, 20100, 0, INT32_MAX, false},
        {"ask without a value", kAlertSideAsk, 0, 19900, INT32_MIN, false},
        {"a kind no figure has", 7, 20100, 0, 20100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t no = Alert("HSIZ6", c.up, c.down, c.side);
        // The three prices get the same figure, so the unknown kind finds a matching value in each
        // of them and still must not hit.
        hsi_->TradePrice[0] = hsi_->BidPrice[0] = hsi_->AskPrice[0] = c.figure;
        PriceAlertPoll();
        // The two checks together say that the alert is in exactly one list: it moves on a hit and
        // stays otherwise.
        EXPECT_EQ(PriceAlertedList()->Exists(&no), c.hits);
        EXPECT_NE(PriceAlertList()->Exists(&no), c.hits);
        // An alert that did not hit would still be running in the next case's pass. The triggered
        // list may keep growing, since each case looks up its own number.
        RemoveAllPriceAlerts(*PriceAlertList());
    }
}

TEST_F(PriceAlerts, AQuantityLevelIsScaledByThePriceDecimals)
{
    // The level 50 becomes 5000 with the two decimals of 00005, so a raw quantity of 4999 stays
    // below it and 5000 hits.
    const int32_t no = Alert("00005", 50, 0, kAlertSideLastQty);
    stock_->TradeQty[0] = 4999;
    PriceAlertPoll();
    EXPECT_TRUE(PriceAlertList()->Exists(&no));
    stock_->TradeQty[0] = 5000;
    PriceAlertPoll();
    EXPECT_TRUE(PriceAlertedList()->Exists(&no));
}

TEST_F(PriceAlerts, AHitShowsItsMessageAndMovesToTheTriggeredListInOrder)
{
    // A fixed clock makes the moment of the hit a value that can be compared exactly.
    const qm::FakeClock clock(1781000000);
    const qm::ScopedClock scoped(clock);
    const int32_t first = Alert("HSIZ6", 20100, 0);
    // At 20100 its level of 20050 is passed too, so only the cleared running flag keeps it in the
    // active list.
    const int32_t stopped = Alert("HSIZ6", 20050, 0, kAlertSideLast, kAlertActionPopup, kNoOrders, 0);
    const int32_t second = Alert("HSIZ6", 20080, 0);
    hsi_->TradePrice[0] = 20100;
    PriceAlertPoll();

    // Both hits of one pass keep the order they had in the active list, although a stopped alert
    // stood between them.
    EXPECT_EQ(Numbers(*PriceAlertedList()), (std::vector<int32_t>{first, second}));
    EXPECT_EQ(Numbers(*PriceAlertList()), std::vector<int32_t>{stopped});
    const TPriceAlertData& hit = *PriceAlertedList()->At(0);
    EXPECT_EQ(hit.AlertPrice, 20100);
    EXPECT_EQ(hit.AlertTime, 1781000000);
    EXPECT_EQ(hit.AlertStatus, 1);
    EXPECT_EQ(hit.Running, 0);
    ASSERT_EQ(recorder_.messages.size(), 2u);
    EXPECT_EQ(recorder_.messages[0], "Id: HSIZ6\nLast: 20100\nAbove or Equal: 20100\n");
    EXPECT_EQ(recorder_.sounds, 2);
    // The sound is played for each hit, but the window reloads once for the whole pass.
    EXPECT_EQ(recorder_.reloads, 1);

    PriceAlertPoll();
    EXPECT_EQ(recorder_.messages.size(), 2u) << "a triggered alert never hits again";
}

TEST_F(PriceAlerts, AHitActivatesItsInactiveLinkedOrdersOnly)
{
    Order(123, 2);
    Order(124, 1); // working: skipped without a word
    Order(125, 2);
    const int32_t no =
        Alert("HSIZ6", 20100, 0, kAlertSideLast, kAlertActionActivate, {123, 124, 125, -1, -1});
    hsi_->TradePrice[0] = 20100;
    PriceAlertPoll();
    // The requests follow the order of the linked places, with the working order 124 left out.
    EXPECT_EQ(QueuedRequests(), (std::vector<std::pair<int32_t, uint8_t>>{{123, 8}, {125, 8}}));
    EXPECT_TRUE(recorder_.messages.empty()) << "activation alone shows no message";
    EXPECT_TRUE(PriceAlertedList()->Exists(&no));
    // Skipping a working order must not open a box either, because nobody may be there to answer
    // it.
    EXPECT_TRUE(said_.empty());
}

// Orders 7, 8, 9 and 10 are not in the account, only 123 is. The first pass must clean both alerts
// without a hit, the second must then work with what is left.
TEST_F(PriceAlerts, OrdersThatLeftTheAccountAreDroppedWithOneWarningPerPass)
{
    Order(123, 2);
    const int32_t keeps =
        Alert("HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopupAndActivate, {7, 123, 8, -1, -1});
    const int32_t loses =
        Alert("HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopupAndActivate, {9, 10, -1, -1, -1});
    // Below the level of 20100, so the cleaning is seen to happen for running alerts that do not
    // hit.
    hsi_->TradePrice[0] = 20000;
    PriceAlertPoll();

    const std::string warning = GetLangText(txt::PriceAlertOrderCanceled);
    EXPECT_EQ(said_, std::vector<std::string>{warning});
    const TPriceAlertData& kept = *PriceAlertList()->FindRecord(&keeps);
    // From 7, 123, 8 only 123 remains and moves to the first place, which keeps the rule that used
    // places come first.
    EXPECT_EQ(std::vector<int32_t>(kept.LinkOrder, kept.LinkOrder + 5),
              (std::vector<int32_t>{123, -1, -1, -1, -1}));
    EXPECT_EQ(kept.AlertAction, kAlertActionPopupAndActivate);
    // With 9 and 10 gone this alert has nothing left to activate, so its action falls back to the
    // message alone. The other alert still has 123 and keeps its action.
    EXPECT_EQ(PriceAlertList()->FindRecord(&loses)->AlertAction, kAlertActionPopup);
    EXPECT_EQ(recorder_.reloads, 1);

    hsi_->TradePrice[0] = 20100;
    PriceAlertPoll();
    EXPECT_EQ(QueuedRequests(), (std::vector<std::pair<int32_t, uint8_t>>{{123, 8}}));
    EXPECT_EQ(recorder_.messages.size(), 2u) << "both still show their message";
    // The lost orders are no longer linked, so the second pass has no reason to warn again.
    EXPECT_EQ(said_.size(), 1u);
}

// Activating the marked order asks the user a question in the middle of a pass. The question's own
// loop can fire timers, so a second pass may start while the first is still going through the
// list.
TEST_F(PriceAlerts, TheSplitQuestionHoldsTheOtherStepsAndAPassWaitsForTheNext)
{
    Order(123, 2);
    const int32_t splitPart = 123;
    // This mark at the start of Ref is what makes the activation ask. The copy takes the four
    // characters without a terminator.
    std::memcpy(ClientAcc.AccOrderList->FindRecord(&splitPart)->Ref, "@SO1", 4);
    Alert("HSIZ6", 20100, 0, kAlertSideLast, kAlertActionActivate, {123, -1, -1, -1, -1});
    // Stands after the asking alert, so it can move only once the first pass goes on after the
    // answer.
    const int32_t waits = Alert("HSIZ6", 20050, 0);
    bool heldUnderQuestion = false;
    qm::testing::OrderQueueAnswers answers;
    answers.askYesNo = [&](const char*, const char*) {
        heldUnderQuestion = qm::ArePollsHeld() && qm::IsModalBoxAllowed();
        // Must return without touching the lists. If it did its work here, the outer pass would go
        // on over a list that had changed under it, and the order could be queued twice.
        PriceAlertPoll(); // a timer of the question's own loop
        return true;
    };
    hsi_->TradePrice[0] = 20100;
    PriceAlertPoll();
    EXPECT_TRUE(heldUnderQuestion);
    // One request and two triggered alerts show that each alert was handled once, by the outer
    // pass.
    EXPECT_EQ(QueuedRequests().size(), 1u);
    EXPECT_EQ(Numbers(*PriceAlertedList()).size(), 2u);
    EXPECT_TRUE(PriceAlertedList()->Exists(&waits));
}

TEST_F(PriceAlerts, AFullTriggeredListGivesUpItsOldestRecord)
{
    // These take the numbers 1 to 100 and all hit in one pass, which fills the triggered list
    // exactly.
    for (int i = 0; i < kPriceAlertCapacity; ++i)
        Alert("HSIZ6", 20100, 0);
    hsi_->TradePrice[0] = 20100;
    PriceAlertPoll();
    ASSERT_EQ(PriceAlertedList()->Count(), kPriceAlertCapacity);
    const int32_t newest = Alert("HSIZ6", 20100, 0);
    PriceAlertPoll();
    EXPECT_EQ(PriceAlertedList()->Count(), kPriceAlertCapacity);
    // Alert 101 pushed out number 1, so the list now runs from 2 to 101 at an unchanged count.
    EXPECT_EQ(PriceAlertedList()->At(0)->No, 2);
    EXPECT_EQ(PriceAlertedList()->At(kPriceAlertCapacity - 1)->No, newest);
}

TEST_F(PriceAlerts, AFullListRefusesANewAlertButTakesAChange)
{
    // Stopped alerts fill the active list as well as running ones do.
    for (int i = 0; i < kPriceAlertCapacity; ++i)
        Alert("HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopup, kNoOrders, 0);
    EXPECT_EQ(AddPriceAlert(-1, "HSIZ6", 20100, 0, 0, 0, kNoOrders, 0, 1, 0), -1);
    // A replacement needs no free place, so it succeeds where the new alert before it was refused.
    EXPECT_EQ(AddPriceAlert(5, "HSIZ6", 20200, 19000, kAlertSideBid, 0, kNoOrders, 0, 1, 1), 0);
    const int32_t five = 5;
    const TPriceAlertData& changed = *PriceAlertList()->FindRecord(&five);
    EXPECT_EQ(changed.No, 5);
    EXPECT_EQ(changed.UpLevel, 20200);
    EXPECT_EQ(changed.DownLevel, 19000);
    EXPECT_EQ(changed.AlertSide, kAlertSideBid);
    EXPECT_EQ(changed.Running, 1);
}

TEST_F(PriceAlerts, OnlyARunningAlertHoldsBackAClose)
{
    const int32_t no = Alert("HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopup, kNoOrders, 0);
    EXPECT_FALSE(WarnActiveAlerts());
    EXPECT_TRUE(said_.empty());
    // Set directly in the list's record, so that the running flag is the only difference between
    // the two checks.
    PriceAlertList()->FindRecord(&no)->Running = 1;
    EXPECT_TRUE(WarnActiveAlerts());
    EXPECT_EQ(said_, std::vector<std::string>{GetLangText(txt::StopAllPriceAlertFirst)});
}

// Takes two active alerts and one triggered alert through a close and a load, and compares whole
// records.
TEST_F(PriceAlerts, TheListsOutliveTheWindowStoppedAndNumberedAfresh)
{
    Order(123, 2);
    Alert("00005", 10.5, 0, kAlertSideLast, kAlertActionPopup);
    Alert("HSIZ6", 0, 19900, kAlertSideAsk, kAlertActionPopupAndActivate, {123, -1, -1, -1, -1}, 0);
    // The only one meant to hit: its quantity level of 20100 is met by the next line, so it
    // reaches the triggered list with a time and a price of its own.
    Alert("HSIZ6", 20100, 0, kAlertSideLastQty, kAlertActionActivate, {123, -1, -1, -1, -1});
    hsi_->TradeQty[0] = 20100;
    PriceAlertPoll();
    // Copies, because closing the window empties both lists and the records go with them.
    const TPriceAlertData hit = *PriceAlertedList()->At(0);
    const std::vector<TPriceAlertData> active = {*PriceAlertList()->At(0), *PriceAlertList()->At(1)};
    (void)link_.Take();
    ClosePriceAlerts();

    EXPECT_EQ(PriceAlertList()->Count() + PriceAlertedList()->Count(), 0);
    EXPECT_EQ(OpenUserIni()->ReadString("PriceAlert\\AlertNode0", "AlertSide", "<missing>"), "");
    EXPECT_EQ(OpenUserIni()->ReadString("PriceAlert\\AlertNode0", "AlertAction", "<missing>"), "");
    // The kind is stored as the character whose code is its value, 2 for the ask, and not as the
    // digit.
    EXPECT_EQ(OpenUserIni()->ReadString("PriceAlert\\AlertNode1", "AlertSide", ""), "\x02");

    LoadPriceAlerts();
    ASSERT_EQ(Numbers(*PriceAlertList()), (std::vector<int32_t>{1, 2}));
    // The active list is loaded first and takes 1 and 2, so the triggered alert gets 3.
    ASSERT_EQ(Numbers(*PriceAlertedList()), std::vector<int32_t>{3});
    // Only the number and the running flag may differ after loading. The comparison covers every
    // byte, so the padding has to come back as it was too.
    for (int i = 0; i < 2; ++i) {
        TPriceAlertData expected = active[i];
        expected.No = i + 1;
        expected.Running = 0;
        EXPECT_EQ(std::memcmp(PriceAlertList()->At(i), &expected, sizeof expected), 0) << "alert " << i;
    }
    TPriceAlertData expected = hit;
    expected.No = 3;
    EXPECT_EQ(std::memcmp(PriceAlertedList()->At(0), &expected, sizeof expected), 0);
    EXPECT_EQ(qm::testing::NextPriceAlertNo(), 4);
}

TEST_F(PriceAlerts, AnUnsoundSectionLoadsWhatIsSound)
{
    {
        TRegIniPtr ini = OpenUserIni();
        // Far more than the list can hold. The load must neither trust this count nor stop at the
        // first bad node.
        ini->WriteInteger("PriceAlert", "Count", 2000000000);
        ini->WriteString("PriceAlert\\AlertNode0", "ProdCode", "HSIZ6");
        ini->WriteString("PriceAlert\\AlertNode1", "UpLevel", "20100"); // no product
        ini->WriteString("PriceAlert\\AlertNode2", "ProdCode", "HSIZ6");
        ini->WriteInteger("PriceAlert\\AlertNode2", "DecInPrice", 4000); // no product has it
        ini->WriteString("PriceAlert\\AlertNode4", "ProdCode", "00005");
        // A 0 in the first place, no entry in the second and 77 in the third: only 77 is a usable
        // order number.
        ini->WriteInteger("PriceAlert\\AlertNode4", "LinkOrder0", 0);
        ini->WriteInteger("PriceAlert\\AlertNode4", "LinkOrder2", 77);
        ini->WriteString("PriceAlert\\AlertNode4", "AlertSide", "\x01");
        ini->WriteString("PriceAlert\\AlertNode4", "AlertAction", "");
        ini->WriteString("PriceAlert\\AlertNode5", "ProdCode", "A_CODE_BEYOND_16_CHARS");
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    LoadPriceAlerts();
    // Each node read uses up a number even when it is dropped: node 0 gets 1, nodes 1 to 3 use up
    // 2 to 4, and node 4 gets 5.
    ASSERT_EQ(Numbers(*PriceAlertList()), (std::vector<int32_t>{1, 5}));
    const TPriceAlertData& defaults = *PriceAlertList()->At(0);
    // This is the character 0, value 48, and not kAlertSideLast. No figure belongs to that kind,
    // so such an alert cannot hit.
    EXPECT_EQ(defaults.AlertSide, '0') << "the stored defaults stay inert";
    EXPECT_EQ(defaults.AlertAction, '2');
    EXPECT_EQ(defaults.LinkOrder[0], -1);
    const TPriceAlertData& packed = *PriceAlertList()->At(1);
    EXPECT_EQ(packed.AlertSide, kAlertSideBid);
    EXPECT_EQ(packed.AlertAction, kAlertActionPopup);
    // Loading closes the gaps, so 77 moves from the third place to the first.
    EXPECT_EQ(std::vector<int32_t>(packed.LinkOrder, packed.LinkOrder + 5),
              (std::vector<int32_t>{77, -1, -1, -1, -1}));
    EXPECT_EQ(PriceAlertedList()->Count(), 0);
}

TEST_F(PriceAlerts, EveryAlertHoldsItsProductsSubscriptionUntilItLeaves)
{
    const int32_t first = Alert("HSIZ6", 20100, 0);
    SubscribePrice("HSIZ6", kPriceKindFull); // the dialog's, handed to the alert
    Alert("HSIZ6", 20200, 0);
    SubscribePrice("HSIZ6", kPriceKindFull);
    SendPriceRequests();
    // Two references on the same product lead to a single request to the server.
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4107 HSIZ6"});
    EXPECT_EQ(RemovePriceAlert(*PriceAlertList(), first), 0);
    SendPriceRequests();
    EXPECT_TRUE(link_.Take().empty()) << "the other alert still holds it";
    hsi_->TradePrice[0] = 20200;
    // The hit moves the second alert to the triggered list, and its reference goes along with it.
    PriceAlertPoll();
    RemoveAllPriceAlerts(*PriceAlertedList());
    SendPriceRequests();
    // The last reference is released only now, and only then does the server hear of it.
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4108 HSIZ6"});
    EXPECT_EQ(RemovePriceAlert(*PriceAlertList(), first), -1);
}

} // namespace
