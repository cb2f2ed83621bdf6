// The click-to-trade price ladder of one product: one data row per price
// tick with the highest price on top, the market's bid and ask quantities at
// each price, the current account's own buy and sell orders there, a mark for
// the newest trade, the day's high, low and open, the previous close and the
// best bid and ask. Clicks add an order at a row's price or delete the own
// orders there; a dropped own-order cell moves those orders to another price.
//
// The model holds the cell texts and styles; the window copies them into its
// grid and hands it the grid's clicks. Every order goes through the order
// checks and the order request queue. It reads the viewer-0 change flags of
// the product store and the order list and never clears them.
//
// A futures instrument's ladder (price source 2, while the futures session
// runs) reads the futures price and order lists instead: prices become
// integers of the instrument's tick decimals, depth shows five levels, and
// orders go to the futures session as inserts and cancels without account
// checks or confirmation. A move cancels the orders and leaves copies at the
// new price in the session's re-price list, placed again once each cancel
// is confirmed.
#pragma once

#include "core/Desktopprop.h"
#include "core/Vcltimer.h"
#include "links/Pricedata.h"

#include <cstdint>
#include <string>
#include <vector>

struct TAccOrder;
struct TCtpProduct;
struct CThostFtdcOrderField;

enum TLadderColumn : int32_t {
    lcDelBuy,
    lcBuy,
    lcBid,
    lcAddBuy,
    lcPrice,
    lcAddSell,
    lcAsk,
    lcSell,
    lcDelSell,
    lcMark,
    kLadderColumnCount
};
constexpr int32_t kLadderFixedRows = 2;
constexpr int32_t kLadderDefaultDataRows = 31;
constexpr int32_t kLadderColumnWidths[kLadderColumnCount] = {30, 63, 50, 30, 120, 30, 50, 63, 30, 0};

// What the ladder asks of a data cell beyond the grid's own colours.
struct TLadderCellStyle {
    TColor fontColor = -1; // -1: the grid's
    TColor background = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

constexpr TColor kLadderMaroon = 0x000080;
constexpr TColor kLadderGreen = 0x008000;
constexpr TColor kLadderWhite = 0xFFFFFF;
constexpr TColor kLadderBidBack = 16770248;
constexpr TColor kLadderAskBack = 15256831;
constexpr TColor kLadderLoadingBack = 0xE0E0E0;

// A working plain order: working or partly traded, no condition, type 0.
// Only these are moved, deleted and pulled out by the ladder.
bool IsWorkingPlainOrder(const TAccOrder& order);

// Row height from the grid font's point size: 8 pt 21, 10 pt 24, 12 pt 27.
int32_t LadderRowHeight(int32_t fontSize);

class TMouseTradeTbl {
  public:
    TMouseTradeTbl();
    ~TMouseTradeTbl();
    TMouseTradeTbl(const TMouseTradeTbl&) = delete;
    TMouseTradeTbl& operator=(const TMouseTradeTbl&) = delete;

    // --- The window's boxes ---------------------------------------------
    std::string quantityText; // the quantity box
    std::string accountText;  // the (hidden) account box

    // --- Shape and texts ------------------------------------------------------
    int32_t DataRowCount() const { return dataRows_; }
    int32_t RowCount() const { return kLadderFixedRows + dataRows_; }
    // From the grid's height; the rows are rewritten.
    void SetDataRowCount(int32_t rows);
    const std::string& Cell(int32_t col, int32_t row) const;
    TLadderCellStyle CellStyle(int32_t col, int32_t row, const TDesktopColors& colors) const;
    // Column titles (row 1) in the current language.
    void UpdateLanguage();

    // --- Product and options --------------------------------------------------
    // Moves the price subscription and re-centres.
    void SetProduct(const char* code);
    const char* Product() const { return code_; }
    // Price source 1 (own system) or 2 (futures).
    int32_t PriceSource() const { return priceSource_; }
    bool CtpMode() const { return priceSource_ == 2; }
    // Into futures mode once the futures instruments arrived: true when the
    // ladder switched.
    bool RecheckCtpMode();
    // The open/close code of futures orders: 0 open, 1 close, 3 close today.
    void SetCtpOpenClose(char code) { ctpOpenClose_ = code; }
    char CtpOpenClose() const { return ctpOpenClose_; }
    // The futures instrument's price decimals and its tick as an integer.
    int32_t CtpDecimals() const;
    int32_t CtpTick() const;
    void SetTPlus1(bool on) { tPlus1_ = on; }
    bool TPlus1() const { return tPlus1_; }
    void SetAutoCentre(bool on);
    bool AutoCentre() const { return autoCentre_; }

