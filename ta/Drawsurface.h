// The drawing surface the graph painters draw on: a small stateful device in
// the manner of a Windows device context, so that the painters keep its pixel
// conventions. Coordinates are device pixels. A line does not draw its end
// pixel; a rectangle, an ellipse or a fill from (l, t) to (r, b) covers the
// pixels l..r-1 and t..b-1; clip rectangles exclude their right and bottom
// edges. Colours are 0x00BBGGRR; -1 means "none" where said.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct SurfPoint {
    int32_t x;
    int32_t y;
};

// Pen styles as the graph records store them.
enum PenStyle : int32_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenNull = 5,
};

struct SurfPen {
    int32_t style = kPenSolid;
    int32_t width = 1;
    int32_t color = 0;
    // The whole width of the pen stays inside the rectangle drawn with it.
    bool insideFrame = false;
};

struct SurfBrush {
    enum Kind : int32_t { kNull, kSolid, kPattern };
    Kind kind = kNull;
    int32_t color = 0;
    // kPattern: a 4x4 pattern, one hexadecimal digit per row (most
    // significant digit = top row, most significant bit = leftmost pixel);
    // zero bits take `color`, one bits `color2`.
    int32_t color2 = 0;
    uint16_t pattern = 0;
};

struct SurfFont {
    std::string face;
    int32_t pixelHeight = 13; // em height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct SurfMetrics {
    int32_t height = 0; // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
};

class DrawSurface {
  public:
    virtual ~DrawSurface() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual int32_t DpiX() const = 0;
    virtual int32_t DpiY() const = 0;

    // Save and Restore nest; Restore brings back pen, brush, font, colours,
    // clip, origin and the exclusive-or mode of the matching Save.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    // Narrows the clip to the rectangle (in current coordinates).
    virtual void IntersectClip(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    // Moves the coordinate origin by (dx, dy) device pixels.
    virtual void Translate(int32_t dx, int32_t dy) = 0;

    virtual void SetPen(const SurfPen& pen) = 0;
    virtual void SetBrush(const SurfBrush& brush) = 0;
    virtual void SetFont(const SurfFont& font) = 0;
    virtual void SetTextColor(int32_t color) = 0;
    // Background of text cells; -1 draws text without a background.
    virtual void SetBkColor(int32_t color) = 0;
    virtual int32_t BkColor() const = 0;
    // Exclusive-or drawing: white inverts, drawing twice restores.
    virtual void SetXor(bool on) = 0;

    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
    virtual void Polyline(const std::vector<SurfPoint>& points) = 0;
    virtual void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual void Polygon(const std::vector<SurfPoint>& points) = 0;
    virtual void FillRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t color) = 0;
    virtual void SetPixel(int32_t x, int32_t y, int32_t color) = 0;
    // (x, y) is the top-left corner of the text cell.
    virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;

    virtual SurfMetrics Metrics() const = 0;
    virtual int32_t TextWidth(const std::string& text) const = 0;
};

// Saves the surface state for the lifetime of the object.
class SurfaceState {
  public:
    explicit SurfaceState(DrawSurface& surface) : surface_(surface) { surface_.Save(); }
    ~SurfaceState() { surface_.Restore(); }
    SurfaceState(const SurfaceState&) = delete;
    SurfaceState& operator=(const SurfaceState&) = delete;

  private:
    DrawSurface& surface_;
};

} // namespace qm
