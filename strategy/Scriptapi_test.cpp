/*
 * Runs short scripts against the registered functions and compares the text they produce. One
 * fixture plays both the account environment and the window link, so a script's calls end in its
 * fake chart, fake gateway, value tables or the order queue, where a test can look at them. Each
 * run builds a new engine, while the account, strategy record and tables live on between the runs
 * of one test. Tests therefore change that state between runs, for example to start a replay, and
 * the order of their lines matters.
 */
#include "strategy/Scriptapi.h"

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Accvalue.h"
#include "links/Clientlog.h"
#include "links/Tcctestkit.h"
#include "strategy/Ctpscript.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategychart.h"
#include "strategy/Strategypos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using qm::basic::ResultKind;

// A chart of ten bars (closes 100..109, dates one day apart from
// 2025-01-01); sub-window 0 shows SMA 5 and 10 and DMI, sub-window 1 RSI.
class ScriptApiChart : public TStrategyChart {
  public:
    // Every line starts from its own base and rises by one per bar, so a result tells both which
    // line was read and on which bar. For example, 78 can only be SMA 10 at index 8 (70 + 8), one
    // bar before the last.
    ScriptApiChart()
    {
        for (int i = 0; i < 10; ++i) {
            dates.push_back(45658 + i);
            closes.push_back(100 + i);
            sma5.push_back(50 + i);
            sma10.push_back(70 + i);
            adx.push_back(20 + i);
            rsi.push_back(30 + i);
        }
        udf[1].assign(10, 0);
        udf[2].assign(10, 7);
    }
    int32_t BarCount() const override { return static_cast<int32_t>(closes.size()); }
    std::span<const double> Bars(TBarField field) const override
    {
        // The empty span makes the whole expression a span, so the vectors are handed out as views
        // of the chart's own storage rather than copies. Fields other than date and close have no
        // data here.
        return field == TBarField::Date ? dates
                                        : (field == TBarField::Close ? closes : std::span<const double>());
    }
    int32_t SubWindowCount() const override { return 2; }
    bool ShowsIndicator(int32_t subWindow, TChartIndicator kind) const override
    {
        return subWindow == 0 ? (kind == TChartIndicator::Sma || kind == TChartIndicator::Dmi)
                              : kind == TChartIndicator::Rsi;
    }
    std::span<const double> IndicatorLine(int32_t subWindow, TChartIndicator kind, TChartLine line,
                                          int32_t period) const override
    {
        // Only SMA looks at the period. An unknown one such as 7 yields an empty line, which the
        // script sees as the no-value.
        if (subWindow == 0 && kind == TChartIndicator::Sma)
            return period == 5 ? sma5 : (period == 10 ? sma10 : std::span<const double>());
        if (subWindow == 0 && kind == TChartIndicator::Dmi && line == TChartLine::Adx)
            return adx;
        if (subWindow == 1 && kind == TChartIndicator::Rsi)
            return rsi;
        return {};
    }
    std::span<double> BacktestSeries(TBacktestSeries) override { return {}; }
    // Slot 1 has storage but counts as not in use. Reading it is refused, while SetUDFData may
    // still write to it.
    bool UdfInUse(int32_t slot) const override { return slot == 2; }
    // The view is writable, so what a script stores with SetUDFData lands in udf, where the test
    // can read it back.
    std::span<double> UdfLine(int32_t slot) override { return udf[static_cast<size_t>(slot)]; }
    bool NewTicker() const override { return false; }
    bool NewBar() const override { return false; }
    void ClearNewTicker() override {}
    void ClearNewBar() override {}
    void Repaint() override {}
    bool RunUdf(int32_t) override { return true; }
    void AddUdfChart(int32_t) override {}

    std::vector<double> dates, closes, sma5, sma10, adx, rsi;
    std::vector<double> udf[kUdfSlotCount];
};

