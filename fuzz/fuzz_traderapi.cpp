// The Trader API's three ports from their sockets' side: arbitrary chunks are
// received as a client's bytes, kept and presented again as the socket does
// with what a call left unconsumed, and worked through by the line reader
// and the request handlers of the order port (against a fake trading core),
// the price port (against a fake price store whose products change) and the
// ticker port. A chunk starts with one byte of its length; the order
// connection is logged in first, or not, by the input's first byte, and the
// core's replies and pushes, price steps and ticks are mixed in. The price
// port's references must balance once its client is gone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "api/Apitestkit.h"
#include "api/Traderapiprc.h"
#include "api/Traderapisvr.h"
#include "api/Traderapiticker.h"

namespace {

constexpr int kSock = 5;
constexpr size_t kReceiveBuffer = 16384; // the socket closes a full buffer

// Bytes kept as the socket keeps them and presented to `receive` until a
// call takes nothing; false when the buffer overflows (the socket closes).
template <class Receive> bool Deliver(std::string& kept, Receive&& receive)
{
    for (int32_t used = 1; used > 0 && !kept.empty();) {
        used = receive(kept.data(), static_cast<int32_t>(kept.size()));
        if (used < 0 || static_cast<size_t>(used) > kept.size())
            __builtin_trap();
        kept.erase(0, static_cast<size_t>(used));
    }
    return kept.size() < kReceiveBuffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    qm::apitest::FakeApiCore core;
    core.rights = {kRightAdmin, kRightAeMode};
    core.orders[5001] = qm::apitest::StoredOrder(5001, "00700", 'B', 3502, 100);
    core.listsLoaded = (data[0] & 2) != 0;
    TTraderAPISvr port(
        core, [](int, const char*, int32_t length) { return length; }, nullptr);
    port.State().started = true;
    port.State().showMessages = (data[0] & 4) != 0;
    if (!port.OnAccepted(kSock, 0x7F000001))
        return 0;
    if ((data[0] & 1) != 0) {
        const std::string login = "3101,0,DEMO1,demo1,\r\n";
        port.OnReceived(kSock, login.data(), static_cast<int32_t>(login.size()));
    }
    qm::apitest::FakePriceStore store;
    for (int32_t i = 0; i < 4; ++i)
        store.Put(i, qm::apitest::PortProduct(i == 0   ? "00700"
                                              : i == 1 ? "HSIZ6"
                                              : i == 2 ? "00005"
                                                       : "P3",
                                              100));
    bool priceBusy = false;
    TTraderAPIPrcSvr prices(
        store, [](int, const char*, int32_t length) { return length; },
        [&priceBusy](int) { return priceBusy; }, nullptr);
    TTraderAPITickerSvr ticks(
        {}, [](int, const char*, int32_t length) { return length; }, nullptr);
    const bool pricesOpen = prices.OnAccepted(kSock, 0x7F000001);
    (void)ticks.OnAccepted(kSock, 0x7F000001);
    std::string kept;
    std::string keptPrices;
    std::string keptTicks;
    size_t at = 1;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        const std::string chunk(reinterpret_cast<const char*>(data + at + 1), length);
        at += length + 1;
        kept += chunk;
        keptPrices += chunk;
        keptTicks += chunk;
        const bool orderOpen =
            Deliver(kept, [&](const char* bytes, int32_t n) { return port.OnReceived(kSock, bytes, n); });
        const bool priceOpen = Deliver(
            keptPrices, [&](const char* bytes, int32_t n) { return prices.OnReceived(kSock, bytes, n); });
        const bool tickOpen = Deliver(
            keptTicks, [&](const char* bytes, int32_t n) { return ticks.OnReceived(kSock, bytes, n); });
        store.Change(static_cast<int32_t>(length % 4), static_cast<int32_t>(length));
        priceBusy = (length & 2) != 0;
        prices.MarkStep();
        prices.SendStep();
        store.changed.clear();
        TTickerData tick{};
        std::memcpy(tick.ProdCode, "HSIZ6", 5);
        tick.Value94 = static_cast<int16_t>(length % 21);
        (void)ticks.Push(tick, (length & 4) != 0);
        if (!orderOpen || !priceOpen || !tickOpen) {
            port.OnClosed(kSock);
            break;
        }
        TTradeLogData trade{};
        trade.Order = core.orders[5001];
        trade.Order.OrderNo = (length & 1) != 0 ? 5001 : 0;
        std::memcpy(trade.AccNo, "ACC00001", 8);
        port.DoneTrade(trade);
        port.OrderReply(1, "ACC00001", core.orders[5001], 0, "OK, done\r\n");
        port.Poll();
    }
    port.OnClosed(kSock);
    prices.OnClosed(kSock);
    // Every reference the price client took went back when it left.
    for (const auto& [code, count] : store.references)
        if (pricesOpen && count != 0)
            __builtin_trap();
    return 0;
}
