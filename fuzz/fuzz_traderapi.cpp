// The Trader API's order port from its socket's side: arbitrary chunks are
// received as a client's bytes, kept and presented again as the socket does
// with what a call left unconsumed, and worked through by the line reader
// and the request handlers against a fake trading core. A chunk starts with
// one byte of its length; the connection is logged in first, or not, by the
// input's first byte, and the core's replies and pushes are mixed in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "api/Apitestkit.h"
#include "api/Traderapisvr.h"

namespace {

constexpr int kSock = 5;
constexpr size_t kReceiveBuffer = 16384; // the socket closes a full buffer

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
    std::string kept;
    size_t at = 1;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        kept.append(reinterpret_cast<const char*>(data + at + 1), length);
        at += length + 1;
        // As the socket does: the rest is presented again until a call takes nothing.
        for (int32_t used = 1; used > 0 && !kept.empty();) {
            used = port.OnReceived(kSock, kept.data(), static_cast<int32_t>(kept.size()));
            if (used < 0 || static_cast<size_t>(used) > kept.size())
                __builtin_trap();
            kept.erase(0, static_cast<size_t>(used));
        }
        if (kept.size() >= kReceiveBuffer) {
            port.OnClosed(kSock);
            return 0;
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
    return 0;
}