// Records what reaches the futures gateway.
class ScriptApiCtp : public TCtpScriptApi {
  public:
    double GetCtpPosInfo(const std::string& code, char side, const std::string& field) override
    {
        // The side is recorded as its character code, because a zero character could not be seen
        // in the text. The character '1' is written as 49.
        calls.push_back("pos " + code + " " + std::to_string(int(side)) + " " + field);
        return 3;
    }
    int32_t AddCtpOrder(const std::string& code, double price, int32_t qty, char side, const std::string& ref,
                        int32_t openClose) override
    {
        // Here the side is appended as a character, unlike in the position call, and the price is
        // cut to a whole number.
        calls.push_back("add " + code + " " + std::to_string(int(price)) + " " + std::to_string(qty) + " " +
                        side + " " + ref + " " + std::to_string(openClose));
        return 1;
    }
    int32_t DeleteAllCtpOrder() override
    {
        calls.push_back("delete all");
        return 2;
    }
    std::vector<std::string> calls;
};

// The current account with FUT1 (one decimal, lot size 10) in the
// market-data store, strategy 1 on FUT1, a chart, a futures gateway and the
// value tables; "Out" shows what a script computed.
class ScriptApiTest : public qm::test::AccountTest, public TScriptWindowLink {
  protected:
    void SetUp() override
    {
        // The account environment comes first, since the product and the strategy record go into
        // stores that must exist by then. A failed ASSERT here ends SetUp, and the test body is
        // skipped.
        AccountTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        ASSERT_EQ(ScripterCommonDataInit(), 0);
        // With one decimal, prices are held as whole numbers ten times their value: 20000 is
        // 2000.0 to a script.
        TProduct p = qm::test::MakeProduct("FUT1", 1);
        p.LotSize = 10;
        // Each level gets different figures, so a mix-up of levels or sides shows. The fifth bid
        // is 20000 - 40 = 19960, read as 1996, and the fifth ask quantity is 11 + 4 = 15.
        for (int i = 0; i < 5; ++i) {
            p.BidPrice[i] = 20000 - 10 * i;
            p.BidQty[i] = 1 + i;
            p.AskPrice[i] = 20010 + 10 * i;
            p.AskQty[i] = 11 + i;
            p.TradePrice[i] = 20005 + i;
            p.TradeQty[i] = 21 + i;
        }
        p.OpenPrice = 19900;
        p.HighPrice = 20100;
        p.LowPrice = 19800;
        p.PrevClose = 19950;
        Add(p);
        TScriptOrder s = MakeScriptOrder(1, "FUT1");
        s.PosLimit = 10;
        ASSERT_EQ(ScriptOrderList->AddRecord(s), 0);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, with the account environment last.
        ScripterCommonDataFree();
        FreeClientLogData();
        AccountTest::TearDown();
    }

