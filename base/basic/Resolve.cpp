/*
 * Rewrites a parsed tree in place so that names carry a kind plus an index or a constant value. A
 * first round collects the module's names and then each procedure's locals into scopes and slot
 * lists; a second walks the statements again and looks names up there. Finishing the declarations
 * first lets code use a name whose Dim stands further down. While a procedure body is bound, proc_
 * and locals_ point at it; both are null for the main block. The first problem found throws a
 * ScriptFault and leaves the program partly changed.
 */
#include "base/basic/Resolve.h"

#include <map>

namespace qm::basic {
namespace {

// What a name stands for in one scope. A Variable uses slot, an index into the program's globals
// or its procedure's slots; a Const uses constValue and keeps slot at -1, so check the kind before
// reading slot.
struct Symbol {
    enum class Kind : uint8_t { Variable, Const } kind = Kind::Variable;
    int slot = -1;
    Value constValue;
};
using Scope = std::map<std::string, Symbol, std::less<>>;

[[noreturn]] void FailAt(const Node& at, std::string message)
{
    throw ScriptFault{std::move(message), at.row, at.col};
}

class Resolver {
  public:
    Resolver(Program& program, const std::vector<HostFunction>& hosts, const Limits& limits)
        : program_(program), limits_(limits)
    {
        for (size_t i = 0; i < hosts.size(); ++i)
            hosts_[hosts[i].lower] = {static_cast<int>(i), hosts[i].argCount};
    }

    // The order matters. Module constants must exist before DeclareLocals folds constants that use
    // them, and the globals implied by the main block must exist before the procedures' implied
    // locals, so that an x assigned in both places is one global and not a local of the procedure.
    void Run()
    {
        DeclareModule(program_.main);
        if (!program_.optionExplicit)
            DeclareImplicit(program_.main, nullptr);
        for (auto& proc : program_.procs)
            DeclareLocals(*proc);
        ResolveBlock(program_.main);
        for (auto& proc : program_.procs) {
            proc_ = proc.get();
            locals_ = &procLocals_[proc.get()];
            ResolveBlock(proc->body);
        }
    }

  private:
    struct HostRef {
        int index;
        int argCount;
    };

    bool IsCallable(const std::string& lower) const
    {
        return program_.procIndex.count(lower) != 0 || hosts_.count(lower) != 0 ||
               FindBuiltin(lower) != nullptr;
    }

    // --- Declarations ----------------------------------------------------
    // Calls `visit` for every statement of the block and of the blocks in it.
    template <class Visit> static void Walk(const Block& block, Visit& visit)
    {
        // A statement is visited before the blocks inside it, so visits follow source order.
        // Blocks open no scope of their own: a Dim inside an If belongs to the whole procedure or
        // module.
        for (const StmtPtr& stmt : block) {
            visit(*stmt);
            if (auto* s = dynamic_cast<const IfStmt*>(stmt.get())) {
                for (const auto& branch : s->branches)
                    Walk(branch.body, visit);
                Walk(s->elseBody, visit);
            } else if (auto* s = dynamic_cast<const SelectStmt*>(stmt.get())) {
                for (const auto& c : s->cases)
                    Walk(c.body, visit);
                Walk(s->elseBody, visit);
            } else if (auto* s = dynamic_cast<const ForStmt*>(stmt.get())) {
                Walk(s->body, visit);
            } else if (auto* s = dynamic_cast<const DoStmt*>(stmt.get())) {
                Walk(s->body, visit);
            }
        }
    }

    // Host functions and built-ins are not checked, so a module variable may take such a name and
    // then hides it, since BindValue looks for variables first.
    void CheckFree(const Scope& scope, const NameExpr& name)
    {
        if (scope.count(name.lower) != 0 || program_.procIndex.count(name.lower) != 0)
            FailAt(name, "Duplicate declaration: " + name.name);
    }

