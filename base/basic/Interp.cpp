/*
 * Executes the resolved syntax tree: statements return a Flow that tells the enclosing blocks
 * whether to go on, and expressions return a Value. ExecBlock calls Step before each statement,
 * which serves the debugger, halt requests and the statement and time limits. Names reach their
 * values through Variable, which looks in the current frame or in globals_, and calls are sent on
 * to a procedure, a host function or a built-in. Faults travel as exceptions and get a place from
 * the innermost AtNode around them. ResetGlobals must have filled globals_ before a run.
 */
#include "base/basic/Interp.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <exception>

namespace qm::basic {
namespace {

// How far below the outermost run the stack may grow: the call-depth limit
// guards the usual scripts, this guards deep expressions inside deep calls.
constexpr std::ptrdiff_t kStackAllowance = 4 << 20;

} // namespace

Interpreter::Interpreter(const Program& program, const std::vector<HostFunction>& hosts, const Limits& limits)
    : program_(program), hosts_(hosts), limits_(limits)
{
}

// Only differences between two readings are used. The steady clock does not jump when the system
// time is set; a clock supplied in the limits replaces it for every time check.
int64_t Interpreter::NowMs() const
{
    if (limits_.clockMs)
        return limits_.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Builds the module variables anew in the order of program_.globals, because the index in a
// resolved name is a position in this vector. An array with bound 3 gets 4 elements, 0 to 3.
// References into the old values become invalid.
void Interpreter::ResetGlobals()
{
    globals_.clear();
    globals_.reserve(program_.globals.size());
    for (const GlobalInit& init : program_.globals) {
        if (init.isArray) {
            ArrayData data;
            data.elementType = init.type;
            data.items.assign(static_cast<size_t>(init.bound + 1), Value::DefaultOf(init.type));
            globals_.push_back(Value::Array(std::move(data)));
        } else {
            globals_.push_back(Value::DefaultOf(init.type));
        }
    }
}

void Interpreter::RunMain()
{
    Frame* saved = frame_;
    // The main block has no local variables. Clearing the frame also keeps a main run started from
    // a handler apart from the locals of the procedure that called the handler; the old frame
    // comes back on both ways out.
    frame_ = nullptr;
    ++mainRuns_;
    try {
        ExecBlock(program_.main);
    } catch (...) {
        --mainRuns_;
        frame_ = saved;
        throw;
    }
    --mainRuns_;
    frame_ = saved;
}

// Makes up a call without arguments, placed at the declaration, so that faults of the call itself
// have a row. The procedure must have no parameters, since CallProc would read an argument for
// each; Engine::ExecuteSub checks this.
void Interpreter::RunSub(const Proc& proc)
{
    NameExpr call;
    call.row = proc.row;
    call.col = proc.col;
    CallProc(proc, call);
}

void Interpreter::LimitFault(const Node& at) const
{
    throw ScriptFault{kLimitExceeded, at.row, at.col};
}

// The hook comes first, so a halt requested during a pause takes effect before the statement it
// paused on is executed.
void Interpreter::Step(const Node& at)
{
    if (debugHook != nullptr)
        CallDebugHook(at);
    if (haltLevel != 0 && execLevel <= haltLevel)
        throw HaltSignal{};
    // Counting before comparing lets exactly the permitted number of statements run: with a limit
    // of 1000, the 1001st faults.
    if (++steps > limits_.statements)
        LimitFault(at);
    // The clock is read only at every 256th step, as reading it for each statement would be
    // costly. Long host calls are covered by the check in CallHost.
    if ((steps & 255) == 0 && NowMs() - startMs > limits_.wallMs)
        LimitFault(at);
}

void Interpreter::CallDebugHook(const Node& at)
{
    (calls_.empty() ? mainRow_ : calls_.back().row) = at.row;
    // A pause is the user's time, not the script's.
    const int64_t before = NowMs();
    // A destructor does the clean-up so that it also happens when the hook throws. A pause from
    // 1000 to 6000 ms moves startMs forward by 5000, leaving the used time as it was.
    struct Pause {
        Interpreter& in;
        int64_t before;
        ~Pause()
        {
            in.inHook = false;
            in.startMs += in.NowMs() - before;
        }
    } pause{*this, before};
    // Engine::Paused reads this flag; while it is set, new runs are refused and the call frames
    // can be inspected.
    inHook = true;
    debugHook->BeforeStatement(at.row, at.col, callDepth);
}

namespace {

std::string DescribeValue(const Value& value)
{
    if (value.IsArray())
        return "Array(" + std::to_string(value.Elements().items.size()) + ")";
    if (value.IsEmpty())
        return "Empty";
    if (value.IsString())
        return "\"" + value.Text() + "\"";
    return value.AsText();
}

} // namespace

// Lists the main block first, then the procedures from the outermost to the innermost. Values are
// read through the slots, so a ByRef parameter shows the current value of the caller's variable.
std::vector<DebugFrame> Interpreter::Frames() const
{
    std::vector<DebugFrame> frames;
    if (mainRuns_ > 0)
        frames.push_back(DebugFrame{"(main)", mainRow_, {}});
    for (const ActiveCall& call : calls_) {
        DebugFrame frame{call.proc->name, call.row, {}};
        // Slot 0 is a Function's result; a Sub has none to show.
        for (size_t i = call.proc->isFunction ? 0 : 1; i < call.proc->slotNames.size(); ++i)
            frame.variables.push_back({call.proc->slotNames[i], DescribeValue(*call.frame->slots[i])});
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<DebugVariable> Interpreter::Globals() const
{
    std::vector<DebugVariable> variables;
    for (size_t i = 0; i < globals_.size() && i < program_.globalNames.size(); ++i)
        variables.push_back({program_.globalNames[i], DescribeValue(globals_[i])});
    return variables;
}

// Counts all that the run has made, not what is still alive: nothing is subtracted when a value
// dies. A loop that builds and drops a 1000-byte text 50 times uses up 50000 bytes.
void Interpreter::Allocate(int64_t bytes, const Node& at)
{
    allocated += bytes;
    if (allocated > limits_.allocatedBytes)
        LimitFault(at);
}

// Measures the distance from the frame address that Engine::Run noted for the outermost run. The
// subtraction assumes a stack that grows towards lower addresses.
void Interpreter::CheckStack(const Node& at) const
{
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (stackBase != nullptr && stackBase - here > kStackAllowance)
        LimitFault(at);
}

Flow Interpreter::ExecBlock(const Block& block)
{
    for (const StmtPtr& stmt : block) {
        Step(*stmt);
        const Flow flow = AtNode(*stmt, [&] { return stmt->Exec(*this); });
        // An Exit passes up through the enclosing blocks until a loop of its kind or the end of
        // the procedure takes it.
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

// --- Variables ---------------------------------------------------------------

Value& Interpreter::Variable(const NameExpr& name)
{
    switch (name.kind) {
    case NameExpr::Kind::Local:
    case NameExpr::Kind::FuncResult:
        return *frame_->slots[static_cast<size_t>(name.index)];
    case NameExpr::Kind::Global:
        return globals_[static_cast<size_t>(name.index)];
    default:
        throw ScriptFault{"Not a variable: " + name.name, name.row, name.col};
    }
}

// The frame's own type list is used rather than the procedure's, because CallProc replaces the
// type of a ByRef parameter with that of the caller's variable.
DeclType Interpreter::VariableType(const NameExpr& name) const
{
    if (name.kind == NameExpr::Kind::Global)
        return program_.globals[static_cast<size_t>(name.index)].type;
    return frame_->types[static_cast<size_t>(name.index)];
}

int32_t Interpreter::Index(const NameExpr& name)
{
    return AtNode(*name.args[0], [&] { return name.args[0]->Eval(*this).AsInteger(); });
}

// The index is read first: reading it may run a procedure that changes the array.
Value& Interpreter::Element(const NameExpr& name, int32_t index)
{
    Value& array = Variable(name);
    if (!array.IsArray())
        throw ScriptFault{"Type mismatch", name.row, name.col};
    std::vector<Value>& items = array.Elements().items;
    // The sign is tested before the cast, which would otherwise make a negative index look like a
    // very large one.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        throw ScriptFault{"Subscript out of range", name.row, name.col};
    return items[static_cast<size_t>(index)];
}

Value Interpreter::Load(const NameExpr& name)
{
    if (name.hasParens)
        return Element(name, Index(name));
    return Variable(name);
}

// The value is converted to the declared type of the target before anything is written, so a
// failed conversion leaves the old value in place.
void Interpreter::Store(const NameExpr& name, Value value)
{
    // A number or a text to a Variant variable: nothing to convert or copy.
    if (!name.hasParens && !value.IsArray() && VariableType(name) == DeclType::Variant) {
        Variable(name) = std::move(value);
        return;
    }
    // Arrays are copied on assignment, so that changing one variable's elements does not change
    // the other's.
    value = CopyIfArray(std::move(value), name);
    if (name.hasParens) {
        if (value.IsArray())
            throw ScriptFault{"Type mismatch", name.row, name.col};
        const int32_t index = Index(name);
        Value& element = Element(name, index);
        const DeclType type = Variable(name).Elements().elementType;
        element = AtNode(name, [&] { return value.ConvertTo(type); });
        return;
    }
    const DeclType type = VariableType(name);
    if (value.IsArray() && type != DeclType::Variant)
        throw ScriptFault{"Type mismatch", name.row, name.col};
    Value converted = AtNode(name, [&] { return value.ConvertTo(type); });
    Variable(name) = std::move(converted);
}

Value Interpreter::NewArray(DeclType type, int64_t count, const Node& at)
{
    // This test must precede the next one: cast to unsigned, a count of -1 would pass for an
    // enormous size and be reported as a limit fault. Both the size limit and the allowance are
    // checked before memory is taken.
    if (count < 0)
        throw ScriptFault{"Subscript out of range", at.row, at.col};
    if (static_cast<uint64_t>(count) > limits_.arrayElements)
        LimitFault(at);
    Allocate(count * static_cast<int64_t>(sizeof(Value)), at);
    ArrayData data;
    data.elementType = type;
    data.items.assign(static_cast<size_t>(count), Value::DefaultOf(type));
    return Value::Array(std::move(data));
}

Value Interpreter::CopyIfArray(Value value, const Node& at)
{
    if (!value.IsArray())
        return value;
    const ArrayData& from = value.Elements();
    Allocate(static_cast<int64_t>(from.items.size() * sizeof(Value)), at);
    return Value::Array(from);
}

// --- Calls -------------------------------------------------------------------

Value Interpreter::Call(const NameExpr& call)
{
    switch (call.kind) {
    case NameExpr::Kind::ProcCall:
        return CallProc(*program_.procs[static_cast<size_t>(call.index)], call);
    case NameExpr::Kind::HostCall:
        return CallHost(hosts_[static_cast<size_t>(call.index)], call);
    case NameExpr::Kind::BuiltinCall:
        return CallBuiltin(BuiltinAt(call.index), call);
    default:
        throw ScriptFault{"Not a procedure: " + call.name, call.row, call.col};
    }
}

// Builds the callee's frame while frame_ is still the caller's, so arguments are evaluated and
// ByRef variables found in the caller's scope. Only then does Enter switch frames. The argument
// count is not checked here: call.args must hold one entry for each parameter.
Value Interpreter::CallProc(const Proc& proc, const NameExpr& call)
{
    if (callDepth + 1 > limits_.callDepth)
        LimitFault(call);
    CheckStack(call);
    Frame frame;
    const size_t slots = proc.slotTypes.size();
    frame.storage.reserve(slots);
    frame.types = proc.slotTypes;
    for (DeclType type : proc.slotTypes)
        frame.storage.push_back(Value::DefaultOf(type));
    frame.slots.resize(slots);
    // The slots point into storage, so storage must not grow from here on.
    for (size_t i = 0; i < slots; ++i)
        frame.slots[i] = &frame.storage[i];
    for (size_t i = 0; i < proc.params.size(); ++i) {
        const Param& param = proc.params[i];
        const size_t slot = static_cast<size_t>(proc.FirstParamSlot()) + i;
        const Expr& arg = *call.args[i];
        const auto* name = dynamic_cast<const NameExpr*>(&arg);
        const bool variable = name != nullptr && !name->hasParens &&
                              (name->kind == NameExpr::Kind::Local || name->kind == NameExpr::Kind::Global ||
                               name->kind == NameExpr::Kind::FuncResult);
        // A ByRef parameter shares the caller's variable only if the argument is a plain variable.
        // An array element, a constant or a computed value is passed as a copy, and assignments to
        // the parameter are then lost on return.
        if (param.byRef && variable) {
            frame.slots[slot] = &Variable(*name);
            // Assignments inside the procedure must convert to the type of the caller's variable,
            // since that is where they are stored.
            frame.types[slot] = VariableType(*name);
        } else {
            Value value = CopyIfArray(arg.Eval(*this), arg);
            frame.storage[slot] = AtNode(arg, [&] {
                return value.IsArray() && param.type == DeclType::Variant ? std::move(value)
                                                                          : value.ConvertTo(param.type);
            });
        }
    }
    // Undoes the entry on a normal return and on a fault alike. It is declared after the frame and
    // so destroyed before it, which keeps calls_ and frame_ from pointing at a dead frame.
    struct Enter {
        Interpreter& in;
        Frame* saved;
        Enter(Interpreter& i, Frame& f, const Proc& p) : in(i), saved(i.frame_)
        {
            ++in.callDepth;
            in.frame_ = &f;
            in.calls_.push_back(ActiveCall{&p, &f, p.row});
        }
        ~Enter()
        {
            --in.callDepth;
            in.frame_ = saved;
            in.calls_.pop_back();
        }
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;
    } enter(*this, frame, proc);
    // The returned Flow is dropped on purpose: an Exit that got this far has done its work by
    // ending the body.
    ExecBlock(proc.body);
    return proc.isFunction ? frame.storage[0] : Value();
}

Value Interpreter::CallHost(const HostFunction& host, const NameExpr& call)
{
    std::vector<Value> args;
    args.reserve(call.args.size());
    for (const ExprPtr& arg : call.args)
        args.push_back(arg->Eval(*this));
    Value result;
    bool resultSet = false;
    CallContext context(args, result, resultSet);
    try {
        host.handler(context);
    } catch (ScriptFault& fault) {
        // A fault that already has a place keeps it; one raised by the CallContext accessors
        // without a place is reported at the call.
        if (fault.row == 0) {
            fault.row = call.row;
            fault.col = call.col;
        }
        throw;
    } catch (const std::exception& e) {
        throw ScriptFault{host.name + ": " + e.what(), call.row, call.col};
    } catch (...) {
        throw ScriptFault{host.name + ": the function failed", call.row, call.col};
    }
    // A handler runs no steps of its own, so a slow one is caught here instead of up to 255
    // statements later.
    if (NowMs() - startMs > limits_.wallMs)
        LimitFault(call);
    // A handler that set nothing yields an empty value, whatever kind was registered; a value set
    // by a function of kind None is dropped.
    if (!resultSet || host.kind == ResultKind::None)
        return {};
    return AtNode(call, [&] {
        switch (host.kind) {
        case ResultKind::Integer:
            return Value::Integer(result.AsInteger());
        case ResultKind::Float:
            return Value::Double(result.AsDouble());
        default:
            return Value::String(result.AsText());
        }
    });
}

// The arguments are evaluated from left to right into a list that the built-in may alter, as it
// gets it by non-const reference. A text result is held to the string limit and charged to the
// allowance.
Value Interpreter::CallBuiltin(const BuiltinInfo& builtin, const NameExpr& call)
{
    std::vector<Value> args;
    args.reserve(call.args.size());
    for (const ExprPtr& arg : call.args)
        args.push_back(arg->Eval(*this));
    Value result = AtNode(call, [&] { return builtin.fn(args); });
    if (result.IsString()) {
        if (result.Text().size() > limits_.stringBytes)
            LimitFault(call);
        Allocate(static_cast<int64_t>(result.Text().size()), call);
    }
    return result;
}

// --- Expressions -------------------------------------------------------------

Value LiteralExpr::Eval(Interpreter&) const
{
    return value;
}

Value UnaryExpr::Eval(Interpreter& in) const
{
    Value a = operand->Eval(in);
    if (op == UnOp::Negate && a.IsDouble())
        return Value::Double(-a.DoubleValue());
    // Widened first because the negative of -2147483648 does not fit in 32 bits.
    if (op == UnOp::Negate && a.IsInteger())
        return Value::Number(-static_cast<int64_t>(a.IntegerValue()));
    return AtNode(*this, [&] { return ApplyUnary(op, a); });
}

namespace {

// The comparisons of two numbers of one kind, as ApplyBinary answers them;
// false for the other operators.
template <class Number> bool CompareFastPath(BinOp op, Number x, Number y, Value& result)
{
    bool holds = false;
    switch (op) {
    case BinOp::Eq:
        holds = x == y;
        break;
    case BinOp::Ne:
        holds = x != y;
        break;
    case BinOp::Lt:
        holds = x < y;
        break;
    case BinOp::Gt:
        holds = x > y;
        break;
    case BinOp::Le:
        holds = x <= y;
        break;
    case BinOp::Ge:
        holds = x >= y;
        break;
    default:
        return false;
    }
    result = Value::Boolean(holds);
    return true;
}

// The operators on two Integers that cannot fail, as ApplyBinary answers
// them; false for the others.
bool IntegerFastPath(BinOp op, int64_t x, int64_t y, Value& result)
{
    switch (op) {
    case BinOp::Add:
        result = Value::Number(x + y);
        return true;
    case BinOp::Sub:
        result = Value::Number(x - y);
        return true;
    case BinOp::Mul:
        result = Value::Number(x * y);
        return true;
    case BinOp::IntDiv:
    case BinOp::Mod:
        // Refusing here leaves the division by zero to ApplyBinary.
        if (y == 0)
            return false;
        result = Value::Number(op == BinOp::IntDiv ? x / y : x % y);
        return true;
    default:
        return CompareFastPath(op, x, y, result);
    }
}

// The same for two numbers of which one at least is a Double: the
// arithmetic whose result is finite, and the comparisons.
bool DoubleFastPath(BinOp op, double x, double y, Value& result)
{
    double r = 0;
    switch (op) {
    case BinOp::Add:
        r = x + y;
        break;
    case BinOp::Sub:
        r = x - y;
        break;
    case BinOp::Mul:
        r = x * y;
        break;
    case BinOp::Div:
        if (y == 0)
            return false;
        r = x / y;
        break;
    default:
        return CompareFastPath(op, x, y, result);
    }
    // An overflow to infinity is handed to ApplyBinary as well, so the fast path never has to
    // raise a fault.
    if (!std::isfinite(r))
        return false;
    result = Value::Double(r);
    return true;
}

} // namespace

// Both sides are evaluated before the operator is looked at, so no operator skips its right side.
// Two numbers try the fast paths first: 7 / 2 is refused by the Integer one and answered as 3.5 by
// the Double one. What is left goes to the general way with the node's place for faults.
Value BinaryExpr::Eval(Interpreter& in) const
{
    Value a = lhs->Eval(in);
    Value b = rhs->Eval(in);
    Value result;
    if ((a.IsDouble() || a.IsInteger()) && (b.IsDouble() || b.IsInteger())) {
        if (a.IsInteger() && b.IsInteger() && IntegerFastPath(op, a.IntegerValue(), b.IntegerValue(), result))
            return result;
        const double x = a.IsDouble() ? a.DoubleValue() : a.IntegerValue();
        const double y = b.IsDouble() ? b.DoubleValue() : b.IntegerValue();
        if (DoubleFastPath(op, x, y, result))
            return result;
    }
    return AtNode(*this, [&] {
        // Add joins only when both sides are texts, so "1" + "2" is "12", while 1 + "2" is left to
        // ApplyBinary. The length is checked before the joined text is built.
        if (op == BinOp::Concat || (op == BinOp::Add && a.IsString() && b.IsString())) {
            std::string left = a.AsText();
            std::string right = b.AsText();
            if (left.size() + right.size() > in.GetLimits().stringBytes)
                in.LimitFault(*this);
            in.Allocate(static_cast<int64_t>(left.size() + right.size()), *this);
            return Value::String(std::move(left) + right);
        }
        return ApplyBinary(op, a, b);
    });
}

Value NameExpr::Eval(Interpreter& in) const
{
    switch (kind) {
    case Kind::Const:
        return constValue;
    case Kind::Local:
    case Kind::Global:
    case Kind::FuncResult:
        return hasParens ? in.Load(*this) : in.Variable(*this);
    default:
        return in.Call(*this);
    }
}

// --- Statements --------------------------------------------------------------

Flow AssignStmt::Exec(Interpreter& in) const
{
    // The right side is evaluated before an index on the left: in a(f()) = g(), g runs first.
    in.Store(*target, value->Eval(in));
    return Flow::Normal;
}

Flow CallStmt::Exec(Interpreter& in) const
{
    in.Call(*call);
    return Flow::Normal;
}

Flow IfStmt::Exec(Interpreter& in) const
{
    for (const Branch& branch : branches) {
        const bool taken = AtNode(*branch.condition, [&] { return branch.condition->Eval(in).AsBoolean(); });
        if (taken)
            return in.ExecBlock(branch.body);
    }
    return in.ExecBlock(elseBody);
}

// The subject is evaluated once, the tests in order until one matches; those after it are never
// evaluated. For the value 3, a range of 1 To 5 compares as 1 and -1 and so matches.
Flow SelectStmt::Exec(Interpreter& in) const
{
    const Value value = subject->Eval(in);
    for (const Case& clause : cases) {
        for (const Test& test : clause.tests) {
            const Value a = test.a->Eval(in);
            const bool match = AtNode(*test.a, [&] {
                switch (test.kind) {
                case Test::Kind::Range: {
                    const Value b = test.b->Eval(in);
                    return CompareValues(value, a) >= 0 && CompareValues(value, b) <= 0;
                }
                case Test::Kind::Is:
                    return ApplyBinary(test.op, value, a).AsBoolean();
                default:
                    return CompareValues(value, a) == 0;
                }
            });
            if (match)
                return in.ExecBlock(clause.body);
        }
    }
    return hasElse ? in.ExecBlock(elseBody) : Flow::Normal;
}

// Start, end and step are evaluated once, before the counter is set, so changing their variables
// in the body does not alter the loop. For 1 To 3 runs the body with 1, 2 and 3 and leaves the
// counter at 4.
Flow ForStmt::Exec(Interpreter& in) const
{
    const Value first = from->Eval(in);
    const Value last = to->Eval(in);
    const Value increment = step ? step->Eval(in) : Value::Integer(1);
    const double end = AtNode(*to, [&] { return last.AsDouble(); });
    const double by = AtNode(step ? *step : *to, [&] { return increment.AsDouble(); });
    if (!first.IsNumeric() && !first.IsEmpty())
        AtNode(*from, [&] { return first.AsDouble(); }); // a text that is no number stops here
    in.Store(*variable, first);
    // A plain variable holding an Integer, counted by an Integer, is read
    // and stepped in place; anything else takes the general way.
    const bool plain = !variable->hasParens;
    for (;;) {
        // Looked up and tested in each round because the body may assign the counter a value of
        // another kind.
        const Value* counter = plain ? &in.Variable(*variable) : nullptr;
        const double current = counter != nullptr && counter->IsInteger()
                                   ? counter->IntegerValue()
                                   : AtNode(*variable, [&] { return in.Load(*variable).AsDouble(); });
        // A step of 0 counts as upward: with a start not above the end, the loop goes on until an
        // Exit, a halt or a limit stops it.
        if (by >= 0 ? current > end : current < end)
            return Flow::Normal;
        const Flow flow = in.ExecBlock(body);
        if (flow == Flow::ExitFor)
            return Flow::Normal;
        if (flow != Flow::Normal)
            return flow;
        // An empty body executes no statement, so without this step such a loop would escape the
        // limits and halt requests.
        in.Step(*this);
        if (plain && increment.IsInteger()) {
            Value& slot = in.Variable(*variable);
            if (slot.IsInteger()) {
                // Added in 64 bits, so 2147483647 + 1 is seen to be out of range and takes the
                // general way below instead of overflowing.
                const int64_t next = int64_t(slot.IntegerValue()) + increment.IntegerValue();
                if (next >= INT32_MIN && next <= INT32_MAX) {
                    slot = Value::Integer(static_cast<int32_t>(next));
                    continue;
                }
            }
        }
        Value next = AtNode(*this, [&] { return ApplyBinary(BinOp::Add, in.Load(*variable), increment); });
        in.Store(*variable, std::move(next));
    }
}

Flow DoStmt::Exec(Interpreter& in) const
{
    auto proceed = [&] {
        const bool holds = AtNode(*condition, [&] { return condition->Eval(in).AsBoolean(); });
        // One test serves both forms: While goes on when the condition holds, Until when it does
        // not.
        return holds != until;
    };
    for (;;) {
        if (condition && atTop && !proceed())
            return Flow::Normal;
        const Flow flow = in.ExecBlock(body);
        if (flow == Flow::ExitDo)
            return Flow::Normal;
        if (flow != Flow::Normal)
            return flow;
        if (condition && !atTop && !proceed())
            return Flow::Normal;
        in.Step(*this);
    }
}

Flow ExitStmt::Exec(Interpreter&) const
{
    return flow;
}

Flow DimStmt::Exec(Interpreter& in) const
{
    // ResetGlobals has already created the module variables; running their Dim again would wipe
    // them.
    if (moduleLevel)
        return Flow::Normal;
    for (const Item& item : items) {
        Value& slot = in.Variable(*item.variable);
        if (item.variable->hasParens) {
            int64_t count = 0;
            // The bound is the highest index, so a(3) has 4 elements. The sum is made in 64 bits
            // because the largest bound would overflow an Integer. A bound of -1 gives an empty
            // array, and a lower one faults in NewArray.
            if (item.bound)
                count = AtNode(*item.bound, [&] { return int64_t(item.bound->Eval(in).AsInteger()) + 1; });
            slot = in.NewArray(item.type, count, *item.variable);
        } else {
            slot = Value::DefaultOf(item.type);
        }
    }
    return Flow::Normal;
}

Flow ReDimStmt::Exec(Interpreter& in) const
{
    // Evaluated before the variable is looked at, since the expression may call a procedure that
    // changes the array.
    const int64_t count = AtNode(*bound, [&] { return int64_t(bound->Eval(in).AsInteger()) + 1; });
    Value& slot = in.Variable(*variable);
    const bool keep = preserve && slot.IsArray();
    const DeclType elementType = keep ? slot.Elements().elementType : type;
    // Made before any element is moved, so a limit fault leaves the old array whole. With Preserve
    // the array keeps its element type.
    Value fresh = in.NewArray(elementType, count, *variable);
    if (keep) {
        std::vector<Value>& from = slot.Elements().items;
        std::vector<Value>& to = fresh.Elements().items;
        // Copies up to the shorter length: going from 4 elements to 2 drops the last two, and
        // going from 4 to 6 leaves the two new ones at their default.
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            to[i] = std::move(from[i]);
    }
    in.Variable(*variable) = std::move(fresh);
    return Flow::Normal;
}

} // namespace qm::basic
