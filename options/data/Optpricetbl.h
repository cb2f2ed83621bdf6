// The option price table: one option series (an instrument and a delivery
// month) as rows of strikes, the calls on the left and the puts on the
// right mirrored around the strike column, the underlying on a header row
// and the account's position Greeks summed beside it. It finds the strikes
// in the market-data store, holds one price subscription per product it
// shows, writes only cells whose text changed and turns clicks on prices
// into order entry. The window's grid is reached through TOptPriceGridPort.
#pragma once

#include "core/Vcltimer.h"
#include "options/data/Optmenu.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One strike row.
struct TOptCode {
    char key[16];  // "%08d" of the scaled strike
    char call[16]; // empty when none
    char put[16];  // empty when none
    int32_t strike;
};
static_assert(sizeof(TOptCode) == 52);

// The cells the table writes; the window's grid answers it.
class TOptPriceGridPort {
  public:
    virtual ~TOptPriceGridPort() = default;
    virtual int ColCount() const = 0;
    virtual void SetColCount(int count) = 0;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int count) = 0;
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
    // The cell the user is typing into is never overwritten.
    virtual bool IsEditing(int col, int row) const { return false; }
    virtual int VisibleRows() const { return 20; }
    // The selected rows when the selection spans more than one row within
    // the strike column; empty otherwise.
    virtual std::vector<int> SelectedStrikeRows() const { return {}; }
    virtual void SetTopRow(int row) {}
};

constexpr int kOptFixedRows = 3;
constexpr int kOptUnderlyingRow = 2;
constexpr int kOptShownAround = 10;  // strikes either side of the money
constexpr int kOptMarkedRows = 1000; // rows with change marks

// Column roles, in the column order of the full modes.
enum TOptColumn : int {
    ocCallPL,
    ocCallPos,
    ocCallOpenInt,
    ocCallGroup3, // outer: Volume / Vega
    ocCallGroup2, // Low / Theta
    ocCallGroup1, // High / Gamma
    ocCallGroup0, // inner: Prv Close / Delta
    ocCallLast,
    ocCallBidQty,
    ocCallBid,
    ocCallAsk,
    ocCallAskQty,
    ocStrike,
    ocPutBidQty,
    ocPutBid,
    ocPutAsk,
    ocPutAskQty,
    ocPutLast,
    ocPutGroup0,
    ocPutGroup1,
    ocPutGroup2,
    ocPutGroup3,
    ocPutOpenInt,
    ocPutPos,
    ocPutPL,
    ocColumnCount
};

// Column modes: 0 prices, 1 option parameters, 2 position parameters, 3 simple.
constexpr int kOptModePrice = 0;
constexpr int kOptModeOptParm = 1;
constexpr int kOptModePosParm = 2;
constexpr int kOptModeSimple = 3;

// A cell's colours as 0x00BBGGRR; kOptColourNone leaves the grid's own (the
// row bands of the data rows).
struct TOptCellColours {
    uint32_t font;
    uint32_t background;
};
constexpr uint32_t kOptColourNone = 0x1FFFFFFF;
constexpr uint32_t OptRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

class TOptPriceTbl {
  public:
    explicit TOptPriceTbl(TOptPriceGridPort& grid, int initialMode = kOptModePrice);
    ~TOptPriceTbl();
    TOptPriceTbl(const TOptPriceTbl&) = delete;
    TOptPriceTbl& operator=(const TOptPriceTbl&) = delete;

    void BuildColumns();
    void SetColumnMode(int mode);
    int GetColumnMode() const { return mode_; }
    // The grid column of a role; -1 when the mode has none.
    int ColumnOf(TOptColumn role) const { return columns_[role]; }

