#include "orders/Ticketposition.h"

#include <cstring>

TTicketPosition TicketPosition(const char* code16)
{
    // A code of 16 characters fills its field without an end.
    char code[17] = {};
    std::memcpy(code, code16, strnlen(code16, 16));
    int32_t netQty = 0;
    double avgPrice = kNoAveragePrice;
    TicketPositionHost->Figures(code, &netQty, &avgPrice);
    TTicketPosition position;
    if (netQty != kNoPositionFigures) {
        position.netQty = netQty;
        position.avgPrice = avgPrice;
    }
    return position;
}
