// The account figures of the trading panel beside chart window 3: eleven
// captioned values from the current account's summary, chosen by the kind
// of account the user trades (futures, margin or options), and the strip's
// warning colour.
#pragma once

#include "core/Textids.h"

#include <array>
#include <cstdint>
#include <string>

struct TAccInfo;
struct TAccSummary;

// The user's account kinds and the figure rights, from the option bits.
struct TSiniAccountKind {
    bool futures = false;
    bool margin = false;
    bool options = false;
    bool altCash = false;            // cash and margins net of the option values
    bool optionValueInLevel = false; // the margin level counts the option value as equity
    bool currentMargins = false;     // the margins are captioned "Current"
};

struct TSiniFigure {
    bool shown = false;
    TextId caption = txt::NoText;
    std::string value;
};

enum class TSiniStripColour : uint8_t { Plain, MarginCall, OverMaxMargin };

struct TSiniFigures {
    // Panels 1 to 11 at 0 to 10. Panel 1 (the account) stays hidden and is
    // captioned by SiniAccountCaption; its value is the account name.
    std::array<TSiniFigure, 11> panels;
    TSiniStripColour colour = TSiniStripColour::Plain;
};

TSiniFigures SiniAccountFigures(const TAccSummary& summary, const TAccInfo& info,
                                const TSiniAccountKind& kind);
// "Account:<number>".
std::string SiniAccountCaption(const std::string& accNo);
