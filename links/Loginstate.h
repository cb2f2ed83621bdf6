// The session state bytes that the whole program reads to know whether a user
// and an account are logged in. They are written only by the login state
// machine (session/); they live here, below it, because the links and every
// data module read them.
#pragma once

#include <cstdint>

#include "links/Linktable.h"

// State of the user session on the trade link.
enum class UserStatus : uint8_t {
    Idle = 0, // no trade connection
    Connecting = 1,
    Connected = 2, // login about to be sent
    LoginSent = 4,
    LoggedIn = 5,
    LoggingOut = 6,
    LoggedOut = 7,
    Refused = 8,
};

// State of the current client account's access.
enum class AccStatus : uint8_t {
    Requested = 4,
    Accessed = 5,
    Releasing = 6,
    Released = 7, // also: the session ended
    Error = 8,
};

// State of a link other than the trade link.
enum class LinkStatus : uint8_t {
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    LoginSent = 4,
    LoggedIn = 5,
    LoggingOut = 6,
    LoggedOut = 7,
    Refused = 8,
    AddressRequested = 11,
};

// LinkLoginStatus is indexed by the link kind (links/Linktable.h).

extern UserStatus UserLoginStatus;
extern AccStatus AccLoginStatus;
// The current account was accessed as an AE account (the access reply's tag 527).
extern bool AccessedAsAE;
extern LinkStatus LinkLoginStatus[kLinkKindCount];
// Hand-over between the login dialog, the cloud profile client and the
// login state machine (see session/Loginreq.h for its values).
extern uint8_t LoginRequest;
// Progress of a switch to another trading system chosen in the system
// switching window.
enum class SwitchState : int32_t {
    None = 0,
    Requested = 1,    // the window logs the user out
    LinkClosed = 2,   // the trade link closed after the request
    ReadyToLogin = 3, // the main window's poll starts the login timer
    LoggingIn = 4,    // the switch login runs
    Refused = 6,      // the switch login was refused: an ordinary login follows
};
extern SwitchState SwitchSystemState;
// System id of the logged-in user's trading system (also the key of the
// saved profile sections).
extern char LoginSystemId[101];
