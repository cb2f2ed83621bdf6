// The broadcast that reaches the open Margin Check windows with a margin
// alert's line for their alert lists.
#pragma once

#include <cstdint>
#include <string>

namespace qm::wm {

struct ShowMarginAlertEvent {
    int64_t time;
    std::string text;
};

} // namespace qm::wm
