/*
 * Tests the Basic engine through its public interface. A fixture owns an engine with fake
 * registered functions, and a script reports what it computed by calling Out, whose lines are
 * joined and compared with an expected text. Two tables drive the dialect tests: scripts that must
 * run, and scripts that must fail with a given message, row and column. The single tests after
 * them cover state kept between runs, nested runs, halts, budgets and engines side by side.
 * Functions are registered before Compile, because a script must be compiled again to call a new
 * one.
 */
#include "base/basic/Basic.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qm::basic::CallContext;
using qm::basic::Engine;
using qm::basic::Limits;
using qm::basic::ResultKind;

// An engine with a set of fake functions of every result kind; "Out" logs
// its argument's text, so a script shows what it computed.
class BasicScript {
  public:
    // The logging handlers keep a pointer to this object. It stays valid because the engine member
    // can't be copied or moved, and so neither can the fixture.
    explicit BasicScript(Limits limits = SmallLimits()) : engine(std::move(limits))
    {
        Define("Out", 1, ResultKind::None, [this](CallContext& c) { log.push_back(c.ArgText(0)); });
        Define("OpenLong", 2, ResultKind::None, [this](CallContext& c) {
            log.push_back("OpenLong " + std::to_string(c.ArgInt(0)) + "," + std::to_string(c.ArgInt(1)));
        });
        // Only one pair of arguments gets the real-looking price. Anything else gives a large
        // negative number, so an argument that arrives wrong makes a test such as "> 20000" false.
        Define("GetProductPrice", 2, ResultKind::Float, [](CallContext& c) {
            c.SetFloat(c.ArgText(0) == "HSIZ4" && c.ArgText(1) == "L1" ? 20001.5 : -999999999.0);
        });
        Define("Twice", 1, ResultKind::Integer, [](CallContext& c) { c.SetInt(2 * c.ArgInt(0)); });
        Define("Half", 1, ResultKind::Float, [](CallContext& c) { c.SetFloat(c.ArgFloat(0) / 2); });
        Define("Greeting", 0, ResultKind::String, [](CallContext& c) { c.SetText("hello"); });
        // The char widens to an integer here: "B" gives 66, and an empty text gives 0.
        Define("CharCode", 1, ResultKind::Integer, [](CallContext& c) { c.SetInt(c.ArgChar(0)); });
        Define("Flag", 1, ResultKind::Integer, [](CallContext& c) { c.SetInt(c.ArgBool(0) ? 1 : 0); });
        // Sets a float on a function registered as Integer, so the engine has to convert the
        // result: 2.5 becomes 3.
        Define("Rounded", 0, ResultKind::Integer, [](CallContext& c) { c.SetFloat(2.5); });
        // Sets no result at all; the script must then see Empty, which joins as no text and adds
        // as 0.
        Define("NoResult", 0, ResultKind::Integer, [](CallContext&) {});
        // Throws a C++ exception, which must come out of the run as a script error that starts
        // with the function's name.
        Define("Broken", 0, ResultKind::None, [](CallContext&) { throw std::runtime_error("disk on fire"); });
    }

    // Low enough that the runaway scripts in the error table end quickly. Limits not set here keep
    // their defaults, such as the wall time of 2000 ms.
    static Limits SmallLimits()
    {
        Limits limits;
        limits.statements = 20'000;
        limits.callDepth = 50;
        limits.stringBytes = 4096;
        limits.arrayElements = 1000;
        limits.nesting = 64;
        return limits;
    }

    // The assertion sits in a void method because a fatal gtest assertion returns from its
    // function, which a constructor doesn't allow. A failure leaves only this method; the test
    // itself goes on.
    void Define(const char* name, int args, ResultKind kind, qm::basic::Handler handler)
    {
        ASSERT_TRUE(engine.DefineFunction(name, args, kind, std::move(handler)));
    }

