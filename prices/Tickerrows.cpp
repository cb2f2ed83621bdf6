/*
 * Keeps the recent ticks of one product for a grid and turns ticks into cell and file text. Ticks
 * arrive one by one and are only stored; a later sync tells the grid how many rows to have, and a
 * trim then drops the oldest ones beyond the row limit. The number of ticks already shown links
 * these steps, so each removal from the front of the list must lower it too. File export works on
 * a tick vector passed in and does not touch that state.
 */
#include "prices/Tickerrows.h"

#include "core/Kvttimer.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string CodeOf(const TTickerData& tick)
{
    return std::string(tick.ProdCode, strnlen(tick.ProdCode, sizeof tick.ProdCode));
}

} // namespace

// Returns 0 for anything but B or S; callers test for that before they print the mark.
char TickerSideMark(const TTickerData& tick)
{
    const char mark = tick.Code640[0];
    return mark == 'B' || mark == 'S' ? mark : 0;
}

bool TTickerRows::SetProduct(const std::string& code)
{
    // Cut to the size of the record's field, since a longer code could not equal the code of a
    // tick and would look like a new product on each call.
    const std::string product = code.substr(0, sizeof(TTickerData::ProdCode));
    if (product == product_)
        return false;
    product_ = product;
    list_.clear();
    shown_ = 0;
    return true;
}

bool TTickerRows::Add(const TTickerData& tick, bool productEnabled)
{
    // Without the empty check, ticks with an empty code would match while no product is set.
    if (product_.empty() || CodeOf(tick) != product_ || !productEnabled)
        return false;
    if (list_.size() >= kTickerBacklog) {
        list_.erase(list_.begin());
        // Keeps the count of shown ticks in step with the list. With a full list that is all
        // shown, one goes out and one comes in, so the size stays equal and only the lowered count
        // lets SyncRows see the new tick.
        shown_ = std::max(shown_ - 1, 0);
    }
    list_.push_back(tick);
    return true;
}

// No value means nothing has changed since the last call. Otherwise the current ticks count as
// shown from here on, even when the row count returned is held to the maximum.
std::optional<int32_t> TTickerRows::SyncRows()
{
    const int32_t count = Count();
    if (count == shown_)
        return std::nullopt;
    // The limit applies only when at least kTickerMaxRows ticks are new. With fewer, the full
    // count is returned and may exceed the limit until TrimRows cuts it.
    const int32_t rows = count - shown_ >= kTickerMaxRows ? kTickerMaxRows : count;
    shown_ = count;
    return rows;
}

// Counts from shown_, so it has an effect only after SyncRows has raised it. Ticks added since
// that sync stay in the list and are still reported as new next time.
int32_t TTickerRows::TrimRows()
{
    if (shown_ <= kTickerMaxRows)
        return 0;
    const int32_t dropped = shown_ - kTickerMaxRows;
    list_.erase(list_.begin(), list_.begin() + dropped);
    shown_ = kTickerMaxRows;
    return dropped;
}

std::string TickerLogTime(time_t time)
{
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return "";
    // Exactly local midnight is shown as blank.
    if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A row number, when given, replaces the own trade mark in the first case; the other columns
// ignore it.
std::string TickerCellText(const TTickerData& tick, int32_t column, std::optional<int32_t> rowNumber)
{
    const std::string code = CodeOf(tick);
    char text[256];
    switch (column) {
    case tcOwnTrade:
        if (rowNumber)
            return std::to_string(*rowNumber);
        return tick.OwnTrade ? "*" : "";
    case tcProduct:
        return code;
    case tcQty:
        return tick.Qty == 0 ? "" : ScaledQtyStr(tick.Qty, GetTradeClassMultiplierByCode(code.c_str()));
    case tcPrice: {
        const std::string price = FormatPriceForProduct(tick.Price, code.c_str());
        if (TickerSideMark(tick) != 0)
            std::snprintf(text, sizeof text, "%.100s  %c", price.c_str(), TickerSideMark(tick));
        else
            std::snprintf(text, sizeof text, "%.100s    ", price.c_str());
        return text;
    }
    case tcLogTime:
        return TickerLogTime(tick.Time);
    case tcDealSrc:
        return TickerTypeText(tick.TickerType);
    default:
        return "";
    }
}

std::string TickerFileName(const std::string& title, const std::string& code, time_t now, bool universalTime)
{
    std::tm local{};
    localtime_r(&now, &local);
    char date[40]; // room for any three ints, as the compiler counts them
    std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const std::string product = code.substr(0, sizeof(TTickerData::ProdCode));
    char name[256];
    // The precisions bound the name to 100 + 50 + 50 characters, two underscores and "_GMT", 206
    // in all, which fits the buffer.
    std::snprintf(name, sizeof name, universalTime ? "%.100s_%.50s_%.50s_GMT" : "%.100s_%.50s_%.50s",
                  title.c_str(), product.c_str(), date);
    return name;
}

std::string TickerSavePath(const std::string& chosen, bool csv)
{
    const size_t slash = chosen.find_last_of('/');
    // The search for a dot starts at the file name, so dots in folder names are kept. The name is
    // cut at its first dot: "/a.b/t.x.y" becomes "/a.b/t.csv".
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = chosen.find('.', nameStart);
    return chosen.substr(0, dot) + (csv ? ".csv" : ".txt");
}

// Each line has six columns, but the format below has five fields, because the price text already
// holds the side column.
std::string TickerFileText(const std::vector<TTickerData>& ticks, const std::vector<std::string>& headers,
                           bool universalTime, bool csv)
{
    const char separator = csv ? ',' : ';';
    std::string text;
    // Writes six headings whatever the caller passes; missing ones stay blank so the columns still
    // line up.
    for (size_t i = 0; i < 6; ++i) {
        if (i > 0)
            text += separator;
        text += i < headers.size() ? headers[i].substr(0, 100) : "";
    }
    text += "\r\n";
    char line[1024];
    for (const TTickerData& tick : ticks) {
        const std::string code = CodeOf(tick);
        char when[32];
        if (universalTime)
            FormatDateTimeGmt(tick.Time, when, sizeof when);
        else
            FormatDateTime(tick.Time, when, sizeof when);
        char price[128];
        const std::string priceText = FormatPriceForProduct(tick.Price, code.c_str());
        if (TickerSideMark(tick) != 0)
            std::snprintf(price, sizeof price, "%.100s%c%c", priceText.c_str(), separator,
                          TickerSideMark(tick));
        else
            std::snprintf(price, sizeof price, "%.100s%c ", priceText.c_str(), separator);
        const std::string qty = FormatTurnover(tick.Qty, GetTradeClassMultiplierByCode(code.c_str()));
        // The price may take 110 characters: up to 100 of price plus separator and mark, so the
        // side is not cut off. At most 516 characters in total, within the buffer.
        std::snprintf(line, sizeof line, "%.100s%c%.100s%c%.110s%c%.100s%c%.100s\r\n", when, separator,
                      code.c_str(), separator, price, separator, qty.c_str(), separator,
                      TickerTypeText(tick.TickerType).c_str());
        text += line;
    }
    return text;
}

int WriteTickerFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the "\r\n" line ends as they are. An existing file is overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return -1;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, as buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && written ? 0 : -1;
}
