/*
 * Runs one product's chart, either as bars fetched over HTTP or as a line of single trades.
 * Choosing a product or period leads to LoadProduct, which subscribes to the product's trades and
 * then fills the ticker line or starts a bar query, whose answer comes back through OnQueryDone to
 * ShowBars. AddTicker only queues live trades; Poll, which must be called repeatedly, delivers
 * HTTP results and works off the queue. While queryPending_ is set, trades wait and the period
 * cannot be changed. The view is reached through optional callbacks, each tested before it is
 * called.
 */
#include "charts/Dailychart.h"

#include "core/Commonio.h"
#include "links/Pricetick.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The ticker line's own colour (navy), which plain trades take.
constexpr int32_t kDailyTickerColour = 8388608;
// The HTTP client's codes for a server certificate it could not verify.
constexpr int kDailyCertificateFailed = -60;
constexpr int kDailyCertificateUnreadable = -51;

// Reads at most 16 characters, so a code that fills its field without a closing null is not
// overrun. LoadProduct cuts product_ to the same length, which keeps the two comparable.
std::string DailyCode(const char* code)
{
    return std::string(code, strnlen(code, 16));
}

std::string DailyClockText(int32_t time)
{
    const time_t t = time;
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr)
        return "";
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

// The port must not be null: the period lookup asks it for the user's rights at once.
TDailyChart::TDailyChart(std::unique_ptr<TDailyChartPort> port, TDailyChartView view)
    : port_(std::move(port)), view_(std::move(view))
{
    SetPeriodParams();
}

// The HTTP callbacks hold a plain pointer to this object, so the request is aborted before the
// members go. The release matches the subscription made in LoadProduct.
TDailyChart::~TDailyChart()
{
    port_->AbortHttp();
    if (!product_.empty())
        port_->ReleaseTicker(product_);
}

// Either right is enough to show the chart, but only the full one gives the longer history in
// SetPeriodParams.
bool TDailyChart::ChartRight() const
{
    return port_->HasFullChartRight() || port_->HasSecondChartRight();
}

void TDailyChart::SetPeriodParams()
{
    period_ = DailyPeriodParams(periodKind_, port_->HasFullChartRight());
}

void TDailyChart::SetTexts(Texts texts)
{
    texts_ = std::move(texts);
    UpdateCaption();
}

// SetPeriodKind stores its kind unchecked, so a kind outside the table takes the one-minute text,
// as DailyPeriodParams does for the bar length.
std::string TDailyChart::PeriodCaption() const
{
    return texts_.periods[periodKind_ >= 0 && periodKind_ <= kDailyPeriodDay ? periodKind_ : 1];
}

std::string TDailyChart::Caption() const
{
    return DailyCaption(PeriodCaption(), product_, lockId_, dataSet_, texts_.volatility);
}

void TDailyChart::UpdateCaption()
{
    if (view_.caption)
        view_.caption(Caption());
}

void TDailyChart::Refresh()
{
    if (view_.refresh)
        view_.refresh();
}

TDailyPanes TDailyChart::Panes() const
{
    return LayoutDailyPanes(showTicker_, showCandle_, settings_.ShowRsi, settings_.ShowMacd,
                            settings_.ShowVolume);
}

// Only sets the state and redraws; no query starts here. The new data set is sent with the next
// load of a product.
void TDailyChart::SetDataSet(int32_t dataSet)
{
    dataSet_ = dataSet;
    periodKind_ = dataSet == kDailyTicker ? kDailyPeriodTicker : kDailyPeriodMinute;
    SetPeriodParams();
    UpdateCaption();
    Refresh();
}

// Locks the chart to the product, after which ShowProduct no longer changes it. The lock is set
// first because LoadProduct already rebuilds the caption, which shows it.
void TDailyChart::SetProduct(const std::string& code)
{
    lockId_ = true;
    if (code != product_)
        LoadProduct(code);
    UpdateCaption();
}

void TDailyChart::ShowProduct(const std::string& code)
{
    if (lockId_)
        return;
    SelectProduct(code, false);
}

