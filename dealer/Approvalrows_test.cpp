/*
 * Runs the row model of the approval window against the global approval lists, filled through
 * UpdateApproval. A recording link and a recording message host take the place of the network and
 * the message box, so a test can see what was sent and what the user was told. The tests go from
 * cell texts and captions, through the choice between redrawing rows and rebuilding, to the
 * sending of a decision. The fixture sets up the lists, link, rights and user id before each test
 * and takes them down afterwards.
 */
#include "dealer/Approvalrows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Tcctestkit.h"
#include "session/Loginreq.h"
#include "tests/support/Programstate.h"

namespace {

// Keeps each message as "caption: text" and answers OK at once, so a refused send does not wait
// for a user.
class ApprovalMessages : public qm::TCommonioHost {
  public:
    int MessageBox(const std::string& text, const std::string& caption, int) override
    {
        shown.push_back(caption + ": " + text);
        return kIdOk;
    }
    static constexpr int kIdOk = 1;
    std::vector<std::string> shown;
};

// Both approval lists, an approver with both rights, and a link that keeps
// what it sends.
class ApprovalRowsTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(InitApprovalData(), 0);
        SetOrderLink(&link_);
        messagesToken_ = qm::CommonioHost.Install(messages_);
        // Cleared first, so that the rights set below are the only ones a test starts with.
        UserRights.Clear();
        SetRight(Right::Administrator, true);
        SetRight(Right::OrderApproval, true);
        SetRight(Right::CashApproval, true);
        SetRight(Right::SingleWindow, true); // no pop-ups from the pushes
        std::strcpy(LoginSession.userId, "DEALER1");
        // Keeps the Order# cell to the bare number; the AE test turns this on itself.
        AccessedAsAE = false;
    }
    void TearDown() override
    {
        // The message host and the link are members of the fixture, so the program must let go of
        // both before the fixture is destroyed.
        messagesToken_.Release();
        SetOrderLink(nullptr);
        FreeApprovalData();
        UserRights.Clear();
        std::memset(LoginSession.userId, 0, sizeof LoginSession.userId);
    }

    // Puts one request through the lists' own update path. As the tests use it, action 1 adds, 2
    // changes and 3 deletes. The order always has quantity 2 and price 19900; a kind other than
    // 'O' gets the code HKD.
    static void Push(uint8_t action, char kind, const char* account, int32_t orderNo, char side,
                     double amount, const char* reason)
    {
        TAccOrder order = qm::test::MakeOrder(kind == 'O' ? "HSIZ6" : "HKD", side, 2, 19900, orderNo);
        std::strncpy(order.Ref2, "DREF", sizeof order.Ref2);
        UpdateApproval(action, false, false, kind, account, order, amount, reason);
    }
    // Returns the texts of one grid row, from left to right; the index in the result is the column
    // number.
    static std::vector<std::string> Row(const TApprovalRows& rows, int32_t row)
    {
        std::vector<std::string> cells;
        for (int32_t col = 0; col < rows.ColumnCount(); ++col)
            cells.push_back(rows.Cell(col, row));
        return cells;
    }

    qm::test::RecordingTccLink link_;
    ApprovalMessages messages_;
    // Declared after the host it was installed with, so it is destroyed first.
    qm::SeamToken messagesToken_;
};

