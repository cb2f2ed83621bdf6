// The shell's answer for the shared dialogs it has: the account access
// request, the product-code prompt and the Debug window. The other shared
// dialogs join as their folders build them.
#pragma once

void InstallSharedDialogHost();
