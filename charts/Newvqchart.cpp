/*
 * Runs one chart: loads a product's bars, adds live trades to them, and passes view and drawing
 * commands to the graph. StartLoad records a request and repeated Poll calls carry it on:
 * subscribe, wait for the product, send the query, then show what the HTTP callbacks read. A tick
 * chart with enough local trades skips this and is shown at once. ReqProdCode and ReqInterval
 * describe the load, ProdCode and Interval the chart on screen; the subscription passes from the
 * first pair to the second when the load succeeds.
 */
#include "charts/Newvqchart.h"

#include "base/registry/Reginifile.h"
#include "charts/Chartanswer.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

constexpr int32_t kProductWaitSeconds = 20;
constexpr int32_t kEnableWaitSeconds = 10;
constexpr int32_t kDownloadWaitSeconds = 50;
// A tick chart is built from the local ticker list when it holds more of the
// product's trades than this.
constexpr size_t kEnoughTickers = 99;
constexpr int32_t kTickQueryCount = 100;

// Local midnight of yesterday.
int64_t YesterdayMidnight()
{
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // A negative value makes mktime work out whether daylight saving time applies at midnight,
    // which may differ from the present moment.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local)) - 86400;
}

} // namespace

// Maps an interval to its place in the saved bar widths: 0 to 7 in the order of the list, 8 for
// the one-minute time-sharing chart and 9 for ticks. So 300 gives 3, while 120 has no slot and
// gives -1, which callers must test before indexing.
int32_t ZoomSlotOf(int32_t interval, bool timeSharing)
{
    if (interval == 60 && timeSharing)
        return 8;
    const int32_t intervals[] = {5, 30, 60, 300, 600, 900, 1800, 3600};
    for (int32_t i = 0; i < 8; ++i)
        if (intervals[i] == interval)
            return i;
    return interval == 1 ? 9 : -1;
}

TNewVQChart::TNewVQChart(std::unique_ptr<TChartPort> port, int32_t capacity)
    : Graph(std::make_unique<TNewVQChartGraph>(capacity)), port_(std::move(port)),
      orders_(std::make_unique<TChartOrderPort>())
{
    UniqueCode = static_cast<int32_t>(std::time(nullptr));
}

// The handlers are emptied before the abort, so that nothing it sets off can call into an owner
// that may itself be going away.
TNewVQChart::~TNewVQChart()
{
    OnRefresh = nullptr;
    OnProductLoaded = nullptr;
    OnIntervalLoaded = nullptr;
    if (port_)
        port_->AbortHttp();
}

// Puts the chart back to an empty one-minute state and routes the graph's order events to this
// object. The lambdas hold this, so the chart must stay at its address afterwards. OnRefresh and
// OnIntervalLoaded are dropped here, which means an owner has to set them after Init.
int TNewVQChart::Init()
{
    MAPriceType = 3;
    OnRefresh = nullptr;
    OnIntervalLoaded = nullptr;
    DownloadState = ChartDownloadState::Idle;
    Graph->Init();
    Graph->MAPriceType = MAPriceType;
    Graph->OnAddChartOrder = [this](char side, double price, int32_t qty, int32_t lineNo) {
        AddChartOrder(side, price, qty, lineNo);
    };
    Graph->OnDeleteChartOrder = [this](int32_t orderNo, int32_t lineNo) {
        return DeleteChartOrder(orderNo, lineNo);
    };
    Graph->OnChangeOrderPrice = [this](int32_t orderNo, int32_t detailNo, double price) {
        return ChangeOrderPrice(orderNo, detailNo, price);
    };
    Graph->OnActivateChartOrder = [this](int32_t orderNo, int32_t lineNo) {
        ActivateChartOrder(orderNo, lineNo);
    };
    Graph->OnOrderLineNotify = [this](int32_t orderNo) { AddOrderLine(orderNo); };
    Graph->OnOrderLinePlaced = [this] { orders_->ShowOrderChangeForm(); };
    LoadState = ChartLoadState::Idle;
    Interval = 60;
    Graph->Interval = 60;
    ProdCode.clear();
    ReqProdCode.clear();
    LastReqProdCode.clear();
    TimeSharing = TickChart = ClassicStyle = ShowUniqueNo = false;
    FirstLoad = true;
    StatusText.clear();
    return 0;
}

