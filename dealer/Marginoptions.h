// The margin watch's options: section "MarginAlert" of the user's set, read
// and saved for administrators only. The dealer folder registers their rows
// from its install function (core/Options.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/Options.h"

// The two alert levels (fractions) and what each does.
struct TMarginAlertOptions {
    bool Enabled1 = true;
    bool Enabled2 = true;
    double Level1 = 0.5;
    double Level2 = 0.3;
    double LoanAlertLevel1 = 1.0;
    double LoanAlertLevel2 = 1.0;
    bool ShowPopup1 = true;
    bool ShowPopup2 = true;
    bool PlaySound1 = true;
    bool PlaySound2 = true;
    std::string PopupMessage1 = "* Low Margin Alert *";
    std::string PopupMessage2 = "* Extreme Low Margin Alert *";
    int32_t SleepInterval = 300;
};
extern TMarginAlertOptions MarginAlert;

std::span<const TOptionRow> MarginAlertRows();
