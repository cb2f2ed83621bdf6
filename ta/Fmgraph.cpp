/*
 * Builds and edits the chart record that the paint and hit-test functions take, and supplies small
 * string, price and font helpers. Each item add runs through PrepareAdd, which sets up a fresh
 * graph, creates the sub-windows up to the wanted one, resolves a negative index and makes room;
 * the add then fills the slot and sees to the count. Removes close the gap, so later items move
 * down one index, and since charts are referred to by index, removing one also renumbers
 * references to later charts. The graph owns the item arrays, and copied records share them.
 */
#include "ta/Fmgraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Leaves the style bytes alone; fmGraphInit clears the whole graph first, so its four fonts start
// plain.
void SetFont(fmFont* font, int32_t color)
{
    std::snprintf(font->name, sizeof font->name, "%s", "Arial");
    font->size = 8.0f;
    font->color = color;
}

// Clearing pointer, capacity and count together makes this a valid empty list again, so a second
// call does nothing and a later add grows it from the start. An empty list hands null to free,
// which is allowed.
template <typename T> void FreeList(fmItemList<T>* list)
{
    std::free(list->items);
    *list = {};
}

// fmGraphFree and fmGraphSubwinRemove rely on this function to release the items, so a list added
// to fmSubwin needs a line here too.
void FreeSubwinLists(fmSubwin* sub)
{
    FreeList(&sub->charts);
    FreeList(&sub->lines);
    FreeList(&sub->shapes);
    FreeList(&sub->texts);
    FreeList(&sub->marks);
    FreeList(&sub->orderLines);
    FreeList(&sub->tradeMarks);
    FreeList(&sub->orderDetails);
}

// Bridges the typed list to the untyped fmGrowItems. The pointer is stored back before the caller
// looks at the status, so the list holds whatever address the helper left, also after a failure.
template <typename T> int32_t GrowList(fmItemList<T>* list, int32_t index, int32_t step)
{
    void* items = list->items;
    const int32_t rc = fmGrowItems(&items, index, &list->capacity, step, 0, static_cast<int32_t>(sizeof(T)));
    list->items = static_cast<T*>(items);
    return rc;
}

// Resolves the sub-window and item index of an add, creating the
// sub-windows up to it; null when the index lies beyond the list's end or
// memory runs out (rc says which).
template <typename T>
fmItemList<T>* PrepareAdd(fmGraph* graph, int32_t& subwin, int32_t& index, fmItemList<T> fmSubwin::*member,
                          int32_t step, int32_t& rc)
{
    // Starts as invalid parameter, so a null graph needs no assignment of its own.
    rc = -1;
    if (!graph)
        return nullptr;
    if (!graph->initialised)
        fmGraphInit(graph);
    // A negative sub-window means a new one behind the last. `subwin` and `index` are references,
    // so the calling add goes on with the resolved numbers.
    if (subwin < 0)
        subwin = graph->subwinCount;
    // Sub-windows created here stay, even if the item index is refused below.
    if ((rc = fmGraphSubwinAdd(graph, subwin)) != 0)
        return nullptr;
    // Taken after the sub-windows are in place, because growing their array can move it and with
    // it this list.
    fmItemList<T>* list = &(graph->subwins[subwin].*member);
    if (index < 0)
        index = list->count;
    // The call above left 0 here, and an index beyond the end has to report -1 again. An index
    // equal to the count appends; a smaller one overwrites the item there.
    rc = -1;
    if (index > list->count)
        return nullptr;
    if ((rc = GrowList(list, index, step)) != 0)
        return nullptr;
    return list;
}

// Called once the slot is filled. With three items, writing index 1 keeps the count at 3, while
// writing index 3 makes it 4.
template <typename T> void FinishAdd(fmItemList<T>* list, int32_t index)
{
    list->count = std::max(list->count, index + 1);
}

// A negative index picks the last item; on an empty list that gives -1 and is refused. With A B C
// D, removing index 1 moves two items down and leaves A C D. The capacity is kept for later adds.
template <typename T>
int32_t RemoveItem(fmGraph* graph, int32_t subwin, int32_t index, fmItemList<T> fmSubwin::*member)
{
    if (!graph || !graph->initialised || subwin < 0 || subwin >= graph->subwinCount)
        return -1;
    fmItemList<T>* list = &(graph->subwins[subwin].*member);
    if (index < 0)
        index = list->count - 1;
    if (index < 0 || index >= list->count)
        return -1;
    // The vacated slot at the end keeps its old contents.
    std::memmove(&list->items[index], &list->items[index + 1], sizeof(T) * (list->count - index - 1));
    --list->count;
    return 0;
}

// Looks up an existing sub-window and never creates one; negative numbers give null. The pointer
// goes stale when the sub-window array grows or its entries are reordered.
fmSubwin* SubwinAt(const fmGraph* graph, int32_t subwin)
{
    if (!graph || !graph->initialised || subwin < 0 || subwin >= graph->subwinCount)
        return nullptr;
    return &graph->subwins[subwin];
}