// The LL suffix makes the multiplication 64-bit. Each call replaces the previous deadline, so one
// timer serves every waiting state in turn.
void TNewVQChart::Arm(int32_t seconds)
{
    dueMs_ = port_->NowMs() + seconds * 1000LL;
}

// A negative dueMs_ means no deadline is running. Armed for 10 seconds at 5000 ms, it is due from
// 15000 ms on.
bool TNewVQChart::Due() const
{
    return dueMs_ >= 0 && port_->NowMs() >= dueMs_;
}

void TNewVQChart::Refresh(bool full)
{
    if (OnRefresh)
        OnRefresh(full);
}

// Gives back only the subscription taken for a load. The flag makes a second call harmless, and
// ApplyLoadedProduct clears it when the subscription passes to the product on screen.
void TNewVQChart::ReleaseRequest()
{
    if (reqSubscribed_ && !ReqProdCode.empty())
        port_->Release(ReqProdCode);
    reqSubscribed_ = false;
}

// Begins a load without waiting for it. Bad arguments are refused before anything is touched, so a
// load already under way then continues.
int TNewVQChart::StartLoad(const std::string& code, int32_t interval)
{
    if (code.empty() || interval < 0)
        return -1;
    // A load under way is superseded: its download is dropped and the
    // subscription it took is given back.
    if (LoadState >= ChartLoadState::WaitProduct && LoadState <= ChartLoadState::Downloading) {
        port_->AbortHttp();
        ReleaseRequest();
        if (DownloadState == ChartDownloadState::Downloading)
            DownloadState = ChartDownloadState::Idle;
    }
    // Callbacks of the earlier request carry the old number and are ignored from here on, even if
    // they still arrive after the abort.
    ++generation_;
    Graph->BaseChartAdded = false;
    ReqProdCode = code.substr(0, 15);
    LastReqProdCode = ReqProdCode;
    ReqInterval = interval;
    Graph->Interval = interval;
    // With 100 or more local trades the tick chart is built and shown inside this call, with no
    // query. With fewer, the load goes through Poll like the others.
    if (interval == 1) {
        const std::vector<TChartTick> ticks = port_->Ticks(ReqProdCode);
        if (ticks.size() > kEnoughTickers) {
            Interval = 1;
            LoadFromTickerList(ReqProdCode, ticks);
            return 0;
        }
    }
    LoadState = ChartLoadState::Requested;
    return 0;
}

// The subscription is taken first because ApplyLoadedProduct hands it to the product on screen and
// releases the one held for the previous product.
void TNewVQChart::LoadFromTickerList(const std::string& code, const std::vector<TChartTick>& ticks)
{
    port_->Subscribe(code);
    reqSubscribed_ = true;
    ReadTickerList(ticks, *Graph);
    ApplyLoadedProduct();
    LoadProductInfo(code);
    ResetMarkers(false);
    FirstLoad = false;
}

// Refuses while a request is waiting for its first Poll, and refuses the product already on
// screen, whatever its letter case, unless forced. The zoom is saved before StartLoad, which can
// already change Interval for a tick chart.
int TNewVQChart::LoadProduct(const std::string& code, bool force, bool saveZoom)
{
    if (LoadState == ChartLoadState::Requested || code.empty())
        return -1;
    if (!force && strcasecmp(code.c_str(), ProdCode.c_str()) == 0 && Graph->BaseChartAdded)
        return -1;
    if (saveZoom)
        SaveZoom();
    const int rc = StartLoad(code, NextLoadInterval());
    ResetMarkers(true);
    return rc;
}

int TNewVQChart::Reload()
{
    SaveZoom();
    return StartLoad(ProdCode, NextLoadInterval());
}

// During a load the interval last asked for counts, not the one still on screen. If the chart
// shows 60, the user picks 300 and then another product before the answer comes, the new product
// loads with 300.
int32_t TNewVQChart::NextLoadInterval() const
{
    return LoadState == ChartLoadState::Idle ? Interval : ReqInterval;
}

// The zoom has to be saved before TimeSharing changes, because the slot depends on it: the width
// of a one-minute time-sharing chart belongs in slot 8 and would go to slot 2 after the switch to
// plain one-minute bars.
int TNewVQChart::SetInterval(int32_t interval, bool timeSharing, bool force)
{
    if (interval < 0)
        return -1;
    if (!force && interval == Interval && timeSharing == TimeSharing)
        return -1;
    StatusText = GetLangText(txt::Loading);
    if (!force)
        SaveZoom();
    TimeSharing = Graph->TimeSharing = timeSharing;
    TickChart = Graph->TickChart = interval == 1;
    return StartLoad(ProdCode, interval);
}

