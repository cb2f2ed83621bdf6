// The addresses of the web windows other than the help window: the general
// web window (admin and customer-service pages) and the single price page.
#pragma once

#include <cstdint>
#include <string>

// The general web window's page kinds.
constexpr int32_t kWebGeneralAdmin = 0;
constexpr int32_t kWebGeneralCustomerService = 1;

struct TWebGeneralPage {
    std::string caption;
    std::string address; // "" when there is no page to load
    int32_t kind = kWebGeneralAdmin;
};

// The admin base of the profile (or the report base's "index.html") with the
// user's query, the account and the time.
TWebGeneralPage WebGeneralAdminPage(const char* user, const char* account);
// The customer-service address with the time, account, language and
// application, then the user's query; "" without a customer-service address.
TWebGeneralPage WebGeneralCustomerServicePage(const std::string& serviceAddress, const char* user,
                                              const char* account);

// The broker's message page ("message") or tool page ("tool") of the profile's
// tool base with the login values and the time; "" without the base.
std::string WebToolPageAddress(const char* page);

// The single price page's modes.
constexpr int32_t kSinglePriceQuoteSite = 1;
constexpr int32_t kSinglePriceWebPrice = 2;

// The broker's web price page (web link 10, or 18 for the users of the
// second page) with the login values; "" without the link.
std::string SinglePriceWebPriceAddress();
// The outside quote service's host as the setting "General" /
// "QuoteSiteHost" names it ("https://host"); "" when none is set.
std::string QuoteSiteHost();
// The provider quote pages' host (the single window's QQ, AAStock and
// Google pages) as the setting "General" / "ProviderQuoteHost" names it
// ("https://host"); "" when none is set.
std::string ProviderQuoteHost();
// The outside quote service's page; "" without its host.
std::string SinglePriceQuoteSiteAddress();
// The desktop type key the single window saves for the window: by its
// single key (4 web price, 5 outside quote), "" for any other.
std::string SinglePriceDesktopType(int32_t singleKey);
