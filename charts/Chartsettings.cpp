// The chart model's settings: its look, its sub-windows, the records of
// every chart and the user's horizontal lines and shapes, written as text
// values below one section of the settings file and read back as data. The
// charts are made again from the records with the next price chart; the
// lines and shapes wait until bars are there.
#include "charts/Newvqchartgraph.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// Longest section the chart writes below.
constexpr size_t kSectionMax = 900;
// Serves as the fallback when a line or shape has no readable colour, and as the colour written
// for every Gann fan.
constexpr int32_t kDefaultLineColor = 33023;

// Builds the section of one sub-window's list: "Chart", "LineList" and 2 give "Chart\LineList\2".
// Only the added part goes through the fixed buffer, so a long section is not cut here.
std::string Sub(const std::string& section, const char* name, int32_t n)
{
    char text[64];
    std::snprintf(text, sizeof text, "\\%s\\%d", name, n);
    return section + text;
}

// The section of one entry in such a list: "ChartDataList", 1 and 0 name the first chart of
// sub-window 1. Saving and loading both build their sections here, so the two stay in step.
std::string Sub(const std::string& section, const char* name, int32_t n, int32_t j)
{
    char text[64];
    std::snprintf(text, sizeof text, "\\%s\\%d\\%d", name, n, j);
    return section + text;
}

// How an entry of a sub-window's line or shape list is drawn.
struct ListStyle {
    int32_t color, type, weight, pattern;
};

// Lines and shapes share this layout. ReadListStyle looks for the same four style names, so a name
// changed on one side only would make every entry load with the default look.
void WriteListEntry(TRegIniFile& ini, const std::string& key, const char* value, ListStyle style)
{
    ini.WriteString(key, "LineValue", value);
    ini.WriteInteger(key, "LineColor", style.color);
    ini.WriteInteger(key, "LineType", style.type);
    ini.WriteInteger(key, "LineWeight", style.weight);
    ini.WriteInteger(key, "LinePattern", style.pattern);
}

// The general float text of the settings (15 significant digits).
std::string FloatText(double value)
{
    // Fifteen digits hide the rounding noise of binary fractions: 0.1 + 0.2 is written as 0.3, and
    // 0.02 stays 0.02.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A number read from a text value; a text that is not wholly a number
// gives the default, as for the integer values, so a damaged value never
// stops the load halfway.
double ReadNumber(const TRegIniFile& ini, const std::string& section, const char* ident, double def)
{
    const std::string text = ini.ReadString(section, ident, "");
    if (text.empty())
        return def;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old error would
    // otherwise spoil a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Refuses a text without a number, one with anything after it ("0.02x", or even a trailing
    // blank), a value out of range such as 1e999, and the words "inf" and "nan", which strtod
    // accepts.
    if (end == text.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value))
        return def;
    return value;
}

int32_t ReadIntText(const TRegIniFile& ini, const std::string& section, const char* ident, int32_t def)
{
    // Reading through a double loses nothing, as it holds each 32-bit integer exactly. "12.0"
    // gives 12 and "1e3" gives 1000.
    const double value = ReadNumber(ini, section, ident, def);
    // "1.5" and "3000000000" give the default. The range test must come before the cast, which is
    // undefined for a value that does not fit.
    if (value != std::trunc(value) || value < INT32_MIN || value > INT32_MAX)
        return def;
    return static_cast<int32_t>(value);
}

void ReadListStyle(const TRegIniFile& ini, const std::string& key, TPendingObject& entry)
{
    entry.color = ini.ReadInteger(key, "LineColor", kDefaultLineColor);
    entry.type = ini.ReadInteger(key, "LineType", 0);
    entry.weight = ini.ReadInteger(key, "LineWeight", 1);
    entry.pattern = ini.ReadInteger(key, "LinePattern", 0);
}

