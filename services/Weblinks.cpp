/*
 * Keeps the table of web links and passes each incoming category on to the modules that use it.
 * OnWebCategory first lets Store write the text, then lets Apply do the follow-up work on what was
 * stored, and only then announces the change. Other modules take part through the hooks, which may
 * be unset. SeedWebLinksFromSettings overwrites its entries, so it belongs before the first server
 * message.
 */
#include "services/Weblinks.h"

#include <cstring>
#include <utility>

#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "services/Profile.h"
#include "session/Servernav.h"

std::string WebCategoryLinks[kWebCategoryCount + 1];
char WebCategory3Text[1001];
char WebCategory28Text[256];
char WebCategory29Text[1001];
std::string SessionWebCategory3Text;
bool WebCategoriesReceived = false;

namespace {

TWebLinkHooks& Hooks()
{
    return WebLinkHooks();
}

// Calling an empty std::function throws, so an unset hook is skipped here.
template <class Hook, class... Args> void CallWebLinkHook(const Hook& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

// The size comes from the array type. At most N - 1 bytes are copied, leaving room for the
// terminator: a 2000-byte text keeps 255 bytes in a 256-byte buffer. The text must not be null.
template <size_t N> void CopyCut(char (&buffer)[N], const char* text)
{
    const size_t length = strnlen(text, N - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// If the root settings cannot be opened the value is dropped without a log line; a failed close is
// logged.
void WriteRootGeneral(const char* name, const std::string& value)
{
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    ini->WriteString("General", name, value);
    if (!CloseIni(std::move(ini)))
        WriteLog("Web Link: %s not saved", name);
}

// Indexes the table directly, so the caller must have checked the category range.
void Store(const char* text, int32_t category)
{
    switch (category) {
    case kWebPanePage:
        CopyCut(WebCategory3Text, text);
        break;
    case kWebProductInfoPage:
        // Without a hook the link counts as unlocked and is stored.
        if (!(Hooks().linkLocked && Hooks().linkLocked()))
            WebCategoryLinks[category] = text;
        break;
    case kWebOptionMenuService:
        CopyCut(WebCategory28Text, text);
        break;
    case kWebCatalogueService:
        DebugPrint("Tcc WebId Category :%d", category);
        CopyCut(WebCategory29Text, text);
        break;
    default:
        WebCategoryLinks[category] = text;
        break;
    }
}

// Must run after Store, since the report base case edits the entry Store has just written.
void Apply(const char* text, int32_t category)
{
    switch (category) {
    case kWebUpgradeLink:
        // Kept for the settings only: this build has no self-upgrading
        // installer to hand the address to.
        WriteRootGeneral("UpgradeLink", text);
        break;
    case kWebHelpLink:
        WriteRootGeneral("HelpLink", text);
        break;
    case kWebPanePage:
        // Kept at full length, unlike the buffer that Store fills.
        SessionWebCategory3Text = text;
        if (Hooks().profileLinks && Hooks().profileLinks()) {
            WebCategoryLinks[category] = text;
            // Called after the entry is set, so the panes can read the new link.
            CallWebLinkHook(Hooks().refreshWebPanes);
        }
        break;
    case kWebReportBase:
        // An empty base stays empty: it tells the report menus the user may not see them.
        if (!WebCategoryLinks[category].empty() && WebCategoryLinks[category].back() != '/')
            WebCategoryLinks[category] += '/';
        break;
    default:
        // Categories 33 to 37 become probes 1 to 5, for example 35 - 33 + 1 = 3.
        if (category >= kWebFirstSpeedProbe && category <= kWebLastSpeedProbe)
            CallWebLinkHook(Hooks().speedProbeLink, category - kWebFirstSpeedProbe + 1);
        break;
    }
}

} // namespace

// Accepts 100 as well, the open-trade-report entry. The static empty string keeps the returned
// reference valid for other numbers.
const std::string& WebLink(int32_t category)
{
    static const std::string none;
    return category >= 0 && category <= kWebCategoryCount ? WebCategoryLinks[category] : none;
}

// Apply fills entry 3 only while the profileLinks hook answers true.
std::string LogoPageLink()
{
    const std::string& link = WebLink(kWebPanePage);
    return link.empty() ? ProfileLinks.logoPage : link;
}

// Built on first use, so it is ready even for a caller that runs during static initialisation.
TWebLinkHooks& WebLinkHooks()
{
    static TWebLinkHooks hooks;
    return hooks;
}

void SeedWebLinksFromSettings()
{
    const std::pair<int32_t, const std::string*> seeds[] = {
        {kWebHelpLink, &MachineOptions.HelpLink},
        {5, &WebPages.SingleOrderLogPage},
        {6, &WebPages.AccSrchPage},
        {7, &WebPages.PosDistPage},
        {8, &WebPages.ReportOrderPage},
        {11, &WebPages.MarginCallPage},
        {12, &WebPages.WhatIfCallPage},
        {13, &WebPages.MarginCutPage},
        {14, &WebPages.TradeReportPage},
        {15, &WebPages.AllOrderLogPage},
        {16, &WebPages.CustInfoPage},
        {17, &WebPages.ApprovalLogPage},
        {kOpenTradeReportLink, &WebPages.OpenTradeReport},
    };
    for (const auto& [category, value] : seeds)
        WebCategoryLinks[category] = *value;
}

void OnWebCategory(const char* text, int32_t category)
{
    if (!text)
        text = "";
    // Stops below 100, so a server message cannot overwrite the open-trade-report name.
    if (category >= 0 && category < kWebCategoryCount) {
        Store(text, category);
        Apply(text, category);
    }
    NavWebLinkCategory(category);
    CallWebLinkHook(Hooks().webLinkChanged, category);
}

void OnWebCategoryEnd()
{
    // An unset hook counts as no page received, so state 3 is set.
    if (!(Hooks().navigationPageReceived && Hooks().navigationPageReceived()))
        CallWebLinkHook(Hooks().setNavigationState, 3);
    CallWebLinkHook(Hooks().refreshWebHelpGeneralWindows);
    WebCategoriesReceived = true;
}

// WebCategory28Text, WebCategoriesReceived and the hooks are left as they are.
void ResetSessionWebLinks()
{
    SessionWebCategory3Text.clear();
    for (int32_t category : {kWebChartPage, kWebPanePage, kWebDesktopBase, kWebOtherPricePage})
        WebCategoryLinks[category].clear();
    WebCategory3Text[0] = '\0';
    WebCategory29Text[0] = '\0';
}

namespace qm::testing {

// Also removes the hooks, so a test installs its own after this call.
void ResetWebLinks()
{
    for (auto& link : WebCategoryLinks)
        link.clear();
    WebCategory3Text[0] = WebCategory28Text[0] = WebCategory29Text[0] = '\0';
    SessionWebCategory3Text.clear();
    WebCategoriesReceived = false;
    Hooks() = {};
}

} // namespace qm::testing
