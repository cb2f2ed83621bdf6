// An HTTP CONNECT proxy on 127.0.0.1 for tunnel tests, driven from the test's
// poll loop. It checks Basic proxy credentials when it has any, records each
// request header, connects to the requested loopback target and relays bytes
// both ways; it can also be told to close on a request or never to answer.
// In the SOCKS modes it speaks SOCKS4 (the user as the user id, names as in
// 4a) or SOCKS5 (asking for user and password when it has a user) instead,
// and records each request as "socks4|socks5 host:port user".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm::testsupport {

class FakeProxy {
  public:
    enum class Mode { Relay, CloseOnRequest, NeverAnswer, Socks4, Socks5 };

    // Empty `user`: no credentials asked for.
    FakeProxy(std::string user = "", std::string password = "");
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    uint16_t Port() const { return port_; }
    void SetMode(Mode mode) { mode_ = mode; }
    void Poll();
    // Every request header received, in order.
    const std::vector<std::string>& Requests() const { return requests_; }
    int OpenConnections() const { return static_cast<int>(connections_.size()); }

  private:
    struct Connection;
    void Answer(Connection* c);
    // Takes what a SOCKS client sent so far; false when more is needed.
    bool AnswerSocks(Connection* c);
    bool Open(Connection* c, const std::string& host, uint16_t port, const std::string& user);

    std::string user_;
    std::string password_;
    Mode mode_ = Mode::Relay;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::string> requests_;
};

} // namespace qm::testsupport