TEST_F(ApprovalRowsTest, EachKindShowsItsColumnsAndCountsItsRequestsInTheCaption)
{
    TApprovalRows orders;
    orders.SetKind('O');
    orders.Refresh();
    EXPECT_EQ(orders.ColumnCount(), 13);
    EXPECT_EQ(orders.Caption(), "Order Approval");
    EXPECT_FALSE(orders.HasRows());
    EXPECT_EQ(orders.DataRowCount(), 1) << "one blank row";
    EXPECT_EQ(orders.FindRow("ACC1", 5), 1) << "the blank row stands for the list";

    Push(1, 'O', "ACC1", 5, 'S', 0, "over limit");
    // This request and the cheque below land in the same cash list, hence the count of 2 in the
    // cash caption and 1 in the order caption.
    Push(1, 'C', "ACC2", 6, 'S', -2500.5, "first\nsecond");
    Push(1, 'U', "ACC3", 7, 'B', 800, "cheque");
    orders.Refresh();
    EXPECT_EQ(orders.Caption(), "Order Approval (1)");
    const std::vector<std::string> order = Row(orders, 1);
    EXPECT_EQ(order[0], "over limit");
    EXPECT_EQ(order[1], "ACC1");
    EXPECT_EQ(order[2], "5");
    EXPECT_EQ(order[3], "HSIZ6");
    EXPECT_EQ(order[4], "") << "no buy quantity on a sell";
    EXPECT_EQ(order[5], "2");
    EXPECT_EQ(order[9], "Order");
    EXPECT_EQ(orders.Title(0), "Reason");
    // The trailing blanks are part of the title text.
    EXPECT_EQ(orders.Title(11), "T.Stamp   ");

    TApprovalRows cash;
    cash.SetKind('C');
    cash.Refresh();
    EXPECT_EQ(cash.ColumnCount(), 9);
    EXPECT_EQ(cash.Caption(), "Cash Approval (2)");
    EXPECT_EQ(Row(cash, 1)[0], "<<Multiple reasons>>");
    // The sign stays in the amount cell and also selects the type: -2500.5 is shown as "-2,500.50"
    // and "Cash Out".
    EXPECT_EQ(Row(cash, 1)[4], "-2,500.50");
    EXPECT_EQ(Row(cash, 1)[5], "Cash Out");
    EXPECT_EQ(Row(cash, 2)[5], "Unpresented Cheque");
    EXPECT_EQ(cash.Title(4), "Amount");
}

TEST_F(ApprovalRowsTest, AnAEViewShowsTheReferenceWithTheNumberAndStillFindsTheRow)
{
    Push(1, 'O', "ACC1", 5, 'B', 0, "r");
    // Set before Refresh, because the cell texts are made then and not when a cell is read.
    AccessedAsAE = true;
    TApprovalRows rows;
    rows.SetKind('O');
    rows.Refresh();
    EXPECT_EQ(rows.Cell(rows.IndexOf(TApprovalColumn::OrderNo), 1), "DREF:5");
    EXPECT_EQ(rows.FindRow("ACC1", 5), 1);
    // With a real row in the grid an unknown request gives -1; in an empty grid the same search
    // gives the blank row, 1.
    EXPECT_EQ(rows.FindRow("ACC1", 6), -1);
}

// Updates redraw their own rows; adds and deletes rebuild the whole grid.
TEST_F(ApprovalRowsTest, UpdatesRedrawTheirRowsAndStructureChangesRebuild)
{
    TApprovalRows rows;
    rows.SetKind('O');
    Push(1, 'O', "ACC1", 5, 'B', 0, "a");
    Push(1, 'O', "ACC1", 6, 'B', 0, "b");
    // No Refresh came before: the flags of the two adds are enough to build the view.
    EXPECT_EQ(rows.UpdateChanged(), TRowsChange::Rebuilt);
    EXPECT_EQ(rows.DataRowCount(), 2);
    // The model leaves the flags set, so the test clears them as a window would; otherwise the
    // next call would find the same changes again.
    ApprovalList(1)->ClearAllFlags();
    EXPECT_EQ(rows.UpdateChanged(), TRowsChange::None);

    Push(2, 'O', "ACC1", 6, 'B', 0, "changed");
    EXPECT_EQ(rows.UpdateChanged(), TRowsChange::Rows);
    // Order 6 was added second, so its grid row is 2.
    EXPECT_EQ(rows.TakeChangedRows(), std::vector<int32_t>{2});
    EXPECT_EQ(rows.Cell(0, 2), "changed");
    ApprovalList(1)->ClearAllFlags();

    Push(3, 'O', "ACC1", 5, 'B', 0, "");
    EXPECT_EQ(rows.UpdateChanged(), TRowsChange::Rebuilt);
    // With order 5 gone, order 6 moves up to row 1. Such a shift is why a delete rebuilds the grid
    // instead of redrawing single rows.
    EXPECT_EQ(rows.Cell(2, 1), "6");
}

