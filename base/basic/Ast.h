// The compiled program: a tree whose every node carries the row and column
// of the source it came from. The parser builds it, the resolver binds every
// name to a variable slot, a constant, a procedure, a registered function or
// a built-in, and the interpreter walks it.
#pragma once

#include "base/basic/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::basic {

class Interpreter;

struct Node {
    int row = 0;
    int col = 0;
    virtual ~Node() = default;
};

struct Expr : Node {
    int height = 1; // of the tree below, bounded by the parser
    virtual Value Eval(Interpreter& in) const = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr final : Expr {
    Value value;
    Value Eval(Interpreter& in) const override;
};

enum class UnOp : uint8_t { Negate, Plus, Not };
struct UnaryExpr final : Expr {
    UnOp op = UnOp::Negate;
    ExprPtr operand;
    Value Eval(Interpreter& in) const override;
};

enum class BinOp : uint8_t {
    Pow,
    Mul,
    Div,
    IntDiv,
    Mod,
    Add,
    Sub,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Xor
};
struct BinaryExpr final : Expr {
    BinOp op = BinOp::Add;
    ExprPtr lhs;
    ExprPtr rhs;
    Value Eval(Interpreter& in) const override;
};

// A name, with or without an argument list; what it stands for is set by
// the resolver.
struct NameExpr final : Expr {
    enum class Kind : uint8_t {
        Unresolved,
        Local,       // slot in the procedure's frame
        Global,      // module variable
        Const,       // constValue
        FuncResult,  // the running Function's own name: its result
        ProcCall,    // index into Program::procs
        HostCall,    // index into the engine's registered functions
        BuiltinCall, // index into the built-ins
    };
    std::string name; // as written
    std::string lower;
    bool hasParens = false;
    std::vector<ExprPtr> args;
    Kind kind = Kind::Unresolved;
    int index = -1;
    Value constValue;
    Value Eval(Interpreter& in) const override;
};

enum class Flow : uint8_t { Normal, ExitFor, ExitDo, ExitProc };

struct Stmt : Node {
    virtual Flow Exec(Interpreter& in) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt final : Stmt {
    std::unique_ptr<NameExpr> target;
    ExprPtr value;
    Flow Exec(Interpreter& in) const override;
};

struct CallStmt final : Stmt {
    std::unique_ptr<NameExpr> call;
    Flow Exec(Interpreter& in) const override;
};

struct IfStmt final : Stmt {
    struct Branch {
        ExprPtr condition;
        Block body;
    };
    std::vector<Branch> branches;
    Block elseBody;
    Flow Exec(Interpreter& in) const override;
};

struct SelectStmt final : Stmt {
    struct Test {
        enum class Kind : uint8_t { Equal, Range, Is } kind = Kind::Equal;
        BinOp op = BinOp::Eq; // Is
        ExprPtr a;
        ExprPtr b; // Range
    };
    struct Case {
        std::vector<Test> tests;
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    bool hasElse = false;
    Block elseBody;
    Flow Exec(Interpreter& in) const override;
};

struct ForStmt final : Stmt {
    std::unique_ptr<NameExpr> variable;
    ExprPtr from;
    ExprPtr to;
    ExprPtr step; // may be null: 1
    Block body;
    Flow Exec(Interpreter& in) const override;
};

struct DoStmt final : Stmt {
    ExprPtr condition; // may be null: loop until an Exit
    bool atTop = true;
    bool until = false;
    Block body;
    Flow Exec(Interpreter& in) const override;
};

struct ExitStmt final : Stmt {
    Flow flow = Flow::ExitFor;
    Flow Exec(Interpreter& in) const override;
};

struct DimStmt final : Stmt {
    struct Item {
        std::unique_ptr<NameExpr> variable;
        DeclType type = DeclType::Variant;
        ExprPtr bound; // arrays only
    };
    std::vector<Item> items;
    bool moduleLevel = false; // set up by ResetGlobals, nothing to do here
    Flow Exec(Interpreter& in) const override;
};

struct ReDimStmt final : Stmt {
    std::unique_ptr<NameExpr> variable;
    ExprPtr bound;
    DeclType type = DeclType::Variant;
    bool preserve = false;
    Flow Exec(Interpreter& in) const override;
};

// Consts are folded by the resolver; the statement itself does nothing.
struct ConstStmt final : Stmt {
    std::string lower;
    ExprPtr value;
    Flow Exec(Interpreter&) const override { return Flow::Normal; }
};

struct Param {
    std::string name;
    std::string lower;
    bool byRef = true;
    DeclType type = DeclType::Variant;
    int row = 0;
    int col = 0;
};

struct Proc {
    std::string name;
    std::string lower;
    bool isFunction = false;
    DeclType returnType = DeclType::Variant;
    std::vector<Param> params;
    Block body;
    // Slot 0 holds a Function's result; the parameters follow, then locals.
    std::vector<DeclType> slotTypes;
    std::vector<std::string> slotNames; // as written; slot 0 is the procedure's name
    int row = 0;
    int col = 0;
    int FirstParamSlot() const { return 1; }
};

// What a module variable is set to by ResetGlobals.
struct GlobalInit {
    DeclType type = DeclType::Variant;
    bool isArray = false;
    int32_t bound = 0; // arrays: the highest index
};

struct Program {
    Block main;
    std::vector<std::unique_ptr<Proc>> procs;
    std::map<std::string, int> procIndex; // lower-case name -> procs
    std::vector<GlobalInit> globals;
    std::vector<std::string> globalNames;
    bool optionExplicit = false;
};

} // namespace qm::basic
