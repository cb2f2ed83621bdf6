// User-defined signals: small scripts of a classic chart window bound to a
// strategy, which read the chart's bars and indicator lines and write one
// value per bar into their own line. TVQScripter is one engine with the
// signal functions; UserDefinedFunction holds a chart's five of them. No Qt.
#pragma once

#include "base/basic/Basic.h"
#include "strategy/Scriptapi.h"
#include "strategy/Strategychart.h"

#include <cstdint>
#include <memory>
#include <string>

// "Compile Error: ..." and "RuntimeError:..." as the signal's boxes show them.
std::string SignalCompileErrorText(const qm::basic::ScriptError& error);
std::string SignalRuntimeErrorText(const qm::basic::ScriptError& error);

class TVQScripter : private TScriptWindowLink {
  public:
    explicit TVQScripter(int32_t strategyNo);
    TVQScripter(const TVQScripter&) = delete;
    TVQScripter& operator=(const TVQScripter&) = delete;

    int32_t StrategyNo() const { return strategyNo_; }
    // A new engine on the number's chart, with the same source.
    void SetStrategyNo(int32_t no);
    void SetSource(const std::string& text);
    const std::string& Source() const { return source_; }
    // False with the compile error in *error.
    bool Compile(qm::basic::ScriptError* error);
    // Compiles when needed and runs the main body once; false with the
    // compile or run-time error's box text in *message.
    bool Run(std::string* message);

  private:
    TStrategyChart* FindStrategyChart(int32_t no) override;
    void MakeEngine();

    int32_t strategyNo_;
    std::string source_;
    std::unique_ptr<qm::basic::Engine> engine_;
    bool compiled_ = false;
};

class UserDefinedFunction {
  public:
    explicit UserDefinedFunction(int32_t strategyNo);

    void SetSource(const std::string& text, int32_t slot);
    std::string GetSource(int32_t slot) const;
    // The slot's script once; false with the error's box text in *message.
    bool Run(int32_t slot, std::string* message);
    void SetStrategyNo(int32_t no);
    int32_t StrategyNo() const { return strategyNo_; }

    bool AddedFunction[kUdfSlotCount] = {};
    std::string FunctionName[kUdfSlotCount];

  private:
    std::unique_ptr<TVQScripter> scripts_[kUdfSlotCount];
    int32_t strategyNo_;
};

// Replays the slot's signal over all bars of the strategy's chart and shows
// its line; nothing for a negative number.
void BacktestSignal(int32_t no, int32_t slot);

// The signal editor, which the chart windows open.
class TSignalEditorHost {
  public:
    virtual ~TSignalEditorHost() = default;
    // The editor of the slot of the strategy's chart, captioned with the
    // name; a new signal is named and marked in use when it is saved.
    virtual void OpenUserFunctionBox(int32_t /*no*/, int32_t /*slot*/, const std::string& /*name*/,
                                     bool /*isNew*/)
    {
    }
};
inline qm::Seam<TSignalEditorHost> SignalEditorHost{"SignalEditorHost"};
