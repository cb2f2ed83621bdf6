// The Basic script engine: strategies, stand-alone scripts and user-defined
// signals are written in this dialect and run by one Engine each. No Qt, no
// global state: any number of engines live side by side on one thread.
//
// The dialect, and nothing beyond it:
// - Lexical: keywords and names without regard to case; comments after ' or
//   Rem; " _" at a line's end continues it; ":" separates statements on a
//   line; strings in "..." with "" for a quote; numbers 12, 1.5, .5, 1e3;
//   the literals True, False and Empty.
// - Values: Empty, Boolean, Integer (32-bit; an overflowing result becomes a
//   Double), Double and String; dates are Double day serials (days since
//   1899-12-30, the time of day as the fraction). Arrays of one dimension.
// - Declarations: Dim x [As Integer|Long|Double|Single|String|Boolean|Variant]
//   (a typed variable converts what is assigned to it); Dim a(n) for an array
//   0..n; ReDim [Preserve] a(n); Const x = value; Option Explicit (without
//   it, a name assigned to is a variable of its scope).
// - Statements: assignment; If .. Then .. ElseIf .. Else .. End If and the
//   one-line If c Then s [Else s]; Select Case with Case lists, a To b,
//   Is <op> x and Case Else; For .. To .. [Step ..] .. Next; Do [While|Until]
//   .. Loop [While|Until]; While .. Wend; Exit For|Do|Sub|Function; Sub and
//   Function with ByVal or ByRef (the default) parameters, a Function
//   returning what is assigned to its name; Call f(a) and f a, b.
// - Operators from the highest: ^; unary -; * /; \; Mod; + -; &; = <> < > <=
//   >=; Not; And; Or; Xor. / and \ and Mod by zero are errors; & always makes
//   a string; + adds when either side is a number (a text that is no number
//   is a type mismatch) and joins two texts. And, Or, Xor and Not are logical
//   on Booleans and bitwise on numbers.
// - Built-ins: Abs Int Fix Round Sqr Exp Log Sgn Sin Cos Tan Atn; Len Left
//   Right Mid InStr UCase LCase Trim LTrim RTrim Chr Asc; CStr Str Val CInt
//   CLng CDbl CBool IsNumeric Format (pictures of 0 # , and .); Year Month Day
//   Hour Minute Second Weekday (1 Sunday .. 7 Saturday) of day serials.
//   Functions the program registers shadow built-ins of the same name.
// Nothing else: no message or input boxes, no file, process or network
// access, no jumps, no error trapping, no evaluation of text as code.
//
// A call of a name that is neither a procedure of the script nor registered
// nor built in, or with the wrong number of arguments, fails to compile.
// Module variables keep their values from one execution to the next and are
// reset by Compile and ResetGlobals.
//
// A run never holds its thread for long: each execution, counting what runs
// nested inside it, has a statement budget and a wall-time budget, calls nest
// only so deep, and texts, arrays and the source's nesting are bounded;
// passing a limit is the error "Script execution limit exceeded". Every error
// carries its message, row and column (1-based; 0 where no place in the
// source is to blame); no C++ exception leaves the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm::basic {

class Value;
struct Program;
struct HostFunction;
class Interpreter;

struct ScriptError {
    std::string message;
    int row = 0;
    int col = 0;
};

// The message of every limit that a script passes.
inline constexpr const char* kLimitExceeded = "Script execution limit exceeded";

struct Limits {
    int64_t statements = 5'000'000; // per execution, nested ones included
    int64_t wallMs = 2000;          // per execution, nested ones included
    int32_t callDepth = 1000;       // nested procedure calls
    size_t stringBytes = 1 << 20;   // the longest text
    size_t arrayElements = 1 << 20; // the largest array
    int32_t nesting = 256;          // of blocks and parentheses in the source
    // Bytes of texts and arrays that one execution may make, so that a
    // script cannot fill the memory with values below the other limits.
    int64_t allocatedBytes = int64_t(256) << 20;
    // Milliseconds of a steady clock; null reads the system's.
    std::function<int64_t()> clockMs{};
};

