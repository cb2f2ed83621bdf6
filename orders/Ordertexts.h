// The order forms' message texts as strings and the bounds every order field
// check shares.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>

namespace qm::ordertext {

// The largest quantity one order may carry.
constexpr int64_t kMaxOrderQty = 999999999;

inline std::string Text(TextId id)
{
    return GetLangText(id);
}

} // namespace qm::ordertext
