// The chart controller: loads a product's bars at an interval from the chart
// data service through a state machine that the window polls, keeps the
// chart live with the product's trades, and forwards view commands to its
// drawing model. It reaches the rest of the terminal only through its port
// and calls its window back only through the closures the window sets.
#pragma once

#include "base/os/Dynlib.h"
#include "charts/Chartanswer.h"
#include "charts/Chartorders.h"
#include "charts/Newvqchartgraph.h"
#include "charts/Userdll.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Steps of a chart load: the request, the waits for the product to be known
// and enabled, the download, and its end.
enum class ChartLoadState : int32_t {
    Idle = 0,
    Requested = 1,
    WaitProduct = 2,
    WaitEnabled = 3,
    Downloading = 4,
    Received = 5,
    Done = 6,
    Failed = 7,
};

// The bar download of the current load.
enum class ChartDownloadState : int32_t { Idle = 0, Downloading = 1, Done = 2, Failed = 3 };

// Menus of a right click: none (no price chart, or an order detail
// selected), the chart's style menu, or the selected object's menu.
enum : int32_t { kPopupNone = 0, kPopupStyle = 1, kPopupProperty = 2 };

// One of the user's done trades, as the chart marks it.
struct TChartDoneTrade {
    time_t time = 0; // seconds since 1970
    std::string code;
    char side = 0; // 'B' buy
    int32_t quantity = 0;
};

// What the controller needs of the terminal; the program's port speaks to
// the product list, the price subscriptions and the HTTP worker, tests give
// their own.
class TChartPort {
  public:
    using DoneFn = std::function<void(const std::string& body)>;
    using ErrorFn = std::function<void()>;

    virtual ~TChartPort() = default;
    // Base address of the chart data service; empty while not known.
    virtual std::string ChartDataUrl() = 0;
    // The address with the shared signed web query of the logged-in user.
    virtual std::string SignQuery(const std::string& url) = 0;
    virtual bool IsProductKnown(const std::string& code) = 0;
    virtual bool IsProductEnabled(const std::string& code) = 0;
    // Decimals, base tick and price mode (-1 none); false for an unknown code.
    virtual bool ProductInfo(const std::string& code, int32_t& decimals, int32_t& tick,
                             int32_t& priceMode) = 0;
    virtual void Subscribe(const std::string& code) = 0;
    virtual void Release(const std::string& code) = 0;
    // Starts a download, aborting the one running; 0 or -1. The answer comes
    // through `done` or `error` from DeliverHttp, on the polling thread.
    virtual int StartHttp(const std::string& url, DoneFn done, ErrorFn error) = 0;
    virtual void AbortHttp() = 0;
    virtual void DeliverHttp() = 0;
    virtual void QueuePopup(const std::string& text, const std::string& title) = 0;
    // The message of a failed load of `code`.
    virtual void LoadFailedNotice(const std::string& /*code*/, const std::string& text,
                                  const std::string& title)
    {
        QueuePopup(text, title);
    }
    virtual int64_t NowMs() = 0;
    // Hands a price picked on the chart to the open order-entry windows.
    virtual void SendPriceToOrderWindows(const std::string& /*code*/, int32_t /*scaledPrice*/) {}
    // The business date (yyyymmdd; 0 while unknown).
    virtual int32_t BusinessDate() { return 0; }
    // The user's done trades in their list's order; `DoneTradesChanged`
    // reports (without clearing) a change since the data-change poll last
    // cleared the list's flags.
    virtual int32_t DoneTradeCount() { return 0; }
    virtual bool DoneTradesChanged() { return false; }
    virtual bool DoneTrade(int32_t /*index*/, TChartDoneTrade& /*trade*/) { return false; }
    // The product's trades of the local ticker list, oldest first.
    virtual std::vector<TChartTick> Ticks(const std::string& /*code*/) { return {}; }
};

class TNewVQChart {
  public:
    TNewVQChart(std::unique_ptr<TChartPort> port, int32_t capacity = 20000);
    ~TNewVQChart();
    TNewVQChart(const TNewVQChart&) = delete;
    TNewVQChart& operator=(const TNewVQChart&) = delete;

    int Init();
    // One step of the load; the window's poll timer calls it.
    void Poll();
    // -1 while a request waits to be picked up, for an empty code, or for the
    // product on screen unless forced.
    int LoadProduct(const std::string& code, bool force, bool saveZoom);
    int Reload();
    int SetInterval(int32_t interval, bool timeSharing, bool force);
    void SetIntervalValue(int32_t interval);
    bool IsDownloading() const { return DownloadState == ChartDownloadState::Downloading; }
    void Close();

