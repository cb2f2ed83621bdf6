/*
 * A recursive-descent parser that turns the token list into a Program. Parse tokenizes the source,
 * then Run takes the top-level items in turn: procedures go to ParseProc, other statements into
 * the main block. Statement parsers take their keyword, read conditions with ParseExpr and bodies
 * with ParseBlockUntil, which calls back into ParseStatement. Expression levels each call the next
 * tighter one, down to ParsePrimary. All of them share the cursor pos_ and the counter depth_,
 * which Nest raises and lowers to bound recursion. An error leaves as a ScriptFault with its
 * place, so no partial Program is returned.
 */
#include "base/basic/Parser.h"

#include "base/basic/Basic.h"
#include "base/basic/Lexer.h"

#include <algorithm>
#include <set>

namespace qm::basic {
namespace {

// Words that cannot name a variable or procedure.
const std::set<std::string, std::less<>>& Keywords()
{
    // Entries must be lower case, as they are looked up by Token::lower. Type names such as
    // integer and string are left out on purpose of use: ParseType reads them through ExpectName,
    // which refuses every word listed here, so adding one would break "As Integer".
    static const std::set<std::string, std::less<>> words = {
        "and",    "as",    "byref", "byval", "call",     "case",  "const",    "dim",      "do",     "else",
        "elseif", "empty", "end",   "exit",  "explicit", "false", "for",      "function", "if",     "is",
        "loop",   "mod",   "next",  "not",   "option",   "or",    "preserve", "redim",    "select", "step",
        "sub",    "then",  "to",    "true",  "until",    "wend",  "while",    "xor",
    };
    return words;
}

// What encloses the statement being parsed, for Exit.
struct Enclosing {
    // Each loop parser raises its count in a copy, so the count falls back by itself once the body
    // is parsed. ParseProc starts from zero.
    int forLoops = 0;
    int doLoops = 0;
    // Null in top-level code, which ParseDim also uses to mark module-level variables.
    const Proc* proc = nullptr;
};

class Parser {
  public:
    // The tokens must end with End, as Tokenize arranges, because Cur reads without a bounds
    // check. Trees may grow four times as high as the recursion may go deep, since LeftAssoc adds
    // height in a loop: with nesting 50, a height of 200 still passes.
    Parser(std::vector<Token> tokens, int nesting)
        : tokens_(std::move(tokens)), nesting_(nesting), maxHeight_(nesting * 4)
    {
    }

    std::unique_ptr<Program> Run()
    {
        auto program = std::make_unique<Program>();
        // A borrowed pointer for the parse methods; the unique_ptr stays the owner.
        program_ = program.get();
        SkipEnds();
        while (Cur().kind != Tok::End) {
            // Procedures and Option are taken only in this loop. ParseStatement refuses both,
            // which keeps them out of bodies.
            if (Cur().IsName("sub") || Cur().IsName("function")) {
                ParseProc();
            } else if (Cur().IsName("option")) {
                Take();
                Expect("explicit");
                program_->optionExplicit = true;
                EndOfStatement();
            } else {
                // The empty Enclosing means no loop and no procedure, so an Exit directly at this
                // level is a fault.
                ParseStatement(program_->main, Enclosing{});
            }
            SkipEnds();
        }
        return program;
    }

  private:
    // --- Tokens ----------------------------------------------------------
    const Token& Cur() const { return tokens_[pos_]; }
    // Clamped to the last token, so looking beyond the end sees End.
    const Token& Peek(size_t ahead) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    const Token& Take()
    {
        // The reference stays valid after later calls because tokens_ does not change during the
        // parse; many callers keep one for faults and node places. End is returned again and again
        // without moving past it.
        const Token& t = tokens_[pos_];
        if (pos_ + 1 < tokens_.size())
            ++pos_;
        return t;
    }
    void SkipEnds()
    {
        while (Cur().kind == Tok::EndOfStmt)
            Take();
    }