// Exactly -1 stands for the last item. Other negative numbers fail, and so does -1 on an empty
// list, where it comes out as -1 again. The const of the list does not extend to its items, which
// lets the gets and the sets share this lookup.
template <typename T> T* ItemAt(const fmItemList<T>& list, int32_t index)
{
    if (index == -1)
        index = list.count - 1;
    if (index < 0 || index >= list.count)
        return nullptr;
    return &list.items[index];
}

// A null `sub` counts as a failed lookup, so the public gets can pass the result of SubwinAt
// straight in.
template <typename T>
int32_t GetItem(const fmSubwin* sub, T* buffer, int32_t index, fmItemList<T> fmSubwin::*member)
{
    const T* item = sub ? ItemAt(sub->*member, index) : nullptr;
    if (!item) {
        if (buffer)
            std::memset(static_cast<void*>(buffer), 0, sizeof(T));
        return -1;
    }
    if (!buffer)
        return -1;
    std::memcpy(static_cast<void*>(buffer), item, sizeof(T));
    return 0;
}

// Replaces the whole item, so a caller changing one field reads the item first. The values are
// stored as given: neither the size limits of fmGraphChartAdd nor the point order of
// fmGraphShapeAdd is applied here.
template <typename T>
int32_t SetItem(fmSubwin* sub, const T* buffer, int32_t index, fmItemList<T> fmSubwin::*member)
{
    T* item = sub ? ItemAt(sub->*member, index) : nullptr;
    if (!item || !buffer)
        return -1;
    std::memcpy(static_cast<void*>(item), buffer, sizeof(T));
    return 0;
}

// A null text becomes an empty one; a text too long for the target is cut and still terminated.
void CopyText(char* target, size_t size, const char* text)
{
    std::snprintf(target, size, "%s", text ? text : "");
}

// Lowers every chart index above `removed` by one, in the fields that name a
// chart of the sub-window.
void RenumberAfterRemoval(fmSubwin* sub, int32_t removed)
{
    // A number equal to `removed` is left as it is. With `removed` 1, the numbers 0 and 1 stay, 2
    // becomes 1 and 3 becomes 2.
    auto lower = [removed](int32_t& chart) {
        if (chart > removed)
            --chart;
    };
    for (int32_t i = 0; i < sub->charts.count; ++i)
        lower(sub->charts.items[i].scaleChart);
    for (int32_t i = 0; i < sub->lines.count; ++i)
        lower(sub->lines.items[i].chart);
    for (int32_t i = 0; i < sub->shapes.count; ++i)
        lower(sub->shapes.items[i].chart);
    for (int32_t i = 0; i < sub->texts.count; ++i)
        lower(sub->texts.items[i].chart);
    for (int32_t i = 0; i < sub->marks.count; ++i)
        lower(sub->marks.items[i].chart);
    for (int32_t i = 0; i < sub->tradeMarks.count; ++i)
        lower(sub->tradeMarks.items[i].chart);
    lower(sub->rightAxisChart);
    lower(sub->leftAxisChart);
}

// Compares the doubles exactly: two charts match when they were given the same limits, modes and
// flags, not when their visible ranges happen to agree.
bool SameScale(const fmChart& a, const fmChart& b)
{
    return a.autoMin == b.autoMin && a.autoMax == b.autoMax && a.minValue == b.minValue &&
           a.maxValue == b.maxValue && a.scaleFlags == b.scaleFlags;
}

} // namespace

// Clears the record without releasing anything, so a graph that holds sub-windows has to go
// through fmGraphFree first. Fields not set below start at zero, among them the sub-window count
// and both ends of the bar range.
void fmGraphInit(fmGraph* graph)
{
    if (!graph)
        return;
    std::memset(graph, 0, sizeof *graph);
    graph->initialised = 1;
    graph->barSpacing = 4;
    graph->backColor = fmSysWindow;
    graph->frameColor = fmSysBtnText;
    graph->look3D = 1;
    graph->border = 1;
    graph->separatorHeight = 2;
    graph->axisFlags = 2;
    SetFont(&graph->valueFont, fmSysWindowText);
    graph->valueDigits = 6;
    graph->dateLabels = 1;
    graph->vGridWidth = 1;
    graph->vGridStyle = qm::kPenDot;
    graph->vGridColor = fmSysGrayText;
    SetFont(&graph->dateFont, fmSysWindowText);
    CopyText(graph->footerText, sizeof graph->footerText, "Quelmont chart");
    graph->footerBackColor = fmSysBtnFace;
    SetFont(&graph->footerFont, fmSysBtnText);
    graph->footer = 1;
    graph->titleBackColor = fmSysInactiveCaption;
    SetFont(&graph->titleFont, fmSysInactiveCaptionText);
    graph->candleMode = 1;
    graph->tradeMarks = 1;
}

