// Small pieces the account grid models share: field texts, the conversion
// to the base currency, row lookups by a key column and the HTML table lines
// of the account report (every cell and heading escaped).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The text of a fixed field, without its zero padding.
std::string FieldText(const char* field, size_t size);
// `GetCcyRate` from a currency field to the base currency field; 0 when a
// rate is missing.
double ConversionRateToBase(const char* baseCcy4, const char* ccy4, bool gain);
// "0.0000".
std::string RateText(double rate);
// Numbers with thousands separators by value; a text that is no number
// sorts before one that is.
int CompareAmountTexts(const std::string& a, const std::string& b);

// The data row (from 1) whose cell in `column` equals `text` (case ignored
// when asked), else the last data row whose cell is empty, else -1.
template <class Row>
int32_t FindRowByText(const std::vector<Row>& rows, size_t column, const std::string& text, bool ignoreCase);

using TCellTextFn = std::function<std::string(int32_t col, int32_t row)>;
using TCellBoldFn = std::function<bool(int32_t col, int32_t row)>;
// The heading line, then, unless `rows` is -1, one line per grid row 0 to
// `rows`, then "</table>" and "<br>".
void AppendHtmlTable(std::vector<std::string>& lines, const std::string& heading, int32_t rows, int32_t cols,
                     const TCellTextFn& cell, const TCellBoldFn& bold);

bool SameText(const std::string& a, const std::string& b, bool ignoreCase);
// An Id text without the "(*)" of a product missing from the store.
std::string CutMissingMark(const std::string& text);

template <class Row>
int32_t FindRowByText(const std::vector<Row>& rows, size_t column, const std::string& text, bool ignoreCase)
{
    int32_t lastEmpty = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& cell = rows[r][column];
        if (!cell.empty() && SameText(cell, text, ignoreCase))
            return static_cast<int32_t>(r + 1);
        if (cell.empty())
            lastEmpty = static_cast<int32_t>(r + 1);
    }
    return lastEmpty;
}