    [[noreturn]] void Fail(const std::string& message, const Token& at) const
    {
        throw ScriptFault{message, at.row, at.col};
    }
    [[noreturn]] void Expected(const std::string& what) const
    {
        // Describes the current token, so it must be called before the unexpected token is taken.
        const Token& t = Cur();
        std::string found;
        switch (t.kind) {
        case Tok::End:
            found = "the end of the script";
            break;
        case Tok::EndOfStmt:
            found = "the end of the statement";
            break;
        case Tok::String:
            found = "a text";
            break;
        case Tok::Number:
            found = t.text;
            break;
        default:
            found = t.text;
        }
        Fail("Syntax error: expected " + what + " but found " + found, t);
    }
    void Expect(std::string_view keyword)
    {
        if (!Cur().IsName(keyword))
            Expected("'" + std::string(keyword) + "'");
        Take();
    }
    void ExpectOp(std::string_view op)
    {
        if (!Cur().IsOp(op))
            Expected("'" + std::string(op) + "'");
        Take();
    }
    bool AtStatementEnd() const { return Cur().kind == Tok::EndOfStmt || Cur().kind == Tok::End; }
    // Checks for the end but does not take it. The separator is left for SkipEnds in the enclosing
    // loop, and ParseOneLineIf needs to see it too.
    void EndOfStatement()
    {
        if (!AtStatementEnd())
            Expected("the end of the statement");
    }
    const Token& ExpectName(const char* what)
    {
        const Token& t = Cur();
        // Keywords are refused here, so a missing name before a word such as Then is reported at
        // once.
        if (t.kind != Tok::Name || Keywords().count(t.lower) != 0)
            Expected(what);
        return Take();
    }

    template <class N> std::unique_ptr<N> At(const Token& t)
    {
        auto node = std::make_unique<N>();
        node->row = t.row;
        node->col = t.col;
        return node;
    }

    // --- Nesting ---------------------------------------------------------
    class Nest {
      public:
        Nest(Parser& p, const Token& at) : p_(p)
        {
            // With nesting 2, the third Nest open at the same time faults. When this throws, the
            // destructor of this object does not run and depth_ stays raised, but the fault ends
            // the whole parse.
            if (++p_.depth_ > p_.nesting_)
                throw ScriptFault{kLimitExceeded, at.row, at.col};
        }
        ~Nest() { --p_.depth_; }
        // A copy would lower depth_ twice for one raise.
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

      private:
        Parser& p_;
    };

    void CheckHeight(Expr& e)
    {
        // Bounds what the recursion count misses: a long chain like 1 + 2 + 3 adds no depth while
        // parsing but one level of tree for each operator.
        if (e.height > maxHeight_)
            throw ScriptFault{kLimitExceeded, e.row, e.col};
    }

    // --- Procedures ------------------------------------------------------
    DeclType ParseType()
    {
        const Token& t = ExpectName("a type");
        // Long is the same as Integer here, and Single the same as Double.
        if (t.lower == "integer" || t.lower == "long")
            return DeclType::Integer;
        if (t.lower == "double" || t.lower == "single")
            return DeclType::Double;
        if (t.lower == "string")
            return DeclType::String;
        if (t.lower == "boolean")
            return DeclType::Boolean;
        if (t.lower == "variant")
            return DeclType::Variant;
        Fail("Unknown type: " + t.text, t);
    }

    // An optional "As type" clause.
    DeclType ParseAsType()
    {
        // Without the clause nothing is taken and the type is Variant.
        if (!Cur().IsName("as"))
            return DeclType::Variant;
        Take();
        return ParseType();
    }

    void ParseProc()
    {
        const Token& start = Take();
        auto proc = std::make_unique<Proc>();
        proc->isFunction = start.lower == "function";
        proc->row = start.row;
        proc->col = start.col;
        const Token& name = ExpectName("a procedure name");
        proc->name = name.text;
        proc->lower = name.lower;
        // The lower-case name is the key, so Foo and FOO clash. Subs and Functions share the one
        // index.
        if (program_->procIndex.count(proc->lower) != 0)
            Fail("Duplicate declaration: " + name.text, name);
        // The parentheses may be left out altogether; "()" also gives no parameters.
        if (Cur().IsOp("(")) {
            Take();
            if (!Cur().IsOp(")")) {
                for (;;) {
                    Param param;
                    // Only ByVal changes the flag. With ByRef, or with neither word, the default
                    // of Param stands.
                    if (Cur().IsName("byval")) {
                        Take();
                        param.byRef = false;
                    } else if (Cur().IsName("byref")) {
                        Take();
                    }
                    const Token& p = ExpectName("a parameter name");
                    param.name = p.text;
                    param.lower = p.lower;
                    param.row = p.row;
                    param.col = p.col;
                    for (const Param& other : proc->params)
                        if (other.lower == param.lower)
                            Fail("Duplicate declaration: " + p.text, p);
                    if (Cur().IsOp("(")) { // an array parameter: a(), as a Variant
                        Take();
                        ExpectOp(")");
                    }
                    param.type = ParseAsType();
                    proc->params.push_back(std::move(param));
                    if (!Cur().IsOp(","))
                        break;
                    Take();
                }
            }
            ExpectOp(")");
        }
        // For a Sub an "As" clause is not read here, so EndOfStatement refuses it.
        if (proc->isFunction)
            proc->returnType = ParseAsType();
        EndOfStatement();
        // The index is entered before the body is parsed and the procedure is appended only
        // afterwards. The number still fits because no procedure can be parsed inside a body: the
        // first gets 0, the next 1. Keep both steps in this method.
        program_->procIndex[proc->lower] = static_cast<int>(program_->procs.size());
        Enclosing inside;
        inside.proc = proc.get();
        const char* closing = proc->isFunction ? "function" : "sub";
        // Both words must match, since "End If" and "End Select" begin with End as well.
        ParseBlockUntil(proc->body, inside, [&] { return Cur().IsName("end") && Peek(1).IsName(closing); });
        // The block stops only at its closing words or at the end of the script. In the second
        // case the fault points at the start of the procedure, where the unclosed part begins.
        if (Cur().kind == Tok::End)
            Fail(std::string("Syntax error: 'End ") + (proc->isFunction ? "Function" : "Sub") + "' missing",
                 start);
        Take();
        Take();
        EndOfStatement();
        program_->procs.push_back(std::move(proc));
    }

