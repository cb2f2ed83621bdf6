// The broker colour editor's grid, apart from its widget: a header row, the
// own-broker row painted in the highlight colour, then one row per broker of
// the colour list, "%04d - <name>" in its colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TBrokerColorRow {
    std::string text;
    int32_t colour = -1; // -1: the grid's own colour
};

// Grid rows 0 and 1, and where the list's rows start.
constexpr int32_t kBrokerColorOwnRow = 1;
constexpr int32_t kBrokerColorFirstListRow = 2;

// Empty when the colour list does not exist.
std::vector<TBrokerColorRow> BrokerColorRows();

// The broker number typed into the Add prompt: an integer text (optional
// sign, fewer than 10 digits) whose low 16 bits are not 0; else 0.
int32_t ParseBrokerNumber(const std::string& text);

// The colour a row starts its colour choice from; false for the header and
// rows outside the grid.
bool BrokerRowColour(int32_t row, int32_t& colour);
// Stores the chosen colour of a row.
void SetBrokerRowColour(int32_t row, int32_t colour);
// Deletes a list row; the header and the own-broker row stay.
void DeleteBrokerRow(int32_t row);
