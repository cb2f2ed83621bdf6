// A plain TCP peer on 127.0.0.1 for socket tests, driven from the test's own
// poll loop (never blocking): it accepts one connection, records what it
// receives, writes chosen chunks, and ends the connection with a FIN or a reset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::testsupport {

// Whether every byte sent on a TCP socket has reached its peer's socket: a
// loopback send may return before the kernel delivers the bytes when the
// machine is busy, so a test that looks at the other side waits for this.
bool AllDelivered(int sock);

class LoopbackPeer {
  public:
    // Listens on 127.0.0.1 at a port the system chooses.
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t Port() const { return port_; }
    // Accepts a waiting connection (once) and reads what has arrived.
    void Poll();
    bool Connected() const { return conn_ >= 0; }
    // The connection's end reached: the other side closed or reset.
    bool SawEnd() const { return sawEnd_; }
    const std::string& Received() const { return received_; }
    void ClearReceived() { received_.clear(); }
    // Writes all bytes (retrying while the socket is full); false on failure.
    bool Write(std::string_view bytes);
    // Every byte written has reached the other side's socket.
    bool Delivered() const { return conn_ >= 0 && AllDelivered(conn_); }
    void CloseWithFin();
    void CloseWithReset();
    void CloseListener();

  private:
    int listen_ = -1;
    int conn_ = -1;
    uint16_t port_ = 0;
    bool sawEnd_ = false;
    std::string received_;
};

// A loopback port where nobody listens (bound once, then released).
uint16_t UnusedLoopbackPort();

} // namespace qm::testsupport
