// The lists of the links' stores that belong to the logged-in user, emptied
// by the logout and pre-login resets (shell/ui/Accountreset.h) so that the
// next user of the terminal starts without them.
#pragma once

// The products, options, linked codes, trade classes and catalogue lists
// are emptied and the product data is no longer complete; price requests no
// one holds are dropped and the held ones are sent again after the next
// price login. Markets, instruments and tick tables stay.
void ClearSessionPriceData();
// The trade classes (emptied before every login).
void ClearTradeClasses();
// The AE trades and the trade confirmations.
void ClearAETradeData();