// Changes the interval on the chart and its graph together without starting a load; the bars
// already held stay as they are.
void TNewVQChart::SetIntervalValue(int32_t interval)
{
    Interval = interval;
    Graph->Interval = interval;
}

int TNewVQChart::EraseSelected()
{
    const int rc = Graph->EraseSelected();
    Refresh(false);
    return rc;
}

void TNewVQChart::EraseAll()
{
    Graph->EraseAll();
    Graph->ApplyTickLine();
    Refresh(false);
}

void TNewVQChart::SaveSettings(TRegIniFile& ini, const std::string& section)
{
    SaveZoom();
    Graph->SaveChartSettings(ini, section);
    const std::string s = section.substr(0, 900);
    ini.WriteInteger(s, "UniqueCode", UniqueCode);
    ini.WriteBool(s, "ShowDayLine", ShowDayLine);
}

// Reads settings into a chart that may be showing. Its objects and sub-windows are removed first,
// then rebuilt under the new settings from the bars still in memory, without a download. When no
// chart is up, ApplyLoadedProduct applies the loaded objects after the next load. A missing key
// keeps the present value, which is passed as the default.
void TNewVQChart::LoadSettings(const TRegIniFile& ini, const std::string& section)
{
    const bool shown = Graph->BaseChartAdded;
    if (shown) {
        Graph->EraseAll();
        Graph->RemoveAllSubwins();
    }
    Graph->LoadChartSettings(ini, section);
    const std::string s = section.substr(0, 900);
    UniqueCode = ini.ReadInteger(s, "UniqueCode", UniqueCode);
    ShowDayLine = ini.ReadBool(s, "ShowDayLine", ShowDayLine);
    Graph->ApplyGridStyle();
    Graph->SetBackgroundColor(Graph->Background);
    if (shown && Graph->BarCount() > 0) {
        Graph->AddBaseChart(Decimals, PriceStep);
        Graph->ApplyLoadedObjects();
        Graph->SetDayDividers(ShowDayLine);
        Graph->ApplyTickLine();
        Refresh(true);
    }
}

int TNewVQChart::SaveZoom()
{
    const int32_t slot = ZoomSlotOf(Interval, TimeSharing);
    if (slot >= 0)
        Graph->ChartPeriodWidth[slot] = Graph->Graph.barSpacing;
    return 0;
}

// A width of 0 counts as not saved. It and an interval without a slot both give the default
// spacing of 4.
int32_t TNewVQChart::GetSavedZoom(int32_t interval) const
{
    const int32_t slot = ZoomSlotOf(interval, TimeSharing);
    if (slot < 0 || Graph->ChartPeriodWidth[slot] == 0)
        return 4;
    return Graph->ChartPeriodWidth[slot];
}

// Uses ReqInterval because Interval still names the old chart until ApplyLoadedProduct runs; Poll
// therefore calls this first.
void TNewVQChart::ApplyBarSpacing()
{
    Graph->PendingBarSpacing = ClassicStyle ? 1 : GetSavedZoom(ReqInterval);
    Graph->ApplyBarSpacing();
}

void TNewVQChart::LoadProductInfo(const std::string& code)
{
    int32_t decimals = 0, tick = 1, mode = -1;
    if (port_->ProductInfo(code, decimals, tick, mode)) {
        Decimals = decimals;
        PriceStep = tick;
    } else {
        Decimals = 0;
        PriceStep = 1;
    }
}

