// The rows of the manual dealing window: the orders waiting for a dealer's
// hand (the first deal-order list, links/Dealorderdata.h) as the texts of 14
// columns, one order a row, in list order; which of the four actions the
// selected order's status allows; and the actions themselves, each an order
// request of its own type. A window copies the texts into its grid
// (dealer/ui/Orderdeal.h). The model reads the list's viewer-0 flags and
// never clears them. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dealer/Aeorderrows.h"
#include "links/Dealorderdata.h"

enum TDealColumn : int32_t {
    dcAcc,
    dcOrderNo,
    dcId,
    dcOsBQty,
    dcOsSQty,
    dcPrice,
    dcValid,
    dcCond,
    dcStatus,
    dcTraded,
    dcRef,
    dcTStamp,
    dcExtOrderNo,
    dcInitiator,
    kDealColumnCount
};

// The order request types of the dealer's actions.
constexpr uint8_t kDealLock = 17;
constexpr uint8_t kDealDone = 18;
constexpr uint8_t kDealFail = 19;

// What the selected order's status allows: 1 Lock, Done and Fail (the
// orders waiting), 2 Done and Fail (locked), 3 Trade (working), 0 nothing.
int32_t DealButtonState(uint8_t status);
struct TDealButtons {
    bool lock = false;
    bool done = false;
    bool fail = false;
    bool trade = false;
};
TDealButtons DealButtonsOf(int32_t state);
// Done on an order being added asks for the exchange's order number and the
// dealer reference instead of a plain confirmation.
bool DoneNeedsOrderNumber(uint8_t status);

// The "Ext. Order #" and "Dealer Ref." typed in the "Order Added" dialog,
// checked and put into the order: false (order unchanged) when the number
// is not an integer of fewer than 10 digits; a lone sign stands for 0.
bool TakeDealInput(const std::string& extOrderNo, const std::string& dealerRef, TAccOrder& order);

class TOrderDealRows {
  public:
    static std::string Title(int32_t col);

    void Refresh();
    // Rewrites the rows of updated orders (TakeChangedRows), or everything
    // after inserts and deletes; None when the list reports no change.
    TRowsChange UpdateChanged();
    int32_t DataRowCount() const { return rows_.empty() ? 1 : static_cast<int32_t>(rows_.size()); }
    bool HasRows() const { return !rows_.empty(); }
    std::string Cell(int32_t col, int32_t row) const;
    // The grid row of the order: its own row, else the blank row, else -1.
    int32_t FindRow(const char* account, int32_t orderNo) const;
    // The listed order of a data row; false for the blank row and for an
    // order that has left the list since the row was drawn.
    bool RecordOfRow(int32_t row, TDealOrder& record) const;
    std::string AccountOfRow(int32_t row) const;
    std::vector<int32_t> TakeChangedRows();

    // The dealer's actions on a data row; nothing without a listed order,
    // when its status does not allow the action, or when the dealer says
    // no. A request the queue refuses says so ("not sent: trade link not
    // connected") and returns false.
    struct Dialogs {
        // The plain confirmation of a request type.
        std::function<bool(uint8_t requestType, const char* account, const TAccOrder& order)> confirm;
        // The "Order Added" dialog: fills the order, false when closed.
        std::function<bool(const char* account, TAccOrder& order)> orderAdded;
        // The manual trade dialog, which queues the trade itself.
        std::function<void(const char* account, const TAccOrder& order)> trade;
    };
    bool Lock(int32_t row, const Dialogs& dialogs) const;
    bool Done(int32_t row, const Dialogs& dialogs) const;
    bool Fail(int32_t row, const Dialogs& dialogs) const;
    void Trade(int32_t row, const Dialogs& dialogs) const;

  private:
    struct Row {
        TDealOrderKey key{};
        std::vector<std::string> cells;
    };
    static Row MakeRow(const TDealOrder& record);
    // The confirmed request of a type, when the status allows it.
    bool Request(int32_t row, uint8_t requestType, const Dialogs& dialogs) const;

    std::vector<Row> rows_;
    std::vector<int32_t> changedRows_;
};
