// The client side of our local DDE service (protocol in Ddeproto.h): for the
// command-line reader and the tests.
#pragma once

#include "base/dde/Ddeproto.h"
#include "base/os/Uniquefd.h"

#include <optional>
#include <string>

namespace qm::dde {

class Client {
  public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // "" when connected; the reason otherwise.
    std::string Connect(const std::string& socketPath);
    void Close();
    // 0 when the whole line was sent.
    int Send(Verb verb, const std::string& topic, const std::string& item);
    // Sends raw bytes (tests of refused lines). 0 when all were sent.
    int SendRaw(const std::string& bytes);
    // The next reply, waiting at most `timeoutMs`; nullopt on time-out, or on
    // a connection closed by the server or after a malformed reply (Closed()
    // then holds).
    std::optional<Reply> Next(int timeoutMs);
    bool Closed() const { return closed_; }

  private:
    os::UniqueFd fd_;
    bool closed_ = false;
    std::string input_;
};

} // namespace qm::dde