// Chart names of an older layout.
std::string MapOldChartName(const std::string& stored)
{
    // Whole names are compared, without regard to case, so "DMI" does not catch "DMI+" or "DMI-"
    // and the order of the table does not matter. A name is mapped once, and no result is itself
    // an old name, so names already in the new form pass unchanged.
    static const struct {
        const char* from;
        const char* to;
    } kNames[] = {{"DMI+", "DI+"},   {"DMI", "DI-"},      {"DMI-", "ADX"},
                  {"HIGH", "BOL-H"}, {"MIDDLE", "BOL-M"}, {"LOW", "BOL-L"}};
    for (const auto& n : kNames)
        if (strcasecmp(stored.c_str(), n.from) == 0)
            return n.to;
    return stored;
}

} // namespace

// Only writes values and removes none, so entries of an earlier, longer list stay in the file. The
// counts written here tell the load how far to read.
void TNewVQChartGraph::SaveChartSettings(TRegIniFile& ini, const std::string& sectionIn) const
{
    // LoadChartSettings cuts the section at the same length, so an overlong name still leads both
    // to the same place.
    const std::string s = sectionIn.substr(0, kSectionMax);
    const int32_t count = Graph.subwinCount;
    ini.WriteInteger(s, "SubWinCount", count);
    ini.WriteInteger(s, "Background", Graph.backColor);
    ini.WriteInteger(s, "MainChartStyle", MainChartStyle);
    ini.WriteInteger(s, "MainChartStyle2", MainChartStyle2);
    ini.WriteBool(s, "ShowTickLabel", ShowTickLabel);
    ini.WriteBool(s, "ShowTickLine", ShowTickLine);
    ini.WriteInteger(s, "TickLineColor", TickLineColor);
    ini.WriteInteger(s, "TickLineType", TickLineType);
    ini.WriteInteger(s, "TickLineWidth", TickLineWidth);
    ini.WriteInteger(s, "BarWidth", Graph.barSpacing);
    ini.WriteInteger(s, "ChartApparence", Graph.look3D);
    ini.WriteInteger(s, "HorizontalLineColor", HorizontalLineColor);
    ini.WriteInteger(s, "ChartIndTextSizeType", ChartIndTextSizeType);
    for (int32_t i = 0; i < kZoomSlots; ++i) {
        // A width of 0 means not set and is written as the default, 1 for slot 8 and 4 for the
        // others. The load falls back to the same numbers.
        const int32_t width = ChartPeriodWidth[i] != 0 ? ChartPeriodWidth[i] : (i == 8 ? 1 : 4);
        ini.WriteInteger(s, "ChartPeriodWidth" + std::to_string(i), width);
    }
    // The Y grid is taken from the first sub-window, so there must be one. Without it the grid
    // values already in the file are left as they are.
    if (count > 0) {
        ini.WriteInteger(s, "YGridColor", Graph.subwins[0].leftGridColor);
        ini.WriteInteger(s, "YGridWeight", Graph.subwins[0].leftGridWidth);
        ini.WriteInteger(s, "YGridPattern", Graph.subwins[0].leftGridStyle);
        ini.WriteInteger(s, "XGridColor", Graph.vGridColor);
        ini.WriteInteger(s, "XGridWeight", Graph.vGridWidth);
        ini.WriteInteger(s, "XGridPattern", Graph.vGridStyle);
    }
    // Heights are written for every possible sub-window, also those not in use, because the load
    // reads all of them.
    for (int32_t i = 0; i < kMaxSubwins; ++i)
        ini.WriteInteger(s + "\\Subwin", "Subwin" + std::to_string(i), SubwinHeight[i]);
    // Sub-window n has two sides: what is drawn lies in Graph.subwins[n], its records in the slot
    // that subwinSlots_[n] points to. The smaller count keeps n valid for both.
    const int32_t withSlots = std::min(count, static_cast<int32_t>(subwinSlots_.size()));
    for (int32_t n = 0; n < withSlots; ++n) {
        const Slot& slot = slots_[subwinSlots_[n]];
        ini.WriteInteger(Sub(s, "ChartDataList", n), "IndCountOfSub",
                         static_cast<int32_t>(slot.charts.size()));
        // The entry's key is the record's position in the list, and its own number is stored
        // beside it. The load compares the two, so the records must lie in the order of their
        // numbers.
        for (size_t j = 0; j < slot.charts.size(); ++j) {
            const TVQChartData& r = slot.charts[j];
            const std::string k = Sub(s, "ChartDataList", n, static_cast<int32_t>(j));
            ini.WriteInteger(k, "ChartNo", r.ChartNo);
            ini.WriteInteger(k, "ChartPeriod", r.ChartPeriod);
            ini.WriteInteger(k, "ChartType", r.ChartType);
            ini.WriteString(k, "ChartName", r.ChartName);
            ini.WriteInteger(k, "Weight", r.Weight);
            ini.WriteInteger(k, "Pattern", r.Pattern);
            ini.WriteInteger(k, "ChartPeriod1", r.ChartPeriod1);
            ini.WriteInteger(k, "ChartPeriod2", r.ChartPeriod2);
            ini.WriteInteger(k, "ChartPeriod3", r.ChartPeriod3);
            ini.WriteString(k, "ChartValue1", FloatText(r.ChartValue1));
            ini.WriteString(k, "ChartValue2", FloatText(r.ChartValue2));
            ini.WriteInteger(k, "Color1", r.Color1);
            ini.WriteInteger(k, "Color2", r.Color2);
            ini.WriteInteger(k, "Color3", r.Color3);
            ini.WriteInteger(k, "ArrayNum", r.ArrayNum);
            ini.WriteInteger(k, "MAPriceType", r.MAPriceType);
        }
    }
    // Horizontal lines: the count is of every line record, the entries of
    // the horizontal lines only.
    for (int32_t n = 0; n < withSlots; ++n) {
        const Slot& slot = slots_[subwinSlots_[n]];
        ini.WriteInteger(Sub(s, "LineList", n), "LineCount", static_cast<int32_t>(slot.lines.size()));
        // Counts only the entries written, so their keys have no gaps: a horizontal line, another
        // kind and a second horizontal line give keys 0 and 1 under a count of 3. An entry that is
        // missing reads back as value 0, which ApplyLoadedObjects passes over.
        int32_t k = 0;
        for (const TVQChartLine& rec : slot.lines) {
            // LineNo is the index of the drawn line in the sub-window's list; a record pointing
            // past its end has nothing to save.
            if (rec.Kind != kDrawHorLine || rec.LineNo >= Graph.subwins[n].lines.count)
                continue;
            // Value and look are taken from the line as drawn; the record supplies only its kind
            // and index.
            const fmLine& line = Graph.subwins[n].lines.items[rec.LineNo];
            const std::string key = Sub(s, "LineList", n, k++);
            char value[64];
            std::snprintf(value, sizeof value, "%f", line.value);
            WriteListEntry(ini, key, value, {line.color, rec.Kind, line.width, line.penStyle});
        }
    }
    for (int32_t n = 0; n < withSlots; ++n) {
        const fmItemList<fmShape>& shapes = Graph.subwins[n].shapes;
        ini.WriteInteger(Sub(s, "ShapeList", n), "LineCount", shapes.count);
        // As with the lines, the count covers all shapes but keys are given only to kinds 1 to 3.
        // A missing entry loads as an empty text and is dropped when the shapes are applied.
        int32_t k = 0;
        for (int32_t i = 0; i < shapes.count; ++i) {
            const fmShape& shape = shapes.items[i];
            if (shape.kind < 1 || shape.kind > 3)
                continue;
            const std::string key = Sub(s, "ShapeList", n, k++);
            char value[200];
            // The order x1, y1, x2, y2 and the three commas are what ApplyLoadedObjects expects; a
            // text with more or fewer parts is refused there.
            std::snprintf(value, sizeof value, "%f,%f,%f,%f", shape.x1, shape.y1, shape.x2, shape.y2);
            WriteListEntry(ini, key, value, {shape.color, shape.kind, shape.width, shape.penStyle});
        }
    }
    for (int32_t n = 0; n < withSlots; ++n) {
        const Slot& slot = slots_[subwinSlots_[n]];
        ini.WriteInteger(Sub(s, "GannFanList", n), "LineCount", static_cast<int32_t>(slot.gannFans.size()));
        for (size_t k = 0; k < slot.gannFans.size(); ++k) {
            const TVQChartGannFan& fan = slot.gannFans[k];
            const std::string key = Sub(s, "GannFanList", n, static_cast<int32_t>(k));
            char value[200];
            // X1, X2 and AnchorValue are written as whole numbers, the other three with six
            // decimals.
            std::snprintf(value, sizeof value, "%d,%f,%d,%f,%f,%d", fan.X1, fan.Y1, fan.X2, fan.Y2,
                          fan.AnchorPos, fan.AnchorValue);
            ini.WriteString(key, "LineValue", value);
            ini.WriteInteger(key, "LineColor", kDefaultLineColor);
            ini.WriteInteger(key, "LineType", kDrawGannFan);
        }
    }
}

