/*
 * Drives the manual dealing rows from a single listed order to the requests that its actions
 * queue. The button and input rules are checked as plain functions over tables of cases. The
 * fixture tests put an order into the real deal-order list, refresh the rows and act on row 1. The
 * dialogs are lambdas that note what was asked, and message boxes go into a list, so no window
 * opens. The list, the queue and the login state are process-wide, so the fixture sets them up and
 * takes them down around a test.
 */
#include "dealer/Dealrows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "tests/support/Programstate.h"

namespace {

// Stands in for the message box host, so the reason of a refused request can be compared as
// "caption: text".
class DealMessages : public qm::TCommonioHost {
  public:
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        shown.push_back(caption + ": " + text);
        return 1;
    }
    std::vector<std::string> shown;
};

TEST(DealButtons, EachStatusEnablesItsActions)
{
    // Three statuses lead to each of the first two button states: 11 to 13 give state 1, 14 to 16
    // give state 2. Status 17 alone gives state 3, while 1 and 18 on either side of these ranges
    // must give 0 and disable all four buttons.
    const struct {
        uint8_t status;
        bool lock, done, fail, trade;
    } cases[] = {
        {11, true, true, true, false},   {12, true, true, true, false},   {13, true, true, true, false},
        {14, false, true, true, false},  {15, false, true, true, false},  {16, false, true, true, false},
        {17, false, false, false, true}, {1, false, false, false, false}, {18, false, false, false, false},
    };
    for (const auto& c : cases) {
        const TDealButtons b = DealButtonsOf(DealButtonState(c.status));
        EXPECT_EQ(b.lock, c.lock) << int(c.status);
        EXPECT_EQ(b.done, c.done) << int(c.status);
        EXPECT_EQ(b.fail, c.fail) << int(c.status);
        EXPECT_EQ(b.trade, c.trade) << int(c.status);
    }
}

TEST(DealInput, TheExternalNumberIsAnIntegerAndTheReferenceAtMost16Characters)
{
    // The limit lies between 9 and 10 digits: "123456789" is taken, "1234567890" is not. A sign is
    // allowed in front, and "-" alone counts as 0 while an empty text is refused.
    const struct {
        const char* number;
        bool taken;
        int64_t stored;
    } cases[] = {
        {"123", true, 123}, {"-5", true, -5}, {"-", true, 0},           {"12a", false, 0},
        {"", false, 0},     {"+7", true, 7},  {"1234567890", false, 0}, {"123456789", true, 123456789},
    };
    for (const auto& c : cases) {
        // A fresh order for each case keeps a number taken earlier from passing for the result of
        // a later one.
        TAccOrder order{};
        order.ExtOrderNo = 0;
        EXPECT_EQ(TakeDealInput(c.number, "REF", order), c.taken) << c.number;
        EXPECT_EQ(order.ExtOrderNo, c.stored) << c.number;
    }
    TAccOrder order{};
    ASSERT_TRUE(TakeDealInput("-5", "ABCDEFGHIJKLMNOPQ", order));
    // The sign must reach all 64 bits: -5 widened without it from 32 bits would be
    // 0x00000000FFFFFFFB.
    EXPECT_EQ(static_cast<uint64_t>(order.ExtOrderNo), 0xFFFFFFFFFFFFFFFBull);
    // The 17 letters typed lose their Q. The 16 left fill Ref2 to its last byte, so the text is
    // built with the field's size instead of relying on a terminator.
    EXPECT_EQ(std::string(order.Ref2, sizeof order.Ref2), "ABCDEFGHIJKLMNOP");
}

// The deal-order list with one order, the request queue and an accessed
// account.
class DealRowsTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(InitDealOrderData(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        messagesToken_ = qm::CommonioHost.Install(messages_);
        // Without an accessed account or the rights to act on any, the queue turns requests down.
        // The fixture starts accessed so that tests see only the effect of status and dialogs.
        AccLoginStatus = AccStatus::Accessed;
        AccessedAsAE = false;
    }
    void TearDown() override
    {
        messagesToken_.Release();
        FreeMultiReq();
        FreeDealOrderData();
        AccLoginStatus = AccStatus::Released;
    }
    // Lists a buy order of quantity 3 with the given status. Account and order number stay the
    // same from call to call, and the rows hold copies of the texts, so the Refresh at the end is
    // what makes a new status visible in them.
    void List(uint8_t status)
    {
        TAccOrder order{};
        order.OrderNo = 7;
        order.Status = status;
        order.BuySell = 'B';
        order.Qty = 3;
        std::memcpy(order.ProdCode, "HSIH7", 5);
        UpdateDealOrder(1, true, "ACC1", order);
        rows_.Refresh();
    }
    // Dialogs that note what was asked and answer `yes`.
    TOrderDealRows::Dialogs Answering(bool yes)
    {
        // The lambdas hold a pointer to the fixture, so the result is for use within the running
        // test.
        return {.confirm =
                    [this, yes](uint8_t type, const char*, const TAccOrder&) {
                        asked_.push_back("confirm " + std::to_string(type));
                        return yes;
                    },
                .orderAdded =
                    [this, yes](const char*, TAccOrder& order) {
                        asked_.push_back("order added");
                        // Answering no leaves the order untouched, as closing the dialog would;
                        // answering yes fills it with number 42 and reference D1.
                        return yes && TakeDealInput("42", "D1", order);
                    },
                .trade = [this](const char*, const TAccOrder&) { asked_.push_back("trade"); }};
    }

    TOrderDealRows rows_;
    DealMessages messages_;
    qm::SeamToken messagesToken_;
    std::vector<std::string> asked_;
};

