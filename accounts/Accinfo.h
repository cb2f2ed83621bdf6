// What the Account Info window decides apart from its widgets: the caption,
// the account typed or picked in its account box, where the logo page's new
// windows go, the controls the user's rights and options show, the captions
// of the order pop-up, the tick steppers and the name the position grid is
// saved under.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// --- Caption ------------------------------------------------------------------

struct TAccCaptionParts {
    std::string title;        // "Account Info" in the current language
    std::string account;      // the current account, empty when none
    std::string name;         // its name, already in the current language
    std::string ae;           // the account's AE code
    bool aeView = false;      // the account is an AE code seen in net basis
    std::string netWarning;   // the net-basis warning text
    std::string switchTarget; // a switch to another trading system is under way
    std::string switchName;
    std::string notLoggedIn; // "NOT LOGGED IN"
};

// "Title - [ACC<Name>] AE:AE01", "Title - [ACC(AE)] warning",
// "Title - [ACC<Name>] (switching ...)" or "Title - NOT LOGGED IN".
std::string AccInfoCaption(const TAccCaptionParts& parts);
// The name cut to 100 characters, with " ...." when it filled its field.
std::string AccCaptionName(const std::string& name);

// --- Account box --------------------------------------------------------------

// The account a typed text stands for: a list entry equal to it, else the
// account the mapping file gives it, else the text completed by the account
// mask; at most 16 characters.
std::string NormalizeAccountText(const std::string& typed, const std::vector<std::string>& list);
// The first 16 characters without trailing blanks, tabs, CR and LF.
std::string AccountTextToApply(const std::string& text);
// Whether applying the text switches the account: it is not empty and
// differs from the current account (both compared as 16-character fields).
bool AccountTextSwitches(const std::string& text, const char* current16);

// A picked account handed back by a web page: 1 to 16 printable characters.
bool IsAcceptableAccountText(const std::string& text);

// --- Logo pane ----------------------------------------------------------------

// Where a new window the logo page asks for goes instead: the address under
// the pointer when there is one, else the address the page's first script
// opens with "window.open ('...'", else the address the page asked for.
std::string LogoNewWindowAddress(const std::string& statusText, const std::string& firstScript,
                                 const std::string& requestedUrl);

// --- Rights and options -------------------------------------------------------

struct TAccBoxControls {
    bool accountBoxEnabled = false;
    bool accInfoButton = false;
    bool adminButtons = false;
    bool stockChangeTrade = false;
    bool rejectTrade = false;
    bool manualTradeEntries = false;
    bool orderLogEntries = false;
    bool accOrderLogButton = false;
    bool onlineQueryButton = false;
    bool reloadAccount = false;
    bool closeAtMarket = false;
    bool posChange = false;
    bool optionQuoteRequest = false;
    bool quickClose = false;
    bool reportButtons = false;
    bool filterDeleted = false;
    bool quotePrice = false;
    bool reverse = false;
    bool targetQty = false;
    bool tradeBlotterTab = false;
};

// From the logged-in user's rights and the options; `adminPageSet` says
// whether the administration page is configured.
TAccBoxControls AccBoxControls(bool adminPageSet);
// The window is not opened for a user holding right bit 116.
bool AccInfoWindowForbidden();

// --- One-time password ----------------------------------------------------------

// The six-character code read from fixed positions of the single-sign-on
// token; empty when the token is too short to hold them.
std::string OneTimePasswordCode(const std::string& token);
// "One Time Password: 3F9A2C" with the label in the current language.
std::string OneTimePasswordText(const std::string& label, const std::string& code);

// --- Order pop-up and steppers ------------------------------------------------

// "&Change Order #12".
std::string OrderEntryCaption(const std::string& text, int32_t orderNo);
// "Bulk Delete [HSIZ5] Buy+Sell" and "Bulk Delete [HSIZ5] Sell".
std::string BulkAllCaption(const std::string& text, const char* product16, const std::string& buy,
                           const std::string& sell);
std::string BulkSideCaption(const std::string& text, const char* product16, const std::string& side);

// The decimal integer at the start of the text; 0 when there is none.
int32_t TickCountOf(const std::string& text);
// The stepper's new text: the count plus `delta`, without bounds.
std::string SteppedTickText(const std::string& text, int32_t delta);

// --- Saving the position grid -------------------------------------------------

// "Position_ACC1_20261214_093000".
std::string ProposedPositionFileName(const std::string& title, const std::string& account, int64_t now);
// The chosen name with its file name's first "." and what follows replaced
// by ".txt" (text filter) or ".csv"; folders keep their dots.
std::string PositionSavePath(const std::string& chosen, bool textFilter);