    // Evaluates an expression at resolve time by recursion over literals, operators and bare
    // constant names. Walk declares in source order, so a constant of the same scope has to stand
    // above its use to be found: after Const A = 2, Const B = A * 3 + 1 folds to 7. Other nodes,
    // such as a name with parentheses, end in the fault at the bottom.
    Value Fold(const Expr& e, const Scope* inner)
    {
        if (auto* lit = dynamic_cast<const LiteralExpr*>(&e))
            return lit->value;
        if (auto* un = dynamic_cast<const UnaryExpr*>(&e))
            return AtNode(e, [&] { return ApplyUnary(un->op, Fold(*un->operand, inner)); });
        if (auto* bin = dynamic_cast<const BinaryExpr*>(&e)) {
            Value a = Fold(*bin->lhs, inner);
            Value b = Fold(*bin->rhs, inner);
            return AtNode(e, [&] { return ApplyBinary(bin->op, a, b); });
        }
        if (auto* name = dynamic_cast<const NameExpr*>(&e); name != nullptr && !name->hasParens) {
            for (const Scope* scope : {inner, static_cast<const Scope*>(&module_)}) {
                if (scope == nullptr)
                    continue;
                auto it = scope->find(name->lower);
                if (it != scope->end() && it->second.kind == Symbol::Kind::Const)
                    return it->second.constValue;
            }
        }
        FailAt(e, "Constant expression required");
    }

    Value FoldConst(const ConstStmt& c, const Scope* inner)
    {
        Value v = Fold(*c.value, inner);
        if (v.IsString() && v.Text().size() > limits_.stringBytes)
            FailAt(c, kLimitExceeded);
        return v;
    }

    // The highest index of an array declared with a constant bound.
    int32_t ArrayBound(const Expr& bound, const Scope* inner)
    {
        const Value v = Fold(bound, inner);
        const int32_t n = AtNode(bound, [&] { return Value::Integer(v.AsInteger()); }).AsInteger();
        // -1 is allowed and means no elements. Indices start at 0, so the count is n + 1: bound 9
        // gives 10 elements. For -1 the cast below wraps to the largest size_t, and adding 1
        // brings it back to 0.
        if (n < -1)
            FailAt(bound, "Subscript out of range");
        if (static_cast<size_t>(n) + 1 > limits_.arrayElements)
            FailAt(bound, kLimitExceeded);
        return n;
    }

    void DeclareModule(const Block& main)
    {
        auto visit = [&](const Stmt& stmt) {
            if (auto* dim = dynamic_cast<const DimStmt*>(&stmt)) {
                for (const auto& item : dim->items) {
                    CheckFree(module_, *item.variable);
                    GlobalInit init;
                    init.type = item.type;
                    init.isArray = item.variable->hasParens;
                    // Module arrays are sized here, so their bounds must be constant. A bound of
                    // -1 stands both for a scalar and for an array without a bound; isArray tells
                    // them apart.
                    init.bound = item.bound ? ArrayBound(*item.bound, nullptr) : -1;
                    AddGlobal(item.variable->lower, item.variable->name, init);
                }
            } else if (auto* c = dynamic_cast<const ConstStmt*>(&stmt)) {
                if (module_.count(c->lower) != 0 || program_.procIndex.count(c->lower) != 0)
                    FailAt(*c, "Duplicate declaration: " + c->lower);
                Symbol symbol;
                symbol.kind = Symbol::Kind::Const;
                symbol.constValue = FoldConst(*c, nullptr);
                module_[c->lower] = std::move(symbol);
            }
        };
        Walk(main, visit);
    }

    void AddGlobal(const std::string& lower, const std::string& name, GlobalInit init)
    {
        Symbol symbol;
        // Read before the push, so it is the index the new entry gets. globals and globalNames
        // must grow together, one entry in each per slot.
        symbol.slot = static_cast<int>(program_.globals.size());
        program_.globals.push_back(init);
        program_.globalNames.push_back(name);
        module_[lower] = symbol;
    }