enum class ResultKind : uint8_t { None, Integer, Float, String };

// A registered function's view of one call.
class CallContext {
  public:
    int ArgCount() const;
    // Argument i (0-based) read as the handler needs it. A value that does
    // not convert ends the call with "Type mismatch" at the call's place.
    std::string ArgText(int i) const;
    int32_t ArgInt(int i) const;
    double ArgFloat(int i) const;
    // The first byte of a text (0 for an empty one), or a number's code.
    char ArgChar(int i) const;
    bool ArgBool(int i) const;
    // The call's result; a call that sets none gives Empty. It is converted
    // to the function's registered kind.
    void SetInt(int32_t value);
    void SetFloat(double value);
    void SetText(std::string value);

  private:
    friend class Interpreter;
    CallContext(const std::vector<Value>& args, Value& result, bool& resultSet);
    const Value& Arg(int i) const;
    const std::vector<Value>& args_;
    Value& result_;
    bool& resultSet_;
};

using Handler = std::function<void(CallContext&)>;

// --- Debugging ---------------------------------------------------------------

// A variable as a debugger shows it: texts quoted, arrays by their size.
struct DebugVariable {
    std::string name;
    std::string value;
};
// A running procedure ("(main)" for the top-level statements) and the row
// of its current statement.
struct DebugFrame {
    std::string procedure;
    int row = 0;
    std::vector<DebugVariable> variables;
};

// Called before each statement of a run (and each turn of a loop) with its
// place and the depth of procedure calls (0 at the top level). The time a
// call takes does not count against the run's wall-time budget, and while a
// call is under way the engine refuses to run or compile again: a hook may
// wait for its user in an event loop. A hook ends the run with RequestHalt.
class DebugHook {
  public:
    virtual ~DebugHook() = default;
    virtual void BeforeStatement(int row, int col, int depth) = 0;
};

class Engine {
  public:
    explicit Engine(Limits limits = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Registers (or replaces) a function; the script must be compiled again
    // to call a new one. False while the engine runs.
    bool DefineFunction(std::string_view name, int argCount, ResultKind kind, Handler handler);

    void SetSource(std::string source);
    const std::string& Source() const { return source_; }
    // Compiles the source and resets the module variables. False with
    // LastError on a compile error, or while the engine runs.
    bool Compile();
    bool IsCompiled() const { return program_ != nullptr; }
    // The source that the compiled program was made from.
    const std::string& CompiledSource() const { return compiledSource_; }

    // Run the top-level statements, or one Sub without parameters (a
    // missing name is an error naming it). False with LastError on an error.
    // A handler may run its engine again; the inner run shares the budgets
    // and the module variables of the outer one.
    bool ExecuteMain();
    bool ExecuteSub(std::string_view name);
    bool HasSub(std::string_view name) const;
    // Ends the runs under way (not one that a handler starts afterwards)
    // when control returns to them; an ended run still reports success.
    void RequestHalt();
    bool Running() const;
    // Module variables back to their first values. False while running.
    bool ResetGlobals();

    const ScriptError& LastError() const { return lastError_; }
    const Limits& GetLimits() const { return limits_; }

    // The hook of the runs that start from now on; null removes it.
    void SetDebugHook(DebugHook* hook) { debugHook_ = hook; }
    // A debug hook call is under way.
    bool Paused() const;
    // While paused: the running procedures, outermost first, and the module
    // variables.
    std::vector<DebugFrame> CallFrames() const;
    std::vector<DebugVariable> ModuleVariables() const;
    // The rows that hold a statement of the compiled program, ascending.
    std::vector<int> StatementRows() const;

  private:
    bool Fail(std::string message, int row, int col);
    bool Run(const std::function<void(Interpreter&)>& body);

    Limits limits_;
    std::string source_;
    std::string compiledSource_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<Interpreter> interpreter_;
    std::vector<HostFunction> functions_;
    std::vector<HostFunction> hosts_; // the functions the compiled program calls
    ScriptError lastError_;
    DebugHook* debugHook_ = nullptr;
};

} // namespace qm::basic
