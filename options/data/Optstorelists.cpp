/*
 * Builds the choices for picking an option series, namely markets, instruments, trade classes and
 * expiry months, from the shared in-memory lists. Each call scans the lists again and returns
 * copies in list order, unsorted, and a list that does not exist gives an empty result. Markets
 * and instruments go through one shared filter, so both leave out the same hidden classes.
 */
#include "options/data/Optstorelists.h"

#include "links/Pricedata.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint8_t kTradeClassHidden = 1;

// The result points into the list, so it is not the caller's to free; null means no list or no
// such record.
const TInstrument* OptStoreInstrument(const char* code)
{
    if (InstList == nullptr)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return InstList->FindRecord(key);
}

// The trade classes as the instrument records name them (with their
// market), in list order, leaving out those the trade-class list flags.
template <class Visit> void ForEachShownTradeClass(Visit visit)
{
    for (int32_t i = 0; InstList != nullptr && i < InstList->Count(); ++i) {
        const TInstrument& inst = *InstList->At(i);
        const std::string code = qm::CodeText(inst.InstrumentCode);
        char key[kCodeSize];
        qm::CopyCode(key, code.c_str());
        // An instrument without a trade-class record counts as shown; hiding takes an explicit
        // flag.
        const TTradeClassData* tradeClass =
            TradeClassList != nullptr ? TradeClassList->FindRecord(key) : nullptr;
        if (!code.empty() && (tradeClass == nullptr || (tradeClass->Flags & kTradeClassHidden) == 0))
            visit(code, qm::CodeText(inst.MarketCode));
    }
}

} // namespace

std::vector<std::string> OptStoreMarkets()
{
    std::vector<std::string> markets;
    ForEachShownTradeClass([&](const std::string&, const std::string& market) {
        // Repeats are dropped at their second appearance, so instruments on A, B and A give A, B.
        if (!market.empty() && std::find(markets.begin(), markets.end(), market) == markets.end())
            markets.push_back(market);
    });
    return markets;
}

std::vector<std::string> OptStoreInstruments(const std::string& market)
{
    std::vector<std::string> instruments;
    // Cut to the stored width so that a longer text can still match; an empty market selects the
    // instruments that have none.
    const std::string code = market.substr(0, kCodeSize);
    ForEachShownTradeClass([&](const std::string& instrument, const std::string& itsMarket) {
        if (itsMarket == code)
            instruments.push_back(instrument);
    });
    return instruments;
}

std::vector<std::string> OptStoreTradeClasses()
{
    std::vector<std::string> classes;
    for (int32_t i = 0; TradeClassList != nullptr && i < TradeClassList->Count(); ++i) {
        const TTradeClassData& tradeClass = *TradeClassList->At(i);
        if ((tradeClass.Flags & kTradeClassHidden) == 0)
            classes.push_back(qm::CodeText(tradeClass.InstrumentCode));
    }
    return classes;
}

// Empty for an unknown instrument and for one without a market; hidden classes are found too.
std::string OptStoreMarketOf(const std::string& instrument)
{
    const TInstrument* inst = OptStoreInstrument(instrument.c_str());
    return inst != nullptr ? qm::CodeText(inst->MarketCode) : std::string();
}

std::vector<std::string> OptStoreMonths(const std::string& instrument, int32_t businessDate, bool withDay)
{
    std::vector<std::string> months;
    const std::string code = instrument.substr(0, kCodeSize);
    for (int32_t i = 0; PriceList != nullptr && i < PriceList->Count(); ++i) {
        const TProduct& p = *PriceList->At(i);
        // Dates compare as yyyymmdd numbers, and a series expiring on the business date itself is
        // still listed.
        if (!IsOptionType(p.ProductType) || qm::CodeText(p.InstrumentCode) != code ||
            p.ExpiryDate < businessDate)
            continue;
        char text[16];
        // 20261204 gives day 4 and 20261200 gives 0, a series without a day. Without withDay,
        // 20261204 and 20261211 both become 2026/12 and are listed once.
        const int32_t day = p.ExpiryMonth % 100;
        if (withDay && day != 0)
            std::snprintf(text, sizeof text, "%04d/%02d/%02d", p.ExpiryMonth / 10000 % 10000,
                          p.ExpiryMonth / 100 % 100, day);
        else
            std::snprintf(text, sizeof text, "%04d/%02d", p.ExpiryMonth / 10000 % 10000,
                          p.ExpiryMonth / 100 % 100);
        if (std::find(months.begin(), months.end(), text) == months.end())
            months.emplace_back(text);
    }
    return months;
}

std::string OptPreferredMarket(const std::vector<std::string>& markets)
{
    // The order here decides, not that of the argument: HKSO, HKIF yields HKIF.
    for (const char* preferred : {"HKIF", "HKSF", "HKSO"})
        if (std::find(markets.begin(), markets.end(), preferred) != markets.end())
            return preferred;
    return "";
}
