// The broadcasts that reach the open Margin Check windows: a margin alert's
// line for their alert lists, and an AE chosen in one of them, which every
// window whose AE differs loads.
#pragma once

#include <cstdint>
#include <string>

namespace qm::wm {

struct ShowMarginAlertEvent {
    int64_t time;
    std::string text;
};
struct SelectAccMgnAEEvent {
    std::string aeCode;
};

} // namespace qm::wm