    // Names assigned to that nothing declares become Variants of the scope.
    void DeclareImplicit(const Block& body, Proc* proc)
    {
        // Does nothing for a name that already means something: a local, a global, the function's
        // own result or a callable. The binding round later binds such a name or reports why it
        // cannot be assigned.
        auto declare = [&](const NameExpr& name) {
            // a(3) = 1 needs an array that exists, so parentheses declare nothing, except in ReDim
            // a(3), which creates the array itself.
            if (name.hasParens && !isReDim_)
                return;
            if (proc != nullptr) {
                Scope& locals = procLocals_[proc];
                if (locals.count(name.lower) != 0 || module_.count(name.lower) != 0 ||
                    (proc->isFunction && name.lower == proc->lower) || IsCallable(name.lower))
                    return;
                locals[name.lower] =
                    Symbol{Symbol::Kind::Variable, AddSlot(*proc, DeclType::Variant, name.name), {}};
            } else {
                if (module_.count(name.lower) != 0 || IsCallable(name.lower))
                    return;
                AddGlobal(name.lower, name.name, GlobalInit{});
            }
        };
        auto visit = [&](const Stmt& stmt) {
            isReDim_ = false;
            if (auto* assign = dynamic_cast<const AssignStmt*>(&stmt)) {
                declare(*assign->target);
            } else if (auto* loop = dynamic_cast<const ForStmt*>(&stmt)) {
                declare(*loop->variable);
            } else if (auto* redim = dynamic_cast<const ReDimStmt*>(&stmt)) {
                isReDim_ = true;
                declare(*redim->variable);
            }
        };
        Walk(body, visit);
    }

    static int AddSlot(Proc& proc, DeclType type, const std::string& name)
    {
        proc.slotTypes.push_back(type);
        proc.slotNames.push_back(name);
        return static_cast<int>(proc.slotTypes.size()) - 1;
    }

    // Numbers the procedure's slots: 0 for the result, then the parameters in order, then the
    // locals as they are met. For Function F(a, b) with Dim c the slots are F 0, a 1, b 2 and c 3.
    // The result slot is added for a Sub too, so parameters begin at 1 in either case.
    void DeclareLocals(Proc& proc)
    {
        Scope& locals = procLocals_[&proc];
        proc.slotTypes.clear();
        proc.slotNames.clear();
        AddSlot(proc, proc.returnType, proc.name); // the result
        for (const Param& param : proc.params)
            locals[param.lower] = Symbol{Symbol::Kind::Variable, AddSlot(proc, param.type, param.name), {}};
        auto visit = [&](const Stmt& stmt) {
            if (auto* dim = dynamic_cast<const DimStmt*>(&stmt)) {
                for (const auto& item : dim->items) {
                    if (locals.count(item.variable->lower) != 0 || item.variable->lower == proc.lower)
                        FailAt(*item.variable, "Duplicate declaration: " + item.variable->name);
                    // An array gets a Variant slot whatever its element type: ConvertTo passes an
                    // array through for Variant alone and throws a type mismatch for the other
                    // types.
                    locals[item.variable->lower] =
                        Symbol{Symbol::Kind::Variable,
                               AddSlot(proc, item.variable->hasParens ? DeclType::Variant : item.type,
                                       item.variable->name),
                               {}};
                }
            } else if (auto* c = dynamic_cast<const ConstStmt*>(&stmt)) {
                if (locals.count(c->lower) != 0)
                    FailAt(*c, "Duplicate declaration: " + c->lower);
                Symbol symbol;
                symbol.kind = Symbol::Kind::Const;
                // The name is added only after folding, so with a module constant A = 4, a local
                // Const A = A + 1 reads the module's A and becomes 5.
                symbol.constValue = FoldConst(*c, &locals);
                locals[c->lower] = std::move(symbol);
            }
        };
        Walk(proc.body, visit);
        // Runs after the walk above so that a Dim further down the body already counts: x = 1
        // followed by Dim x As Integer uses the declared Integer.
        if (!program_.optionExplicit)
            DeclareImplicit(proc.body, &proc);
    }

    // --- Names -----------------------------------------------------------
    const Symbol* FindVariable(const std::string& lower, bool* local) const
    {
        // Locals come first, so they hide globals. *local is written only on a match and tells
        // which slot list the symbol's slot belongs to.
        if (locals_ != nullptr) {
            auto it = locals_->find(lower);
            if (it != locals_->end()) {
                *local = true;
                return &it->second;
            }
        }
        auto it = module_.find(lower);
        if (it != module_.end()) {
            *local = false;
            return &it->second;
        }
        return nullptr;
    }

