/*
 * Works out the rules of single-window mode from plain arguments, without windows or state of its
 * own. One table ties each view kind to its desktop key and window class, and both the lookups and
 * the restore rule read it, so a new view starts there. For the toolbar, each link is first
 * reduced to a state number, and the states together then decide the light.
 */
#include "shell/Singlemode.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

struct ViewRow {
    int32_t kind;
    std::string_view typeKey;
    std::string_view windowClass;
};
// The two quote pages have no window class, and kSingleViewNone has no row, so looking it up gives
// empty text like any unknown kind.
constexpr std::array<ViewRow, 5> kViews = {{
    {kSingleViewChart, "VQNEWCHARTFORM3", "TfrmNewVQChart3"},
    {kSingleViewOptPrice, "OPTPRICE", "TfrmOptPrice"},
    {kSingleViewPriceDetail, "PRICEDETAIL", "TfrmPriceDetail"},
    {kSingleViewWebPrice, "SINGLEWEBPRICE", ""},
    {kSingleViewQuoteSite, "SINGLEAASTOCK", ""},
}};

const ViewRow* ViewOf(int32_t kind)
{
    const auto* row =
        std::find_if(kViews.begin(), kViews.end(), [kind](const ViewRow& r) { return r.kind == kind; });
    return row != kViews.end() ? row : nullptr;
}

constexpr int32_t kLinkBusy = 1;
constexpr int32_t kLinkUp = 2;
constexpr int32_t kLinkDown = 3;
constexpr int32_t kLoggedIn = 5;

} // namespace

std::string_view SingleViewTypeKey(int32_t kind)
{
    const ViewRow* row = ViewOf(kind);
    return row ? row->typeKey : std::string_view{};
}

std::string_view SingleViewClass(int32_t kind)
{
    const ViewRow* row = ViewOf(kind);
    return row ? row->windowClass : std::string_view{};
}

std::optional<TSinglePlace> SingleWindowPlace(std::string_view className, int32_t width, int32_t height,
                                              int32_t ownWidth)
{
    // The account window and the ticket share this top edge: in a client area 800 high it is 800 -
    // 380 - 60 = 360.
    const int32_t bottomTop = height - kSingleBottomPanelHeight - 60;
    // A client area of 1200 x 800 gives a view 1190 wide and 800 - 65 - 9 = 726 high, starting
    // right below the toolbar.
    const TSinglePlace mainView{1, kSingleToolbarHeight, width - 10, height - kSingleToolbarHeight - 9};
    if (className == "TfrmAccBox")
        return TSinglePlace{1, bottomTop, width - kSingleAccWidthAllowance - 40, kSingleBottomPanelHeight};
    if (className == "TfrmNewVQChart3" || className == "TfrmOptPrice")
        return mainView;
    // Placed from the right edge by its own width, 1200 - 330 - 40 = 830, and keeps its size
    // because width and height stay empty.
    if (className == "TfrmNewOrderEntry")
        return TSinglePlace{width - ownWidth - 40, bottomTop, {}, {}};
    if (className == "TfrmSingleWinToolbarBox")
        return TSinglePlace{1, 1, width - 10, kSingleToolbarHeight};
    if (className == "TfrmPriceDetail")
        return TSinglePlace{1, kSingleToolbarHeight, {}, kSinglePriceDetailHeight};
    return std::nullopt;
}

int32_t EmptySingleDesktopView(bool chartRight, bool optionRight)
{
    if (chartRight)
        return kSingleViewChart;
    return optionRight ? kSingleViewOptPrice : kSingleViewNone;
}

bool RestoresSingleEntry(std::string_view typeKey, int32_t singleKey, bool optionRight, bool priceDetailRight)
{
    // An empty key matches view 0 here, since that view's key is empty too; the switch below then
    // refuses it.
    if (typeKey != SingleViewTypeKey(singleKey))
        return false;
    switch (singleKey) {
    case kSingleViewChart:
        return true;
    case kSingleViewOptPrice:
        return optionRight;
    case kSingleViewPriceDetail:
        return priceDetailRight;
    default:
        return false; // the quote pages come back from the single key itself
    }
}

std::string SingleDesktopFileName(bool useFallback, const std::function<bool(const std::string&)>& exists)
{
    const std::string base = "vqsingle";
    // Without the fallback the name is fixed and exists is not called.
    if (!useFallback || exists(base + ".sdt"))
        return base + ".sdt";
    if (exists(base + ".vq2"))
        return base + ".vq2";
    return base + ".vq";
}

int32_t SingleLinkState(bool exists, bool connected, int32_t loginState, bool moving)
{
    if (!exists)
        return kLinkBusy;
    // Login counts only while connected, so a link that dropped with loginState still 5 is down,
    // or busy while moving.
    if (connected)
        return loginState == kLoggedIn ? kLinkUp : kLinkBusy;
    return moving ? kLinkBusy : kLinkDown;
}

LinkLight SingleConnectionLight(std::span<const std::optional<int32_t>> states)
{
    // An unwatched link counts as up in this test but as down in the next one. States 2, 1, 2, 2,
    // empty, 2 are therefore red, while the same row with a 2 in the empty place is yellow.
    if (std::all_of(states.begin(), states.end(),
                    [](const auto& s) { return s.value_or(kLinkUp) == kLinkUp; }))
        return LinkLight::Hidden;
    if (std::any_of(states.begin(), states.end(),
                    [](const auto& s) { return s.value_or(kLinkDown) == kLinkDown; }))
        return LinkLight::Red;
    return LinkLight::Yellow;
}

std::string SingleClockText(time_t now)
{
    struct tm local {};
    // localtime_r returns null when the year does not fit its result, and the clock text is then
    // empty.
    if (!localtime_r(&now, &local))
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string SingleLogoAddress(const std::string& page, const TWebSessionValues& session, bool administrator,
                              const std::string& aeId, bool appTheme)
{
    if (page.empty())
        return {};
    char query[1400];
    // The precisions cap page, system id and user id at 1000, 100 and 16 characters, which leaves
    // room in the buffer for the numbers and the theme flag. %g drops trailing zeros, so version 1
    // is written as 1 and release 8.8 as 8.8.
    std::snprintf(query, sizeof query, "%.1000s?lang=%d&ver=%g&rel=%g&system_id=%.100s&user_id=%.16s%s",
                  page.c_str(), session.language, session.version, session.release, session.systemId.c_str(),
                  session.userId.c_str(), appTheme ? "&app_theme=1" : "");
    std::string address = query;
    if (!administrator)
        address += "&ae_id=" + aeId.substr(0, 16);
    return address;
}