// Builds and starts the request for the current load. A result of -1 leaves the state to the
// caller: Poll stays in WaitEnabled and tries again at each call until the deadline, so a data
// address that arrives a little late still works.
int TNewVQChart::SendQuery()
{
    const std::string base = port_->ChartDataUrl();
    if (ReqProdCode.empty() || base.empty())
        return -1;
    // The query carries the session token: it goes to https only.
    if (base.rfind("https://", 0) != 0) {
        WriteLog("Chart data address is not https, no chart request sent");
        return -1;
    }
    const uint64_t generation = generation_;
    std::string url;
    if (TickChart) {
        url = ChartTickQuery(base, ReqProdCode, kTickQueryCount);
    } else {
        int32_t decimals = 0, tick = 1, mode = -1;
        port_->ProductInfo(ReqProdCode, decimals, tick, mode);
        // Time-sharing and classic charts ask for data from yesterday's midnight on; other charts
        // pass 0 as the start.
        const int64_t from = TimeSharing || ClassicStyle ? YesterdayMidnight() : 0;
        url = AppendBarQuery(port_->SignQuery(ChartBarQueryBase(base)), ReqProdCode, ReqInterval, from, 0,
                             mode);
    }
    // The kind of request is copied along with its generation, so the answer is read as what was
    // asked for even if TickChart changes meanwhile.
    const bool tick = TickChart;
    const int rc = port_->StartHttp(
        url, [this, generation, tick](const std::string& body) { OnHttpDone(generation, tick, body); },
        [this, generation, tick] { OnHttpError(generation, tick); });
    if (rc != 0) {
        WriteLog("Http Chart Connection Error! ChartDataQuery Catch[%d]", rc);
        port_->QueuePopup("Http Chart ChartDataQuery Exception", "Error");
        return -1;
    }
    if (!tick)
        DownloadState = ChartDownloadState::Downloading;
    DebugPrint("Chart[%lld]:%s", static_cast<long long>(port_->NowMs()), RedactChartUrl(url).c_str());
    if (!tick)
        WriteLog("Chart[%lld]:%s", static_cast<long long>(port_->NowMs()), ReqProdCode.c_str());
    return 0;
}

// Takes an answer only if it belongs to the current request and the load is still downloading;
// after a timeout or Close it is dropped. Poll sets Downloading after SendQuery returns, so the
// port must deliver the answer later and not from within StartHttp. The data goes straight into
// the graph, and Poll then shows it.
void TNewVQChart::OnHttpDone(uint64_t generation, bool tick, const std::string& body)
{
    if (generation != generation_ || LoadState != ChartLoadState::Downloading)
        return;
    if (tick) {
        // An empty tick answer is handled like a connection error, which builds the chart from the
        // local trades.
        if (body.empty()) {
            OnHttpError(generation, tick);
            return;
        }
        ReadTickAnswer(body, *Graph);
        ResetMarkers(false);
        LoadState = ChartLoadState::Received;
        return;
    }
    if (body.empty()) {
        LoadState = ChartLoadState::Failed;
        WriteLog("Process Http Done Err size: %d", 0);
        return;
    }
    TChartAnswer answer;
    const TChartRead read =
        ReadBarAnswer(body, TimeSharing || ClassicStyle, ReqInterval == 0, *Graph, answer);
    if (read == TChartRead::Failed) {
        DownloadState = ChartDownloadState::Failed;
        LoadState = ChartLoadState::Failed;
        WriteLog("Process Chart Data Err: %d", static_cast<int>(body.size()));
        return;
    }
    Decimals = answer.decimals;
    PriceStep = answer.priceStep;
    ResetMarkers(true);
    // An answer that was read but brought no bars still counts as received, so the product goes on
    // screen with an empty chart; only DownloadState records the failure.
    DownloadState = read == TChartRead::Bars ? ChartDownloadState::Done : ChartDownloadState::Failed;
    LoadState = ChartLoadState::Received;
    DebugPrint("Chart HTTP Complete[%lld]!", static_cast<long long>(port_->NowMs()));
}

void TNewVQChart::OnHttpError(uint64_t generation, bool tick)
{
    if (generation != generation_ || LoadState != ChartLoadState::Downloading)
        return;
    DownloadState = ChartDownloadState::Failed;
    if (tick) {
        // The chart is built from the local ticker list instead (empty when
        // it holds none of the product's trades); the request's
        // subscription goes over to it, so none is taken twice.
        Graph->SetDateRange(0, 0);
        ReadTickerList(port_->Ticks(ReqProdCode), *Graph);
        // The ticker list brings no price format. The -1 makes Poll fetch decimals and price step
        // through LoadProductInfo before the chart is shown.
        Decimals = PriceStep = -1;
        ResetMarkers(false);
        LoadState = ChartLoadState::Received;
        return;
    }
    LoadState = ChartLoadState::Failed;
    StatusText = "Download Data Error...";
    WriteLog("HttpAnyError Chart");
}