// The lists are released before the array that contains their pointers. Clearing the record also
// clears `initialised`, so a second call returns at once.
void fmGraphFree(fmGraph* graph)
{
    if (!graph || !graph->initialised)
        return;
    for (int32_t i = 0; i < graph->subwinCount; ++i)
        FreeSubwinLists(&graph->subwins[i]);
    std::free(graph->subwins);
    std::memset(graph, 0, sizeof *graph);
}

// Makes the sub-windows up to `index` exist. With two present, index 5 adds numbers 2 to 5 and the
// count becomes 6. A negative index adds one at the end, and an index already present changes
// nothing and returns 0, which lets PrepareAdd call this on every add.
int32_t fmGraphSubwinAdd(fmGraph* graph, int32_t index)
{
    if (!graph)
        return -1;
    if (!graph->initialised)
        fmGraphInit(graph);
    if (index < 0)
        index = graph->subwinCount;
    if (index < graph->subwinCount)
        return 0;
    // From an empty array, index 5 takes two rounds of the loop: capacity 4, then 8.
    void* items = graph->subwins;
    // Grow one step at a time so that the capacity stays a multiple of 4.
    while (graph->subwinCapacity <= index) {
        const int32_t rc = fmGrowItems(&items, graph->subwinCapacity, &graph->subwinCapacity, 4, 0,
                                       static_cast<int32_t>(sizeof(fmSubwin)));
        // Stored back in every round before the status is tested, because an earlier round may
        // already have moved the array. The count is raised only at the end, so a failure adds no
        // sub-window.
        graph->subwins = static_cast<fmSubwin*>(items);
        if (rc != 0)
            return rc;
    }
    for (int32_t i = graph->subwinCount; i <= index; ++i) {
        fmSubwin* sub = &graph->subwins[i];
        // The lists have to start as null pointers with zero counts, or a later add or free would
        // work on leftover bytes.
        std::memset(sub, 0, sizeof *sub);
        if (i == 0) {
            sub->heightWeight = 100;
            sub->backColor = graph->backColor;
            sub->rightGridColor = sub->leftGridColor = fmSysGrayText;
            sub->rightGridWidth = sub->leftGridWidth = 1;
            sub->rightGridStyle = sub->leftGridStyle = qm::kPenDot;
        } else {
            // Later sub-windows take weight, background and grid look from the one before, so
            // several made in one call inherit along the chain. Title, axis charts and items are
            // not taken over.
            const fmSubwin& before = graph->subwins[i - 1];
            sub->heightWeight = before.heightWeight;
            sub->backColor = before.backColor;
            sub->rightGridColor = before.rightGridColor;
            sub->rightGridWidth = before.rightGridWidth;
            sub->rightGridStyle = before.rightGridStyle;
            sub->leftGridColor = before.leftGridColor;
            sub->leftGridWidth = before.leftGridWidth;
            sub->leftGridStyle = before.leftGridStyle;
        }
    }
    graph->subwinCount = index + 1;
    return 0;
}

// Negative numbers are refused here, unlike in the item removes, where they mean the last item.
int32_t fmGraphSubwinRemove(fmGraph* graph, int32_t index)
{
    if (!SubwinAt(graph, index))
        return -1;
    FreeSubwinLists(&graph->subwins[index]);
    std::memmove(&graph->subwins[index], &graph->subwins[index + 1],
                 sizeof(fmSubwin) * (graph->subwinCount - index - 1));
    --graph->subwinCount;
    // After the move the old last slot still holds the same list pointers as the entry before it.
    // Clearing it leaves each array with one owner.
    std::memset(&graph->subwins[graph->subwinCount], 0, sizeof(fmSubwin));
    return 0;
}

// Takes one sub-window out and puts it back at `to`, shifting those in between by one. From 0 to
// 2, A B C D becomes B C A D; from 3 to 1 it becomes A D B C.
int32_t fmGraphSubwinOrder(fmGraph* graph, int32_t from, int32_t to)
{
    if (!graph || !graph->initialised)
        return -1;
    // Equal numbers succeed before the range check, even if no such sub-window exists.
    if (from == to)
        return 0;
    if (!SubwinAt(graph, from) || !SubwinAt(graph, to))
        return -1;
    // The copy carries the list pointers along, so ownership moves with the record and nothing is
    // allocated or released.
    const fmSubwin taken = graph->subwins[from];
    if (from < to)
        std::memmove(&graph->subwins[from], &graph->subwins[from + 1], sizeof(fmSubwin) * (to - from));
    else
        std::memmove(&graph->subwins[to + 1], &graph->subwins[to], sizeof(fmSubwin) * (from - to));
    graph->subwins[to] = taken;
    return 0;
}

