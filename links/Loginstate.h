// The session state bytes that the whole program reads to know whether a user
// and an account are logged in. They are written only by the login state
// machine (session/); they live here, below it, because the links and every
// data module read them.
#pragma once

#include <cstdint>

#include "links/Linktable.h"

// State of the user session on the trade link.
enum : uint8_t {
    kUserIdle = 0, // no trade connection
    kUserConnecting = 1,
    kUserConnected = 2, // login about to be sent
    kUserLoginSent = 4,
    kUserLoggedIn = 5,
    kUserLoggingOut = 6,
    kUserLoggedOut = 7,
    kUserRefused = 8,
};

// State of the current client account's access.
enum : uint8_t {
    kAccRequested = 4,
    kAccAccessed = 5,
    kAccReleasing = 6,
    kAccReleased = 7, // also: the session ended
    kAccError = 8,
};

// State of a link other than the trade link.
enum : uint8_t {
    kLinkIdle = 0,
    kLinkConnecting = 1,
    kLinkConnected = 2,
    kLinkLoginSent = 4,
    kLinkLoggedIn = 5,
    kLinkLoggingOut = 6,
    kLinkLoggedOut = 7,
    kLinkRefused = 8,
    kLinkAddressRequested = 11,
};

// LinkLoginStatus is indexed by the link kind (links/Linktable.h).

extern uint8_t UserLoginStatus;
extern uint8_t AccLoginStatus;
// The current account was accessed as an AE account (the access reply's tag 527).
extern bool AccessedAsAE;
extern uint8_t LinkLoginStatus[kLinkKindCount];
// Hand-over between the login dialog, the cloud profile client and the
// login state machine (see session/Loginreq.h for its values).
extern uint8_t LoginRequest;
extern int32_t SwitchSystemState;
// System id of the logged-in user's trading system (also the key of the
// saved profile sections).
extern char LoginSystemId[101];