void TDailyChart::SelectProduct(const std::string& code, bool lock)
{
    lockId_ = lock;
    if (code != product_) {
        LoadProduct(code);
        // The trades kept were the last product's.
        ticks_.clear();
        // ticksDone_ is an index into ticks_ and must go back with it: left above the size, the
        // unsigned subtraction in ProcessTicks would wrap to a huge count.
        ticksDone_ = 0;
    }
    UpdateCaption();
}

// Ignored while a query runs, so the bars on their way still match the period they were asked for.
void TDailyChart::SetPeriodKind(int32_t kind)
{
    if (queryPending_)
        return;
    periodKind_ = kind;
    SetPeriodParams();
    UpdateCaption();
    LoadProduct(product_);
    Refresh();
}

// An unknown period kind becomes one minute. Lock, period and data set must be in place before
// LoadProduct, which reads them for the caption, for the choice between line and bars, and for the
// query.
void TDailyChart::TakeLoadedSettings(const std::string& product, bool locked, int32_t periodKind,
                                     int32_t dataSet)
{
    lockId_ = locked;
    periodKind_ =
        periodKind >= kDailyPeriodTicker && periodKind <= kDailyPeriodDay ? periodKind : kDailyPeriodMinute;
    dataSet_ = dataSet;
    SetPeriodParams();
    LoadProduct(product);
    UpdateCaption();
    Refresh();
}

// Without a chart right or a code the present product stays as it is. Otherwise the old
// subscription is released before the new one is made, even for the same code, so that one is held
// at a time.
void TDailyChart::LoadProduct(const std::string& code)
{
    if (!ChartRight() || code.empty())
        return;
    if (!product_.empty())
        port_->ReleaseTicker(product_);
    // SetPeriodKind and Poll pass product_ itself as the code; substr builds the new text before
    // the assignment replaces it.
    product_ = code.substr(0, 16);
    port_->SubscribeTicker(product_);
    UpdateCaption();
    TDailyChartPort::Product info;
    // The subscription stays although nothing is loaded yet. Poll asks for the product again until
    // its first load has been done.
    if (!port_->FindProduct(product_, info))
        return;
    // Must be set before the ticker line is filled, since its prices are converted with these
    // decimals.
    decimals_ = info.decimals;
    if (periodKind_ == kDailyPeriodTicker)
        LoadTickerChart();
    else
        StartBarQuery();
}

void TDailyChart::StartBarQuery()
{
    // The rights may have come after the period was chosen.
    SetPeriodParams();
    showCandle_ = true;
    showTicker_ = false;
    const std::string link = port_->ChartLink();
    if (link.empty()) {
        bars_.clear();
        ShowBars();
        return;
    }
    if (!IsSecureChartLink(link)) {
        WriteLog("Daily chart: the chart link is not https, no query is sent");
        // The old bars are dropped so that they do not stand under the new product's caption.
        bars_.clear();
        ShowBars();
        return;
    }
    annotation_ = texts_.loading;
    Refresh();
    // The bar length goes out in seconds, so five minutes become 300. The end time 0 leaves that
    // parameter out of the address.
    QueryChartData(period_.minutesPerBar * 60, DailyFromTime(port_->Today(), period_.historyDays), 0);
}

