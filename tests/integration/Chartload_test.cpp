// Chart loads against the sim's chart data service over the HTTP worker:
// bars that meet the product's price, and answers that are empty, slow or
// malformed, each ending in the chart's message instead of a hang.
#include <gtest/gtest.h>

#include "charts/Chartportkit.h"
#include "charts/Newvqchart.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "sim/Simchart.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using qm::sim::SimWebServer;

// Written from the server's root, so it includes the "/chart" that SetUp appends to the base
// address. The two have to change together, or the switches would no longer meet the chart's
// requests.
constexpr const char* kBarPath = "/chart/pserver/chartdata_query.php";

class ChartLoadSimTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetBrokerCaFile(pki_.CaFile().c_str());
        const auto cert = pki_.IssueLoopbackServer();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        qm::sim::SimProduct product;
        product.code = "HSIZ5";
        product.decimals = 2;
        // With decimals = 2 the raw price 2345600 stands for 23456.00, which is the close the
        // first test expects of the last bar.
        product.lastPrice = 2345600;
        product.tick = 5;
        options.products[product.code] = product;
        ASSERT_EQ(server_.Start(options), "");
        state_.base = server_.Base() + "/chart";
        // The tests go on using state_ after this, reading its popups and moving its extraMs. It
        // is declared before chart_, so it outlives the chart and its port.
        chart_ = std::make_unique<TNewVQChart>(std::make_unique<qm::test::HttpChartPort>(state_));
        chart_->Init();
    }
    void TearDown() override
    {
        chart_.reset();
        SetBrokerCaFile("");
    }

    // Polls the chart and the sim until the load has ended.
    bool LoadEnds()
    {
        // Idle is also the state before a load, so a load must have been started first or this
        // returns true at once. Success and failure both end in Idle; the callers tell them apart
        // by bars and popups.
        return qm::testsupport::PollUntil([&] { return chart_->LoadState == ChartLoadState::Idle; },
                                          [&] {
                                              server_.Poll();
                                              chart_->Poll();
                                          },
                                          30);
    }

    qm::testsupport::TestPki pki_;
    SimWebServer server_;
    qm::test::ChartPortState state_;
    std::unique_ptr<TNewVQChart> chart_;
};

TEST_F(ChartLoadSimTest, MinuteAndDailyBarsLoadAndEndAtTheProductsPrice)
{
    for (const int32_t interval : {60, 86400}) {
        // On the first pass SetInterval(60) returns -1 and the load is started by LoadProduct. On
        // the second SetInterval(86400) returns 0 and reloads HSIZ5 by itself, so LoadProduct is
        // not called again.
        ASSERT_EQ(chart_->SetInterval(interval, false, false), interval == 60 ? -1 : 0);
        if (interval == 60) {
            ASSERT_EQ(chart_->LoadProduct("HSIZ5", false, true), 0);
        }
        ASSERT_TRUE(LoadEnds());
        EXPECT_EQ(chart_->ProdCode, "HSIZ5");
        EXPECT_EQ(chart_->Interval, interval);
        ASSERT_EQ(chart_->Graph->BarCount(), qm::sim::kSimChartBars);
        EXPECT_DOUBLE_EQ(chart_->Graph->Bars.close.data[qm::sim::kSimChartBars - 1], 23456.0);
        EXPECT_EQ(chart_->Decimals, 2);
        EXPECT_TRUE(state_.popups.empty());
    }
    ASSERT_FALSE(server_.Received().empty());
    // The last request must be the daily one, which shows that the second set of bars was fetched
    // and not left over from the minute load.
    EXPECT_NE(server_.Received().back().query.find("prod_code=HSIZ5&second=86400"), std::string::npos);
}

TEST_F(ChartLoadSimTest, EmptySlowAndMalformedAnswersEndInTheMessage)
{
    // The slow answer is due long after the 30 seconds LoadEnds waits, so that load can end in
    // time just through runOutMs, which moves the chart's time on by 51000 ms without a real wait.
    const struct {
        const char* name;
        qm::sim::SimWebSwitch answer;
        int64_t runOutMs;
    } cases[] = {
        {"empty", qm::sim::FaultAnswer(qm::sim::SimWebFault::Empty), 0},
        {"malformed", qm::sim::TextAnswer("12:0:2:5:1,2,3"), 0},
        {"not found", qm::sim::StatusAnswer(404), 0},
        {"slow", qm::sim::SlowAnswer(60000), 51000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state_.popups.clear();
        // Set back before the load starts, so that the shift is added while the load is running
        // and counts as time passed since its start.
        state_.extraMs = 0;
        server_.SetSwitch(kBarPath, c.answer);
        ASSERT_EQ(chart_->LoadProduct("HSIZ5", true, true), 0);
        // One poll takes the chart from the accepted request to Downloading. Only then is extraMs
        // raised, so it is the running download that runs out of time.
        chart_->Poll();
        ASSERT_EQ(chart_->LoadState, ChartLoadState::Downloading);
        state_.extraMs = c.runOutMs;
        ASSERT_TRUE(LoadEnds());
        // The popups were cleared at the top of the case, so one entry means that this load
        // reported its failure exactly once.
        ASSERT_EQ(state_.popups.size(), 1u);
        EXPECT_EQ(state_.popups[0], GetLangText(txt::LoadChartErrorCheckInput));
        // A failed load leaves neither bars nor a product code, so what an earlier load put there
        // cannot pass for the product asked for.
        EXPECT_EQ(chart_->Graph->BarCount(), 0);
        EXPECT_TRUE(chart_->ProdCode.empty());
    }
}

} // namespace
