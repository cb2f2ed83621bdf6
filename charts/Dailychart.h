// The daily chart's model: one product as a ticker line or as bars of 1, 5
// or 15 minutes or a day loaded from the chart web service, extended by
// live trades, with the six indicator functions. The window (charts/ui)
// owns one, draws what it holds and passes it the window manager's entry
// points; everything here runs on the GUI thread.
#pragma once

#include "charts/Dailybars.h"
#include "links/Clientlog.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the chart needs of the terminal.
class TDailyChartPort {
  public:
    using DoneFn = std::function<void(const std::string& body)>;
    // The HTTP client's result code (negated libcurl code).
    using ErrorFn = std::function<void(int code)>;
    virtual ~TDailyChartPort() = default;
    // Right 0 (full charts) and right 9 (second chart right).
    virtual bool HasFullChartRight() { return false; }
    virtual bool HasSecondChartRight() { return false; }
    // The chart link; empty while not known.
    virtual std::string ChartLink() { return {}; }
    // The session's web query for the account shown (time and key, no AE id, no hash).
    virtual std::string WebQuery() { return {}; }
    // Starts the GET, dropping one still running; 0 when started.
    virtual int StartHttp(const std::string& /*url*/, DoneFn /*done*/, ErrorFn /*error*/) { return -1; }
    virtual void AbortHttp() {}
    // Runs the callbacks of an ended transfer.
    virtual void DeliverHttp() {}
    virtual void SubscribeTicker(const std::string& /*code*/) {}
    virtual void ReleaseTicker(const std::string& /*code*/) {}
    // Whether the price list holds the product, with its decimals, price
    // mode (-1 none) and last trade.
    struct Product {
        int32_t decimals = 0;
        int32_t priceMode = -1;
        double lastPrice = 0;
        int32_t lastQuantity = 0;
    };
    virtual bool FindProduct(const std::string& /*code*/, Product& /*product*/) { return false; }
    // The trades the price link delivered so far (oldest first).
    virtual std::vector<TTickerData> TickerTrades() { return {}; }
    // Local midnight of today.
    virtual time_t Today() { return 0; }
};

// What the window shows of the chart.
struct TDailyChartView {
    // The series, labels and panes changed: draw them again.
    std::function<void()> refresh{};
    std::function<void(const std::string&)> caption{};
    // New bars were loaded: a zoom of the old ones is undone.
    std::function<void()> undoZoom{};
    // A recalculation of the functions failed: the program cannot go on.
    std::function<void(const std::string&)> fatal{};
};

// One point of the ticker line.
struct TDailyTickerPoint {
    double x = 0;
    double price = 0;
    double quantity = 0;
    int32_t colour = 0;
    int32_t time = 0;
};

class TDailyChart {
  public:
    TDailyChart(std::unique_ptr<TDailyChartPort> port, TDailyChartView view);
    ~TDailyChart();
    TDailyChart(const TDailyChart&) = delete;
    TDailyChart& operator=(const TDailyChart&) = delete;

    // Entry points of the window manager.
    void SetDataSet(int32_t dataSet);
    void SetProduct(const std::string& code);
    void ShowProduct(const std::string& code);
    void AddTicker(const TTickerData& ticker);
    // Takes an ended download, then the guarded poll steps: pending trades, first load.
    void Poll();
    void Reload() { LoadProduct(product_); }

    // The "Select Product" box's result: the lock and the product.
    void SelectProduct(const std::string& code, bool lock);
    // Period buttons and menu; ignored while a query is pending.
    void SetPeriodKind(int32_t kind);
    // After the settings changed: the functions again, then a repaint.
    void ApplyAndRefresh();
    // The settings read from a desktop take effect and their product loads.
    void TakeLoadedSettings(const std::string& product, bool locked, int32_t periodKind, int32_t dataSet);

