// What the dealer's order lists (approvals, deals, AE orders) share: grid
// rows drawn from records keyed by an account and an order number, numbered
// from 1 under the title row, with one blank row standing for an empty list.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// What an incremental update did to the rows.
enum class TRowsChange { None, Rows, Rebuilt };

// A 16-character record field as text: up to its first NUL.
inline std::string KeyedField16(const char* field)
{
    return std::string(field, strnlen(field, 16));
}

// The drawn row `row` (from 1); null outside the rows.
template <class Row> const Row* KeyedRowAt(const std::vector<Row>& rows, int32_t row)
{
    if (row < 1 || row > static_cast<int32_t>(rows.size()))
        return nullptr;
    return &rows[static_cast<size_t>(row - 1)];
}

// A grid cell of `columns` columns: `title(col)` in row 0, the drawn text
// below, empty outside.
template <class Row, class TitleOf>
std::string KeyedRowCell(const std::vector<Row>& rows, int32_t columns, int32_t col, int32_t row,
                         const TitleOf& title)
{
    if (col < 0 || col >= columns)
        return {};
    if (row == 0)
        return title(col);
    const Row* drawn = KeyedRowAt(rows, row);
    return drawn ? drawn->cells[static_cast<size_t>(col)] : std::string{};
}

// The row of an account's order (from 1); for an empty list the blank row,
// which stands for the list until its first record is drawn; else -1.
template <class Row> int32_t FindKeyedRow(const std::vector<Row>& rows, const char* account, int32_t orderNo)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key.OrderNo == orderNo && std::strncmp(rows[i].key.AccNo, account, 16) == 0)
            return static_cast<int32_t>(i) + 1;
    return rows.empty() ? 1 : -1;
}

// The account of a drawn row; empty outside the rows.
template <class Row> std::string KeyedRowAccount(const std::vector<Row>& rows, int32_t row)
{
    const Row* drawn = KeyedRowAt(rows, row);
    return drawn ? KeyedField16(drawn->key.AccNo) : std::string{};
}

// Redraws the rows of the records `list` marks updated (those `shown`
// passes) and notes their numbers in `changed`; the blank row of an empty
// list becomes the first. A list whose structure changed is drawn anew
// by `refresh`; None when the list reports no change.
template <class List, class Row, class Make, class Shown, class Refresh>
TRowsChange UpdateKeyedRows(List* list, std::vector<Row>& rows, std::vector<int32_t>& changed,
                            const Make& make, const Shown& shown, const Refresh& refresh)
{
    if (!list || !list->IsChanged())
        return TRowsChange::None;
    if (list->IsStructureChanged()) {
        refresh();
        return TRowsChange::Rebuilt;
    }
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i) {
        const auto* record = list->At(i);
        if (!record || !list->IsUpdated(i) || !shown(*record))
            continue;
        const int32_t row = FindKeyedRow(rows, record->AccNo, record->OrderNo);
        if (row < 1)
            continue;
        if (rows.empty())
            rows.push_back(make(*record));
        else
            rows[static_cast<size_t>(row - 1)] = make(*record);
        changed.push_back(row);
    }
    return TRowsChange::Rows;
}
