// The six grid models of the futures account window, each rendering one list
// of the futures data store into its grid: the working orders, the log of
// every order, the day's trades, the positions by code and side, the net
// position per code and the account's figures. The window owns the models
// and calls them on every pass of the data-change poll; each checks its
// lists' change flags itself. No Qt. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "core/Vcltimer.h"
#include "ctp/Ctpclosebox.h"
#include "ctp/Ctpgridview.h"

struct TCtpAccOrder;
struct TCTPAccPos;

// What a model asks of the window: the close box opened on a request, or a
// message box with a text and a caption.
struct TCtpGridActions {
    std::function<void(const TCtpCloseBoxRequest&)> openCloseBox;
    std::function<void(TextId message, TextId caption)> message;
};

// The pattern every model follows: its column titles by language, an
// optional key column, and the rows it renders into the grid.
class TCtpGridModel {
  public:
    TCtpGridModel(TCtpGridView& grid, std::vector<TextId> titles, int32_t keyColumn);
    virtual ~TCtpGridModel() = default;

    // The columns, the title row and one empty body row.
    void SetupGrid();
    // The titles again, then the columns sized.
    void UpdateLanguage();
    // n body rows; none leaves one blank row with the empty look.
    void SetRowCount(int32_t n);
    void AutoSize();
    // The first body row whose key cell reads as `key`; when there is none,
    // the last body row whose key cell reads as 0 (an empty row), else -1.
    int32_t FindRow(int32_t key) const;
    // A click on a column title: the body rows sorted by the column, numbers
    // by value and other texts as texts, ascending, or descending when the
    // same title is clicked again. Rows written later keep their places.
    void SortByColumn(int32_t col);

    TCtpGridView& Grid() { return grid_; }

  protected:
    void WriteRow(int32_t row, const std::vector<std::string>& cells);

    TCtpGridView& grid_;
    std::vector<TextId> titles_;
    int32_t keyColumn_;
    int32_t sortColumn_ = -1;
    bool sortAscending_ = true;
};

// Statuses of an order still working: '1', '3', '4' and 'a'.
bool IsCtpWorkingStatus(char status);
// The eleven order cells; the log shows the insert time alone.
std::vector<std::string> CtpOrderCells(const TCtpAccOrder& order, bool logForm);

class TCtpOrderTbl final : public TCtpGridModel {
  public:
    TCtpOrderTbl(TCtpGridView& grid, TCtpGridActions actions);

    void Reload();
    void UpdateChanged();
    // Cancels the order of the selection's top row.
    void DeleteSelectedOrder();
    void DeleteOrderNo(int32_t brokerOrderSeq);
    // Cancels every working order, without asking.
    void DeleteAllOrders();
    // Opens the change box on the current row's order.
    void ChangeSelectedOrder();
    void ChangeOrderOfRow(int32_t row);

  private:
    TCtpGridActions actions_;
};

class TCtpComTradeTbl final : public TCtpGridModel {
  public:
    explicit TCtpComTradeTbl(TCtpGridView& grid);

    void Refresh();
    void Reload();

  private:
    int32_t shown_ = 0;
};

class TCtpTradeLogTbl final : public TCtpGridModel {
  public:
    explicit TCtpTradeLogTbl(TCtpGridView& grid);

    void Refresh();
    void Reload();

  private:
    int32_t shown_ = 0;
};

class TCtpPosTbl final : public TCtpGridModel {
  public:
    TCtpPosTbl(TCtpGridView& grid, TCtpGridActions actions);

    void Reload();
    void UpdateChanged();
    // The columns are sized a second after the first rewrite since the last
    // sizing.
    void RefreshIfDue();
    void ClosePosition();
    // The body row of the code and side ('2' long, else short); -1 when
    // none. The grid's selection plays no part: a grid the user never
    // clicked must follow its positions too.
    int32_t FindRow(const char* code, char direction) const;

  private:
    std::vector<std::string> Cells(const TCTPAccPos& position) const;

    TCtpGridActions actions_;
    TVclIntervalTimer sizeTimer_;
    bool dirty_ = false;
};

class TCtpNetPosTbl final : public TCtpGridModel {
  public:
    explicit TCtpNetPosTbl(TCtpGridView& grid);

    void Reload();
    void UpdateChanged();
    // The first body row of the code; -1 when none.
    int32_t FindRow(const char* code) const;

  private:
    void WriteCode(int32_t row, const char* code);
};

class TCtpSummaryTbl {
  public:
    static constexpr int32_t kRows = 11;

    explicit TCtpSummaryTbl(TCtpGridView& grid);

    void SetupGrid();
    void UpdateLanguage();
    void Reload();
    void UpdateChanged();
    // The figures are redrawn half a second after the first change since
    // the last redraw, so at most twice a second.
    void RefreshIfDue();

    TCtpGridView& Grid() { return grid_; }

  private:
    void WriteLabels();
    void WriteValues();

    TCtpGridView& grid_;
    TVclIntervalTimer drawTimer_;
    bool dirty_ = false;
};

// The account window's caption: "CTP Account Info", then below state 16
// " [NOT LOGGED IN]", else the investor, user and broker and the business
// date.
std::string CtpMainCaption();
