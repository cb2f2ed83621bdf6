// The small market panel of the full order entry forms: five depth levels of
// bid and ask beside the five latest trades, the product's day figures, and
// what picking a cell hands back to the form (a price, and from a quantity
// cell the quantity down to that level), or a quote request when the picked
// side is empty. The form's grid shows what this model gives; no Qt here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Grid layout: one header row, then levels 1 to 5.
constexpr int32_t kEntryDepthCols = 6;
constexpr int32_t kEntryDepthRows = 6;
constexpr int32_t kEntryDepthLevels = 5;
enum : int32_t {
    kDepthColBidQty = 0,
    kDepthColBid = 1,
    kDepthColAsk = 2,
    kDepthColAskQty = 3,
    kDepthColLast = 4,
    kDepthColLastQty = 5,
};
constexpr std::array<int32_t, kEntryDepthCols> kEntryDepthWidths{38, 71, 71, 38, 71, 44};

// The seven day figures, in this order: open, previous close, high, low,
// volume, turnover, change.
enum : size_t { kFigOpen, kFigClose, kFigHigh, kFigLow, kFigVolume, kFigTurnover, kFigChange, kFigCount };

struct TEntryDepthDisplay {
    std::array<std::string, kFigCount> figures;
    // Rows are levels 1 to 5, columns as the grid's.
    std::array<std::array<std::string, kEntryDepthCols>, kEntryDepthLevels> cells;
};

// The owner's handler of a pick: price as a scaled integer of the product,
// quantity 0 for none, side 'B' (bid cells) or 'S' (ask cells).
using TPickPrice = std::function<void(const std::string& code, int32_t price, int32_t qty, char side)>;

class TEntryDepthModel {
  public:
    TEntryDepthModel() = default;
    ~TEntryDepthModel();
    TEntryDepthModel(const TEntryDepthModel&) = delete;
    TEntryDepthModel& operator=(const TEntryDepthModel&) = delete;

    TPickPrice OnPickPrice;

    // Follows `code` (16 characters): the old product's subscription is
    // released before the new one is taken, so at most one is held.
    void SetProduct(const std::string& code);
    const std::string& Product() const { return product_; }

    // What the panel shows; all empty for no product, a product missing
    // from the store or one whose trade class is not enabled.
    TEntryDepthDisplay Display() const;
    // The store and the product's own record carry their changed marks.
    bool DataChanged() const;

    // The user picked the cell (column, grid row): the price of that side
    // and level goes to OnPickPrice, with the quantity down to the level
    // from a quantity cell; an empty side asks the market for a quote.
    void PickCell(int32_t col, int32_t row) const;
    // While auto price is on, a bid or ask price cell hands its price over.
    void HandPrice(int32_t col, int32_t row) const;
    void SetAutoPrice(bool on) { autoPrice_ = on; }
    bool AutoPrice() const { return autoPrice_; }
    // A bid or ask price of a level with auto price on: the selection shows.
    bool ShowsSelection(int32_t col, int32_t row) const;

  private:
    std::string product_;
    bool autoPrice_ = false;
};
