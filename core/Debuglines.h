// The Debug window's lines on the logic side: the log unit adds every
// DebugPrint line here, and the Debug window shows them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The Debug window's lines on the logic side. Lines are kept only while the
// window is shown, at most kMaxLines of them. The window installs a sink to
// see each line as it is added; DebugPrint may be called from worker threads,
// so the sink must hand the line to the GUI thread.
class TDebugLines {
  public:
    static constexpr size_t kMaxLines = 10000;

    // The window was opened: forget old lines and start keeping new ones.
    void ShowDebug();
    void HideDebug();
    bool IsVisible() const;
    void AddLine(std::string_view text);
    std::vector<std::string> Lines() const;
    void SetSink(std::function<void(const std::string& line)> sink);

  private:
    mutable std::mutex mutex_;
    bool visible_ = false;
    std::deque<std::string> lines_;
    std::function<void(const std::string&)> sink_;
};
TDebugLines& DebugLines();