    // --- Statements ------------------------------------------------------
    // Statements until `done` holds at the start of one (not taken) or the
    // script ends.
    template <class Done> void ParseBlockUntil(Block& block, const Enclosing& inside, Done done)
    {
        SkipEnds();
        // The end of the script stops the loop whatever `done` says, so each caller must check
        // afterwards which of the two it met.
        while (Cur().kind != Tok::End && !done()) {
            ParseStatement(block, inside);
            SkipEnds();
        }
    }

    void ParseStatement(Block& block, const Enclosing& inside)
    {
        const Token& t = Cur();
        if (t.kind != Tok::Name)
            Expected("a statement");
        const std::string& w = t.lower;
        if (w == "if") {
            block.push_back(ParseIf(inside));
        } else if (w == "select") {
            block.push_back(ParseSelect(inside));
        } else if (w == "for") {
            block.push_back(ParseFor(inside));
        } else if (w == "do") {
            block.push_back(ParseDo(inside));
        } else if (w == "while") {
            block.push_back(ParseWhile(inside));
        } else if (w == "sub" || w == "function") {
            // Run has already taken the procedures of the top level, so one seen here stands
            // inside something else.
            Fail("Syntax error: a procedure cannot stand inside another statement or procedure", t);
        } else if (w == "option") {
            Fail("Syntax error: Option Explicit belongs at the top of the script", t);
        } else {
            // Stray closing words such as Next, Loop or End land here too and are refused by
            // ParseSimple as keywords.
            block.push_back(ParseSimple(inside));
            EndOfStatement();
        }
    }

    // A statement that fits on a line (and in a one-line If).
    StmtPtr ParseSimple(const Enclosing& inside)
    {
        const Token& t = Cur();
        if (t.kind != Tok::Name)
            Expected("a statement");
        const std::string& w = t.lower;
        if (w == "dim")
            return ParseDim(inside);
        if (w == "redim")
            return ParseReDim();
        if (w == "const")
            return ParseConst(inside);
        if (w == "exit")
            return ParseExit(inside);
        if (w == "call") {
            Take();
            auto stmt = At<CallStmt>(t);
            // Arguments after Call need parentheses: in "Call f a" the name is read alone and the
            // check for the statement end then fails on a.
            stmt->call = ParseNameWithParens(ExpectName("a procedure name"));
            return stmt;
        }
        // Reached only from a one-line If, as ParseStatement handles If before it comes here.
        if (w == "if") {
            return ParseIf(inside);
        }
        // Refuses For, Do, While and Select inside a one-line If, as well as closing words without
        // an opening.
        if (Keywords().count(w) != 0)
            Expected("a statement");
        return ParseAssignOrCall();
    }

    std::unique_ptr<NameExpr> NewName(const Token& t)
    {
        auto name = At<NameExpr>(t);
        name->name = t.text;
        name->lower = t.lower;
        return name;
    }

    // The same node serves a plain variable, an element like a(1) and a call like f(1); the parser
    // does not tell them apart.
    std::unique_ptr<NameExpr> ParseNameWithParens(const Token& t)
    {
        auto name = NewName(t);
        if (Cur().IsOp("("))
            ParseParenArgs(*name);
        return name;
    }

    void ParseParenArgs(NameExpr& name)
    {
        const Token& open = Take();
        // This level adds to the one that ParseExpr opens for each argument. In the expression
        // f(g(1)) the parse of 1 runs at five levels: one for the whole, then two for each pair of
        // parentheses.
        Nest nest(*this, open);
        // Set for empty parentheses as well, so f() can be told from f.
        name.hasParens = true;
        if (!Cur().IsOp(")")) {
            for (;;) {
                name.args.push_back(ParseExpr());
                if (!Cur().IsOp(","))
                    break;
                Take();
            }
        }
        ExpectOp(")");
        SetHeight(name);
    }