    // Resets the module variables through the engine but leaves the log alone, so a test that
    // compares the log again after another run clears it first.
    bool Compile(const std::string& source)
    {
        engine.SetSource(source);
        return engine.Compile();
    }

    // The separator is added once there is text before it. Lines "8" and "" therefore give "8|",
    // which is how ArraysAndReDim shows that an element is Empty after a plain ReDim.
    std::string Log() const
    {
        std::string joined;
        for (const std::string& line : log)
            joined += (joined.empty() ? "" : "|") + line;
        return joined;
    }

    Engine engine;
    std::vector<std::string> log;
};

struct ScriptCase {
    const char* name;
    const char* source;
    const char* output; // what Out logged, joined by "|"
};

class BasicScriptTable : public ::testing::TestWithParam<ScriptCase> {};

// Compiling and running are asserted before the log is compared, so a broken script reports the
// engine's message and place instead of a puzzling difference in output.
TEST_P(BasicScriptTable, RunsAndLogs)
{
    const ScriptCase& c = GetParam();
    BasicScript script;
    ASSERT_TRUE(script.Compile(c.source))
        << script.engine.LastError().message << " at " << script.engine.LastError().row << ","
        << script.engine.LastError().col;
    ASSERT_TRUE(script.engine.ExecuteMain())
        << script.engine.LastError().message << " at " << script.engine.LastError().row << ","
        << script.engine.LastError().col;
    EXPECT_EQ(script.Log(), c.output);
}

