/*
 * Runs a proxy on a loopback port inside the test program, speaking HTTP CONNECT, SOCKS4 or SOCKS5
 * as the mode says. Nothing here starts a thread: work is done only while Poll runs, so it must be
 * called again and again. Poll gathers a client's bytes in its Connection until Answer or
 * AnswerSocks can decide on them; these log the request, open the target and reply. From then on
 * Poll relays bytes both ways until either side ends.
 */
#include "tests/support/Fakeproxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>

namespace qm::testsupport {

namespace {

std::string Base64(const std::string& plain)
{
    // Four characters for each started group of three bytes, plus one for the NUL EVP_EncodeBlock
    // writes: "a:b" needs 4 + 1. The resize below drops that NUL, which would otherwise spoil the
    // header search in Answer.
    std::string out(4 * ((plain.size() + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Moves what `from` has to `to`; false once `from` ended or failed.
bool Relay(int from, int to)
{
    char buffer[16384];
    for (;;) {
        ssize_t n = recv(from, buffer, sizeof buffer, 0);
        if (n > 0) {
            size_t sent = 0;
            // send may take only part of the buffer, and the next recv overwrites it, so the rest
            // has to go first.
            while (sent < static_cast<size_t>(n)) {
                ssize_t m = send(to, buffer + sent, static_cast<size_t>(n) - sent, MSG_NOSIGNAL);
                if (m > 0)
                    sent += static_cast<size_t>(m);
                else if (m < 0 && errno != EAGAIN)
                    return false;
            }
            continue;
        }
        // Nothing left to read for now keeps the connection; 0 (the peer ended) and other errors
        // drop it.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

int ConnectLoopback(uint16_t port)
{
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    if (connect(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(sock);
        return -1;
    }
    // Set only after connect, which therefore gives its result at once. Relay needs it: a blocking
    // recv would hang Poll.
    fcntl(sock, F_SETFL, fcntl(sock, F_GETFL, 0) | O_NONBLOCK);
    return sock;
}

} // namespace

struct FakeProxy::Connection {
    int client = -1;
    int target = -1;
    // Bytes received so far. SOCKS5 erases each finished greeting and login from the front, so the
    // next message starts at index 0.
    std::string header;
    // Set on refusals too: Poll then reads no more request bytes.
    bool answered = false;
    bool greeted = false;  // SOCKS5: the method chosen
    bool loggedIn = false; // SOCKS5: the user and password taken (or none asked)
    std::string user;

    // A descriptor of -1 is absent or already closed, which is why Answer resets client after
    // closing it.
    ~Connection()
    {
        if (client >= 0)
            close(client);
        if (target >= 0)
            close(target);
    }
};

FakeProxy::FakeProxy(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password))
{
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The port is left 0, so the kernel picks a free one and getsockname reads it back.
    if (bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        throw std::runtime_error("fake proxy: listen");
    port_ = ntohs(sa.sin_port);
}

FakeProxy::~FakeProxy()
{
    connections_.clear();
    close(listen_);
}

void FakeProxy::Answer(Connection* c)
{
    // Logged before the mode is looked at, so requests that get no answer or a refusal are listed
    // as well.
    requests_.push_back(c->header);
    c->answered = true;
    if (mode_ == Mode::NeverAnswer)
        return;
    auto reply = [&](const char* text) { send(c->client, text, strlen(text), MSG_NOSIGNAL); };
    if (mode_ == Mode::CloseOnRequest) {
        close(c->client);
        c->client = -1;
        return;
    }
    // The closing line break is part of the search, so a longer value that merely begins the same
    // does not match. User "a" with password "b" gives "Basic YTpi".
    std::string wanted = "Proxy-Authorization: Basic " + Base64(user_ + ":" + password_) + "\r\n";
    if (!user_.empty() && c->header.find(wanted) == std::string::npos) {
        reply("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
              "Content-Length: 0\r\n\r\n");
        close(c->client);
        c->client = -1;
        return;
    }
    unsigned port = 0;
    char host[256] = {};
    if (sscanf(c->header.c_str(), "CONNECT %255[^:]:%u HTTP/1.1", host, &port) != 2 ||
        std::string(host) != "127.0.0.1" || (c->target = ConnectLoopback(static_cast<uint16_t>(port))) < 0) {
        reply("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        close(c->client);
        c->client = -1;
        return;
    }
    reply("HTTP/1.1 200 Connection established\r\n\r\n");
}

bool FakeProxy::Open(Connection* c, const std::string& host, uint16_t port, const std::string& user)
{
    requests_.push_back((mode_ == Mode::Socks4 ? "socks4 " : "socks5 ") + host + ":" + std::to_string(port) +
                        " " + user);
    c->answered = true;
    if (host != "127.0.0.1" || (c->target = ConnectLoopback(port)) < 0)
        return false;
    return true;
}

// Handles one message from the front of the header. False means it is still incomplete and nothing
// was consumed, so Poll can call again once more bytes came.
bool FakeProxy::AnswerSocks(Connection* c)
{
    std::string& in = c->header;
    // Unsigned, since a plain char from 0x80 up could turn negative and spoil lengths and ports.
    const auto byte = [&in](size_t i) { return static_cast<unsigned char>(in[i]); };
    const auto reply = [c](const std::string& bytes) {
        send(c->client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    };
    if (mode_ == Mode::Socks4) {
        // VN CD PORT IP USERID 0 [HOST 0]
        const size_t userEnd = in.size() > 8 ? in.find('\0', 8) : std::string::npos;
        if (userEnd == std::string::npos)
            return false;
        // An address 0.0.0.x with x not zero announces a host name after the user id (SOCKS4a).
        const bool named = byte(4) == 0 && byte(5) == 0 && byte(6) == 0 && byte(7) != 0;
        const size_t hostEnd = named ? in.find('\0', userEnd + 1) : userEnd;
        if (hostEnd == std::string::npos)
            return false;
        // High byte first: 0x07 0x5B is 7 * 256 + 91 = 1883.
        const uint16_t port = static_cast<uint16_t>(byte(2) << 8 | byte(3));
        const std::string host = named ? in.substr(userEnd + 1, hostEnd - userEnd - 1)
                                       : std::to_string(byte(4)) + "." + std::to_string(byte(5)) + "." +
                                             std::to_string(byte(6)) + "." + std::to_string(byte(7));
        const std::string user = in.substr(8, userEnd - 8);
        // A wrong user stops before Open, so that request is neither logged nor connected.
        const bool granted = (user_.empty() || user == user_) && Open(c, host, port, user);
        reply(std::string{0, static_cast<char>(granted ? 0x5a : 0x5b), 0, 0, 0, 0, 0, 0});
        c->answered = true;
        return true;
    }
    if (!c->greeted) {
        if (in.size() < 2 || in.size() < 2u + byte(1))
            return false;
        const std::string methods = in.substr(2, byte(1));
        const char wanted = user_.empty() ? 0 : 2;
        const bool offered = methods.find(wanted) != std::string::npos;
        // Braces make a string of these two bytes; parentheses would mean five copies of one
        // character. 0xff tells the client none of its methods will do.
        reply(std::string{5, static_cast<char>(offered ? wanted : 0xff)});
        in.erase(0, 2u + byte(1));
        c->greeted = true;
        c->loggedIn = user_.empty();
        if (!offered)
            c->answered = true;
        return true;
    }
    if (!c->loggedIn) {
        // The second test proves that the password's length byte exists before the third reads it.
        // User "ab" and password "xyz" take 3 + 2 + 3 = 8 bytes, with that length at index 4.
        if (in.size() < 2 || in.size() < 3u + byte(1) || in.size() < 3u + byte(1) + byte(2u + byte(1)))
            return false;
        // Kept because the erase below removes it, and Open logs it with the later request.
        c->user = in.substr(2, byte(1));
        const std::string password = in.substr(3u + byte(1), byte(2u + byte(1)));
        const bool accepted = c->user == user_ && password == password_;
        reply(std::string{1, static_cast<char>(accepted ? 0 : 1)});
        in.erase(0, 3u + byte(1) + byte(2u + byte(1)));
        c->loggedIn = true;
        if (!accepted)
            c->answered = true;
        return true;
    }
    // VER CMD RSV ATYP ADDR PORT
    if (in.size() < 5)
        return false;
    size_t addressEnd = 0;
    std::string host;
    if (byte(3) == 1) {
        addressEnd = 8;
        if (in.size() >= addressEnd)
            host = std::to_string(byte(4)) + "." + std::to_string(byte(5)) + "." + std::to_string(byte(6)) +
                   "." + std::to_string(byte(7));
    } else if (byte(3) == 3) {
        addressEnd = 5u + byte(4);
        if (in.size() >= addressEnd)
            host = in.substr(5, byte(4));
    } else {
        c->answered = true;
        reply(std::string{5, 8, 0, 1, 0, 0, 0, 0, 0, 0});
        return true;
    }
    // Also catches an address cut short, for which host was left empty above.
    if (in.size() < addressEnd + 2)
        return false;
    const uint16_t port = static_cast<uint16_t>(byte(addressEnd) << 8 | byte(addressEnd + 1));
    const bool granted = Open(c, host, port, c->user);
    reply(std::string{5, static_cast<char>(granted ? 0 : 5), 0, 1, 127, 0, 0, 1, 0, 0});
    c->answered = true;
    return true;
}

void FakeProxy::Poll()
{
    for (int client; (client = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        connections_.push_back(std::make_unique<Connection>());
        connections_.back()->client = client;
    }
    for (size_t i = 0; i < connections_.size();) {
        Connection* c = connections_[i].get();
        bool alive = c->client >= 0;
        if (alive && !c->answered) {
            char buffer[1024];
            ssize_t n;
            while ((n = recv(c->client, buffer, sizeof buffer, 0)) > 0) {
                c->header.append(buffer, static_cast<size_t>(n));
                if (mode_ == Mode::Socks4 || mode_ == Mode::Socks5) {
                    // One read may hold several SOCKS5 messages, so go on until one is incomplete
                    // or the request is settled.
                    while (!c->answered && AnswerSocks(c)) {
                    }
                    if (c->answered)
                        break;
                    continue;
                }
                if (c->header.find("\r\n\r\n") != std::string::npos) {
                    Answer(c);
                    break;
                }
            }
            // n is 0 when the client hung up before its request was complete; a negative n usually
            // just means no more bytes yet.
            alive = c->client >= 0 && (n != 0 || c->answered);
        }
        if (alive && c->target >= 0)
            alive = Relay(c->client, c->target) && Relay(c->target, c->client);
        // After an erase the next connection moves into slot i, so i stays.
        if (alive)
            ++i;
        else
            connections_.erase(connections_.begin() + static_cast<ptrdiff_t>(i));
    }
}

} // namespace qm::testsupport
