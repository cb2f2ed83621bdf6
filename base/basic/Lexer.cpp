/*
 * Turns script text into a flat vector of tokens in one forward pass. Tokenize builds a Scanner
 * over the text, and Run calls Next until the position reaches the end. Next chooses by the first
 * character which routine consumes input, and a call adds one token at most. The position, row and
 * column move together, so tokens and faults carry their place. Statement ends go through
 * EndStatement, which merges neighbours, so the parser does not meet two in a row. Text that fits
 * no token leaves as a ScriptFault and no tokens are returned.
 */
#include "base/basic/Lexer.h"

#include <cctype>
#include <cstdlib>

namespace qm::basic {
namespace {

bool IsNameStart(char c)
{
    // The cast matters: a negative char passed to isalpha is undefined behaviour.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

class Scanner {
  public:
    explicit Scanner(std::string_view source) : src_(source) {}

    std::vector<Token> Run()
    {
        while (pos_ < src_.size())
            Next();
        // Closes a last statement that has no line end of its own. With an empty source this adds
        // nothing and the result is the End token alone.
        EndStatement(row_, col_);
        Token end;
        end.kind = Tok::End;
        end.row = row_;
        end.col = col_;
        tokens_.push_back(end);
        // Moves the member out, so a Scanner can run only once.
        return std::move(tokens_);
    }

  private:
    // Past the end this gives '\0', so lookahead needs no bounds check. A NUL byte in the source
    // looks the same, which is why loops that must notice the end test pos_ itself.
    char Peek(size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }

    // For characters within one row only; a line end must go through SkipLineEnd or row_ falls
    // behind. Columns count bytes, and a tab counts as one.
    void Advance(size_t count = 1)
    {
        pos_ += count;
        col_ += static_cast<int>(count);
    }

    // A line end of any kind: CR LF, LF or CR.
    bool AtLineEnd() const { return Peek() == '\n' || Peek() == '\r'; }
    void SkipLineEnd()
    {
        // CR LF must pass as one line end, or each such line would raise row_ by two.
        if (Peek() == '\r' && Peek(1) == '\n')
            ++pos_;
        ++pos_;
        ++row_;
        col_ = 1;
    }

    void SkipComment()
    {
        while (pos_ < src_.size() && !AtLineEnd())
            Advance();
    }

    // Repeated statement ends collapse into one; a line end among them
    // makes it a line end (a one-line If ends there).
    void EndStatement(int row, int col, bool lineEnd = true)
    {
        // In "x = 1 :" before a line end, the ":" token is kept with its place but its text turns
        // into "\n". A ":" that follows a line end changes nothing.
        if (!tokens_.empty() && tokens_.back().kind == Tok::EndOfStmt) {
            if (lineEnd)
                tokens_.back().text = "\n";
            return;
        }
        // Blank or comment lines at the start give no token, so the first token is not a statement
        // end.
        if (tokens_.empty())
            return;
        Token t;
        t.kind = Tok::EndOfStmt;
        t.text = lineEnd ? "\n" : ":";
        t.row = row;
        t.col = col;
        tokens_.push_back(t);
    }

    void Push(Token t) { tokens_.push_back(std::move(t)); }
    Token StartToken(Tok kind) const
    {
        Token t;
        t.kind = kind;
        t.row = row_;
        t.col = col_;
        return t;
    }

    void Next()
    {
        const char c = Peek();
        if (c == ' ' || c == '\t') {
            Advance();
            return;
        }
        if (AtLineEnd()) {
            EndStatement(row_, col_);
            SkipLineEnd();
            return;
        }
        // The comment stops before the line end, so the next call still ends the statement.
        if (c == '\'') {
            SkipComment();
            return;
        }
        if (c == ':') {
            EndStatement(row_, col_, false);
            Advance();
            return;
        }
        // ContinuesLine moves the position only when it returns true. Otherwise the "_" falls
        // through to ScanOperator, which refuses it.
        if (c == '_' && !IsNameChar(Peek(1)) && ContinuesLine()) {
            return;
        }
        if (c == '"') {
            ScanString();
            return;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
            ScanNumber();
            return;
        }
        if (IsNameStart(c)) {
            ScanName();
            return;
        }
        ScanOperator();
    }

    // " _" then only blanks before the line end: the statement goes on.
    bool ContinuesLine()
    {
        // Without a blank before it, as in ")_", the underscore is no continuation.
        if (pos_ > 0 && src_[pos_ - 1] != ' ' && src_[pos_ - 1] != '\t')
            return false;
        size_t i = pos_ + 1;
        while (i < src_.size() && (src_[i] == ' ' || src_[i] == '\t'))
            ++i;
        if (i < src_.size() && src_[i] != '\n' && src_[i] != '\r')
            return false;
        // No EndStatement call happens here, and that is what joins the two lines.
        Advance(i - pos_);
        if (pos_ < src_.size())
            SkipLineEnd();
        return true;
    }

    void ScanString()
    {
        Token t = StartToken(Tok::String);
        Advance();
        for (;;) {
            // The fault points at the opening quote, not at the place where the line ran out.
            if (pos_ >= src_.size() || AtLineEnd())
                throw ScriptFault{"Unterminated string", t.row, t.col};
            if (Peek() == '"') {
                // A doubled quote stands for one: "a""b" yields a"b.
                if (Peek(1) == '"') {
                    t.text += '"';
                    Advance(2);
                    continue;
                }
                Advance();
                break;
            }
            t.text += Peek();
            Advance();
        }
        Push(std::move(t));
    }

    void ScanNumber()
    {
        Token t = StartToken(Tok::Number);
        const size_t start = pos_;
        bool integer = true;
        while (IsDigit(Peek()))
            Advance();
        // A point belongs to the number when a digit follows (1.5, .5) or when no letter does
        // (2.). In 2.x the number ends before the point.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            integer = false;
            Advance();
            while (IsDigit(Peek()))
                Advance();
        } else if (Peek() == '.' && !IsNameStart(Peek(1))) {
            integer = false;
            Advance();
        }
        // The exponent needs a digit, after a sign or not. Advance(2) passes the e and the sign or
        // first digit; "2e" is left for the name check below.
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            integer = false;
            Advance(2);
            while (IsDigit(Peek()))
                Advance();
        }
        t.text = std::string(src_.substr(start, pos_ - start));
        t.number = std::strtod(t.text.c_str(), nullptr);
        // A whole literal above 2147483647 loses the flag, so the parser makes it a Double and
        // does not cast it to 32 bits.
        t.integer = integer && t.number <= 2147483647.0;
        if (IsNameChar(Peek()))
            throw ScriptFault{"Syntax error: a number runs into a name", row_, col_};
        Push(std::move(t));
    }

