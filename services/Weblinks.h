// The web link table: the broker's web page addresses by web category
// (0 to 99), filled from the trade server's web-category messages, the
// registry page names and the login and cloud profiles, and read by the web
// windows, the single window, the disclaimer dialog and the price list.
// Beside it, as entry 100, the open-trade-report page name that only the
// registry sets, and three fixed-size buffers for the server's categories 3,
// 28 and 29. All of it lives for the process, on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr int32_t kWebCategoryCount = 100;
constexpr int32_t kOpenTradeReportLink = 100;

// Some categories in use.
enum : int32_t {
    kWebUpgradeLink = 0,
    kWebChartPage = 1,
    kWebHelpLink = 2,
    kWebPanePage = 3,
    kWebProductInfoPage = 4,
    kWebReportBase = 9,
    kWebPricePage = 10,
    kWebNavigationPage1 = 20,
    kWebNavigationPage2 = 21,
    kWebDataBase = 22,
    kWebDesktopBase = 23,
    kWebOtherPricePage = 27,
    kWebOptionMenuService = 28,
    kWebCatalogueService = 29,
    kWebDisclaimerServer = 30,
    kWebFirstSpeedProbe = 33,
    kWebLastSpeedProbe = 37,
};

// WebCategoryLinks[kOpenTradeReportLink] is the open-trade-report page name.
extern std::string WebCategoryLinks[kWebCategoryCount + 1];
// The server's category 3, 28 and 29 texts, each cut to its buffer.
extern char WebCategory3Text[1001];
extern char WebCategory28Text[256];
extern char WebCategory29Text[1001];
// The login session's category 3 text.
extern std::string SessionWebCategory3Text;
// Set when a run of web-category messages ended; the trade blotter's load
// steps wait for it.
extern bool WebCategoriesReceived;

// The link, or "" for a category outside the table.
const std::string& WebLink(int32_t category);
// The broker's logo page: web category 3 as the trade server set it, else
// the login profile's logo page (its value 2025); "" when neither is known.
std::string LogoPageLink();

// What the table asks of modules built elsewhere; unset entries are skipped.
struct TWebLinkHooks {
    // The cloud profile client's flags: category 4 is locked (the profile set
    // the product information page), category 3 is taken into the table
    // (the profile gave no trade web links).
    std::function<bool()> linkLocked{};
    std::function<bool()> profileLinks{};
    std::function<void()> refreshWebPanes{};
    std::function<void(int32_t category)> webLinkChanged{};
    // The speed test: probe 1 to 5 got its link.
    std::function<void(int32_t probe)> speedProbeLink{};
    // The price-server navigation: whether either navigation page arrived,
    // and its state (3: no navigation page, the configured hosts are used).
    std::function<bool()> navigationPageReceived{};
    std::function<void(int32_t state)> setNavigationState{};
    std::function<void()> refreshWebHelpGeneralWindows{};
};
// Each module sets its own entries.
TWebLinkHooks& WebLinkHooks();

// The machine settings' help link and report page names as the table's
// first entries, which the trade server's categories may replace.
void SeedWebLinksFromSettings();
// One web-category message of the trade server. Categories of 100 and above
// are not stored but still announced.
void OnWebCategory(const char* text, int32_t category);
// The first message of another kind after a run of web-category messages.
void OnWebCategoryEnd();
// The logout and pre-login resets: the session's category 3 text, entries
// 1, 3, 23 and 27 and the category 3 and 29 buffers are emptied; the other
// entries stay.
void ResetSessionWebLinks();

namespace qm::testing {
// Empties everything, as at program start.
void ResetWebLinks();
} // namespace qm::testing