// Moves the load on as far as it can go in one call. The tests are separate ifs in the order of
// the states, so a product that is known and enabled passes from Requested to Downloading at once.
// Answers are delivered before the deadlines are checked, so one that is ready at the last moment
// beats the timeout.
void TNewVQChart::Poll()
{
    port_->DeliverHttp();
    if (LoadState == ChartLoadState::Requested && !ReqProdCode.empty()) {
        port_->Subscribe(ReqProdCode);
        reqSubscribed_ = true;
        const bool known = port_->IsProductKnown(ReqProdCode);
        LoadState = known ? ChartLoadState::WaitEnabled : ChartLoadState::WaitProduct;
        Arm(known ? kEnableWaitSeconds : kProductWaitSeconds);
    }
    if (LoadState == ChartLoadState::WaitProduct) {
        if (port_->IsProductKnown(ReqProdCode)) {
            LoadState = ChartLoadState::WaitEnabled;
            Arm(kEnableWaitSeconds);
        } else if (Due()) {
            WriteLog("CHARTQUERY WAITINGDATA:is time out,%s", ReqProdCode.c_str());
            LoadState = ChartLoadState::Failed;
        }
    }
    if (LoadState == ChartLoadState::WaitEnabled) {
        if (port_->IsProductEnabled(ReqProdCode)) {
            if (SendQuery() == 0) {
                LoadState = ChartLoadState::Downloading;
                Arm(kDownloadWaitSeconds);
            } else if (Due()) {
                WriteLog("CHARTQUERY STARTLOADCHART:is time out,%s", ReqProdCode.c_str());
                LoadState = ChartLoadState::Failed;
            }
        } else if (Due()) {
            WriteLog("CHARTQUERY STARTLOADCHART:is time out,%s", ReqProdCode.c_str());
            LoadState = ChartLoadState::Failed;
        }
    }
    if (LoadState == ChartLoadState::Downloading && Due()) {
        WriteLog("CHARTQUERY WAITINGDOWNLOAD:is time out,%s", ReqProdCode.c_str());
        port_->AbortHttp();
        LoadState = ChartLoadState::Failed;
    }
    if (LoadState == ChartLoadState::Received) {
        // Asks the port for the price format when the answer gave none or only a step of 1 or
        // less. This must come before ApplyLoadedProduct, which builds the price chart from these
        // two values.
        if (Decimals == -1 || PriceStep <= 1)
            LoadProductInfo(ReqProdCode);
        ApplyBarSpacing();
        ApplyLoadedProduct();
        LoadState = ChartLoadState::Done;
    }
    if (LoadState == ChartLoadState::Done || LoadState == ChartLoadState::Failed) {
        const bool failed = LoadState == ChartLoadState::Failed;
        if (failed)
            LoadFailed();
        // The request is cleared only now, because both ApplyLoadedProduct and LoadFailed still
        // read its product code. With the state back at Idle, AddTicker accepts trades again.
        ReqProdCode.clear();
        ReqInterval = 0;
        FirstLoad = false;
        dueMs_ = -1;
        LoadState = ChartLoadState::Idle;
    }
}

// Makes the loaded request the chart on screen. The old product's subscription is released before
// ProdCode is overwritten, since its code is lost afterwards. The base chart is added before
// indicators and saved objects, and the owner's handlers run last, when they can read the finished
// chart.
int TNewVQChart::ApplyLoadedProduct()
{
    if (ReqProdCode.empty() || ReqInterval < 0)
        return -1;
    if (!ProdCode.empty())
        port_->Release(ProdCode);
    reqSubscribed_ = false; // the subscription now belongs to the product on screen
    ProdCode = ReqProdCode;
    Interval = ReqInterval;
    Graph->Interval = Interval;
    Graph->AddBaseChart(Decimals, PriceStep);
    Graph->UpdateIndicatorCharts(false);
    Graph->ApplyLoadedObjects();
    // The view ends a margin beyond the last bar, so 100 bars give 100 plus kRightMarginBars; an
    // empty chart ends at 0.
    Graph->Graph.lastBar = Graph->BarCount() > 0 ? Graph->BarCount() + kRightMarginBars : 0;
    Graph->SetAxisLabelWidth(Decimals >= 5 ? 10 : 8);
    Graph->SetDayDividers(ShowDayLine);
    Graph->ApplyTickLine();
    StatusText.clear();
    Refresh(true);
    if (OnProductLoaded)
        OnProductLoaded();
    if (OnIntervalLoaded)
        OnIntervalLoaded(Interval);
    return 0;
}

