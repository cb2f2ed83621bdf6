// The shell's answer for the shared dialogs it has: the account access
// request, the product-code prompt and the Debug window. The other shared
// dialogs join as their folders build them.
#pragma once

void InstallSharedDialogHost();
// After every change of the main window's stay-on-top switch: the margin-call
// windows and the market order dialog that exist stay on top again (they are
// never taken off it here).
void ApplyTopmostToToolWindows();
