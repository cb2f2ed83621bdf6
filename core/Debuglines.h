// The Debug window's lines on the logic side: the log unit adds every
// DebugPrint line here, and the Debug window shows them.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/seam/Seam.h"

// What sees each line as it is added. DebugPrint runs on any thread, so a
// sink is called on whichever thread added the line and hands the line on
// to its own thread.
class TDebugLineSink {
  public:
    virtual ~TDebugLineSink() = default;
    virtual void Line(const std::string& /*line*/) {}
};

// The Debug window's lines on the logic side. Lines are kept only while the
// window is shown, at most kMaxLines of them. The window installs a sink to
// see each line as it is added.
class TDebugLines {
  public:
    static constexpr size_t kMaxLines = 10000;

    // The window was opened: forget old lines and start keeping new ones.
    void ShowDebug();
    void HideDebug();
    bool IsVisible() const;
    void AddLine(std::string_view text);
    std::vector<std::string> Lines() const;
    // Installs and removes on the GUI thread. Removing waits for the lines
    // being handed to the sink on other threads, so the sink may go right
    // after.
    qm::SeamToken InstallSink(TDebugLineSink& sink);

  private:
    mutable std::mutex mutex_;
    bool visible_ = false;
    std::deque<std::string> lines_;
    qm::Seam<TDebugLineSink> sink_{"DebugLineSink", qm::SeamNeed::Optional};
};
// The log's (core/Commonio).
TDebugLines& DebugLines();
