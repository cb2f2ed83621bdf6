// Lists the upward calls and the mutable globals of the source tree and
// holds them against allow-lists that may only shrink.
//
//   qm_globalscheck upward|globals <source tree> <allow-list> [--base REF|--base-file FILE]
//   qm_globalscheck upward|globals <source tree> --list
//
// upward:  each std::function member of a struct named *Hooks or of a struct
//          kept in a variable (hook-member); variables, at namespace scope or
//          static in a function, of std::function type, of a struct that
//          holds std::functions, or of a function pointer type; members of an
//          object that hold a *Hooks struct (hooks-held); chains, where a
//          function saves a hook and calls the saved one from the hook it
//          sets in its place; and Set*Host functions that take a host
//          pointer. Upward calls go through a seam (base/seam) or a signal
//          (core/Signal.h) instead.
// globals: other mutable variables at namespace scope (static members
//          included) and mutable static locals; state belongs to the object
//          that owns it. Seams and signals are not counted: they are the
//          program's sanctioned meeting points, and so is a variable of a
//          struct whose data members are all seams or signals.
//
// A finding missing from the list fails the check, and so does a line of the
// list that is no longer found: the list only ever shrinks, one line per
// finding (a name found twice in a file is listed twice). With --base the
// list is also held against its copy where the checked-out commit forked
// from the branch REF (main; its remote copy origin/REF when the clone has
// no local one): a line that copy lacks fails, so a branch cannot grow the
// list by adding a finding and its line together, and a branch behind REF
// is not blamed for the lines REF has dropped since; a line of a file git
// sees as moved since the fork is held against its old path. --base-file
// names that copy directly.
//
// The scanner reads C++ the simple way: comments, literals and preprocessor
// lines are blanked, braces are classified as namespace, type, function or
// initializer bodies from the tokens before them, and declarations end at a
// semicolon of their own scope. Test code (*_test.cpp, test kits and
// fixtures, tests/, bench/, fuzz/, sim/) is not scanned.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Token {
    std::string text;
    int line;
};

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdent(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Comments, string and character literals and preprocessor lines become
// blanks (literals keep their quotes), newlines stay for the line numbers.
std::string Blank(const std::string& in)
{
    std::string out = in;
    size_t i = 0;
    bool lineStart = true;
    const size_t n = in.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    while (i < n) {
        const char c = in[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            size_t end = i;
            while (end < n && !(in[end] == '\n' && in[end - 1] != '\\'))
                ++end;
            blank(i, end);
            i = end;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c)))
            lineStart = false;
        if (c == '/' && i + 1 < n && in[i + 1] == '/') {
            size_t end = in.find('\n', i);
            end = end == std::string::npos ? n : end;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            size_t end = in.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < n && in[i + 1] == '"' && (i == 0 || !IsIdent(in[i - 1]))) {
            const size_t open = in.find('(', i + 2);
            if (open == std::string::npos) {
                ++i;
                continue;
            }
            const std::string closing = ")" + in.substr(i + 2, open - i - 2) + "\"";
            size_t end = in.find(closing, open);
            end = end == std::string::npos ? n : end + closing.size();
            out[i] = ' ';
            blank(i + 2, end - 1);
            i = end;
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(in[i - 1]))))) {
            size_t end = i + 1;
            while (end < n && in[end] != c && in[end] != '\n') {
                if (in[end] == '\\')
                    ++end;
                ++end;
            }
            blank(i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (IsIdentStart(c)) {
            size_t end = i;
            while (end < text.size() && IsIdent(text[end]))
                ++end;
            tokens.push_back({text.substr(i, end - i), line});
            i = end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t end = i;
            while (end < text.size() && (IsIdent(text[end]) || text[end] == '.' || text[end] == '\''))
                ++end;
            tokens.push_back({"0", line});
            i = end;
        } else if (c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            tokens.push_back({"::", line});
            i += 2;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '>') {
            tokens.push_back({"->", line});
            i += 2;
        } else if (c == '"' || c == '\'') {
            size_t end = text.find(c, i + 1);
            end = end == std::string::npos ? text.size() : end;
            tokens.push_back({"\"\"", line});
            i = end + 1;
        } else {
            tokens.push_back({std::string(1, c), line});
            ++i;
        }
    }
    return tokens;
}

enum class Scope { Namespace, Type, Function, Init };

struct Finding {
    std::string kind;
    std::string file;
    std::string name;
    int line;
    // The struct a hook-member belongs to, or the struct a function-struct
    // or hooks-held variable is of.
    std::string type;
    std::string Key() const { return kind + " " + file + " " + name; }
    std::string Debug() const { return Key() + ":" + std::to_string(line); }
};

