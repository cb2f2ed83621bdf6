// The web box's pages: the broker's web chart, web price and link pages and
// the second "Other Price" page, and the product a page hands over through
// its title.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The web box's modes (the web category it shows); any other is a link page.
constexpr int32_t kWebBoxChart = 1;
constexpr int32_t kWebBoxPrice = 10;

// The web chart page (web link 1) with the login values, and the product
// when given; "" when nobody is logged in or the link is missing.
std::string WebChartHome(const char* product);
// The link page of a mode (web link 18 for the web price of the users of the
// second page); "" without the link.
std::string WebLinkHome(int32_t mode);
// The other price page (web link 27); "" without the link.
std::string WebOtherPriceHome();

// "AASTOCKS" or "VQ" ":" product ";" side ";" price: the product normalised
// (an all-digit code becomes "%04d.HK") and the price (0 when none).
struct TProductHandOver {
    std::string product;
    double price = 0;
};
std::optional<TProductHandOver> ParseProductHandOver(std::string_view title);