    void ScanName()
    {
        Token t = StartToken(Tok::Name);
        const size_t start = pos_;
        while (IsNameChar(Peek()))
            Advance();
        t.text = std::string(src_.substr(start, pos_ - start));
        t.lower = Lower(t.text);
        // Only the whole word starts a comment; "remark" stays a name.
        if (t.lower == "rem") {
            SkipComment();
            return;
        }
        Push(std::move(t));
    }

    void ScanOperator()
    {
        Token t = StartToken(Tok::Op);
        const char c = Peek();
        const char d = Peek(1);
        // Pairs are tried first, or "<=" would come out as "<" and "=".
        if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=')) {
            t.text = std::string{c, d};
            Advance(2);
            Push(std::move(t));
            return;
        }
        static constexpr std::string_view kSingle = "+-*/\\^&=<>(),";
        if (kSingle.find(c) == std::string_view::npos) {
            // Bytes outside printable ASCII are shown by number, for example "character 200".
            std::string shown = (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
                                    ? "character " + std::to_string(static_cast<unsigned char>(c))
                                    : std::string("'") + c + "'";
            throw ScriptFault{"Syntax error: unexpected " + shown, row_, col_};
        }
        t.text = std::string(1, c);
        Advance();
        Push(std::move(t));
    }

    // A view only: the source must outlive the scanner, while tokens hold copies of their text.
    std::string_view src_;
    size_t pos_ = 0;
    int row_ = 1;
    int col_ = 1;
    std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> Tokenize(std::string_view source)
{
    return Scanner(source).Run();
}

} // namespace qm::basic