const std::set<std::string> kQualifiers = {"const",   "noexcept", "override", "final",
                                           "mutable", "volatile", "&",        "&&"};
const std::set<std::string> kStorage = {"static", "inline", "thread_local", "extern", "constinit", "mutable"};

struct MemberKinds {
    int meetingPoints = 0; // seams and signals
    int other = 0;
};

class FileScanner {
  public:
    // `functionTypes`: the names given to std::function types ("using
    // TSink = std::function<...>"), whose variables count as std::functions.
    // `functionStructs`: the types with std::function members, filled by a
    // first scan of every file (`collect`); a variable of one is a set of
    // upward calls too. `memberKinds`: per type, how many of its data
    // members are seams or signals and how many are anything else, filled
    // by the same scan.
    FileScanner(std::string file, const std::set<std::string>& functionTypes,
                std::set<std::string>& functionStructs, std::map<std::string, MemberKinds>& memberKinds,
                bool collect, std::vector<Finding>& findings)
        : file_(std::move(file)), functionTypes_(functionTypes), functionStructs_(functionStructs),
          memberKinds_(memberKinds), collect_(collect), findings_(findings)
    {
    }

    void Scan(const std::vector<Token>& tokens)
    {
        // One open brace each: its kind, and the statement around it, which
        // goes on after an initializer or a type body ("struct X {...} x;").
        struct Open {
            Scope scope;
            std::vector<Token> outer;
            bool keep;
            std::string typeName;
        };
        std::vector<Open> open;
        Scope scope = Scope::Namespace;
        std::vector<Token> statement;
        int parens = 0;
        for (const Token& token : tokens) {
            if (scope == Scope::Init) {
                // Inside an initializer only the braces count; leaving it
                // returns to the declaration it belongs to.
                if (token.text == "{") {
                    open.push_back({Scope::Init, {}, false, {}});
                } else if (token.text == "}") {
                    Open closed = std::move(open.back());
                    open.pop_back();
                    scope = open.empty() ? Scope::Namespace : open.back().scope;
                    if (scope != Scope::Init)
                        statement = std::move(closed.outer);
                }
                continue;
            }
            if (token.text == "(" || token.text == "[")
                ++parens;
            else if ((token.text == ")" || token.text == "]") && parens > 0)
                --parens;
            if (token.text == "{") {
                const Scope opened = Classify(scope, statement);
                std::string typeName;
                if (opened == Scope::Type)
                    typeName = NoteType(statement);
                if (opened == Scope::Function && scope != Scope::Function) {
                    NoteFunction(statement);
                    saved_.clear();
                }
                if (scope == Scope::Function && !collect_)
                    NoteChain(statement);
                const bool keep = opened == Scope::Init || opened == Scope::Type;
                open.push_back({opened, keep ? statement : std::vector<Token>{}, keep, typeName});
                open.back().outer.push_back({"{}", token.line});
                statement.clear();
                parens = 0;
                scope = opened;
            } else if (token.text == "}") {
                if (open.empty())
                    continue;
                Open closed = std::move(open.back());
                open.pop_back();
                statement = closed.keep ? std::move(closed.outer) : std::vector<Token>{};
                scope = open.empty() ? Scope::Namespace : open.back().scope;
            } else if (token.text == ";" && parens == 0) {
                const std::string owner =
                    scope == Scope::Type && !open.empty() ? open.back().typeName : std::string();
                if (collect_) {
                    if (!owner.empty() && HoldsFunction(statement))
                        functionStructs_.insert(owner);
                    if (!owner.empty())
                        NoteMemberKind(owner, statement);
                } else if (!owner.empty()) {
                    Member(owner, statement);
                } else {
                    if (scope == Scope::Function) {
                        NoteChain(statement);
                        NoteSaved(statement);
                    }
                    Declaration(scope, statement);
                }
                statement.clear();
            } else {
                statement.push_back(token);
            }
        }
    }

  private:
    static size_t SkipAttributes(const std::vector<Token>& s, size_t i)
    {
        while (i + 1 < s.size() && s[i].text == "[" && s[i + 1].text == "[") {
            int depth = 0;
            for (; i < s.size(); ++i) {
                if (s[i].text == "[")
                    ++depth;
                else if (s[i].text == "]" && --depth == 0) {
                    ++i;
                    break;
                }
            }
        }
        return i;
    }

    static bool Has(const std::vector<Token>& s, const std::string& text)
    {
        return std::any_of(s.begin(), s.end(), [&](const Token& t) { return t.text == text; });
    }