    TDailySettings& Settings() { return settings_; }
    const TDailySettings& Settings() const { return settings_; }
    const std::string& Product() const { return product_; }
    bool LockId() const { return lockId_; }
    int32_t DataSet() const { return dataSet_; }
    int32_t PeriodKind() const { return periodKind_; }
    const TDailyPeriod& Period() const { return period_; }
    bool QueryPending() const { return queryPending_; }
    bool ShowTicker() const { return showTicker_; }
    bool ShowCandle() const { return showCandle_; }
    void SetShowCandle(bool on) { showCandle_ = on; }
    const std::vector<TDailyBarData>& Bars() const { return bars_; }
    const TDailyFunctions& Functions() const { return functions_; }
    const std::deque<TDailyTickerPoint>& TickerPoints() const { return tickerPoints_; }
    // The bottom axis's labels (x, text).
    const std::vector<std::pair<double, std::string>>& BottomLabels() const { return bottomLabels_; }
    // The last trade's label on the last-price axis; empty when none.
    const std::string& LastPriceLabel() const { return lastPriceLabel_; }
    double LastPrice() const { return lastPrice_; }
    // "Loading..." or the cursor readout.
    const std::string& Annotation() const { return annotation_; }
    TDailyPanes Panes() const;
    size_t PendingTicks() const { return ticks_.size() - ticksDone_; }
    const std::string& LastAddress() const { return address_; }

    // The readout of the point at x (bars, or the ticker line).
    void ShowCursorValues(double x);
    // The language's texts the model writes: "Loading...", "(Volatility)",
    // the period captions and the readout's names.
    struct Texts {
        std::string loading = "Loading...";
        std::string volatility = "(Volatility)";
        std::string periods[5] = {"Ticker Chart", "1 Minute Chart", "5 Minutes Chart", "15 Minutes Chart",
                                  "Daily Chart"};
        std::string time = "Time", open = "Open", high = "High", low = "Low", last = "Last", price = "Price",
                    volume = "Volume";
    };
    void SetTexts(Texts texts);
    std::string PeriodCaption() const;
    std::string Caption() const;
    // The saved records' lines: bars, or the window's trades in the ticker kind.
    std::vector<std::string>
    RecordLines(const std::function<std::string(const TTickerData&)>& tickerLine) const;
    const std::deque<TTickerData>& Ticks() const { return ticks_; }

  private:
    bool ChartRight() const;
    void SetPeriodParams();
    void LoadProduct(const std::string& code);
    void StartBarQuery();
    int32_t QueryChartData(int32_t seconds, int32_t fromTime, int32_t toTime);
    void OnQueryDone(const std::string& body);
    void OnQueryError(int code);
    void ShowBars();
    void LoadTickerChart();
    void AddTickerPoint(int32_t time, double price, double quantity, int32_t tickerType);
    void ProcessTicks();
    void ProcessTick(const TTickerData& tick);
    void ShowLastPrice(double price, int32_t quantity);
    void RecalcFunctions();
    void UpdateCaption();
    void Refresh();

    std::unique_ptr<TDailyChartPort> port_;
    TDailyChartView view_;
    Texts texts_;
    TDailySettings settings_;
    std::string product_;
    bool lockId_ = false;
    int32_t periodKind_ = kDailyPeriodMinute;
    TDailyPeriod period_{};
    int32_t dataSet_ = kDailyIntraday;
    bool showTicker_ = false;
    bool showCandle_ = false;
    bool queryPending_ = false;
    bool firstShown_ = false;
    int32_t decimals_ = 0;
    std::vector<TDailyBarData> bars_;
    TDailyFunctions functions_;
    std::deque<TTickerData> ticks_;
    size_t ticksDone_ = 0;
    std::deque<TDailyTickerPoint> tickerPoints_;
    int32_t tickerIndex_ = 0;
    std::vector<std::pair<double, std::string>> bottomLabels_;
    std::string lastPriceLabel_;
    double lastPrice_ = 0;
    std::string annotation_;
    std::string address_;
};
