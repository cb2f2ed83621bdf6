/*
 * Maps grid rows to the broker colour store and back. The functions keep no state: each call reads
 * the store again, so row numbers hold only until the list changes. List row r is entry r - 2, for
 * example row 3 is entry 1.
 */
#include "shell/Brokercolor.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/Brokerlist.h"
#include "core/Langtext.h"
#include "core/Textids.h"

namespace {

// Nine digits give at most 999999999, which fits in int32_t, so atoi cannot overflow.
constexpr size_t kMaxBrokerDigits = 9;

} // namespace

std::vector<TBrokerColorRow> BrokerColorRows()
{
    std::vector<TBrokerColorRow> rows;
    if (!HasBrokerColorList())
        return rows;
    rows.push_back({GetLangText(txt::BrokerColorBroker)});
    rows.push_back({GetLangText(txt::Own), GetHighlightColor()});
    int32_t number = 0;
    int32_t colour = 0;
    for (int32_t i = 0; BrokerColorAt(i, number, colour); ++i) {
        char text[130];
        // The name is cut to 100 bytes so that number, separator and terminator fit in the 130
        // byte buffer.
        std::snprintf(text, sizeof text, "%04d - %.100s", number, GetBrokerName(number).c_str());
        rows.push_back({text, colour});
    }
    return rows;
}

int32_t ParseBrokerNumber(const std::string& text)
{
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    const size_t digits = text.size() - at;
    if (digits == 0 || digits > kMaxBrokerDigits)
        return 0;
    for (size_t i = at; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return 0;
    const int32_t number = std::atoi(text.c_str());
    // Broker numbers are 16-bit: a number whose low 16 bits are 0 names none.
    return static_cast<int16_t>(number) == 0 ? 0 : number;
}

bool BrokerRowColour(int32_t row, int32_t& colour)
{
    if (row == kBrokerColorOwnRow) {
        colour = GetHighlightColor();
        return true;
    }
    int32_t number = 0;
    return row >= kBrokerColorFirstListRow && BrokerColorAt(row - kBrokerColorFirstListRow, number, colour);
}

void SetBrokerRowColour(int32_t row, int32_t colour)
{
    int32_t number = 0;
    int32_t old = 0;
    if (row == kBrokerColorOwnRow)
        SetHighlightColor(colour);
    else if (row >= kBrokerColorFirstListRow && BrokerColorAt(row - kBrokerColorFirstListRow, number, old))
        SetBrokerColor(number, colour);
}

void DeleteBrokerRow(int32_t row)
{
    // Later list rows move up by one after a deletion, so callers must not reuse old row numbers.
    if (row >= kBrokerColorFirstListRow)
        DeleteBrokerColorAt(row - kBrokerColorFirstListRow);
}