    // Whether the statement so far has `=` outside brackets (an initializer
    // follows) and whether it has a ") :" (a constructor's initializer list).
    static bool TopLevelAssign(const std::vector<Token>& s)
    {
        int depth = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const std::string& t = s[i].text;
            if (t == "(" || t == "[" || t == "<")
                ++depth;
            else if ((t == ")" || t == "]" || t == ">") && depth > 0)
                --depth;
            else if (t == "=" && depth == 0 && !(i > 0 && s[i - 1].text == "operator"))
                return true;
        }
        return false;
    }

    Scope Classify(Scope scope, const std::vector<Token>& s)
    {
        const size_t first = SkipAttributes(s, 0);
        if (scope == Scope::Function) {
            // A static local's braced initializer belongs to its declaration.
            if (first < s.size() && s[first].text == "static")
                return Scope::Init;
            return Scope::Function;
        }
        if (first < s.size() &&
            (s[first].text == "namespace" ||
             (s[first].text == "inline" && first + 1 < s.size() && s[first + 1].text == "namespace")))
            return Scope::Namespace;
        if (first + 1 < s.size() && s[first].text == "extern" && s[first + 1].text == "\"\"")
            return Scope::Namespace;
        if (s.empty())
            return Scope::Function; // a bare block
        if (TopLevelAssign(s))
            return Scope::Init;
        const std::string& last = s.back().text;
        // A constructor's initializer list: "x_{1}" initializes, ") {" or "} {" opens the body.
        bool ctorList = false;
        for (size_t i = 0; i + 1 < s.size(); ++i)
            if (s[i].text == ")" && s[i + 1].text == ":")
                ctorList = true;
        if (ctorList)
            return (last == ")" || last == "{}" || kQualifiers.count(last)) ? Scope::Function : Scope::Init;
        if (last == ")" || kQualifiers.count(last) || last == "try")
            return Scope::Function;
        bool typeKey = false, arrow = false;
        int depth = 0;
        for (size_t i = first; i < s.size(); ++i) {
            const std::string& t = s[i].text;
            if (t == "<" || t == "(")
                ++depth;
            else if ((t == ">" || t == ")") && depth > 0)
                --depth;
            else if (depth == 0 && (t == "class" || t == "struct" || t == "union" || t == "enum"))
                typeKey = true;
            else if (t == "->" && depth == 0)
                arrow = true;
        }
        if (arrow)
            return Scope::Function; // a trailing return type
        if (typeKey)
            return Scope::Type;
        return Scope::Init; // "T name{...}"
    }

    // The name of the struct or class being defined; a *Hooks one is noted.
    std::string NoteType(const std::vector<Token>& s)
    {
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i].text != "struct" && s[i].text != "class")
                continue;
            const size_t name = SkipAttributes(s, i + 1);
            if (name >= s.size())
                return {};
            return s[name].text;
        }
        return {};
    }

    // A data member of `owner`: a std::function one is a hook-member (listed
    // when its struct is a hooks struct or kept in a variable), one of a
    // *Hooks struct type is a set of hooks held in an object.
    // Counts a data member of `owner` as a seam or signal, or as anything
    // else; member functions, types, aliases and static members are not
    // data of an object.
    void NoteMemberKind(const std::string& owner, const std::vector<Token>& s)
    {
        size_t first = SkipAttributes(s, 0);
        while (first + 1 < s.size() && s[first + 1].text == ":" &&
               (s[first].text == "public" || s[first].text == "private" || s[first].text == "protected"))
            first += 2;
        if (first >= s.size())
            return;
        static const std::set<std::string> kNotData = {"using", "typedef", "friend",    "static_assert",
                                                       "enum",  "static",  "constexpr", "struct",
                                                       "class", "union"};
        if (kNotData.count(s[first].text))
            return;
        std::vector<Token> decl = Declarator(s, first);
        int angles = 0;
        for (const Token& t : decl) {
            if (t.text == "<")
                ++angles;
            else if (t.text == ">" && angles > 0)
                --angles;
            else if (t.text == "(" && angles == 0)
                return; // a member function
        }
        int line = 0;
        const std::string name = DeclaredName(decl, line);
        if (name.empty() || decl.back().text != name)
            return;
        decl.pop_back();
        const std::string type = OuterType(decl);
        MemberKinds& kinds = memberKinds_[owner];
        if (type == "Seam" || type == "Signal")
            ++kinds.meetingPoints;
        else
            ++kinds.other;
    }

    // Only seams and signals: a struct that groups meeting points.
    bool MeetingPointsOnly(const std::string& type) const
    {
        const auto found = memberKinds_.find(type);
        return found != memberKinds_.end() && found->second.meetingPoints > 0 && found->second.other == 0;
    }

    void Member(const std::string& owner, const std::vector<Token>& s)
    {
        size_t first = SkipAttributes(s, 0);
        while (first + 1 < s.size() && s[first + 1].text == ":" &&
               (s[first].text == "public" || s[first].text == "private" || s[first].text == "protected"))
            first += 2;
        if (first >= s.size() || s[first].text == "using" || s[first].text == "typedef" ||
            s[first].text == "friend" || s[first].text == "static_assert")
            return;
        std::vector<Token> decl = Declarator(s, first);
        int line = 0;
        const std::string name = DeclaredName(decl, line);
        if (name.empty())
            return;
        if (HoldsFunction(s)) {
            findings_.push_back({"hook-member", file_, owner + "." + name, line, owner});
            return;
        }
        if (decl.back().text != name)
            return; // an array or a bit-field
        for (const Token& t : decl) {
            if (t.text == "(" || t.text == "*" || t.text == "&")
                return; // a member function, a pointer or a reference holds nothing
        }
        decl.pop_back(); // the name: what stands before it is the type
        const std::string type = OuterType(decl);
        if (IsHooksName(type))
            findings_.push_back({"hooks-held", file_, owner + "." + name, line, type});
    }

    static bool IsHooksName(const std::string& id)
    {
        return id.size() > 5 && id.compare(id.size() - 5, 5, "Hooks") == 0;
    }

    // The tokens of a declaration up to its initializer ("=" or braces).
    static std::vector<Token> Declarator(const std::vector<Token>& s, size_t from)
    {
        std::vector<Token> decl;
        int depth = 0;
        for (size_t i = from; i < s.size(); ++i) {
            const std::string& t = s[i].text;
            if (depth == 0 && (t == "=" || t == "{}"))
                break;
            if (t == "<" || t == "(" || t == "[")
                ++depth;
            else if ((t == ">" || t == ")" || t == "]") && depth > 0)
                --depth;
            decl.push_back(s[i]);
        }
        return decl;
    }

    // The last identifier outside brackets: the declared name.
    static std::string DeclaredName(const std::vector<Token>& decl, int& line)
    {
        std::string name;
        int depth = 0;
        for (const Token& t : decl) {
            if (t.text == "<" || t.text == "(" || t.text == "[")
                ++depth;
            else if ((t.text == ">" || t.text == ")" || t.text == "]") && depth > 0)
                --depth;
            else if (depth == 0 && IsIdentStart(t.text[0]) && !kQualifiers.count(t.text) &&
                     !kStorage.count(t.text)) {
                name = t.text;
                line = t.line;
            }
        }
        return name;
    }

    // A name for what a plain expression (names joined by ".", "->", "::"
    // and empty calls) reads; empty for anything else.
    static std::string PlainExpression(const std::vector<Token>& s, size_t from, size_t to)
    {
        std::string text;
        for (size_t i = from; i < to; ++i) {
            const std::string& t = s[i].text;
            if (!(IsIdentStart(t[0]) || t == "." || t == "->" || t == "::" || t == "(" || t == ")"))
                return {};
            text += t;
        }
        return text;
    }

    static size_t TopLevelAssignAt(const std::vector<Token>& s)
    {
        int depth = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const std::string& t = s[i].text;
            if (t == "(" || t == "[" || t == "<")
                ++depth;
            else if ((t == ")" || t == "]" || t == ">") && depth > 0)
                --depth;
            else if (t == "=" && depth == 0)
                return i;
        }
        return s.size();
    }

    // "auto before = hooks.notify;": the hook a local keeps.
    void NoteSaved(const std::vector<Token>& s)
    {
        const size_t assign = TopLevelAssignAt(s);
        if (assign == 0 || assign >= s.size() || !IsIdentStart(s[assign - 1].text[0]))
            return;
        const std::string read = PlainExpression(s, assign + 1, s.size());
        if (!read.empty())
            saved_[s[assign - 1].text] = read;
    }

    // "hooks.notify = [before = hooks.notify] ..." or "hooks.notify =
    // [before] ..." with `before` saved from hooks.notify: a chain, whose
    // undo cannot take one listener out without dropping those after it.
    void NoteChain(const std::vector<Token>& s)
    {
        const size_t assign = TopLevelAssignAt(s);
        if (assign == 0 || assign + 1 >= s.size() || s[assign + 1].text != "[")
            return;
        const std::string target = PlainExpression(s, 0, assign);
        if (target.empty())
            return;
        size_t i = assign + 2;
        while (i < s.size() && s[i].text != "]") {
            size_t end = i;
            int depth = 0;
            while (end < s.size() && !(depth == 0 && (s[end].text == "," || s[end].text == "]"))) {
                if (s[end].text == "(" || s[end].text == "[" || s[end].text == "<")
                    ++depth;
                else if ((s[end].text == ")" || s[end].text == "]" || s[end].text == ">") && depth > 0)
                    --depth;
                ++end;
            }
            size_t name = i;
            if (name < end && s[name].text == "&")
                ++name;
            bool chained = false;
            if (name + 1 < end && s[name + 1].text == "=")
                chained = PlainExpression(s, name + 2, end) == target;
            else if (name + 1 == end) {
                const auto found = saved_.find(s[name].text);
                chained = found != saved_.end() && found->second == target;
            }
            // A chain of one object's own events (OnClick...) is that object's business.
            const size_t member = target.find_last_of(".>:");
            const bool objectEvent =
                target.compare(member == std::string::npos ? 0 : member + 1, 2, "On") == 0;
            if (chained && !objectEvent) {
                findings_.push_back({"chain", file_, target, s[0].line, {}});
                return;
            }
            i = end < s.size() && s[end].text == "," ? end + 1 : end;
        }
    }

    // A member declaration of std::function type (or a name for one).
    bool HoldsFunction(const std::vector<Token>& s) const
    {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i].text == "(")
                return false; // a member function
            if ((s[i].text == "function" && i >= 2 && s[i - 1].text == "::" && s[i - 2].text == "std") ||
                functionTypes_.count(s[i].text))
                return true;
        }
        return false;
    }

    // A function named Set...Host that takes a pointer to a host, declared or
    // defined at namespace scope.
    void NoteFunction(const std::vector<Token>& s)
    {
        if (collect_)
            return;
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            const std::string& id = s[i].text;
            if (s[i + 1].text != "(")
                continue;
            if (id.size() > 7 && id.rfind("Set", 0) == 0 && id.compare(id.size() - 4, 4, "Host") == 0 &&
                !(i > 0 && s[i - 1].text == "::")) {
                for (size_t k = i + 2; k + 1 < s.size() && s[k].text != ")"; ++k) {
                    const std::string& type = s[k].text;
                    if (s[k + 1].text == "*" && type.size() > 4 &&
                        type.compare(type.size() - 4, 4, "Host") == 0) {
                        Add("set-host", id, s[i].line);
                        break;
                    }
                }
            }
            return;
        }
    }

    void Declaration(Scope scope, const std::vector<Token>& s)
    {
        size_t i = SkipAttributes(s, 0);
        if (i >= s.size())
            return;
        const std::string& head = s[i].text;
        if (scope == Scope::Function) {
            if (head == "static")
                Variable(s, i, "static-local");
            return;
        }
        if (scope != Scope::Namespace)
            return;
        static const std::set<std::string> kNotVariables = {
            "using", "typedef", "template", "static_assert", "namespace", "friend",  "class",    "struct",
            "union", "enum",    "extern",   "return",        "public",    "private", "protected"};
        if (kNotVariables.count(head)) {
            // "struct X {...} name;" still defines a variable.
            if ((head == "struct" || head == "class") && Has(s, "{}") && s.back().text != "{}" &&
                IsIdentStart(s.back().text[0]))
                Add("mutable", s.back().text, s.back().line);
            if (head == "extern" || head == "template")
                return;
            NoteFunction(s);
            return;
        }
        Variable(s, i, "mutable");
    }

    // A variable declaration from token `from` on; functions are noted for
    // their names only.
    void Variable(const std::vector<Token>& s, size_t from, const std::string& kind)
    {
        // The declarator ends at "=", a braced initializer or the end.
        std::vector<Token> decl;
        int angles = 0, depth = 0;
        bool function = false, functionPointer = false;
        for (size_t i = from; i < s.size(); ++i) {
            const std::string& t = s[i].text;
            if (depth == 0 && angles == 0 && (t == "=" || t == "{}"))
                break;
            if (t == "operator") {
                // An operator's symbols up to its parameters are its name, not brackets.
                decl.push_back(s[i]);
                while (i + 1 < s.size() && s[i + 1].text != "(")
                    decl.push_back(s[++i]);
                continue;
            }
            if (t == "<")
                ++angles;
            else if (t == ">" && angles > 0)
                --angles;
            else if (t == "(") {
                if (depth == 0 && angles == 0) {
                    if (i + 1 < s.size() && (s[i + 1].text == "*" || s[i + 1].text == "&"))
                        functionPointer = true;
                    else if (!functionPointer)
                        function = true;
                }
                ++depth;
            } else if (t == ")" && depth > 0) {
                --depth;
            }
            decl.push_back(s[i]);
        }
        if (decl.empty())
            return;
        if (function && !functionPointer) {
            if (kind == "mutable")
                NoteFunction(decl);
            return;
        }
        // The name: the identifier after "(*" for a function pointer, else
        // the last identifier outside brackets (before an array bound).
        std::string name;
        int line = decl.front().line;
        size_t nameAt = decl.size();
        angles = depth = 0;
        for (size_t i = 0; i < decl.size(); ++i) {
            const std::string& t = decl[i].text;
            if (t == "<")
                ++angles;
            else if (t == ">" && angles > 0)
                --angles;
            else if (t == "(" || t == "[")
                ++depth;
            else if ((t == ")" || t == "]") && depth > 0)
                --depth;
            else if (IsIdentStart(t[0]) && (angles == 0 && (depth == 0 || functionPointer)) &&
                     !kQualifiers.count(t) && !kStorage.count(t) && t != "constexpr") {
                nameAt = i;
                name = t;
                line = decl[i].line;
            }
        }
        if (functionPointer) {
            // "void (*name)(int)": the name follows the first "(*".
            for (size_t i = 0; i + 2 < decl.size(); ++i)
                if (decl[i].text == "(" && (decl[i + 1].text == "*" || decl[i + 1].text == "&") &&
                    IsIdentStart(decl[i + 2].text[0])) {
                    nameAt = i + 2;
                    name = decl[nameAt].text;
                    line = decl[nameAt].line;
                    break;
                }
        }
        if (name.empty() || nameAt == 0)
            return;
        // A qualified name ("TFoo::count") is a static member's definition.
        size_t start = nameAt;
        while (start >= 2 && decl[start - 1].text == "::" && IsIdentStart(decl[start - 2].text[0]))
            start -= 2;
        if (start == 0)
            return; // no type before the name: an expression statement
        if (start < nameAt) {
            name.clear();
            for (size_t i = start; i <= nameAt; ++i)
                name += decl[i].text;
        }
        std::vector<Token> specifiers(decl.begin(), decl.begin() + static_cast<long>(start));
        if (IsConstant(specifiers))
            return;
        const std::string outer = OuterType(specifiers);
        if (outer == "Seam" || outer == "Signal" || (MeetingPointsOnly(outer) && !Has(specifiers, "*")))
            return;
        if (outer == "function" || functionTypes_.count(outer))
            Add("function", name, line);
        else if (functionStructs_.count(outer) && !Has(specifiers, "*"))
            findings_.push_back({"function-struct", file_, name, line, outer});
        else if (functionPointer)
            Add("function-pointer", name, line);
        else
            Add(kind, name, line);
    }

    // constexpr anywhere; else const on the variable itself: after the last
    // top-level "*" when there is one, anywhere at top level when not.
    static bool IsConstant(const std::vector<Token>& specifiers)
    {
        for (const Token& t : specifiers)
            if (t.text == "constexpr" || t.text == "consteval")
                return true;
        int angles = 0;
        long lastPointer = -1;
        for (size_t i = 0; i < specifiers.size(); ++i) {
            const std::string& t = specifiers[i].text;
            if (t == "<")
                ++angles;
            else if (t == ">" && angles > 0)
                --angles;
            else if (angles == 0 && t == "*")
                lastPointer = static_cast<long>(i);
        }
        angles = 0;
        for (size_t i = 0; i < specifiers.size(); ++i) {
            const std::string& t = specifiers[i].text;
            if (t == "<")
                ++angles;
            else if (t == ">" && angles > 0)
                --angles;
            else if (angles == 0 && t == "const" && static_cast<long>(i) > lastPointer)
                return true;
        }
        return false;
    }

    // The template or type name the variable's type starts with, past the
    // storage keywords and namespaces ("std::function<...>" -> "function").
    static std::string OuterType(const std::vector<Token>& specifiers)
    {
        std::string outer;
        for (const Token& t : specifiers) {
            if (kStorage.count(t.text) || t.text == "const" || t.text == "volatile" || t.text == "::" ||
                t.text == "typename")
                continue;
            if (t.text == "<" || t.text == "*" || t.text == "&")
                break;
            outer = t.text;
        }
        return outer;
    }

    void Add(const std::string& kind, const std::string& name, int line)
    {
        findings_.push_back({kind, file_, name, line, {}});
    }

    std::string file_;
    const std::set<std::string>& functionTypes_;
    std::set<std::string>& functionStructs_;
    std::map<std::string, MemberKinds>& memberKinds_;
    bool collect_;
    std::vector<Finding>& findings_;
    // The function's locals that keep a hook, by name: what they read.
    std::map<std::string, std::string> saved_;
};