    void SetHeight(NameExpr& name)
    {
        // One more than the highest argument; f() without arguments has height 1.
        int height = 0;
        for (const ExprPtr& arg : name.args)
            height = std::max(height, arg->height);
        name.height = height + 1;
        CheckHeight(name);
    }

    // In "If a Then f Else g" the word Else ends the call to f, which then has no arguments.
    bool AtCallEnd() const { return AtStatementEnd() || Cur().IsName("else"); }

    StmtPtr ParseAssignOrCall()
    {
        const Token& t = Take();
        // Kept so the arguments can be read a second time if the parenthesis turns out to belong
        // to an expression.
        const size_t afterName = pos_;
        auto name = NewName(t);
        // Only the first "=" assigns. In "a = b = c" ParseExpr reads the rest as a comparison of b
        // and c.
        if (Cur().IsOp("=")) {
            Take();
            auto stmt = At<AssignStmt>(t);
            stmt->target = std::move(name);
            stmt->value = ParseExpr();
            return stmt;
        }
        if (Cur().IsOp("(")) {
            ParseParenArgs(*name);
            // What follows the closing parenthesis decides: "a(1) = 2" assigns to an element,
            // "f(1)" is a call, and anything else means the parenthesis was part of the first
            // argument.
            if (Cur().IsOp("=")) {
                Take();
                auto stmt = At<AssignStmt>(t);
                stmt->target = std::move(name);
                stmt->value = ParseExpr();
                return stmt;
            }
            if (AtCallEnd()) {
                auto stmt = At<CallStmt>(t);
                stmt->call = std::move(name);
                return stmt;
            }
            // "f (a) + 1, b": the parenthesis opened the first argument.
            pos_ = afterName;
            // A fresh node drops the arguments and the hasParens mark of the first try. "f (a) +
            // 1, b" then gets two arguments, (a) + 1 and b. The text is read at most twice, as no
            // statement can stand inside an expression.
            name = NewName(t);
        }
        auto stmt = At<CallStmt>(t);
        if (!AtCallEnd()) {
            for (;;) {
                name->args.push_back(ParseExpr());
                if (!Cur().IsOp(","))
                    break;
                Take();
            }
            SetHeight(*name);
        }
        stmt->call = std::move(name);
        return stmt;
    }

    StmtPtr ParseDim(const Enclosing& inside)
    {
        const Token& start = Take();
        auto stmt = At<DimStmt>(start);
        // Depends on the procedure alone: a Dim inside an If or a loop of the main script is still
        // module level.
        stmt->moduleLevel = inside.proc == nullptr;
        for (;;) {
            DimStmt::Item item;
            item.variable = NewName(ExpectName("a variable name"));
            if (Cur().IsOp("(")) {
                const Token& open = Take();
                Nest nest(*this, open);
                // "Dim a()" sets the mark and leaves the bound null, "Dim a(5)" sets both, and
                // "Dim a" neither. A second bound is refused by the check for ")".
                item.variable->hasParens = true;
                if (!Cur().IsOp(")"))
                    item.bound = ParseExpr();
                ExpectOp(")");
            }
            // The clause belongs to its own item: in "Dim a, b As Integer" a is a Variant.
            item.type = ParseAsType();
            stmt->items.push_back(std::move(item));
            if (!Cur().IsOp(","))
                break;
            Take();
        }
        return stmt;
    }

    StmtPtr ParseReDim()
    {
        const Token& start = Take();
        auto stmt = At<ReDimStmt>(start);
        if (Cur().IsName("preserve")) {
            Take();
            stmt->preserve = true;
        }
        stmt->variable = NewName(ExpectName("a variable name"));
        const Token& open = Cur();
        // Unlike in Dim, the parentheses and the bound are required, and one statement resizes one
        // variable.
        ExpectOp("(");
        Nest nest(*this, open);
        stmt->bound = ParseExpr();
        ExpectOp(")");
        stmt->type = ParseAsType();
        return stmt;
    }

    StmtPtr ParseConst(const Enclosing&)
    {
        const Token& start = Take();
        // One statement per constant keeps the resolver's order simple.
        auto stmt = At<ConstStmt>(start);
        const Token& name = ExpectName("a constant name");
        stmt->lower = name.lower;
        // Replaces the place of the word Const, so later faults point at the constant itself.
        stmt->row = name.row;
        stmt->col = name.col;
        // The type must be a known one, but the statement does not keep it.
        ParseAsType();
        ExpectOp("=");
        stmt->value = ParseExpr();
        // Caught here for a clearer message than the general one about the end of the statement.
        if (Cur().IsOp(","))
            Fail("Syntax error: one constant per Const statement", Cur());
        return stmt;
    }

