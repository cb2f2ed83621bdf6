// The tree walker: module variables, the frames of running procedures, the
// budgets of the execution under way, and the calls of procedures,
// registered functions and built-ins.
#pragma once

#include "base/basic/Ast.h"
#include "base/basic/Basic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::basic {

struct HostFunction {
    std::string name;
    std::string lower;
    int argCount = 0;
    ResultKind kind = ResultKind::None;
    Handler handler;
};

// Thrown by Step when a halt request ends the runs under way.
struct HaltSignal {};

// Runs `f`; a fault without a place gets the node's.
template <class F> auto AtNode(const Node& at, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (ScriptFault& fault) {
        if (fault.row == 0) {
            fault.row = at.row;
            fault.col = at.col;
        }
        throw;
    }
}

// The values of the operators; faults without a place.
Value ApplyBinary(BinOp op, const Value& a, const Value& b);
Value ApplyUnary(UnOp op, const Value& a);
// -1, 0 or 1 as the comparisons see the two values.
int CompareValues(const Value& a, const Value& b);

struct BuiltinInfo {
    const char* name;
    int minArgs;
    int maxArgs;
    Value (*fn)(std::vector<Value>& args);
};
// Null when no built-in has the lower-case name.
const BuiltinInfo* FindBuiltin(const std::string& lower);
const BuiltinInfo& BuiltinAt(int index);
int BuiltinIndex(const BuiltinInfo& info);

class Interpreter {
  public:
    Interpreter(const Program& program, const std::vector<HostFunction>& hosts, const Limits& limits);

    void ResetGlobals();
    // Called by the engine with its guards in place.
    void RunMain();
    void RunSub(const Proc& proc);

    // --- Run state (the engine sets it around the outermost run) --------
    int execLevel = 0;
    int haltLevel = 0; // runs at this level and below end at their next step
    int64_t steps = 0;
    int64_t startMs = 0;
    int64_t allocated = 0;
    int callDepth = 0;
    const char* stackBase = nullptr;
    int64_t NowMs() const;
    const Limits& GetLimits() const { return limits_; }
    DebugHook* debugHook = nullptr;
    bool inHook = false;
    std::vector<DebugFrame> Frames() const;
    std::vector<DebugVariable> Globals() const;

    // --- For the nodes -------------------------------------------------
    void Step(const Node& at);
    // Counts bytes made by the run against its allowance.
    void Allocate(int64_t bytes, const Node& at);
    [[noreturn]] void LimitFault(const Node& at) const;
    Flow ExecBlock(const Block& block);

    Value& Variable(const NameExpr& name);
    DeclType VariableType(const NameExpr& name) const;
    int32_t Index(const NameExpr& name);
    Value& Element(const NameExpr& name, int32_t index);
    Value Load(const NameExpr& name);
    void Store(const NameExpr& name, Value value);
    // A new array of count elements (a count of 0 is an empty array).
    Value NewArray(DeclType type, int64_t count, const Node& at);
    // An array value copied, for assignment and by-value passing.
    Value CopyIfArray(Value value, const Node& at);

    Value Call(const NameExpr& call);

  private:
    struct Frame {
        std::vector<Value> storage;
        std::vector<Value*> slots;
        std::vector<DeclType> types;
    };
    Value CallProc(const Proc& proc, const NameExpr& call);
    Value CallHost(const HostFunction& host, const NameExpr& call);
    Value CallBuiltin(const BuiltinInfo& builtin, const NameExpr& call);
    void CheckStack(const Node& at) const;
    void CallDebugHook(const Node& at);

    // The procedures under way, for the debugger.
    struct ActiveCall {
        const Proc* proc;
        const Frame* frame;
        int row;
    };

    const Program& program_;
    const std::vector<HostFunction>& hosts_;
    const Limits& limits_;
    std::vector<Value> globals_;
    Frame* frame_ = nullptr;
    std::vector<ActiveCall> calls_;
    int mainRuns_ = 0;
    int mainRow_ = 0;

    friend class Engine;
};

} // namespace qm::basic
