// The spread pair fan-outs of the window manager: an edited pair handed to
// the first open window that keeps a pair list, and a chosen pair handed to
// every open second spread entry window. Windows answer them from their
// own registration (shell/ui/Entrypoints.h).
#pragma once

#include <cstdint>

#include "ctp/Ctparb.h"
#include "shell/ui/Entrypoints.h"

// Mode 1 adds the pair, mode 2 changes the selected one; the first window
// that answers takes it and the walk stops.
struct ArbPairToWindowsEvent {
    int32_t mode = 0;
    TCTPArbPrice pair{};
    bool stop = false;
};
struct ArbPairBroadcastEvent {
    TCTPArbPrice pair{};
};

constexpr int32_t kArbPairAdd = 1;
constexpr int32_t kArbPairChange = 2;

// Nothing for any other mode, nor when no such window is open.
void AddOrChangeSpreadPair(int32_t mode, const TCTPArbPrice& pair);
void SelectSpreadPair(const TCTPArbPrice& pair);

// A window class that keeps a pair list takes the edit box's pair: added,
// or changed in place of its selected one; the walk stops there.
template <class W> void AnswerArbPairToWindows()
{
    qm::wm::Answer<ArbPairToWindowsEvent, W>([](W& w, ArbPairToWindowsEvent& e) {
        if (e.mode == kArbPairAdd)
            w.AddPair(e.pair);
        else
            w.ChangePair(e.pair);
        e.stop = true;
    });
}
