// What the price and trading windows watch of the server side: a product's
// record updated since their last poll, a link logged in, and the colour a
// grid takes while its link is down.
#pragma once

#include <string>

#include "core/Desktopprop.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"

// The product's record was marked updated since the windows' last poll (the
// data-change step clears the marks); false for "" and before the store.
bool ProductUpdated(const std::string& code);

inline bool IsLinkLoggedIn(TLinkKind kind)
{
    return LinkLoginStatus[kind] == LinkStatus::LoggedIn;
}

// The background of a grid whose link is down: red in every scheme.
constexpr TColor kLinkDownColor = 0x0000FF;
