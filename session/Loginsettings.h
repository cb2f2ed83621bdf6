// Login settings and the server host lists that the login state machine
// connects with: the "Login" section and the link sections of the root
// settings key, the host list of every link kind, the default port of a typed
// host, and the read-outs of the trade connection (certificate names,
// connection text) and of the stored pinning token.
#pragma once

#include <cstdint>
#include <string>

#include "links/Serverhost.h"

class TRegIniFile;

// Socket settings of one link section.
struct TLinkSettings {
    bool sslEnabled = true; // every link (SslEnabled)
    bool ascMode = false;   // PriceLink, LongPriceLink, InformationLink: text frames
    int32_t recvBufferSize = 65536;
    int32_t sendBufferSize = 65536;
};

struct TLoginSettings {
    std::string loginProfileIni = ".\\VQLogin.ini";
    std::string userId;
    bool loadSaveUserId = false;
    std::string saveProfileName;
    bool useProxyTunnel = false;
    std::string proxyHost = "YourProxyServer";
    uint16_t proxyPort = 80;
    std::string proxyUserName;
    std::string proxyPassword;
    std::string proxyUserAgent;
    int32_t proxyBypassMode = 0;
    std::string tunnelHost;
    uint16_t tunnelPort = 80;
    bool defPort80 = false;
    bool singleMode = false;
    std::string profileSystemId;
    bool profileBySystemId = false; // set by a non-empty ProfileSystemId, never cleared by reading
    std::string demoUserId;
    // A password travels only inside TLS unless the user explicitly allows
    // links without it (Login/AllowUnencryptedLinks, off by default).
    bool allowUnencryptedLinks = false;

    std::string traderHost[3]; // TraderLink/Host, Host2, Host3
    TLinkSettings traderLink;
    TLinkSettings priceLink;
    TLinkSettings longPriceLink;
    TLinkSettings informationLink;
    TLinkSettings marginCheckLink;
    TLinkSettings tradeBlotterLink;
};

// The settings in force (process-wide: one login at a time).
extern TLoginSettings LoginSettings;

// The host lists of the six links, the work list that a server-address reply
// fills, and the trade server's own lists of the price-side kinds.
struct TLoginHostLists {
    TServerHostList work;
    TServerHostList trade;
    TServerHostList price;
    TServerHostList longPrice;
    TServerHostList information;
    TServerHostList marginCheck;
    TServerHostList tradeBlotter;
    TServerHostList savedPrice;
    TServerHostList savedLongPrice;
    TServerHostList savedInformation;
};

// Null before InitLoginReq and after FreeLoginReq.
extern TLoginHostLists* LoginHostLists;

// Creates the host lists (and hands the work list to the trade link through
// `workListHook`, see Loginreq). 0.
int InitLoginReq();
void FreeLoginReq();

// Reads the "Login" section and the link sections of the root key.
void ReadLoginSettings(const TRegIniFile& root);
// Writes them back after a login from the dialog, in the order of the old
// program. In a trial (demo) login only Login/DemoUserId is written.
// `systemId` is the logged-in user's system id.
void WriteLoginSettings(TRegIniFile& root, bool demoLogin, const char* systemId);

// Port of a host text that names none: 443 through a proxy tunnel without a
// tunnel host, else 80 with DefPort80, else 8080.
uint16_t LoginDefaultPort();
// ParseServerHost with the login's default port.
void ParseLoginHost(const char* text, TServerHost& entry);

// Subject fields of the trade server's certificate, read through a hook so
// that this unit needs no socket. Each answers -1 without a trade link,
// without TLS, or when the field is absent.
struct TTradeCertReader {
    int (*commonName)(char* buffer, int size) = nullptr;
    int (*unitName)(char* buffer, int size) = nullptr;
};
extern TTradeCertReader TradeCertReader;

// Common name of the trade server's certificate; 0 or -1.
int GetTradeLinkSslInfo(char* text, int length);
// The item of the certificate's organizational unit name ("EN=...,TC=...")
// that belongs to the current language; 0 or -1.
int GetTradeLinkCertField(char* text, int length);
// The user id, and unless the user has right bit 145 "@", the certificate's
// common name, " " and the unit item (each only when available).
void GetConnectionText(const char* userId, bool hideServer, char* text, int length);

// The pinning token in the JSON text of profile value 2037: the "token" of
// the first array element that has one, at most 200 characters; empty when
// the text is empty, not JSON or has no such member.
std::string LoginTokenFromProfileValue(const std::string& json);
// The pinning token of profile value 2037 as the main window keeps it
// (encrypted); empty when there is none or it cannot be decrypted.
std::string ReadLoginToken(const std::string& keptValue);
