// Live trades folded into the chart model's bars, the last-price line and
// label, and painting with the header line.
#include "charts/Newvqchartgraph.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ta/Fmdate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr double kSecond = 1.15740741e-05; // one second in days
// In days, just under one second (about 0.95 s). A trade this close to the next bar's due time
// opens that bar instead of joining the last one.
constexpr double kMergeTolerance = 1.1e-05;

// A live bar set is full 1000 bars before its capacity (19000 of 20000),
// a tick chart at 1000 bars; a shrink keeps a quarter of the capacity (5000)
// or 500 ticks.
int32_t FullAt(int32_t capacity, int32_t interval)
{
    // Capping a tick chart at capacity - 2 makes it shrink before AppendBar would refuse a bar.
    // The floor of 2 covers capacities of about 1000 or less, where the subtraction would give
    // zero or a negative number.
    return interval == 1 ? std::min(1000, capacity - 2) : std::max(2, capacity - 1000);
}

int32_t KeptAfterShrink(int32_t capacity, int32_t interval)
{
    return interval == 1 ? std::min(500, capacity / 4) : capacity / 4;
}

// Runs one step and logs a std::exception instead of letting it out, so the caller goes on with
// its next step. The format needs exactly one %s, for the exception's text.
template <typename Step> void Guarded(const char* format, Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        WriteLog(format, e.what());
    }
}

} // namespace

void TNewVQChartGraph::SetSeriesSizes(int32_t n)
{
    if (fmReSizeBars(&Bars, n) != 0)
        fmErrMessageBox(fmErrInvalidParm, "Error in fmReSizeBars UpdateBarData");
}

// Adds one bar at the end and returns its index, or -1 after a message when there is no room. The
// last place of the capacity is never filled: with 20000, a bar is refused once 19999 are held.
int32_t TNewVQChartGraph::AppendBar(double date, double open, double high, double low, double close,
                                    double volume)
{
    const int32_t n = Bars.size;
    if (n + 1 >= Bars.max || fmReSizeBars(&Bars, n + 1) != 0) {
        fmErrMessageBox(fmErrInvalidParm, "Error in fmReSizeBars UpdateBarData");
        return -1;
    }
    SetBar(n, open, high, low, close, volume, date, 0);
    // The first two doubles of infoValues are the dates of the oldest and newest bar. A new bar
    // moves only the second.
    double range[2];
    std::memcpy(range, Bars.infoValues, sizeof range);
    range[1] = date;
    std::memcpy(Bars.infoValues, range, sizeof range);
    return n;
}

// Keeps the newest `keep` bars, every series moved so that the session
// flags stay on their bars.
void TNewVQChartGraph::ShrinkBars(int32_t keep)
{
    const int32_t n = Bars.size;
    if (n <= keep)
        return;
    for (int k = 0; k < fmSeriesCount; ++k) {
        fmArray* s = fmBarSeries(&Bars, k);
        // Source and target may overlap; copying forwards is sound because the target starts
        // first. From 19000 bars with 5000 kept, bar 14000 becomes bar 0.
        std::copy(s->data + (n - keep), s->data + n, s->data);
    }
    double range[2];
    std::memcpy(range, Bars.infoValues, sizeof range);
    // Read after the move, when place 0 already holds the oldest bar that was kept.
    range[0] = Bars.date.data[0];
    std::memcpy(Bars.infoValues, range, sizeof range);
    // The size is cut last, since the bars being moved lie beyond the new size.
    fmReSizeBars(&Bars, keep);
}

void TNewVQChartGraph::ViewFollowsNewBar()
{
    // The right end of the view moves on by one bar with each new one. If the bars were just cut
    // and it now lies past the bars and the margin, it is pulled back to that edge.
    const int32_t e = kRightMarginBars + Bars.size;
    Graph.lastBar = e < Graph.lastBar ? e : Graph.lastBar + 1;
}

