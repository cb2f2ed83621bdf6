/*
 * Holds the bar series of a chart with its view settings, and converts between time_t, chart dates
 * and text. The constructor allocates the arrays to a fixed capacity; Init puts the view back to
 * its defaults and leaves the bars and pools alone. SetBar writes values without changing the bar
 * count, so ResizeBars sets the count, and SetDateRange comes after it because it reads that
 * count. Sub-windows reach their charts, texts and drawings through a table of slot numbers, and
 * indicator arrays are lent out by number from a pool.
 */
#include "charts/Newvqchartgraph.h"

#include "charts/Barfile.h"
#include "core/Commonio.h"
#include "ta/Fmdate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

double ChartTimeToDate(time_t time)
{
    char text[32];
    TimeToSlashText(time, text);
    return fmDateStrToDate(text, fmOrderYMD);
}

// Reads the date as local time. The C fields count years from 1900 and months from 0, so December
// 2025 becomes 125 and 11; -1 for tm_isdst lets mktime work out daylight saving itself.
time_t ChartDateToTime(double date)
{
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    fmDateToYMD(date, &y, &mo, &d, &h, &mi, &s);
    std::tm fields{};
    fields.tm_year = y - 1900;
    fields.tm_mon = mo - 1;
    fields.tm_mday = d;
    fields.tm_hour = h;
    fields.tm_min = mi;
    fields.tm_sec = s;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// Rounds down to a multiple of the interval, but only for intervals that are not whole minutes:
// with 5, 1765677603 becomes 1765677600. For 60 or 300 the result is 0, which is not a time. The
// check for 0 or less also keeps the remainder from dividing by zero.
int64_t AlignTimeToPeriod(int64_t seconds, int32_t interval)
{
    if (interval <= 0 || interval % 60 == 0)
        return 0;
    return seconds - seconds % interval;
}

// Seconds are cut off, not rounded: local time 10:00:45 on 14 December 2025 gives
// "2025/12/14/10/00/00". A time that cannot be converted gives an empty string.
std::string FormatChartMinute(time_t time)
{
    std::tm local{};
    if (!localtime_r(&time, &local))
        return "";
    char text[64]; // room for any int the fields could hold, as the compiler counts
    std::snprintf(text, sizeof text, "%04d/%02d/%02d/%02d/%02d/00", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return text;
}

// The field number is the position in the table below, 0 for open up to 4 for volume. Anything
// else, or a null pointer, leaves the target untouched.
void CopyBarsField(int32_t field, fmArray* target, const fmBars* bars)
{
    if (!target || !bars || field < 0 || field > 4)
        return;
    const fmArray* series[] = {&bars->open, &bars->high, &bars->low, &bars->close, &bars->volume};
    fmCopyArray(series[field], target);
}

TNewVQChartGraph::TNewVQChartGraph(int32_t capacity)
{
    fmGraphInit(&Graph);
    Graph.candleMode = -1;
    if (fmAllocBars(&Bars, capacity) != 0)
        fmErrMessageBox(fmErrMalloc, "Error in fmAllocBars");
    fmReSizeBars(&Bars, 0);
    for (fmArray& a : workArrays_)
        fmAllocArray(&a, capacity);
    for (fmArray& a : scratch_)
        fmAllocArray(&a, capacity);
    fmAllocArray(&priceField_, capacity);
    for (Slot& slot : slots_) {
        slot.charts.reserve(kSlotListCapacity);
        slot.texts.reserve(kSlotListCapacity);
        slot.lines.reserve(kSlotListCapacity);
    }
    subwinSlots_.reserve(kMaxSubwins);
    freeSlots_ = {0, 1, 2, 3, 4};
    arrayPool_.reserve(kWorkArrayCount);
    // Filled from the highest number down, because TakeWorkArray takes from the back: array 0 is
    // lent out first.
    for (int32_t n = kWorkArrayCount - 1; n >= 0; --n)
        arrayPool_.push_back(n);
    ChartPeriodWidth.fill(4);
    ChartPeriodWidth[8] = 1;
    SubwinHeight = {400, 200, 200, 200, 200};
}

TNewVQChartGraph::~TNewVQChartGraph()
{
    // Cleared first, so no notification can go out through it while the members are being freed.
    OnGraphNotify = nullptr;
    fmGraphFree(&Graph);
    fmFreeBars(&Bars);
    for (fmArray& a : workArrays_)
        fmFreeArray(&a);
    for (fmArray& a : scratch_)
        fmFreeArray(&a);
    fmFreeArray(&priceField_);
}

int TNewVQChartGraph::Init()
{
    BaseChartAdded = false;
    crossHair_ = false;
    crossBar_ = -1;
    ShowTickLabel = false;
    ShowTickLine = false;
    TickLineColor = 0x0080FF;
    TickLineType = 1;
    TickLineWidth = 1;
    ChartIndTextSizeType = 1;
    Graph.footer = 0;
    Graph.titleBackColor = 0;
    Graph.titleFont.color = fmSysInactiveCaption;
    Graph.titleFont.size = 7.0F;
    Graph.titleHeight = 20;
    Graph.valueDigits = 8;
    Graph.backColor = 0;
    Graph.valueFont.color = 0xFFFFFF;
    Graph.dateFont.color = 0xFFFFFF;
    Graph.vGridColor = 128;
    Graph.vGridWidth = 0;
    Graph.vGridStyle = 2;
    Graph.look3D = 0;
    Graph.border = 0;
    Graph.tradeButtons = 0;
    OrderLineMode = kOrderLineIdle;
    SelectedOrderLine = -1;
    OrderLinesChanged = false;
    orderDetailMoved_ = false;
    // Only a value of 0 is replaced, so axis flags chosen earlier survive another Init.
    if (Graph.axisFlags == 0)
        Graph.axisFlags = 2;
    MainChartStyle = MainChartStyle2 = fmStyleCandle;
    Background = 0;
    Grid = TGridStyle{};
    ApplyGridStyle();
    SelectedSubwin = SelectedIndex = SelectedKind = -1;
    moving_ = resizing_ = skipNextPress_ = false;
    DrawMode = kDrawSelect;
    DrawSubwin = -1;
    Measuring = false;
    MeasureStartBar = MeasureEndBar = 0;
    MeasureStartValue = MeasureEndValue = 0;
    HorizontalLineColor = kDrawColor;
    SavedUpColor = UpColor = 255;
    SavedDownColor = DownColor = 65280;
    SavedThirdColor = ThirdColor = 0xFFFFFF;
    // Only what was drawn by hand is cleared; the slot's charts and texts stay, as does the
    // assignment of slots to sub-windows.
    for (Slot& slot : slots_) {
        slot.lines.clear();
        slot.gannFans.clear();
        slot.beelines.clear();
        slot.fibonaccis.clear();
        slot.fibTimes.clear();
        slot.combinations.clear();
    }
    TradeSignalChart = -1;
    // Clears the array to its full capacity, not just to the current bar count.
    std::fill(scratch_[kSignalScratch].data, scratch_[kSignalScratch].data + scratch_[kSignalScratch].max,
              0.0);
    DefaultIndicatorsPending = true;
    ChartPeriodWidth.fill(4);
    ChartPeriodWidth[8] = 1;
    return 1;
}

int TNewVQChartGraph::SetBar(int32_t index, double open, double high, double low, double close, double volume,
                             double date, int32_t sessionFlag)
{
    // The limit is the capacity, not the bar count, so bars can be written before ResizeBars makes
    // them count.
    if (index < 0 || index >= Bars.max)
        return -1;
    Bars.date.data[index] = date;
    Bars.open.data[index] = open;
    Bars.high.data[index] = high;
    Bars.low.data[index] = low;
    Bars.close.data[index] = close;
    Bars.volume.data[index] = volume;
    Bars.openInterest.data[index] = 0;
    Bars.extra.data[index] = sessionFlag;
    return 0;
}

int TNewVQChartGraph::ResizeBars(int32_t count)
{
    // A count equal to the capacity is refused: with Bars.max at 20000, 19999 is the largest
    // accepted.
    if (count < 0 || count >= Bars.max)
        return -1;
    const int32_t rc = fmReSizeBars(&Bars, count);
    if (rc != 0)
        fmErrMessageBox(rc, "Error in fmReSizeBars");
    return rc;
}

int TNewVQChartGraph::SetDateRange(double first, double last)
{
    // Two doubles in the first four int32 values of the description block.
    double range[2] = {Bars.size ? first : 0.0, Bars.size ? last : 0.0};
    std::memcpy(Bars.infoValues, range, sizeof range);
    return 1;
}

// Field names match in either case. On -1 the output is left as it was; the index is checked
// against the capacity, so a value past the last bar can be read.
int TNewVQChartGraph::GetBarValue(int32_t index, double* out, const char* name) const
{
    if (!out || !name || index < 0 || index >= Bars.max)
        return -1;
    char upper[101] = {};
    for (int i = 0; i < 100 && name[i]; ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    const std::pair<const char*, const fmArray*> fields[] = {
        {"OP", &Bars.open},  {"HI", &Bars.high},    {"LO", &Bars.low},
        {"CL", &Bars.close}, {"VOL", &Bars.volume}, {"DT", &Bars.date},
    };
    for (const auto& [field, series] : fields)
        if (std::strcmp(upper, field) == 0) {
            *out = series->data[index];
            return 0;
        }
    return -1;
}

// Asking for the number right after the last sub-window claims a free slot for it. With two
// sub-windows, 2 takes a new slot, while 3 returns -1 because the table may have no gaps. SlotOf
// shares this effect; ChartData and IndTexts do not.
int TNewVQChartGraph::GetSubwinSlot(int32_t n)
{
    if (n < 0 || n >= kMaxSubwins)
        return -1;
    if (n < static_cast<int32_t>(subwinSlots_.size()))
        return subwinSlots_[n];
    if (freeSlots_.empty() || n != static_cast<int32_t>(subwinSlots_.size()))
        return -1;
    const int32_t slot = freeSlots_.front();
    freeSlots_.erase(freeSlots_.begin());
    subwinSlots_.push_back(slot);
    return slot;
}

TNewVQChartGraph::Slot* TNewVQChartGraph::SlotOf(int32_t subwin)
{
    const int slot = GetSubwinSlot(subwin);
    return slot < 0 ? nullptr : &slots_[slot];
}

const std::vector<TVQChartData>& TNewVQChartGraph::ChartData(int32_t subwin) const
{
    static const std::vector<TVQChartData> none;
    if (subwin < 0 || subwin >= static_cast<int32_t>(subwinSlots_.size()))
        return none;
    return slots_[subwinSlots_[subwin]].charts;
}

const std::vector<TVQChartIndText>& TNewVQChartGraph::IndTexts(int32_t subwin) const
{
    static const std::vector<TVQChartIndText> none;
    if (subwin < 0 || subwin >= static_cast<int32_t>(subwinSlots_.size()))
        return none;
    return slots_[subwinSlots_[subwin]].texts;
}

// A valid number is returned whether or not it was still in the pool; any other value asks for
// whichever array is next, or -1 when none is left.
int TNewVQChartGraph::TakeWorkArray(int32_t n)
{
    if (n >= 0 && n < kWorkArrayCount) {
        std::erase(arrayPool_, n);
        return n;
    }
    if (arrayPool_.empty())
        return -1;
    const int32_t taken = arrayPool_.back();
    arrayPool_.pop_back();
    return taken;
}

// Out-of-range numbers are ignored, so the -1 of a failed take may be passed in. A number already
// in the pool is not added twice, or two users could be lent the same array.
void TNewVQChartGraph::ReturnWorkArray(int32_t n)
{
    if (n < 0 || n >= kWorkArrayCount || arrayPool_.size() >= kWorkArrayCount ||
        std::find(arrayPool_.begin(), arrayPool_.end(), n) != arrayPool_.end())
        return;
    arrayPool_.push_back(n);
}

void TNewVQChartGraph::SetSize(int32_t width, int32_t height)
{
    Graph.rcGraph.right = Graph.rcGraph.left + width;
    Graph.rcGraph.bottom = Graph.rcGraph.top + height;
    if (Graph.lastBar > Bars.size + kRightMarginBars)
        Graph.lastBar = Bars.size + kRightMarginBars;
}

void TNewVQChartGraph::SetLastBar(int32_t bar)
{
    if (Bars.size > 0 && bar != Graph.lastBar)
        Graph.lastBar = bar;
}

void TNewVQChartGraph::ApplyBarSpacing()
{
    // 0 means that no change is waiting; a pending spacing is applied once and then cleared.
    if (PendingBarSpacing == 0)
        return;
    Graph.barSpacing = PendingBarSpacing;
    PendingBarSpacing = 0;
}

void TNewVQChartGraph::ZoomIn()
{
    // Spacing can still grow from 60 to 61, where it stops; ZoomOut goes down to 0.
    if (Graph.barSpacing > 60)
        return;
    if (Graph.lastBar - Graph.firstBar > kRightMarginBars + Bars.size)
        Graph.lastBar = kRightMarginBars + Bars.size;
    ++Graph.barSpacing;
    BeelineOnPaint();
    DebugPrint("ZoomIn:%d", Graph.barSpacing);
}

void TNewVQChartGraph::ZoomOut()
{
    if (Graph.barSpacing <= 0)
        return;
    if (Graph.lastBar - Graph.firstBar > kRightMarginBars + Bars.size)
        Graph.lastBar = kRightMarginBars + Bars.size;
    --Graph.barSpacing;
    BeelineOnPaint();
    DebugPrint("ZoomOut:%d", Graph.barSpacing);
}

void TNewVQChartGraph::ScrollBars(int32_t delta)
{
    if (Bars.size <= 0)
        return;
    const int32_t visible = std::max(1, Graph.lastBar - Graph.firstBar);
    // With 30 bars and 20 visible, lastBar stays at 20 or above, so the window remains full. With
    // 40 visible the lower limit is 30, which keeps it below the upper limit that clamp needs.
    const int32_t lowest = std::min(visible, Bars.size);
    Graph.lastBar = std::clamp(Graph.lastBar + delta, lowest, Bars.size + kRightMarginBars);
}

void TNewVQChartGraph::SetColorScheme(int32_t scheme)
{
    // Any scheme other than 1 gets the second pair of colours. The saved copies change along with
    // the current ones.
    SavedUpColor = UpColor = scheme == 1 ? 255 : 0xC0FFFF;
    SavedDownColor = DownColor = scheme == 1 ? 65280 : 255;
    SavedThirdColor = ThirdColor = 0xFFFFFF;
}

int TNewVQChartGraph::ExportBars(const std::string& path, int32_t format, std::string& error) const
{
    return WriteBarFile(path, Bars, Decimals, format, error);
}