const ScriptCase kScripts[] = {
    // Operators and their order.
    {"Precedence", "Out 1 + 2 * 3 ^ 2\nOut -2 ^ 2\nOut 2 ^ -1\nOut (1 + 2) * 3", "19|-4|0.5|9"},
    {"IntegerDivisionAndMod", "Out 7 \\ 2\nOut 7 Mod 3\nOut -7 Mod 3\nOut 7.6 \\ 2", "3|1|-1|4"},
    {"DivisionIsFloating", "Out 1 / 4\nOut 6 / 3", "0.25|2"},
    {"IntegerOverflowBecomesDouble", "Out 2147483647 + 1\nOut -2147483647 - 2", "2147483648|-2147483649"},
    {"ConcatenationMakesText", "Out \"a\" & 1 & True & Empty", "a1True"},
    {"PlusAddsNumbersAndJoinsTexts", "Out \"1\" + 2\nOut \"a\" + \"b\"\nOut Empty + 1", "3|ab|1"},
    {"Comparisons", "Out 1 < 2\nOut \"a\" < \"b\"\nOut 1 = \"1\"\nOut 3 <> 3\nOut 2 >= 2",
     "True|True|True|False|True"},
    {"LogicOnBooleansBitsOnNumbers",
     "Out True And False\nOut 6 And 3\nOut Not 0\nOut True Xor True\nOut 1 Or 4", "False|2|-1|False|5"},
    // Lexical rules.
    {"KeywordsAndNamesIgnoreCase", "DIM Total\ntotal = 2\nIF TOTAL = 2 THEN oUT TotaL", "2"},
    {"CommentsContinuationsSeparators", "' a comment\nRem another\nOut 1 + _\n   2 ' trailing\nOut 4: Out 5",
     "3|4|5"},
    {"StringQuotesAndNumberForms", "Out \"say \"\"hi\"\"\"\nOut .5 + 1e1\nOut 1.5E-1",
     "say \"hi\"|10.5|0.15"},
    // Statements.
    {"BlockIf",
     "x = 5\nIf x > 9 Then\nOut \"big\"\nElseIf x > 3 Then\nOut \"mid\"\nElse\nOut \"small\"\nEnd If", "mid"},
    {"OneLineIf",
     "x = 1\nIf x = 1 Then Out \"a\": Out \"b\" Else Out \"c\"\nIf x = 2 Then Out \"d\" Else Out \"e\"",
     "a|b|e"},
    {"SelectCase",
     "For i = 1 To 5\nSelect Case i\nCase 1, 2\nOut \"low\"\nCase 3 To 4\nOut \"mid\"\nCase Is > 4\nOut "
     "\"high\"\n"
     "End Select\nNext",
     "low|low|mid|mid|high"},
    {"SelectCaseElse", "Select Case \"x\"\nCase \"a\": Out 1\nCase Else: Out 2\nEnd Select", "2"},
    {"ForStepsBothWays", "For i = 1 To 5 Step 2: Out i: Next i\nFor j = 3 To 1 Step -1: Out j: Next\nOut i",
     "1|3|5|3|2|1|7"},
    {"ForNotEntered", "For i = 5 To 1\nOut i\nNext\nOut \"done\"", "done"},
    {"ExitLeavesTheInnerLoop",
     "For i = 1 To 3\nDo\nIf i = 2 Then Exit Do\nOut i: Exit For\nLoop\nNext\nOut \"after\"", "1|after"},
    {"DoLoopsAndWhile",
     "n = 0\nDo While n < 2: n = n + 1: Loop\nDo: n = n + 1: Loop Until n >= 5\nWhile n < 7\nn = n + "
     "1\nWend\nOut n",
     "7"},
    // Procedures.
    {"FunctionsReturnThroughTheirName",
     "Function Fact(n)\nIf n <= 1 Then\nFact = 1\nElse\nFact = n * Fact(n - 1)\nEnd If\nEnd Function\nOut "
     "Fact(10)",
     "3628800"},
    {"ByRefAndByVal",
     "Sub Bump(ByRef a, ByVal b)\na = a + 1\nb = b + 1\nEnd Sub\nx = 1: y = 1\nBump x, y\nCall Bump(x, "
     "y)\nOut x & y",
     "31"},
    {"ExitSubAndFunction",
     "Sub S\nOut 1\nExit Sub\nOut 2\nEnd Sub\nFunction F()\nF = 3\nExit Function\nF = 4\nEnd "
     "Function\nS\nOut F()",
     "1|3"},
    {"LocalsAreTheirOwn", "x = 1\nSub S\nDim x\nx = 5\nEnd Sub\nS\nOut x", "1"},
    {"ModuleVariablesReachProcedures",
     "Dim total\nSub Add(n)\ntotal = total + n\nEnd Sub\nAdd 2: Add 3\nOut total", "5"},
    // Declarations.
    {"TypedVariablesConvert",
     "Dim i As Integer, s As String, d As Double, b As Boolean\ni = 2.5: s = 5: d = \"1.25\": b = 1\nOut i & "
     "s & d & b",
     "351.25True"},
    {"ArraysAndReDim",
     "Dim a(2)\na(0) = 1: a(2) = 3\nReDim Preserve a(3)\na(3) = 4\nOut a(0) + a(2) + a(3)\nReDim a(1)\nOut "
     "a(0)",
     "8|"},
    {"ArrayAssignmentCopies", "Dim a(1)\na(0) = 1\nb = a\nb(0) = 9\nOut a(0) & b(0)", "19"},
    {"Constants", "Const k = 2 * 3\nConst name = \"q\" & k\nOut k\nOut name", "6|q6"},
    // Built-ins.
    {"NumberBuiltins",
     "Out Abs(-3)\nOut Int(-2.5)\nOut Fix(-2.5)\nOut Round(2.5)\nOut Round(-2.5)\nOut Round(1.2345, 2)\n"
     "Out Sqr(16)\nOut Sgn(-4)\nOut Round(Log(Exp(2)), 6)\nOut Round(Atn(1) * 4, 5)",
     "3|-3|-2|3|-3|1.23|4|-1|2|3.14159"},
    {"TextBuiltins",
     "s = \"  Hang Seng  \"\nOut Len(s)\nOut \"[\" & Trim(s) & \"]\"\nOut Left(Trim(s), 4) & Right(Trim(s), "
     "4)\n"
     "Out Mid(\"abcdef\", 2, 3) & Mid(\"abcdef\", 5)\nOut InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", "
     "\"c\")\n"
     "Out UCase(\"ab\") & LCase(\"CD\")\nOut Chr(65) & Asc(\"a\")",
     "13|[Hang Seng]|HangSeng|bcdef|36|ABcd|A97"},
    {"Conversions",
     "Out CStr(1.5) & \"/\" & Str(7) & \"/\" & Val(\" 12.5abc\")\nOut CInt(\"2.5\") + CLng(1.5)\nOut "
     "CDbl(\"3\") / 2\n"
     "Out CBool(\"True\") And IsNumeric(\"1e3\")\nOut IsNumeric(\"1,000\")",
     "1.5/ 7/12.5|5|1.5|True|False"},
    {"FormatPictures",
     "Out Format(1234.5, \"#,##0.00\")\nOut Format(3.14159, \"0.00\")\nOut Format(2.5, \"0\")\nOut "
     "Format(-0.004, \"0.00\")",
     "1,234.50|3.14|3|0.00"},
    {"DateParts",
     "d = 45658.75\nOut Year(d) & \"-\" & Month(d) & \"-\" & Day(d)\nOut Hour(d) & \":\" & Minute(d) & \":\" "
     "& Second(d)\n"
     "Out Weekday(d) & Weekday(0)",
     "2025-1-1|18:0:0|47"},
    // Registered functions.
    {"RegisteredCallWithoutParentheses", "If GetProductPrice(\"HSIZ4\", \"L1\") > 20000 Then OpenLong 0, 2",
     "OpenLong 0,2"},
    {"ArgumentsConvertToTheKindAsked",
     "Out CharCode(\"B\") & \",\" & CharCode(\"\") & \",\" & CharCode(66)\n"
     "Out Flag(2) & Flag(0) & Flag(True) & Flag(\"False\")\nOut Twice(\"21\") & \",\" & Half(5) & \",\" & "
     "Greeting",
     "66,0,66|1010|42,2.5,hello"},
    {"ResultConvertsToTheRegisteredKind", "Out Rounded()", "3"},
    {"NoResultIsEmpty", "Out NoResult() & \"x\"\nOut NoResult + 1", "x|1"},
    {"ParenthesisedFirstArgument", "OpenLong (1) + 1, 3", "OpenLong 2,3"},
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialect, BasicScriptTable, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Errors ------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    const char* source;
    bool compiles; // false: a compile error, true: a run-time error
    const char* message;
    // The place the engine must report, counted from 1. For DivisionByZero, row 2 and column 7 are
    // the slash in "Out 1 / x", not the start of the statement.
    int row;
    int col;
};

