// Turns a script into its tree (names not yet bound). Throws ScriptFault
// with the place of the first syntax error; blocks and parentheses nest at
// most `nesting` deep and an expression tree is at most four times that high.
#pragma once

#include "base/basic/Ast.h"

#include <memory>
#include <string_view>

namespace qm::basic {

std::unique_ptr<Program> Parse(std::string_view source, int nesting);

} // namespace qm::basic
