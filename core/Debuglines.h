// The Debug window's lines on the logic side: the log unit adds every
// DebugPrint line here, and the Debug window shows them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

class TDebugLines;

// Removes the sink it installed when it goes or is released, once the
// lines being handed to that sink on other threads have been handed.
class [[nodiscard]] TDebugSinkToken {
  public:
    TDebugSinkToken() = default;
    TDebugSinkToken(TDebugSinkToken&& other) noexcept
        : lines_(std::exchange(other.lines_, nullptr)), token_(std::move(other.token_))
    {
    }
    TDebugSinkToken& operator=(TDebugSinkToken&& other) noexcept;
    TDebugSinkToken(const TDebugSinkToken&) = delete;
    TDebugSinkToken& operator=(const TDebugSinkToken&) = delete;
    ~TDebugSinkToken() { Release(); }

    void Release();

  private:
    friend class TDebugLines;
    TDebugSinkToken(TDebugLines& lines, qm::SeamToken token) : lines_(&lines), token_(std::move(token)) {}

    TDebugLines* lines_ = nullptr;
    qm::SeamToken token_;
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
    // Installs and removes on the GUI thread. Removing waits for the calls
    // in flight on other threads, so the sink may go right after; a call on
    // the removing thread itself is its own caller's to finish.
    TDebugSinkToken InstallSink(TDebugLineSink& sink);

  private:
    friend class TDebugSinkToken;
    // Waits until no other thread is in a call to a sink installed before now.
    void AwaitSinkCalls();
    void EndSinkCall(uint64_t generation);

    // A call to the sink in flight: the sinks removed since it started, and
    // its thread.
    struct SinkCall {
        uint64_t generation;
        std::thread::id thread;
    };

    mutable std::mutex mutex_;
    bool visible_ = false;
    std::deque<std::string> lines_;
    std::vector<SinkCall> sinkCalls_;
    uint64_t sinkGeneration_ = 0;
    std::condition_variable sinkCallEnded_;
    qm::Seam<TDebugLineSink> sink_{"DebugLineSink", qm::SeamNeed::Optional};
};
// The log's (core/Commonio).
TDebugLines& DebugLines();
