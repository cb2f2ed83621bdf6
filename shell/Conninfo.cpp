#include "shell/Conninfo.h"

#include <cstdio>

#include "core/Commondata.h"
#include "core/Kvtrawsock.h"
#include "core/Kvtsockcli.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Loginreq.h"

namespace {

enum : int32_t {
    kConTextEnabled = 5,
    kConTextTradeLink = 1317,
    kConTextPriceLink = 1318,
    kConTextLongDepthLink = 1319,
    kConTextInformationLink = 1320,
    kConTextMarginLink = 1321,
    kConTextBlotterLink = 1322,
    kConTextConnected = 1324,
    kConTextDisconnected = 1326,
    kConTextSsl = 1327,
    kConTextBusy = 1328,
    kConTextConnecting = 1329,
    kConTextDisconnecting = 1330,
    kConTextFailed = 1331,
    kConTextLoggingIn = 1332,
    kConTextLoggedIn = 1333,
    kConTextInfoDisconnected = 1337,
    kConTextInfoConnected = 1338,
    kConTextIpAddress = 1339,
    kConTextSslLine = 1340,
    kConTextCipher = 1341,
    kConTextName = 1342,
    kConTextVersion = 1343,
    kConTextBits = 1344,
    kConTextCertificate = 1346,
};

constexpr uint8_t kConLoggingIn = 4;
constexpr uint8_t kConLoggedIn = 5;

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
template <int Kind> TConLinkRow OtherRow(int32_t nameText)
{
    return {nameText, OtherLink<Kind>, OtherLoginState<Kind>, OtherHostIndex<Kind>};
}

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
        {kConTextTradeLink, [] { return static_cast<KvtSockCli*>(TccLink); },
         [] { return static_cast<uint8_t>(UserLoginStatus); }, [] { return TradeHosts.hostIndex; }},
        OtherRow<kLinkPrice>(kConTextPriceLink),
        OtherRow<kLinkLongPrice>(kConTextLongDepthLink),
        OtherRow<kLinkInformation>(kConTextInformationLink),
    };
    const bool admin = HasRight(Right::Administrator);
    if (admin)
        rows.push_back(OtherRow<kLinkMarginCheck>(kConTextMarginLink));
    if (admin && HasRight(Right::TradeBlotter))
        rows.push_back(OtherRow<kLinkTradeBlotter>(kConTextBlotterLink));
    return rows;
}

std::string ConStatusText(const KvtSockCli& link, uint8_t loginState)
{
    switch (link.State()) {
    case kSockStateConnected: {
        std::string text;
        if (link.TlsOn())
            text += GetLangText(kConTextSsl);
        text += GetLangText(kConTextConnected);
        if (loginState == kConLoggingIn)
            text += GetLangText(kConTextLoggingIn);
        else if (loginState == kConLoggedIn)
            text += GetLangText(kConTextLoggedIn);
        if (link.IsSendBusy())
            text += GetLangText(kConTextBusy);
        return text;
    }
    case kSockStateConnecting:
    case kSockStateTlsConnecting:
    case kSockStateTlsAccepting:
        return GetLangText(kConTextConnecting);
    case kSockStateClosing:
        return GetLangText(kConTextDisconnecting);
    case kSockStateError:
    case kSockStateTlsError:
        return GetLangText(kConTextFailed);
    default:
        return GetLangText(kConTextDisconnected);
    }
}

std::string ConHostText(const KvtSockCli& link)
{
    char text[120];
    std::snprintf(text, sizeof text, "%.100s:%d", IpToText(link.RemoteAddress()).c_str(), link.RemotePort());
    return text;
}

TConRowCells ConRowCells(const TConLinkRow& row)
{
    const KvtSockCli& link = *row.link();
    return {ConStatusText(link, row.loginState()), std::to_string(row.hostIndex()), ConHostText(link)};
}

std::vector<std::string> ConInfoLines(const std::string& name, const KvtSockCli& link)
{
    std::vector<std::string> lines;
    char line[1200];
    const std::string remoteText = IpToText(link.RemoteAddress());
    const std::string sslLine =
        Format("%.100s: %.100s", GetLangText(kConTextSslLine), GetLangText(kConTextEnabled));
    if (!link.IsConnected()) {
        lines.push_back(Format("%.100s: %.100s", name.c_str(), GetLangText(kConTextInfoDisconnected)));
        std::snprintf(line, sizeof line, "%.100s: %.100s:%d (%.100s)", GetLangText(kConTextIpAddress),
                      remoteText.c_str(), link.RemotePort(), GetLangText(kConTextInfoDisconnected));
        lines.push_back(line);
        if (link.TlsOn())
            lines.push_back(sslLine);
        return lines;
    }
    lines.push_back(Format("%.100s: %.100s", name.c_str(), GetLangText(kConTextInfoConnected)));
    const std::string localText = IpToText(link.LocalAddress());
    std::snprintf(line, sizeof line, "%.100s: %.100s:%d (%.100s:%d)", GetLangText(kConTextIpAddress),
                  remoteText.c_str(), link.RemotePort(), localText.c_str(), link.LocalPort());
    lines.push_back(line);
    if (!link.TlsOn())
        return lines;
    lines.push_back(sslLine);
    lines.emplace_back();
    lines.emplace_back(GetLangText(kConTextCipher));
    char value[1000];
    const auto field = [&](int32_t label, int result) {
        if (result == 0) {
            std::snprintf(line, sizeof line, "%.100s: %.500s", GetLangText(label), value);
            lines.push_back(line);
        }
    };
    field(kConTextName, link.GetCipherName(value, sizeof value));
    field(kConTextVersion, link.GetSslVersion(value, sizeof value));
    std::snprintf(line, sizeof line, "%.100s: %d", GetLangText(kConTextBits), link.GetCipherBits());
    lines.push_back(line);
    lines.emplace_back();
    lines.emplace_back(GetLangText(kConTextCertificate));
    field(1347, link.GetPeerCommonName(value, sizeof value));
    field(1348, link.GetPeerCountryName(value, sizeof value));
    field(1349, link.GetPeerStateOrProvinceName(value, sizeof value));
    field(1350, link.GetPeerLocalityName(value, sizeof value));
    field(1351, link.GetPeerOrganizationName(value, sizeof value));
    field(1352, link.GetPeerOrganizationalUnitName(value, sizeof value));
    field(1353, link.GetPeerEmailAddress(value, sizeof value));
    return lines;
}
