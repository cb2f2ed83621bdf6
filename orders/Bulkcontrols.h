// The bulk order window's entry controls as logic: which boxes take input,
// which show, which ticks the rules take off and what the price box reads,
// from the product, the chosen condition, the ticks and the user's rights;
// and the prices the Enhanced Stop and OCO pages derive from one another.
// Nothing here touches a control.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the rules read: the boxes as they stand before the rules run.
struct TBulkControlInput {
    bool product = false;       // the product box is not empty
    int32_t condition = -1;     // the selected condition's code; -1 for none
    int32_t conditionItems = 0; // items of the condition list
    int32_t validity = 0;       // 0 Today, 1 FaK, 2 FoK, 3 GTC, 4 Date
    int32_t stopItem = 0;       // item of the stop list; 3 is "Stop Market"
    bool groupText = false;     // the group box is not empty
    bool lockGroup = false;
    bool lockProduct = false;
    bool stop = false; // "Stop/TriggerLmt"
    bool auction = false;
    bool market = false;
    bool inactive = false;
    bool bbMarket = false;
    bool trailStop = false;
    bool stopTol = false;
    bool stopGtd = false;
    bool dealer = false;            // user right 2
    bool stopMarketRight = false;   // user right 130
    bool marketOrders = false;      // market orders allowed at login
    bool tPlus1Right = false;       // user right 137
    bool restrictedAccount = false; // the current account's restricted-access flag
};

// The condition pages, one panel each; the Bull & Bear market panel goes
// with the Bull & Bear page.
enum class TBulkPage : int32_t {
    General,
    Stop,
    Time,
    HighLow,
    Oco,
    Stock,
    StockTrade,
    Iceberg,
    BookTrade,
    Count
};

enum class TBulkPriceText { Unchanged, Auction, Market };

struct TBulkControls {
    // Group and product rows.
    bool groupPanel = false;
    bool groupLock = false; // its tick
    bool groupLockVisible = false;
    bool groupButtons = false; // "+" and "-"
    bool groupBox = false;
    bool groupGrey = false;
    bool productReadOnly = false;
    bool productGrey = false;
    // The condition list, the quantity, Buy and Sell.
    bool entry = false;
    bool conditionVisible = false;
    std::array<bool, static_cast<size_t>(TBulkPage::Count)> pages{};
    // Normal page.
    bool validity = false;
    bool specDate = false;
    bool specDateVisible = false;
    bool stopTick = false;
    bool stopList = false;  // the stop list and its price
    bool resetStop = false; // stop list back to its first item, its price emptied
    bool stopMarket = false;
    bool auction = false;
    bool auctionVisible = false;
    bool market = false;
    bool marketVisible = false;
    bool inactive = false;
    bool inactiveVisible = false;
    bool tPlus1Visible = false;
    // Enhanced Stop page: side, level and the three ticks; then the edits of the ticks.
    bool stopPage = false;
    bool trailStep = false;
    bool stopTolerance = false;
    bool stopGtdDate = false;
    bool schedule = false; // Time to Send
    bool bbLevels = false; // profit, loss and loss tolerance
    bool bbMarket = false; // its tick
    bool openTolerance = false;
    bool oco = false;
    bool brokerIds = false; // Trade Booking
    bool price = false;
    bool orderValue = false;
    TBulkPriceText priceText = TBulkPriceText::Unchanged;
    // Ticks the rules took off. Taking off AO or Market empties the price
    // box, as their clicks do.
    bool untickStop = false;
    bool untickAuction = false;
    bool untickMarket = false;
    bool untickInactive = false;

    bool Page(TBulkPage page) const { return pages[static_cast<size_t>(page)]; }
    bool EmptyPrice() const { return untickAuction || untickMarket; }
};

// The rules, run until they settle: a tick they take off is read again as
// off, as its click runs them once more.
TBulkControls BulkControlStates(TBulkControlInput input);

// The texts the derived prices are computed from and written to.
struct TBulkPriceFields {
    std::string price;
    std::string stopLevel;
    std::string stopTol;
    std::string ocoLevel;
    std::string ocoTol;
    std::string ocoPrice;    // label
    std::string ocoTolPrice; // label
};

// How the product's prices read and write.
struct TBulkPriceFormat {
    int32_t decimals = 0;
    int32_t tick = 1;
};

// Enhanced Stop with side 'B', 'S' or 0. `priceEdited`: the price box was
// just left, and its distance from the level becomes the tolerance when
// that is ticked; otherwise the price becomes the level (or the typed price
// without a level) moved by the tolerance towards the worse side.
void DeriveBulkStopPrice(TBulkPriceFields& fields, char side, bool tolTicked, bool priceEdited,
                         const TBulkPriceFormat& format);
// OCO with side 'B', 'S' or 0: the stop's limit is its level moved by the tolerance.
void DeriveBulkOcoPrices(TBulkPriceFields& fields, char side, const TBulkPriceFormat& format);