    StmtPtr ParseExit(const Enclosing& inside)
    {
        const Token& start = Take();
        auto stmt = At<ExitStmt>(start);
        const Token& what = Cur();
        if (what.IsName("for")) {
            // The count covers all enclosing For loops, not just the innermost loop, so Exit For
            // is accepted in a Do loop that stands inside a For.
            if (inside.forLoops == 0)
                Fail("Exit For outside a For loop", start);
            stmt->flow = Flow::ExitFor;
        } else if (what.IsName("do")) {
            if (inside.doLoops == 0)
                Fail("Exit Do outside a Do loop", start);
            stmt->flow = Flow::ExitDo;
        } else if (what.IsName("sub")) {
            // Exit must name the kind of procedure it stands in, yet both kinds end up as the same
            // ExitProc.
            if (inside.proc == nullptr || inside.proc->isFunction)
                Fail("Exit Sub outside a Sub", start);
            stmt->flow = Flow::ExitProc;
        } else if (what.IsName("function")) {
            if (inside.proc == nullptr || !inside.proc->isFunction)
                Fail("Exit Function outside a Function", start);
            stmt->flow = Flow::ExitProc;
        } else {
            Expected("For, Do, Sub or Function");
        }
        Take();
        return stmt;
    }

    StmtPtr ParseIf(const Enclosing& inside)
    {
        const Token& start = Take();
        Nest nest(*this, start);
        auto stmt = At<IfStmt>(start);
        IfStmt::Branch first;
        first.condition = ParseExpr();
        Expect("then");
        // A statement end after Then means the block form, and ":" counts as one. A comment after
        // Then does not matter, since the lexer has dropped it. Anything else starts the one-line
        // form.
        if (!AtStatementEnd()) {
            ParseOneLineIf(*stmt, std::move(first), inside);
            return stmt;
        }
        // Tested only at the start of a statement. End must be followed by If, so the end of
        // another construct is not mistaken for the end of this branch.
        auto endsBranch = [&] {
            return Cur().IsName("elseif") || Cur().IsName("else") ||
                   (Cur().IsName("end") && Peek(1).IsName("if"));
        };
        ParseBlockUntil(first.body, inside, endsBranch);
        stmt->branches.push_back(std::move(first));
        while (Cur().IsName("elseif")) {
            Take();
            IfStmt::Branch branch;
            branch.condition = ParseExpr();
            Expect("then");
            EndOfStatement();
            ParseBlockUntil(branch.body, inside, endsBranch);
            stmt->branches.push_back(std::move(branch));
        }
        if (Cur().IsName("else")) {
            Take();
            EndOfStatement();
            ParseBlockUntil(stmt->elseBody, inside, endsBranch);
            // The Else body also stops at these words, and this is where a branch after Else is
            // refused.
            if (Cur().IsName("elseif") || Cur().IsName("else"))
                Expected("'End If'");
        }
        // The loops above have used up ElseIf and Else, so failing here means that the script
        // ended; the fault points at the If.
        if (!(Cur().IsName("end") && Peek(1).IsName("if")))
            Fail("Syntax error: 'End If' missing", start);
        Take();
        Take();
        return stmt;
    }

    // If c Then s [: s] [Else s [: s]], ending at the line's end.
    void ParseOneLineIf(IfStmt& stmt, IfStmt::Branch first, const Enclosing& inside)
    {
        // Reads statements joined by ":". In "If c Then a : b : Else d" the first ":" leads on to
        // b, while the second is taken and ends the list so the caller sees Else. A line end has
        // the text "\n" and stops the list untaken; the lexer gives that text to a ":" right
        // before a line end too.
        auto parseLine = [&](Block& body) {
            for (;;) {
                // A nested If reads its own Else first: in "If a Then If b Then x Else y" the Else
                // belongs to the inner If.
                body.push_back(ParseSimple(inside));
                if (Cur().kind == Tok::EndOfStmt && Cur().text == ":" && !Peek(1).IsName("else") &&
                    Peek(1).kind != Tok::End) {
                    Take();
                    continue;
                }
                if (Cur().kind == Tok::EndOfStmt && Cur().text == ":" && Peek(1).IsName("else"))
                    Take();
                break;
            }
        };
        parseLine(first.body);
        stmt.branches.push_back(std::move(first));
        if (Cur().IsName("else")) {
            Take();
            parseLine(stmt.elseBody);
        }
        if (!AtStatementEnd())
            Expected("the end of the line");
    }