    // A trade of the product (prices already in units): merged into the bars.
    void AddTicker(time_t time, const std::string& code, double open, double high, double low, double price,
                   int32_t quantity, int32_t tickerType);
    // The chart writes no auto-save file: accepted and ignored.
    void SetAutoSaveData(bool /*on*/, const std::string& /*path*/, int32_t /*format*/) {}
    // The chart shows a copy of the bars (as many as it holds) from their
    // end, with its price chart and indicators made again over them.
    void SetBars(const fmBars& bars);

    // Marks of the user's done trades on the price chart, from the window's poll.
    void PollTradeLog();
    // The business day's first bar, or the bar of the last trade mark when later.
    int32_t FindTodayStartBar() const;
    void ResetTradeLogPos();
    // With `all` the trade marks and the scan start again; order lines drawn
    // by the buy and sell buttons go, the base chart scaling automatically.
    void ResetMarkers(bool all);
    // Trade marks (side 1 buy, 2 sell) and candle marks of the price sub-window.
    void AddTradeMark(int32_t bar, int32_t side, int32_t quantity);
    int32_t GetTradeMarkCount() const;
    int RemoveAllTradeMarks();
    void AddCandleMark(double bar);
    int32_t GetCandleMarkCount() const;
    // Moves candle mark `index` of the sub-window; -1 when it has no candle marks.
    int SetCandleMarkBar(int32_t subwin, int32_t index, double bar);
    int RemoveAllCandleMarks();
    // Shows a found bar: the first candle mark moves there (one is added when
    // there is none) and the view scrolls to put the bar in its middle.
    void SignCandle(int32_t bar);
    int RemoveAllOrderDetails();

    // Chart orders, through the order port the program gives the chart
    // (until then its orders are refused).
    void SetOrderPort(std::unique_ptr<TChartOrderPort> port) { orders_ = std::move(port); }
    // An order change of the current account for the chart's product (1
    // inserted, 2 updated, 3 removed), passed to the chart-order lines.
    void UpdateChartOrder(int32_t change, int32_t orderNo, const std::string& reference, int32_t status,
                          int32_t qty);
    // Draws one order of the sent-order list as the order detail; nothing
    // without a product, an account or that order.
    void AddOrderLine(int32_t orderNo);
    // 0 and the copy of an order this terminal sent, else the list's error.
    int FindOrder(int32_t orderNo, TAccOrder& order);
    // The buy and sell buttons on or off; switched on they start without
    // order lines.
    void ShowBuySell(bool on);

    // User indicator plug-ins, one at a time. A run loads the library the
    // user picked (freeing the one before, whose charts stay), asks it for
    // its layout, runs it over the bars and adds its trade-signal chart to
    // the price sub-window and one line per output; a run again adds
    // another set. -1 with nothing added and no message when the file is
    // missing, does not load, lacks one of its three exports or answers a
    // layout the chart cannot hold; such a library is not kept. -2 when the
    // library or its folder may be changed by someone else than the user
    // (UserDllRefusal says why): it is not loaded, and the one before stays.
    int RunUserDll(const std::string& path);
    // Runs the loaded plug-in again and puts its values into the charts
    // of the last trade-signal record and of every output record; -1
    // without a plug-in.
    int RerunUserDll();
    int LoadUserDll(const std::string& path);
    int CallUserDllInit();
    // Runs "Start" over the bars into the blocks; -1 without it.
    int CallUserDllStart();
    bool HasUserDll() const { return UserDll.IsOpen(); }
    // The index of the trade-signal chart added last; -1 when none.
    int32_t GetLastAddedChart() const { return Graph->GetLastAddedChart(); }
    int32_t GetSubwinCount() const { return Graph->SubwinCount(); }

