// Single-window mode's fixed arrangement: a toolbar across the top, one main
// view below it (chart, option window, price detail or a quote page), the
// account window and the ticket at the bottom. These are its rules without
// windows: where each kind of window stands in the main window's client
// area, which view an empty desktop opens, which saved entries come back,
// the desktop file's name, and the toolbar's connection light and clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/Websession.h"

// The layout's fixed sizes.
inline constexpr int32_t kSingleToolbarHeight = 65;
inline constexpr int32_t kSingleBottomPanelHeight = 380;
inline constexpr int32_t kSingleAccWidthAllowance = 328;
inline constexpr int32_t kSinglePriceDetailHeight = 500;

// The main view kinds, the values of "SingleKey".
enum SingleViewKind : int32_t {
    kSingleViewNone = 0,
    kSingleViewChart = 1,
    kSingleViewOptPrice = 2,
    kSingleViewPriceDetail = 3,
    kSingleViewWebPrice = 4,
    kSingleViewQuoteSite = 5,
};

// The desktop's form type key of a view kind; empty for any other value.
std::string_view SingleViewTypeKey(int32_t kind);
// The window class of the views that are windows of their own (1 to 3).
std::string_view SingleViewClass(int32_t kind);

// A window's place in single-window mode; an empty member keeps the value.
struct TSinglePlace {
    std::optional<int32_t> left, top, width, height;
    bool operator==(const TSinglePlace&) const = default;
};
// The place of a window of `className` in a client area of width x height;
// `ownWidth` is the window's current width. Empty for classes the layout
// does not place.
std::optional<TSinglePlace> SingleWindowPlace(std::string_view className, int32_t width, int32_t height,
                                              int32_t ownWidth);

// The view an empty single-window desktop opens: the chart with the chart
// right, else the option window with the option right, else none.
int32_t EmptySingleDesktopView(bool chartRight, bool optionRight);
// Whether a saved entry of `typeKey` comes back on a desktop whose view is
// `singleKey`.
bool RestoresSingleEntry(std::string_view typeKey, int32_t singleKey, bool optionRight,
                         bool priceDetailRight);

// "vqsingle.sdt"; with useFallback, when that file does not exist,
// "vqsingle.vq2", and when that does not exist either, "vqsingle.vq".
std::string SingleDesktopFileName(bool useFallback, const std::function<bool(const std::string&)>& exists);

// The toolbar's connection light.
enum class LinkLight { Hidden, Red, Yellow };
// A link's state for the light: 1 absent, connected without login, or
// connecting or disconnecting (`moving`); 2 logged in; 3 failed or closed.
int32_t SingleLinkState(bool exists, bool connected, int32_t loginState, bool moving);
// The light of six links (trade, price, long price, information, margin
// check, trade blotter); an empty state is a link that is not watched.
LinkLight SingleConnectionLight(std::span<const std::optional<int32_t>> states);

// The toolbar clock's text of a time: "%02d:%02d:%02d" in local time.
std::string SingleClockText(time_t now);

// The mode's program-wide state, kept by the main window: the main view
// shown and the toolbar's flag for the trading panels of the chart and
// option windows (which the chart window also sets at its first account
// load and clears with its panel's close button).
struct TSingleModeState {
    int32_t singleKey = kSingleViewChart;
    bool tradingPanels = false;
};

// The broker's logo page (the page of web category 3) with the session's
// query; the toolbar's asks for the application theme; a user who is not an
// administrator adds the current account's AE id. Empty without a page.
std::string SingleLogoAddress(const std::string& page, const TWebSessionValues& session, bool administrator,
                              const std::string& aeId, bool appTheme);