    StmtPtr ParseSelect(const Enclosing& inside)
    {
        const Token& start = Take();
        Nest nest(*this, start);
        Expect("case");
        auto stmt = At<SelectStmt>(start);
        stmt->subject = ParseExpr();
        EndOfStatement();
        // Blank lines may stand between the subject and the first Case. A Select without any Case
        // is accepted.
        SkipEnds();
        auto endsCase = [&] {
            return Cur().IsName("case") || (Cur().IsName("end") && Peek(1).IsName("select"));
        };
        while (Cur().IsName("case")) {
            Take();
            if (Cur().IsName("else")) {
                Take();
                stmt->hasElse = true;
                ParseBlockUntil(stmt->elseBody, inside, endsCase);
                // The Else body stops at a further Case, which is then refused, so elseBody holds
                // the last clause.
                if (Cur().IsName("case"))
                    Fail("Syntax error: Case Else must be the last Case", Cur());
                break;
            }
            SelectStmt::Case clause;
            for (;;) {
                // One body may have several tests: "Case 1, 3 To 5, Is > 9" gives three.
                clause.tests.push_back(ParseCaseTest());
                if (!Cur().IsOp(","))
                    break;
                Take();
            }
            ParseBlockUntil(clause.body, inside, endsCase);
            stmt->cases.push_back(std::move(clause));
        }
        // Also catches a statement that stands before the first Case, because the loop above does
        // not start then.
        if (!(Cur().IsName("end") && Peek(1).IsName("select")))
            Fail("Syntax error: 'End Select' missing", start);
        Take();
        Take();
        return stmt;
    }

    static bool RelationalOp(const Token& t, BinOp* op)
    {
        // Whole token texts are compared, so "<" does not match "<=" and the order of the table is
        // free. The output is written only on a match.
        static const std::pair<const char*, BinOp> ops[] = {{"=", BinOp::Eq},  {"<>", BinOp::Ne},
                                                            {"<", BinOp::Lt},  {">", BinOp::Gt},
                                                            {"<=", BinOp::Le}, {">=", BinOp::Ge}};
        for (const auto& [text, value] : ops)
            if (t.IsOp(text)) {
                *op = value;
                return true;
            }
        return false;
    }

    SelectStmt::Test ParseCaseTest()
    {
        SelectStmt::Test test;
        // The word may be left out: "Case > 5" and "Case Is > 5" give the same test.
        if (Cur().IsName("is"))
            Take();
        if (RelationalOp(Cur(), &test.op)) {
            Take();
            test.kind = SelectStmt::Test::Kind::Is;
            test.a = ParseExpr();
            return test;
        }
        test.a = ParseExpr();
        // For "3 To 5" a holds 3 and b holds 5. ParseExpr stops before To because no expression
        // level takes that word.
        if (Cur().IsName("to")) {
            Take();
            test.kind = SelectStmt::Test::Kind::Range;
            test.b = ParseExpr();
        }
        return test;
    }

    StmtPtr ParseFor(const Enclosing& inside)
    {
        const Token& start = Take();
        Nest nest(*this, start);
        auto stmt = At<ForStmt>(start);
        // A plain name only; for an element such as a(1) the check for "=" fails.
        stmt->variable = NewName(ExpectName("a loop variable"));
        ExpectOp("=");
        stmt->from = ParseExpr();
        Expect("to");
        stmt->to = ParseExpr();
        // Without Step the expression stays null.
        if (Cur().IsName("step")) {
            Take();
            stmt->step = ParseExpr();
        }
        EndOfStatement();
        // A copy, so Exit For is allowed in this body but not in the statements after the loop.
        Enclosing body = inside;
        ++body.forLoops;
        ParseBlockUntil(stmt->body, body, [&] { return Cur().IsName("next"); });
        if (!Cur().IsName("next"))
            Fail("Syntax error: 'Next' missing", start);
        Take();
        // The name after Next is optional and compared without regard to case. A name on the
        // following line is not taken by mistake, because a statement end stands between.
        if (Cur().kind == Tok::Name) {
            const Token& name = Take();
            if (name.lower != stmt->variable->lower)
                Fail("Next " + name.text + " does not close For " + stmt->variable->name, name);
        }
        return stmt;
    }

    void ParseLoopCondition(DoStmt& stmt, bool atTop)
    {
        // Without either word the statement is left untouched and its condition stays null.
        if (Cur().IsName("while") || Cur().IsName("until")) {
            stmt.until = Take().lower == "until";
            stmt.atTop = atTop;
            stmt.condition = ParseExpr();
        }
    }

