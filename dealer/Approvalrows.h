// The rows of an approval window: the approval list of one kind
// (links/Approvaldata.h) as cell texts, one request a row, in list order,
// and the approver's action on a request. The order kind ('O') shows 13
// columns, the cash kind ('C', holding cash requests and unpresented
// cheques) 9. A window copies the texts into its grid
// (dealer/ui/Orderapprove.h). The model reads the list's viewer-0 flags and
// never clears them. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dealer/Aeorderrows.h"
#include "links/Approvaldata.h"

// The columns of both kinds; a kind shows a subset (ApprovalColumns).
enum class TApprovalColumn : int32_t {
    Reason,
    Acc,
    OrderNo,
    Id,
    BQty,
    SQty,
    Price,
    Valid,
    Cond,
    Amount,
    Type,
    Status,
    TStamp,
    Initiator,
};

constexpr uint8_t kApprovalApprove = 16;
constexpr uint8_t kApprovalReject = 19;

// What the approver chose in the dialog.
struct TApprovalChoice {
    uint8_t action = 0; // kApprovalApprove or kApprovalReject
    std::string reason; // at most 999 characters are sent
};

// The columns shown for a kind letter, left to right.
const std::vector<TApprovalColumn>& ApprovalColumns(char kind);
// The type text of a request: "Order", "Cash In", "Cash Out" (a negative
// amount) or "Unpresented Cheque".
std::string ApprovalTypeText(const TApprovalData& record);
// The request reasons as one text (the record's field is not terminated
// when full).
std::string ApprovalReasons(const TApprovalData& record);

// The approving right of a request kind: 'O' orders, 'C' and 'U' cash.
bool MayApprove(char kind);

// Sends the approver's choice on a request (3145). False, with the one
// message "not sent: trade link not connected", when the link refuses it.
bool SendApprovalChoice(const TApprovalData& record, const TApprovalChoice& choice);

// The two switches of every approval window, stored in the user's
// settings at once: the automatic pop-up and the cursor that follows the
// last redrawn row.
void SetApprovalAutoPopup(bool on);
void SetApprovalAutoFollow(bool on);

class TApprovalRows {
  public:
    // Any letter but 'O' takes the cash list.
    void SetKind(char kind);
    char Kind() const { return kind_; }
    bool IsOrderKind() const { return kind_ == 'O'; }
    int32_t ColumnCount() const { return static_cast<int32_t>(columns_->size()); }
    TApprovalColumn ColumnAt(int32_t col) const;
    // The column index of a column of the kind; -1 when the kind lacks it.
    int32_t IndexOf(TApprovalColumn column) const;
    std::string Title(int32_t col) const;
    // "Order Approval" or "Cash Approval", with " (n)" while n requests show.
    std::string Caption() const;

    void Refresh();
    // Rewrites the rows of updated requests (TakeChangedRows), or everything
    // after inserts and deletes; None when the list reports no change.
    TRowsChange UpdateChanged();
    // Data rows shown: the requests, or the one blank row.
    int32_t DataRowCount() const { return rows_.empty() ? 1 : static_cast<int32_t>(rows_.size()); }
    bool HasRows() const { return !rows_.empty(); }
    // Grid cell: row 0 the headers, rows 1.. the data.
    std::string Cell(int32_t col, int32_t row) const;
    // The grid row of the request: its own row, else the blank row, else -1.
    int32_t FindRow(const char* account, int32_t orderNo) const;
    // The listed request of a data row; false for the blank row and for a
    // request that has left the list since the row was drawn.
    bool RecordOfRow(int32_t row, TApprovalData& record) const;
    // The account of a data row; empty on the blank row.
    std::string AccountOfRow(int32_t row) const;
    std::vector<int32_t> TakeChangedRows();

    // The approver's action on a data row: nothing without a request, its
    // right or a choice (`confirm` returns false on a cancel); otherwise the
    // choice is sent. `confirm` may send itself and so keep its dialog open
    // while the link refuses; `send` is what it calls.
    using Confirm = std::function<bool(const TApprovalData& record,
                                       const std::function<bool(const TApprovalChoice&)>& send)>;
    void ApproveReject(int32_t row, const Confirm& confirm) const;

  private:
    struct Row {
        TApprovalKey key{};
        std::vector<std::string> cells;
    };
    TApprovalList* List() const;
    Row MakeRow(const TApprovalData& record) const;

    char kind_ = 'O';
    const std::vector<TApprovalColumn>* columns_ = &ApprovalColumns('O');
    std::vector<Row> rows_;
    std::vector<int32_t> changedRows_;
};
