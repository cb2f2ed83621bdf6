// The lines of a downloaded chart answer.
#pragma once

#include <string_view>
#include <vector>

// Lines ended by CR, LF or CR LF; an ending after the last line makes no
// empty line of its own. The views point into `text`.
std::vector<std::string_view> SplitTextLines(std::string_view text);
