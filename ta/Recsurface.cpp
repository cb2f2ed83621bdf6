/*
 * Turns each drawing call into a SurfCall record in a list, so that a test can check what would
 * have been drawn. Pen, clip, origin and the other settings live in one current state; a drawing
 * method copies it through Begin, adds its points in device coordinates and appends the record.
 * Settings must therefore be made before the call they are meant for, and later changes leave
 * earlier records as they were. Texts and FindText search the same list.
 */
#include "ta/Recsurface.h"

#include <algorithm>

namespace qm {

RecordingSurface::RecordingSurface(int32_t width, int32_t height, int32_t dpi)
    : width_(width), height_(height), dpi_(dpi)
{
    // The clip fields have no default in State, and IntersectClip can only narrow them, so they
    // must start as the whole surface.
    state_.clipL = 0;
    state_.clipT = 0;
    state_.clipR = width;
    state_.clipB = height;
}

void RecordingSurface::Save()
{
    // The copy holds origin and clip as well as pen, brush, font, colours and xor mode.
    saved_.push_back(state_);
}

void RecordingSurface::Restore()
{
    // A Restore without a matching Save keeps the current state; back() on an empty vector would
    // be undefined.
    if (saved_.empty())
        return;
    state_ = saved_.back();
    saved_.pop_back();
}

void RecordingSurface::IntersectClip(int32_t l, int32_t t, int32_t r, int32_t b)
{
    // Corners are stored with the origin applied, so a later Translate does not move the clip.
    // With origin (10, 5) on a fresh 100 by 100 surface, (0, 0, 50, 200) gives 10, 5, 60, 100.
    // Areas that do not meet leave right below left or bottom above top.
    const SurfPoint a = Device(l, t);
    const SurfPoint z = Device(r, b);
    state_.clipL = std::max(state_.clipL, a.x);
    state_.clipT = std::max(state_.clipT, a.y);
    state_.clipR = std::min(state_.clipR, z.x);
    state_.clipB = std::min(state_.clipB, z.y);
}

void RecordingSurface::Translate(int32_t dx, int32_t dy)
{
    // Offsets add up: 10 and then 5 puts the origin at 15.
    state_.ox += dx;
    state_.oy += dy;
}

SurfCall RecordingSurface::Begin(SurfCall::Op op) const
{
    SurfCall call{};
    call.op = op;
    call.pen = state_.pen;
    call.brush = state_.brush;
    call.font = state_.font;
    // The text colour is the default; FillRect and SetPixel replace it with their own.
    call.color = state_.textColor;
    call.bkColor = state_.bkColor;
    call.xorMode = state_.xorMode;
    call.clipL = state_.clipL;
    call.clipT = state_.clipT;
    call.clipR = state_.clipR;
    call.clipB = state_.clipB;
    return call;
}

void RecordingSurface::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    SurfCall call = Begin(SurfCall::kLine);
    call.points = {Device(x1, y1), Device(x2, y2)};
    calls_.push_back(std::move(call));
}

void RecordingSurface::Polyline(const std::vector<SurfPoint>& points)
{
    SurfCall call = Begin(SurfCall::kPolyline);
    for (const SurfPoint& p : points)
        call.points.push_back(Device(p.x, p.y));
    calls_.push_back(std::move(call));
}

void RecordingSurface::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    SurfCall call = Begin(SurfCall::kRectangle);
    call.points = {Device(l, t), Device(r, b)};
    calls_.push_back(std::move(call));
}

void RecordingSurface::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    SurfCall call = Begin(SurfCall::kEllipse);
    call.points = {Device(l, t), Device(r, b)};
    calls_.push_back(std::move(call));
}

void RecordingSurface::Polygon(const std::vector<SurfPoint>& points)
{
    SurfCall call = Begin(SurfCall::kPolygon);
    for (const SurfPoint& p : points)
        call.points.push_back(Device(p.x, p.y));
    calls_.push_back(std::move(call));
}

void RecordingSurface::FillRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t color)
{
    SurfCall call = Begin(SurfCall::kFill);
    call.points = {Device(l, t), Device(r, b)};
    call.color = color;
    calls_.push_back(std::move(call));
}

void RecordingSurface::SetPixel(int32_t x, int32_t y, int32_t color)
{
    SurfCall call = Begin(SurfCall::kPixel);
    call.points = {Device(x, y)};
    call.color = color;
    calls_.push_back(std::move(call));
}

void RecordingSurface::TextOut(int32_t x, int32_t y, const std::string& text)
{
    SurfCall call = Begin(SurfCall::kText);
    call.points = {Device(x, y)};
    call.text = text;
    calls_.push_back(std::move(call));
}

SurfMetrics RecordingSurface::Metrics() const
{
    const int32_t px = state_.font.pixelHeight;
    // Integer division rounds the quarter down: pixel height 13 gives 16, 13 and 3.
    return {px + px / 4, px, px / 4};
}

int32_t RecordingSurface::TextWidth(const std::string& text) const
{
    // size() counts bytes, so a UTF-8 character of three bytes counts as three. At pixel height 13
    // each byte is 7 wide.
    return static_cast<int32_t>(text.size()) * ((state_.font.pixelHeight + 1) / 2);
}

std::vector<std::string> RecordingSurface::Texts() const
{
    std::vector<std::string> texts;
    for (const SurfCall& call : calls_)
        if (call.op == SurfCall::kText)
            texts.push_back(call.text);
    return texts;
}

const SurfCall* RecordingSurface::FindText(const std::string& text) const
{
    // The pointer refers into the list of calls, so a later drawing call or Clear can invalidate
    // it.
    for (const SurfCall& call : calls_)
        if (call.op == SurfCall::kText && call.text == text)
            return &call;
    return nullptr;
}

} // namespace qm