    // View.
    void Resize(int32_t width, int32_t height);
    void Paint(qm::DrawSurface* dc) { Graph->Paint(dc); }
    void ZoomIn();
    void ZoomOut();
    void ScrollTo(int32_t lastBar);
    void ToggleCrossHair();
    bool CrossHairShown() const { return Graph->CrossHair(); }
    // The cross-hair moved by key (0 right, 1 left, 2 up, 3 down) and
    // painted there; 0, or -1 when it cannot move.
    int MoveCrossHair(int32_t direction);
    // The picture's pointer events, with the surface the picture was
    // painted on.
    void OnMouseDown(qm::DrawSurface* dc, int32_t x, int32_t y);
    void OnMouseMove(qm::DrawSurface* dc, int32_t x, int32_t y);
    void OnMouseUp(bool leftButton);
    void OnImageDblClick();
    // The menu a right click on the picture opens, after OnMouseDown chose
    // what is selected.
    int32_t PopupMenuFor() const;
    void RemoveSubwin(int32_t subwin);
    // 1 when a volume chart shows, else 0.
    int HasVolumeChart() const;
    // Takes the sub-windows of the volume charts away, or adds a volume
    // chart in a new sub-window when none shows and one more fits.
    void ToggleVolumeChart();
    void ResetCharts(bool withIndicators);
    // The style of one chart (3 candles, 2 bars, 5 line); the price chart
    // keeps it as its own outside the time-sharing and tick charts.
    void SetChartStyle(int32_t subwin, int32_t chart, int32_t style);
    // The indicators' caption size: 1 small, 2 median, 3 big.
    void SetIndTextSize(int32_t size);
    void ShowTickLine(bool on);
    void SetLastPriceLineStyle(int32_t color, int32_t penStyle, int32_t width);
    int GetLastPriceLineStyle(int32_t& color, int32_t& width, int32_t& penStyle)
    {
        return Graph->GetTickLineStyle(color, width, penStyle);
    }
    // The speed buttons' indicators with their built-in parameters; -1 with
    // five sub-windows or no price chart. The main chart (id 1) opens its
    // settings instead.
    int ReplaceIndicator(int32_t id);

    // Opens the settings of an indicator (add with `isNew`, else its lines
    // in the selected sub-window; `priceField` preselects a moving
    // average's price) or of a drawn object of that kind, and refreshes
    // after OK. The dialog's result (1 OK), or 0 when nothing was opened:
    // no price chart or settings dialog yet, an id without settings, or an
    // indicator to change that is not selected.
    int ChartCommand(int32_t id, bool isNew, int32_t priceField);
    // Saves the chart's picture as PNG under the path with its extension
    // replaced by ".png"; 0, or -1 when it could not be written.
    int SaveBitmap(const std::string& path);
    // Writes the bars in export format 1 (text) or 2 (CSV); 0, or a
    // negative status with `error` set.
    int SaveBarData(const std::string& path, int32_t format, std::string& error)
    {
        return Graph->ExportBars(path, format, error);
    }
    int32_t CountSelectedIndicator() const { return Graph->CountSelectedIndicator(); }
    // Without `clear` the day lines are switched on or off for good; with it
    // they are only taken off the screen, and the next load shows them again
    // when they are on.
    void ToggleDayLine(bool clear);
    void ToggleLabel();
    void ToggleLastPriceLine() { ShowTickLine(!Graph->ShowTickLine); }
    // 1 filled, -1 hollow, 0 toggles.
    void SetHollowBar(int32_t mode);
    // The value axis on the left (1), the right (2) or both sides (3).
    void SetScalePosition(int32_t position);
    // Scroll bar (min, max, page, position) as the window shows it.
    struct ScrollRange {
        int32_t minimum = 0, maximum = 0, page = 0, position = 0;
        bool valid = false;
    };
    ScrollRange ScrollBarRange() const;

    // Drawing tools and the removal of drawn objects; the last-price line
    // comes back after EraseAll.
    void SetDrawMode(int32_t mode) { Graph->SetDrawMode(mode); }
    int EraseSelected();
    void EraseAll();

    // The chart's settings below `section`: the model's, the unique code and
    // the day lines. A load replaces what the chart shows; with bars on
    // screen the restored charts and objects appear at once, else with the
    // next load.
    void SaveSettings(TRegIniFile& ini, const std::string& section);
    void LoadSettings(const TRegIniFile& ini, const std::string& section);

    int SaveZoom();
    int32_t GetSavedZoom(int32_t interval) const;