bool Skipped(const fs::path& relative)
{
    static const std::set<std::string> kTopSkips = {"tests", "bench", "fuzz", "sim", "build"};
    const std::string top = relative.begin()->string();
    if (kTopSkips.count(top) || top.rfind("build", 0) == 0 || top[0] == '.')
        return true;
    for (const auto& part : relative)
        if (part == "testsupport" || part == "testplugin")
            return true;
    const std::string name = relative.filename().string();
    auto endsWith = [&](const std::string& tail) {
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith("_test.cpp") || endsWith("testkit.h") || endsWith("testfixture.h") ||
           endsWith("testdir.h");
}

std::vector<Finding> ScanTree(const fs::path& root)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory()) {
            if (Skipped(relative / "x.cpp"))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if ((ext == ".h" || ext == ".cpp") && !Skipped(relative))
            files.push_back(relative);
    }
    // A header before its unit, so that a function is listed where it is declared.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const auto key = [](const fs::path& p) {
            return std::make_pair((p.parent_path() / p.stem()).generic_string(), p.extension() != ".h");
        };
        return key(a) < key(b);
    });
    std::vector<std::string> texts;
    std::set<std::string> functionTypes;
    static const std::regex alias(R"(using\s+(\w+)\s*=\s*std\s*::\s*function\b)");
    static const std::regex typedefAlias(R"(typedef\s+std\s*::\s*function\s*<[^;]*>\s*(\w+)\s*;)");
    for (const fs::path& file : files) {
        std::ifstream in(root / file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        texts.push_back(Blank(buffer.str()));
        for (const std::regex* pattern : {&alias, &typedefAlias})
            for (std::sregex_iterator it(texts.back().begin(), texts.back().end(), *pattern), end; it != end;
                 ++it)
                functionTypes.insert((*it)[1].str());
    }
    std::vector<std::vector<Token>> tokens;
    for (const std::string& text : texts)
        tokens.push_back(Tokenize(text));
    std::vector<Finding> findings;
    std::set<std::string> functionStructs;
    std::map<std::string, MemberKinds> memberKinds;
    for (const bool collect : {true, false})
        for (size_t i = 0; i < files.size(); ++i) {
            FileScanner scanner(files[i].generic_string(), functionTypes, functionStructs, memberKinds,
                                collect, findings);
            scanner.Scan(tokens[i]);
        }
    // A struct's std::function members count where the struct is a set of
    // hooks: named so, held in an object as such, or kept in a variable.
    std::set<std::string> hookStructs;
    for (const Finding& f : findings)
        if (f.kind == "function-struct" || f.kind == "hooks-held")
            hookStructs.insert(f.type);
    std::erase_if(findings, [&hookStructs](const Finding& f) {
        return f.kind == "hook-member" &&
               !(f.type.size() > 5 && f.type.compare(f.type.size() - 5, 5, "Hooks") == 0) &&
               !hookStructs.count(f.type);
    });
    return findings;
}

