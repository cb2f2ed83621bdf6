// Splits a script into tokens, each with its 1-based row and column. Line
// ends and ":" become statement ends; comments and continued lines vanish.
#pragma once

#include "base/basic/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::basic {

enum class Tok : uint8_t {
    End,       // of the source
    EndOfStmt, // text "\n" after a line end, ":" between statements of a line
    Number,
    String,
    Name, // a name or keyword; `lower` tells which
    Op,   // an operator or punctuation; `text` holds it
};

struct Token {
    Tok kind = Tok::End;
    std::string text;  // as written (a string's contents without quotes)
    std::string lower; // names only: lower case
    double number = 0;
    bool integer = false; // a number written without point or exponent
    int row = 1;
    int col = 1;

    bool Is(Tok k, std::string_view t) const { return kind == k && (k == Tok::Name ? lower : text) == t; }
    bool IsName(std::string_view keyword) const { return kind == Tok::Name && lower == keyword; }
    bool IsOp(std::string_view op) const { return kind == Tok::Op && text == op; }
};

// The tokens of the source, ending with End. Throws ScriptFault (with its
// place) for an unterminated string or a character that has no meaning.
std::vector<Token> Tokenize(std::string_view source);

} // namespace qm::basic
