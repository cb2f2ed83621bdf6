// The graph painters' drawing surface on a QImage, painted with QPainter
// without antialiasing so that the device-context pixel conventions hold: a
// one-pixel line leaves out its end pixel, a rectangle from (l, t) to (r, b)
// covers l..r-1 and t..b-1 (one pixel less each way without a pen), a styled
// pen wider than one pixel draws solid. Every face maps to the one font the
// project installs, so pictures are the same on every machine.
#pragma once

#include "ta/Drawsurface.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <vector>

namespace qm {

// The family every face of the painters is drawn with.
inline constexpr const char* kChartFontFamily = "DejaVu Sans";

class QtImageSurface final : public DrawSurface {
  public:
    // Paints on `image` (Format_RGB32 for the exclusive-or mode) until
    // destroyed. The image must outlive the surface.
    explicit QtImageSurface(QImage& image);
    ~QtImageSurface() override;
    QtImageSurface(const QtImageSurface&) = delete;
    QtImageSurface& operator=(const QtImageSurface&) = delete;

    int32_t Width() const override { return image_.width(); }
    int32_t Height() const override { return image_.height(); }
    int32_t DpiX() const override { return image_.logicalDpiX(); }
    int32_t DpiY() const override { return image_.logicalDpiY(); }
    void Save() override;
    void Restore() override;
    void IntersectClip(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void Translate(int32_t dx, int32_t dy) override;
    void SetPen(const SurfPen& pen) override;
    void SetBrush(const SurfBrush& brush) override;
    void SetFont(const SurfFont& font) override;
    void SetTextColor(int32_t color) override { state_.textColor = color; }
    void SetBkColor(int32_t color) override { state_.bkColor = color; }
    int32_t BkColor() const override { return state_.bkColor; }
    void SetXor(bool on) override;
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void Polyline(const std::vector<SurfPoint>& points) override;
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void Polygon(const std::vector<SurfPoint>& points) override;
    void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t color) override;
    void SetPixel(int32_t x, int32_t y, int32_t color) override;
    void TextOut(int32_t x, int32_t y, const std::string& text) override;
    SurfMetrics Metrics() const override;
    int32_t TextWidth(const std::string& text) const override;

  private:
    struct State {
        SurfPen pen;
        SurfBrush brush;
        int32_t textColor = 0;
        int32_t bkColor = 0xFFFFFF;
    };
    // The outline rectangle of a shape from (l, t) to (r, b) for the pen.
    QRect ShapeRect(int32_t l, int32_t t, int32_t r, int32_t b) const;

    QImage& image_;
    QPainter painter_;
    State state_;
    std::vector<State> saved_;
    bool penSet_ = false;
};

// Colour of a 0x00BBGGRR value.
QColor ColorOf(int32_t color);

} // namespace qm
