/*
 * Tests the order/trade log through its public functions: which replies are logged, how they are
 * worded, the cap of 1000 with the hand-over to a sink, and the cells of a row. The fixture is
 * itself the sink and records the number of each entry it receives, so a test can tell skipped
 * entries from repeated ones. The log is module-wide state, so each test creates it anew and frees
 * it afterwards.
 */
#include "accounts/Otlog.h"

#include "core/Langtext.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A buy or sell of 400 at 61.20. The time stamp stays 0, which RowCells relies on for its empty
// time cell.
TAccOrder LogOrder(uint8_t status, char side = 'B')
{
    TAccOrder order{};
    std::memcpy(order.ProdCode, "00005", 5);
    order.Status = status;
    order.BuySell = side;
    order.OrderNo = 42;
    order.Qty = 400;
    order.Price = 6120;
    order.DecInPrice = 2;
    return order;
}

class OrderTradeLog : public qm::testsupport::ProgramStateTest, public TOrdTradeLogSink {
  protected:
    void SetUp() override
    {
        SetLanguage(LANG_ENGLISH);
        ASSERT_EQ(OrdTradeLogCreate(), 0);
        sinkToken_ = OrdTradeLogSink.Install(*this);
    }
    void TearDown() override
    {
        // The feed switch outlives the log itself, so it is turned off here to keep it from
        // leaking into the next test.
        OrdTradeLogStopFeed();
        sinkToken_.Release();
        OrdTradeLogFree();
    }
    void Entry(const TOrdTradeLogData& entry) override { handed.push_back(entry.LogNo); }
    qm::SeamToken sinkToken_;
    void AddNotes(int count)
    {
        for (int i = 0; i < count; ++i)
            OrdTradeLogAddNote("ACC1", LogOrder(9));
    }
    std::vector<int32_t> handed;
};

} // namespace

TEST_F(OrderTradeLog, RepliesThatOnlyConfirmAreNotLogged)
{
    struct Case {
        uint8_t requestType;
        uint8_t status;
        int32_t code;
        bool logged;
        const char* why;
    } cases[] = {
        {1, 1, 0, false, "an add now working"},
        {1, 17, 0, false, "working (M)"},
        {1, 8, 0, false, "partly traded"},
        {1, 9, 0, false, "traded"},
        {3, 10, 0, true, "a delete of a deleted order"},
        {9, 2, 0, false, "an inactivate answered inactive"},
        {8, 2, 0, true, "an activate answered inactive"},
        {1, 1, -15990001, true, "any error"},
    };
    for (const Case& c : cases) {
        // Counting the difference per case lets the cases share one log.
        const int32_t before = OrdTradeLogCount();
        OrdTradeLogOrderReply(c.requestType, "ACC1", LogOrder(c.status), c.code, "refused");
        EXPECT_EQ(OrdTradeLogCount() - before, c.logged ? 1 : 0) << c.why;
    }
    // The first logged case is the delete with status 10, as the four before it are filtered out.
    EXPECT_EQ(OrdTradeLogAt(0)->Kind, kOrdTradeLogReply);
    EXPECT_STREQ(OrdTradeLogAt(0)->AccNo, "ACC1");
}

TEST_F(OrderTradeLog, ReplyTexts)
{
    const std::string type = RequestTypeText(3);
    // Two spaces: one from the format and one that starts the language text.
    EXPECT_EQ(OrdTradeLogFormatResult(3, 0, ""), type + "  has been sent");
    EXPECT_EQ(OrdTradeLogFormatResult(3, -15990001, "Busy"), type + " (Sent from System) -15990001:Busy!");
    EXPECT_EQ(OrdTradeLogFormatResult(3, -16000001, "No"), type + " Error -16000001:No!");
}

TEST_F(OrderTradeLog, KeepsTheLatestThousandAndHandsEachOnce)
{
    // Numbers 0 to 1000 are added; the last add pushes out number 0.
    AddNotes(kOrdTradeLogCapacity + 1);
    ASSERT_EQ(OrdTradeLogCount(), kOrdTradeLogCapacity);
    EXPECT_EQ(OrdTradeLogAt(0)->LogNo, 1) << "the oldest went";
    OrdTradeLogPoll();
    EXPECT_TRUE(handed.empty()) << "the feed is off";

    // Dropping entries while nothing was handed never hands an entry twice or skips one.
    OrdTradeLogStartFeed();
    OrdTradeLogPoll();
    ASSERT_EQ(handed.size(), size_t(kOrdTradeLogCapacity));
    EXPECT_EQ(handed.front(), 1);
    // Each add to the full list drops one entry and lowers the handed count, from 1000 to 998. The
    // poll then delivers exactly the two new entries, numbers 1001 and 1002.
    AddNotes(2);
    OrdTradeLogPoll();
    ASSERT_EQ(handed.size(), size_t(kOrdTradeLogCapacity + 2));
    EXPECT_EQ(handed.back(), kOrdTradeLogCapacity + 2);

    OrdTradeLogStopFeed();
    AddNotes(1);
    OrdTradeLogPoll();
    EXPECT_EQ(handed.size(), size_t(kOrdTradeLogCapacity + 2));
    handed.clear();
    // Restarting the feed resets the handed count, so entries delivered earlier arrive again,
    // together with the one added while it was off.
    OrdTradeLogStartFeed();
    OrdTradeLogPoll();
    EXPECT_EQ(handed.size(), size_t(kOrdTradeLogCapacity)) << "a new window gets every stored entry";

    OrdTradeLogClear();
    AddNotes(1);
    EXPECT_EQ(OrdTradeLogAt(0)->LogNo, 0) << "numbers start again after a clear";
}

TEST_F(OrderTradeLog, RowCells)
{
    // Zero-filled, so the copies below need no terminator of their own.
    TOrdTradeLogData entry{};
    entry.Kind = kOrdTradeLogTrade;
    std::memcpy(entry.AccNo, "ACC1", 4);
    std::memcpy(entry.Text, "Done Trade", 10);
    entry.Order = LogOrder(9, 'S');
    auto cells = OrdTradeLogCells(entry);
    EXPECT_EQ(cells[0], "") << "no order time";
    EXPECT_EQ(cells[1], "Trade");
    EXPECT_EQ(cells[2], "00005");
    EXPECT_EQ(cells[3], "");
    EXPECT_EQ(cells[4], "400");
    EXPECT_EQ(cells[5], "61.20");
    EXPECT_EQ(cells[6], "ACC1");
    EXPECT_EQ(cells[7], "42");
    EXPECT_EQ(cells[8], "Done Trade");
    // A kind outside the two known ones leaves the type cell blank.
    entry.Kind = 5;
    EXPECT_EQ(OrdTradeLogCells(entry)[1], "") << "neither an order nor a trade";
}