// The arguments are checked before PrepareAdd runs, so a chart rejected for its data creates no
// sub-window.
int32_t fmGraphChartAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t scaleFlags, int32_t autoMin,
                        int32_t autoMax, double minValue, double maxValue, int32_t scaleChart,
                        const fmArray* series, const fmBars* bars, int32_t style, int32_t color1,
                        int32_t color2, int32_t color3, int32_t width, int32_t penStyle, int32_t selected)
{
    if (!graph || !series || !bars)
        return -1;
    const bool hasValues = series->data != nullptr;
    const bool hasDates = bars->date.data != nullptr;
    // A chart needs values of its own or a bar set with dates. The signal style needs values in
    // either case; closes do not stand in for them.
    if ((!hasValues && !hasDates) || (!hasValues && style == fmStyleSignal))
        return -1;
    // Styles 1 to 4 need the bar set's dates even when values are given. The range test relies on
    // these constants being consecutive.
    if (!hasDates && style >= fmStyleHLC && style <= fmStyleSignal)
        return -1;
    int32_t rc = 0;
    fmItemList<fmChart>* list = PrepareAdd(graph, subwin, index, &fmSubwin::charts, 4, rc);
    if (!list)
        return rc;
    fmChart& chart = list->items[index];
    // Also zeroes decimals, price step and reference price, which are not among the arguments.
    // They are set after the add, and again after a chart is replaced by an add at its index.
    std::memset(&chart, 0, sizeof chart);
    chart.style = style;
    chart.scaleFlags = scaleFlags;
    chart.autoMin = autoMin;
    chart.autoMax = autoMax;
    chart.minValue = minValue;
    chart.maxValue = maxValue;
    chart.scaleChart = scaleChart;
    chart.color1 = color1;
    chart.color2 = color2;
    chart.color3 = color3;
    chart.width = width;
    chart.penStyle = penStyle;
    chart.selected = selected;
    // Without values of its own a chart draws the bar set's closes.
    chart.series = hasValues ? *series : bars->close;
    // Keeps firstValid <= size <= max in the chart's own array record: size 120, max 100 and
    // firstValid 110 end up as 100, 100 and 100.
    chart.series.size = std::min(chart.series.size, chart.series.max);
    chart.series.firstValid = std::min(chart.series.firstValid, chart.series.size);
    chart.bars = *bars;
    FinishAdd(list, index);
    // Equal ends mean that no bar range is set, as after fmGraphInit. The range then ends at the
    // last bar of the longer source: 250 bars and 245 values give 249. A range that is already set
    // is kept.
    if (graph->lastBar == graph->firstBar)
        graph->lastBar = std::max(bars->size - 1, chart.series.size - 1);
    return 0;
}

// Looks for an heir to the scale of the removed chart, takes the chart out, moves references over
// to the heir and renumbers. Until that last step the references and `heir` itself are in the old
// numbering.
int32_t fmGraphChartRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    fmSubwin* sub = SubwinAt(graph, subwin);
    if (!sub)
        return -1;
    if (index < 0)
        index = sub->charts.count - 1;
    if (index < 0 || index >= sub->charts.count)
        return -1;
    const fmChart removed = sub->charts.items[index];
    // First choice is the first chart that was scaled by the removed one. It takes over the
    // limits, modes and flags, so the charts that shared the scale keep it.
    int32_t heir = -1;
    for (int32_t i = 0; i < sub->charts.count && heir < 0; ++i)
        if (i != index && sub->charts.items[i].scaleChart == index)
            heir = i;
    if (heir >= 0) {
        fmChart& h = sub->charts.items[heir];
        h.autoMin = removed.autoMin;
        h.autoMax = removed.autoMax;
        h.minValue = removed.minValue;
        h.maxValue = removed.maxValue;
        h.scaleFlags = removed.scaleFlags;
    } else {
        // Otherwise the first chart with identical scale settings inherits, and its own settings
        // need no change.
        for (int32_t i = 0; i < sub->charts.count && heir < 0; ++i)
            if (i != index && SameScale(sub->charts.items[i], removed))
                heir = i;
    }
    RemoveItem(graph, subwin, index, &fmSubwin::charts);
    if (heir < 0) {
        // Without an heir there is no matching scale to place the lines and shapes on, so they go
        // with the chart. Counting down keeps the indexes still to be visited valid while
        // RemoveItem closes the gaps.
        for (int32_t i = sub->lines.count - 1; i >= 0; --i)
            if (sub->lines.items[i].chart == index)
                RemoveItem(graph, subwin, i, &fmSubwin::lines);
        for (int32_t i = sub->shapes.count - 1; i >= 0; --i)
            if (sub->shapes.items[i].chart == index)
                RemoveItem(graph, subwin, i, &fmSubwin::shapes);
        if (sub->rightAxisChart == index)
            sub->rightAxisChart = 0;
        // Makes the left axis below fall back to chart 0, as the right axis just did.
        heir = 0;
    } else {
        // An heir that was scaled by the removed chart is among these, so it ends up naming
        // itself, and the other followers name it too.
        for (int32_t i = 0; i < sub->charts.count; ++i)
            if (sub->charts.items[i].scaleChart == index)
                sub->charts.items[i].scaleChart = heir;
        for (int32_t i = 0; i < sub->lines.count; ++i)
            if (sub->lines.items[i].chart == index)
                sub->lines.items[i].chart = heir;
        for (int32_t i = 0; i < sub->shapes.count; ++i)
            if (sub->shapes.items[i].chart == index)
                sub->shapes.items[i].chart = heir;
        if (sub->rightAxisChart == index)
            sub->rightAxisChart = heir;
    }
    if (sub->leftAxisChart == index)
        sub->leftAxisChart = heir;
    // Has to come last. A line on chart 3 moves to 2 here; done earlier, it would be taken for a
    // line of the removed chart 2. An heir behind the removed chart gets its final number now as
    // well: with chart 1 removed and heir 2, references to 2 become 1.
    RenumberAfterRemoval(sub, index);
    return 0;
}