// Folds one trade, or a finished bar, into the bars. It either starts the set, shrinks a full set
// and appends, merges into the last bar, or appends a new bar. The interval is in seconds, and 1
// means a tick chart, which never merges. Bars must be changed before AddBaseChart and
// UpdateIndicatorCharts, which work from them.
void TNewVQChartGraph::UpdateBarData(time_t time, double open, double high, double low, double close,
                                     int32_t volume, int32_t decimals, int32_t priceStep, int32_t interval)
{
    const int32_t n = Bars.size;
    // Without a positive interval a trade cannot be assigned to a bar, so it is dropped until the
    // set is full. The limits are then those of a set that is not a tick chart, which is what the
    // 60 selects.
    if (interval <= 0) {
        if (n < FullAt(Bars.max, 60))
            return;
        ShrinkBars(KeptAfterShrink(Bars.max, 60));
        if (AppendBar(ChartTimeToDate(time), open, high, low, close, volume) >= 0)
            ViewFollowsNewBar();
        return;
    }
    const int32_t threshold = FullAt(Bars.max, interval);
    if (n == 0) {
        // The first bar takes its date from the minute text and not from ChartTimeToDate. Later
        // bars are dated in steps from the bar before, so this date sets the grid for them.
        const double date = fmDateStrToDate(FormatChartMinute(time).c_str(), fmOrderYMD);
        if (fmReSizeBars(&Bars, 1) != 0)
            return;
        SetBar(0, open, high, low, close, volume, date, 0);
        SetDateRange(date, date);
        AddBaseChart(decimals, priceStep);
        UpdateIndicatorCharts(false);
        ViewFollowsNewBar();
        if (OnGraphNotify)
            OnGraphNotify(0, 0);
        return;
    }
    // After a shrink the new bar is dated by the trade itself, not by a number of steps from the
    // last bar.
    if (n >= threshold) {
        ShrinkBars(KeptAfterShrink(Bars.max, interval));
        if (AppendBar(ChartTimeToDate(time), open, high, low, close, volume) < 0)
            return;
        AddBaseChart(decimals, priceStep);
        UpdateIndicatorCharts(false);
        ViewFollowsNewBar();
        return;
    }
    const double tradeDate = ChartTimeToDate(time);
    const double last = Bars.date.data[n - 1];
    const double gap = tradeDate - last;
    // How far the trade is from the moment the next bar is due, in days.
    const double d = std::fabs(gap - interval * kSecond);
    // With 60 seconds, a trade 30 seconds after the last bar's date merges, and one after exactly
    // 60 opens a new bar. One dated before the last bar gives a negative gap and merges too.
    if (gap < interval * kSecond && d >= kMergeTolerance && interval != 1) {
        // The merged bar keeps its open and date; volume adds up, high and low widen, and the
        // close is replaced.
        Bars.volume.data[n - 1] += volume;
        Bars.high.data[n - 1] = std::max(Bars.high.data[n - 1], high);
        Bars.low.data[n - 1] = std::min(Bars.low.data[n - 1], low);
        Bars.close.data[n - 1] = close;
        UpdateIndicatorCharts(true);
        if (OnGraphNotify)
            OnGraphNotify(0, n - 1);
        return;
    }
    const time_t previous = ChartDateToTime(last);
    // Whole intervals since the last bar. With 60 seconds, a trade 150 seconds later gives 2, so
    // the new bar is dated 120 seconds on, and no bars are made for the interval skipped.
    int64_t k = previous < 1 ? 0 : (static_cast<int64_t>(time) - previous) / interval;
    // A trade a fraction early passed the tolerance above, but the whole-number division still
    // gives 0. Without this the new bar would get the last bar's date.
    if (d < kMergeTolerance && k == 0)
        k = 1;
    double date = last;
    // Counting from the last date keeps bars on the grid, whatever second the trade came in. In a
    // tick chart, trades within the same second share one date.
    if (interval != 1)
        date = last + interval * kSecond * static_cast<double>(k);
    else if (time - previous > 0)
        date = last + kSecond * static_cast<double>(k);
    if (AppendBar(date, open, high, low, close, volume) < 0)
        return;
    AddBaseChart(decimals, priceStep);
    UpdateIndicatorCharts(false);
    ViewFollowsNewBar();
    // The first argument is 1 for an appended bar and 0 for a change to an existing one; the
    // second is the bar's index.
    if (OnGraphNotify)
        OnGraphNotify(1, n);
}

// Only the quantity is kept, for LastPriceLabel. The price shown there comes from the last bar's
// close.
void TNewVQChartGraph::SetLastTrade(int32_t quantity, double /*price*/)
{
    LastTradeQty = quantity;
}

