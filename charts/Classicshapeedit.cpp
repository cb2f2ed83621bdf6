/*
 * Carries values between the chart's drawn objects and the text fields of an edit form, in both
 * directions. Showing finds the selected object and formats it; applying parses the fields before
 * it stores anything and returns an error text, empty on success. The edit mode decides which
 * objects receive the pen and the points: one shape, the selected shapes, a fan's group or a set
 * of Fibonacci levels. The selection is only a sub-window and an index kept in the tools, so each
 * lookup checks it against the graph's counts.
 */
#include "charts/Classicshapeedit.h"

#include "core/Textids.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Longer results are cut at 255 characters. The error messages quote at most 100 characters of
// input and so fit whole.
std::string EditPrintf(const char* format, auto... args)
{
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string BarText(double bar)
{
    // Drops trailing zeros but keeps a fraction: 12 shows as "12" and 12.5 as "12.5".
    return EditPrintf("%.15g", bar);
}

std::string WholeText(double value)
{
    // Truncated first because the format alone would round: 99.7 shows as "99", not "100".
    return EditPrintf("%.0f", std::trunc(value));
}

// Strips spaces only, no tabs. Text made up of spaces gives an empty string, which both parsers
// refuse.
std::string EditTrimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<int32_t> ParseWhole(const std::string& text)
{
    const std::string t = EditTrimmed(text);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole text must be used up, so "12x" and "12.5" fail; a number beyond 32 bits, such as
    // 3000000000, fails through the error code.
    if (t.empty() || error != std::errc{} || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseReal(const std::string& text)
{
    const std::string t = EditTrimmed(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end test refuses "1.5x". It also
    // accepts "inf" and "nan" and turns "1e999" into infinity, which the finite test refuses.
    if (end != t.c_str() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Two points read in full before anything is stored.
struct TPoints {
    int32_t startBar = 0;
    double startValue = 0;
    int32_t endBar = 0;
    double endValue = 0;
};

std::string ReadPoints(const TShapeEditFields& fields, TPoints& points)
{
    const auto whole = [](const std::string& text, int32_t& out) {
        const std::optional<int32_t> v = ParseWhole(text);
        if (!v)
            return EditPrintf("'%s' is not a valid integer value", text.substr(0, 100).c_str());
        out = *v;
        return std::string{};
    };
    // The list runs all four readers before the loop looks at them, and the first error in field
    // order is returned. After an error the points may be partly filled, so a caller must not use
    // them.
    for (std::string error :
         {whole(fields.startBar, points.startBar), ReadRealField(fields.startValue, points.startValue),
          whole(fields.endBar, points.endBar), ReadRealField(fields.endValue, points.endValue)})
        if (!error.empty())
            return error;
    return {};
}

// Returns null when the sub-window or index is out of range, for example -1. The pointer type
// comes from the graph passed in, and the typed null gives both returns the same type, which auto*
// requires.
template <typename Graph> auto* EditedShape(Graph& graph, int32_t subwin, int32_t index)
{
    using Shape = decltype(&graph.subwins[0].shapes.items[0]);
    if (subwin < 0 || subwin >= graph.subwinCount || index < 0 || index >= graph.subwins[subwin].shapes.count)
        return Shape{nullptr};
    return Shape{&graph.subwins[subwin].shapes.items[index]};
}

template <typename Graph> auto* EditedLine(Graph& graph, int32_t subwin, int32_t index)
{
    using Line = decltype(&graph.subwins[0].lines.items[0]);
    if (subwin < 0 || subwin >= graph.subwinCount || index < 0 || index >= graph.subwins[subwin].lines.count)
        return Line{nullptr};
    return Line{&graph.subwins[subwin].lines.items[index]};
}

void ShowPoints(TShapeEditFields& f, const fmShape& shape, int32_t barCount)
{
    f.positionPage = true;
    // Bars count from 0, so 100 bars give a highest entry of 99.
    f.maxBar = std::to_string(barCount - 1);
    f.startBar = BarText(shape.x1);
    f.startValue = WholeText(shape.y1);
    f.endBar = BarText(shape.x2);
    f.endValue = WholeText(shape.y2);
}

template <typename T> void Pen(T& object, const TShapeEditFields& f)
{
    object.color = f.color;
    object.penStyle = f.lineType;
    // The field counts from 0 and pen widths from 1: a field of 2 stores width 3, and ShowPen
    // takes the 1 off again.
    object.width = f.lineWidth + 1;
}

template <typename T> void ShowPen(TShapeEditFields& f, const T& object)
{
    f.lineType = object.penStyle;
    f.lineWidth = object.width - 1;
}

} // namespace

// On an error the caller's value stays as it was.
std::string ReadRealField(const std::string& text, double& value)
{
    const std::optional<double> v = ParseReal(text);
    if (!v)
        return EditPrintf("'%s' is not a valid floating point value", text.substr(0, 100).c_str());
    value = *v;
    return {};
}

TShapeEditFields ShapeEditShow(const TClassicChart& chart, const TClassicTools& tools, TClassicEdit mode)
{
    TShapeEditFields f;
    const fmGraph& graph = chart.Data().graph;
    const fmShape* shape = EditedShape(graph, tools.SelSubwin, tools.SelIndex);
    // Shapes and lines are separate lists, so the one selected index is tried in both and the mode
    // decides which result counts.
    const fmLine* line = EditedLine(graph, tools.SelSubwin, tools.SelIndex);
    switch (mode) {
    case TClassicEdit::Shape:
        f.caption = txt::ShapeCaption;
        if (shape) {
            ShowPoints(f, *shape, chart.BarCount());
            f.color = shape->color;
            ShowPen(f, *shape);
        }
        break;
    case TClassicEdit::Beeline:
        f.caption = txt::TrendLine;
        // Taken from the saved colour and not from the shape, because the saved one is what
        // deselecting puts back.
        f.color = tools.SavedShapeColor;
        if (shape)
            ShowPen(f, *shape);
        break;
    case TClassicEdit::TimeZone:
        f.caption = txt::FibonacciTimeZone;
        f.color = tools.SavedZoneColor;
        if (shape)
            ShowPen(f, *shape);
        break;
    case TClassicEdit::Fan: {
        f.caption = txt::GannFan;
        // The group's first shape holds the fan's two points, and the rays follow it from the next
        // index on. The colour is read from the first ray because applying gives the pen to the
        // rays, not to the frame.
        const int32_t frame = FindShapeOfGroup(chart.Data(), tools.SelSubwin, tools.SelIndex, 1);
        if (const fmShape* first = EditedShape(graph, tools.SelSubwin, frame))
            ShowPoints(f, *first, chart.BarCount());
        if (const fmShape* ray = EditedShape(graph, tools.SelSubwin, frame + 1))
            f.color = ray->color;
        if (shape)
            ShowPen(f, *shape);
        break;
    }
    case TClassicEdit::HorLine:
        f.caption = txt::ToolLine;
        f.linePage = true;
        if (line) {
            f.lineValue = WholeText(line->value);
            f.color = line->color;
            ShowPen(f, *line);
        }
        break;
    case TClassicEdit::Fibonacci:
        f.caption = txt::FibonacciRetracement;
        // The two points come from the diagonal shape, while the pen below comes from the selected
        // level line.
        if (const fmShape* diagonal = EditedShape(graph, tools.SelSubwin, tools.HiFibShape))
            ShowPoints(f, *diagonal, chart.BarCount());
        f.color = tools.SavedFibColor;
        if (line)
            ShowPen(f, *line);
        break;
    case TClassicEdit::TickerLine:
        f.caption = txt::TickerLine;
        // Read from the settings, so the fields are filled even when no ticker line is drawn.
        f.color = chart.Settings().tickerlinecolor;
        f.lineType = chart.Settings().tickerlinetype;
        f.lineWidth = chart.Settings().tickerlineweight - 1;
        break;
    case TClassicEdit::Combination:
        f.caption = txt::KeyCombination;
        f.toolsPage = true;
        f.colorPage = false;
        break;
    case TClassicEdit::None:
        break;
    }
    // A pen wider than one is always drawn solid.
    if (f.lineType != 0)
        f.lineWidth = 0;
    return f;
}

std::string ShapeEditApply(TClassicChart& chart, TClassicTools& tools, TClassicEdit mode,
                           const TShapeEditFields& f)
{
    TClassicChartData& data = chart.Data();
    fmGraph& graph = data.graph;
    const int32_t subwin = tools.SelSubwin;
    fmShape* shape = EditedShape(graph, subwin, tools.SelIndex);
    fmLine* line = EditedLine(graph, subwin, tools.SelIndex);
    TPoints points;
    // These modes need both points. Reading them ahead of the switch means a bad field returns
    // before the graph is touched.
    if (mode == TClassicEdit::Shape || mode == TClassicEdit::Fan || mode == TClassicEdit::Fibonacci) {
        if (std::string error = ReadPoints(f, points); !error.empty())
            return error;
    }
    switch (mode) {
    case TClassicEdit::Shape:
        if (shape) {
            shape->x1 = points.startBar;
            shape->y1 = points.startValue;
            shape->x2 = points.endBar;
            shape->y2 = points.endValue;
            Pen(*shape, f);
        }
        break;
    case TClassicEdit::Beeline:
        if (shape) {
            Pen(*shape, f);
            // Deselecting gives the beeline back the colour it had before.
            tools.SavedShapeColor = f.color;
        }
        break;
    case TClassicEdit::TimeZone:
        // Goes by the selected flag instead of one index, so every selected shape of the
        // sub-window gets the pen. The loop condition also guards the sub-window's range.
        for (int32_t i = 0;
             subwin >= 0 && subwin < graph.subwinCount && i < graph.subwins[subwin].shapes.count; ++i)
            if (graph.subwins[subwin].shapes.items[i].selected)
                Pen(graph.subwins[subwin].shapes.items[i], f);
        break;
    case TClassicEdit::Fan: {
        const int32_t frame = FindShapeOfGroup(data, subwin, tools.SelIndex, 1);
        if (frame < 0)
            break;
        // The end point is passed ahead of the start point, the reverse of the field order; the
        // Fibonacci call below does the same.
        SetFanGeometry(graph, subwin, frame, points.endBar, points.endValue, points.startBar,
                       points.startValue);
        // Starts after the frame, which keeps its own pen.
        for (int32_t i = frame + 1; i < frame + kFanShapes; ++i)
            if (fmShape* ray = EditedShape(graph, subwin, i))
                Pen(*ray, f);
        break;
    }
    case TClassicEdit::HorLine: {
        // Parsed before the pen is set, so a bad value leaves the line unchanged. The text is
        // checked even when no line is selected.
        const std::optional<int32_t> value = ParseWhole(f.lineValue);
        if (!value)
            return EditPrintf("'%s' is not a valid integer value", f.lineValue.substr(0, 100).c_str());
        if (line) {
            Pen(*line, f);
            line->value = *value;
        }
        break;
    }
    case TClassicEdit::Fibonacci:
        SetFibGeometry(graph, subwin, tools.HiFibShape, tools.HiFibLine, points.endBar, points.endValue,
                       points.startBar, points.startValue, 4);
        // HiFibLine is the last of the kFibLevels level lines, so the loop counts back from it to
        // the first; an index outside the list is skipped.
        for (int32_t i = tools.HiFibLine - (kFibLevels - 1); i <= tools.HiFibLine; ++i)
            if (fmLine* level = EditedLine(graph, subwin, i))
                Pen(*level, f);
        // Keeps the saved colour in step with the levels, since showing this mode reads it from
        // there.
        tools.SavedFibColor = f.color;
        break;
    case TClassicEdit::TickerLine:
        if (fmLine* ticker = EditedLine(graph, 0, 0))
            Pen(*ticker, f);
        chart.Settings().tickerlinecolor = f.color;
        chart.Settings().tickerlinetype = f.lineType;
        chart.Settings().tickerlineweight = f.lineWidth + 1;
        break;
    case TClassicEdit::Combination:
    case TClassicEdit::None:
        break;
    }
    return {};
}

int32_t ComboKindOf(bool fibonacci, bool timeZones, bool gannFan)
{
    // Each tool has its own bit, so each combination gives a different number from 0 to 7:
    // Fibonacci with the fan is 1 + 4 = 5.
    return (fibonacci ? 1 : 0) + (timeZones ? 2 : 0) + (gannFan ? 4 : 0);
}
