/*
 * Implements the chart's drawing surface with a QPainter on a caller's image. state_ mirrors the
 * pen and brush last set, letting repeated settings be skipped, and holds the text colours that
 * the painter does not know. Save and Restore move the painter's stack and saved_ together so that
 * the mirror stays true. Shapes take right and bottom edges as exclusive, and the rectangle code
 * converts them to Qt's way of measuring outlines.
 */
#include "platform/chart/Qtsurface.h"

#include <QtGui/QFontMetrics>

namespace qm {

// Red is in the lowest byte: 0x102030 gives red 0x30, green 0x20 and blue 0x10.
QColor ColorOf(int32_t color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QtImageSurface::QtImageSurface(QImage& image) : image_(image), painter_(&image)
{
    // Without antialiasing a pixel is either drawn or left alone, so edges do not blend into the
    // background.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    // The pen equals state_.pen here, but penSet_ is still false, so SetPen does not skip it and
    // the painter really gets it.
    SetPen(state_.pen);
    SetFont(SurfFont{});
}

QtImageSurface::~QtImageSurface()
{
    painter_.end();
}

void QtImageSurface::Save()
{
    painter_.save();
    saved_.push_back(state_);
}

void QtImageSurface::Restore()
{
    // A Restore without its Save is ignored, which keeps the two stacks at the same depth.
    if (saved_.empty())
        return;
    painter_.restore();
    state_ = saved_.back();
    saved_.pop_back();
}

void QtImageSurface::IntersectClip(int32_t l, int32_t t, int32_t r, int32_t b)
{
    // An inverted rectangle is cut to zero size and so clips everything away. The clip can only
    // shrink; Restore brings the larger one back.
    painter_.setClipRect(QRect(l, t, std::max(0, r - l), std::max(0, b - t)), Qt::IntersectClip);
}

void QtImageSurface::Translate(int32_t dx, int32_t dy)
{
    painter_.translate(dx, dy);
}

static bool SamePen(const SurfPen& a, const SurfPen& b)
{
    return a.style == b.style && a.width == b.width && a.color == b.color && a.insideFrame == b.insideFrame;
}

static bool SameBrush(const SurfBrush& a, const SurfBrush& b)
{
    return a.kind == b.kind && a.color == b.color && a.color2 == b.color2 && a.pattern == b.pattern;
}

void QtImageSurface::SetPen(const SurfPen& pen)
{
    // Painters set the same pen bar after bar; Qt's pen change is not free.
    if (penSet_ && SamePen(pen, state_.pen))
        return;
    penSet_ = true;
    state_.pen = pen;
    // Styles outside the known range draw nothing, like the null pen.
    if (pen.style == kPenNull || pen.style < 0 || pen.style > kPenNull) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen qpen(ColorOf(pen.color));
    // A flat cap leaves out a one-pixel line's end pixel.
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    if (pen.width <= 1) {
        // Width 0 makes a cosmetic pen, one pixel wide under any transform. Dash lengths count in
        // pen widths, so here they are pixels: kDash draws 18 and skips 6.
        qpen.setWidth(0);
        static const QList<qreal> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6},
            kDashDotDot{9, 3, 3, 3, 3, 3};
        switch (pen.style) {
        case kPenDash:
            qpen.setDashPattern(kDash);
            break;
        case kPenDot:
            qpen.setDashPattern(kDot);
            break;
        case kPenDashDot:
            qpen.setDashPattern(kDashDot);
            break;
        case kPenDashDotDot:
            qpen.setDashPattern(kDashDotDot);
            break;
        default:
            break;
        }
    } else {
        // Styled pens wider than one pixel draw solid.
        qpen.setWidth(pen.width);
    }
    painter_.setPen(qpen);
}

void QtImageSurface::SetBrush(const SurfBrush& brush)
{
    if (SameBrush(brush, state_.brush))
        return;
    state_.brush = brush;
    switch (brush.kind) {
    case SurfBrush::kSolid:
        painter_.setBrush(ColorOf(brush.color));
        break;
    case SurfBrush::kPattern: {
        QImage tile(4, 4, QImage::Format_RGB32);
        for (int row = 0; row < 4; ++row) {
            // The pattern's low 16 bits hold four rows of four, the top row in the highest bits
            // and the left column first. With 0xA5A5 row 0 is 1010, so color2 goes to columns 0
            // and 2, and row 1 is 0101, columns 1 and 3: a checkerboard.
            const int bits = (brush.pattern >> (12 - 4 * row)) & 0xF;
            for (int col = 0; col < 4; ++col)
                tile.setPixelColor(col, row, ColorOf((bits >> (3 - col)) & 1 ? brush.color2 : brush.color));
        }
        painter_.setBrush(QBrush(tile));
        // The tiles are aligned to a fixed origin and not to the shape, so neighbouring shapes
        // continue one pattern.
        painter_.setBrushOrigin(0, 0);
        break;
    }
    case SurfBrush::kNull:
    default:
        painter_.setBrush(Qt::NoBrush);
        break;
    }
}

void QtImageSurface::SetFont(const SurfFont& font)
{
    QFont qfont(kChartFontFamily);
    // Qt rejects a pixel size of zero or less, hence the minimum of 1.
    qfont.setPixelSize(std::max(1, font.pixelHeight));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    qfont.setStyleStrategy(QFont::NoAntialias);
    qfont.setHintingPreference(QFont::PreferFullHinting);
    painter_.setFont(qfont);
}

void QtImageSurface::SetXor(bool on)
{
    // In XOR mode drawing the same thing a second time restores the pixels beneath.
    painter_.setCompositionMode(on ? QPainter::RasterOp_SourceXorDestination
                                   : QPainter::CompositionMode_SourceOver);
}

void QtImageSurface::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    painter_.drawLine(x1, y1, x2, y2);
}