int32_t fmGraphChartSetPrecision(fmGraph* graph, int32_t subwin, int32_t index, int32_t decimals,
                                 int32_t priceStep)
{
    fmSubwin* sub = SubwinAt(graph, subwin);
    if (!sub)
        return -1;
    // Maps every negative index to -1, the one value ItemAt reads as the last chart.
    fmChart* chart = ItemAt(sub->charts, index < 0 ? -1 : index);
    if (!chart)
        return -1;
    chart->decimals = decimals;
    chart->priceStep = priceStep;
    return 0;
}

int32_t fmGraphChartSetRefPrice(fmGraph* graph, int32_t subwin, int32_t index, double refPrice)
{
    // Creates the sub-windows up to `subwin`, unlike fmGraphChartSetPrecision, and they remain if
    // the chart is not found. A negative number is refused first, because fmGraphSubwinAdd would
    // append for it and the lookup below needs the real index. Running out of memory is reported
    // as -1 here too.
    if (!graph || subwin < 0 || fmGraphSubwinAdd(graph, subwin) != 0)
        return -1;
    fmChart* chart = ItemAt(graph->subwins[subwin].charts, index < 0 ? -1 : index);
    if (!chart)
        return -1;
    chart->refPrice = refPrice;
    return 0;
}

int32_t fmGraphLineAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, double value,
                       int32_t color, int32_t width, int32_t penStyle, int32_t selected, int32_t showValue)
{
    int32_t rc = 0;
    fmItemList<fmLine>* list = PrepareAdd(graph, subwin, index, &fmSubwin::lines, 2, rc);
    if (!list)
        return rc;
    // Filled by position, so the values must follow the field order of fmLine.
    list->items[index] = {chart, value, color, width, penStyle, selected, showValue};
    FinishAdd(list, index);
    return 0;
}

int32_t fmGraphLineRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::lines);
}

int32_t fmGraphShapeAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t kind, double x1,
                        double y1, double x2, double y2, int32_t color, int32_t width, int32_t penStyle,
                        int32_t selected, int32_t extra1, int32_t extra2)
{
    int32_t rc = 0;
    fmItemList<fmShape>* list = PrepareAdd(graph, subwin, index, &fmSubwin::shapes, 4, rc);
    if (!list)
        return rc;
    // Orders the end points from left to right. Each y travels with its x: (30, 1.5)-(10, 2.0) is
    // stored as (10, 2.0)-(30, 1.5). Points with equal x are exchanged too, and the y values are
    // not ordered.
    if (x1 >= x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    list->items[index] = {chart, kind, x1, y1, x2, y2, color, width, penStyle, selected, extra1, extra2};
    FinishAdd(list, index);
    return 0;
}

int32_t fmGraphShapeRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::shapes);
}

int32_t fmGraphTextAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t, double bar,
                       double value, const char* text, int32_t selected)
{
    int32_t rc = 0;
    fmItemList<fmText>* list = PrepareAdd(graph, subwin, index, &fmSubwin::texts, 4, rc);
    if (!list)
        return rc;
    fmText& item = list->items[index];
    item.chart = chart;
    // Bar and value are kept as whole numbers, truncated toward zero: 101.75 becomes 101.
    item.bar = static_cast<int32_t>(bar);
    item.value = static_cast<int32_t>(value);
    CopyText(item.text, sizeof item.text, text);
    item.selected = selected;
    FinishAdd(list, index);
    return 0;
}

int32_t fmGraphTextRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::texts);
}

int32_t fmGraphMarkAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t, double bar,
                       double value)
{
    int32_t rc = 0;
    fmItemList<fmMark>* list = PrepareAdd(graph, subwin, index, &fmSubwin::marks, 2, rc);
    if (!list)
        return rc;
    // Truncates bar and value as fmGraphTextAdd does.
    list->items[index] = {chart, static_cast<int32_t>(bar), static_cast<int32_t>(value)};
    FinishAdd(list, index);
    return 0;
}

int32_t fmGraphMarkRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::marks);
}

