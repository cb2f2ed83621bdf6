/*
 * Makes the account and status filters, the sorted status list and the counter text for a view of
 * the trade blotter. The list from AccBlotterStatusList fills the box, and the same list must be
 * handed to AccBlotterStatusFilter, because a chosen item is looked up by its position.
 */
#include "accounts/Accinfoblotter.h"

#include "accounts/Tradeblotter.h"
#include "core/Langtext.h"
#include "core/Textids.h"

#include <algorithm>
#include <cstdio>

namespace {

} // namespace

TBlotterFilter AccBlotterAccountFilter(const std::string& account)
{
    TBlotterFilter filter;
    filter.column = bcAcc;
    filter.op = '=';
    filter.value = account.substr(0, 16);
    return filter;
}

std::vector<TAccBlotterStatus> AccBlotterStatusList()
{
    std::vector<TAccBlotterStatus> statuses;
    TradeBlotterCollectStatuses(statuses);
    std::sort(statuses.begin(), statuses.end());
    return statuses;
}

std::optional<TBlotterFilter> AccBlotterStatusFilter(int item, const std::string& text,
                                                     const std::vector<TAccBlotterStatus>& statuses)
{
    if (item == 0 && text == GetLangText(txt::All))
        return std::nullopt;
    TBlotterFilter filter;
    filter.column = bcStatus;
    filter.op = '=';
    // Item 0 is "ALL", so item 1 is statuses[0]. Code and flags go into the template and value
    // stays empty; an item outside the list falls back to the typed text.
    if (item >= 1 && static_cast<size_t>(item) <= statuses.size()) {
        filter.templ.Order.Status = statuses[static_cast<size_t>(item) - 1].first;
        filter.templ.Order.Flags = statuses[static_cast<size_t>(item) - 1].second;
        return filter;
    }
    if (text.empty())
        return std::nullopt;
    filter.value = text;
    return filter;
}

std::string AccBlotterCounterText(int32_t currentRow, int32_t rowCount)
{
    char text[160];
    if (rowCount > 0)
        std::snprintf(text, sizeof text, "%.100s %d/%d", GetLangText(txt::Record), currentRow, rowCount);
    else
        std::snprintf(text, sizeof text, "%.100s 0", GetLangText(txt::Record));
    return text;
}
