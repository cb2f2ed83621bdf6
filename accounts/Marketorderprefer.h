// The "Simulated Market Order" page of the preference dialog, apart from its
// widgets: what the rights show, the controls' values loaded from the order
// key options (core/Options.h `OrderKeys`), the check of OK and the copy
// back.
#pragma once

#include <optional>
#include <string>

struct TMarketOrderPreferRights {
    bool visible = false; // the client market order or the auto-liquidation right
    bool clientMOVisible = false;
    bool quickCloseVisible = false;
};
TMarketOrderPreferRights MarketOrderPreferRights();

struct TMarketOrderPreferValues {
    bool clientMO = false;
    std::string clientMOTicks;
    bool quickClose = false;
};

TMarketOrderPreferValues LoadMarketOrderPrefer();
// The failed check's message (in the current language), or none.
std::optional<std::string> ValidateMarketOrderPrefer(const TMarketOrderPreferValues& values);
void StoreMarketOrderPrefer(const TMarketOrderPreferValues& values);