// Brings the last-price line in step with ShowTickLine: removes it when off, moves it when it is
// already there, and adds it otherwise. It can therefore be called repeatedly without adding a
// second line.
void TNewVQChartGraph::ApplyTickLine()
{
    if (Graph.subwinCount < 1 || Graph.subwins[0].charts.count < 1)
        return;
    Slot* slot = SlotOf(0);
    if (!slot)
        return;
    const double lastClose = Bars.size > 0 ? Bars.close.data[Bars.size - 1] : 0.0;
    if (!ShowTickLine) {
        // Runs backwards so that an erased entry does not make the loop skip the next one.
        for (int32_t i = static_cast<int32_t>(slot->lines.size()) - 1; i >= 0; --i) {
            if (slot->lines[i].Kind != kLineKindTickLine)
                continue;
            // The graph's lines and the slot's records are matched by position, so both lose entry
            // i, and the later records are renumbered to their new places.
            fmGraphLineRemove(&Graph, 0, i);
            slot->lines.erase(slot->lines.begin() + i);
            for (size_t j = i; j < slot->lines.size(); ++j)
                slot->lines[j].LineNo = static_cast<int32_t>(j);
        }
        return;
    }
    for (const TVQChartLine& line : slot->lines)
        if (line.Kind == kLineKindTickLine) {
            MoveTickLine();
            return;
        }
    // The capacity is tested first, so with a full list no line is added to the graph. The record
    // follows only after the graph has accepted the line, which keeps the two lists the same
    // length.
    if (slot->lines.size() >= kSlotListCapacity ||
        fmGraphLineAdd(&Graph, 0, -1, 0, lastClose, TickLineColor, TickLineWidth, TickLineType, 0, 0) != 0) {
        fmErrMessageBox(fmErrInvalidParm, "Error in fmGraphLineAdd");
        return;
    }
    slot->lines.push_back({static_cast<int32_t>(slot->lines.size()), kLineKindTickLine});
}

void TNewVQChartGraph::SetTickLineStyle(int32_t color, int32_t penStyle, int32_t width)
{
    // With the line switched off, or no sub-window, neither the drawing nor the stored style
    // changes.
    Slot* slot = ShowTickLine && Graph.subwinCount >= 1 ? SlotOf(0) : nullptr;
    if (!slot)
        return;
    for (const TVQChartLine& line : slot->lines) {
        // LineNo indexes the graph's own list, so a record without a drawn line must be passed
        // over.
        if (line.Kind != kLineKindTickLine || line.LineNo >= Graph.subwins[0].lines.count)
            continue;
        fmLine& drawn = Graph.subwins[0].lines.items[line.LineNo];
        drawn.color = TickLineColor = color;
        drawn.penStyle = TickLineType = penStyle;
        drawn.width = TickLineWidth = width;
    }
}

// The order here is colour, width, pen style, while SetTickLineStyle takes colour, pen style,
// width. All are int32_t, so the compiler will not notice a swap. The result is -1 when the line
// is off. It is 0 even if no line is found, and then the outputs are untouched, so the caller
// should set them beforehand.
int TNewVQChartGraph::GetTickLineStyle(int32_t& color, int32_t& width, int32_t& penStyle)
{
    if (!ShowTickLine)
        return -1;
    Slot* slot = Graph.subwinCount >= 1 ? SlotOf(0) : nullptr;
    if (!slot)
        return 0;
    for (const TVQChartLine& line : slot->lines) {
        if (line.Kind != kLineKindTickLine || line.LineNo >= Graph.subwins[0].lines.count)
            continue;
        const fmLine& drawn = Graph.subwins[0].lines.items[line.LineNo];
        color = drawn.color;
        width = drawn.width;
        penStyle = drawn.penStyle;
        break;
    }
    return 0;
}

// Puts the line at the close of the newest bar. With no bars it stays where it was.
void TNewVQChartGraph::MoveTickLine()
{
    if (!ShowTickLine || Bars.size <= 0 || Graph.subwinCount < 1)
        return;
    Slot* slot = SlotOf(0);
    if (!slot)
        return;
    for (const TVQChartLine& line : slot->lines)
        if (line.Kind == kLineKindTickLine && line.LineNo < Graph.subwins[0].lines.count)
            Graph.subwins[0].lines.items[line.LineNo].value = Bars.close.data[Bars.size - 1];
}

// With two decimals, a close of 10.1 and a last quantity of 5, the text is 10.10(5); a quantity
// below 1 leaves out the brackets.
std::string TNewVQChartGraph::LastPriceLabel() const
{
    if (Bars.size <= 0)
        return "";
    char text[64];
    const double close = Bars.close.data[Bars.size - 1];
    if (LastTradeQty >= 1)
        std::snprintf(text, sizeof text, "%.*f(%d)", Decimals, close, LastTradeQty);
    else
        std::snprintf(text, sizeof text, "%.*f", Decimals, close);
    return text;
}

