// The option board's grid model: the quotes of one instrument's options of
// one expiry month, one row per strike (at most 100), the call's quote on
// the left, the strike in the middle and the put's on the right, the
// account's net positions at both edges and the month's futures contract
// on the row above. Holds one price subscription per shown product.
#pragma once

#include "options/data/Optpricetbl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TRTCode {
    char key[16]; // "%08d" of the scaled strike
    char call[16];
    char put[16]; // empty when none
    int32_t strike;
};
static_assert(sizeof(TRTCode) == 52);

constexpr int kRTColumns = 19;
constexpr int kRTStrikeColumn = 9;
constexpr int kRTFixedRows = 3;
constexpr int kRTUnderlyingRow = 2;
constexpr size_t kRTCapacity = 100;

class TRTTbl {
  public:
    explicit TRTTbl(TOptPriceGridPort& grid);
    ~TRTTbl();
    TRTTbl(const TRTTbl&) = delete;
    TRTTbl& operator=(const TRTTbl&) = delete;

    void SetCaptions();
    void SetInstrument(const std::string& instrument, int year, int month);
    void Rebuild();
    void RefreshAll();
    // The data-change poll's two steps.
    void UpdatePositions();
    void UpdatePrices();
    // 0 and the product of a cell; -1 for the strike column, the header
    // rows and rows without a strike.
    int CellProduct(int col, int row, std::string& code) const;
    // "CODE (name)"; -1 when the cell has no product the store knows.
    int CellDetail(int col, int row, std::string& text) const;
    // A double click or Enter: the product, the side of the column, its
    // price and (on a quantity column) its quantity to the order windows.
    void CellAction(int col, int row);

    const std::string& Underlying() const { return underlying_; }
    const std::vector<TRTCode>& Rows() const { return rows_; }

    std::function<void(const char* product, int32_t price, int32_t qty, char side)> fillOrderEntries;
    std::function<void(const char* product)> showInLinkedWindows;

  private:
    void ReleaseAll();
    void Subscribe(const std::string& code);
    void WriteCell(int col, int row, const std::string& text);
    void PaintUnderlying();
    void PaintHalf(size_t index, bool call);
    void ClearPutHalfOfUnderlyingRow();

    TOptPriceGridPort& grid_;
    std::string instrument_;
    int year_ = 0, month_ = 0;
    std::string underlying_;
    std::vector<TRTCode> rows_;
    std::vector<std::string> subscribed_;
};
