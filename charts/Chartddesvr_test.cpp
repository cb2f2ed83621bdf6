/*
 * Checks the item pool against a real DDE service object, first in process through the service's
 * own queries and then through a client connected over a socket. The fixture opens the topic and
 * prepares a table and a list for the same two numbers in different orders, so a row reaches the
 * right item only when it is looked up by number. The last test builds its own service and follows
 * one link from before the topic exists until after it is closed.
 */
#include "charts/Chartddesvr.h"

#include "base/dde/Ddeclient.h"
#include "base/dde/Ddeserver.h"
#include "charts/Chartddetbl.h"
#include "charts/Chartindicatorlist.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

// A table of rows for numbers 7 and 12.
void FillTwoRows(TChartDdeTbl& table)
{
    // Number 12 stands in row 1 and 7 in row 2, the reverse of the order in which the items are
    // bound. Sub-windows count from 0 here and from 1 in the published text.
    table.SetRowCount(2);
    table.SetRow(1, TIndicatorValueRow{"SMA(10)", 0, 21543.1234, true}, 12, 4);
    table.SetRow(2, TIndicatorValueRow{"RSI(14)", 1, 55.5, true}, 7, 4);
}

class ChartDdeServer : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(chart_.Open(&service_), 0);
        FillTwoRows(table_);
        ASSERT_TRUE(list_.Add(12, 0, 1, 1, false));
        ASSERT_TRUE(list_.Add(7, 1, 0, 5, false));
    }

    // Members are destroyed in reverse order, so chart_ still finds its service when its
    // destructor closes the topic. Declaring service_ after chart_ would break that.
    qm::dde::Server service_;
    TChartDdeSvr chart_;
    TChartDdeTbl table_;
    TChartIndicatorManager list_;
};

TEST_F(ChartDdeServer, OpensOneHundredFreeItemsOnTheChartTopic)
{
    EXPECT_TRUE(service_.HasTopic("chart"));
    EXPECT_EQ(service_.ItemCount("chart"), kChartDdeItems);
    EXPECT_TRUE(service_.HasItem("chart", "ChartDdeItem1"));
    EXPECT_TRUE(service_.HasItem("chart", "ChartDdeItem100"));
    // A second login without a logout leaves one set of items.
    ASSERT_EQ(chart_.Open(&service_), 0);
    EXPECT_EQ(service_.ItemCount("chart"), kChartDdeItems);
    chart_.Close();
    EXPECT_FALSE(service_.HasTopic("chart"));
    // With no service there is nothing to open, and the result is -1 rather than a crash.
    EXPECT_EQ(chart_.Open(nullptr), -1);
}

TEST_F(ChartDdeServer, BindRenamesAndPublishesTheRows)
{
    chart_.Bind(&table_, &list_);
    // The list is in number order: 7 takes the first item, 12 the second.
    EXPECT_EQ(chart_.Items()[0].name, "indicator_7");
    EXPECT_EQ(chart_.Items()[1].name, "indicator_12");
    // The item was renamed, not copied, so its free name is gone while it is bound.
    EXPECT_FALSE(service_.HasItem("chart", "ChartDdeItem1"));
    chart_.Publish();
    // The cells are number, caption, sub-window + 1 and value: sub-window 0 reads 1, and 55.5 with
    // 4 decimals reads 55.5000 in the next line.
    EXPECT_EQ(service_.ItemValue("chart", "indicator_12"), "12\tSMA(10)\t1\t21543.1234");
    EXPECT_EQ(service_.ItemValue("chart", "indicator_7"), "7\tRSI(14)\t2\t55.5000");

    chart_.UnbindIndicator(7);
    EXPECT_TRUE(service_.HasItem("chart", "ChartDdeItem1"));
    EXPECT_FALSE(service_.HasItem("chart", "indicator_7"));
    // A number bound again keeps its one item, though a free item stands
    // before it.
    chart_.BindIndicator(12);
    // Zero is not an indicator number, so this call must not use up an item.
    chart_.BindIndicator(0);
    int32_t bound = 0;
    for (const TChartDdeSvr::TChartDdeItem& item : chart_.Items())
        bound += item.Bound ? 1 : 0;
    // Only 12 is left: 7 was unbound, the second bind of 12 took nothing and 0 was ignored.
    EXPECT_EQ(bound, 1);

    // The window closes: every item is free again.
    chart_.Bind(nullptr, &list_);
    EXPECT_FALSE(service_.HasItem("chart", "indicator_12"));
    EXPECT_TRUE(service_.HasItem("chart", "ChartDdeItem2"));
}

