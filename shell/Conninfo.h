// What the "Connection Status" and "Connection Information" windows show of
// the server links, apart from their widgets: the rows the user's rights
// give, each link's status text, host index and host, and the detail lines
// of one link with its TLS cipher and the server certificate's subject.
#pragma once

#include "core/Langtext.h"

#include <cstdint>
#include <string>
#include <vector>

class KvtSockCli;

// One row of the status grid.
struct TConLinkRow {
    TextId nameText = txt::NoText; // the link's name
    // The link object (null until created), its login state and host index.
    KvtSockCli* (*link)();
    uint8_t (*loginState)();
    int32_t (*hostIndex)();
};

// Trade, price, long-depth and information links, then the margin-check link
// for administrators and the trade-blotter link for administrators with the
// blotter right.
std::vector<TConLinkRow> ConStatusRows();

// "SSL Connected(Logged In)" and the other states, in the current language.
// `loginState` is the link's login state (4 logging in, 5 logged in).
std::string ConStatusText(const KvtSockCli& link, uint8_t loginState);
// The server address as dotted text and its port.
std::string ConHostText(const KvtSockCli& link);

// The lines of the information box of a link shown as `name`.
std::vector<std::string> ConInfoLines(const std::string& name, const KvtSockCli& link);

// What the status cells hold, for the rewrite test of the poll.
struct TConRowCells {
    std::string status;
    std::string hostIndex;
    std::string host;
    bool operator==(const TConRowCells&) const = default;
};
// The cells of a row whose link exists.
TConRowCells ConRowCells(const TConLinkRow& row);
