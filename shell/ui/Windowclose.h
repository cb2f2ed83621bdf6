// Closing the working windows at logout and when the desktop is locked.
#pragma once

// Asks every MDI child to close (with keepTickers, the ticker windows stay),
// then the relay control and margin-call windows and, when they are shown,
// the account value alert window and the tool kit window.
void CloseAllWindows(bool keepTickers);
void RefreshWebHelpGeneralWindows();