// Only fills the model's fields and waiting lists; nothing is drawn here. The tick settings, the
// horizontal line colour and the text size keep their present values when the file lacks them,
// while the chart styles, grid, background and zoom widths take fixed defaults.
void TNewVQChartGraph::LoadChartSettings(const TRegIniFile& ini, const std::string& sectionIn)
{
    const std::string s = sectionIn.substr(0, kSectionMax);
    MainChartStyle = ini.ReadInteger(s, "MainChartStyle", 3);
    MainChartStyle2 = ini.ReadInteger(s, "MainChartStyle2", 3);
    ShowTickLabel = ini.ReadBool(s, "ShowTickLabel", ShowTickLabel);
    ShowTickLine = ini.ReadBool(s, "ShowTickLine", ShowTickLine);
    TickLineColor = ini.ReadInteger(s, "TickLineColor", TickLineColor);
    TickLineType = ini.ReadInteger(s, "TickLineType", TickLineType);
    TickLineWidth = ini.ReadInteger(s, "TickLineWidth", TickLineWidth);
    // More sub-windows than the model has slots come from a damaged file.
    const int32_t count = std::clamp(ini.ReadInteger(s, "SubWinCount", 0), 0, kMaxSubwins);
    Grid.apparence = ini.ReadInteger(s, "ChartApparence", 0);
    HorizontalLineColor = ini.ReadInteger(s, "HorizontalLineColor", HorizontalLineColor);
    ChartIndTextSizeType = ini.ReadInteger(s, "ChartIndTextSizeType", ChartIndTextSizeType);
    for (int32_t i = 0; i < kZoomSlots; ++i)
        ChartPeriodWidth[i] = ini.ReadInteger(s, "ChartPeriodWidth" + std::to_string(i), i == 8 ? 1 : 4);
    // With no sub-window saved, the grid settings the model already has are kept.
    if (count > 0) {
        Grid.xColor = ini.ReadInteger(s, "XGridColor", 128);
        Grid.xWeight = ini.ReadInteger(s, "XGridWeight", 1);
        Grid.xPattern = ini.ReadInteger(s, "XGridPattern", 2);
        Grid.yColor = ini.ReadInteger(s, "YGridColor", 128);
        Grid.yWeight = ini.ReadInteger(s, "YGridWeight", 1);
        Grid.yPattern = ini.ReadInteger(s, "YGridPattern", 2);
    }
    // Must be read before the chart records, since the price chart's third colour may be chosen by
    // it below.
    Background = ini.ReadInteger(s, "Background", 0);
    for (int32_t i = 0; i < kMaxSubwins; ++i)
        SubwinHeight[i] = ini.ReadInteger(s + "\\Subwin", "Subwin" + std::to_string(i), 0);

    // Reads all possible sub-windows, whatever the saved count; ApplyLoadedObjects drops the lists
    // of those that do not exist by then. Clearing first keeps a second load from doubling the
    // entries.
    for (int32_t n = 0; n < kMaxSubwins; ++n) {
        pendingLines_[n].clear();
        pendingShapes_[n].clear();
        // The cap stops a damaged count from filling memory, and a negative count simply gives no
        // entries.
        const int32_t lines =
            std::min(ini.ReadInteger(Sub(s, "LineList", n), "LineCount", 0), kSlotListCapacity);
        for (int32_t j = 0; j < lines; ++j) {
            const std::string key = Sub(s, "LineList", n, j);
            TPendingObject line;
            // A text that is no number gives 0 here, which later counts as no line.
            line.value = std::strtod(ini.ReadString(key, "LineValue", "0").c_str(), nullptr);
            ReadListStyle(ini, key, line);
            pendingLines_[n].push_back(line);
        }
        const int32_t shapes =
            std::min(ini.ReadInteger(Sub(s, "ShapeList", n), "LineCount", 0), kSlotListCapacity);
        for (int32_t j = 0; j < shapes; ++j) {
            const std::string key = Sub(s, "ShapeList", n, j);
            TPendingObject shape;
            // The text is kept whole and split into its four numbers only when the shape is added.
            shape.text = ini.ReadString(key, "LineValue", "");
            ReadListStyle(ini, key, shape);
            pendingShapes_[n].push_back(shape);
        }
    }

    // Only the sub-windows of the count: lists of sub-windows removed since
    // an earlier, larger save stay in the file but do not come back.
    for (int32_t n = 0; n < kMaxSubwins; ++n) {
        // Cleared for every sub-window, also those beyond the count, so that no records of an
        // earlier load remain.
        loadedCharts_[n].clear();
        if (n >= count)
            continue;
        const int32_t records =
            std::min(ini.ReadInteger(Sub(s, "ChartDataList", n), "IndCountOfSub", 0), kSlotListCapacity);
        for (int32_t j = 0; j < records; ++j) {
            const std::string k = Sub(s, "ChartDataList", n, j);
            TVQChartData r{};
            std::snprintf(r.ChartName, sizeof r.ChartName, "%.99s",
                          MapOldChartName(ini.ReadString(k, "ChartName", "")).c_str());
            // A record without a stored number takes its position and so passes the comparison
            // below.
            r.ChartNo = ini.ReadInteger(k, "ChartNo", j);
            r.ChartPeriod = ini.ReadInteger(k, "ChartPeriod", 60);
            r.ChartPeriod1 = ini.ReadInteger(k, "ChartPeriod1", 60);
            r.ChartPeriod2 = ini.ReadInteger(k, "ChartPeriod2", 60);
            r.ChartPeriod3 = ini.ReadInteger(k, "ChartPeriod3", 60);
            r.ChartValue1 = ReadNumber(ini, k, "ChartValue1", 0);
            r.ChartValue2 = ReadNumber(ini, k, "ChartValue2", 0);
            r.ChartType = ini.ReadInteger(k, "ChartType", 1);
            r.Color1 = ReadIntText(ini, k, "Color1", fmSysGrayText);
            r.Color2 = ReadIntText(ini, k, "Color2", fmSysGrayText);
            r.Color3 = ReadIntText(ini, k, "Color3", fmSysGrayText);
            r.Pattern = ReadIntText(ini, k, "Pattern", 1);
            r.Weight = ReadIntText(ini, k, "Weight", 1);
            r.ArrayNum = ReadIntText(ini, k, "ArrayNum", -1);
            r.MAPriceType = ini.ReadInteger(k, "MAPriceType", 3);
            // The price chart's colours belong to the whole model, so they are taken over at once,
            // even if the record itself is dropped below for its number.
            if (r.ChartType == kIndPrice) {
                if (TimeSharing || TickChart) {
                    // These two modes draw in white whatever the file says, and the Saved colours
                    // keep their earlier values.
                    UpColor = DownColor = ThirdColor = 0xFFFFFF;
                } else {
                    UpColor = r.Color1;
                    DownColor = r.Color2;
                    ThirdColor = r.Color3;
                    // Three zeros would leave nothing visible on a background of 0, so the third
                    // colour becomes white there; on any other background it stays 0. This comes
                    // before the Saved colours are set, so they get the adjusted value.
                    if (r.Color1 == 0 && r.Color2 == 0 && r.Color3 == 0)
                        ThirdColor = Background == 0 ? 0xFFFFFF : 0;
                    SavedUpColor = UpColor;
                    SavedDownColor = DownColor;
                    SavedThirdColor = ThirdColor;
                }
            }
            // The record under key 2 must carry number 2; one with another number is dropped and
            // the rest are still read.
            if (r.ChartNo != j)
                continue;
            // Only the first record can give a missing height its default of 200, and only if it
            // has a chart type. A height from the file is kept.
            if (j == 0 && r.ChartType != 0 && SubwinHeight[n] == 0)
                SubwinHeight[n] = 200;
            loadedCharts_[n].push_back(r);
        }
        // The count in the file decides, not how many records were kept. The saved charts then
        // take the place of the default indicators; a file without records leaves both flags as
        // they were.
        if (records > 0) {
            DefaultIndicatorsPending = false;
            chartsPending_ = true;
        }
    }
}