// Clears the chart entirely, so the previous product does not stay on screen under a failed
// request. A failed reload of the product on screen holds two subscriptions, one for the request
// and one for the screen, and both are released.
void TNewVQChart::LoadFailed()
{
    // Neither the failed request nor the product taken off the screen keeps
    // its subscription.
    ReleaseRequest();
    if (!ProdCode.empty())
        port_->Release(ProdCode);
    ProdCode.clear();
    Graph->RemoveAllSubwins();
    Graph->ResizeBars(0);
    Graph->DefaultIndicatorsPending = true;
    DownloadState = ChartDownloadState::Failed;
    StatusText.clear();
    if (OnProductLoaded)
        OnProductLoaded();
    port_->LoadFailedNotice(ReqProdCode, GetLangText(txt::LoadChartErrorCheckInput), "VQChart");
    Refresh(true);
}

// Ends both the load and the display and gives back their subscriptions. Setting the state to Idle
// also makes the HTTP callbacks ignore an answer that comes later.
void TNewVQChart::Close()
{
    port_->AbortHttp();
    ReleaseRequest();
    if (!ProdCode.empty())
        port_->Release(ProdCode);
    ProdCode.clear();
    LoadState = ChartLoadState::Idle;
    StatusText.clear();
    DownloadState = ChartDownloadState::Idle;
}

// Adds a live trade to the last bar or starts a new one. Trades are ignored during a load, while
// the bars are being replaced, and for other products; of the ticker types only 1 and 20 count.
void TNewVQChart::AddTicker(time_t time, const std::string& code, double open, double high, double low,
                            double price, int32_t quantity, int32_t tickerType)
{
    if (LoadState != ChartLoadState::Idle || ProdCode.empty() ||
        strncasecmp(code.c_str(), ProdCode.c_str(), 16) != 0 || (tickerType != 1 && tickerType != 20))
        return;
    Graph->SetLastTrade(quantity, price);
    // The count before the update shows whether the trade opened a bar: OnGraphNotify then gets 1,
    // otherwise 0, with the index of the last bar.
    const int32_t bars = Graph->BarCount();
    Graph->UpdateBarData(time, open, high, low, price, quantity, Decimals, PriceStep, Interval);
    if (HasUserDll())
        RerunUserDll();
    Graph->MoveTickLine();
    Refresh(false);
    if (OnGraphNotify && Graph->BarCount() > 0)
        OnGraphNotify(Graph->BarCount() > bars ? 1 : 0, Graph->BarCount() - 1);
}

void TNewVQChart::Resize(int32_t width, int32_t height)
{
    Graph->RestoreSubwinHeights();
    Graph->SetSize(width, height);
    Refresh(false);
}

void TNewVQChart::ZoomIn()
{
    Graph->ZoomIn();
    Refresh(false);
}

void TNewVQChart::ZoomOut()
{
    Graph->ZoomOut();
    Refresh(false);
}

void TNewVQChart::SetBars(const fmBars& bars)
{
    Graph->SetBars(bars);
    // The view keeps its width and starts at the end of the new bars, as
    // after a load: the old position may lie beyond them.
    fmGraph& graph = Graph->Graph;
    // A view from 40 to 130 keeps its 90 positions: with 200 new bars it ends at 200 plus the
    // margin and starts 90 before that. With too few bars the start is held at 0.
    const int32_t visible = graph.lastBar - graph.firstBar;
    graph.lastBar = Graph->BarCount() > 0 ? Graph->BarCount() + kRightMarginBars : 0;
    graph.firstBar = std::max(0, graph.lastBar - visible);
    Refresh(true);
}

void TNewVQChart::ScrollTo(int32_t lastBar)
{
    Graph->SetLastBar(std::clamp(lastBar, 0, Graph->BarCount() + kRightMarginBars));
    Refresh(false);
}

void TNewVQChart::ToggleCrossHair()
{
    Graph->SetCrossHair(!Graph->CrossHair());
    Refresh(false);
}

int TNewVQChart::MoveCrossHair(int32_t direction)
{
    if (Graph->MoveCrossHair(direction) != 0)
        return -1;
    Refresh(false);
    return 0;
}

