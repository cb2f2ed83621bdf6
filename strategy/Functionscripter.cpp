/*
 * Runs the small signal scripts of a chart, each slot with its own engine. UserDefinedFunction
 * checks the slot and forwards to its TVQScripter, which keeps the source text and compiles it
 * when a run first needs it. A new source or strategy number drops the compiled state, so the next
 * run compiles again. Errors come back as finished message texts.
 */
#include "strategy/Functionscripter.h"

#include "strategy/Strategybacktest.h"

#include <cstdio>

namespace {

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kUdfSlotCount;
}

} // namespace

std::string SignalCompileErrorText(const qm::basic::ScriptError& error)
{
    char text[200];
    // Capping the message leaves room for the row and column in the buffer.
    std::snprintf(text, sizeof text, "Compile Error: %.100s at row %d, column %d ", error.message.c_str(),
                  error.row, error.col);
    return text;
}

std::string SignalRuntimeErrorText(const qm::basic::ScriptError& error)
{
    char text[200];
    std::snprintf(text, sizeof text, "RuntimeError:%.100s , row %d , col %d", error.message.c_str(),
                  error.row, error.col);
    return text;
}

TVQScripter::TVQScripter(int32_t strategyNo) : strategyNo_(strategyNo)
{
    MakeEngine();
}

// The script functions are registered with the strategy number, so a new number gets a new engine;
// the kept source is handed over again.
void TVQScripter::MakeEngine()
{
    engine_ = std::make_unique<qm::basic::Engine>();
    RegisterSignalScriptApi(*engine_, *this, strategyNo_);
    engine_->SetSource(source_);
    compiled_ = false;
}

// The leading :: calls the global lookup; without it the method would call itself.
TStrategyChart* TVQScripter::FindStrategyChart(int32_t no)
{
    return no >= 0 ? ::FindStrategyChart(no) : nullptr;
}

void TVQScripter::SetStrategyNo(int32_t no)
{
    strategyNo_ = no;
    MakeEngine();
}

void TVQScripter::SetSource(const std::string& text)
{
    source_ = text;
    engine_->SetSource(source_);
    compiled_ = false;
}

// `error` may be null and is written only on failure.
bool TVQScripter::Compile(qm::basic::ScriptError* error)
{
    compiled_ = engine_->Compile();
    if (!compiled_ && error != nullptr)
        *error = engine_->LastError();
    return compiled_;
}

// `message` must not be null: it is written on a failure and left alone on success.
bool TVQScripter::Run(std::string* message)
{
    qm::basic::ScriptError error;
    if (!compiled_ && !Compile(&error)) {
        *message = SignalCompileErrorText(error);
        return false;
    }
    if (engine_->ExecuteMain())
        return true;
    *message = SignalRuntimeErrorText(engine_->LastError());
    return false;
}

// Every slot gets a scripter here, so the other methods check only the slot number, not the
// pointer.
UserDefinedFunction::UserDefinedFunction(int32_t strategyNo) : strategyNo_(strategyNo)
{
    for (auto& script : scripts_)
        script = std::make_unique<TVQScripter>(strategyNo);
}

void UserDefinedFunction::SetSource(const std::string& text, int32_t slot)
{
    if (ValidSlot(slot))
        scripts_[slot]->SetSource(text);
}

std::string UserDefinedFunction::GetSource(int32_t slot) const
{
    return ValidSlot(slot) ? scripts_[slot]->Source() : std::string();
}

// A slot out of range returns false without touching `message`.
bool UserDefinedFunction::Run(int32_t slot, std::string* message)
{
    return ValidSlot(slot) && scripts_[slot]->Run(message);
}

void UserDefinedFunction::SetStrategyNo(int32_t no)
{
    strategyNo_ = no;
    for (auto& script : scripts_)
        script->SetStrategyNo(no);
}

void BacktestSignal(int32_t no, int32_t slot)
{
    if (no >= 0)
        RunUdfOverBars(no, slot);
}
