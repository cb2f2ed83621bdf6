// The broker's help and report pages: each page's caption, address and the
// kind of title command it may send. The addresses are web links of the
// broker followed by the signed query of the user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Page kinds of the title commands: only the account pages set another.
constexpr int32_t kWebHelpPageNone = 0;
constexpr int32_t kWebHelpPickAccount = 1;
constexpr int32_t kWebHelpSwitchAccount = 2;

struct TWebHelpPage {
    std::string caption;
    std::string address;    // "" when the broker gave no link for it
    std::string debugLabel; // the debug line before the address; "" for none
    int32_t kind = kWebHelpPageNone;
    bool sizeToMain = false; // two thirds of the main window's width, three quarters of its height
};

// The help page of a help id such as "help=06010000", for the logged-in user.
TWebHelpPage HelpPage(const char* helpId, const char* loggedInUser);
// An instrument's page when the instrument is given, else the page of a
// product in the price list; none for a product the list does not hold.
std::optional<TWebHelpPage> ProductInfoPage(const char* market, const char* instrument, const char* product);
// The web reports; "user" is a user id of 16 characters.
TWebHelpPage SingleOrderLogPage(const char* user, const char* account, int32_t orderNumber);
TWebHelpPage AllOrderLogPage(const char* user, const char* account);
TWebHelpPage ApprovalLogPage(const char* user, char requestType);
TWebHelpPage AccInfoPage(const char* user, const char* account);
TWebHelpPage OrderDistPage(const char* user);
TWebHelpPage PosDistPage(const char* user, const char* aeId);
TWebHelpPage TradeReportPage(const char* user);
TWebHelpPage MarginCallPage(const char* user);
TWebHelpPage WhatIfCallPage(const char* user);
TWebHelpPage MarginCutPage(const char* user, double cutLevel, double loanCutLevel);
TWebHelpPage AccReportPage(const char* address);
TWebHelpPage WebOnlineQueryPage(const char* account);
TWebHelpPage OpenTradeReportHelpPage(const char* account, const char* product, const char* currency);
TWebHelpPage TradeConfirmReportPage(const char* user, const char* account, int64_t tradeNumber,
                                    int32_t orderNumber);
// None without the broker page right.
std::optional<TWebHelpPage> BrokerPage(const char* user);
// None without the web cash right. Without a currency the current
// account's base currency is asked for.
std::optional<TWebHelpPage> CashChangePage(const char* user, const char* account, const char* currency,
                                           bool withdrawal, bool unpresented);
TWebHelpPage OnlineTeachingPage(const char* user, int32_t appTheme);
TWebHelpPage CustomerOpinionPage();
TWebHelpPage AdminJumperPage(const char* user, const char* account);
TWebHelpPage JumpActionPage(const char* caption, const char* jumpAction);
// The account's margin distribution: the report base's page with the
// user's query, the account and the time in one scrambled parameter; none
// without the report base.
std::optional<TWebHelpPage> MarginDistPage(const char* user, const char* account);

// The account window's logo page (profile page "2025") with the user's
// query, the AE id and the plain theme; "" when the profile names none.
std::string AccountLogoAddress(const char* user);
// The broker's customer-service page for the desktop's browser: the portal
// link with the time, the account, the language and the program, then the
// user's signed query; "" without a portal link.
std::string CustomerServiceAddress(const std::string& portal, const char* user, const char* account);

// The margin distribution parameter: every byte of the query exclusive-ored
// with each byte of the key shared with the web server in turn, then in
// Base64 with its padding.
std::string ScrambleParam(const std::string& query);

// The online query's key for the time: MD5 hex of (MD5 hex of the user id
// and the shared salt word) followed by the time in decimal.
std::string MakeOnlineQueryKey(const char* user, int32_t time);

// The help window closes itself once nobody is logged in, except on the
// help pages that need no login.
bool WebHelpClosesOnLogout(const std::string& address);