bool InMode(const std::string& mode, const std::string& kind)
{
    static const std::set<std::string> kUpward = {
        "hook-member", "hooks-held", "chain", "function", "function-struct", "function-pointer", "set-host"};
    const bool upward = kUpward.count(kind) > 0;
    return mode == "upward" ? upward : !upward;
}

} // namespace

// The allow-list's lines, comments and blanks left out.
std::multiset<std::string> ListLines(std::istream& in)
{
    std::multiset<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.insert(line);
    }
    return lines;
}

// What `command` prints, or false when it cannot be run or fails.
bool CommandOutput(const std::string& command, std::string& text)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    text.clear();
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    return pclose(pipe) == 0;
}

// The files git sees as moved between the commit `fork` and the working
// tree, old path to new; empty when git cannot say.
std::map<std::string, std::string> RenamedSince(const std::string& git, const std::string& fork)
{
    std::map<std::string, std::string> renamed;
    std::string text;
    if (!CommandOutput(git + "diff --name-status -M --diff-filter=R '" + fork + "' 2>/dev/null", text))
        return renamed;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // "R<score>\t<old>\t<new>"
        const size_t first = line.find('\t');
        const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second != std::string::npos)
            renamed[line.substr(first + 1, second - first - 1)] = line.substr(second + 1);
    }
    return renamed;
}

