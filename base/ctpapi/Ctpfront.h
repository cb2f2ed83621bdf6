// Front addresses and the connection to a front, directly or through a
// SOCKS proxy:
//   tcp://host:port
//   socks4://host:port/user:password@proxyhost:proxyport   (user as the user id)
//   socks5://host:port/user:password@proxyhost:proxyport   (user and password
//                                                          offered when the proxy asks)
#pragma once

#include <cstdint>
#include <string>

namespace qm::ctpapi {

struct FrontAddress {
    enum class Scheme { Tcp, Socks4, Socks5 };
    Scheme scheme = Scheme::Tcp;
    std::string host;
    uint16_t port = 0;
    std::string proxyUser;
    std::string proxyPassword;
    std::string proxyHost;
    uint16_t proxyPort = 0;
};

// False for a text that is none of the forms above.
bool ParseFront(const std::string& text, FrontAddress& front);

// The text with the proxy's "user:password@" hidden, for logs and messages.
std::string MaskFront(const std::string& text);

// A connected blocking socket, or -1 with `error` saying why. Each step
// (connect, every proxy exchange) waits at most `timeoutMs`.
int ConnectFront(const FrontAddress& front, int timeoutMs, std::string& error);

} // namespace qm::ctpapi
