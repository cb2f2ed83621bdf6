// The classic chart window's model: one product's bars loaded from the
// chart data service and extended by live trades, painted with up to five
// sub-windows of indicators through the technical-analysis graph. The
// window (charts/ui) owns one and passes it its events; everything here runs
// on the GUI thread.
#pragma once

#include "charts/Classicanswer.h"
#include "charts/Classicindicators.h"
#include "charts/Classiclive.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ta/Drawsurface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the chart needs of the terminal.
class TClassicChartPort {
  public:
    using DoneFn = std::function<void(const std::string& body)>;
    using ErrorFn = std::function<void()>;
    virtual ~TClassicChartPort() = default;
    // The chart data service's base address; empty while not known.
    virtual std::string ChartLink() { return {}; }
    // The session's values of the query (all but the link, product and times).
    virtual TClassicQuery SessionQuery() { return {}; }
    // Starts the GET, dropping one still running; 0 when started.
    virtual int StartHttp(const std::string& /*url*/, DoneFn /*done*/, ErrorFn /*error*/) { return -1; }
    virtual void AbortHttp() {}
    // Runs the callbacks of an ended transfer.
    virtual void DeliverHttp() {}
    virtual void SubscribePrice(const std::string& /*code*/) {}
    virtual void ReleasePrice(const std::string& /*code*/) {}
    virtual void SubscribeTicker(const std::string& /*code*/) {}
    virtual void ReleaseTicker(const std::string& /*code*/) {}
    virtual bool ProductKnown(const std::string& /*code*/) { return false; }
    virtual bool TradeClassKnown(const std::string& /*code*/) { return false; }
    // Decimals, price step and name of a product the store holds.
    virtual bool ProductInfo(const std::string& /*code*/, int32_t& /*decimals*/, int32_t& /*tick*/,
                             std::string& /*name*/)
    {
        return false;
    }
};

// What the window shows of the chart.
struct TClassicChartView {
    std::function<void()> repaint{};
    std::function<void(const std::string&)> caption{};
    std::function<void(const std::string&)> productBox{};
    std::function<void(int32_t page, int32_t minimum, int32_t maximum, int32_t position)> scrollRange{};
    // The period shown changed (menus' check marks, tick-mode pages).
    std::function<void()> periodShown{};
    // The bars or the indicators' values changed (a rebuild, a live trade).
    std::function<void()> valuesChanged{};
    // A load's bars are shown: the record page starts over.
    std::function<void()> barsLoaded{};
    // A live trade changed the last bar (`rows` 0) or added bar `bar` (1).
    std::function<void(int32_t rows, int32_t bar)> barTraded{};
};

// Load states.
constexpr int32_t kClassicLoadFailed = -1;
constexpr int32_t kClassicLoadIdle = 0;
constexpr int32_t kClassicLoadRead = 1;
constexpr int32_t kClassicLoadNoLink = 2;

// Live trade types the chart takes: normal trades and auctions.
constexpr int32_t kClassicTradeNormal = 1;
constexpr int32_t kClassicTradeAuction = 20;

class TClassicChart {
  public:
    TClassicChart(std::unique_ptr<TClassicChartPort> port, TClassicChartView view);
    ~TClassicChart();
    TClassicChart(const TClassicChart&) = delete;
    TClassicChart& operator=(const TClassicChart&) = delete;

    TClassicChartData& Data() { return data_; }
    const TClassicChartData& Data() const { return data_; }
    const TClassicSettings& Settings() const { return data_.settings; }
    TClassicSettings& Settings() { return data_.settings; }

    // Copies the settings into the graph.
    void ApplyChartSettings();

    // Product hand-over: ignored while locked; FollowProduct also while bound
    // to a strategy; SetProduct takes it regardless.
    void ShowProduct(const std::string& code);
    void FollowProduct(const std::string& code);
    void SetProduct(const std::string& code);
    // The product box's Enter: the text as a product code, followed once the
    // user agrees to lose the drawings of a built chart.
    void EnterProduct(const std::string& text);
    // Every data-change poll: a product asked for before the store knew it.
    void CheckPendingProduct();
    // At close: the product's subscriptions go.
    void ReleaseProduct();
    // After the settings were read from a desktop: the graph takes them and
    // their product loads.
    void TakeLoadedSettings();

