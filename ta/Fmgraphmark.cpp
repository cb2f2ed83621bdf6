// The chart-trading markers: order lines with their boxes, the lines and
// labels of an order's details, trade marks, text notes and candle marks.
#include "ta/Fmgraphgeom.h"

#include <cstdarg>
#include <cstdio>

using namespace fmgraph;
using qm::DrawSurface;
using qm::SurfPoint;

namespace {

// Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x00FFFF,
// green plus red, is yellow.
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kYellow = 0x00FFFF;
constexpr int32_t kSilver = 0xC0C0C0;
constexpr int32_t kPurple = 0x800080;
constexpr int32_t kNavy = 0x800000;

// Pen and label colours of order-detail lines.
constexpr int32_t kAmber = 0x00C6EE, kLightYellow = 0x4EEDFF;
constexpr int32_t kGreen = 0x27880C, kLightGreen = 0x65E442;
constexpr int32_t kAzure = 0xFFA000, kLightBlue = 0xFFC383;
constexpr int32_t kDetailRed = 0x1302FF, kLightRed = 0x8383FF;

// These are indices into the graph's orderWords, so their order has to match the order of that
// table.
enum Word { kLimit, kStop, kOco, kBull, kBear, kStopLoss, kProfit, kLoss };

bool IsBuy(char side)
{
    return side == 'B' || side == 'b';
}

bool IsSell(char side)
{
    return side == 'S' || side == 's';
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
    // vsnprintf cuts longer text at 511 characters and ends it with a zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void Box(DrawSurface& dc, const fmRect& rc, int32_t fill)
{
    dc.SetBrush(Solid(fill));
    dc.Rectangle(rc.left, rc.top, rc.right, rc.bottom);
}

void BoxText(DrawSurface& dc, int32_t x, int32_t y, const std::string& text, int32_t colour, double points,
             bool bold)
{
    // The font stays selected afterwards, so text that needs the previous font has to be measured
    // and drawn before this call, as the label in fmGraphPaintOrderLine is.
    dc.SetFont(PointFont(dc, points, bold));
    dc.SetTextColor(colour);
    dc.SetBkColor(kNone);
    dc.TextOut(x, y, text);
}

// One line of an order's details to be labelled.
struct DetailLine {
    double price;
    int32_t penColor;
    int32_t labelColor;
    int32_t penStyle;
    int32_t selected;
    std::string label;
    int32_t y = 0;
};

// Draws the label box of a detail line whose text ends at `textRight`;
// returns the box.
fmRect DetailLabel(DrawSurface& dc, const DetailLine& line, int32_t textRight, int32_t width)
{
    const int32_t w = dc.TextWidth(line.label);
    const int32_t h = dc.Metrics().height;
    // Measured back from the right end, so labels can be set from right to left. With textRight
    // 500 and a text 60 wide, the text starts at 440 and the box spans 439 to 501.
    const int32_t x = textRight - w;
    dc.SetTextColor(kBlack);
    dc.SetBkColor(line.labelColor);
    dc.TextOut(x, line.y - h / 2, line.label);
    const fmRect box{x - 1, line.y - h / 2 - 2, x + w + 1, line.y + h / 2};
    dc.SetPen(Pen(qm::kPenSolid, width, line.penColor));
    // The text is already drawn, so the rectangle must have no fill or it would cover it.
    dc.SetBrush({});
    dc.Rectangle(box.left, box.top, box.right, box.bottom);
    return box;
}

} // namespace

int32_t fmGraphPaintOrderLine(fmGraph* graph, DrawSurface* dc, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t scaleFlags, double min, double max, double price,
                              int32_t color, int32_t width, int32_t penStyle, int32_t selected,
                              int32_t boxCount, int32_t qty, char side, int32_t kind, int32_t decimals,
                              fmRect* rcTriggerBox, fmRect* rcDeleteBox, fmRect* rcCountBox, fmRect* rcLabel)
{
    if (!graph || !dc || (!IsBuy(side) && !IsSell(side)))
        return -1;
    DrawSurface& d = *dc;
    const bool buy = IsBuy(side);
    const int32_t sideColor = buy ? kBlue : kRed;
    // The clamp bounds the number of decimals a caller can ask for. With buyText "Buy", qty 2,
    // price 60.5 and 2 decimals the label reads "Buy (2) 60.50".
    const std::string label = Format("%s (%d) %.*f", buy ? graph->buyText : graph->sellText, qty,
                                     std::clamp(decimals, 0, 20), price);
    const int32_t y = fmGraphPaintLine(&d, left, top, right, bottom, scaleFlags, min, max, price, color,
                                       width, penStyle, selected, 0, 0);
    qm::SurfaceState keep(d);
    d.IntersectClip(left, top, right, bottom);
    const int32_t w = d.TextWidth(label);
    const int32_t h = d.Metrics().height;
    d.SetTextColor(color);
    d.SetBkColor(kWhite);
    d.TextOut(right - w - 2, y - h - 1, label);
    d.SetPen(Pen(qm::kPenSolid, width, color));
    d.SetBrush({});
    // The label sits on top of the line with its lower edge at y, while the boxes below start at y
    // + 1, so their areas do not overlap. Clipping may cut what is seen; the rectangle handed back
    // for hit testing keeps its full size.
    const fmRect labelBox{right - w - 4, y - h - 2, right - 1, y};
    d.Rectangle(labelBox.left, labelBox.top, labelBox.right, labelBox.bottom);
    if (rcLabel)
        *rcLabel = labelBox;
    const fmRect zero{};
    switch (kind) {
    case 1: {
        // Three boxes 20 rows high under the line, with gaps of 2. For right = 800 they span 700
        // to 730, 732 to 767 and 769 to 799.
        const fmRect trigger{right - 100, y + 1, right - 70, y + 21};
        const fmRect del{right - 68, y + 1, right - 33, y + 21};
        const fmRect count{right - 31, y + 1, right - 1, y + 21};
        Box(d, trigger, sideColor);
        BoxText(d, right - 90, y + 2, graph->triggerText, kWhite, 11, true);
        Box(d, del, kSilver);
        BoxText(d, right - 65, y + 2, graph->deleteText, kPurple, 10, false);
        Box(d, count, kYellow);
        const std::string number = Format("%d", boxCount);
        const int32_t x = number.size() == 1 ? right - 20 : number.size() == 2 ? right - 25 : right - 30;
        BoxText(d, x, y + 2, number, kNavy, 10, false);
        if (rcTriggerBox)
            *rcTriggerBox = trigger;
        if (rcDeleteBox)
            *rcDeleteBox = del;
        if (rcCountBox)
            *rcCountBox = count;
        break;
    }
    case 4: {
        const fmRect traded{right - 55, y + 1, right, y + 21};
        Box(d, traded, kYellow);
        BoxText(d, right - 54, y + 2, graph->tradedText, sideColor, 11, true);
        // The single box goes out as the trigger box, so a hit on it is reported as
        // fmObjTriggerBox.
        if (rcTriggerBox)
            *rcTriggerBox = traded;
        break;
    }
    case 0:
        break;
    default:
        // An empty rectangle contains no point, so boxes kept from an earlier paint of another
        // kind can no longer be hit.
        for (fmRect* rc : {rcTriggerBox, rcDeleteBox, rcCountBox})
            if (rc)
                *rc = zero;
        break;
    }
    return 0;
}

int32_t fmGraphPaintOrderPrice(DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t scaleFlags, double min, double max, double price, int32_t penColor,
                               int32_t labelColor, int32_t width, int32_t penStyle, int32_t selected,
                               int32_t showLabel, int32_t decimals, int32_t count)
{
    const int32_t y = fmGraphValueToY(price, top, bottom, scaleFlags, min, max);
    // The row is returned even when nothing is drawn, because fmGraphPaintOrders still places the
    // label box by it.
    if (!dc || y < top || y > bottom - 1)
        return y;
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    if (width != 0 && penStyle != qm::kPenNull) {
        d.SetPen(Pen(penStyle, width, penColor));
        d.Line(left, y, right + 10, y);
    }
    if (showLabel) {
        // A state block of its own confines the clip, widened by 100 for text beside the band, to
        // the label; the selection marks below are drawn without it.
        qm::SurfaceState clip(d);
        d.IntersectClip(left, top, right + 100, bottom);
        const std::string text = Format("(%d)%.*f", count, std::clamp(decimals, 0, 20), price);
        d.SetTextColor(kBlack);
        d.SetBkColor(labelColor);
        d.TextOut(right + 7, y - d.Metrics().height / 2, text);
    }
    if (selected)
        XorLineMarks(d, left, right, y);
    return y;
}

// Turns an order into a list of one to three lines, paints all of them, then sets their labels in
// a row from right to left. Returns 0 even when the kind is unknown and nothing is drawn; 255
// marks a plain order of kind 0 whose side is neither buy nor sell.
int32_t fmGraphPaintOrders(fmGraph* graph, DrawSurface* dc, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t scaleFlags, double min, double max, double price,
                           int32_t width, int32_t penStyle, int32_t selected, int32_t count, char side,
                           int32_t decimals, fmRect* rcLabel, int32_t orderKey, int32_t kind,
                           double stopPrice, double upperTrigger, double upperPrice, double lowerTrigger,
                           double lowerPrice)
{
    if (!graph || !dc)
        return 0;
    const fmGraph& g = *graph;
    const bool buy = IsBuy(side);
    const char* sideWord = buy ? g.buyText : g.sellText;
    auto word = [&g](Word w) { return g.orderWords[w]; };
    const int32_t dec = std::clamp(decimals, 0, 20);
    const int32_t mainPen = buy ? kAzure : kDetailRed;
    const int32_t mainLabel = buy ? kLightBlue : kLightRed;
    std::vector<DetailLine> lines;
    // Gaps between neighbouring label boxes, and whether the boxes follow
    // all lines or each its own line (makes no difference to the picture).
    std::vector<int32_t> gaps;
    // Zero stands for a price that is not set, so a single value other than zero makes it a
    // bracket.
    const bool bracket = upperTrigger != 0 || upperPrice != 0 || lowerTrigger != 0 || lowerPrice != 0;
    switch (kind) {
    case 0:
        if (bracket) {
            const char* trend = buy ? word(kBull) : word(kBear);
            if (buy) {
                // For a buy the loss side lies below the price. Price 100, lowerPrice 95,
                // lowerTrigger 94 and upperPrice 110 give a loss of 5, a T of 1 and a profit of
                // 10. A sell mirrors this with upper and lower exchanged.
                lines.push_back({lowerTrigger, kAmber, kLightYellow, qm::kPenDash, 0,
                                 Format(" %s %s %s:%.*f(T:%.*f) #%d ", trend, sideWord, word(kLoss), dec,
                                        price - lowerPrice, dec, lowerPrice - lowerTrigger, orderKey)});
                lines.push_back({upperPrice, kGreen, kLightGreen, qm::kPenDash, 0,
                                 Format(" %s %s %s:%.*f #%d ", trend, sideWord, word(kProfit), dec,
                                        upperPrice - price, orderKey)});
            } else {
                lines.push_back({upperTrigger, kAmber, kLightYellow, qm::kPenDash, 0,
                                 Format(" %s %s %s:%.*f(T:%.*f) #%d ", trend, sideWord, word(kLoss), dec,
                                        upperPrice - price, dec, upperTrigger - upperPrice, orderKey)});
                lines.push_back({lowerPrice, kGreen, kLightGreen, qm::kPenDash, 0,
                                 Format(" %s %s %s:%.*f #%d ", trend, sideWord, word(kProfit), dec,
                                        price - lowerPrice, orderKey)});
            }
            // The order itself goes last, which puts its label leftmost and leaves its box in
            // rcLabel, since each label overwrites that result.
            lines.push_back(
                {price, mainPen, mainLabel, penStyle, 0, Format(" %s %s #%d ", trend, sideWord, orderKey)});
            gaps = {3, 4};
        } else {
            if (!IsBuy(side) && !IsSell(side))
                return 255;
            lines.push_back({price, mainPen, mainLabel, penStyle, selected,
                             Format(" %s %s #%d ", word(kLimit), sideWord, orderKey)});
        }
        break;
    case 1:
        // The distance is counted so that it is positive when the stop price lies below a buy or
        // above a sell: a buy at 105 with stopPrice 103 shows 2.
        lines.push_back({price, kAmber, kLightYellow, penStyle, selected,
                         Format(" %s %s (%s:%.*f) #%d ", word(kStop), sideWord, word(kStopLoss), dec,
                                buy ? price - stopPrice : stopPrice - price, orderKey)});
        break;
    case 4:
        lines.push_back({price, kGreen, kLightGreen, penStyle, selected,
                         Format(" %s %s #%d ", word(kOco), sideWord, orderKey)});
        lines.push_back({buy ? upperTrigger : lowerTrigger, kAmber, kLightYellow, penStyle, 0,
                         Format(" %s %s (%s:%.*f) #%d ", word(kOco), sideWord, word(kStopLoss), dec,
                                buy ? upperTrigger - upperPrice : lowerPrice - lowerTrigger, orderKey)});
        gaps = {3};
        break;
    default:
        return 0;
    }
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    // All lines are painted before the first label box, so no line of this order runs across one.
    // A price of zero gets no price text beside the band.
    for (DetailLine& line : lines)
        line.y = fmGraphPaintOrderPrice(&d, left, top, right, bottom, scaleFlags, min, max, line.price,
                                        line.penColor, line.labelColor, width, line.penStyle, line.selected,
                                        line.price != 0.0, dec, count);
    int32_t textRight = right - 40;
    for (size_t i = 0; i < lines.size(); ++i) {
        const fmRect box = DetailLabel(d, lines[i], textRight, width);
        if (rcLabel)
            *rcLabel = box;
        // The next box is to end gaps[i] pixels left of this one, and a box reaches 1 past its
        // text, hence the extra 1. With box.left 659 and a gap of 3 the text ends at 655 and its
        // box at 656.
        if (i < gaps.size())
            textRight = box.left - gaps[i] - 1;
    }
    return 0;
}

void fmGraphPaintTradeMark(DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                           int32_t bar, const fmTradeMark* mark, const fmBars* bars)
{
    if (!dc || !mark || !bars || bar < 0 || bar >= bars->size || bar >= bars->high.size ||
        bar >= bars->low.size || !bars->high.data || !bars->low.data)
        return;
    struct Size {
        int32_t upTo, box, points, textX, textY;
    };
    // Sorted by the largest spacing each row serves; the first row that fits is taken, so spacing
    // 7 gets a box of 7. INT32_MAX in the last row guarantees that the search below ends.
    static const Size kSizes[] = {{4, 2, 1, 1, 0},   {6, 4, 1, 1, 0},         {8, 7, 1, 2, 0},
                                  {10, 9, 4, 3, 1},  {12, 11, 5, 3, 1},       {14, 13, 7, 4, 0},
                                  {16, 15, 8, 4, 0}, {INT32_MAX, 16, 9, 5, 0}};
    const int32_t s = std::max(1, spacing);
    const Size* size = kSizes;
    while (s > size->upTo)
        ++size;
    const char* letter;
    int32_t colour;
    bool above = true;
    // Buys and sells on the same bar become one T above it. S also covers a mark with both counts
    // at zero, and only B goes below the bar.
    if (mark->buyCount > 0 && mark->sellCount > 0) {
        letter = "T";
        colour = 0x0084FF;
    } else if (mark->buyCount <= 0) {
        letter = "S";
        colour = 0x8418FF;
    } else {
        letter = "B";
        colour = 0xEC7600;
        above = false;
    }
    const View v = ViewOf(left, right, lastBar, spacing);
    const int32_t x = BarX(v, left, bar);
    // Keeps 3 rows between the box and the high: a high on row 100 with a box of 7 gives y = 90
    // and a lower edge of 97.
    int32_t y = above
                    ? fmGraphValueToY(bars->high.data[bar], top, bottom, scaleFlags, min, max) - size->box - 3
                    : fmGraphValueToY(bars->low.data[bar], top, bottom, scaleFlags, min, max) + 4;
    // A mark that would start outside the band is moved to its bottom edge instead of being
    // dropped.
    if (y < top || y >= bottom)
        y = bottom - size->box - 2;
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    d.SetPen(Pen(qm::kPenSolid, 1, colour));
    d.SetBrush(Solid(colour));
    d.Rectangle(x - size->box / 2, y, x + size->box / 2, y + size->box);
    d.SetFont(PointFont(d, size->points, true));
    d.SetTextColor(kBlack);
    d.SetBkColor(colour);
    d.TextOut(x - size->textX, y + size->textY, letter);
}

void fmGraphPaintText(DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                      int32_t value, int32_t bar, const char* text, int32_t selected)
{
    if (!dc || !text)
        return;
    const View v = ViewOf(left, right, lastBar, spacing);
    const int32_t x = BarX(v, left, bar);
    const int32_t y = fmGraphValueToY(value, top, bottom, scaleFlags, min, max);
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    if (selected) {
        qm::SurfFont font;
        font.face = "italic";
        font.pixelHeight = 10;
        font.bold = true;
        d.SetFont(font);
    }
    // Selected or not, notes are teal.
    d.SetTextColor(0x7B7A00);
    d.SetBkColor(kNone);
    // At most 30 characters are shown, and strnlen also allows a buffer of 30 without a
    // terminator.
    d.TextOut(x, y, std::string(text, strnlen(text, 30)));
}

void fmGraphPaintMark(DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                      int32_t bar, double value)
{
    if (!dc)
        return;
    const View v = ViewOf(left, right, lastBar, spacing);
    const int32_t x = BarX(v, left, bar);
    const int32_t y = fmGraphValueToY(value, top, bottom, scaleFlags, min, max);
    // Narrow bars get a smaller mark: spacing 1 gives 5, spacing 2 and above gives 10.
    const int32_t h = v.spacing > 2 ? 10 : v.spacing * 5;
    DrawSurface& d = *dc;
    qm::SurfaceState keep(d);
    d.IntersectClip(left, top, right, bottom);
    d.SetPen(Pen(qm::kPenSolid, 1, kBlack));
    d.SetBrush(Solid(0x00D7FF));
    // The tip touches the value's row and the body hangs below it, 2 * h wide.
    d.Polygon({{x, y}, {x - h, y + h}, {x + h, y + h}});
}
