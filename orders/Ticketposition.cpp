#include "orders/Ticketposition.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

// A code of 16 characters fills its field without an end.
std::array<char, 17> TerminatedCode(const char* code16)
{
    std::array<char, 17> code{};
    std::memcpy(code.data(), code16, strnlen(code16, 16));
    return code;
}

} // namespace

TTicketPosition TicketPosition(const char* code16)
{
    const std::array<char, 17> code = TerminatedCode(code16);
    int32_t netQty = 0;
    double avgPrice = kNoAveragePrice;
    TicketPositionHost->Figures(code.data(), &netQty, &avgPrice);
    TTicketPosition position;
    if (netQty != kNoPositionFigures) {
        position.netQty = netQty;
        position.avgPrice = avgPrice;
    }
    return position;
}

TTicketProfit TicketProfit(const char* code16)
{
    const std::array<char, 17> code = TerminatedCode(code16);
    // Marks that no host figure can hold tell a host that wrote nothing.
    TTicketProfit figures;
    figures.netQty = INT32_MIN;
    TicketPositionHost->Profit(code.data(), &figures.netQty, &figures.avgPrice, &figures.openPL);
    figures.delivered = figures.netQty != INT32_MIN;
    if (!figures.delivered)
        figures.netQty = 0;
    return figures;
}
