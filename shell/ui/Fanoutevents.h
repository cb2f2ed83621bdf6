// The events the window manager fans out to open windows. A window class
// answers an event by registering an entry point for it (Entrypoints.h);
// the fields are the entry point's arguments. Events whose walk stops at the
// first answer carry a `stop` member.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class TRegIniFile;
struct TTradeClassData;
struct TTickerData;
struct TAccOrder;

namespace qm::wm {

// A product code of up to 16 characters (not necessarily terminated).
struct ProductCode {
    char code[16] = {};

    ProductCode() = default;
    explicit ProductCode(const char* text)
    {
        if (text)
            std::memcpy(code, text, strnlen(text, sizeof(code)));
    }
    std::string Text() const { return std::string(code, strnlen(code, sizeof(code))); }
    bool operator==(const ProductCode&) const = default;
};

// --- Data-change poll and broadcasts ------------------------------------
struct PollDataChgEvent {};
struct ClearDataEvent {};
struct AccountLoadedEvent {
    bool whole;
};
struct PriceReadyEvent {};
struct LongPriceReadyEvent {};
struct InstrumentInfoEvent {};
struct ChartWebReadyEvent {};
struct CatalogLoadedEvent {};
struct WebLinkChangedEvent {
    int32_t category;
};
struct DisplaySettingsEvent {};
struct BrokerColorsEvent {};
struct LanguageEvent {};
struct TradeClassLoadedEvent {
    const TTradeClassData* tradeClass;
};
struct UserLoginEvent {};
enum class LinkKind { Price, LongPrice, Ticker, Margin, TradeBlotter };
template <LinkKind Link> struct LinkStateEvent {
    bool up;
};
struct CtpLogoutEvent {};
struct CtpAccountEvent {};

// --- Selection hand-over --------------------------------------------------
// A price was clicked; quantity is already 0 unless it is handed over.
struct FillOrderEntryEvent {
    ProductCode product;
    int32_t price;
    int32_t quantity;
    char side;
};
// A price clicked in a chart: no quantity, no side.
struct FillFromChartEvent {
    ProductCode product;
    int32_t price;
};
// A row of the chart category tables.
struct FillFromCategoryEvent {
    ProductCode product;
    int32_t price;
    int32_t quantity;
    char side;
};
// The price detail window's product input.
struct ShowProductInOrderEntryEvent {
    ProductCode product;
};
struct ShowProductEvent {
    ProductCode product;
};
// An opener's product for the window it has just opened (not a hand-over:
// it reaches only that window).
struct OpenForProductEvent {
    ProductCode product;
};
// An opener's data set for the daily chart it has just opened (0 intraday,
// 1 volatility, 2 ticker).
struct DailyChartDataSetEvent {
    int32_t dataSet;
};
struct ShowProductFromCategoryEvent {
    ProductCode product;
};
// The catalogue's product for the chart windows that show their category
// panel: mode 1 a click, 2 a double click.
struct PasteCategoryProductEvent {
    ProductCode product;
    int32_t mode;
};
struct InsertProductEvent {
    ProductCode product;
    ProductCode secondProduct;
};

// --- Trade ticks and orders -----------------------------------------------
struct TickerEvent {
    const TTickerData* ticker;
    double price; // the tick price converted once with its decimals
};
struct ResetChartMarkersEvent {};
// A position of the current account changed.
struct PositionChangeEvent {};
// The main window was resized in single-window mode: the windows of the
// layout take their places again.
struct SingleWindowResizeEvent {};
// Single-window mode: the chart and option windows show or hide their
// trading panels by the mode and the toolbar's trading-panel flag.
struct ApplySingleModePanelsEvent {};
// Single-window mode: the toolbar's page buttons; the chart window shows its
// side page `kind` (0 chart, 1 catalogue, 2 custom list).
struct SingleCategoryLoadedEvent {
    int32_t kind;
};
// Single-window mode: the toolbar's product information asks the main view
// for its selected product; `result` 0 when `product` is known, else -1.
struct SingleWindowProductEvent {
    ProductCode product{};
    int32_t result = 0;
};
// An order of the current account inserted (1), updated (2) or removed (3).
struct ChartOrderUpdateEvent {
    uint8_t change;
    const TAccOrder* order;
};

// --- Account lists, preferences and options -------------------------------
struct ReloadAccountListEvent {};
struct ClientAccountListEvent {};
struct RefreshOrderEntryControlsEvent {};
struct TradeResetEvent {};
struct ApplyPreferencesEvent {};
struct RefreshWebPaneEvent {};
struct BrokerPortalLinkEvent {};
struct RefreshWebHelpGeneralEvent {};
struct LongPriceLevelsEvent {};
struct FilterDeletedEvent {};

// --- Margin, logs and status windows ----------------------------------------
struct ShowAccountInAccMgnEvent {
    std::string account;
};
// An AE chosen in a Margin Check window or the account summary: every
// Margin Check window whose AE differs loads it.
struct SelectAccMgnAEEvent {
    std::string aeCode;
};
struct TradeConfNoticeEvent {};
struct OrderTradeLogEvent {
    int32_t a;
    int32_t b;
    int8_t kind;
    std::string text;
    const TAccOrder* order;
    std::string account;
};
struct ClearOrderTradeLogEvent {};
struct RefreshConStatusEvent {};

// --- Trade blotter --------------------------------------------------------
struct RefreshAccBoxTradesEvent {};

// --- Scripts, strategies and spread pairs -----------------------------------
// The first value window answers and ends the walk.
struct ScriptValueEvent {
    enum class Op { Show, Get, GetLabel } op;
    int32_t number;
    std::string label;  // in for Show, out for GetLabel
    double data;        // out for Get
    std::string text{}; // the data, in for Show
    bool stop = false;
};
// Each strategy manager is asked whether it may close; the first refusal
// (the window tells the user) ends the walk.
struct StrategyCloseQueryEvent {
    bool running = false;
    bool stop = false;
};

// --- Web and alert families ---------------------------------------------
// Backwards over the web boxes: with checkOnly, a web price box (mode 10)
// sets found and ends the walk; otherwise every box closes.
struct CloseWebBoxEvent {
    bool checkOnly;
    bool found = false;
    bool stop = false;
};

// --- Desktop save and restore ---------------------------------------------
// A window writes or reads its own values in `section` of the user's key.
struct SaveDesktopEvent {
    TRegIniFile* file;
    std::string section;
};
struct LoadDesktopEvent {
    TRegIniFile* file;
    std::string section;
};
// An old classic chart's entry reopened as a chart window: only its place.
struct LoadPlacementEvent {
    TRegIniFile* file;
    std::string section;
};
// Asked before a window is saved: a window that must not be saved (an order
// ticket inside an order chart, a chart bound to a strategy) sets `skip`.
struct DesktopSaveQueryEvent {
    bool skip = false;
};

} // namespace qm::wm
