// The login state machine's checks of the dealer links, the margin-check
// and trade-blotter links: each link is connected by the address request
// and logs in once connected, and these checks react to its last event once
// per poll, as the price-side checks do, with the differences of each link.
#pragma once

#include <cstdint>

#include "base/seam/Seam.h"

// What the dealer links' logins need of the margin lists; none installed:
// nothing is asked.
class TDealerLoginHost {
  public:
    virtual ~TDealerLoginHost() = default;
    // The margin link logged in: the margin lists ask for the user's accounts.
    virtual void AccMgnQueryUser(const char* /*userId*/) {}
};
inline qm::Seam<TDealerLoginHost> DealerLoginHost{"DealerLoginHost"};

void CheckLoginMCS();
void CheckLoginTBS();
// Installs both checks on the login hooks.
void InstallDealerLogin();
// Sends the logout of the margin-check or trade-blotter link (by
// TLinkKind); 0 when it was sent, -1 for another kind or a link not made.
int32_t SendDealerLinkLogout(int kind);
