/*
 * Turns a front's address text into its parts and opens a blocking TCP socket to the front,
 * directly or through a SOCKS proxy. ConnectFront connects to the proxy or the front with
 * ConnectTcp and, for a proxy, runs the SOCKS4 or SOCKS5 exchange on the same socket before
 * handing it over. The handshakes return an empty text on success and the reason otherwise. They
 * read exactly the proxy's reply, so the first byte the caller receives belongs to the front.
 * Masking works on the text alone and needs no successful parse.
 */
#include "base/ctpapi/Ctpfront.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

namespace qm::ctpapi {

namespace {

bool ParsePort(const std::string& text, uint16_t& port)
{
    // At most five digits keeps stol within range: 99999 still converts and is then refused by the
    // bound below. Signs and spaces fail the digit test.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::stol(text);
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// "host:port" with a host of at least one character and no '/' or '@'.
bool ParseHostPort(const std::string& text, std::string& host, uint16_t& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || text.find_first_of("/@") != std::string::npos)
        return false;
    host = text.substr(0, colon);
    return ParsePort(text.substr(colon + 1), port);
}

bool SendAll(int sock, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error here instead of a SIGPIPE that would end the process.
        const ssize_t n = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ReceiveAll(int sock, unsigned char* bytes, size_t count)
{
    size_t got = 0;
    while (got < count) {
        const ssize_t n = recv(sock, bytes + got, count - got, 0);
        // 0 means the peer closed and -1 an error or the timeout; either way the count asked for
        // cannot be completed.
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Network order, high byte first: 41205 is 0xA0F5 and gives the bytes A0 F5.
std::string PortBytes(uint16_t port)
{
    return {static_cast<char>(port >> 8), static_cast<char>(port & 0xff)};
}

bool IsIpv4(const std::string& host, in_addr& address)
{
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// Asks a SOCKS4 proxy to connect to the front. This protocol has a user id but no password, so
// proxyPassword is not sent.
std::string Socks4(int sock, const FrontAddress& front)
{
    // SOCKS4a names a host that is no address as 0.0.0.1 and sends its name after the user id.
    in_addr address{};
    const bool numeric = IsIpv4(front.host, address);
    std::string request = {4, 1};
    request += PortBytes(front.port);
    if (numeric)
        request.append(reinterpret_cast<const char*>(&address), 4);
    else
        request += std::string{0, 0, 0, 1};
    request += front.proxyUser;
    // The zero ends the user id and is sent even when the id is empty, as the proxy looks for it
    // to find the end of the request.
    request += '\0';
    if (!numeric) {
        request += front.host;
        request += '\0';
    }
    unsigned char reply[8];
    if (!SendAll(sock, request) || !ReceiveAll(sock, reply, sizeof reply))
        return "the proxy closed the connection";
    if (reply[1] != 0x5a)
        return "the proxy refused the connection (" + std::to_string(reply[1]) + ")";
    return "";
}

std::string Socks5(int sock, const FrontAddress& front)
{
    const bool withLogin = !front.proxyUser.empty();
    // Version 5, the number of methods, then the methods: 0 for no login, 2 for user and password.
    // The latter is offered only when there is a user to send.
    std::string greeting = withLogin ? std::string{5, 2, 0, 2} : std::string{5, 1, 0};
    unsigned char choice[2];
    if (!SendAll(sock, greeting) || !ReceiveAll(sock, choice, 2) || choice[0] != 5)
        return "the proxy does not speak SOCKS5";
    if (choice[1] == 2 && withLogin) {
        // Each length travels in a single byte, so 255 is the most that can be sent.
        if (front.proxyUser.size() > 255 || front.proxyPassword.size() > 255)
            return "proxy user or password too long";
        std::string login = {1, static_cast<char>(front.proxyUser.size())};
        login += front.proxyUser;
        login += static_cast<char>(front.proxyPassword.size());
        login += front.proxyPassword;
        unsigned char status[2];
        if (!SendAll(sock, login) || !ReceiveAll(sock, status, 2))
            return "the proxy closed the connection";
        if (status[1] != 0)
            return "the proxy refused the user";
    } else if (choice[1] != 0) {
        return "the proxy accepts none of the offered methods";
    }
    std::string request = {5, 1, 0};
    in_addr address{};
    if (IsIpv4(front.host, address)) {
        request += '\1';
        request.append(reinterpret_cast<const char*>(&address), 4);
    } else {
        if (front.host.size() > 255)
            return "front host too long";
        request += '\3';
        request += static_cast<char>(front.host.size());
        request += front.host;
    }
    request += PortBytes(front.port);
    unsigned char reply[4];
    if (!SendAll(sock, request) || !ReceiveAll(sock, reply, 4))
        return "the proxy closed the connection";
    if (reply[1] != 0)
        return "the proxy refused the connection (" + std::to_string(reply[1]) + ")";
    // The bound address the reply ends with: IPv4, a name or IPv6.
    size_t rest = reply[3] == 1 ? 4 : reply[3] == 4 ? 16 : 0;
    if (reply[3] == 3) {
        unsigned char length = 0;
        if (!ReceiveAll(sock, &length, 1))
            return "the proxy closed the connection";
        rest = length;
    }
    // Room for the longest name, 255 bytes, and the two port bytes. The address is not used but
    // must be read: an IPv4 reply leaves 4 + 2 bytes that would otherwise be taken for the start
    // of the front's first frame.
    unsigned char bound[258];
    if (!ReceiveAll(sock, bound, rest + 2))
        return "the proxy closed the connection";
    return "";
}

int ConnectTcp(const std::string& host, uint16_t port, int timeoutMs, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error = "unknown host " + host;
        return -1;
    }
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // 1500 ms becomes 1 s and 500000 us. The value must be above 0, because a zero timeval means
    // no limit.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int one = 1;
    // The timeouts are set before connect because on Linux the send timeout bounds connect as
    // well. They stay on the socket that is returned.
    if (sock < 0 || setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0 ||
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0 ||
        connect(sock, found->ai_addr, found->ai_addrlen) != 0) {
        // The reason is taken before freeaddrinfo and close, either of which may change errno.
        error = std::string("cannot connect: ") + std::strerror(errno);
        freeaddrinfo(found);
        if (sock >= 0)
            close(sock);
        return -1;
    }
    freeaddrinfo(found);
    return sock;
}

} // namespace

bool ParseFront(const std::string& text, FrontAddress& front)
{
    // Clears what an earlier parse left. A failure further down can leave some parts filled, so
    // the result counts only when true is returned.
    front = FrontAddress{};
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string scheme = text.substr(0, schemeEnd);
    const std::string rest = text.substr(schemeEnd + 3);
    if (scheme == "tcp")
        return ParseHostPort(rest, front.host, front.port);
    if (scheme != "socks4" && scheme != "socks5")
        return false;
    front.scheme = scheme == "socks4" ? FrontAddress::Scheme::Socks4 : FrontAddress::Scheme::Socks5;
    const size_t slash = rest.find('/');
    // The first slash ends the front and the last @ starts the proxy, so a password may itself
    // hold either character.
    const size_t at = rest.rfind('@');
    if (slash == std::string::npos || at == std::string::npos || at < slash)
        return false;
    const std::string login = rest.substr(slash + 1, at - slash - 1);
    // Only the first colon divides the login: bob:a:b is the user bob with the password a:b.
    // Without a colon the whole login is the user.
    const size_t colon = login.find(':');
    front.proxyUser = login.substr(0, colon);
    front.proxyPassword = colon == std::string::npos ? "" : login.substr(colon + 1);
    return ParseHostPort(rest.substr(0, slash), front.host, front.port) &&
           ParseHostPort(rest.substr(at + 1), front.proxyHost, front.proxyPort);
}

std::string MaskFront(const std::string& text)
{
    const size_t schemeEnd = text.find("://");
    // The search starts behind the scheme, as the slashes of :// would otherwise be found first
    // and the front's host hidden too.
    const size_t slash = text.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    const size_t at = text.rfind('@');
    if (slash == std::string::npos || at == std::string::npos || at < slash)
        return text;
    return text.substr(0, slash + 1) + "***" + text.substr(at);
}

int ConnectFront(const FrontAddress& front, int timeoutMs, std::string& error)
{
    const bool proxied = front.scheme != FrontAddress::Scheme::Tcp;
    const int sock = proxied ? ConnectTcp(front.proxyHost, front.proxyPort, timeoutMs, error)
                             : ConnectTcp(front.host, front.port, timeoutMs, error);
    if (sock < 0 || !proxied)
        return sock;
    error = front.scheme == FrontAddress::Scheme::Socks4 ? Socks4(sock, front) : Socks5(sock, front);
    if (!error.empty()) {
        // The socket belongs to this function until it is returned, so a failed handshake has to
        // close it.
        close(sock);
        return -1;
    }
    return sock;
}

} // namespace qm::ctpapi
