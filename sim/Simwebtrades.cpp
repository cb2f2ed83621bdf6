/*
 * Turns the simulator's done trades into the text of the clear-trade download. DoneTradesByAccount
 * copies the trades out of the trade logic, keyed by account. ClearTradeDownloadText then takes
 * one account's list, drops the trades of other orders, writes the rest through TradeLine and lets
 * DataPageText put the length in front.
 */
#include "sim/Simwebtrades.h"

#include <cstdio>

#include "sim/Simtrade.h"
#include "sim/Simzip.h"

namespace qm::sim {

namespace {

constexpr int kTradeFields = 58;

// Fields are filled by zero-based index, so the status that the format counts as fields 15 and 24
// sits in f[14] and f[23].
std::string TradeLine(const std::string& account, const SimTrade& trade)
{
    const SimOrder& o = trade.order;
    // Texts the sim does not keep go out empty, numbers as 0.
    std::vector<std::string> f(kTradeFields, "0");
    f[29] = f[44] = "";
    // A zero byte becomes an empty field, which keeps NUL characters out of the line.
    const auto letter = [](uint8_t value) { return value ? std::string(1, static_cast<char>(value)) : ""; };
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f", o.timeStamp);
    f[0] = std::to_string(trade.sequence);
    f[1] = std::to_string(trade.time);
    f[2] = account;
    f[3] = std::to_string(o.orderNo);
    f[4] = std::to_string(o.extOrderNo);
    f[5] = o.product;
    f[6] = letter(static_cast<uint8_t>(o.side));
    f[7] = std::to_string(o.qty);
    f[8] = std::to_string(o.price);
    f[9] = std::to_string(trade.tradeNo);
    f[14] = f[23] = std::to_string(o.status);
    f[26] = o.initiator;
    f[32] = o.code548;
    f[34] = stamp;
    f[35] = std::to_string(o.orderType);
    f[36] = std::to_string(o.validType);
    f[37] = std::to_string(o.specTime);
    f[38] = o.ref;
    f[39] = o.ref2;
    f[40] = letter(o.openClose);
    f[53] = std::to_string(o.decimals);
    f[56] = std::to_string(o.tradedQty);
    std::string line = f[0];
    for (int i = 1; i < kTradeFields; ++i)
        line += ',' + f[i];
    return line;
}

} // namespace

std::map<std::string, std::vector<SimTrade>> DoneTradesByAccount(SimTradeLogic& trade)
{
    // An account without a book gets no entry, while one with a book but no trades keeps an empty
    // list.
    std::map<std::string, std::vector<SimTrade>> trades;
    for (const auto& [account, unused] : trade.Data().accounts)
        if (const SimBook* book = trade.Accounts().Book(account))
            trades[account] = book->trades;
    return trades;
}

std::string ClearTradeDownloadText(const std::string& account, const std::vector<SimTrade>& trades,
                                   int32_t orderNo)
{
    std::string records;
    for (const SimTrade& trade : trades) {
        if (orderNo > 0 && trade.order.orderNo != orderNo)
            continue;
        // The newline goes between records only, so the last line has none; with no matching trade
        // the page text is "6:0:0:".
        if (!records.empty())
            records += '\n';
        records += TradeLine(account, trade);
    }
    return DataPageText(records);
}

} // namespace qm::sim