// Keeps one mark per bar when appending. A buy of 2 and then a sell of 1 on bar 40 give a single
// mark with buyCount 2 and sellCount 1.
int32_t fmGraphTradeMarkAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t, double bar,
                            double value, int32_t side, int32_t count)
{
    int32_t rc = 0;
    fmItemList<fmTradeMark>* list = PrepareAdd(graph, subwin, index, &fmSubwin::tradeMarks, 2, rc);
    if (!list)
        return rc;
    const int32_t wholeBar = static_cast<int32_t>(bar);
    const int32_t wholeValue = static_cast<int32_t>(value);
    // The whole bar number alone decides about a match; the chart is not compared. Only items
    // before `index` are searched, which for an append is the whole list.
    for (int32_t i = 0; i < index; ++i) {
        fmTradeMark& mark = list->items[i];
        if (mark.bar != wholeBar)
            continue;
        // The merged mark moves to the chart and value of the latest call, while the counts add
        // up. A side other than 1 or 2 changes no count.
        mark.chart = chart;
        mark.value = wholeValue;
        if (side == 1)
            mark.buyCount += count;
        else if (side == 2)
            mark.sellCount += count;
        // The prepared slot stays unused and the count as it was.
        return 0;
    }
    list->items[index] = {chart, wholeBar, wholeValue, side == 1 ? count : 0, side == 2 ? count : 0};
    FinishAdd(list, index);
    return 0;
}

int32_t fmGraphTradeMarkRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::tradeMarks);
}

int32_t fmGraphOrderLineAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, double price,
                            int32_t color, int32_t width, int32_t penStyle, int32_t selected,
                            int32_t boxCount, char side, int32_t chartOrderNo, int32_t orderKey)
{
    int32_t rc = 0;
    fmItemList<fmOrderLine>* list = PrepareAdd(graph, subwin, index, &fmSubwin::orderLines, 2, rc);
    if (!list)
        return rc;
    // `qty` and the box rectangles stay as the item had them.
    fmOrderLine& line = list->items[index];
    line.chart = chart;
    line.price = price;
    line.color = color;
    line.width = width;
    line.penStyle = penStyle;
    line.selected = selected;
    // The line starts as new, even when it overwrites a working or traded one.
    line.kind = 0;
    line.state = 0;
    line.boxCount = boxCount;
    line.chartOrderNo = chartOrderNo;
    line.side = side;
    line.orderKey = orderKey;
    FinishAdd(list, index);
    return 0;
}

int32_t fmGraphOrderLineRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::orderLines);
}

// Updates the detail with the same order key or starts a new one, so the list holds a single
// detail after each successful call. The count is set here directly instead of through FinishAdd.
int32_t fmGraphOrderAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, double price,
                        int32_t color, int32_t width, int32_t penStyle, int32_t selected, int32_t count,
                        char side, int32_t seqNo, int32_t orderKey, int32_t kind, uint8_t flag,
                        double stopPrice, double upperTrigger, double upperPrice, double lowerTrigger,
                        double lowerPrice, int32_t updateCode, int32_t noSelect)
{
    int32_t rc = 0;
    fmItemList<fmOrderDetail>* list = PrepareAdd(graph, subwin, index, &fmSubwin::orderDetails, 2, rc);
    if (!list)
        return rc;
    fmOrderDetail* detail = nullptr;
    // Only items before `index` are searched. An append therefore finds an existing detail and
    // updates it, while index 0 starts a new one even for the same key.
    for (int32_t i = 0; i < index && !detail; ++i)
        if (list->items[i].orderKey == orderKey)
            detail = &list->items[i];
    if (detail) {
        // Code 5 updates the rest but keeps the old price. Selection and label rectangle also
        // survive an update, because neither is assigned below.
        if (updateCode != 5)
            detail->price = price;
    } else {
        // A sub-window shows the details of the one order added last.
        list->count = 0;
        // Slot 0 exists even if the list was empty, since PrepareAdd has made room for at least
        // one item.
        detail = &list->items[0];
        std::memset(static_cast<void*>(detail), 0, sizeof *detail);
        detail->price = price;
        detail->selected = selected;
        // A new detail has nothing to update, so the code passed in is dropped.
        updateCode = 0;
        list->count = 1;
    }
    detail->chart = chart;
    detail->color = color;
    detail->width = width;
    detail->penStyle = penStyle;
    detail->updateCode = updateCode;
    detail->state = 0;
    detail->count = count;
    detail->side = side;
    detail->seqNo = seqNo;
    detail->orderKey = orderKey;
    detail->kind = kind;
    detail->flag = flag;
    detail->stopPrice = stopPrice;
    detail->upperTrigger = upperTrigger;
    detail->upperPrice = upperPrice;
    detail->lowerTrigger = lowerTrigger;
    detail->lowerPrice = lowerPrice;
    detail->noSelect = noSelect;
    return 0;
}

int32_t fmGraphOrderRemove(fmGraph* graph, int32_t subwin, int32_t index)
{
    return RemoveItem(graph, subwin, index, &fmSubwin::orderDetails);
}