    // --- Movement ---------------------------------------------------------------
    void Centre();
    void Scroll(int32_t direction);
    // 'H', 'L', 'O' or 'C'.
    void JumpTo(char letter);
    int32_t TopPrice() const { return topPrice_; }
    bool BestOutOfView() const { return bestOutOfView_; }

    // --- Display ----------------------------------------------------------------
    void Refresh();
    void RefreshHeader();
    // True when the rows were rewritten (a change mark or a re-centring).
    bool Poll();

    // --- Orders -----------------------------------------------------------------
    int32_t RowPrice(int32_t row) const;
    bool CheckAccount() const;
    void AddOrder(int32_t row, int32_t col);
    void DeleteAt(int32_t row, int32_t col);
    void DeleteSelected(int32_t row, int32_t col);
    void MoveOrders(int32_t fromRow, int32_t toRow, int32_t col);
    // 'B', 'S', or 0 for both sides.
    void PullOut(char side);
    // A click (double: a double click) as the click method option wants it.
    void ClickCell(int32_t col, int32_t row, bool doubleClick);
    // The futures price of a row: by its mark, else its price text; 0 for
    // a fixed row or without the instrument's price record.
    double RowPriceCtp(int32_t row) const;

  private:
    bool IsDataRow(int32_t row) const { return row >= kLadderFixedRows && row < RowCount(); }
    std::string& At(int32_t col, int32_t row);
    void PlaceCentre();
    int32_t MoveUp(int32_t price, int32_t ticks) const;
    void BlankDataRows();
    void WriteRow(int32_t row, int32_t price, const TProduct& product, bool enabled, double multiplier,
                  int32_t levels);
    void ForEachWorkingOrder(char side, int32_t price, bool anyPrice, void (*action)(TAccOrder&, void*),
                             void* context) const;
    void DeleteOrders(char side, int32_t price, bool anyPrice) const;
    // The product's record, or an all-zero one.
    TProduct Record() const;
    bool MayPriceRow(int32_t price, const TProduct& product) const;
    void Subscribe();
    void Release();

    // --- Futures mode ---------------------------------------------------------
    // The instrument's price record, or an all-zero one.
    bool CtpRecord(TCtpProduct& record) const;
    void LoadCtpInstrument();
    int32_t CtpInt(double price) const;
    void PlaceCentreCtp();
    void RefreshCtp();
    void WriteRowCtp(int32_t row, int32_t price, const TCtpProduct& record);
    void RefreshHeaderCtp();
    bool PollCtp();
    void ScrollCtp(int32_t direction);
    void JumpToCtp(char letter);
    void AddOrderCtp(int32_t row, int32_t col);
    void DeleteAtCtp(int32_t row, int32_t col);
    void MoveOrdersCtp(int32_t fromRow, int32_t toRow, int32_t col);
    void PullOutCtp(char side);
    // Copies of the instrument's cancellable orders of one direction, at
    // one integer price or at any.
    std::vector<CThostFtdcOrderField> CtpOrdersToAct(char direction, int32_t price, bool anyPrice) const;

    std::vector<std::string> cells_; // RowCount() x kLadderColumnCount
    int32_t dataRows_ = kLadderDefaultDataRows;
    char code_[kCodeSize + 1] = {};
    bool subscribed_ = false;
    bool tPlus1_ = false;
    bool autoCentre_ = false;
    int32_t priceSource_ = 1;
    int32_t ctpDecimals_ = 0;
    int32_t ctpTick_ = 1;
    char ctpOpenClose_ = 0;
    bool bestOutOfView_ = false;
    int32_t topPrice_ = 0;
    TVclIntervalTimer autoCentreTimer_;
};
