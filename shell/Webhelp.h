// The broker's help and report pages: each page's caption and address. The
// addresses are web links of the broker followed by the signed query of the
// user.
#pragma once

#include <cstdint>
#include <string>

// Page kinds of the title commands: only the account pages set another.
constexpr int32_t kWebHelpPageNone = 0;

struct TWebHelpPage {
    std::string caption;
    std::string address;    // "" when the broker gave no link for it
    std::string debugLabel; // the debug line before the address
};

// The help page of a help id such as "help=06010000", for the logged-in user.
TWebHelpPage HelpPage(const char* helpId, const char* loggedInUser);
// The web reports of the main menu, for a user (16 characters).
TWebHelpPage PosDistPage(const char* user, const char* aeId);
TWebHelpPage TradeReportPage(const char* user);
TWebHelpPage MarginCallPage(const char* user);
TWebHelpPage WhatIfCallPage(const char* user);

// The help window closes itself once nobody is logged in, except on the
// help pages that need no login.
bool WebHelpClosesOnLogout(const std::string& address);
