// Splitting of the separated fields that broker pages and data files answer with.
#pragma once

#include <string_view>

namespace qm {

// Splits off the text up to `separator` into `field` and drops both from
// `text`; false, with `text` left whole, when the separator does not occur.
inline bool TakeField(std::string_view& text, char separator, std::string_view& field)
{
    const size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return false;
    field = text.substr(0, at);
    text.remove_prefix(at + 1);
    return true;
}

} // namespace qm