    std::unique_ptr<TNewVQChartGraph> Graph;
    int32_t Interval = 60;
    int32_t ReqInterval = 0;
    bool TimeSharing = false;
    bool ClassicStyle = false;
    bool TickChart = false;
    ChartDownloadState DownloadState = ChartDownloadState::Idle;
    ChartLoadState LoadState = ChartLoadState::Idle;
    int32_t PriceStep = 1;
    int32_t Decimals = 0;
    int32_t MAPriceType = 3;
    std::string ProdCode;
    std::string ReqProdCode;
    std::string LastReqProdCode;
    bool ShowDayLine = true;
    // When this chart was made; kept with its settings.
    int32_t UniqueCode = 0;
    // The chart windows show UniqueCode in their caption.
    bool ShowUniqueNo = false;
    bool FirstLoad = true;
    // A short text for the window's status panel ("Loading...", empty).
    std::string StatusText;
    bool AutoSaveData = false;
    int32_t OrderLinesShown = 0;
    // The next done trade to look at, and the bar of the last trade mark (0 none).
    int32_t TradeLogPos = 0;
    int32_t LastTradeMarkBar = 0;

    // The plug-in: its library, the path of the last run and its answers
    // to "Init".
    qm::os::Dynlib UserDll;
    std::string UserDllPath;
    // Why the last library asked for was refused; empty once one loaded.
    std::string UserDllRefusal;
    TUserDllInit DllInit = nullptr;
    TUserDllStart DllStart = nullptr;
    TUserDllUninit DllUninit = nullptr;
    int32_t DllInputCount = 0;
    int32_t DllOutputCount = 0;
    std::array<int32_t, kUserDllOutputs> DllOutputSubwin{};
    std::array<int32_t, kUserDllOutputs> DllOutputColor{};
    std::array<int32_t, kUserDllSignalColors> DllSignalColor{};

    std::function<void(bool full)> OnRefresh;
    std::function<void()> OnProductLoaded;
    std::function<void(int32_t interval)> OnIntervalLoaded;
    // A live trade merged into the bars: 1 when it started bar `bar`, 0 when
    // it changed it.
    std::function<void(int32_t rowsToAdd, int32_t bar)> OnGraphNotify;
    // The settings dialogs of the window holding the chart; each answers 1
    // after OK. While the indicator dialog is unset no command opens one.
    std::function<int(int32_t id, bool isNew, int32_t priceField)> OnExecuteIndicator;
    std::function<int(int32_t kind)> OnExecuteObject;
    std::function<int()> OnLastPriceLineSettings;
    // Saves the picture as PNG at the path; false when it cannot.
    std::function<bool(const std::string& path)> OnSavePicture;
    std::function<void(bool selected)> OnSelectionChanged;
    // A mouse-up on the chart in the select mode.
    std::function<void()> OnSelectDone;
    // The end of a mouse-down on the chart that the chart handled.
    std::function<void()> OnMouseDownDone;

  private:
    // The graph's chart-order requests, turned into order requests with the
    // line's or the detail's reference.
    void AddChartOrder(char side, double price, int32_t qty, int32_t lineNo);
    int32_t DeleteChartOrder(int32_t orderNo, int32_t lineNo);
    int32_t ChangeOrderPrice(int32_t orderNo, int32_t detailNo, double price);
    void ActivateChartOrder(int32_t orderNo, int32_t lineNo);
    // The change dialog of the taken line's order; the line moves to the
    // order's price.
    void ChangeTakenOrder();
    int StartLoad(const std::string& code, int32_t interval);
    // The interval a new load asks for: that of the load under way, chosen
    // after the chart on screen, else the chart's own.
    int32_t NextLoadInterval() const;
    // A tick chart straight from the local ticker list, when it holds
    // enough of the product's trades.
    void LoadFromTickerList(const std::string& code, const std::vector<TChartTick>& ticks);
    int SendQuery();
    void OnHttpDone(uint64_t generation, bool tick, const std::string& body);
    void OnHttpError(uint64_t generation, bool tick);
    void LoadProductInfo(const std::string& code);
    void ApplyBarSpacing();
    int ApplyLoadedProduct();
    void LoadFailed();
    void ReleaseRequest();
    void Refresh(bool full);
    void Arm(int32_t seconds);
    bool Due() const;

    void FreeUserDll();

    // The blocks handed to "Start", made with the first plug-in.
    std::unique_ptr<TUserDllBlocks> dllBlocks_;
    std::unique_ptr<TChartPort> port_;
    std::unique_ptr<TChartOrderPort> orders_;
    int64_t dueMs_ = -1;
    // The request in flight: answers of any other are dropped.
    uint64_t generation_ = 0;
    // The requested product holds a subscription that a failure must release.
    bool reqSubscribed_ = false;
};

// The path the picture is saved at: the chosen one with a ".png" extension.
std::string PicturePath(const std::string& path);
// Bar spacing slot of an interval; -1 when it has none.
int32_t ZoomSlotOf(int32_t interval, bool timeSharing);