TEST_F(DealRowsTest, TheRowShowsTheOrderAndAnEmptyListOneBlankRow)
{
    // With nothing listed there is still one grid row to draw, so the row count is 1 while HasRows
    // is false.
    rows_.Refresh();
    EXPECT_FALSE(rows_.HasRows());
    EXPECT_EQ(rows_.DataRowCount(), 1);
    TDealOrder record{};
    EXPECT_FALSE(rows_.RecordOfRow(1, record)) << "the blank row holds no order";
    List(11);
    EXPECT_EQ(rows_.Cell(dcAcc, 1), "ACC1");
    // The quantity of 3 appears in the buy column because the order's side is 'B'.
    EXPECT_EQ(rows_.Cell(dcOsBQty, 1), "3");
    EXPECT_EQ(rows_.Cell(dcStatus, 1), "Add Wait(M)");
    EXPECT_EQ(rows_.Title(dcRef), "Ref   ");
}

// Which dialog each action asks and what it queues, by the order's status.
TEST_F(DealRowsTest, EachActionAsksItsDialogAndQueuesItsRequest)
{
    // An empty `asked` means that no dialog may open at all. Locking status 14 is such a case: its
    // state is 2, which has no Lock, so the action ends before the confirmation and queues
    // nothing.
    const struct {
        const char* name;
        uint8_t status;
        bool (TOrderDealRows::*action)(int32_t, const TOrderDealRows::Dialogs&) const;
        bool yes;
        const char* asked;
        int32_t queued;
    } cases[] = {
        {"lock a waiting add", 11, &TOrderDealRows::Lock, true, "confirm 17", 1},
        {"lock refused", 11, &TOrderDealRows::Lock, false, "confirm 17", 0},
        {"lock a locked add", 14, &TOrderDealRows::Lock, true, "", 0},
        {"done on a waiting add", 11, &TOrderDealRows::Done, true, "order added", 1},
        {"done on a locked add", 14, &TOrderDealRows::Done, true, "order added", 1},
        {"order added closed", 11, &TOrderDealRows::Done, false, "order added", 0},
        {"done on a waiting change", 12, &TOrderDealRows::Done, true, "confirm 18", 1},
        {"fail on a locked delete", 16, &TOrderDealRows::Fail, true, "confirm 19", 1},
        {"fail on a working order", 17, &TOrderDealRows::Fail, true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue and the notes are emptied first, so a count of 1 can only come from this
        // case's action.
        ClearMRList();
        asked_.clear();
        List(c.status);
        (rows_.*c.action)(1, Answering(c.yes));
        EXPECT_EQ(asked_.empty() ? "" : asked_[0], std::string(c.asked));
        EXPECT_EQ(GetMRListCount(), c.queued);
    }
    // Trade returns nothing and its dialog queues the trade itself, so it stays out of the table
    // and only the opening of the dialog is checked.
    List(17);
    asked_.clear();
    rows_.Trade(1, Answering(true));
    EXPECT_EQ(asked_, std::vector<std::string>{"trade"});
}

// Before an account is accessed a dealer without the rights to act on any
// account is told to access it, not that the link is down; with them the
// request goes.
TEST_F(DealRowsTest, ARefusedRequestSaysItsCause)
{
    struct Case {
        const char* name;
        bool anyAccountRights;
        bool queued;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"without the rights", false, false, {"Manual Dealing: Account not logged in!"}},
        {"with the rights", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMRList();
        messages_.shown.clear();
        // Status 12 allows Fail and the dialog says yes, which leaves the missing account access
        // as the only thing that can stop the request.
        List(12);
        AccLoginStatus = AccStatus::Released;
        SetRight(Right::AnyAccountOrders, c.anyAccountRights);
        SetRight(Right::Administrator, c.anyAccountRights);
        EXPECT_EQ(rows_.Fail(1, Answering(true)), c.queued);
        EXPECT_EQ(messages_.shown, c.shown);
    }
    // TearDown puts back the login state but not the rights, so the test takes them away itself.
    SetRight(Right::AnyAccountOrders, false);
    SetRight(Right::Administrator, false);
}

} // namespace
