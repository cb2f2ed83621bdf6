// The login state machine's checks of the dealer links, the margin-check
// and trade-blotter links: each link is connected by the address request
// and logs in once connected, and these checks react to its last event once
// per poll, as the price-side checks do, with the differences of each link.
#pragma once

#include <functional>

struct TDealerLoginHooks {
    // The margin link logged in: the margin lists ask for the user's
    // accounts (AccMgnQueryUser). Unset: nothing is asked.
    std::function<void(const char* userId)> accMgnQueryUser;
};
extern TDealerLoginHooks DealerLoginHooks;

void CheckLoginMCS();
void CheckLoginTBS();
// Installs both checks and the two links' logouts on the login hooks.
void InstallDealerLogin();
