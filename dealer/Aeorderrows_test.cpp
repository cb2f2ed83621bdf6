/*
 * Drives the AE order rows against the real global order list and request queue. Orders enter the
 * list through OnAEOrderUpdate, Refresh or UpdateChanged turns them into rows, and the actions
 * leave requests in MRList, which Queued reads back as text. Confirmations and split-order
 * questions arrive by two separate hooks but are noted in one list, so a test can check the order
 * in which they were asked. The list, the queue, the rights and the options are global state, so
 * the fixture sets them up before each test.
 */
#include "dealer/Aeorderrows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Multireqtestkit.h"
#include "links/Replymsg.h"
#include "session/Loginreq.h"

namespace {

// Answers the confirmations and notes every question in order.
class AnsweringReplyHost : public TReplyMsgHost {
  public:
    // Notes the caption under "confirm:" and keeps the text apart, then answers 6 for Yes or 7 for
    // No as `yes` says.
    int32_t ShowYesNo(TReplyPopup, std::string_view text, std::string_view caption, int32_t) override
    {
        asked.push_back("confirm:" + std::string(caption));
        texts.push_back(std::string(text));
        return yes ? 6 : 7;
    }
    bool yes = true;
    std::vector<std::string> asked;
    std::vector<std::string> texts;
};

// The AE order list with a few orders, the request queue, the dealer's
// rights and the question answers.
class AEOrderGrid : public ::testing::Test {
  protected:
    qm::SeamToken replyToken_;
    qm::testing::OrderQueueAnswers answers_;
    void SetUp() override
    {
        ASSERT_EQ(AEOrderListInit(), 0);
        ASSERT_EQ(InitMultiReq(), 0);
        replyToken_ = ReplyMsgHost.Install(host_);
        // Split-order questions go into the same list as the confirmations, and that shared list
        // shows which came first. They are answered Yes whatever host_.yes says.
        answers_.askYesNo = [this](const char*, const char* caption) {
            host_.asked.push_back("split:" + std::string(caption));
            return true;
        };
        UserRights.Clear();
        SetRight(Right::Administrator, true);
        SetRight(Right::BulkOrder, true);
        std::strcpy(LoginSession.userId, "DEALER1");
        WindowOptions.OrderConfirm = true;
        AccessedAsAE = false;
        AutoChangeAcc = false;
    }
    void TearDown() override
    {
        // Released by hand because members are destroyed in reverse order: host_ is declared after
        // replyToken_, so it would be gone before the token's own destructor ran.
        replyToken_.Release();
        FreeMultiReq();
        AEOrderListFree();
        UserRights.Clear();
        std::memset(LoginSession.userId, 0, sizeof LoginSession.userId);
        AutoChangeAcc = true;
    }

    // Fields not set here stay zero. Status 1 is an active order and 2 an inactive one in these
    // tests; a `ref` shared by several orders makes them parts of one split order.
    static TAccOrder Order(int32_t number, char side, int32_t qty, const char* initiator, uint8_t status = 1,
                           const char* ref = "")
    {
        TAccOrder order{};
        order.OrderNo = number;
        order.BuySell = side;
        order.Qty = qty;
        order.Price = 20150;
        order.Status = status;
        std::strncpy(order.ProdCode, "HSIZ6", sizeof order.ProdCode);
        std::strncpy(order.Initiator, initiator, sizeof order.Initiator);
        std::strncpy(order.Ref, ref, sizeof order.Ref);
        return order;
    }
    // Update type 1 inserts; the tests use 2 for an update and 3 for a delete. A failed assertion
    // here ends only this helper, not the calling test.
    static void Add(const char* account, const TAccOrder& order)
    {
        ASSERT_EQ(OnAEOrderUpdate(1, account, order), 0);
    }

    // The queued requests as "type account #number".
    static std::vector<std::string> Queued()
    {
        // An account may fill all 16 characters without a terminator, hence strnlen. A missing
        // queue reads as an empty one.
        std::vector<std::string> queued;
        for (int32_t i = 0; MRList && i < MRList->Count(); ++i) {
            const TOrderReqData& r = *MRList->At(i);
            queued.push_back(std::to_string(r.RequestType) + " " +
                             std::string(r.Account, strnlen(r.Account, 16)) + " #" +
                             std::to_string(r.Order.OrderNo));
        }
        return queued;
    }

