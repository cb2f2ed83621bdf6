/*
 * Builds the texts of the connection windows from the live link objects. ConStatusRows picks the
 * rows by the user's rights and gives each one three functions; ConRowCells calls them on every
 * poll of a row, so the cells follow the link's present state. ConStatusText and ConHostText make
 * the single cells, and ConInfoLines makes the longer description of one link. Nothing is cached
 * here, and the labels are looked up in the language texts at each call.
 */
#include "shell/Conninfo.h"

#include <cstdio>

#include "core/Commondata.h"
#include "core/Kvtrawsock.h"
#include "core/Kvtsockcli.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Loginreq.h"

namespace {

constexpr uint8_t kConLoggingIn = 4;
constexpr uint8_t kConLoggedIn = 5;

// The link's kind is a template argument, not a captured value, so that each kind yields a plain
// function whose address fits the pointers in TConLinkRow. The slot is read when the function is
// called, so a row made before its link exists finds the link later.
template <int Kind> KvtSockCli* OtherLink()
{
    return LinkSlots[Kind];
}
template <int Kind> uint8_t OtherLoginState()
{
    return static_cast<uint8_t>(LinkLoginStatus[Kind]);
}
template <int Kind> int32_t OtherHostIndex()
{
    return OtherHosts[Kind].hostIndex;
}
template <int Kind> TConLinkRow OtherRow(TextId nameText)
{
    return {nameText, OtherLink<Kind>, OtherLoginState<Kind>, OtherHostIndex<Kind>};
}

// The formats passed in cap both arguments at 100 characters, so "%.100s: %.100s" gives at most
// 202, well inside the buffer; snprintf would cut a longer result.
std::string Format(const char* format, const char* a, const char* b)
{
    char line[700];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

} // namespace

std::vector<TConLinkRow> ConStatusRows()
{
    std::vector<TConLinkRow> rows = {
        {txt::TransactionLink, [] { return static_cast<KvtSockCli*>(TccLink); },
         [] { return static_cast<uint8_t>(UserLoginStatus); }, [] { return TradeHosts.hostIndex; }},
        OtherRow<kLinkPrice>(txt::PriceLink),
        OtherRow<kLinkLongPrice>(txt::LongDepthLink),
        OtherRow<kLinkInformation>(txt::InformationLink),
    };
    const bool admin = HasRight(Right::Administrator);
    if (admin)
        rows.push_back(OtherRow<kLinkMarginCheck>(txt::MarginCheckLink));
    // The blotter right alone adds no row: both rights are needed.
    if (admin && HasRight(Right::TradeBlotter))
        rows.push_back(OtherRow<kLinkTradeBlotter>(txt::TradeBlotterLink));
    return rows;
}

std::string ConStatusText(const KvtSockCli& link, uint8_t loginState)
{
    switch (link.State()) {
    case kSockStateConnected: {
        // The parts are joined as they are, with no separator added here. With TLS on, login state
        // 5 and data waiting to go out, the result is the Ssl, Connected, ConnectionLoggedIn and
        // Busy texts in that order. The login state matters only in this case of the switch.
        std::string text;
        if (link.TlsOn())
            text += GetLangText(txt::Ssl);
        text += GetLangText(txt::Connected);
        if (loginState == kConLoggingIn)
            text += GetLangText(txt::ConnectionLoggingIn);
        else if (loginState == kConLoggedIn)
            text += GetLangText(txt::ConnectionLoggedIn);
        if (link.IsSendBusy())
            text += GetLangText(txt::Busy);
        return text;
    }
    case kSockStateConnecting:
    case kSockStateTlsConnecting:
    case kSockStateTlsAccepting:
        return GetLangText(txt::Connecting);
    case kSockStateClosing:
        return GetLangText(txt::Disconnecting);
    case kSockStateError:
    case kSockStateTlsError:
        return GetLangText(txt::Failed);
    default:
        return GetLangText(txt::Disconnected);
    }
}

std::string ConHostText(const KvtSockCli& link)
{
    char text[120];
    // The address takes at most 100 characters, the colon one and the number at most 11, so the
    // text fits with its terminator.
    std::snprintf(text, sizeof text, "%.100s:%d", IpToText(link.RemoteAddress()).c_str(), link.RemotePort());
    return text;
}

TConRowCells ConRowCells(const TConLinkRow& row)
{
    // The link is dereferenced unchecked: callers must first see that row.link() is not null.
    const KvtSockCli& link = *row.link();
    return {ConStatusText(link, row.loginState()), std::to_string(row.hostIndex()), ConHostText(link)};
}

std::vector<std::string> ConInfoLines(const std::string& name, const KvtSockCli& link)
{
    std::vector<std::string> lines;
    char line[1200];
    const std::string remoteText = IpToText(link.RemoteAddress());
    // Made before the branch because both a closed and an open link may show it.
    const std::string sslLine =
        Format("%.100s: %.100s", GetLangText(txt::ConnectionSsl), GetLangText(txt::Enabled));
    // A link that is down has only its remote address to show; the local address, cipher and
    // certificate are asked for further down, once it is known to be connected.
    if (!link.IsConnected()) {
        lines.push_back(Format("%.100s: %.100s", name.c_str(), GetLangText(txt::ConnectionDisconnected)));
        std::snprintf(line, sizeof line, "%.100s: %.100s:%d (%.100s)", GetLangText(txt::IpAddress),
                      remoteText.c_str(), link.RemotePort(), GetLangText(txt::ConnectionDisconnected));
        lines.push_back(line);
        if (link.TlsOn())
            lines.push_back(sslLine);
        return lines;
    }
    lines.push_back(Format("%.100s: %.100s", name.c_str(), GetLangText(txt::ConnectionConnected)));
    const std::string localText = IpToText(link.LocalAddress());
    std::snprintf(line, sizeof line, "%.100s: %.100s:%d (%.100s:%d)", GetLangText(txt::IpAddress),
                  remoteText.c_str(), link.RemotePort(), localText.c_str(), link.LocalPort());
    lines.push_back(line);
    if (!link.TlsOn())
        return lines;
    lines.push_back(sslLine);
    // An empty line sets the cipher block apart, as another one does for the certificate below.
    lines.emplace_back();
    lines.emplace_back(GetLangText(txt::Cipher));
    char value[1000];
    // The getter is an argument of the call, so it has filled `value` before this body reads it. A
    // result other than 0 leaves the line out, which also keeps the text of an earlier field from
    // appearing under the wrong label.
    const auto field = [&](TextId label, int result) {
        if (result == 0) {
            std::snprintf(line, sizeof line, "%.100s: %.500s", GetLangText(label), value);
            lines.push_back(line);
        }
    };
    field(txt::ConnectionName, link.GetCipherName(value, sizeof value));
    field(txt::Version, link.GetSslVersion(value, sizeof value));
    std::snprintf(line, sizeof line, "%.100s: %d", GetLangText(txt::Bits), link.GetCipherBits());
    lines.push_back(line);
    lines.emplace_back();
    lines.emplace_back(GetLangText(txt::Certificate));
    field(txt::CommonName, link.GetPeerCommonName(value, sizeof value));
    field(txt::Country, link.GetPeerCountryName(value, sizeof value));
    field(txt::Province, link.GetPeerStateOrProvinceName(value, sizeof value));
    field(txt::Locality, link.GetPeerLocalityName(value, sizeof value));
    field(txt::Organization, link.GetPeerOrganizationName(value, sizeof value));
    field(txt::OrganizationalUnit, link.GetPeerOrganizationalUnitName(value, sizeof value));
    field(txt::Email, link.GetPeerEmailAddress(value, sizeof value));
    return lines;
}