    // A script engine of the mode with the API and "Out".
    qm::basic::Engine& Engine(bool strategy, int32_t no = 1)
    {
        // A new engine replaces the previous one, so a reference from an earlier call is no longer
        // valid and no script variables carry over.
        engine_ = std::make_unique<qm::basic::Engine>();
        RegisterScriptApi(*engine_, *this, {strategy, no});
        engine_->DefineFunction("Out", 1, ResultKind::None,
                                [this](qm::basic::CallContext& c) { out.push_back(c.ArgText(0)); });
        return *engine_;
    }
    // Runs the source in a strategy window (or a stand-alone one) and
    // returns what it showed, "|"-joined.
    std::string Run(const std::string& source, bool strategy = true, int32_t no = 1)
    {
        // Without this, the output of an earlier run in the same test would be joined to this one.
        out.clear();
        qm::basic::Engine& engine = Engine(strategy, no);
        engine.SetSource(source);
        // When compiling or running fails, only the error text is returned and what Out had
        // collected is left out.
        if (!engine.Compile() || !engine.ExecuteMain())
            return "error: " + engine.LastError().message;
        std::string joined;
        for (const std::string& line : out)
            joined += (joined.empty() ? "" : "|") + line;
        return joined;
    }
    static std::vector<TOrderReqData> Queued()
    {
        // The records are copied before the queue is cleared, and the clearing means that the next
        // call returns only orders placed since.
        std::vector<TOrderReqData> queue;
        for (int32_t i = 0; i < MRList->Count(); ++i)
            queue.push_back(*MRList->At(i));
        ClearMRList();
        return queue;
    }
    static void SetPosition(int32_t prevQty, int32_t dayLong)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, "FUT1");
        pos.DecInPrice = 1;
        pos.PrevQty = prevQty;
        // Amounts are quantity times the raw price, so 2 held from before give 40000 and an
        // average of 20000, shown as 2000. The quantity is widened first, so the product is
        // computed in 64 bits.
        pos.PrevAmt = int64_t{prevQty} * 20000;
        pos.DayLong = dayLong;
        pos.DayLongAmt = int64_t{dayLong} * 20100;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }

    // --- TScriptWindowLink ------------------------------------------------
    void StopRunning() override { out.push_back("window stops"); }
    TMessageList* OwnValues() override { return &own.List(); }
    void ShowSharedValue(int32_t no, const std::string& label, const std::string& data) override
    {
        shared[no] = label + "=" + data;
    }
    double GetSharedValue(int32_t no) override { return no == 3 ? 12.5 : 0; }
    // Longer than a script may receive, so that the cut to 99 characters can be seen.
    std::string GetSharedLabel(int32_t) override { return std::string(150, 'x'); }
    // Only strategy 1 has a chart, and withChart lets a test take it away as if none were bound.
    TStrategyChart* FindStrategyChart(int32_t no) override { return no == 1 && withChart ? &chart : nullptr; }
    TCtpScriptApi* CtpApi() override { return withCtp ? &ctp : nullptr; }

    std::unique_ptr<qm::basic::Engine> engine_;
    std::vector<std::string> out;
    TMessageCtrl own;
    std::map<int32_t, std::string> shared;
    ScriptApiChart chart;
    ScriptApiCtp ctp;
    bool withChart = true;
    bool withCtp = true;
};

TEST_F(ScriptApiTest, RegistersEachModesFunctionsInOrderWithTheirArity)
{
    const std::vector<std::string> both = {
        "GetProductPrice/2f",  "GetPosInfo/2f",     "PlaceOrder/6i",  "DeleteOrderByNo/1i",
        "DeleteOrderByRef/2i", "DeleteAllOrder/0i", "StopRunning/0-", "Now/0f",
        "Text2Date/1f",        "Text2Time/1f",      "GetTime/0f",     "GetDate/0f",
        "GetVQAccInfo/1f",     "GetCtpAccInfo/1f"};
    const std::vector<std::string> strategyOnly = {
        "OpenLong/2-",     "CloseLong/1-",       "CloseShort/1-",  "OpenShort/2-",   "SetTradeSize/1i",
        "GetTradeSize/0i", "GetChartBarData/2f", "GetChartRsi/2f", "GetChartSma/3f", "GetChartWma/3f",
        "GetChartEma/3f",  "GetChartDmi/3f",     "GetChartBol/3f", "GetChartObv/2f", "GetChartMacd/3f",
        "GetChartKdj/3f",  "GetChartRoc/2f",     "GetChartRi/2f",  "GetChartCci/2f", "GetChartWill/2f",
        "GetChartDpo/2f",  "GetChartDx/2f",      "GetChartSar/2f", "GetUDFData/2f",  "SetUDFData/3f"};
    const std::vector<std::string> tail = {
        "ShowDataByNo/4-",       "GetDataByNo/2f",         "GetLabelByNo/2s",
        "GetCtpPrice/2f",        "GetCtpPosInfo/3f",       "AddCtpOrder/6i",
        "DeleteCtpOrderByNo/1i", "DeleteCtpOrderByRef/1i", "DeleteAllCtpOrder/0i"};
    auto listed = [](bool strategy) {
        std::vector<std::string> names;
        for (const TScriptFunctionInfo& f : ScriptApiFunctions(strategy))
            names.push_back(std::string(f.name) + "/" + std::to_string(f.argCount) + "-ifs"[int(f.kind)]);
        return names;
    };
    std::vector<std::string> standAlone = both, strategy = both;
    standAlone.insert(standAlone.end(), tail.begin(), tail.end());
    // The strategy functions must go in before the tail, because the lists are compared entry by
    // entry, order included.
    strategy.insert(strategy.end(), strategyOnly.begin(), strategyOnly.end());
    strategy.insert(strategy.end(), tail.begin(), tail.end());
    EXPECT_EQ(listed(false), standAlone);
    EXPECT_EQ(listed(true), strategy);
}