// Call this only once the sub-windows exist. The waiting lists are emptied at the end whether or
// not their entries could be added, so a call that comes too early loses them, and a second call
// adds nothing.
void TNewVQChartGraph::ApplyLoadedObjects()
{
    int32_t shapesAdded = 0;
    for (int32_t i = 0; i < kMaxSubwins; ++i) {
        if (i < Graph.subwinCount) {
            // Value 0 marks an entry that was missing or unreadable in the file.
            for (const TPendingObject& line : pendingLines_[i])
                if (line.value != 0)
                    AddLine(i, line.value, line.color, line.weight, line.pattern, 1, line.type);
            for (const TPendingObject& shape : pendingShapes_[i]) {
                double part[4] = {};
                int32_t parts = 0;
                // Splits at the commas: "10,1.5,20,2.5" gives four parts, and the last one ends at
                // the text's end because no further comma is found. The test with <= lets a
                // trailing comma count as an empty part. A fifth part ends the loop, as it is
                // enough to show that the text is wrong.
                for (size_t start = 0; parts < 5 && start <= shape.text.size();) {
                    const size_t comma = std::min(shape.text.find(',', start), shape.text.size());
                    if (parts < 4)
                        part[parts] = std::strtod(shape.text.substr(start, comma - start).c_str(), nullptr);
                    ++parts;
                    start = comma + 1;
                }
                if (shape.text.empty() || parts != 4 || shape.type < 1 || shape.type > 3)
                    continue;
                // The two x values are cut to whole numbers while the y values keep their
                // fractions. A negative result means the shape was not added, so it is not
                // counted.
                if (AddShape(i, shape.type, std::trunc(part[0]), part[1], std::trunc(part[2]), part[3],
                             shape.color, shape.weight, shape.pattern) >= 0)
                    ++shapesAdded;
            }
        }
        // Also empties the lists of sub-windows that do not exist, so their entries cannot turn up
        // in one added later.
        pendingLines_[i].clear();
        pendingShapes_[i].clear();
    }
    DebugPrint("Load Shape Count: %d", shapesAdded);
}
