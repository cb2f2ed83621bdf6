// The server links other than the trade link, one descriptor row each: the
// kind that indexes the link slots and login states, the link code the trade
// server's address request names it by, the port of a host entry without
// one, the link's mapping slot in the proxy tunnel and the short name its
// log lines carry. A new link is a new kind and a new row.
#pragma once

#include <cstdint>

enum TLinkKind : int {
    kLinkPrice = 0,
    kLinkLongPrice = 1,   // order-book depth
    kLinkInformation = 2, // ticker and news
    kLinkMarginCheck = 3,
    kLinkTradeBlotter = 4,
    kLinkKindCount = 5,
};

// Mapping slots of the proxy tunnel: the trade link's, then one per kind.
enum TTunnelLink : int {
    kTunnelTradeLink,
    kTunnelPriceLink,
    kTunnelLongPriceLink,
    kTunnelInformationLink,
    kTunnelMarginCheckLink,
    kTunnelTradeBlotterLink,
    kTunnelLinkCount
};

// Link codes of the server-address request (message 3164); the chart
// server and the further address name no link of their own.
enum : int16_t {
    kLinkCodePrice = 83,
    kLinkCodeMarginCheck = 85,
    kLinkCodeLongPrice = 87,
    kLinkCodeInformation = 88,
    kLinkCodeTradeBlotter = 89,
    kLinkCodeFurther = 101,
    kLinkCodeChart = 102,
};

struct TLinkDescriptor {
    TLinkKind kind;
    int16_t linkCode;
    uint16_t defaultPort;
    TTunnelLink tunnelSlot;
    const char* logName;
};

inline constexpr TLinkDescriptor kLinkTable[kLinkKindCount] = {
    {kLinkPrice, kLinkCodePrice, 8083, kTunnelPriceLink, "Qpc"},
    {kLinkLongPrice, kLinkCodeLongPrice, 8087, kTunnelLongPriceLink, "Lpc"},
    {kLinkInformation, kLinkCodeInformation, 8088, kTunnelInformationLink, "Voz"},
    {kLinkMarginCheck, kLinkCodeMarginCheck, 8085, kTunnelMarginCheckLink, "Mcc"},
    {kLinkTradeBlotter, kLinkCodeTradeBlotter, 8089, kTunnelTradeBlotterLink, "Tbc"},
};

constexpr bool LinkTableInKindOrder()
{
    for (int kind = 0; kind < kLinkKindCount; ++kind)
        if (kLinkTable[kind].kind != kind)
            return false;
    return true;
}
static_assert(LinkTableInKindOrder(), "rows are indexed by their kind");

// The row of a link code; null for a code that names no link.
constexpr const TLinkDescriptor* LinkOfCode(int16_t code)
{
    for (const TLinkDescriptor& link : kLinkTable)
        if (link.linkCode == code)
            return &link;
    return nullptr;
}