TEST_F(ScriptApiTest, StrategyFunctionsDoNotCompileStandAlone)
{
    // A stand-alone engine does not know the name at all, so the script fails with an engine error
    // instead of receiving the no-value.
    EXPECT_EQ(Run("OpenLong 0, 2", false), "error: Unknown name: OpenLong");
    EXPECT_EQ(Run("OpenLong 0, 2\nOut GetTradeSize()", true), "10");
}

TEST_F(ScriptApiTest, ProductPriceFieldsCompareTheirFirstCharacters)
{
    struct Case {
        const char* field;
        const char* shown;
    };
    // "B10" reads as "B1" because only its first two characters count, whereas quantity fields
    // need three, as in "BQ1". Case matters ("op" is refused), levels end at 5, and "Cl" gives the
    // previous close, 19950 shown as 1995.
    const Case cases[] = {
        {"B1", "2000"},        {"B10", "2000"},      {"B5", "1996"},       {"A2", "2002"},
        {"L1", "2000.5"},      {"L5", "2000.9"},     {"Op", "1990"},       {"Hi", "2010"},
        {"Lo", "1980"},        {"Cl", "1995"},       {"BQ1", "1"},         {"AQ5", "15"},
        {"LQ2", "22"},         {"", "-999999999"},   {"B6", "-999999999"}, {"X1", "-999999999"},
        {"BQ6", "-999999999"}, {"op", "-999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("Out GetProductPrice(\"FUT1\", \"") + c.field + "\")"), c.shown) << c.field;
    EXPECT_EQ(Run("Out GetProductPrice(\"NONE\", \"B1\")"), "-999999999");
}

TEST_F(ScriptApiTest, PositionQuantityIsRefusedWhileTradesAreMissing)
{
    // A product without a position record counts as holding 0, which is a real answer and not the
    // no-value.
    EXPECT_EQ(Run("Out GetPosInfo(\"FUT1\", \"QTY\")"), "0");
    SetPosition(2, 0);
    EXPECT_EQ(Run("Out GetPosInfo(\"FUT1\", \"QTY\") & \" \" & GetPosInfo(\"FUT1\", \"AVG\")"), "2 2000");
    // A day's buy that the done trades have not brought yet.
    ClientAcc.AccPosList->At(0)->DayLong = 1;
    // The record is changed directly and no done trade is added, so the position and the trades
    // disagree about the day's buy.
    ClientAcc.AccPosList->At(0)->DayLongAmt = 20100;
    EXPECT_EQ(Run("Out GetPosInfo(\"FUT1\", \"QTY\")"), "-999999999");
    EXPECT_EQ(Run("Out GetPosInfo(\"FUT1\", \"XYZ\") & GetPosInfo(\"\", \"OPL\")"), "-999999999-999999999");

    ClientAcc.FreeLists();
    // With the account's lists freed, the answer is 0 again, as for a product that was not held.
    EXPECT_EQ(Run("Out GetPosInfo(\"FUT1\", \"QTY\")"), "0");
}