// Returns 0 once the request is started, or -1 when there is no link or the start fails. A failed
// start removes the loading text but keeps the bars.
int32_t TDailyChart::QueryChartData(int32_t seconds, int32_t fromTime, int32_t toTime)
{
    TDailyQuery query;
    query.chartLink = port_->ChartLink();
    if (query.chartLink.empty())
        return -1;
    query.product = product_;
    query.webQuery = port_->WebQuery();
    query.dataSet = dataSet_;
    query.seconds = seconds;
    query.fromTime = fromTime;
    query.toTime = toTime;
    TDailyChartPort::Product info;
    if (port_->FindProduct(product_, info))
        query.priceMode = info.priceMode;
    const std::string url = DailyChartAddress(query);
    // Only the masked form is kept and logged, since the full address carries the user's token and
    // key. OnQueryDone reuses it for its messages.
    address_ = MaskedChartAddress(url);
    WriteLog("DailyChart:%s", address_.c_str());
    DebugPrint("DailyChart:%s", address_.c_str());
    // One request at a time: an earlier answer must not fill bars_ after a newer query. The flag
    // is lowered as well, because a failed start would otherwise leave it set and hold back live
    // trades and period changes.
    port_->AbortHttp();
    queryPending_ = false;
    const int started = port_->StartHttp(
        url, [this](const std::string& body) { OnQueryDone(body); },
        [this](int code) { OnQueryError(code); });
    if (started != 0) {
        WriteLog("Daily Chart Query Connection Error:%d", started);
        DebugPrint("Daily Chart Query Connection Error:%d", started);
        annotation_.clear();
        Refresh();
        return -1;
    }
    // Set only after StartHttp returns, so the callbacks must come later than that call; their
    // reset of the flag would be overwritten here.
    queryPending_ = true;
    return 0;
}

void TDailyChart::OnQueryDone(const std::string& body)
{
    // Lowered first, so the trades that waited are folded into the new bars at the next
    // ProcessTicks.
    queryPending_ = false;
    bars_.clear();
    if (body.empty()) {
        WriteLog("URL Download Data Size=0 : %s", address_.c_str());
        DebugPrint("URL Download Data Size=0 : %s", address_.c_str());
    } else {
        bars_ = ReadDailyAnswer(body);
        WriteLog("URL Download ChartList Size=: %d", static_cast<int>(bars_.size()));
    }
    ShowBars();
}

// A failed certificate check empties the chart. After other errors the earlier bars stay and only
// the loading text goes.
void TDailyChart::OnQueryError(int code)
{
    queryPending_ = false;
    if (code == kDailyCertificateFailed || code == kDailyCertificateUnreadable) {
        WriteLog("Daily chart: server certificate check failed (%d)", code);
        DebugPrint("Daily chart: server certificate check failed (%d)", code);
        bars_.clear();
        ShowBars();
        return;
    }
    WriteLog("DailyChart Any Error :%d!", code);
    DebugPrint("DailyChart Any Error:%d", code);
    annotation_.clear();
    Refresh();
}

void TDailyChart::ShowBars()
{
    bottomLabels_.clear();
    tickerPoints_.clear();
    const bool daily = periodKind_ == kDailyPeriodDay;
    int previousDay = -1;
    for (size_t i = 0; i < bars_.size(); ++i) {
        const time_t t = bars_[i].time;
        struct tm local {};
        if (localtime_r(&t, &local) == nullptr)
            continue;
        // A number that differs for each local date: a day is at most 31, so 32 per month leaves
        // no overlap. 16 December 2026 gives (126 * 12 + 11) * 32 + 16 = 48752. It is never -1, so
        // the first bar gets a label.
        const int day = (local.tm_year * 12 + local.tm_mon) * 32 + local.tm_mday;
        if (day != previousDay)
            bottomLabels_.emplace_back(static_cast<double>(i), DailyDateLabel(bars_[i].time, daily));
        previousDay = day;
    }
    // With bars, the readout of the last one replaces the loading text further down; without any,
    // it has to be removed here.
    if (bars_.empty())
        annotation_.clear();
    if (view_.undoZoom)
        view_.undoZoom();
    RecalcFunctions();
    if (!bars_.empty())
        ShowCursorValues(static_cast<double>(bars_.size() - 1));
    TDailyChartPort::Product info;
    if (port_->FindProduct(product_, info))
        ShowLastPrice(info.lastPrice, info.lastQuantity);
    Refresh();
}

