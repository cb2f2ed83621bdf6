// The strategy manager's grid model: one header row, then one row per
// strategy of the strategy list in list order (one empty row without any);
// 10 columns for a user who may back-test, else 8. It also keeps the five
// colour slots of the strategies and checks the adds and renames. No Qt.
#pragma once

#include "strategy/Scriptercommonddata.h"

#include <cstdint>
#include <optional>
#include <string>

constexpr int32_t kMaxStrategies = 5;
constexpr int32_t kColorSlots = 5;

enum class TStrategyColumn : int32_t {
    No,
    ProdCode,
    Name,
    Setting,
    Chart,
    Strategy,
    Run,
    Backtesting,
    Report,
    LastMsg,
};

class TStrategyTbl {
  public:
    explicit TStrategyTbl(bool mayBacktest) : mayBacktest_(mayBacktest) {}

    int32_t ColumnCount() const { return mayBacktest_ ? 10 : 8; }
    TStrategyColumn ColumnKind(int32_t col) const;
    static std::string HeaderText(TStrategyColumn kind);
    static bool IsButton(TStrategyColumn kind);
    int32_t RowCount() const;
    // Row 0 is the header; a data row without a strategy is empty.
    std::string CellText(int32_t row, int32_t col) const;
    // The strategy of a data row, or null.
    TStrategyNode* NodeOfRow(int32_t row) const;
    // The colour slot that colours the Chart and Strategy cells of the row.
    std::optional<int32_t> CellColorSlot(int32_t row, int32_t col) const;

    // "" when the name (cut to 16 characters) is free among the other
    // strategies and was taken; else the refusal's text.
    std::string Rename(int32_t row, const std::string& text);
    // Adds a strategy after the add dialog's checks; the refusal's text, or
    // "" with the new number in *no.
    std::string AddStrategy(const std::string& prodCode, const std::string& name, int32_t* no);
    // A strategy read from the settings or a file: no checks but the limit.
    int32_t AppendStrategy(const std::string& prodCode, const std::string& name);
    // Frees the strategy's colour slot and removes its row.
    void RemoveStrategy(int32_t no);
    // Empties the list and frees every slot.
    void Clear();
    bool NameTaken(const std::string& name, int32_t exceptNo) const;

    // The lowest free slot (0 when all are taken), then taken.
    int32_t TakeColorSlot();
    void FreeColorSlot(int32_t slot);
    // RGB of a colour slot.
    static uint32_t SlotColor(int32_t slot);

    bool AnyRunning() const;
    bool Full() const;

  private:
    bool mayBacktest_;
    bool slotTaken_[kColorSlots] = {};
};

// The texts the manager shows.
inline constexpr char kLimitReached[] = "Have reached the limit!";
inline constexpr char kNameExists[] = "The strategy name has existed,please input another name!";
inline constexpr char kNoProduct[] = "Please input the product code!";
inline constexpr char kNoName[] = "Please input the strategy name!";
inline constexpr char kStopAllFirst[] = "Please stop all strategy first!";
