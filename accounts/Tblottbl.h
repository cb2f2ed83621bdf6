// The rows and texts of the trade blotter table: the twenty column texts of a
// blotter entry, the filters that narrow the entries with their matching
// rules, the ordering used for sorting, the list of matched entries kept in
// store order, the status colours and the caption of the Trade Blotter window.
// The grid model of accounts/ui shows what this unit computes.
#pragma once

#include "accounts/Tradeblotter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kBlotterColumnCount = 20;

enum TBlotterColumn : int32_t {
    bcBlotterId,
    bcId,
    bcName,
    bcAcc,
    bcOrderPrice,
    bcValid,
    bcCond,
    bcStatus,
    bcTradedQty,
    bcRef,
    bcUpdateTime,
    bcExtOrder,
    bcInitiator,
    bcOrderNo,
    bcGateway,
    bcSide,
    bcRemainQty,
    bcOriginalQty,
    bcAE,
    bcReport,
};

// The view kinds of the confirmation mode (the table's popup tag).
enum : int32_t {
    kBlotterViewAll = 0,
    kBlotterViewTraded = 1,
    kBlotterViewWorking = 2,
};

std::vector<int32_t> BlotterDefaultColumns();
std::vector<int32_t> BlotterWorkingColumns();
std::vector<int32_t> BlotterTradedColumns();
// The statuses of the working view, in their order.
std::vector<uint8_t> BlotterWorkingStatuses();
// Titles of the twenty columns in the current language.
std::vector<std::string> BlotterColumnTitles();

// The text of a column; with `placeholder` set, the Cond., Ref, Ext.Order#
// and Gateway columns name their empty value.
std::string BlotterFieldText(int32_t column, const TTradeBlotter& record, bool placeholder);

// One filter of the blotter table: a column compared with a value text, or
// with the template record when the value text is empty.
template <class T> struct TTblFilter {
    int32_t column = 0;
    char op = '=';
    T templ{};
    std::string value;
};
using TBlotterFilter = TTblFilter<TTradeBlotter>;

// Compares two records on a column ('<', '=' or '>'); false for a missing
// record, a column above 18, and always for Name.
bool BlotterCompareRecords(const TTradeBlotter* a, const TTradeBlotter* b, int32_t column, char op);
// Whether one filter passes a record.
bool BlotterFilterPasses(const TBlotterFilter& filter, const TTradeBlotter& record);

// Statuses whose order can no longer be changed (unless the user is allowed to).
bool BlotterOrderFinished(uint8_t status);
// The Status cell's background of a status; false when it keeps the row's.
bool BlotterStatusColor(uint8_t status, uint32_t& background);

// What a record's notification does to the shown rows.
struct TBlotterRowChange {
    enum Kind { None, Repaint, Append, Remove } kind = None;
    int32_t key = -1; // Repaint: the row key; Remove: the key that went
};

// The entries on show: the whole store without filters, else the matched
// store indices in store order.
class TBlotterRows {
  public:
    std::vector<TBlotterFilter> filters;
    bool matchAll = true;
    bool confirmFilter = false;
    int32_t viewKind = -1;

    bool HasFilters() const { return !filters.empty(); }
    void AddFilter(const TBlotterFilter& filter) { filters.push_back(filter); }
    // Whether the store entry passes; false without filters.
    bool Matches(int32_t index) const;
    // Rebuilds the matched list from the store.
    void ApplyFilter();
    int32_t RowCount() const;
    // The store index of a row key; -1 when none.
    int32_t IndexOfKey(int32_t key) const;
    // The record of a row key, or null.
    const TTradeBlotter* RecordOfKey(int32_t key) const;
    // The store entry at `index` was added or changed.
    TBlotterRowChange OnRecord(int32_t index);
    const std::vector<int32_t>& Matched() const { return matched_; }

  private:
    std::vector<int32_t> matched_;
};

// "Trade Blotter", with the filters in brackets outside the confirmation
// mode, or with "<Loading...>" while busy; at most 1000 characters.
std::string BlotterCaption(const std::vector<TBlotterFilter>& filters, bool busy, bool confirmMode);
