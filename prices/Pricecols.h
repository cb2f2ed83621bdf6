// The price list's column catalogue: 97 column ids with their captions from
// the text table, the 19 sortable ids with their marked captions, and the
// default column list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kPriceColumnCount = 97;

// Column ids the code names.
enum TPriceColumn : int32_t {
    pcId = 0,
    pcName = 1,
    pcType = 2,
    pcMonth = 3,
    pcExState = 4,
    pcState = 5,
    pcBidQty = 6,
    pcBid = 7,
    pcAsk = 8,
    pcAskQty = 9,
    pcLast = 10,
    pcEp = 11,
    pcLastEp = 12,
    pcLastQty = 13,
    pcHigh = 14,
    pcLow = 15,
    pcOpen = 16,
    pcPrevClose = 17,
    pcCloseDate = 18,
    pcVolume = 19,
    pcTurnover = 20,
    pcOpenInt = 21,
    pcChange = 22,
    pcChangePct = 23,
    pcContract = 43,
    pcExpiry = 72,
    pcBid2 = 73,
    pcBidQty2 = 77,
    pcAsk2 = 81,
    pcAskQty2 = 85,
    pcLast2 = 89,
    pcLastQty2 = 93,
};

// Sort states of the list: none, ascending, descending.
enum TPriceSortState : int32_t { psNone = 0, psAscending = 1, psDescending = 2 };

bool IsSortablePriceColumn(int32_t id);
// The 19 sortable ids in catalogue order.
const std::vector<int32_t>& SortablePriceColumns();
// The 27 default ids in display order.
const std::vector<int32_t>& DefaultPriceColumns();

// The captions of all ids in the current language; the sort column, when it
// is sortable and the state is not none, shows its marked caption.
std::array<std::string, kPriceColumnCount> PriceColumnCaptions(int32_t sortState, int32_t sortColumnId);

// The bid side and the ask side of the list take their own text colours.
enum class TPriceSide { None, Bid, Ask };
TPriceSide PriceColumnSide(int32_t id);
