// Market-maker quote entry: up to five bid and five ask levels around a mid
// price, each an order of the current account known by its reference
// ("@B1" to "@B5", "@A1" to "@A5"); what each level shows, the checks, and
// the add, change and delete requests that bring the orders to the levels.
#pragma once

#include "orders/Orderchecks.h"

#include <array>
#include <cstdint>
#include <string>

struct TAccOrder;

namespace qm::mmquote {

constexpr int kLevels = 5;

struct Level {
    std::string spread;
    std::string qty;
};

// What the window's edits hold.
struct Quote {
    std::string product;
    std::string mid;
    std::array<Level, kLevels> bid{};
    std::array<Level, kLevels> ask{};

    std::array<Level, kLevels>& Side(char side) { return side == 'B' ? bid : ask; }
    const std::array<Level, kLevels>& Side(char side) const { return side == 'B' ? bid : ask; }
};

enum class EditColour { Empty, Valid, Invalid };
enum class EditKind { Mid, Spread, Qty };
EditColour ColourOfEdit(EditKind kind, const std::string& text);

enum class LevelColour { NoOrder, Differs, Matches };

// "@B1" for the bid of level 1.
std::string LevelRef(char side, int level);
// The first order of the account's list on the product and side with the
// level's reference and a quantity still open, or null. `level` counts from 1.
const TAccOrder* LevelOrder(const std::string& product, char side, int level);
// Mid price plus spread, each read as a decimal number of the product.
int32_t LevelPrice(const Quote& quote, const Level& level);
int32_t LevelQty(const Level& level);
// "(500)12.34" for a bid, "12.36(500)" for an ask, "" without an order.
std::string LevelLabel(const std::string& product, char side, int level);
LevelColour ColourOfLevel(const Quote& quote, char side, int level);

// Each refusal is a message box with the prompt's caption.
bool CheckLevel(const TCheckPrompt& prompt, const Quote& quote, char side, int level);
// Adds, changes or leaves the level's order; nothing for a zero price or quantity.
void ReplaceLevel(const Quote& quote, char side, int level);
// Deletes the level's order, when there is one.
void ClearLevel(const std::string& product, char side, int level);
// "&Replace" on a level's label: an empty spread or quantity clears it.
void ReplaceOrClearLevel(const TCheckPrompt& prompt, const Quote& quote, char side, int level);
// Both sides, the bids first unless the level-1 bid rises above its order's
// price, so that a rising bid does not meet the old asks.
void ReplaceAll(const TCheckPrompt& prompt, const Quote& quote);
void ClearSide(const std::string& product, char side);

// One up-down step of a level's spread that keeps the levels in order; the
// level's spread text changes in place.
void StepSpread(Quote& quote, char side, int level, int32_t direction);

} // namespace qm::mmquote
