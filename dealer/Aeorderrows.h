// The rows of the AE order grid: the AE order list (dealer/Aeinfo.h) as the
// cell texts of 14 columns, one order a row, with the Own and Only AE
// filters, and the order actions on the selected or on all listed rows.
// A window copies the texts into its grid (dealer/ui/Aeordertbl.h). The
// model reads the list's viewer-0 flags and never clears them. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dealer/Aeinfo.h"
#include "dealer/Keyedrows.h"

enum TAEOrderColumn : int32_t {
    aoAcc,
    aoOrderNo,
    aoId,
    aoOsBQty,
    aoOsSQty,
    aoPrice,
    aoValid,
    aoCond,
    aoStatus,
    aoTraded,
    aoInitiator,
    aoRef,
    aoTStamp,
    aoExtOrderNo,
    kAEOrderColumnCount
};

// The one switch of every AE trade window: each action on a row first makes
// the row's account the current account. A desktop load sets it; on by default.
extern bool AutoChangeAcc;

class TAEOrderRows {
  public:
    // At most one is on; the owning window keeps them apart.
    bool own = false;    // only orders the logged-in user entered
    bool onlyAE = false; // only orders not entered by the client himself

    // --- Rows ------------------------------------------------------------------
    void Refresh();
    // Rewrites the rows of updated orders (TakeChangedRows), or everything
    // after inserts and deletes; None when the list reports no change.
    TRowsChange UpdateChanged();
    // Rewrites the rows of the orders of a product whose data came late.
    void RefreshProduct(const std::string& code);
    // Data rows shown: the orders, or the one blank row.
    int32_t DataRowCount() const { return rows_.empty() ? 1 : static_cast<int32_t>(rows_.size()); }
    bool HasOrders() const { return !rows_.empty(); }
    // Grid cell: row 0 the headers, rows 1.. the data.
    std::string Cell(int32_t col, int32_t row) const;
    static std::string Title(int32_t col);
    // The grid row of the order: its own row, else the blank row, else -1.
    int32_t FindRow(const char* account, int32_t orderNo) const;
    // The listed order of a data row; false for the blank row and for an
    // order that has left the list since the row was drawn.
    bool OrderOfRow(int32_t row, TAEOrder& record) const;
    // The account of a data row (16 characters); empty on the blank row.
    std::string AccountOfRow(int32_t row) const;
    // Grid rows rewritten since the last call.
    std::vector<int32_t> TakeChangedRows();
    // Sorts the data rows by a column (numbers by value) and keeps the order
    // that stood on `selectedRow`; returns the row it stands on now.
    int32_t SortByColumn(int32_t col, bool ascending, int32_t selectedRow);

    // --- Actions (each asks as the order confirmation setting says) ------------
    // Delete, activate or inactivate the orders of the selected grid rows,
    // each with its own account. Nothing in an AE view of an account.
    void DeleteSelected(const std::vector<int32_t>& rows);
    void ActivateSelected(const std::vector<int32_t>& rows);
    void InactivateSelected(const std::vector<int32_t>& rows);
    // One question naming "ALL", then every listed order: delete all,
    // activate the inactive ones, inactivate the others. Nothing in an AE
    // view or on the blank row.
    void DeleteAll();
    void ActivateAll();
    void InactivateAll();
    // The order of the row in the change form (value 1) or deleted through
    // it, for the row's account; with AutoChangeAcc the account is made
    // current first.
    void ChangeOrderAt(int32_t row);
    void DeleteOrderAt(int32_t row);
    void SwitchToAccountAt(int32_t row);

  private:
    struct Row {
        TAEOrderKey key;
        std::array<std::string, kAEOrderColumnCount> cells;
    };
    bool Passes(const TAEOrder& record) const;
    static Row MakeRow(const TAEOrder& record);
    void ActOnSelected(uint8_t requestType, const std::vector<int32_t>& rows);
    void ActOnAll(uint8_t bulkType, uint8_t requestType);
    // Queues the request for the order, or for every part of its split
    // order; `done` collects what went out, so that no part goes twice.
    static void Queue(uint8_t requestType, const TAEOrder& record, bool allParts,
                      std::vector<TAEOrderKey>& done);
    // The change form's action on the row's order, the account made current first.
    void ActOnOrderAt(int32_t row, const std::function<void(const TAEOrder&)>& act);

    std::vector<Row> rows_;
    std::vector<int32_t> changedRows_;
};

// Whether the user may act on AE orders (the order buttons and the change
// and delete items); every action checks it too.
bool MayActOnAEOrders();