class BasicErrorTable : public ::testing::TestWithParam<ErrorCase> {};

// Each bad script gives its error at its place and leaves the engine usable.
TEST_P(BasicErrorTable, ReportsThePlaceAndRecovers)
{
    const ErrorCase& c = GetParam();
    BasicScript script;
    const bool compiled = script.Compile(c.source);
    // Fatal, because the rest depends on it: the error read below comes from Compile when that
    // failed, and otherwise from the run.
    ASSERT_EQ(compiled, c.compiles) << script.engine.LastError().message;
    if (compiled) {
        EXPECT_FALSE(script.engine.ExecuteMain());
    }
    EXPECT_EQ(script.engine.LastError().message, c.message);
    EXPECT_EQ(script.engine.LastError().row, c.row);
    EXPECT_EQ(script.engine.LastError().col, c.col);

    // A script may log before it fails, as HandlerThrows does with its "Out 1". The same engine
    // must then compile and run a good script without any reset.
    script.log.clear();
    ASSERT_TRUE(script.Compile("Out Twice(2)"));
    ASSERT_TRUE(script.engine.ExecuteMain());
    EXPECT_EQ(script.Log(), "4");
}

// A depth of 2 gives "Out ((1))".
std::string NestedParentheses(int depth)
{
    return "Out " + std::string(static_cast<size_t>(depth), '(') + "1" +
           std::string(static_cast<size_t>(depth), ')');
}
// The error table stores a pointer into this string, so it must be defined above the table, where
// it is initialised first, and must live as long as the tests. The first parenthesis is at column
// 5, so the expected column 68 is the 64th one, in line with the nesting limit of 64.
const std::string kTenThousandParentheses = NestedParentheses(10'000);
// The count includes the first term: 3 gives "Out 1+1+1".
std::string LongSum(int terms)
{
    std::string sum = "Out 1";
    for (int i = 1; i < terms; ++i)
        sum += "+1";
    return sum;
}
// A long expression without a single parenthesis. The nth plus sign is at column 4 + 2n, so the
// expected column 516 is the 256th of its 399.
const std::string kLongSum = LongSum(400);

// Limit errors also name a place. StringDoubledWithoutEnd grows from 1 byte, and its 13th
// doubling, to 8192, passes the 4096 allowed; the error is at the & that made it. ArrayTooLarge
// asks for indexes 0 to 5000 against 1000 elements and is blamed on the array's name.
// EndlessRecursion is reported at the call inside F, not at the first call. A missing End If is
// reported at the If that was left open.
const ErrorCase kErrors[] = {
    {"UnterminatedString", "x = 1\nOut \"abc", false, "Unterminated string", 2, 5},
    {"UnknownName", "x = 1\nFoo x", false, "Unknown name: Foo", 2, 1},
    {"UnknownVariableRead", "Out y + 1", false, "Unknown name: y", 1, 5},
    {"WrongArity", "Out 1, 2", false, "Wrong number of arguments: Out", 1, 1},
    {"WrongArityOfBuiltin", "Out Left(\"a\")", false, "Wrong number of arguments: Left", 1, 5},
    {"SyntaxError", "If x Then\nOut 1", false, "Syntax error: 'End If' missing", 1, 1},
    {"UndeclaredUnderOptionExplicit", "Option Explicit\nDim a\nb = 1", false, "Variable not defined: b", 3,
     1},
    {"AssignToConstant", "Const k = 1\nk = 2", false, "Cannot assign to a constant: k", 2, 1},
    {"ExitOutsideItsLoop", "Exit For", false, "Exit For outside a For loop", 1, 1},
    {"DivisionByZero", "x = 0\nOut 1 / x", true, "Division by zero", 2, 7},
    {"ModByZero", "Out 5 Mod 0", true, "Division by zero", 1, 7},
    {"TypeMismatch", "x = \"a\"\nOut x * 2", true, "Type mismatch", 2, 7},
    {"TypeMismatchInArgument", "Out Twice(\"abc\")", true, "Type mismatch", 1, 5},
    {"IndexOutOfRange", "Dim a(2)\na(3) = 1", true, "Subscript out of range", 2, 1},
    {"IndexingAScalar", "x = 1\nOut x(0)", true, "Type mismatch", 2, 5},
    {"HandlerThrows", "Out 1\nBroken", true, "Broken: disk on fire", 2, 1},
    {"EndlessLoop", "Do\nLoop", true, qm::basic::kLimitExceeded, 1, 1},
    {"EndlessRecursion", "Sub F\nF\nEnd Sub\nF", true, qm::basic::kLimitExceeded, 2, 1},
    {"StringDoubledWithoutEnd", "s = \"x\"\nDo\ns = s & s\nLoop", true, qm::basic::kLimitExceeded, 3, 7},
    {"ArrayTooLarge", "ReDim a(5000)", true, qm::basic::kLimitExceeded, 1, 7},
    {"TenThousandNestedParentheses", kTenThousandParentheses.c_str(), false, qm::basic::kLimitExceeded, 1,
     68},
    {"LongSumChain", kLongSum.c_str(), false, qm::basic::kLimitExceeded, 1, 516},
};

INSTANTIATE_TEST_SUITE_P(BadInput, BasicErrorTable, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Engine behaviour --------------------------------------------------------

const char* const kStandAloneTemplate =
    "Sub Init\r\n\r\nEnd Sub\r\n\r\nSub Main\r\n\r\nEnd Sub\r\n\r\nSub Uninit\r\n\r\nEnd Sub";

// Runs a template of empty Subs with CRLF line ends, then asks for a Sub that isn't there and for
// a run before any compile. Both must fail with a message, not crash.
TEST(BasicEngine, RunsNamedSubroutinesAndNamesAMissingOne)
{
    BasicScript script;
    ASSERT_TRUE(script.Compile(kStandAloneTemplate));
    EXPECT_TRUE(script.engine.ExecuteSub("Main"));
    // Declared as Uninit and found in lower case, since names ignore case.
    EXPECT_TRUE(script.engine.HasSub("uninit"));

    EXPECT_FALSE(script.engine.ExecuteSub("Buy"));
    EXPECT_EQ(script.engine.LastError().message, "Unknown subroutine: Buy");

    BasicScript fresh;
    EXPECT_FALSE(fresh.engine.ExecuteMain());
    EXPECT_EQ(fresh.engine.LastError().message, "The script is not compiled");
}

// Init sets n to 10 and two runs of Main log 11 and 12, so n survives from one execution to the
// next.
TEST(BasicEngine, ModuleVariablesLastUntilCompileOrReset)
{
    BasicScript script;
    const std::string source = "Dim n\nSub Init\nn = 10\nEnd Sub\nSub Main\nn = n + 1\nOut n\nEnd Sub";
    ASSERT_TRUE(script.Compile(source));
    ASSERT_TRUE(script.engine.ExecuteSub("Init"));
    ASSERT_TRUE(script.engine.ExecuteSub("Main"));
    ASSERT_TRUE(script.engine.ExecuteSub("Main"));
    EXPECT_EQ(script.Log(), "11|12");
    EXPECT_EQ(script.engine.CompiledSource(), source);

    script.log.clear();
    // Init is not run again, so n starts as Empty and Main logs 1. The Compile below must have the
    // same effect, which gives the second 1.
    ASSERT_TRUE(script.engine.ResetGlobals());
    ASSERT_TRUE(script.engine.ExecuteSub("Main"));
    ASSERT_TRUE(script.Compile(source));
    ASSERT_TRUE(script.engine.ExecuteSub("Main"));
    EXPECT_EQ(script.Log(), "1|1");
}

// "StopRunning" runs "Uninit" inside "Main" and ends "Main" when it returns.
TEST(BasicEngine, AHandlerReentersAndHaltsTheOuterRun)
{
    BasicScript script;
    script.Define("StopRunning", 0, ResultKind::None, [&script](CallContext&) {
        // The halt is requested before the inner run starts. It must end only the run already
        // under way, so Uninit still logs its "u".
        script.engine.RequestHalt();
        EXPECT_TRUE(script.engine.ExecuteSub("Uninit"));
        EXPECT_FALSE(script.engine.Compile()); // not while it runs
    });
    ASSERT_TRUE(script.Compile(
        "Sub Main\nOut \"a\"\nStopRunning\nOut \"b\"\nEnd Sub\nSub Uninit\nOut \"u\"\nEnd Sub"));
    // A halted run counts as a success, so only the missing "b" in the log shows that Main was cut
    // short.
    EXPECT_TRUE(script.engine.ExecuteSub("Main"));
    EXPECT_EQ(script.Log(), "a|u");
    EXPECT_FALSE(script.engine.Running());

    script.log.clear();
    EXPECT_TRUE(script.engine.ExecuteSub("Uninit")); // the halt is over
    EXPECT_EQ(script.Log(), "u");
}

// Five runs of Work make 150 assignments, more than the 100 statements allowed. The outer run
// fails because the inner runs draw on its budget and don't get a fresh one each.
TEST(BasicEngine, NestedRunsShareTheBudget)
{
    Limits limits = BasicScript::SmallLimits();
    limits.statements = 100;
    BasicScript script(limits);
    // The handler ignores the result of the inner run, so the failure has to show in the outer run
    // by itself.
    script.Define("Again", 0, ResultKind::None,
                  [&script](CallContext&) { script.engine.ExecuteSub("Work"); });
    ASSERT_TRUE(
        script.Compile("Sub Work\nFor i = 1 To 30: x = i: Next\nEnd Sub\nFor k = 1 To 5: Again: Next"));
    EXPECT_FALSE(script.engine.ExecuteMain());
    EXPECT_EQ(script.engine.LastError().message, qm::basic::kLimitExceeded);
}

// Time moves only when Wait adds 500 to the fake clock, which makes the test independent of the
// machine's speed.
TEST(BasicEngine, WallTimeEndsARunOnTheInjectedClock)
{
    int64_t now = 0;
    Limits limits = BasicScript::SmallLimits();
    // Raised so that the statement budget can't end the loop before the wall time does; both give
    // the same message.
    limits.statements = 1'000'000;
    limits.wallMs = 2000;
    limits.clockMs = [&now] { return now; };
    BasicScript script(limits);
    script.Define("Wait", 0, ResultKind::None, [&now](CallContext&) { now += 500; });
    ASSERT_TRUE(script.Compile("Do\nWait\nLoop"));
    EXPECT_FALSE(script.engine.ExecuteMain());
    EXPECT_EQ(script.engine.LastError().message, qm::basic::kLimitExceeded);
    // The row tells where time ran out: at the Wait call, not at the Do above it.
    EXPECT_EQ(script.engine.LastError().row, 2);
    // The budget of 2000 may be passed by one step of 500 at most, so the loop must end by the
    // fifth Wait.
    EXPECT_LE(now, 2500);
}

// Both scripts use a variable x and call Len. The first gets its own Len, 99 + 1 = 100; the second
// keeps the built-in, 3 + 5 = 8, so neither functions nor variables leak between engines.
TEST(BasicEngine, RegisteredNamesShadowBuiltinsAndEnginesStayApart)
{
    BasicScript first, second;
    first.Define("Len", 1, ResultKind::Integer, [](CallContext& c) { c.SetInt(99); });
    ASSERT_TRUE(first.Compile("x = 1\nOut Len(\"abc\") + x"));
    ASSERT_TRUE(second.Compile("x = 5\nOut Len(\"abc\") + x"));
    ASSERT_TRUE(first.engine.ExecuteMain());
    ASSERT_TRUE(second.engine.ExecuteMain());
    EXPECT_EQ(first.Log(), "100");
    EXPECT_EQ(second.Log(), "8");
}

TEST(BasicEngine, DefaultLimitsAllowDeepRecursionAndStopEndlessOnes)
{
    // Takes the engine's default limits, since the fixture's depth of 50 would stop the first
    // script. Depth(900) nests 901 calls, below the default of 1000.
    BasicScript script{Limits{}};
    ASSERT_TRUE(
        script.Compile("Function Depth(n)\nIf n = 0 Then\nDepth = 0\nElse\nDepth = 1 + Depth(n - 1)\nEnd If\n"
                       "End Function\nOut Depth(900)"));
    ASSERT_TRUE(script.engine.ExecuteMain()) << script.engine.LastError().message;
    EXPECT_EQ(script.Log(), "900");
    // This function calls itself without an end, so the same limits that let 900 levels through
    // must stop it.
    ASSERT_TRUE(script.Compile("Function F(n)\nF = F(n + 1)\nEnd Function\nOut F(1)"));
    EXPECT_FALSE(script.engine.ExecuteMain());
    EXPECT_EQ(script.engine.LastError().message, qm::basic::kLimitExceeded);
}
} // namespace
