/*
 * Lets a host program register functions, compile a script and run it, and turns what a compile or
 * run throws into a false return with a stored error. Compile copies the registered functions into
 * hosts_, parses and resolves the source, then builds an interpreter that keeps references to the
 * program, hosts_ and limits_, so these must stay put while a script runs. ExecuteMain and
 * ExecuteSub both go through Run, which starts fresh budgets for the outermost run and counts
 * nested ones in execLevel. Compile has to succeed before anything can be executed.
 */
#include "base/basic/Basic.h"
#include "base/basic/Interp.h"
#include "base/basic/Parser.h"
#include "base/basic/Resolve.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>

namespace qm::basic {

namespace {

// Functions and procedures are looked up by this form, so Foo and FOO are one name. The cast to
// unsigned char is needed because tolower is undefined for negative char values other than EOF.
std::string LowerName(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

// --- CallContext -------------------------------------------------------------

CallContext::CallContext(const std::vector<Value>& args, Value& result, bool& resultSet)
    : args_(args), result_(result), resultSet_(resultSet)
{
}

int CallContext::ArgCount() const
{
    return static_cast<int>(args_.size());
}

const Value& CallContext::Arg(int i) const
{
    // A negative index has to be refused before the cast, which would turn it into a huge size_t.
    if (i < 0 || static_cast<size_t>(i) >= args_.size())
        ThrowFault("Wrong number of arguments");
    return args_[static_cast<size_t>(i)];
}

std::string CallContext::ArgText(int i) const
{
    return Arg(i).AsText();
}

int32_t CallContext::ArgInt(int i) const
{
    return Arg(i).AsInteger();
}

double CallContext::ArgFloat(int i) const
{
    return Arg(i).AsDouble();
}

// A text gives its first byte, or NUL when it is empty. A number gives its low eight bits: 321 is
// 0x141, which leaves 0x41, the letter A.
char CallContext::ArgChar(int i) const
{
    const Value& v = Arg(i);
    if (v.IsString())
        return v.Text().empty() ? '\0' : v.Text()[0];
    return static_cast<char>(v.AsInteger() & 0xFF);
}

bool CallContext::ArgBool(int i) const
{
    return Arg(i).AsBoolean();
}

// The setters write through references to locals of CallHost, so a context must not be kept after
// the handler returns. The last value set wins, and CallHost then converts it to the kind the
// function was registered with.
void CallContext::SetInt(int32_t value)
{
    result_ = Value::Integer(value);
    resultSet_ = true;
}

void CallContext::SetFloat(double value)
{
    result_ = Value::Double(value);
    resultSet_ = true;
}

void CallContext::SetText(std::string value)
{
    result_ = Value::String(std::move(value));
    resultSet_ = true;
}

// --- Engine ------------------------------------------------------------------

Engine::Engine(Limits limits) : limits_(std::move(limits)) {}

Engine::~Engine() = default;

bool Engine::Running() const
{
    return interpreter_ != nullptr && interpreter_->execLevel > 0;
}

// Returns false in every case so that callers can store the error and leave in one statement. A
// successful run does not clear lastError_, so it tells something only after a false return.
bool Engine::Fail(std::string message, int row, int col)
{
    lastError_ = ScriptError{std::move(message), row, col};
    return false;
}

// Registers a function, or replaces the one whose name differs at most in case. A replacement
// drops the compiled program, while a new function leaves it usable but stays unknown to the
// script until the next Compile copies functions_ into hosts_.
bool Engine::DefineFunction(std::string_view name, int argCount, ResultKind kind, Handler handler)
{
    if (Running() || name.empty() || argCount < 0 || !handler)
        return false;
    const std::string lower = LowerName(name);
    for (HostFunction& f : functions_)
        if (f.lower == lower) {
            f.name = std::string(name);
            f.argCount = argCount;
            f.kind = kind;
            f.handler = std::move(handler);
            // A compiled call was checked against the old count.
            program_.reset();
            interpreter_.reset();
            compiledSource_.clear();
            return true;
        }
    HostFunction f;
    f.name = std::string(name);
    f.lower = lower;
    f.argCount = argCount;
    f.kind = kind;
    f.handler = std::move(handler);
    functions_.push_back(std::move(f));
    return true;
}

void Engine::SetSource(std::string source)
{
    source_ = std::move(source);
}

bool Engine::Compile()
{
    if (Running() || Paused())
        return Fail("The script is running", 0, 0);
    // The old program goes before the new source is parsed, so after a failed compile there is
    // nothing to run and ExecuteMain reports that the script is not compiled.
    program_.reset();
    interpreter_.reset();
    compiledSource_.clear();
    hosts_.assign(functions_.begin(), functions_.end());
    try {
        std::unique_ptr<Program> program = Parse(source_, limits_.nesting);
        Resolve(*program, hosts_, limits_);
        // Kept only once Resolve has passed, so program_ never holds a tree whose names are
        // unresolved.
        program_ = std::move(program);
    } catch (const ScriptFault& fault) {
        return Fail(fault.message, fault.row, fault.col);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", 0, 0);
    } catch (const std::exception& e) {
        return Fail(e.what(), 0, 0);
    }
    interpreter_ = std::make_unique<Interpreter>(*program_, hosts_, limits_);
    interpreter_->ResetGlobals();
    compiledSource_ = source_;
    return true;
}

// Refused during a run because ByRef parameters and running statements hold references into the
// globals, which the reset destroys.
bool Engine::ResetGlobals()
{
    if (Running())
        return false;
    if (interpreter_)
        interpreter_->ResetGlobals();
    return true;
}

// Only marks the current level; the script stops when Step next looks at haltLevel. Called from a
// handler, it therefore takes effect after the handler has returned.
void Engine::RequestHalt()
{
    if (Running())
        interpreter_->haltLevel = interpreter_->execLevel;
}

bool Engine::HasSub(std::string_view name) const
{
    if (!program_)
        return false;
    auto it = program_->procIndex.find(LowerName(name));
    return it != program_->procIndex.end() && !program_->procs[static_cast<size_t>(it->second)]->isFunction;
}

bool Engine::ExecuteMain()
{
    return Run([](Interpreter& in) { in.RunMain(); });
}

bool Engine::ExecuteSub(std::string_view name)
{
    if (!program_)
        return Fail("The script is not compiled", 0, 0);
    auto it = program_->procIndex.find(LowerName(name));
    if (it == program_->procIndex.end() || program_->procs[static_cast<size_t>(it->second)]->isFunction)
        return Fail("Unknown subroutine: " + std::string(name), 0, 0);
    const Proc& proc = *program_->procs[static_cast<size_t>(it->second)];
    if (!proc.params.empty())
        return Fail("The subroutine " + proc.name + " takes arguments", proc.row, proc.col);
    // The reference to proc stays valid through the run because the program cannot be replaced
    // while it is running.
    return Run([&proc](Interpreter& in) { in.RunSub(proc); });
}

bool Engine::Paused() const
{
    return interpreter_ != nullptr && interpreter_->inHook;
}

std::vector<DebugFrame> Engine::CallFrames() const
{
    return Paused() ? interpreter_->Frames() : std::vector<DebugFrame>{};
}

std::vector<DebugVariable> Engine::ModuleVariables() const
{
    return interpreter_ ? interpreter_->Globals() : std::vector<DebugVariable>{};
}

namespace {

// Adds the row of each statement before those of the blocks nested in it. A new kind of statement
// with a body needs a branch here, or its inner rows will be missing.
void CollectRows(const Block& block, std::vector<int>& rows)
{
    for (const StmtPtr& stmt : block) {
        rows.push_back(stmt->row);
        if (auto* s = dynamic_cast<const IfStmt*>(stmt.get())) {
            for (const auto& branch : s->branches)
                CollectRows(branch.body, rows);
            CollectRows(s->elseBody, rows);
        } else if (auto* s = dynamic_cast<const SelectStmt*>(stmt.get())) {
            for (const auto& c : s->cases)
                CollectRows(c.body, rows);
            CollectRows(s->elseBody, rows);
        } else if (auto* s = dynamic_cast<const ForStmt*>(stmt.get())) {
            CollectRows(s->body, rows);
        } else if (auto* s = dynamic_cast<const DoStmt*>(stmt.get())) {
            CollectRows(s->body, rows);
        }
    }
}

} // namespace

std::vector<int> Engine::StatementRows() const
{
    std::vector<int> rows;
    if (!program_)
        return rows;
    CollectRows(program_->main, rows);
    for (const auto& proc : program_->procs)
        CollectRows(proc->body, rows);
    // Procedures are gathered after the main block and unique removes only neighbours, so the sort
    // must come first: 4, 2, 4 becomes 2, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool Engine::Run(const std::function<void(Interpreter&)>& body)
{
    if (!program_)
        return Fail("The script is not compiled", 0, 0);
    // A paused run waits for its user; nothing may run the script meanwhile.
    if (Paused())
        return Fail("The script is paused in the debugger", 0, 0);
    // The program stays while it runs: Compile refuses, so does DefineFunction.
    Interpreter& in = *interpreter_;
    // Only the outermost run starts the budgets. A run begun by a handler goes on spending those
    // of the run that called it, so nesting cannot buy more steps, memory or time.
    if (in.execLevel == 0) {
        in.steps = 0;
        in.allocated = 0;
        in.callDepth = 0;
        in.haltLevel = 0;
        in.startMs = in.NowMs();
        in.stackBase = static_cast<const char*>(__builtin_frame_address(0));
        in.debugHook = debugHook_;
    }
    const int level = ++in.execLevel;
    const int depth = in.callDepth;
    bool ok = true;
    try {
        // Nothing thrown by the script leaves this function. A halt counts as success, so ok stays
        // true for it.
        body(in);
    } catch (const HaltSignal&) {
    } catch (const ScriptFault& fault) {
        ok = Fail(fault.message, fault.row, fault.col);
    } catch (const std::bad_alloc&) {
        ok = Fail("Out of memory", 0, 0);
    } catch (const std::exception& e) {
        ok = Fail(e.what(), 0, 0);
    } catch (...) {
        ok = Fail("Unknown error", 0, 0);
    }
    in.callDepth = depth;
    // A halt of this run still ends the runs below it, not one started later.
    if (in.haltLevel >= level)
        in.haltLevel = level - 1;
    in.execLevel = level - 1;
    return ok;
}

} // namespace qm::basic
