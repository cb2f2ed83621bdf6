// The "Margin Watchdog" page of the preference dialog, apart from its
// widgets: what the rights show, the controls' values loaded from the margin
// watch's options (dealer/Marginoptions.h), the checks of OK and the copy
// back. The levels are kept as fractions and shown as percent.
#pragma once

#include <optional>
#include <string>

struct TMarginPreferRights {
    bool visible = false; // an administrator with the margin or loan alert right
    bool marginLevelVisible = false;
    bool loanLevelVisible = false;
};
TMarginPreferRights MarginPreferRights();

// One level as its controls hold it.
struct TPreferAlertLevel {
    bool enabled = false;
    std::string marginLevel; // percent
    std::string loanLevel;   // percent
    bool popup = false;
    bool sound = false;
    std::string popupMessage;
};

struct TMarginPreferValues {
    TPreferAlertLevel level[2];
    std::string sleepIntv;
};

TMarginPreferValues LoadMarginPrefer();
// The first failed check's message (in the current language), or none.
std::optional<std::string> ValidateMarginPrefer(const TMarginPreferValues& values,
                                                const TMarginPreferRights& rights);
void StoreMarginPrefer(const TMarginPreferValues& values);
