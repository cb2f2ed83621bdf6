// The single window's rules apart from its widgets: the quote area's modes
// and the addresses of its pages, the hand-over of a product from a web
// page, the settings' load rule and which tables a data-change poll
// refreshes.
#pragma once

#include "services/Websession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Quote modes ("QuoteMode"): the custom page, the broker's streaming page,
// the native quote panel.
enum SingleQuoteMode : int32_t { kQuoteModeWeb = 0, kQuoteModeStreaming = 1, kQuoteModePanel = 2 };
// Web modes ("WebMode"): the provider quote pages, or the user's own address.
enum SingleWebMode : int32_t { kWebModeQQ = 0, kWebModeAAStock = 1, kWebModeGoogle = 2, kWebModeCustom = 3 };

// The default "CustomUrl": the outside service's real-time quote of 00001.
inline constexpr const char* kSingleDefaultCustomUrl =
    "https://quote.example.com/tc/ltp/rtquote.aspx?symbol=00001";

// A stored "QuoteMode" as the window opens with it: the streaming page
// needs the web price right, the panel the price detail right; otherwise
// the custom page.
int32_t SingleQuoteModeOnLoad(int32_t stored, bool webPriceRight, bool priceDetailRight);

// The streaming quote page: `page` (web category 10, or 18) followed by the
// user id and the lower-cased query with the MD5 key of language and user.
// The single-sign-on token goes only to an https page. Empty without a page.
std::string SingleStreamingAddress(const std::string& page, const TWebSessionValues& session,
                                   const std::string& ssoToken);

// The provider quote page on `host` of web mode 0 to 2 for `product`; empty
// for the custom mode, without a product or without a host.
std::string SingleProviderQuoteAddress(const std::string& host, int32_t webMode, const std::string& product,
                                       int32_t language);

// A product handed over by a web page's status or title text
// "VQ:code;field;price" (or "AASTOCKS:..."): the code as the page gives it
// and the price, 0 when empty or not a number. Empty for any other text.
struct TWebHandOver {
    std::string code;
    double price = 0;
};
std::optional<TWebHandOver> ParseWebHandOver(std::string_view text);

// What changed since the last data-change poll, and which of the account
// tables the poll refreshes for it.
struct TSinglePollChanges {
    bool sentOrders = false, accountOrders = false, positions = false, balances = false, rates = false;
    bool accountInfo = false, accountControl = false, doneTrades = false, companyTrades = false;
    bool products = false;
};
struct TSinglePollSteps {
    bool orders = false, positions = false, balances = false, summary = false, summaryPrices = false;
    bool doneTrades = false, companyTrades = false;
    bool operator==(const TSinglePollSteps&) const = default;
};
TSinglePollSteps SinglePollSteps(const TSinglePollChanges& changed);
