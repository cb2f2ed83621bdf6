// The window manager's side of single-window mode: the mode flag (the
// login's "Simple Style"), the toolbar, the switch between main views, the
// fitting of every window to the main window's client area, and the walks
// that concern only the single-mode views. The chart window 3 and the option
// window are reached only by class id and by the single-mode events of
// Fanoutevents.h, so the mode works whether they are built or not.
#pragma once

#include "shell/ui/Fanoutevents.h"

#include <cstdint>

// The main window's single-window state; null before the main window exists.
struct TSingleModeState;
TSingleModeState* SingleModeState();

// The login dialog's single-window mode ("SingleMode" of the login settings).
bool SingleWindowModeOn();

// Opens the single-mode toolbar while a user is logged in in single mode.
void OpenSingleWinToolbar();
// Shows the main view `kind` (1 chart, 2 option window) and saves the
// desktop; nothing unless a user is logged in.
void SwitchSingleWindow(int32_t kind);
// Places every open window of the layout in a client area of width x height.
void SetSingleWinSize(int32_t width, int32_t height);
// The chart and option windows re-apply their trading panels.
void ApplySingleModePanels();
// The selected product of the first chart window 3, else of the first
// option window: 0 with the product, -1 without; 0 when neither is open.
int32_t GetSingleWindowProduct(qm::wm::ProductCode& product);
// The first chart window 3 shows its side page `kind`.
void OnSingleCategoryLoaded(int32_t kind);