    StmtPtr ParseDo(const Enclosing& inside)
    {
        const Token& start = Take();
        Nest nest(*this, start);
        auto stmt = At<DoStmt>(start);
        ParseLoopCondition(*stmt, true);
        EndOfStatement();
        Enclosing body = inside;
        ++body.doLoops;
        ParseBlockUntil(stmt->body, body, [&] { return Cur().IsName("loop"); });
        if (!Cur().IsName("loop"))
            Fail("Syntax error: 'Loop' missing", start);
        Take();
        if (Cur().IsName("while") || Cur().IsName("until")) {
            // A condition read after Do rules out another after Loop; without this check the
            // second would replace the first.
            if (stmt->condition)
                Fail("Syntax error: a Do loop has one condition", Cur());
            ParseLoopCondition(*stmt, false);
        }
        return stmt;
    }

    StmtPtr ParseWhile(const Enclosing& inside)
    {
        const Token& start = Take();
        Nest nest(*this, start);
        // While shares the node of Do, with its condition at the top.
        auto stmt = At<DoStmt>(start);
        stmt->atTop = true;
        stmt->condition = ParseExpr();
        EndOfStatement();
        // Passes `inside` on unchanged, so a While alone does not make Exit Do valid.
        ParseBlockUntil(stmt->body, inside, [&] { return Cur().IsName("wend"); });
        if (!Cur().IsName("wend"))
            Fail("Syntax error: 'Wend' missing", start);
        Take();
        return stmt;
    }

    // --- Expressions -----------------------------------------------------
    ExprPtr Binary(BinOp op, const Token& at, ExprPtr lhs, ExprPtr rhs)
    {
        auto e = At<BinaryExpr>(at);
        e->op = op;
        // Must come before the moves below, which leave lhs and rhs null.
        e->height = std::max(lhs->height, rhs->height) + 1;
        e->lhs = std::move(lhs);
        e->rhs = std::move(rhs);
        CheckHeight(*e);
        return e;
    }

    ExprPtr Unary(UnOp op, const Token& at, ExprPtr operand)
    {
        auto e = At<UnaryExpr>(at);
        e->op = op;
        e->height = operand->height + 1;
        e->operand = std::move(operand);
        CheckHeight(*e);
        return e;
    }

    ExprPtr ParseExpr()
    {
        // Counts one level for each nested expression, such as an argument inside an argument. The
        // operand levels below call each other directly and are covered by this one count.
        Nest nest(*this, Cur());
        return ParseXor();
    }

    // One left-associative level: operands of `next` joined by the words
    // or operators of `ops`.
    template <class Next>
    ExprPtr LeftAssoc(Next next, std::initializer_list<std::pair<const char*, BinOp>> ops)
    {
        // Builds the tree from the left: for 10 - 4 - 3 lhs is first 10, then 10 - 4, then (10 -
        // 4) - 3, which is 3. Reading the right side with `next` leaves a further operator of this
        // level to the loop.
        ExprPtr lhs = (this->*next)();
        for (;;) {
            const Token& t = Cur();
            const std::pair<const char*, BinOp>* match = nullptr;
            // The kind is compared too, so a string literal "and" is not taken for the operator.
            for (const auto& op : ops)
                if ((t.kind == Tok::Op && t.text == op.first) || (t.kind == Tok::Name && t.lower == op.first))
                    match = &op;
            if (match == nullptr)
                return lhs;
            Take();
            lhs = Binary(match->second, t, std::move(lhs), (this->*next)());
        }
    }