TEST_F(ScriptApiTest, AccountFiguresNeedAnAccessedAccount)
{
    ClientAcc.Info()->TradingLimit = 5000;
    ClientAcc.Info()->CreditGranted = 700;
    // An unknown field answers 0 while the account is accessed, unlike GetPosInfo, which answers
    // the no-value. Once the account is released, even a known field is refused.
    EXPECT_EQ(
        Run("Out GetVQAccInfo(\"TLT\") & \" \" & GetVQAccInfo(\"CLT\") & \" \" & GetVQAccInfo(\"XYZ\")"),
        "5000 700 0");
    AccLoginStatus = AccStatus::Released;
    EXPECT_EQ(Run("Out GetVQAccInfo(\"TLT\")"), "-999999999");
}

TEST_F(ScriptApiTest, OrdersReachTheQueueWithTheirReference)
{
    // The meaning of the six arguments depends on the window. Stand-alone, they start with the
    // product code and carry a reference; in a strategy window they start with a slot number and
    // have no reference. The price 2000.5 is queued as 20005.
    EXPECT_EQ(Run("Out PlaceOrder(\"FUT1\", \"B\", 2000.5, 3, \"MYREF\", False)", false), "0");
    const std::vector<TOrderReqData> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Order.Price, 20005);
    EXPECT_EQ(queued[0].Order.Qty, 3);
    EXPECT_EQ(std::string(queued[0].Order.Ref, 5), "MYREF");

    // In a strategy window the order is noted in slot 7, which then belongs to strategy 1.
    EXPECT_EQ(Run("Out PlaceOrder(7, \"FUT1\", \"S\", 2001, 2, True)"), "0");
    EXPECT_EQ(FindSlot(7)->Owner, 1);
    EXPECT_EQ(FindSlot(7)->Qty, 2);
}

// A back-test replays the script bar by bar: nothing it does may reach the
// market, and StopRunning ends the replay, not the strategy.
TEST_F(ScriptApiTest, NothingReachesTheMarketWhileAReplayRuns)
{
    // The strategy record's flag is what marks a replay, so setting it is enough and no back-test
    // has to run.
    FindScriptOrder(1)->Backtesting = 1;
    const char* calls[] = {
        "PlaceOrder(7, \"FUT1\", \"B\", 2000, 1, False)",
        "DeleteOrderByNo(1)",
        "DeleteOrderByRef(\"FUT1\", \"\")",
        "DeleteAllOrder()",
        "AddCtpOrder(\"IF2501\", 3500, 1, \"B\", \"r\", 0)",
        "DeleteCtpOrderByNo(1)",
        "DeleteCtpOrderByRef(\"r\")",
        "DeleteAllCtpOrder()",
    };
    for (const char* call : calls)
        EXPECT_EQ(Run(std::string("Out ") + call), "-999999999") << call;
    // Three ways out are checked: the order queue, the strategy's slot, which still has owner -1
    // and so was not taken, and the gateway's call list.
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(FindSlot(7)->Owner, -1);
    EXPECT_TRUE(ctp.calls.empty());

    // The script ends at StopRunning, so "2" is not shown. The window's own stop is not called
    // either, or "window stops" would appear in the result.
    EXPECT_EQ(Run("Out 1\nStopRunning\nOut 2"), "1");
    EXPECT_TRUE(ReplayStopRequested(1));

    FindScriptOrder(1)->Backtesting = 0;
    EXPECT_EQ(Run("Out 1\nStopRunning\nOut 2"), "1|window stops");
}