// Rebuilds the line from the trades the port holds, numbering points from 0. Other products'
// trades are skipped, but every trade type is drawn, while ProcessTick takes only normal and
// auction trades.
void TDailyChart::LoadTickerChart()
{
    showTicker_ = true;
    showCandle_ = false;
    tickerIndex_ = 0;
    bottomLabels_.clear();
    tickerPoints_.clear();
    RecalcFunctions();
    double lastPrice = 0;
    int32_t lastQuantity = 0;
    for (const TTickerData& trade : port_->TickerTrades()) {
        if (DailyCode(trade.ProdCode) != product_)
            continue;
        lastPrice = IntToPrice(trade.Price, decimals_, false);
        lastQuantity = trade.Qty;
        AddTickerPoint(trade.Time, lastPrice, trade.Qty, trade.TickerType);
    }
    if (lastPrice != 0)
        ShowLastPrice(lastPrice, lastQuantity);
    Refresh();
}

// Keeps the last 501 points while x goes on counting: the 502nd point gets x = 501 and the oldest
// left is x = 1. Both bottom labels are rebuilt each time because the oldest point moves.
void TDailyChart::AddTickerPoint(int32_t time, double price, double quantity, int32_t tickerType)
{
    if (tickerPoints_.size() >= static_cast<size_t>(kDailyTickerPoints))
        tickerPoints_.pop_front();
    TDailyTickerPoint point;
    point.x = tickerIndex_;
    point.price = price;
    point.quantity = quantity;
    point.colour = DailyTickerColour(tickerType, kDailyTickerColour);
    point.time = time;
    tickerPoints_.push_back(point);
    bottomLabels_.clear();
    bottomLabels_.emplace_back(point.x, DailyClockText(time));
    if (tickerPoints_.size() > 1)
        bottomLabels_.emplace_back(tickerPoints_.front().x, DailyClockText(tickerPoints_.front().time));
    ++tickerIndex_;
}

// Trades stay in the list after they are processed, because RecordLines saves them in the ticker
// period.
void TDailyChart::AddTicker(const TTickerData& ticker)
{
    if (!product_.empty() && DailyCode(ticker.ProdCode) == product_)
        ticks_.push_back(ticker);
}

void TDailyChart::ProcessTicks()
{
    // A trade that arrives while the bars are being fetched waits for them:
    // applied now, it would go with the bar list the answer replaces.
    if (queryPending_)
        return;
    // Example: 1500 trades with 300 done leave 1200 pending, so the oldest 500 go and the last
    // 1000 are processed. With at least 1000 pending, the cut removes every trade already done, so
    // restarting at 0 counts none twice.
    if (ticks_.size() - ticksDone_ >= static_cast<size_t>(kDailyTickKeep)) {
        while (ticks_.size() > static_cast<size_t>(kDailyTickKeep))
            ticks_.pop_front();
        ticksDone_ = 0;
    }
    if (ticksDone_ == ticks_.size())
        return;
    for (; ticksDone_ < ticks_.size(); ++ticksDone_)
        ProcessTick(ticks_[ticksDone_]);
    // Done once for the whole batch, as each run covers all bars.
    if (!bars_.empty() && periodKind_ != kDailyPeriodTicker)
        RecalcFunctions();
    Refresh();
}

void TDailyChart::ProcessTick(const TTickerData& tick)
{
    if (!ChartRight() || DailyCode(tick.ProdCode) != product_ ||
        (tick.TickerType != kDailyTradeNormal && tick.TickerType != kDailyTradeAuction))
        return;
    const double price = IntToPrice(tick.Price, tick.DecInPrice, false);
    if (periodKind_ == kDailyPeriodTicker) {
        AddTickerPoint(tick.Time, price, tick.Qty, tick.TickerType);
    } else {
        size_t index = 0;
        const bool wasEmpty = bars_.empty();
        FoldDailyTrade(bars_, tick.Time, price, tick.Qty, period_.minutesPerBar, index);
        // ShowBars sets labels only when an answer arrives, so the first trade in an empty list
        // brings its own. The fold has just added bar 0.
        if (wasEmpty)
            bottomLabels_.emplace_back(0.0, DailyDateLabel(bars_[0].time, periodKind_ == kDailyPeriodDay));
    }
    ShowLastPrice(price, tick.Qty);
}

void TDailyChart::ShowLastPrice(double price, int32_t quantity)
{
    lastPrice_ = price;
    lastPriceLabel_ = DailyLastPriceLabel(price, quantity);
}

