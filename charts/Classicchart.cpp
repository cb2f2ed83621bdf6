/*
 * Keeps one product's bars and the graph that draws them in step. A product or period change
 * starts a numbered download, whose answer fills the bars and rebuilds the price charts,
 * indicators and ticker line. Live trades are then merged into the same bars, and each kind of
 * merge redoes only the work it needs. The load state and the loading flag decide which path may
 * touch the bars: trades are dropped while a load runs or after one has failed. The terminal is
 * reached through the port and the window through optional view callbacks, and a finished download
 * takes effect only when the owner polls.
 */
#include "charts/Classicchart.h"

#include "charts/Classicdrawing.h"
#include "charts/Classictools.h"
#include "charts/Fmfunctions.h"
#include "charts/Newvqchartgraph.h"
#include "core/Codemask.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr int32_t kTradeMarkStyle = fmStyleSignal;
constexpr int32_t kZoomMax = 61;
// ApplyChartSettings puts this spacing back each time it runs, so a zoom level lasts only until
// the settings are next applied.
constexpr int32_t kBarSpacing = 8;

std::string UpperCode(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Compares the first 16 characters only, the length at which codes are stored, so a longer code
// still matches its own stored form. Case matters here, unlike in AddTicker.
bool SameCode(const std::string& a, const std::string& b)
{
    return a.substr(0, 16) == b.substr(0, 16);
}

// A result longer than 511 characters is cut, not refused. Strings must be passed as c_str(),
// since the arguments go straight to snprintf.
std::string ClassicPrintf(const char* format, auto... args)
{
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The least room between two texts on a sub-window's header line.
constexpr int32_t kHeaderTextGap = 4;

// Draws a header line's texts at their set places, each moved right where the
// one before would run into it, so a long bar time or caption stays whole.
void DrawHeaderLine(qm::DrawSurface& surface, int32_t y, const std::vector<std::string>& texts,
                    const std::vector<int32_t>& lefts, const std::vector<int32_t>& colours)
{
    // Starting one gap to the left of the first place makes the first text land exactly there: for
    // 5 the end starts at 1, and 1 + 4 gives 5 again.
    int32_t end = lefts.empty() ? 0 : lefts[0] - kHeaderTextGap;
    for (size_t i = 0; i < texts.size() && i < lefts.size(); ++i) {
        // If a text at 5 is 130 wide it ends at 135, so a neighbour set at 120 moves to 139. One
        // set at 180 keeps its place.
        const int32_t x = std::max(lefts[i], end + kHeaderTextGap);
        surface.SetTextColor(colours[i]);
        surface.TextOut(x, y, texts[i]);
        end = x + surface.TextWidth(texts[i]);
    }
}

} // namespace

// Create reaches view_.productBox through ApplyChartSettings, so that callback can run before the
// constructor has returned and must not rely on the owner already holding the chart.
TClassicChart::TClassicChart(std::unique_ptr<TClassicChartPort> port, TClassicChartView view)
    : port_(std::move(port)), view_(std::move(view))
{
    Create();
}

TClassicChart::~TClassicChart()
{
    // The transfer's callbacks capture this object, so it has to be stopped before the members go.
    // Subscriptions are not released here; ReleaseProduct does that at close.
    port_->AbortHttp();
}

void TClassicChart::Create()
{
    if (const int32_t status = fmAllocBars(&data_.bars, kClassicBarCapacity); status != fmOK)
        fmErrMessageBox(status, "Error in fmAllocBars");
    fmReSizeBars(&data_.bars, 0);
    // The whole capacity is zeroed once, so MakePriceCharts only has to move the size along with
    // the bars.
    if (fmAllocArray(&data_.tradeMarks, kClassicBarCapacity) == fmOK)
        std::fill(data_.tradeMarks.data, data_.tradeMarks.data + data_.tradeMarks.max, 0.0);
    for (TClassicUdfLine& line : data_.udfLines)
        if (fmAllocArray(&line.values, kClassicBarCapacity) == fmOK)
            std::fill(line.values.data, line.values.data + line.values.max, 0.0);
    fmGraphInit(&data_.graph);
    data_.graph.titleHeight = 0;
    data_.graph.dateFont.size = 9;
    data_.graph.dateFont.bold = 1;
    // Sub-window 0 must exist before its line is added and before ApplyChartSettings, which
    // colours only the sub-windows already present.
    AddGraphSubwin(&data_.graph, 0);
    const TClassicSettings& s = data_.settings;
    AddGraphLine(&data_.graph, 0, 0, 0, s.tickerlinecolor, s.tickerlineweight, qm::kPenNull);
    ApplyChartSettings();
}

void TClassicChart::ApplyChartSettings()
{
    const TClassicSettings& s = data_.settings;
    fmGraph& g = data_.graph;
    g.look3D = s.appearance;
    g.axisFlags = s.scalepos;
    g.backColor = s.backgroundcol;
    for (int32_t i = 0; i < g.subwinCount; ++i)
        g.subwins[i].backColor = s.backgroundcol;
    g.vGridWidth = s.ygridweight;
    g.vGridStyle = s.gridtype;
    g.vGridColor = s.gridcolor;
    // A black background (0) needs white text; any other background uses the system's window text
    // colour.
    const int32_t textColor = s.backgroundcol == 0 ? 0xFFFFFF : fmSysWindowText;
    g.valueFont.color = textColor;
    g.dateFont.color = textColor;
    g.barSpacing = kBarSpacing;
    for (int32_t i = 0; i < g.subwinCount; ++i) {
        fmSubwin& sub = g.subwins[i];
        if (s.xgridweight != 0) {
            sub.leftGridColor = sub.rightGridColor = s.gridcolor;
            sub.leftGridStyle = sub.rightGridStyle = s.gridtype;
            sub.leftGridWidth = sub.rightGridWidth = s.xgridweight;
        } else {
            // A width of 0 alone switches these grid lines off; their colour and style are left as
            // they were.
            sub.leftGridWidth = sub.rightGridWidth = 0;
        }
    }
    if (view_.productBox)
        view_.productBox(s.prod_code);
}

void TClassicChart::ShowProduct(const std::string& code)
{
    if (!LockId)
        FollowProduct(code);
}

void TClassicChart::FollowProduct(const std::string& code)
{
    // An id of 0 or more counts as bound to a strategy.
    if (StrategyId < 0)
        ChangeProduct(code);
}

void TClassicChart::SetProduct(const std::string& code)
{
    ChangeProduct(code);
}

void TClassicChart::EnterProduct(const std::string& text)
{
    char code[16] = {};
    // The buffer is zeroed first and read with strnlen below because a code that fills all 16
    // bytes has no terminator.
    NormalizeProdCode(code, text.c_str());
    if (!chartBuilt_ || ConfirmDrawingsLoss(GetLangText(txt::ChangeRemovesLines)))
        FollowProduct(std::string(code, strnlen(code, sizeof code)));
}

// Decides among three outcomes: a product the store does not know waits in pendingProduct_ with
// its price subscription kept, one with a known trade class is switched to, and one without gives
// its subscription back and leaves the current product in place. An empty or unchanged code does
// nothing.
void TClassicChart::ChangeProduct(const std::string& code)
{
    if (code.empty() || SameCode(code, data_.settings.prod_code))
        return;
    port_->SubscribePrice(code);
    if (!port_->ProductKnown(code)) {
        pendingProduct_ = code.substr(0, 16);
        return;
    }
    if (port_->TradeClassKnown(code))
        SwitchProduct(code);
    else
        port_->ReleasePrice(code);
}

void TClassicChart::CheckPendingProduct()
{
    if (pendingProduct_.empty() || SameCode(pendingProduct_, data_.settings.prod_code) ||
        !port_->ProductKnown(pendingProduct_))
        return;
    // A copy is needed because the member is cleared before the code is used. The price
    // subscription made by ChangeProduct is still held, so it is either handed on to SwitchProduct
    // or released here.
    const std::string code = pendingProduct_;
    pendingProduct_.clear();
    if (port_->TradeClassKnown(code))
        SwitchProduct(code);
    else
        port_->ReleasePrice(code);
}

// Expects the new product's price to be subscribed already, by ChangeProduct, and so adds only the
// ticker. The old product's two subscriptions go before its code is overwritten. LoadPeriod then
// blocks live trades, so trades of the new code cannot be merged into the old product's bars.
void TClassicChart::SwitchProduct(const std::string& code)
{
    std::string& current = data_.settings.prod_code;
    if (!current.empty()) {
        port_->ReleaseTicker(current);
        port_->ReleasePrice(current);
    }
    current = code.substr(0, 16);
    port_->SubscribeTicker(current);
    if (view_.productBox)
        view_.productBox(current);
    LoadPeriod(PeriodToLoad());
}

void TClassicChart::ReleaseProduct()
{
    const std::string& current = data_.settings.prod_code;
    if (current.empty())
        return;
    port_->ReleaseTicker(current);
    port_->ReleasePrice(current);
}

void TClassicChart::TakeLoadedSettings()
{
    ApplyChartSettings();
    std::string code;
    // Emptying the stored code first matters twice: ChangeProduct would otherwise see the same
    // code and return without loading, and SwitchProduct would release subscriptions that were
    // never made for the code just read.
    code.swap(data_.settings.prod_code);
    SetProduct(code);
}

// Returns 0 when the download has started, -1 when it could not, and kClassicLoadNoLink when there
// is no address yet. Each unsuccessful return also sets loadState_; after a start the state stays
// as it was until the answer arrives.
int32_t TClassicChart::RequestChartData(const std::string& code, int32_t period, int32_t fromTime,
                                        int32_t toTime)
{
    if (code.empty()) {
        loadState_ = kClassicLoadFailed;
        return -1;
    }
    const std::string link = port_->ChartLink();
    if (link.empty()) {
        loadState_ = kClassicLoadNoLink;
        // The bars are emptied because LoadPeriod goes on to build an empty chart in this case.
        if (const int32_t status = fmReSizeBars(&data_.bars, 0); status != fmOK)
            fmErrMessageBox(status, "Error in fmReSizeBars");
        return kClassicLoadNoLink;
    }
    // The query carries the user's sign-on token: never over plain http.
    if (!IsSecureChartLink(link)) {
        // Reloads can come again and again, so the log line is written only once per chart.
        if (!insecureLinkLogged_)
            WriteLog("Classic chart: the chart link is not https, no chart data is asked for");
        insecureLinkLogged_ = true;
        loadState_ = kClassicLoadFailed;
        return -1;
    }
    TClassicQuery query = port_->SessionQuery();
    query.chartLink = link;
    query.product = code;
    query.period = period;
    query.fromTime = fromTime;
    query.toTime = toTime;
    const std::string address = ClassicChartAddress(query);
    // The full address holds the sign-on token, so only the masked form may be printed.
    DebugPrint("Classic chart query: %s", MaskedChartAddress(address).c_str());
    // Each request gets its own number, and the callbacks act only if theirs is still the latest.
    // If load 5 starts while 4 is running, an answer to 4 compares 4 with 5 and is ignored.
    const uint64_t number = ++loadNumber_;
    const int started = port_->StartHttp(
        address,
        [this, number](const std::string& body) {
            if (number == loadNumber_)
                AnswerDone(body);
        },
        [this, number] {
            if (number == loadNumber_)
                AnswerFailed();
        });
    if (started != 0) {
        QueuePopupMsg("Http Chart Connection Error", "Error");
        loadState_ = kClassicLoadFailed;
        return -1;
    }
    if (view_.caption)
        view_.caption("VQ Chart Analysis - <Loading...>");
    return 0;
}

int32_t TClassicChart::PeriodToLoad() const
{
    // With period 60 shown and 300 on its way, a product switch asks for 300, so the user's choice
    // is not lost.
    return loading_ ? requestedPeriod_ : data_.settings.charttime;
}

// The period is only remembered here. settings.charttime changes in RebuildChart, so a failed load
// leaves the shown period and its menu marks as they were.
void TClassicChart::LoadPeriod(int32_t period)
{
    loading_ = true;
    requestedPeriod_ = period;
    const int32_t result = RequestChartData(data_.settings.prod_code, period, 0, 0);
    // kClassicLoadNoLink is 2 and so passes RebuildChart's test against kClassicLoadRead (1). The
    // window then shows an empty chart in the new period.
    if (result == kClassicLoadNoLink && loadState_ == kClassicLoadNoLink) {
        RebuildChart();
        loading_ = false;
    } else if (result < 0) {
        // Nothing is in flight, so live trades may go on.
        loading_ = false;
    }
}

void TClassicChart::Poll()
{
    // AnswerDone or AnswerFailed runs inside this call, so the bars and the graph may have changed
    // when it returns.
    port_->DeliverHttp();
}

void TClassicChart::AnswerDone(const std::string& body)
{
    const TClassicBarsRead read = ReadClassicAnswer(body, requestedPeriod_, data_.bars);
    if (read.result != TClassicAnswer::Read) {
        // A failed state makes AddTicker drop trades until a later load succeeds.
        loadState_ = kClassicLoadFailed;
        loading_ = false;
        if (view_.caption)
            view_.caption(Caption());
        return;
    }
    // These extremes must be in place before RebuildChart, whose ApplyScaleSpace call computes the
    // price scale from them.
    live_.maxHigh = read.maxHigh;
    live_.minLow = read.minLow;
    DebugPrint("DDE Chart Http Done. size:%d", data_.bars.size);
    if (data_.bars.size > 0) {
        live_.firstBarDate = data_.bars.date.data[0];
        live_.lastBarDate = data_.bars.date.data[data_.bars.size - 1];
    }
    // Must be set before RebuildChart, which returns at once for any state below kClassicLoadRead.
    loadState_ = kClassicLoadRead;
    RebuildChart();
    loading_ = false;
}

void TClassicChart::AnswerFailed()
{
    loadState_ = kClassicLoadFailed;
    loading_ = false;
    if (view_.caption)
        view_.caption(Caption());
}

// Sets up the two charts of sub-window 0 that come before any indicator: the prices at index 0 and
// the trade marks at index 1. It runs after each load and again when a trade changes the number of
// bars in a way that needs the charts renewed.
void TClassicChart::MakePriceCharts()
{
    const TClassicSettings& s = data_.settings;
    const bool ticks = s.charttime == 0;
    const int32_t style = ticks ? fmStyleLine : s.chartstyle;
    // Tick charts are always drawn as a line with the colours of entry 0. Otherwise the clamp
    // keeps the index inside the per-style tables.
    const int32_t entry = ticks ? 0 : std::clamp(s.chartstyle, 0, kClassicPriceStyles - 1);
    chartReady_ = AddPriceChart(&data_.graph, 0, 0, &data_.bars, style, s.ChartCol[entry][0],
                                s.ChartCol[entry][1], s.outlineCol, s.lineweight[entry], s.linetype[entry]);
    int32_t decimals = 0;
    priceTick_ = 1;
    std::string name;
    if (!port_->ProductInfo(s.prod_code, decimals, priceTick_, name)) {
        // Both values are set again because a failing ProductInfo may already have written to
        // them.
        decimals = 0;
        priceTick_ = 1;
    }
    data_.decInPrice = decimals;
    fmGraphChartSetPrecision(&data_.graph, 0, 0, decimals, priceTick_);
    // The marks need one value per bar, but never more than were allocated.
    data_.tradeMarks.size = std::min(data_.bars.size, data_.tradeMarks.max);
    if (const int32_t status = fmGraphChartAdd(&data_.graph, 0, 1, 0, 1, 1, 0, 0, 0, &data_.tradeMarks,
                                               &data_.bars, kTradeMarkStyle, 0x80, 0x8000, 0xFF0000, 2, 0, 0);
        status != fmOK)
        fmErrMessageBox(status, "Error in fmGraphChartAdd");
}

void TClassicChart::RebuildChart()
{
    if (loadState_ < kClassicLoadRead)
        return;
    // Comes first because MakePriceCharts, Caption and the period menus' callback depend on the
    // period now shown.
    data_.settings.charttime = requestedPeriod_;
    MakePriceCharts();
    if (view_.periodShown)
        view_.periodShown();
    if (view_.caption)
        view_.caption(Caption());
    ApplyScaleSpace();
    const bool hasBars = data_.bars.size > 0;
    // The indicators are created once and from then on only rebuilt, so chartBuilt_ never goes
    // back to false. Without bars, only the volume is built.
    if (!chartBuilt_) {
        if (hasBars)
            BuildIndicatorsFirstTime(data_);
        else
            BuildVolumeFirstTime(data_);
        chartBuilt_ = true;
    } else if (hasBars) {
        RebuildIndicators(data_, 1, false);
    } else {
        RebuildVolumeOnly(data_);
    }
    // A load takes the drawings away; the ticker line stays.
    fmGraph& g = data_.graph;
    for (int32_t s = 0; s < g.subwinCount; ++s) {
        // Items are removed from the end, so the remaining indexes stay valid. A failed removal
        // ends the loop, which could otherwise run forever.
        while (g.subwins[s].shapes.count > 0 && RemoveGraphShape(&g, s, g.subwins[s].shapes.count - 1)) {
        }
        const int32_t keep = s == 0 ? 1 : 0;
        while (g.subwins[s].lines.count > keep && RemoveGraphLine(&g, s, g.subwins[s].lines.count - 1)) {
        }
    }
    ResetDrawTags(data_);
    // Leaves five empty bar places to the right of the newest bar: 200 bars give 205. The
    // scrolling, zooming and resizing code counts on the same 5.
    g.lastBar = data_.bars.size + 5;
    ShowLastPrice();
    Repaint();
    SetScrollRange();
    ValuesChanged();
    if (view_.barsLoaded)
        view_.barsLoaded();
}

void TClassicChart::ChangePeriodTo(int32_t period, TextId question)
{
    // The comparison is with the period shown, not the one requested, so choosing the shown period
    // while another is loading leaves that load running.
    if (!chartReady_ || period == data_.settings.charttime)
        return;
    if (ConfirmDrawingsLoss(GetLangText(question)))
        LoadPeriod(period);
}

void TClassicChart::ChangePeriod()
{
    // A standard exception from the reload is logged and shown here, so it does not reach the
    // caller.
    try {
        LoadPeriod(PeriodToLoad());
    } catch (const std::exception&) {
        WriteLog("CliPoll Exception: ChtPeriodChange Exception!");
        AppMessageBox("CliPoll Exception: ChtPeriodChange Exception!", "CliPollExc", kMbOk);
    }
}

bool TClassicChart::ConfirmDrawingsLoss(const char* question) const
{
    const fmGraph& g = data_.graph;
    bool drawings = false;
    // Sub-window 0 holds the ticker line, so only a second line there counts as a drawing. This
    // must match what RebuildChart keeps.
    for (int32_t s = 0; s < g.subwinCount; ++s)
        drawings = drawings || g.subwins[s].shapes.count > 0 || g.subwins[s].lines.count > (s == 0 ? 1 : 0);
    if (!drawings)
        return true;
    return AskYesNoPopup(ClassicPrintf("%s ?", question).c_str(), "Quelmont");
}

void TClassicChart::AddTicker(time_t time, const std::string& code, double price, int32_t quantity,
                              int32_t tickerType)
{
    // Trades are dropped during a load because the answer replaces the bars. With no link the
    // state is 2, so trades are still taken and can fill the empty chart. The code is compared
    // without regard to case, over 16 characters.
    if (loading_ || loadState_ < kClassicLoadRead ||
        strncasecmp(code.c_str(), data_.settings.prod_code.c_str(), 16) != 0 ||
        (tickerType != kClassicTradeNormal && tickerType != kClassicTradeAuction))
        return;
    NewTrade = true;
    LastTradeQty = quantity;
    DebugPrint("DDE Chart:Bars size:%d", data_.bars.size);
    // MergeTrade changes the bars and the live state; the kind it returns tells how much of the
    // graph has to follow.
    const TTradeMergeResult merged =
        MergeTrade(data_.bars, live_, data_.settings.charttime, price, quantity, time);
    switch (merged.kind) {
    // Overflow and a failed resize leave before any repaint or callback. showOverflow decides
    // whether the user is told.
    case TTradeMerge::Overflow:
        if (merged.showOverflow)
            QueuePopupMsg(ClassicPrintf("%s !", GetLangText(txt::DataOverflow)).c_str(),
                          GetLangText(txt::ChartErrorTitle));
        return;
    case TTradeMerge::ResizeFailed:
        return;
    case TTradeMerge::Volume:
        break;
    // The bar count is unchanged, so the price charts stay and only the indicators are brought up
    // to date.
    case TTradeMerge::LastBar:
        RebuildIndicators(data_, 0, false);
        break;
    case TTradeMerge::NewBar:
        NewBar = true;
        [[fallthrough]];
    // Rebuilding the price charts also brings the trade marks to the new bar count, before the
    // indicators are calculated and the view moves on.
    case TTradeMerge::FirstBar:
    case TTradeMerge::LaterTick:
        MakePriceCharts();
        RebuildIndicators(data_, 1, true);
        FollowLastBar();
        ApplyScaleSpace();
        break;
    // Only the view moves on; neither the price charts nor the indicators are rebuilt for this
    // kind.
    case TTradeMerge::Tick:
        FollowLastBar();
        break;
    }
    if (merged.scaleChanged)
        ApplyScaleSpace();
    ShowLastPrice();
    Repaint();
    SetScrollRange();
    ValuesChanged();
    if (view_.barTraded) {
        // FirstBar, LastBar and Volume report 0 rows; the other kinds that get this far report 1.
        const bool added = merged.kind == TTradeMerge::NewBar || merged.kind == TTradeMerge::Tick ||
                           merged.kind == TTradeMerge::LaterTick;
        view_.barTraded(added ? 1 : 0, data_.bars.size - 1);
    }
}

bool TClassicChart::AddIndicator(int32_t kind, int32_t subwin)
{
    // The sub-window may be an existing one or exactly the next: with 0 and 1 present, 2 is
    // appended and 3 is refused.
    if (!chartReady_ || data_.bars.size < 1 || kind < 1 || kind > kClassicKinds || subwin < 0 ||
        subwin >= kClassicSubwins || subwin > data_.graph.subwinCount)
        return false;
    int32_t(&row)[kClassicChartSlots] = data_.settings.chartnum[subwin];
    if (std::find(std::begin(row), std::end(row), kind) != std::end(row))
        return false;
    if (subwin == data_.graph.subwinCount) {
        if (!AddGraphSubwin(&data_.graph, subwin))
            return false;
        // A new sub-window has neither its share of the height nor colours and grid, so both are
        // applied to all of them again.
        ApplyWinHeights(data_);
        ApplyChartSettings();
    }
    // The user-defined lines stay after the indicators of the list.
    if (subwin == 0)
        DetachUdfLines(data_);
    const int32_t before = data_.graph.subwins[subwin].charts.count;
    const bool built = BuildIndicator(data_, kind, subwin, 1);
    const int32_t after = data_.graph.subwins[subwin].charts.count;
    // The chart list has one entry per chart, not per indicator: a kind that adds three charts
    // after one existing chart fills entries 1 to 3. Charts beyond the list's slots are not
    // recorded.
    for (int32_t c = before; c < after && c < kClassicChartSlots; ++c)
        row[c] = kind;
    // Comes before the test of the result so that the user-defined lines return even when the
    // indicator could not be built.
    if (subwin == 0)
        AttachUdfLines(data_);
    if (!built)
        return false;
    Repaint();
    return true;
}

int32_t TClassicChart::SubwinForKind(int32_t kind) const
{
    if (kind == kKindSma || kind == kKindWma || kind == kKindEma || kind == kKindBollinger ||
        kind == kKindSar)
        return 0;
    // A sub-window that does not exist yet counts as empty. Because the search goes upward, it
    // stops at the next free number at the latest, which is one AddIndicator accepts.
    for (int32_t s = 1; s < kClassicSubwins; ++s)
        if (s >= data_.graph.subwinCount || data_.settings.chartnum[s][0] == 0)
            return s;
    return kClassicSubwins - 1;
}

void TClassicChart::SetLastChartPrecision(int32_t subwin)
{
    if (subwin < 0 || subwin >= data_.graph.subwinCount || data_.graph.subwins[subwin].charts.count < 1)
        return;
    fmGraphChartSetPrecision(&data_.graph, subwin, data_.graph.subwins[subwin].charts.count - 1,
                             data_.decInPrice, priceTick_);
}

void TClassicChart::FollowLastBar()
{
    const int32_t n = data_.bars.size;
    // With 101 bars, a view ending at 105 moves to 106, and one ending at 120 is pulled back to
    // 106. A view scrolled back to 50 moves to 51, keeping its distance from the newest bar.
    if (n + 5 < data_.graph.lastBar)
        data_.graph.lastBar = n + 5;
    else
        ++data_.graph.lastBar;
}

void TClassicChart::ShowLastPrice()
{
    fmSubwin* sub = data_.graph.subwinCount > 0 ? &data_.graph.subwins[0] : nullptr;
    if (!sub || sub->lines.count < 1 || data_.bars.size < 1)
        return;
    sub->lines.items[0].value = data_.bars.close.data[data_.bars.size - 1];
    sub->lines.items[0].penStyle = data_.settings.tickerlinetype;
}

void TClassicChart::ApplyScaleSpace()
{
    if (data_.bars.size < 1 || !chartReady_ || data_.graph.subwinCount < 1 ||
        data_.graph.subwins[0].charts.count < 1)
        return;
    fmChart& price = data_.graph.subwins[0].charts.items[0];
    // With a space of 10, a highest high of 200 and a lowest low of 100, the scale runs from 90 to
    // 220. A space of 0 hands the scale back to the graph.
    if (HighLowSpace != 0) {
        price.autoMin = price.autoMax = 0;
        price.maxValue = live_.maxHigh + live_.maxHigh * HighLowSpace * 0.01;
        price.minValue = live_.minLow - live_.minLow * HighLowSpace * 0.01;
    } else {
        price.autoMin = price.autoMax = 1;
    }
}

void TClassicChart::ZoomIn()
{
    fmGraph& g = data_.graph;
    // The last step allowed is from 60 to 61, so kZoomMax itself can be reached.
    if (!chartReady_ || data_.bars.size < 1 || g.barSpacing > kZoomMax - 1)
        return;
    // When the view spans more places than there are bars plus the margin, its end is brought back
    // to the margin first, so the zoom does not start from empty space.
    if (g.lastBar - g.firstBar > data_.bars.size + 5)
        g.lastBar = data_.bars.size + 5;
    ++g.barSpacing;
    Repaint();
    SetScrollRange();
}

void TClassicChart::ZoomOut()
{
    fmGraph& g = data_.graph;
    // Spacing 1 can still go down to 0, where zooming out stops.
    if (!chartReady_ || data_.bars.size < 1 || g.barSpacing < 1)
        return;
    if (g.lastBar - g.firstBar > data_.bars.size + 5)
        g.lastBar = data_.bars.size + 5;
    --g.barSpacing;
    Repaint();
    SetScrollRange();
}

void TClassicChart::Scroll(int32_t position)
{
    if (!chartReady_ || data_.bars.size < 1 || position == data_.graph.lastBar)
        return;
    data_.graph.lastBar = position;
    Repaint();
}

void TClassicChart::Resize(int32_t width, int32_t height)
{
    ApplyWinHeights(data_);
    data_.graph.rcGraph = {0, 0, width, height};
    if (data_.bars.size + 5 < data_.graph.lastBar)
        data_.graph.lastBar = data_.bars.size + 5;
    Repaint();
    SetScrollRange();
}

// The position is the last shown bar, not the first, so the smallest one is a full page. With 100
// bars and a view from 40 to 105, the page and minimum are 65, and the maximum and position are
// 105. Nothing is reported while the page is empty or negative.
void TClassicChart::SetScrollRange()
{
    const fmGraph& g = data_.graph;
    const int32_t page = g.lastBar - g.firstBar;
    if (page <= 0 || !view_.scrollRange)
        return;
    view_.scrollRange(page, page, std::max(data_.bars.size + 5, g.lastBar), g.lastBar);
}

void TClassicChart::ValuesChanged() const
{
    if (view_.valuesChanged)
        view_.valuesChanged();
}

void TClassicChart::Repaint() const
{
    if (view_.repaint)
        view_.repaint();
}

void TClassicChart::Paint(qm::DrawSurface& surface)
{
    fmGraphPaint(&data_.graph, &surface);
    // The painted geometry fixes the first shown bar the scroll bar uses.
    SetScrollRange();
    const int32_t n = data_.bars.size;
    if (!chartReady_ || n < 1 || data_.graph.subwinCount < 1)
        return;
    // Without the cross-hair the legends show the newest bar. In cross-hair mode the values
    // captured earlier are left alone.
    if (!CrossHair)
        CaptureLegendValues(data_, n - 1);
    qm::SurfaceState state(surface);
    surface.SetBrush({});
    surface.SetFont({.face = "Arial", .pixelHeight = 11});
    surface.SetBkColor(data_.settings.backgroundcol);
    const int32_t top0 = data_.graph.subwins[0].rcSub.top;
    // In cross-hair mode the bar under the mouse, in any classic chart.
    for (int32_t s = 0; s < kClassicSubwins && s < data_.graph.subwinCount; ++s) {
        std::vector<std::string> texts;
        std::vector<int32_t> lefts;
        std::vector<int32_t> colours;
        // The price sub-window's line starts with the bar's time and prices.
        if (s == 0) {
            constexpr int32_t kBarTextLefts[] = {5, 120, 180, 240, 300};
            // The mouse may be over a chart with more bars than this one; BarTexts clamps the
            // index, so the newest bar is shown then.
            texts = BarTexts(CrossHair ? ClassicMouseBar->Bar() : n - 1);
            texts.resize(std::min(texts.size(), std::size(kBarTextLefts)));
            lefts.assign(kBarTextLefts, kBarTextLefts + texts.size());
            colours.assign(texts.size(), data_.settings.backgroundcol == 0 ? 0xFFFFFF : 0);
        }
        const std::vector<TLegendItem>& items = data_.legends[s];
        for (size_t i = 0; i < items.size(); ++i) {
            texts.push_back(LegendCaption(items[i], data_.decInPrice));
            lefts.push_back(LegendX(s, static_cast<int32_t>(i) + 1));
            colours.push_back(items[i].color);
        }
        DrawHeaderLine(surface, s == 0 ? top0 : data_.graph.subwins[s].rcSub.top, texts, lefts, colours);
    }
}

std::string TClassicChart::Caption() const
{
    const TClassicSettings& s = data_.settings;
    int32_t decimals = 0;
    int32_t tick = 0;
    std::string name;
    // The result is not checked: for an unknown product the name stays empty and the caption shows
    // the code alone.
    port_->ProductInfo(s.prod_code, decimals, tick, name);
    const std::string code = UpperCode(s.prod_code);
    std::string caption;
    if (s.charttime == 0) {
        caption = ClassicPrintf("VQ %s-<%s-%s %s>", GetLangText(txt::ChartAnalysis),
                                GetLangText(txt::TickerChartCaption), code.c_str(), name.c_str());
    } else {
        // A period of 30 gives "30" with the seconds text and 300 gives "5" with the minutes text.
        // Periods above 3600 show 60.
        const int32_t number = s.charttime < 60 ? s.charttime : s.charttime <= 3600 ? s.charttime / 60 : 60;
        caption = ClassicPrintf("VQ %s-<%d %s-%s %s>", GetLangText(txt::ChartAnalysis), number,
                                GetLangText(s.charttime < 60 ? txt::SecChart : txt::MinChart), code.c_str(),
                                name.c_str());
    }
    if (StrategyId > 0 && !StrategyName.empty())
        caption += ClassicPrintf("-[%s]", StrategyName.c_str());
    return caption;
}

std::vector<std::string> TClassicChart::BarTexts(int32_t index) const
{
    const int32_t n = data_.bars.size;
    if (n < 1 || !chartReady_)
        return {};
    index = std::clamp(index, 0, n - 1);
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    fmDateToYMD(data_.bars.date.data[index], &y, &mo, &d, &h, &mi, &sec);
    const int32_t dec = data_.decInPrice;
    // The seconds are aligned to the chart's period before printing, while DataBoxText prints them
    // as stored. The order of the five texts must match kBarTextLefts in Paint.
    return {ClassicPrintf("T %d-%d-%d-%d:%d:%02i", y, mo, d, h, mi,
                          static_cast<int>(AlignTimeToPeriod(sec, data_.settings.charttime))),
            ClassicPrintf("O %.*f", dec, data_.bars.open.data[index]),
            ClassicPrintf("H %.*f", dec, data_.bars.high.data[index]),
            ClassicPrintf("L %.*f", dec, data_.bars.low.data[index]),
            ClassicPrintf("C %.*f", dec, data_.bars.close.data[index])};
}

std::string TClassicChart::DataBoxText(int32_t index) const
{
    const int32_t n = data_.bars.size;
    // Only bars are needed here, so this text is available even when chartReady_ is false, unlike
    // BarTexts.
    if (n < 1)
        return {};
    index = std::clamp(index, 0, n - 1);
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    fmDateToYMD(data_.bars.date.data[index], &y, &mo, &d, &h, &mi, &sec);
    const int32_t dec = data_.decInPrice;
    std::string text = ClassicPrintf("%s: %d\n", GetLangText(txt::Bar), index);
    text += ClassicPrintf("%s: %d-%d-%d-%d:%d:%d\n", GetLangText(txt::DataBoxTime), y, mo, d, h, mi, sec);
    text += ClassicPrintf("%s: %.*f\n", GetLangText(txt::MarkOpen), dec, data_.bars.open.data[index]);
    text += ClassicPrintf("%s: %.*f\n", GetLangText(txt::MarkHigh), dec, data_.bars.high.data[index]);
    text += ClassicPrintf("%s: %.*f\n", GetLangText(txt::MarkLow), dec, data_.bars.low.data[index]);
    text += ClassicPrintf("%s: %.*f\n", GetLangText(txt::MarkClose), dec, data_.bars.close.data[index]);
    text += ClassicPrintf("%s: %.*f", GetLangText(txt::DataBoxVolume), 0, data_.bars.volume.data[index]);
    return text;
}
