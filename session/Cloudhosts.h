// The price-side host lists of a profile login, built from the cloud's
// server groups: the saved copy of the last system profile (`LoinReq`) or a
// fresh one, matched against the chosen server name, and handed to the links
// that take their hosts from the cloud.
#pragma once

#include <cstdint>

// Copies the saved server groups of the logged-in system into the profile
// host list, or, when they are missing or older than a day, waits for the
// cloud client's fresh profile.
void LoinReq();
// Gives each marked price-side link its host list from the profile host list
// (or the trade server's own list when the profile has none for it).
void ApplyCloudHostLists();
// A server-address reply of a profile login: a price-side link the trade
// server names no address for keeps the server's list aside and takes its
// hosts from the cloud, which `LoinReq` builds after the third price-side
// reply; every other reply goes to `OnLinkAddresses`.
void ReadLoginProfileList(int16_t code, const char* host, uint16_t port, int32_t returnCode,
                          const char* text);