void TDailyChart::RecalcFunctions()
{
    const int32_t status = ComputeDailyFunctions(bars_, settings_, period_.minutesPerBar, functions_);
    if (status == fmOK)
        return;
    char reason[32] = {};
    fmErrDesc(status, reason);
    FatalError("Chart Func Recalc Error: %.100s", reason);
    if (view_.fatal)
        view_.fatal(std::string("Chart Func Recalc Error: ") + reason);
}

// For changed settings: the functions are recomputed over the bars at hand, without a new query.
void TDailyChart::ApplyAndRefresh()
{
    RecalcFunctions();
    Refresh();
}

// HTTP results come first, so an answer delivered now lowers queryPending_ before ProcessTicks
// checks it. The separate try blocks let the first load go ahead even when a trade throws.
void TDailyChart::Poll()
{
    port_->DeliverHttp();
    try {
        ProcessTicks();
    } catch (const std::exception& e) {
        FatalError("Daily Chart Poll Exception: %.100s", e.what());
    }
    try {
        if (!firstShown_ && !product_.empty()) {
            TDailyChartPort::Product info;
            if (port_->FindProduct(product_, info)) {
                // Set before the load, so this branch runs a single time even if LoadProduct
                // throws.
                firstShown_ = true;
                LoadProduct(product_);
            }
        }
    } catch (const std::exception& e) {
        FatalError("Daily Chart Poll ShowChart Exception: %.100s", e.what());
    }
}

// Rounds x to the nearest bar or point, so 2.6 reads bar 3. Where there is none, the last readout
// stays.
void TDailyChart::ShowCursorValues(double x)
{
    const long index = std::lround(x);
    const time_t today = port_->Today();
    char text[512];
    if (periodKind_ != kDailyPeriodTicker) {
        if (index < 0 || static_cast<size_t>(index) >= bars_.size())
            return;
        const TDailyBarData& bar = bars_[static_cast<size_t>(index)];
        const std::string time = DailyTimeText(bar.time, today);
        // The 16-character limit cuts the seconds from a full date, giving "2026/12/16 09:30",
        // while a time of today fits whole.
        std::snprintf(text, sizeof text, "%s=%.16s %s=%.*f %s=%.*f %s=%.*f %s=%.*f %s=%.0f",
                      texts_.time.c_str(), time.c_str(), texts_.open.c_str(), decimals_, bar.open,
                      texts_.high.c_str(), decimals_, bar.high, texts_.low.c_str(), decimals_, bar.low,
                      texts_.last.c_str(), decimals_, bar.close, texts_.volume.c_str(), bar.volume);
    } else {
        const TDailyTickerPoint* found = nullptr;
        // Points are searched by x because positions in the list shift once old points are
        // dropped.
        for (const TDailyTickerPoint& point : tickerPoints_)
            if (std::lround(point.x) == index)
                found = &point;
        if (found == nullptr)
            return;
        const std::string time = DailyTimeText(found->time, today);
        // AddTickerPoint keeps the trade's type only as a colour, so the deal source is read back
        // from it.
        const std::string source = DailyDealSource(found->colour, kDailyTickerColour);
        std::snprintf(text, sizeof text, "%s=%s %s=%.*f %s=%.0f %s", texts_.time.c_str(), time.c_str(),
                      texts_.price.c_str(), decimals_, found->price, texts_.volume.c_str(), found->quantity,
                      source.c_str());
    }
    annotation_ = text;
}

// The ticker period saves the queued live trades, processed or not, each formatted by the caller's
// function; the other periods save the bars, live changes included.
std::vector<std::string>
TDailyChart::RecordLines(const std::function<std::string(const TTickerData&)>& tickerLine) const
{
    std::vector<std::string> lines;
    if (periodKind_ == kDailyPeriodTicker) {
        for (const TTickerData& tick : ticks_)
            lines.push_back(tickerLine(tick));
    } else {
        for (const TDailyBarData& bar : bars_)
            lines.push_back(DailyBarRecordLine(bar));
    }
    return lines;
}