// The lines ("<kind> <file> <name>") with the files that moved since named by
// their new path: a finding that moved with its file is not a new one.
std::multiset<std::string> FollowRenames(const std::multiset<std::string>& lines,
                                         const std::map<std::string, std::string>& renamed)
{
    std::multiset<std::string> followed;
    for (const std::string& line : lines) {
        const size_t from = line.find(' ');
        const size_t to = from == std::string::npos ? from : line.find(' ', from + 1);
        const auto moved =
            to == std::string::npos ? renamed.end() : renamed.find(line.substr(from + 1, to - from - 1));
        followed.insert(moved == renamed.end() ? line
                                               : line.substr(0, from + 1) + moved->second + line.substr(to));
    }
    return followed;
}

// The allow-list as it stood where HEAD forked from the branch `ref` (or
// from origin/`ref`), read with git; false when git cannot give it (no
// repository, no such branch, no common commit). `base` names the commit.
bool ListAtForkPoint(const fs::path& tree, const fs::path& list, const std::string& ref,
                     std::multiset<std::string>& lines, std::string& base)
{
    std::error_code error;
    const fs::path absoluteTree = fs::canonical(tree, error);
    const fs::path absoluteList = error ? fs::path() : fs::canonical(list, error);
    if (error || ref.empty() || ref[0] == '-')
        return false;
    for (char c : ref)
        if (!(IsIdent(c) || c == '/' || c == '.' || c == '-'))
            return false;
    const std::string git = "git -C '" + absoluteTree.string() + "' ";
    std::string fork;
    for (const std::string& branch : {ref, "refs/remotes/origin/" + ref}) {
        if (CommandOutput(git + "merge-base HEAD '" + branch + "' 2>/dev/null", fork))
            break;
        fork.clear();
    }
    while (!fork.empty() && std::isspace(static_cast<unsigned char>(fork.back())))
        fork.pop_back();
    if (fork.empty())
        return false;
    const std::string relative = fs::relative(absoluteList, absoluteTree).generic_string();
    std::string text;
    if (!CommandOutput(git + "show '" + fork + ":./" + relative + "' 2>/dev/null", text))
        return false;
    std::istringstream in(text);
    lines = FollowRenames(ListLines(in), RenamedSince(git, fork));
    base = ref + " (" + fork.substr(0, 8) + ")";
    return true;
}