void QtImageSurface::Polyline(const std::vector<SurfPoint>& points)
{
    if (points.size() < 2)
        return;
    QList<QPoint> qpoints;
    qpoints.reserve(static_cast<qsizetype>(points.size()));
    for (const SurfPoint& p : points)
        qpoints.append(QPoint(p.x, p.y));
    painter_.drawPolyline(qpoints.constData(), static_cast<int>(qpoints.size()));
}

// Qt's one-pixel outline covers one column more than the rectangle's width. For l = 10 and r = 20
// the width is therefore 9, and the outline covers 10 to 19. A wide inside-frame pen is centred on
// its path, so the path moves inwards: at width 3 it runs from 11 to 18 and the stroke stays
// within 10 to 19.
QRect QtImageSurface::ShapeRect(int32_t l, int32_t t, int32_t r, int32_t b) const
{
    if (state_.pen.insideFrame && state_.pen.width > 1) {
        const int32_t half = state_.pen.width / 2;
        l += half;
        t += half;
        r -= state_.pen.width - half;
        b -= state_.pen.width - half;
        return QRect(l, t, std::max(0, r - l), std::max(0, b - t));
    }
    return QRect(l, t, std::max(0, r - l - 1), std::max(0, b - t - 1));
}

void QtImageSurface::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (r <= l || b <= t)
        return;
    // Asks the painter and not state_.pen, because an out-of-range style also ends up as NoPen.
    if (painter_.pen().style() == Qt::NoPen) {
        // Without a pen the filled area is one pixel smaller each way.
        if (painter_.brush().style() != Qt::NoBrush)
            painter_.fillRect(QRect(l, t, r - l - 1, b - t - 1), painter_.brush());
        return;
    }
    painter_.drawRect(ShapeRect(l, t, r, b));
}

void QtImageSurface::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (r <= l || b <= t)
        return;
    painter_.drawEllipse(ShapeRect(l, t, r, b));
}

void QtImageSurface::Polygon(const std::vector<SurfPoint>& points)
{
    if (points.size() < 3)
        return;
    QList<QPoint> qpoints;
    qpoints.reserve(static_cast<qsizetype>(points.size()));
    for (const SurfPoint& p : points)
        qpoints.append(QPoint(p.x, p.y));
    // With the odd-even rule, areas that a self-crossing outline encloses twice stay unfilled.
    painter_.drawPolygon(qpoints.constData(), static_cast<int>(qpoints.size()), Qt::OddEvenFill);
}

void QtImageSurface::FillRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t color)
{
    // Covers the full r - l by b - t pixels, one more each way than Rectangle without a pen, and
    // uses neither the current pen nor the brush.
    if (r > l && b > t)
        painter_.fillRect(QRect(l, t, r - l, b - t), ColorOf(color));
}

void QtImageSurface::SetPixel(int32_t x, int32_t y, int32_t color)
{
    painter_.fillRect(QRect(x, y, 1, 1), ColorOf(color));
}

void QtImageSurface::TextOut(int32_t x, int32_t y, const std::string& text)
{
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics = painter_.fontMetrics();
    // -1 stands for no background, and the text is then drawn over what is there.
    if (state_.bkColor != -1)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
                          ColorOf(state_.bkColor));
    // The pen is swapped on the painter directly and put back, so state_.pen still matches it and
    // SetPen's comparison stays valid.
    const QPen pen = painter_.pen();
    painter_.setPen(ColorOf(state_.textColor));
    // y is the top of the text, while drawText expects the baseline, so the ascent is added.
    painter_.drawText(QPoint(x, y + metrics.ascent()), qtext);
    painter_.setPen(pen);
}

SurfMetrics QtImageSurface::Metrics() const
{
    const QFontMetrics metrics = painter_.fontMetrics();
    return {metrics.height(), metrics.ascent(), metrics.descent()};
}

int32_t QtImageSurface::TextWidth(const std::string& text) const
{
    // The same measure as TextOut uses for its background, so a caller's layout agrees with the
    // filled width.
    return painter_.fontMetrics().horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace qm