void TNewVQChart::OnMouseDown(qm::DrawSurface* dc, int32_t x, int32_t y)
{
    if (!Graph->BaseChartAdded)
        return;
    Graph->MouseDown(dc, x, y);
    Refresh(false);
    if (OnMouseDownDone)
        OnMouseDownDone();
}

void TNewVQChart::OnMouseMove(qm::DrawSurface* dc, int32_t x, int32_t y)
{
    if (Graph->MouseMoved(dc, x, y) == 0)
        Refresh(false);
}

// Ends the drag or drawing first, so that the handlers see the final selection. A left click with
// a cross hair price also sends that price to the order windows.
void TNewVQChart::OnMouseUp(bool leftButton)
{
    Graph->MouseUp();
    if (Graph->DrawMode == kDrawSelect && OnSelectDone)
        OnSelectDone();
    if (OnSelectionChanged)
        OnSelectionChanged(Graph->SelectedKind != -1);
    double price = 0;
    if (leftButton && Graph->GetCrossHairPrice(&price) == 0) {
        char text[64];
        // Formatting rounds the price to the product's decimals before it becomes an integer:
        // 12.3456 with 2 decimals is passed on as "12.35". Decimals can be -1 before the product's
        // data is known, hence the lower bound of 0.
        std::snprintf(text, sizeof text, "%.*f", std::max(0, Decimals), price);
        port_->SendPriceToOrderWindows(ProdCode, PriceTextToInt(text, std::max(0, Decimals)));
    }
    Refresh(false);
}

// The order of the tests sets the priority: a selected indicator opens its own command, then any
// other selected object, and only a double click with nothing selected toggles the cross hair.
void TNewVQChart::OnImageDblClick()
{
    int32_t id = 0, field = 3;
    if (Graph->GetSelection(id, field) == 0) {
        ChartCommand(id, false, field);
        return;
    }
    if (Graph->SelectedKind != -1) {
        ChartCommand(Graph->SelectedKind, false, 3);
        return;
    }
    if (Graph->BaseChartAdded)
        ToggleCrossHair();
}

int32_t TNewVQChart::PopupMenuFor() const
{
    constexpr int32_t kOrderDetail = 48;
    if (!Graph->BaseChartAdded || Graph->SelectedKind == kOrderDetail)
        return kPopupNone;
    return Graph->SelectedKind == 0 || Graph->SelectedKind == -1 ? kPopupStyle : kPopupProperty;
}

void TNewVQChart::RemoveSubwin(int32_t subwin)
{
    Graph->RemoveSubwin(subwin);
    Refresh(false);
}

void TNewVQChart::ResetCharts(bool withIndicators)
{
    if (!Graph->BaseChartAdded)
        return;
    Graph->ResetCharts(withIndicators);
    Refresh(true);
}

void TNewVQChart::SetChartStyle(int32_t subwin, int32_t chart, int32_t style)
{
    if (Graph->SetChartStyle(subwin, chart, style) == 0)
        Refresh(false);
}

void TNewVQChart::SetIndTextSize(int32_t size)
{
    Graph->ChartIndTextSizeType = size;
    Refresh(false);
}

void TNewVQChart::SetLastPriceLineStyle(int32_t color, int32_t penStyle, int32_t width)
{
    Graph->SetTickLineStyle(color, penStyle, width);
    Refresh(false);
}

void TNewVQChart::ShowTickLine(bool on)
{
    Graph->ShowTickLine = on;
    Graph->ApplyTickLine();
    Refresh(false);
}

// Describes the scroll bar by the right edge of the view. For a view from 40 to 100 the page and
// minimum are 60 and the position is 100, since the right edge cannot go below one full page. The
// maximum is never below the position, and an empty view leaves the range as constructed.
TNewVQChart::ScrollRange TNewVQChart::ScrollBarRange() const
{
    ScrollRange range;
    const int32_t last = Graph->Graph.lastBar;
    const int32_t visible = last - Graph->Graph.firstBar;
    if (visible < 1)
        return range;
    range.page = visible;
    range.minimum = visible;
    range.position = last;
    range.maximum = std::max(last, Graph->BarCount() + kRightMarginBars);
    range.valid = true;
    return range;
}