int32_t fmGraphGetSubwin(const fmGraph* graph, fmSubwin* buffer, int32_t subwin)
{
    // The null test guards the count lookup; SubwinAt then refuses the null graph. In a graph
    // without sub-windows -1 stays -1 and fails.
    const fmSubwin* sub = SubwinAt(graph, subwin == -1 && graph ? graph->subwinCount - 1 : subwin);
    if (!sub) {
        if (buffer)
            std::memset(buffer, 0, sizeof *buffer);
        return -1;
    }
    if (!buffer)
        return -1;
    // Copies the list pointers, not the items, so buffer and graph share the arrays. The buffer
    // must not release them, and its lists go stale once the sub-window is removed.
    std::memcpy(buffer, sub, sizeof *buffer);
    return 0;
}

int32_t fmGraphSetSubwin(fmGraph* graph, const fmSubwin* buffer, int32_t subwin)
{
    fmSubwin* sub = SubwinAt(graph, subwin == -1 && graph ? graph->subwinCount - 1 : subwin);
    if (!sub || !buffer)
        return -1;
    // Replaces the list pointers and counts as well and releases nothing. The buffer therefore has
    // to carry the sub-window's current lists, as one just filled by fmGraphGetSubwin does.
    std::memcpy(sub, buffer, sizeof *sub);
    return 0;
}

int32_t fmGraphGetChart(const fmGraph* graph, fmChart* buffer, int32_t subwin, int32_t index)
{
    // The -1 shorthand covers the item index only; SubwinAt refuses a negative sub-window.
    return GetItem(SubwinAt(graph, subwin), buffer, index, &fmSubwin::charts);
}

int32_t fmGraphSetChart(fmGraph* graph, const fmChart* buffer, int32_t subwin, int32_t index)
{
    return SetItem(SubwinAt(graph, subwin), buffer, index, &fmSubwin::charts);
}

int32_t fmGraphGetLine(const fmGraph* graph, fmLine* buffer, int32_t subwin, int32_t index)
{
    return GetItem(SubwinAt(graph, subwin), buffer, index, &fmSubwin::lines);
}

int32_t fmGraphSetLine(fmGraph* graph, const fmLine* buffer, int32_t subwin, int32_t index)
{
    return SetItem(SubwinAt(graph, subwin), buffer, index, &fmSubwin::lines);
}

int32_t fmGraphGetShape(const fmGraph* graph, fmShape* buffer, int32_t subwin, int32_t index)
{
    return GetItem(SubwinAt(graph, subwin), buffer, index, &fmSubwin::shapes);
}

int32_t fmGraphSetShape(fmGraph* graph, const fmShape* buffer, int32_t subwin, int32_t index)
{
    return SetItem(SubwinAt(graph, subwin), buffer, index, &fmSubwin::shapes);
}

int32_t fmGraphSubwinGetChart(const fmSubwin* subwin, fmChart* buffer, int32_t index)
{
    return GetItem(subwin, buffer, index, &fmSubwin::charts);
}

int32_t fmGraphSubwinSetChart(fmSubwin* subwin, const fmChart* buffer, int32_t index)
{
    // If `subwin` is a copy from fmGraphGetSubwin, this changes the graph's own chart, because
    // both share the array.
    return SetItem(subwin, buffer, index, &fmSubwin::charts);
}

int32_t fmGraphSubwinGetLine(const fmSubwin* subwin, fmLine* buffer, int32_t index)
{
    return GetItem(subwin, buffer, index, &fmSubwin::lines);
}

int32_t fmGraphSubwinSetLine(fmSubwin* subwin, const fmLine* buffer, int32_t index)
{
    return SetItem(subwin, buffer, index, &fmSubwin::lines);
}

int32_t fmGraphSubwinGetShape(const fmSubwin* subwin, fmShape* buffer, int32_t index)
{
    return GetItem(subwin, buffer, index, &fmSubwin::shapes);
}

int32_t fmGraphSubwinSetShape(fmSubwin* subwin, const fmShape* buffer, int32_t index)
{
    return SetItem(subwin, buffer, index, &fmSubwin::shapes);
}