// What a double click or "Approve/Reject" does with a row, by the row, the
// right and the approver's answer.
TEST_F(ApprovalRowsTest, TheActionNeedsARequestTheRightAndAChoice)
{
    // `asked` tells whether the dialog function was reached at all, `sent` how many messages went
    // out. Cancelling is the case where the two part: asked, but nothing sent.
    struct Case {
        const char* name;
        char kind;
        bool right;
        int32_t row;
        bool choose; // false: the dialog is cancelled
        bool asked;
        size_t sent;
    };
    const Case cases[] = {
        {"approve an order", 'O', true, 1, true, true, 1},
        {"cancelled", 'O', true, 1, false, true, 0},
        {"cash without its right", 'C', false, 1, true, false, 0},
        {"the header row", 'O', true, 0, true, false, 0},
        {"past the last row", 'O', true, 2, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the lists between cases, so that the one request is in row 1 and row 2 is past
        // the end.
        ClearApprovalData();
        link_.sent.clear();
        Push(1, c.kind, "ACC1", 5, 'B', 100, "why");
        SetRight(c.kind == 'O' ? Right::OrderApproval : Right::CashApproval, c.right);
        TApprovalRows rows;
        rows.SetKind(c.kind);
        rows.Refresh();
        bool asked = false;
        rows.ApproveReject(c.row, [&](const TApprovalData& record, const auto& send) {
            asked = true;
            EXPECT_EQ(record.OrderNo, 5);
            // A cancelled dialog stops at `choose` and does not call send.
            return c.choose && send(TApprovalChoice{kApprovalReject, ""});
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(link_.sent.size(), c.sent);
        // Gives the right back, so a case that took it away does not affect the next one.
        SetRight(c.kind == 'O' ? Right::OrderApproval : Right::CashApproval, true);
    }
}

// The approval reason goes out at its first 999 characters, an empty one as
// an empty text.
TEST_F(ApprovalRowsTest, TheChoiceGoesOutWithTheReasonCutTo999Characters)
{
    Push(1, 'O', "ACC1", 5, 'B', 0, "why");
    TApprovalRows rows;
    rows.SetKind('O');
    rows.Refresh();
    // The first reason is one character over the limit, the second tests the empty end.
    for (const std::string& reason : {std::string(1000, 'r'), std::string()}) {
        link_.sent.clear();
        rows.ApproveReject(1, [&](const TApprovalData&, const auto& send) {
            return send(TApprovalChoice{kApprovalApprove, reason});
        });
        ASSERT_EQ(link_.sent.size(), 1u);
        EXPECT_EQ(link_.sent[0].id, 3145);
        const TMsgData body(link_.sent[0].body.data(), static_cast<uint32_t>(link_.sent[0].body.size()));
        uint8_t action = 0;
        EXPECT_EQ(body.GetUInt8(tag::Action, &action), 0);
        EXPECT_EQ(action, kApprovalApprove);
        uint32_t length = 0;
        // The field has to be in the message even for an empty reason; it then has length 0.
        ASSERT_NE(body.FindField(tag::RequestReason, &length), nullptr);
        // min(999, 1000) is 999 for the long reason and min(999, 0) is 0 for the empty one.
        EXPECT_EQ(length, std::min<size_t>(999, reason.size()));
    }
}

// A link that refuses the send keeps the dialog open with one message.
TEST_F(ApprovalRowsTest, ARefusedSendSaysSoAndReportsFailure)
{
    Push(1, 'O', "ACC1", 5, 'B', 0, "why");
    TApprovalRows rows;
    rows.SetKind('O');
    rows.Refresh();
    // A negative result makes the link refuse the message.
    link_.result = -1;
    // Starts as true, so a false afterwards proves that the dialog function ran and that send
    // reported the failure.
    bool sent = true;
    rows.ApproveReject(1, [&](const TApprovalData&, const auto& send) {
        sent = send(TApprovalChoice{kApprovalApprove, "ok"});
        return sent;
    });
    EXPECT_FALSE(sent);
    // Comparing the whole list shows that there was exactly one message, under the order title.
    EXPECT_EQ(messages_.shown,
              std::vector<std::string>{"Order Approval: not sent: trade link not connected"});
}

} // namespace