    // Web mode: the strikes come from the menu's series list (the window's,
    // it outlives the table's use of it) and the underlying from its reply;
    // null: the market-data store's option products.
    void SetWebMenu(const TOptMenu* menu) { web_ = menu; }
    bool WebMode() const { return web_ != nullptr; }
    void SetWebUnderlying(const std::string& code) { webUnderlying_ = code.substr(0, 16); }
    const std::string& WebUnderlying() const { return webUnderlying_; }
    // Stores the series and loads it, centred at the money.
    void SetSeries(const char* instrument, int year, int month, int day);
    // Loads the series again without centring.
    void Reload();
    void SetRates(double interestRate, double dividendYield);
    void SetAtTheMoneyMode(bool on, bool reload);
    void SetEnterOrderMode(bool on) { enterOrderMode_ = on; }
    // Black style: light text on black, the strikes in blue.
    void SetBlackStyle(bool on) { blackStyle_ = on; }
    bool BlackStyle() const { return blackStyle_; }
    // The colours the grid paints a cell with in the current style.
    TOptCellColours CellColours(int col, int row) const;

    void RefreshAll(bool recompute);
    // The three price steps of the window's poll and its position step.
    void MarkPriceChanges();
    // At most every 0.5 s: PaintMarked.
    void PollPriceChanges();
    // Repaints the marked row sides with their analytics recomputed (rows
    // from 1000 on in full), reloads a pending series and the summary.
    void PaintMarked();
    void PollAtTheMoney();
    void PollPositions();

    // 0 and the product of a cell; -1 when the cell has none.
    int GetCellProduct(int col, int row, std::string& code) const;
    // 0 with the cell's product code and its detail: the name, in option
    // parameter mode the position's effective Greeks, and the expiry; -1
    // when the cell has no product.
    int GetCellInfo(int col, int row, std::string& code, std::string& detail) const;
    // Order entry from a cell (a click, double click or Enter).
    void CellAction(int col, int row);

    const std::string& Underlying() const { return underlying_; }
    const std::string& Instrument() const { return instrument_; }
    // The series month: "yyyy/mm", "yyyy/mm/dd" with a day, "" without.
    std::string MonthText() const;
    const std::vector<TOptCode>& Strikes() const { return all_; }
    const std::vector<TOptCode>& Shown() const { return shown_; }
    bool ReloadPending() const { return reloadPending_; }

    // Hand-overs to the windows: the order entries and linked price windows
    // (product, price, quantity, side), and the market order entry (mode,
    // product, side, price, quantity). Unset ones do nothing.
    std::function<void(const char* product, int32_t price, int32_t qty, char side)> fillOrderEntries;
    std::function<void(const char* product)> showInLinkedWindows;
    std::function<void(int32_t mode, const char* product, char side, int32_t price, int32_t qty)>
        showMarketOrderEntry;

  private:
    void Load(bool centre);
    void CollectStrikes();
    void CollectWebStrikes();
    void ReleaseAll();
    void Subscribe(const std::string& code);
    // Index of the first strike above the underlying's reference price; -1
    // when the instrument or the price is missing.
    int AtTheMoneyIndex() const;
    int32_t ReferencePrice() const;
    void Centre();

    void WriteCell(int col, int row, const std::string& text);
    void PaintUnderlyingRow();
    void PaintSide(int index, bool call, bool recompute);
    void PaintSummary();
    void BlankSide(int row, bool call);

    TOptPriceGridPort& grid_;
    int mode_;
    int columns_[ocColumnCount];
    std::string instrument_;
    int year_ = 0, month_ = 0, day_ = 0;
    std::string underlying_;
    const TOptMenu* web_ = nullptr;
    std::string webUnderlying_;
    std::vector<TOptCode> all_;
    std::vector<TOptCode> shown_;
    std::vector<std::string> subscribed_;
    std::vector<uint8_t> callMarks_, putMarks_;
    bool underlyingChanged_ = false;
    bool enterOrderMode_ = false;
    bool blackStyle_ = false;
    bool atTheMoneyMode_ = true;
    bool atTheMoneyPending_ = false;
    bool reloadPending_ = false;
    bool centre_ = true;
    double interestRate_ = 0, dividendYield_ = 0;
    TVclIntervalTimer refreshTimer_;
};
