// The poll steps of the login state machine after the trade link's check:
// the move of a broken link to the next host of its list, the relogin after
// a lost trade connection, the logout after inactivity, the password-change
// prompt and the futures gateway login box; and the operations that move the
// price-side links to other hosts, the server's session-ending notice and its
// trading-system list. Pop-ups are queued and never block the poll; only the
// relogin count-down is modal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/seam/Installation.h"

// What the link checks need of the windows (all unset in tests that do not
// care: an unset hook means "no such window").
struct TLinkCheckHooks {
    std::function<bool()> isLoginDialogVisible;
    std::function<bool()> loginDialogExists;
    std::function<bool()> isPasswordChangeVisible;
    // The relogin count-down, modal; true when the relogin goes ahead.
    std::function<bool()> askRelogin;
    std::function<void()> showPasswordChange;
    // The business-date option is on and the business date not processed yet.
    std::function<bool()> businessDatePending;
    std::function<void()> showCtpLoginBoxWhenDue;
    std::function<void()> restoreMainWindow;
    std::function<void()> requestShowLogin;
    std::function<void()> refreshSystemSwitching;
};
extern TLinkCheckHooks LinkCheckHooks;

// The trading systems the trade server offers the user.
struct TCasSystem {
    int32_t index;
    char userId[17];
    char systemId[17];
    char name[3][41]; // English, Traditional Chinese, Simplified Chinese
};
struct TCasSystemList {
    std::vector<TCasSystem> systems;
    bool received = false;
};
extern TCasSystemList CasSystems;

// The poll steps (the relogin's is installed with the checks).
void CheckIdleTime();
void CheckUserStatus();
void CheckCtpAutoShowLoginBox();

// Ends the user session after a lost or refused link and starts the trade
// relogin by the next host.
void LogoutForRelogin();
// Connects every closed link to its current host.
void RequestClosedLinkAddresses();
// Moves the three price-side links to their next hosts together.
void RotatePriceServers();
// Moves one price-side link (83, 87 or 88) to its next host.
void RotatePriceServer(int16_t code);
// The price link logs in again (at its first host) in the new language.
void ChangeLanguageOnLinks();

// The server ended the session (notice number > 0) with a text for the user.
void OnLoginNotice(int32_t number, const char* text);
// The trading-system list push: `count` items in each ';'-separated text.
void OnSystemList(int32_t count, const char* systemIds, const char* userIds, const char* englishNames,
                  const char* traditionalNames, const char* simplifiedNames);
// Item `index` of a ';'-separated text that must hold `expected` items,
// blanks kept; "####" when the count differs.
std::string GetDelimitedItem(const char* text, int32_t expected, int32_t index);

// Installs the checks on the login's hooks and the language change on the
// link set; the relogin's check keeps its rounds in an object `program` owns.
void InstallLinkCheck(qm::Installation& program);