std::string TNewVQChartGraph::HeaderText(int32_t bar) const
{
    if (Bars.size <= 0 || bar < 0 || Graph.subwinCount < 1 || Graph.subwins[0].charts.count < 1)
        return "";
    // A bar number past the end shows the newest bar; a negative one has already given an empty
    // text above.
    bar = std::min(bar, Bars.size - 1);
    char date[32];
    // 86400 seconds are a day, so daily and longer bars show no time.
    fmFormatDate(Bars.date.data[bar], Interval >= 86400 ? "yyyy/mm/dd" : "yyyy/mm/dd hh:nn:ss", date);
    char text[400];
    // printf treats a negative precision as if none were given and would print six decimals.
    const int d = std::max(0, Decimals);
    // A tick chart shows a single price per bar, taken from the open.
    if (TickChart) {
        std::snprintf(text, sizeof text, "%.100s  %.100s %.*f", date, GetLangText(txt::TickerPrice), d,
                      Bars.open.data[bar]);
        return text;
    }
    std::snprintf(text, sizeof text, "%.100s  %s %.*f  %s %.*f  %s %.*f  %s %.*f", date,
                  GetLangText(txt::OpenLetter), d, Bars.open.data[bar], GetLangText(txt::HighLetter), d,
                  Bars.high.data[bar], GetLangText(txt::LowLetter), d, Bars.low.data[bar],
                  GetLangText(txt::CloseLetter), d, Bars.close.data[bar]);
    return text;
}

void TNewVQChartGraph::PaintHeader(qm::DrawSurface& dc, int32_t bar)
{
    const std::string header = HeaderText(bar);
    if (header.empty())
        return;
    qm::SurfaceState keep(dc);
    // White and -1 get black text; every other background gets white.
    const bool light = Graph.backColor == 0xFFFFFF || Graph.backColor == -1;
    dc.SetTextColor(light ? 0 : 0xFFFFFF);
    dc.SetBkColor(-1);
    const int32_t points = ChartIndTextSizeType == 2 ? 10 : ChartIndTextSizeType == 3 ? 12 : 8;
    qm::SurfFont font;
    // Points to pixels at 72 points per inch; adding 36, half of 72, rounds to the nearest. 8
    // points at 96 DPI are 10.67 pixels and give 11.
    font.pixelHeight = (points * dc.DpiY() + 36) / 72;
    dc.SetFont(font);
    // Measured after SetFont, because the height depends on the font just chosen.
    const int32_t headerHeight = dc.Metrics().height;
    dc.TextOut(5, Graph.subwins[0].rcSub.top, header);
    // The captions follow on the header line of each sub-window, each in the
    // colour of its chart.
    for (int32_t sub = 0; sub < Graph.subwinCount && sub < static_cast<int32_t>(subwinSlots_.size()); ++sub) {
        int32_t x = 5;
        // In the first sub-window the header already takes the top line, so its captions start one
        // line lower.
        const int32_t y = Graph.subwins[sub].rcSub.top + (sub == 0 ? headerHeight : 0);
        for (const TVQChartIndText& t : slots_[subwinSlots_[sub]].texts) {
            char text[160];
            // Captions show one decimal more than the price and at least two, so a price with 2
            // decimals gives 3. Array number 100 is printed without decimals.
            std::snprintf(text, sizeof text, "%s %.*f", t.Caption,
                          t.ArrayNum == 100 ? 0 : std::max(2, Decimals + 1), t.LastValue);
            dc.SetTextColor(t.Color);
            dc.TextOut(x, y, text);
            // The next caption starts 8 pixels after the end of this one.
            x += dc.TextWidth(text) + 8;
        }
    }
}

// Each guarded step stands alone, so one that throws is logged and the later ones are still drawn.
// The order is the stacking order: the graph first, then the texts, with the header and the
// cross-hair on top. The result is 1 even without a surface.
int TNewVQChartGraph::Paint(qm::DrawSurface* dc)
{
    if (!dc)
        return 1;
    Guarded("Chart BeelineOnPaint Exception: %s", [&] { BeelineOnPaint(); });
    RefreshTradingWords();
    Guarded("Chart fmGraphPaint Exception: %s", [&] { fmGraphPaint(&Graph, dc); });
    Guarded("Chart ShowFibonacciText Exception: %s", [&] { ShowFibonacciText(*dc); });
    Guarded("Chart ShowCombinationText Exception: %s", [&] { ShowCombinationText(*dc); });
    Guarded("Chart ShowMeasureText Exception: %s", [&] { ShowMeasureText(*dc); });
    Guarded("Chart CrossOverPos Exception: %s", [&] {
        // The header describes the bar under the cross-hair, or else the newest one. With no bars
        // this is -1, for which HeaderText returns an empty text and PaintHeader draws nothing.
        const int32_t bar = crossHair_ && crossBar_ >= 0 ? crossBar_ : Bars.size - 1;
        RefreshCaptions();
        PaintHeader(*dc, bar);
        if (crossHair_)
            DrawCrossHair(*dc);
    });
    return 1;
}
