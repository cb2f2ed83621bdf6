// The resets that bring the data modules and the open windows back to an
// empty state: when the current account is released or changed, when the
// user logs out and before a new login. The lists belong to their modules,
// which empty them through the hooks (the folders above the shell through
// services/Sessionlists.h); this unit fixes the order and tells the windows.
// The trading-system list stays: system switching reads it across its own
// quiet logout.
#pragma once

// Forgets the current account and shows every open window the emptied lists at once.
void ClearCurrentAccount();
void ResetSessionOnLogout();
void ResetTradeData();
void ResetUserLogin();
// ClearCurrentAccount, ResetTradeData, ResetUserLogin.
void ResetSessionForLogin();