    // The loosest level; each method below binds tighter than the one before. So "a Or b And c" is
    // a Or (b And c).
    ExprPtr ParseXor() { return LeftAssoc(&Parser::ParseOr, {{"xor", BinOp::Xor}}); }
    ExprPtr ParseOr() { return LeftAssoc(&Parser::ParseAnd, {{"or", BinOp::Or}}); }
    ExprPtr ParseAnd() { return LeftAssoc(&Parser::ParseNot, {{"and", BinOp::And}}); }
    ExprPtr ParseNot()
    {
        // Not stands looser than the comparisons: "Not a = b" is Not (a = b). It calls itself for
        // "Not Not a", hence its own Nest.
        if (Cur().IsName("not")) {
            const Token& t = Take();
            Nest nest(*this, t);
            return Unary(UnOp::Not, t, ParseNot());
        }
        return ParseCompare();
    }
    ExprPtr ParseCompare()
    {
        // Comparisons chain from the left as well: "a < b = c" compares the result of a < b with
        // c.
        return LeftAssoc(&Parser::ParseConcat, {{"=", BinOp::Eq},
                                                {"<>", BinOp::Ne},
                                                {"<", BinOp::Lt},
                                                {">", BinOp::Gt},
                                                {"<=", BinOp::Le},
                                                {">=", BinOp::Ge}});
    }
    // Looser than + and -, so "n" & 1 + 2 gives n3.
    ExprPtr ParseConcat() { return LeftAssoc(&Parser::ParseAdd, {{"&", BinOp::Concat}}); }
    ExprPtr ParseAdd() { return LeftAssoc(&Parser::ParseMod, {{"+", BinOp::Add}, {"-", BinOp::Sub}}); }
    ExprPtr ParseMod() { return LeftAssoc(&Parser::ParseIntDiv, {{"mod", BinOp::Mod}}); }
    ExprPtr ParseIntDiv() { return LeftAssoc(&Parser::ParseMul, {{"\\", BinOp::IntDiv}}); }
    ExprPtr ParseMul() { return LeftAssoc(&Parser::ParseUnary, {{"*", BinOp::Mul}, {"/", BinOp::Div}}); }
    // A sign before what `operand` parses (another sign or the operand).
    ExprPtr ParseSigned(ExprPtr (Parser::*operand)(), ExprPtr (Parser::*self)())
    {
        if (!Cur().IsOp("-") && !Cur().IsOp("+"))
            return (this->*operand)();
        const Token& t = Take();
        // Signs recurse through `self` without passing ParseExpr, so a long run of them must be
        // counted here.
        Nest nest(*this, t);
        return Unary(t.text == "-" ? UnOp::Negate : UnOp::Plus, t, (this->*self)());
    }
    // The sign is applied after the power: -2 ^ 2 is -(2 ^ 2), or -4.
    ExprPtr ParseUnary() { return ParseSigned(&Parser::ParsePower, &Parser::ParseUnary); }
    ExprPtr ParsePower()
    {
        ExprPtr lhs = ParsePrimary();
        // Joins from the left: 2 ^ 3 ^ 2 is 8 ^ 2, or 64. The right operand is read as a primary,
        // which leaves the next ^ to this loop.
        while (Cur().IsOp("^")) {
            const Token& t = Take();
            lhs = Binary(BinOp::Pow, t, std::move(lhs), ParsePowerOperand());
        }
        return lhs;
    }
    // The right side of ^ may carry its own sign: 2 ^ -1.
    ExprPtr ParsePowerOperand() { return ParseSigned(&Parser::ParsePrimary, &Parser::ParsePowerOperand); }

    ExprPtr Literal(const Token& t, Value value)
    {
        auto e = At<LiteralExpr>(t);
        e->value = std::move(value);
        return e;
    }

    ExprPtr ParsePrimary()
    {
        const Token& t = Cur();
        switch (t.kind) {
        case Tok::Number:
            Take();
            // The lexer sets the integer flag only up to 2147483647, so the cast fits. The sign is
            // not part of a literal: -2147483648 is a negated Double, because 2147483648 is over
            // that limit.
            return Literal(t, t.integer ? Value::Integer(static_cast<int32_t>(t.number))
                                        : Value::Double(t.number));
        case Tok::String:
            Take();
            return Literal(t, Value::String(t.text));
        case Tok::Op:
            if (t.IsOp("(")) {
                Take();
                Nest nest(*this, t);
                // Calls ParseXor and not ParseExpr, as the Nest above has already counted this
                // level. The parentheses leave no node, so (a) gives the same tree as a.
                ExprPtr inner = ParseXor();
                ExpectOp(")");
                return inner;
            }
            break;
        case Tok::Name:
            if (t.lower == "true" || t.lower == "false") {
                Take();
                return Literal(t, Value::Boolean(t.lower == "true"));
            }
            if (t.lower == "empty") {
                Take();
                return Literal(t, Value());
            }
            // A keyword in the place of a value falls through to the fault at the end.
            if (Keywords().count(t.lower) == 0) {
                Take();
                return ParseNameWithParens(t);
            }
            break;
        default:
            break;
        }
        Expected("a value");
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int nesting_;
    int maxHeight_;
    // The number of Nest objects open now.
    int depth_ = 0;
    Program* program_ = nullptr;
};

} // namespace

std::unique_ptr<Program> Parse(std::string_view source, int nesting)
{
    // The lexer runs to the end first, so a bad character on the last line is reported before a
    // syntax error on the first. Parser and tokens are gone after this; the Program owns its
    // nodes.
    return Parser(Tokenize(source), nesting).Run();
}

} // namespace qm::basic