// Powers from -10 to 10 come from literals, so common price scalings do not depend on the accuracy
// of pow.
double fmPow10(int32_t n)
{
    static const double kPositive[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    static const double kNegative[] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
    if (n >= 0 && n <= 10)
        return kPositive[n];
    if (n >= -10 && n <= -1)
        return kNegative[-n - 1];
    return std::pow(10.0, n);
}

// A step of zero or less means no grid and returns the value unchanged.
double fmRoundToStep(double value, int32_t decimals, int32_t step)
{
    if (step <= 0)
        return value;
    // Rounded, not truncated: 10.12 at 2 decimals is 1011.9999... units and
    // must stay 1012, or an order line would creep down a tick per paint.
    const long long units = std::llround(value * fmPow10(decimals));
    // The integer division drops the remainder, so a price off the grid moves toward zero: 10.13
    // at 2 decimals and step 5 is 1013 units, becomes 1010 and returns 10.10; -10.13 gives -10.10.
    const double aligned = static_cast<double>(units / step * step);
    return decimals != 0 ? aligned / fmPow10(decimals) : aligned;
}

// Null text counts as empty. The terminator ends the loop before it is compared, so searching for
// '\0' gives 0.
int32_t fmStrCountChar(const char* text, char c)
{
    int32_t n = 0;
    for (; text && *text; ++text)
        n += *text == c;
    return n;
}

// Adds up one pass per character of `set`, so a character listed twice is counted twice.
int32_t fmStrCountChars(const char* text, const char* set)
{
    int32_t n = 0;
    for (; set && *set; ++set)
        n += fmStrCountChar(text, *set);
    return n;
}

char* fmStrTrimLeft(char* text)
{
    if (!text)
        return text;
    size_t skip = 0;
    while (text[skip] == ' ')
        ++skip;
    // Source and target overlap, which memmove allows and memcpy does not. The extra byte moves
    // the terminator along.
    std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text;
}

char* fmStrTrimRight(char* text)
{
    if (!text)
        return text;
    size_t n = std::strlen(text);
    // The test for n > 0 stops at the front of a text made of spaces alone, which becomes empty.
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = '\0';
    return text;
}

char* fmStrTrim(char* text)
{
    return fmStrTrimRight(fmStrTrimLeft(text));
}

int32_t fmStrCopyUntil(char* target, const char* source, char stop)
{
    // Null source gives an empty target and 0. "abc;12" with stop ';' gives "abc" and returns 3;
    // without the stop character the whole text is copied.
    int32_t n = 0;
    for (; source && source[n] && source[n] != stop; ++n)
        target[n] = source[n];
    target[n] = '\0';
    return n;
}

int32_t fmStrFindNth(const char* text, char c, int32_t n)
{
    if (n <= 0 || !text)
        return -1;
    int32_t i = 0;
    for (; text[i]; ++i)
        if (text[i] == c && --n == 0)
            return i;
    // Reached when there are fewer than n occurrences: the result is the index of the last
    // character, so "a,b" with ',' and n = 2 gives 2. For an empty text it is -1.
    return i - 1;
}

char* fmStrCopyTrim(char* target, const char* source, int32_t length)
{
    if (length < 0)
        length = 0;
    int32_t n = 0;
    // The length is tested before the character is read, so a fixed field filled to its last byte
    // needs no terminator.
    for (; source && n < length && source[n]; ++n)
        target[n] = source[n];
    target[n] = '\0';
    return fmStrTrimRight(target);
}

char* fmStrJoinPath(const char* folder, const char* name, char* target, int32_t length)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\n'; };
    if (!target || length <= 0)
        return target;
    // The result is built apart from `target`, so `target` may be the same buffer as `folder` or
    // `name`.
    std::string joined;
    const char* f = folder ? folder : "";
    while (isSpace(*f))
        ++f;
    joined = f;
    while (!joined.empty() && isSpace(joined.back()))
        joined.pop_back();
    // A backslash is added unless the folder is empty, ends in ':' or '\\', or leaves no room:
    // "C:\data" and "a.txt" give "C:\data\a.txt", while "C:" gives "C:a.txt". A trailing '/' does
    // not count as a separator.
    if (!joined.empty() && joined.back() != ':' && joined.back() != '\\' &&
        static_cast<int32_t>(joined.size()) < length - 2)
        joined += '\\';
    const char* n = name ? name : "";
    while (isSpace(*n))
        ++n;
    joined += n;
    // Keeps one byte for the terminator. Cutting can leave a space at the end, so the trimming
    // comes after it.
    if (static_cast<int32_t>(joined.size()) > length - 1)
        joined.resize(length - 1);
    while (!joined.empty() && isSpace(joined.back()))
        joined.pop_back();
    std::memcpy(target, joined.c_str(), joined.size() + 1);
    return target;
}

qm::SurfFont fmGraphCreateFont(const fmFont* font, int32_t dpiY)
{
    qm::SurfFont out;
    // One byte longer than the name field, because a name may fill all 32 bytes without a
    // terminator.
    char face[sizeof font->name + 1];
    fmStrCopyTrim(face, font->name, static_cast<int32_t>(strnlen(font->name, sizeof font->name)));
    out.face = face;
    // The size is taken in hundredths of a point, and 7200 of those make an inch. 8 points at 96
    // dpi are 800 * 96 / 7200 = 10.67, rounded to 11 pixels.
    const double scaled = static_cast<double>(static_cast<int32_t>(font->size * 100.0f)) * dpiY / 7200.0;
    out.pixelHeight = static_cast<int32_t>(std::lround(scaled));
    out.bold = font->bold != 0;
    out.italic = font->italic != 0;
    out.strikeOut = font->strikeOut != 0;
    out.underline = font->underline != 0;
    return out;
}