    void CheckArgs(const NameExpr& name, size_t min, size_t max)
    {
        if (name.args.size() < min || name.args.size() > max)
            FailAt(name, "Wrong number of arguments: " + name.name);
    }

    // Binds a name read in an expression (or called, when `callOnly`).
    void BindValue(NameExpr& name, bool callOnly)
    {
        for (ExprPtr& arg : name.args)
            ResolveExpr(*arg);
        bool local = false;
        // The order of lookups decides what a name means: variable or constant, the running
        // function's result, procedure, host function, built-in. The first match wins, so a
        // script's own procedure replaces a built-in of the same name.
        if (const Symbol* symbol = FindVariable(name.lower, &local)) {
            if (callOnly)
                FailAt(name, "Not a procedure: " + name.name);
            if (symbol->kind == Symbol::Kind::Const) {
                if (name.hasParens)
                    FailAt(name, "Not an array: " + name.name);
                name.kind = NameExpr::Kind::Const;
                name.constValue = symbol->constValue;
                return;
            }
            BindVariable(name, *symbol, local);
            return;
        }
        // Inside Function F a bare F reads the result so far, held in slot 0, while F() or a call
        // statement goes on to the procedure lookup and recurses.
        if (!callOnly && proc_ != nullptr && proc_->isFunction && name.lower == proc_->lower &&
            !name.hasParens) {
            name.kind = NameExpr::Kind::FuncResult;
            name.index = 0;
            return;
        }
        if (auto it = program_.procIndex.find(name.lower); it != program_.procIndex.end()) {
            const Proc& proc = *program_.procs[static_cast<size_t>(it->second)];
            CheckArgs(name, proc.params.size(), proc.params.size());
            name.kind = NameExpr::Kind::ProcCall;
            name.index = it->second;
            return;
        }
        if (auto it = hosts_.find(name.lower); it != hosts_.end()) {
            CheckArgs(name, static_cast<size_t>(it->second.argCount),
                      static_cast<size_t>(it->second.argCount));
            name.kind = NameExpr::Kind::HostCall;
            name.index = it->second.index;
            return;
        }
        if (const BuiltinInfo* builtin = FindBuiltin(name.lower)) {
            CheckArgs(name, static_cast<size_t>(builtin->minArgs), static_cast<size_t>(builtin->maxArgs));
            name.kind = NameExpr::Kind::BuiltinCall;
            name.index = BuiltinIndex(*builtin);
            return;
        }
        // Without Option Explicit a name becomes a variable only through an assignment, a For or a
        // ReDim, so one that is merely read ends here too and gets the second message.
        if (program_.optionExplicit && !callOnly && !name.hasParens)
            FailAt(name, "Variable not defined: " + name.name);
        FailAt(name, "Unknown name: " + name.name);
    }

    void BindVariable(NameExpr& name, const Symbol& symbol, bool local)
    {
        // An array takes exactly one index, while a bare name passes with none. Whether an indexed
        // variable really holds an array is not checked here.
        if (name.hasParens && name.args.size() != 1)
            FailAt(name, "Wrong number of indices: " + name.name);
        name.kind = local ? NameExpr::Kind::Local : NameExpr::Kind::Global;
        name.index = symbol.slot;
    }

    // Binds a name that is assigned to.
    void BindTarget(NameExpr& name)
    {
        for (ExprPtr& arg : name.args)
            ResolveExpr(*arg);
        bool local = false;
        if (const Symbol* symbol = FindVariable(name.lower, &local)) {
            if (symbol->kind == Symbol::Kind::Const)
                FailAt(name, "Cannot assign to a constant: " + name.name);
            BindVariable(name, *symbol, local);
            return;
        }
        if (proc_ != nullptr && proc_->isFunction && name.lower == proc_->lower && !name.hasParens) {
            name.kind = NameExpr::Kind::FuncResult;
            name.index = 0;
            return;
        }
        if (IsCallable(name.lower))
            FailAt(name, "Cannot assign to " + name.name);
        FailAt(name, "Variable not defined: " + name.name);
    }

