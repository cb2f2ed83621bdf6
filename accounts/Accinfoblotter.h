// What the Account Info window's Trade Blotter tab decides apart from its
// widgets: the filters that keep the current account's blotter entries and,
// when one is chosen or typed, one order status; the status list its status
// box offers; the record counter under the grid.
#pragma once

#include "accounts/Tblottbl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// {status code, order flags} of one entry of the status box (after "ALL").
using TAccBlotterStatus = std::pair<uint8_t, uint32_t>;

// The entries of the current account: its number as the Acc. column's value.
TBlotterFilter AccBlotterAccountFilter(const std::string& account);
// Every status of the stored entries, by code and then by flags.
std::vector<TAccBlotterStatus> AccBlotterStatusList();
// The status filter of the box: none for "ALL" (item 0 showing its text)
// or an empty typed text; the status and flags of a chosen list item
// (`item` from 1); else the typed text as the Status column's value.
std::optional<TBlotterFilter> AccBlotterStatusFilter(int item, const std::string& text,
                                                     const std::vector<TAccBlotterStatus>& statuses);
// "Record 3/12" for the current row of the shown rows, "Record 0" with none.
std::string AccBlotterCounterText(int32_t currentRow, int32_t rowCount);
