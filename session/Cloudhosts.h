// The price-side host lists of a profile login, built from the cloud's
// server groups: the saved copy of the last system profile (`LoinReq`) or a
// fresh one, matched against the chosen server name, and handed to the links
// that take their hosts from the cloud.
#pragma once

// Copies the saved server groups of the logged-in system into the profile
// host list, or, when they are missing or older than a day, waits for the
// cloud client's fresh profile.
void LoinReq();
// Gives each marked price-side link its host list from the profile host list
// (or the trade server's own list when the profile has none for it).
void ApplyCloudHostLists();
