// A drawing surface that draws nothing and records every call, for tests that
// check the painters' geometry, colours and texts without pixels. Text
// metrics are fixed: a character is half the font's pixel height wide
// (rounded up), the ascent is the pixel height and the descent a quarter of it.
#pragma once

#include "ta/Drawsurface.h"

#include <string>
#include <vector>

namespace qm {

struct SurfCall {
    enum Op { kLine, kPolyline, kRectangle, kEllipse, kPolygon, kFill, kPixel, kText };
    Op op;
    std::vector<SurfPoint> points; // device coordinates (origin applied)
    SurfPen pen;
    SurfBrush brush;
    SurfFont font;
    int32_t color = 0;    // fill or pixel colour; text colour for kText
    int32_t bkColor = -1; // text background
    bool xorMode = false;
    std::string text;
    int32_t clipL = 0, clipT = 0, clipR = 0, clipB = 0; // device coordinates
};

class RecordingSurface final : public DrawSurface {
  public:
    RecordingSurface(int32_t width, int32_t height, int32_t dpi = 96);

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    int32_t DpiX() const override { return dpi_; }
    int32_t DpiY() const override { return dpi_; }
    void Save() override;
    void Restore() override;
    void IntersectClip(int32_t l, int32_t t, int32_t r, int32_t b) override;
    void Translate(int32_t dx, int32_t dy) override;
    void SetPen(const SurfPen& pen) override { state_.pen = pen; }
    void SetBrush(const SurfBrush& brush) override { state_.brush = brush; }
    void SetFont(const SurfFont& font) override { state_.font = font; }
    void SetTextColor(int32_t color) override { state_.textColor = color; }
    void SetBkColor(int32_t color) override { state_.bkColor = color; }
    int32_t BkColor() const override { return state_.bkColor; }
    void SetXor(bool on) override { state_.xorMode = on; }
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

    const std::vector<SurfCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    // Texts drawn, in order.
    std::vector<std::string> Texts() const;
    // The first text call whose text equals `text`, or null.
    const SurfCall* FindText(const std::string& text) const;
    // Depth of Save calls not yet restored.
    size_t SavedDepth() const { return saved_.size(); }

  private:
    struct State {
        SurfPen pen;
        SurfBrush brush;
        SurfFont font;
        int32_t textColor = 0;
        int32_t bkColor = 0xFFFFFF;
        bool xorMode = false;
        int32_t ox = 0, oy = 0;
        int32_t clipL, clipT, clipR, clipB;
    };
    SurfCall Begin(SurfCall::Op op) const;
    SurfPoint Device(int32_t x, int32_t y) const { return {x + state_.ox, y + state_.oy}; }

    int32_t width_;
    int32_t height_;
    int32_t dpi_;
    State state_;
    std::vector<State> saved_;
    std::vector<SurfCall> calls_;
};

} // namespace qm