// Adds an indicator with its preset periods and colours. Averages, BIAS and Bollinger lines go on
// the price sub-window 0; the others use n, the index after the last sub-window. The limit on
// sub-windows is checked for all of them, even those that need no new one.
int TNewVQChart::ReplaceIndicator(int32_t id)
{
    if (!Graph->BaseChartAdded)
        return -1;
    const int32_t n = Graph->SubwinCount();
    if (n >= kMaxSubwins)
        return -1;
    // The price entry is left to the owner's handler, and the chart is redrawn in full only when
    // that returns 1.
    if (id == kIndPrice) {
        const int result = OnExecuteIndicator ? OnExecuteIndicator(id, true, 3) : 0;
        if (result == 1 && OnRefresh)
            OnRefresh(true);
        return 0;
    }
    const int32_t maColours[] = {0x000080, 0xBA55D3, 0x008080, 0x800080, 0x808000};
    const int32_t maPeriods[] = {5, 10, 15, 30, 60};
    int rc = 0;
    switch (id) {
    case kIndVolume:
        // Volume gets its own chart only while candleMode is -1; in other modes nothing is added
        // and the call still reports success.
        rc = Graph->Graph.candleMode == -1 ? Graph->AddVolumeChart(n, -1, 0x800000) : 0;
        break;
    case kIndSMA:
    case kIndWMA:
    case kIndEMA:
        Graph->MAPriceType = MAPriceType = 3;
        // The loop ends at the first failure and returns its code; averages added before it stay
        // on the chart. The other multi-line indicators below work the same way.
        for (int i = 0; i < 5 && rc == 0; ++i)
            rc = Graph->AddIndicator({id, 1, maPeriods[i], 0, 0, 0, maColours[i]}, 0);
        break;
    case kIndBIAS: {
        Graph->MAPriceType = MAPriceType = 3;
        const int32_t colours[] = {0x00B2EE, 0xEEB422, 0xFF83FA};
        const int32_t periods[] = {6, 12, 24};
        for (int i = 0; i < 3 && rc == 0; ++i)
            rc = Graph->AddIndicator({id, 1, periods[i], 0, 0, 0, colours[i]}, 0);
        break;
    }
    case kIndRSI:
        rc = Graph->AddIndicator({id, 1, 9, 0, 0, 0, 0x008000}, n);
        break;
    case kIndBollinger: {
        const int32_t colours[] = {0x008080, 0x008000, 0x008080};
        for (int32_t line = 1; line <= 3 && rc == 0; ++line)
            rc = Graph->AddIndicator({id, line, 20, 0, 0, 2.0, colours[line - 1]}, 0);
        break;
    }
    case kIndMACD: {
        const int32_t colours[] = {0x0080FF, 0x000080, 0x008000};
        for (int32_t line = 1; line <= 3 && rc == 0; ++line)
            rc = Graph->AddIndicator({id, line, 12, 26, 9, 0, colours[line - 1]}, n);
        break;
    }
    case kIndDMI: {
        const int32_t colours[] = {0x008000, 0x000080, 0x800000};
        for (int32_t line = 1; line <= 3 && rc == 0; ++line)
            rc = Graph->AddIndicator(
                {.id = id, .line = line, .period1 = 14, .period2 = 14, .color = colours[line - 1]}, n);
        break;
    }
    case kIndKDJ: {
        const int32_t colours[] = {0x808000, 0x000080, 0x008000};
        for (int32_t line = 1; line <= 3 && rc == 0; ++line)
            rc = Graph->AddIndicator({.id = id,
                                      .line = line,
                                      .period1 = 5,
                                      .period2 = 3,
                                      .period3 = 3,
                                      .color = colours[line - 1]},
                                     n);
        break;
    }
    case kIndRange:
        rc = Graph->AddIndicator({.id = id, .period1 = 10, .period2 = 10}, n);
        break;
    case kIndDPO:
        rc = Graph->AddIndicator({.id = id, .period1 = 20}, n);
        break;
    case kIndSAR:
        rc = Graph->AddIndicator({.id = id, .value1 = 0.02, .value2 = 0.2}, n);
        break;
    case kIndOBV:
    case kIndVWAP:
        rc = Graph->AddIndicator({id, 1, 0, 0, 0, 0, 0x808000}, n);
        break;
    case kIndPROC:
    case kIndCCI:
    case kIndWilliamsR:
    case kIndDX:
        rc = Graph->AddIndicator({id, 1, 14, 0, 0, 0, 0x008000}, n);
        break;
    default:
        return -1;
    }
    // Runs after a failure too, because some lines may have been added before it.
    Refresh(false);
    return rc;
}
