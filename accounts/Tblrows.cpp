/*
 * Supplies the account grids with field texts, rates to the base currency, an ordering of amount
 * texts and the HTML lines of a report table. The functions keep no state of their own; rates come
 * from the shared currency list, and text helpers return new strings.
 */
#include "accounts/Tblrows.h"

#include "base/os/Markupescape.h"
#include "links/Ccyrate.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

double ConversionRateToBase(const char* baseCcy4, const char* ccy4, bool gain)
{
    // Without a currency list the result is 0, the same as for a missing rate, so a caller must
    // not take 0 for a real rate.
    if (CcyRateList == nullptr)
        return 0;
    // A four-character code may fill its field without a terminator; the copies give the lookup
    // terminated strings.
    const std::string base = FieldText(baseCcy4, 4), ccy = FieldText(ccy4, 4);
    double rate = 0;
    return GetCcyRate(base.c_str(), ccy.c_str(), &rate, gain) == 0 ? rate : 0;
}

std::string RateText(double rate)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", rate);
    return text;
}

int CompareAmountTexts(const std::string& a, const std::string& b)
{
    // Commas are removed before parsing, so "1,250" counts as 1250. A leading number is enough:
    // "12 x" counts as 12.
    auto number = [](const std::string& text, double* value) {
        std::string plain;
        std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != ','; });
        char* end = nullptr;
        *value = std::strtod(plain.c_str(), &end);
        return !plain.empty() && end != plain.c_str();
    };
    double x = 0, y = 0;
    const bool numberA = number(a, &x), numberB = number(b, &y);
    if (numberA != numberB)
        return numberA ? 1 : -1;
    if (!numberA)
        return a.compare(b) > 0 ? 1 : (a == b ? 0 : -1);
    return x > y ? 1 : (x < y ? -1 : 0);
}

void AppendHtmlTable(std::vector<std::string>& lines, const std::string& heading, int32_t rows, int32_t cols,
                     const TCellTextFn& cell, const TCellBoldFn& bold)
{
    char line[200];
    // The heading is escaped first and then limited to 100 bytes, which keeps the whole line
    // within the buffer.
    std::snprintf(line, sizeof line, "<B><font size=3>%.100s:</B></font><br><table border=1>",
                  qm::os::EscapedMarkup(heading, qm::os::MarkupPlace::Html).c_str());
    lines.emplace_back(line);
    if (rows < 0)
        return;
    for (int32_t row = 0; row <= rows; ++row) {
        std::string text = "<tr>";
        for (int32_t col = 0; col < cols; ++col) {
            const std::string value = qm::os::EscapedMarkup(cell(col, row), qm::os::MarkupPlace::Html);
            text += bold(col, row) ? "<td><B><font size=2>" + value + "&nbsp;</font></B></td>  "
                                   : "<td><font size=2>" + value + "&nbsp;</font></td>  ";
        }
        lines.push_back(text + "</tr>");
    }
    lines.emplace_back("</table>");
    lines.emplace_back("<br>");
}

std::string CutMissingMark(const std::string& text)
{
    const size_t mark = text.find("(*)");
    return mark == std::string::npos ? text : text.substr(0, mark);
}

bool SameText(const std::string& a, const std::string& b, bool ignoreCase)
{
    // Equal sizes are required first; otherwise the bounded comparison would accept "AB" against
    // "ABC".
    return a.size() == b.size() && (ignoreCase ? strncasecmp(a.c_str(), b.c_str(), a.size()) == 0 : a == b);
}