TEST_F(ChartDdeServer, LinesBeyondTheHundredItemsStayUnpublished)
{
    TChartIndicatorManager many;
    for (int32_t n = 1; n <= kChartDdeListMax; ++n)
        ASSERT_TRUE(many.Add(n, 0, n, 1, false));
    // The list is full by now, so it turns the extra record down. The direct bind of 101 below
    // then finds every item taken and changes nothing.
    EXPECT_FALSE(many.Add(101, 0, 1, 1, false));
    chart_.Bind(&table_, &many);
    chart_.BindIndicator(101);
    EXPECT_TRUE(service_.HasItem("chart", "indicator_100"));
    EXPECT_FALSE(service_.HasItem("chart", "indicator_101"));
}

TEST_F(ChartDdeServer, ANumberWithoutARowKeepsItsItemText)
{
    chart_.Bind(&table_, &list_);
    chart_.Publish();
    // One row is left and it belongs to 7. Number 12 is still bound but has no row, so the second
    // Publish skips it and its earlier text stays.
    table_.SetRowCount(1);
    table_.SetRow(1, TIndicatorValueRow{"RSI(14)", 1, 60, true}, 7, 2);
    chart_.Publish();
    EXPECT_EQ(service_.ItemValue("chart", "indicator_7"), "7\tRSI(14)\t2\t60.00");
    EXPECT_EQ(service_.ItemValue("chart", "indicator_12"), "12\tSMA(10)\t1\t21543.1234");
}

// A spreadsheet's link over the socket: it names an item, so it gets nothing
// while the name is a free item's and the row once the line is bound.
TEST(ChartDdeLink, AdviseFollowsTheItemName)
{
    // The process id in the folder name keeps test runs at the same time from sharing a socket.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-chartdde-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "quelmont.sock").string();
    qm::dde::Server service;
    ASSERT_EQ(service.Start(path), "");
    qm::dde::Client client;
    ASSERT_EQ(client.Connect(path), "");
    // Service and client share this thread, so the wait itself has to poll the service. Replies of
    // another kind are read and dropped, and after five seconds the result is empty, which fails
    // the assertion instead of hanging the test.
    const auto await = [&](qm::dde::ReplyKind kind) -> std::optional<qm::dde::Reply> {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            service.Poll();
            if (std::optional<qm::dde::Reply> reply = client.Next(5); reply && reply->kind == kind)
                return reply;
        }
        return std::nullopt;
    };
    // Before the login there is no topic.
    ASSERT_EQ(client.Send(qm::dde::Verb::Request, "chart", "indicator_12"), 0);
    EXPECT_TRUE(await(qm::dde::ReplyKind::Nack));

    TChartDdeSvr chart;
    ASSERT_EQ(chart.Open(&service), 0);
    TChartDdeTbl table;
    FillTwoRows(table);
    TChartIndicatorManager list;
    ASSERT_TRUE(list.Add(12, 0, 1, 1, false));
    chart.Bind(&table, &list);
    // Sent after Bind, because the item has this name only from then on.
    ASSERT_EQ(client.Send(qm::dde::Verb::Advise, "chart", "indicator_12"), 0);
    // This first Data reply must be taken here; otherwise the wait after Publish would return it
    // in place of the pushed row.
    ASSERT_TRUE(await(qm::dde::ReplyKind::Data)) << "the advise answers the value it has";
    chart.Publish();
    std::optional<qm::dde::Reply> pushed = await(qm::dde::ReplyKind::Data);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->value, "12\tSMA(10)\t1\t21543.1234");

    chart.Close();
    ASSERT_EQ(client.Send(qm::dde::Verb::Request, "chart", "indicator_12"), 0);
    EXPECT_TRUE(await(qm::dde::ReplyKind::Nack));
    service.Stop();
    std::filesystem::remove_all(folder);
}

} // namespace
