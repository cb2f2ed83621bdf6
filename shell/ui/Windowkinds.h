// One kind value per window class, for the window registry's exact class
// test (qm::gui::Form::Kind). A derived window class gets its own value.
// New window classes add their kind here, at the end.
#pragma once

#include <cstdint>

enum TWindowKind : int32_t {
    wkNone = 0,
    wkLockDesktop, // TfrmLockDesktop
    wkClock,       // TfrmClock
};