    // --- Tree ------------------------------------------------------------
    void ResolveExpr(Expr& e)
    {
        if (auto* un = dynamic_cast<UnaryExpr*>(&e)) {
            ResolveExpr(*un->operand);
        } else if (auto* bin = dynamic_cast<BinaryExpr*>(&e)) {
            ResolveExpr(*bin->lhs);
            ResolveExpr(*bin->rhs);
        } else if (auto* name = dynamic_cast<NameExpr*>(&e)) {
            BindValue(*name, false);
        }
    }

    void ResolveBlock(Block& block)
    {
        for (StmtPtr& stmt : block)
            ResolveStmt(*stmt);
    }

    void ResolveStmt(Stmt& stmt)
    {
        if (auto* s = dynamic_cast<AssignStmt*>(&stmt)) {
            ResolveExpr(*s->value);
            BindTarget(*s->target);
        } else if (auto* s = dynamic_cast<CallStmt*>(&stmt)) {
            BindValue(*s->call, true);
        } else if (auto* s = dynamic_cast<IfStmt*>(&stmt)) {
            for (auto& branch : s->branches) {
                ResolveExpr(*branch.condition);
                ResolveBlock(branch.body);
            }
            ResolveBlock(s->elseBody);
        } else if (auto* s = dynamic_cast<SelectStmt*>(&stmt)) {
            ResolveExpr(*s->subject);
            for (auto& c : s->cases) {
                for (auto& test : c.tests) {
                    ResolveExpr(*test.a);
                    if (test.b)
                        ResolveExpr(*test.b);
                }
                ResolveBlock(c.body);
            }
            ResolveBlock(s->elseBody);
        } else if (auto* s = dynamic_cast<ForStmt*>(&stmt)) {
            BindTarget(*s->variable);
            ResolveExpr(*s->from);
            ResolveExpr(*s->to);
            if (s->step)
                ResolveExpr(*s->step);
            ResolveBlock(s->body);
        } else if (auto* s = dynamic_cast<DoStmt*>(&stmt)) {
            if (s->condition)
                ResolveExpr(*s->condition);
            ResolveBlock(s->body);
        } else if (auto* s = dynamic_cast<DimStmt*>(&stmt)) {
            for (auto& item : s->items) {
                // DeclareModule already folded a module-level bound into the GlobalInit. A local
                // one is bound as a normal expression, so it may use variables.
                if (item.bound && !s->moduleLevel)
                    ResolveExpr(*item.bound);
                bool local = false;
                // Needs no null test: the declaring round walked the same blocks and entered each
                // Dim, so the lookup finds it.
                const Symbol* symbol = FindVariable(item.variable->lower, &local);
                item.variable->kind = local ? NameExpr::Kind::Local : NameExpr::Kind::Global;
                item.variable->index = symbol->slot;
            }
        } else if (auto* s = dynamic_cast<ReDimStmt*>(&stmt)) {
            ResolveExpr(*s->bound);
            bool local = false;
            const Symbol* symbol = FindVariable(s->variable->lower, &local);
            // Null when Option Explicit kept DeclareImplicit from running, or when the name is
            // callable and DeclareImplicit passed over it.
            if (symbol == nullptr)
                FailAt(*s->variable, "Variable not defined: " + s->variable->name);
            if (symbol->kind == Symbol::Kind::Const)
                FailAt(*s->variable, "Cannot assign to a constant: " + s->variable->name);
            s->variable->kind = local ? NameExpr::Kind::Local : NameExpr::Kind::Global;
            s->variable->index = symbol->slot;
        }
    }

    Program& program_;
    const Limits& limits_;
    std::map<std::string, HostRef, std::less<>> hosts_;
    Scope module_;
    std::map<const Proc*, Scope> procLocals_;
    const Proc* proc_ = nullptr;
    const Scope* locals_ = nullptr;
    bool isReDim_ = false;
};

} // namespace

// Call it once per parsed program: globals are appended, so a second run on the same tree would
// add them again.
void Resolve(Program& program, const std::vector<HostFunction>& hosts, const Limits& limits)
{
    Resolver(program, hosts, limits).Run();
}

} // namespace qm::basic
