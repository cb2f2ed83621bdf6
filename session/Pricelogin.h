// The login state machine's checks of the price-side links (price, long
// price, information): each link logs in by itself once connected, and the
// state machine reacts to its last event once per poll. The margin-check and
// trade-blotter checks join through their own hooks.
#pragma once

#include <cstdint>

// Step 3 of the login poll: the three price-side links in order, then the
// margin-check and trade-blotter links when the user has right bit 2.
void CheckLoginNonTS();
// One price-side link's last event (by TLinkKind).
void CheckLoginPS(int kind);
// Installs the checks and the price links' request resets on the login
// hooks.
void InstallPriceLogin();
// Sends the logout of a price-side link (by TLinkKind); 0 when it was sent,
// -1 for another kind or a link not made.
int32_t SendPriceLinkLogout(int kind);
