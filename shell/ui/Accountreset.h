// The resets that bring the data modules and the open windows back to an
// empty state: when the current account is released or changed, when the
// user logs out and before a new login. The lists belong to their modules,
// which empty them through the hooks; this unit fixes the order and tells
// the windows.
#pragma once

#include <functional>

struct TSessionResetHooks {
    // The other data of the current account: loaded flags, margin record,
    // done trades and the order trade log.
    std::function<void()> clearAccountData{};
    // The logout reset's lists: products, options, requests, margin, AE,
    // dealing, approval and margin-call lists, the trade blotter, the price
    // sequence, the catalogue, the speed-test flags and the login texts.
    std::function<void()> clearLogoutData{};
    // The pre-login reset's trade data: trade logs, AE orders, dealing and
    // approval lists, trade classes, the trade blotter and the web orders.
    std::function<void()> clearTradeData{};
    // The pre-login reset's login texts, user record and counters.
    std::function<void()> clearUserLogin{};
};
TSessionResetHooks& SessionResetHooks();

// Forgets the current account and shows every open window the emptied lists at once.
void ClearCurrentAccount();
void ResetSessionOnLogout();
void ResetTradeData();
void ResetUserLogin();
// ClearCurrentAccount, ResetTradeData, ResetUserLogin.
void ResetSessionForLogin();
