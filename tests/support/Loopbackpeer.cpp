/*
 * Runs a TCP listener and at most one accepted connection at a time, both non-blocking, so a
 * test's loop can interleave them with the code under test. Poll takes the connection and drains
 * its input, Write sends on it, and the closing calls put -1 back into the descriptor, which the
 * other methods read as "none".
 */
#include "tests/support/Loopbackpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::testsupport {

namespace {

int ListenOnLoopback(uint16_t* port)
{
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0)
        throw std::runtime_error("loopback peer: socket");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // Port 0 in the zeroed address lets the system choose, so getsockname has to follow bind to
    // learn the number.
    if (bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(sock, 16) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(sock);
        throw std::runtime_error("loopback peer: listen");
    }
    *port = ntohs(sa.sin_port);
    return sock;
}

} // namespace

LoopbackPeer::LoopbackPeer()
{
    listen_ = ListenOnLoopback(&port_);
}

LoopbackPeer::~LoopbackPeer()
{
    if (conn_ >= 0)
        close(conn_);
    CloseListener();
}

void LoopbackPeer::Poll()
{
    if (conn_ < 0 && listen_ >= 0)
        conn_ = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (conn_ < 0 || sawEnd_)
        return;
    char buffer[65536];
    for (;;) {
        ssize_t n = recv(conn_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // No data yet or an interrupted call leaves the connection open for the next Poll; an
        // orderly end (0) or another error, such as a reset, counts as the end.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            sawEnd_ = true;
        return;
    }
}

bool AllDelivered(int sock)
{
    // SIOCOUTQ counts bytes sent but not yet acknowledged, so zero means the peer's kernel has
    // them, not that its program read them.
    int unacknowledged = 0;
    return ioctl(sock, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

bool LoopbackPeer::Write(std::string_view bytes)
{
    size_t written = 0;
    while (conn_ >= 0 && written < bytes.size()) {
        // A send may take only part: of 10 bytes with 4 taken, the next starts at offset 4 with 6
        // left. MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that
        // would end the test program.
        ssize_t n = send(conn_, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd fd{conn_, POLLOUT, 0};
            poll(&fd, 1, 100);
        } else {
            return false;
        }
    }
    return written == bytes.size();
}

void LoopbackPeer::CloseWithFin()
{
    // Linux sends a reset instead of a FIN when received bytes are still unread, so drain them
    // with Poll first.
    if (conn_ >= 0)
        close(conn_);
    conn_ = -1;
}

void LoopbackPeer::CloseWithReset()
{
    if (conn_ < 0)
        return;
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset.
    linger value{1, 0};
    setsockopt(conn_, SOL_SOCKET, SO_LINGER, &value, sizeof value);
    close(conn_);
    conn_ = -1;
}

void LoopbackPeer::CloseListener()
{
    if (listen_ >= 0)
        close(listen_);
    listen_ = -1;
}

uint16_t UnusedLoopbackPort()
{
    uint16_t port = 0;
    close(ListenOnLoopback(&port));
    return port;
}

} // namespace qm::testsupport