int main(int argc, char** argv)
{
    const bool baseGiven =
        argc == 6 && (std::string(argv[4]) == "--base" || std::string(argv[4]) == "--base-file");
    if ((argc != 4 && !baseGiven) ||
        (std::string(argv[1]) != "upward" && std::string(argv[1]) != "globals")) {
        fprintf(stderr,
                "usage: %s upward|globals <source tree> <allow-list>|--list [--base REF|--base-file FILE]\n",
                argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    std::vector<Finding> all = ScanTree(argv[2]);
    std::vector<Finding> findings;
    std::set<std::string> setHosts; // a Set...Host is listed once, where first seen (its header)
    for (const Finding& f : all) {
        if (!InMode(mode, f.kind))
            continue;
        if (f.kind == "set-host" && !setHosts.insert(f.name).second)
            continue;
        findings.push_back(f);
    }
    std::map<std::string, int> counts;
    for (const Finding& f : findings)
        ++counts[f.kind];
    if (std::string(argv[3]) == "--list") {
        for (const Finding& f : findings)
            printf("%s\n", getenv("QM_DEBUG") ? f.Debug().c_str() : f.Key().c_str());
        return 0;
    }

    std::ifstream listFile(argv[3]);
    if (!listFile) {
        fprintf(stderr, "cannot read the allow-list %s\n", argv[3]);
        return 2;
    }
    const std::multiset<std::string> allowed = ListLines(listFile);
    int failures = 0;
    if (baseGiven) {
        std::multiset<std::string> base;
        std::string baseName = argv[5];
        bool read = false;
        if (std::string(argv[4]) == "--base-file") {
            std::ifstream baseFile(argv[5]);
            read = static_cast<bool>(baseFile);
            if (read)
                base = ListLines(baseFile);
        } else {
            read = ListAtForkPoint(argv[2], argv[3], argv[5], base, baseName);
        }
        if (!read) {
            printf("the list was not held against %s's copy: it cannot be read\n", argv[5]);
        } else {
            for (const std::string& line : allowed) {
                const auto found = base.find(line);
                if (found != base.end()) {
                    base.erase(found);
                    continue;
                }
                ++failures;
                printf("added to the list since %s: \"%s\" (the list only shrinks)\n", baseName.c_str(),
                       line.c_str());
            }
        }
    }
    std::multiset<std::string> unmatched = allowed;
    for (const Finding& f : findings) {
        const auto found = unmatched.find(f.Key());
        if (found != unmatched.end()) {
            unmatched.erase(found);
            continue;
        }
        ++failures;
        printf("%s:%d: new %s %s: not in %s\n", f.file.c_str(), f.line, f.kind.c_str(), f.name.c_str(),
               argv[3]);
    }
    for (const std::string& stale : unmatched) {
        ++failures;
        printf("no longer found: \"%s\": remove the line from %s (the list only shrinks)\n", stale.c_str(),
               argv[3]);
    }
    for (const auto& [kind, count] : counts)
        printf("%s: %d\n", kind.c_str(), count);
    if (failures) {
        printf("%d finding(s) differ from the allow-list. %s\n", failures,
               mode == "upward"
                   ? "Upward calls go through a seam (base/seam/Seam.h) or a signal (core/Signal.h)."
                   : "State belongs to the object that owns it, reached through its owner.");
        return 1;
    }
    return 0;
}