    AnsweringReplyHost host_;
    TAEOrderRows rows_;
};

TEST_F(AEOrderGrid, AnEmptyListShowsOneBlankRow)
{
    rows_.Refresh();
    // The blank row counts as a data row, so only HasOrders tells an empty list from a list of one
    // order.
    EXPECT_EQ(rows_.DataRowCount(), 1);
    EXPECT_FALSE(rows_.HasOrders());
    EXPECT_EQ(rows_.Cell(aoAcc, 1), "");
    EXPECT_EQ(rows_.Cell(aoOrderNo, 0), TAEOrderRows::Title(aoOrderNo));
}

TEST_F(AEOrderGrid, AnOrderFillsItsCellsBySide)
{
    TAccOrder buy = Order(7, 'B', 3, "DEALER1");
    std::strncpy(buy.Ref, "REF", sizeof buy.Ref);
    std::strncpy(buy.Ref2, "X2", sizeof buy.Ref2);
    // One of the three lots is traded, yet aoOsBQty must show 3: the cell holds Qty as it stands,
    // with TradedQty not taken off.
    buy.TradedQty = 1;
    Add("DEMO1", buy);
    Add("DEMO2", Order(8, 'S', 4, "DEMO2"));
    rows_.Refresh();
    ASSERT_EQ(rows_.DataRowCount(), 2);
    const struct {
        int32_t col, row;
        const char* text;
    } cells[] = {
        {aoAcc, 1, "DEMO1"}, {aoOrderNo, 1, "7"}, {aoId, 1, "HSIZ6"},  {aoOsBQty, 1, "3"},
        {aoOsSQty, 1, ""},   {aoTraded, 1, "1"},  {aoRef, 1, "REFX2"}, {aoInitiator, 1, "DEALER1"},
        {aoOsBQty, 2, ""},   {aoOsSQty, 2, "4"},  {aoAcc, 2, "DEMO2"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(rows_.Cell(c.col, c.row), c.text) << c.col << "," << c.row;
}

// Own keeps the user's orders, Only AE those the client did not enter.
TEST_F(AEOrderGrid, TheFiltersKeepTheirOrders)
{
    Add("DEMO1", Order(1, 'B', 1, "DEALER1"));
    Add("DEMO1", Order(2, 'B', 1, "DEMO1"));
    Add("DEMO2", Order(3, 'B', 1, "AE1"));
    // Order 1 passes both filters. Order 2 has its own account as initiator, so Only AE drops it,
    // while order 3 was entered by neither the user nor the client.
    const struct {
        bool own, onlyAE;
        std::vector<std::string> numbers;
    } cases[] = {{false, false, {"1", "2", "3"}}, {true, false, {"1"}}, {false, true, {"1", "3"}}};
    for (const auto& c : cases) {
        rows_.own = c.own;
        rows_.onlyAE = c.onlyAE;
        rows_.Refresh();
        std::vector<std::string> shown;
        // Without the HasOrders test an empty result would add the blank row's empty text to
        // `shown`.
        for (int32_t row = 1; rows_.HasOrders() && row <= rows_.DataRowCount(); ++row)
            shown.push_back(rows_.Cell(aoOrderNo, row));
        EXPECT_EQ(shown, c.numbers) << c.own << c.onlyAE;
    }
}

// An update rewrites its own row only; an insert rebuilds; nothing changed
// answers false.
TEST_F(AEOrderGrid, UpdatesRewriteTheirRowsAndInsertsRebuild)
{
    // Both accounts hold an order number 1, so the update below finds the right row only if the
    // account is part of the key.
    Add("DEMO1", Order(1, 'B', 1, "DEALER1"));
    Add("DEMO2", Order(1, 'S', 1, "DEALER1"));
    rows_.Refresh();
    // The model leaves the flags alone, so the test clears them as the list's owner would;
    // otherwise the two inserts would still count as changes.
    AEOrderList->ClearAllFlags();
    EXPECT_EQ(rows_.UpdateChanged(), TRowsChange::None);

    ASSERT_EQ(OnAEOrderUpdate(2, "DEMO2", Order(1, 'S', 6, "DEALER1")), 0);
    EXPECT_EQ(rows_.UpdateChanged(), TRowsChange::Rows);
    EXPECT_EQ(rows_.TakeChangedRows(), std::vector<int32_t>{2});
    EXPECT_EQ(rows_.Cell(aoOsSQty, 2), "6");
    AEOrderList->ClearAllFlags();

    // A filtered order is never drawn, not even by an update.
    rows_.own = true;
    rows_.Refresh();
    // The update changes the initiator to OTHER, which the Own filter refuses. UpdateChanged still
    // answers Rows, so that answer does not promise any changed row.
    ASSERT_EQ(OnAEOrderUpdate(2, "DEMO1", Order(1, 'B', 5, "OTHER")), 0);
    EXPECT_EQ(rows_.UpdateChanged(), TRowsChange::Rows);
    EXPECT_EQ(rows_.TakeChangedRows(), std::vector<int32_t>{});
    AEOrderList->ClearAllFlags();

    Add("DEMO1", Order(9, 'B', 1, "DEALER1"));
    EXPECT_EQ(rows_.UpdateChanged(), TRowsChange::Rebuilt);
    // The rebuild drops order 1 of DEMO1, now OTHER's, which leaves order 1 of DEMO2 in row 1 and
    // the new order 9 in row 2.
    EXPECT_EQ(rows_.DataRowCount(), 2);
    EXPECT_EQ(rows_.Cell(aoOrderNo, 2), "9");
}

// Each selected row goes out with its own account; a delete asks about the
// split order before the confirmation, an activate after it.
TEST_F(AEOrderGrid, SelectedRowsAskInTheirOrderAndQueueWithTheirAccounts)
{
    Add("DEMO1", Order(1, 'B', 1, "DEALER1", 1, "@SO1"));
    Add("DEMO2", Order(2, 'B', 1, "DEALER1"));
    Add("DEMO1", Order(3, 'B', 1, "DEALER1", 1, "@SO1"));
    rows_.Refresh();
    // The rest of the split order goes with its first part, and only once.
    rows_.DeleteSelected({1, 2, 3});
    // Row 1 takes part 3 along at once, so order 3 is queued ahead of order 2 and row 3 adds
    // nothing more.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"3 DEMO1 #1", "3 DEMO1 #3", "3 DEMO2 #2"}));
    ASSERT_GE(host_.asked.size(), 2u);
    EXPECT_EQ(host_.asked[0].rfind("split:", 0), 0u);
    EXPECT_EQ(host_.asked[1].rfind("confirm:", 0), 0u);

    ClearMRList();
    host_.asked.clear();
    rows_.ActivateSelected({1});
    ASSERT_EQ(host_.asked.size(), 2u);
    EXPECT_EQ(host_.asked[0].rfind("confirm:", 0), 0u);
    EXPECT_EQ(host_.asked[1].rfind("split:", 0), 0u);
    // Only row 1 was selected; order 3 goes out because it belongs to the same split order.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"8 DEMO1 #1", "8 DEMO1 #3"}));

    ClearMRList();
    host_.yes = false;
    rows_.InactivateSelected({1, 2});
    EXPECT_TRUE(Queued().empty());
}

// The member pointer lets one loop run all three bulk actions against their expected requests.
struct BulkCase {
    const char* what;
    void (TAEOrderRows::*action)();
    std::vector<std::string> queued;
};

// One question naming ALL, then every listed order the action applies to.
TEST_F(AEOrderGrid, BulkActionsAskOnceAndPickTheirOrders)
{
    Add("DEMO1", Order(1, 'B', 1, "DEALER1", 1));
    Add("DEMO2", Order(2, 'S', 1, "DEALER1", 2));
    rows_.Refresh();
    // Activate must pick only order 2 (status 2) and inactivate only order 1 (status 1). Queueing
    // a request leaves the listed orders as they are, so each case starts from the same list.
    const BulkCase cases[] = {
        {"delete", &TAEOrderRows::DeleteAll, {"3 DEMO1 #1", "3 DEMO2 #2"}},
        {"activate", &TAEOrderRows::ActivateAll, {"8 DEMO2 #2"}},
        {"inactivate", &TAEOrderRows::InactivateAll, {"9 DEMO1 #1"}},
    };
    for (const BulkCase& c : cases) {
        ClearMRList();
        host_.asked.clear();
        host_.texts.clear();
        (rows_.*c.action)();
        EXPECT_EQ(Queued(), c.queued) << c.what;
        ASSERT_EQ(host_.asked.size(), 1u) << c.what;
        EXPECT_NE(host_.texts[0].find("ALL"), std::string::npos) << c.what;
    }
}

// Refused: the one question said No, an AE view of an account, no right,
// or nothing listed.
TEST_F(AEOrderGrid, BulkActionsSendNothingWhenRefused)
{
    // Each case breaks one condition and leaves the others met. Administrator stays set
    // throughout, so the third case shows that it does not replace BulkOrder.
    const struct {
        const char* what;
        bool yes, aeView, right, orders;
    } cases[] = {
        {"answered No", false, false, true, true},
        {"AE view", true, true, true, true},
        {"no right", true, false, false, true},
        {"blank row", true, false, true, false},
    };
    for (const auto& c : cases) {
        ClearAEOrders();
        if (c.orders)
            Add("DEMO1", Order(1, 'B', 1, "DEALER1"));
        rows_.Refresh();
        ClearMRList();
        host_.asked.clear();
        host_.yes = c.yes;
        AccessedAsAE = c.aeView;
        SetRight(Right::BulkOrder, c.right);
        rows_.DeleteAll();
        rows_.DeleteSelected({1});
        EXPECT_TRUE(Queued().empty()) << c.what;
        // Only the first case may ask anything; the other refusals have to come before the
        // question.
        if (!c.orders || c.aeView || !c.right) {
            EXPECT_TRUE(host_.asked.empty()) << c.what;
        }
    }
}

// An order that left the list since its row was drawn is skipped.
TEST_F(AEOrderGrid, ARowWhoseOrderLeftIsSkipped)
{
    Add("DEMO1", Order(1, 'B', 1, "DEALER1"));
    Add("DEMO1", Order(2, 'B', 1, "DEALER1"));
    rows_.Refresh();
    // The rows are not refreshed after this delete, so row 1 still carries the key of order 1. Row
    // 2 must still reach order 2, although that order is now the first in the list.
    ASSERT_EQ(OnAEOrderUpdate(3, "DEMO1", Order(1, 'B', 1, "DEALER1")), 0);
    rows_.DeleteSelected({1, 2});
    EXPECT_EQ(Queued(), std::vector<std::string>{"3 DEMO1 #2"});
}

} // namespace
