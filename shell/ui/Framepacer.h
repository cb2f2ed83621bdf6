// Repaints at most once per frame. The data-change poll runs every
// millisecond while data flows; a window that repainted on every poll would
// spend the budget of the whole terminal on one busy product. A window
// therefore collects what changed during its polls and asks for a frame:
// its flush runs once at the next frame, however often it asked before.
#pragma once

#include <QObject>

#include <functional>

namespace qm::wm {

inline constexpr int kFrameIntervalMs = 16;

// Runs `flush` once at the next frame for `window`; a window that already
// waits for the frame keeps its first flush. Nothing runs for a window that
// was deleted meanwhile.
void RequestFrame(QObject* window, std::function<void()> flush);
bool FramePending(const QObject* window);
// Runs `lead` once at the next frame before any flush, for `owner`: what the
// lead changes and the flushes it asks for are shown in that frame. The main
// loop takes the market data it let wait there. An owner that already waits
// keeps its first lead.
void RequestFrameLead(QObject* owner, std::function<void()> lead);

namespace testing {
// Runs the frame now instead of at its time.
void RunFrameNow();
} // namespace testing

} // namespace qm::wm