    // Starts a load of the period (0 ticks); a load still running is dropped.
    void LoadPeriod(int32_t period);
    // The period menus: a change of period, after the drawings question.
    void ChangePeriodTo(int32_t period, TextId question = txt::ChangeRemovesLines);
    // Reloads the period shown (also when the chart link becomes known),
    // or the one being loaded, so that a period change in flight stands.
    void ChangePeriod();
    // Takes an ended download at the owner's poll.
    void Poll();
    // One trade of the ticker feed.
    void AddTicker(time_t time, const std::string& code, double price, int32_t quantity, int32_t tickerType);

    // Adds an indicator of the kind, with its sub-window's parameters, to
    // the sub-window (added when it is the next one), appending its charts'
    // kinds to the chart list. False when the chart is not ready, the
    // sub-window already shows the kind or has no room for it.
    bool AddIndicator(int32_t kind, int32_t subwin);
    // Where the indicator menu puts a kind: the averages, the bands and the
    // SAR over the prices, every other kind in the first empty sub-window
    // (the last one when all are taken).
    int32_t SubwinForKind(int32_t kind) const;
    // The last chart of the sub-window shows values with the product's
    // decimals and price step.
    void SetLastChartPrecision(int32_t subwin);

    void ZoomIn();
    void ZoomOut();
    void Scroll(int32_t position);
    void Resize(int32_t width, int32_t height);
    // The whole picture: graph, bar text and legends.
    void Paint(qm::DrawSurface& surface);

    std::string Caption() const;
    // Date, open, high, low and close of a bar at the top of sub-window 0.
    std::vector<std::string> BarTexts(int32_t index) const;
    std::string DataBoxText(int32_t index) const;
    // Applies the scale space percentage to the price chart's scale.
    void ApplyScaleSpace();

    int32_t LoadState() const { return loadState_; }
    bool Loading() const { return loading_; }
    bool ChartReady() const { return chartReady_; }
    bool ChartBuilt() const { return chartBuilt_; }
    int32_t BarCount() const { return data_.bars.size; }
    const std::string& PendingProduct() const { return pendingProduct_; }
    const TClassicLiveState& Live() const { return live_; }
    bool LockId = false;
    int32_t StrategyId = -1;
    std::string StrategyName;
    double HighLowSpace = 0;
    bool CrossHair = false;
    bool NewTrade = false;
    bool NewBar = false;
    int32_t LastTradeQty = 0;

  private:
    // The period a reload asks for: the one on its way while a load runs.
    int32_t PeriodToLoad() const;
    void Create();
    int32_t RequestChartData(const std::string& code, int32_t period, int32_t fromTime, int32_t toTime);
    void AnswerDone(const std::string& body);
    void AnswerFailed();
    void RebuildChart();
    void MakePriceCharts();
    void ChangeProduct(const std::string& code);
    void SwitchProduct(const std::string& code);
    void ShowLastPrice();
    void FollowLastBar();
    void SetScrollRange();
    void ValuesChanged() const;
    bool ConfirmDrawingsLoss(const char* question) const;
    void Repaint() const;

    TClassicChartData data_;
    std::unique_ptr<TClassicChartPort> port_;
    TClassicChartView view_;
    TClassicLiveState live_;
    int32_t loadState_ = kClassicLoadIdle;
    bool loading_ = false;
    bool chartBuilt_ = false;
    bool chartReady_ = false;
    int32_t requestedPeriod_ = 60;
    int32_t priceTick_ = 1;
    std::string pendingProduct_;
    bool insecureLinkLogged_ = false;
    // Told apart so that the answer of a dropped load is never read.
    uint64_t loadNumber_ = 0;
};
