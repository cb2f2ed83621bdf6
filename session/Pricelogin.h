// The login state machine's checks of the price-side links (price, long
// price, information): each link logs in by itself once connected, and the
// state machine reacts to its last event once per poll. The margin-check and
// trade-blotter checks join through their own hooks.
#pragma once

// Step 3 of the login poll: the three price-side links in order, then the
// margin-check and trade-blotter links when the user has right bit 2.
void CheckLoginNonTS();
// One price-side link's last event (by TLinkKind).
void CheckLoginPS(int kind);
// Installs the checks and the price links' request resets and logouts on
// the login hooks.
void InstallPriceLogin();