TEST_F(ScriptApiTest, ChartFunctionsReadTheBarBeingReplayed)
{
    struct Case {
        const char* call;
        const char* live;   // on the chart's last bar
        const char* replay; // on bar 4 of a back-test
    };
    // The bar argument counts back from the current bar, which is index 9 live and index 4 in the
    // replay. Two bars back is thus close 107 or 102, and nine back is 100 live but before the
    // first bar in the replay. Sub-window 2 does not exist, and an indicator is found only in the
    // sub-window that shows it.
    const Case cases[] = {
        {"GetChartBarData(\"C\", 0)", "109", "104"},
        {"GetChartBarData(\"C\", 2)", "107", "102"},
        {"GetChartBarData(\"C\", 9)", "100", "-999999999"},
        {"GetChartBarData(\"C\", 10)", "-999999999", "-999999999"},
        {"GetChartBarData(\"X\", 0)", "-999999999", "-999999999"},
        {"GetChartSma(0, 1, 10)", "78", "73"},
        {"GetChartSma(0, 0, 7)", "-999999999", "-999999999"},
        {"GetChartSma(1, 0, 5)", "-999999999", "-999999999"},
        {"GetChartSma(2, 0, 5)", "-999999999", "-999999999"},
        {"GetChartDmi(0, 0, \"ADX\")", "29", "24"},
        {"GetChartDmi(0, 0, \"adx\")", "-999999999", "-999999999"},
        {"GetChartRsi(1, 0)", "39", "34"},
        {"GetChartRsi(0, 0)", "-999999999", "-999999999"},
        {"GetUDFData(2, 0)", "7", "7"},
        {"GetUDFData(1, 0)", "-999999999", "-999999999"},
        {"SetUDFData(1, 1, 3.5)", "3.5", "3.5"},
        {"SetUDFData(5, 0, 1)", "-999999999", "-999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("Out ") + c.call), c.live) << c.call;
    // One bar back from index 9 is index 8. The same call in the replay writes index 3 instead.
    EXPECT_EQ(chart.udf[1][8], 3.5);

    FindScriptOrder(1)->Backtesting = 1;
    FindScriptOrder(1)->CurBar = 4;
    for (const Case& c : cases)
        EXPECT_EQ(Run(std::string("Out ") + c.call), c.replay) << c.call;
    EXPECT_EQ(chart.udf[1][3], 3.5);
    // During a replay the date comes from the replayed bar, not the clock: 45658 + 4 = 45662. Bar
    // dates are whole days, so the time is 0.
    EXPECT_EQ(Run("Out GetDate() & \" \" & GetTime()"), "45662 0");

    withChart = false;
    // The replay is still on, so without a chart the date becomes the no-value and does not fall
    // back to the clock.
    EXPECT_EQ(Run("Out GetChartBarData(\"C\", 0) & \" \" & GetDate()"), "-999999999 -999999999");
    withChart = true;
    // The chart is back, so the refusal that follows comes from the missing strategy record alone.
    RemoveStrategyRecord(1);
    EXPECT_EQ(Run("Out GetChartRsi(1, 0) & \" \" & GetTradeSize()"), "-999999999 -999999999");
}

TEST_F(ScriptApiTest, TradeSizeCountsLotsWithinTheBounds)
{
    // Sizes are given in lots of 10 and checked against these bounds as quantities. 3 lots make 30
    // and are accepted; 6 lots (60) are above the maximum and 1 lot (10) is below the minimum, so
    // both leave 30 in force. The function answers the size in force, not the one asked for.
    FindScriptOrder(1)->MaxSize = 50;
    FindScriptOrder(1)->MinSize = 20;
    EXPECT_EQ(Run("Out SetTradeSize(3)"), "30");
    EXPECT_EQ(Run("Out SetTradeSize(6)"), "30");
    EXPECT_EQ(Run("Out SetTradeSize(1)"), "30");
    EXPECT_EQ(Run("Out SetTradeSize(-2)"), "30");
    EXPECT_EQ(Run("Out GetTradeSize()"), "30");
    // Five bytes include the closing zero. With a product that is not in the store there is no lot
    // size to multiply by.
    std::memcpy(FindScriptOrder(1)->ProdCode, "NONE", 5);
    EXPECT_EQ(Run("Out SetTradeSize(2)"), "-999999999");
}

TEST_F(ScriptApiTest, FuturesGatewayFunctionsPassTheirSidesAsCodes)
{
    // Buy and sell become the characters '0' and '1' in either case of letter, while an unknown
    // side such as "x" goes through unchanged. For positions, the number 1 becomes the character
    // '1' (code 49) and 7 becomes a zero character.
    EXPECT_EQ(Run("Out AddCtpOrder(\"IF2501\", 3500, 1, \"b\", \"r\", 0)\n"
                  "Out AddCtpOrder(\"IF2501\", 3500, 2, \"S\", \"r\", 1)\n"
                  "Out AddCtpOrder(\"IF2501\", 3500, 3, \"x\", \"r\", 0)\n"
                  "Out GetCtpPosInfo(\"IF2501\", 1, \"QTY\")\nOut GetCtpPosInfo(\"IF2501\", 7, \"QTY\")",
                  false),
              "1|1|1|3|3");
    EXPECT_EQ(ctp.calls,
              (std::vector<std::string>{"add IF2501 3500 1 0 r 0", "add IF2501 3500 2 1 r 1",
                                        "add IF2501 3500 3 x r 0", "pos IF2501 49 QTY", "pos IF2501 0 QTY"}));
    withCtp = false;
    EXPECT_EQ(Run("Out GetCtpPrice(\"IF2501\", \"L1\") & \" \" & DeleteAllCtpOrder()", false),
              "-999999999 -999999999");
}

TEST_F(ScriptApiTest, ValuesGoToTheOwnOrTheSharedTable)
{
    // The last argument picks the table: 0 for the window's own, 1 for the shared one. "1,000" is
    // stored as text but reads back as 0, because it does not count as a number with its comma.
    // Reading shared number 3 gives the link's fixed 12.5.
    std::string source = "ShowDataByNo 3, \"PnL\", 12.5, 0\nShowDataByNo 4, \"Qty\", \"1,000\", 0\n"
                         "ShowDataByNo 5, \"Total\", 99, 1\n"
                         "Out GetDataByNo(3, 0) & \" \" & GetDataByNo(4, 0) & \" \" & GetLabelByNo(3, 0)\n"
                         "Out GetDataByNo(3, 1) & \" \" & Len(GetLabelByNo(1, 1))";
    EXPECT_EQ(Run(source, false), "12.5 0 PnL|12.5 99");
    EXPECT_EQ(shared[5], "Total=99");
    EXPECT_EQ(GetMessageLabelByNo(&own.List(), 4), "Qty");
}

TEST_F(ScriptApiTest, DatesAndTimesComeFromTheClockAndTheLibraryParsers)
{
    qm::FakeClock clock(1735790400); // 2025-01-02 12:00:00 Hong Kong
    // Declared after the clock, so it is destroyed first and the fake clock still exists when the
    // scope ends.
    qm::ScopedClock scoped(clock);
    // Dates are day numbers with the time as a fraction: noon is 0.5 and 18:00 is 18 / 24 = 0.75.
    EXPECT_EQ(Run("Out Now()\nOut GetDate()\nOut GetTime()\nOut Text2Date(\"2025/01/02\")\nOut "
                  "Text2Time(\"18:00:00\")"),
              "45659.5|45659|0.5|45659|0.75");
}

// A strategy window whose strategy number is negative gets nothing.
TEST_F(ScriptApiTest, ANegativeStrategyNumberGetsNothing)
{
    // Empty joins as no text, so the brackets close up around nothing. A no-value would show as
    // -999999999 between them.
    EXPECT_EQ(Run("OpenLong 0, 1\nOut \"[\" & GetTradeSize() & Now() & Text2Date(\"2025/01/02\") & "
                  "GetChartRsi(0, 0) & PlaceOrder(1, \"FUT1\", \"B\", 1, 1, False) & \"]\"",
                  true, -1),
              "[]");
    // The existing strategy 1 and slot 1 must stay untouched, which shows that the calls were not
    // applied to another strategy.
    EXPECT_EQ(FindScriptOrder(1)->Action, kActionNone);
    EXPECT_EQ(FindSlot(1)->Owner, -1);
}

} // namespace
