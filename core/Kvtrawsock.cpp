/*
 * Wraps POSIX IPv4 sockets so that callers see host-order addresses and Winsock error numbers. A
 * call that fails leaves its reason in errno; LastError maps it through ErrnoToWsa, SockResultCode
 * turns that into a result code, and SockErrorText finds its text. Readiness comes from poll with
 * a zero time-out, for one socket or a whole TSockFdSets, and both ways go through PollToFlags.
 * Host names resolve through THostLookup, either blocking or on a detached thread that shares a
 * small result block with its AsyncHostLookup.
 */
#include "core/Kvtrawsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// A write to a socket whose peer is gone must come back as an error code,
// not end the program; TLS writes go through OpenSSL, so MSG_NOSIGNAL alone
// cannot cover them. Ignored once, before any socket exists.
struct SigpipeIgnored {
    SigpipeIgnored() { std::signal(SIGPIPE, SIG_IGN); }
} sigpipeIgnored;

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

// The reverse of MakeAddress. Either pointer may be null when the caller wants only the other
// value.
void SplitAddress(const sockaddr_in& sa, uint32_t* address, uint16_t* port)
{
    if (address)
        *address = ntohl(sa.sin_addr.s_addr);
    if (port)
        *port = ntohs(sa.sin_port);
}

int SetIntOption(int sock, int level, int name, int value)
{
    return setsockopt(sock, level, name, &value, sizeof value);
}

// Winsock's select: readable covers data, end of stream and a pending error
// (the read reports them); the error set stands for out-of-band data.
void PollToFlags(short revents, bool* readable, bool* writable, bool* error)
{
    *readable = (revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
    *writable = (revents & POLLOUT) != 0;
    *error = (revents & POLLPRI) != 0;
}

// POLLERR, POLLHUP and POLLNVAL are not asked for, because poll reports them regardless;
// PollToFlags counts them as readable.
constexpr short kPollEvents = POLLIN | POLLOUT | POLLPRI;

struct ErrorTextRow {
    int32_t code;
    const char* text;
};

// Keys are result codes, not Winsock numbers: 10061 is looked up as 10000 - 10061 = -61. The -5001
// to -5007 rows are kSockTlsBase minus the TLS error kind.
constexpr ErrorTextRow kErrorTexts[] = {
    {0, "No Error"},
    {-35, "Blocking"},
    {-48, "Address In Use"},
    {-49, "Address Not Available"},
    {-50, "Network Is Down"},
    {-51, "Network Is Unreachable"},
    {-52, "Connection Reset"},
    {-53, "Connection Abort"},
    {-54, "Remote Disconnected"},
    {-55, "Too Many Connection"},
    {-57, "Socket Is Not Connected"},
    {-60, "Connection Timeout"},
    {-61, "Connection Refused"},
    {-64, "Host Is Down"},
    {-65, "Host Is Unreachable"},
    {-5001, "SSL System Error"},
    {-5002, "SSL Blocking (Read)"},
    {-5003, "SSL Blocking (Write)"},
    {-5004, "SSL Blocking (X509 Lookup)"},
    {-5005, "SSL General Error"},
    {-5006, "SSL Disconnected"},
    {-5007, "SSL Blocking (Connect)"},
};

} // namespace

int32_t ErrnoToWsa(int err)
{
    switch (err) {
    case 0:
        return 0;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where the two names share a value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    // A non-blocking connect under way counts as "would block", so callers handle it like a read
    // with no data: 10035, result code -35.
    case EINPROGRESS:
    case EALREADY:
        return kWsaWouldBlock;
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case ENOTSOCK:
        return 10038;
    case EMSGSIZE:
        return kWsaMsgSize;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
    // Writing to a connection the peer has dropped gives EPIPE or ECONNRESET depending on timing;
    // both become 10054, so the caller sees one result, -54.
    case EPIPE:
        return 10054;
    case ENOBUFS:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return kWsaNotConnected;
    case ESHUTDOWN:
        return 10058;
    case ETIMEDOUT:
        return 10060;
    case ECONNREFUSED:
        return kWsaConnRefused;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    default:
        return kWsaSysCallFailure;
    }
}

// The returned text is a literal or table entry with static lifetime, so the caller must not free
// it. Codes without a row, such as -40, get the general text.
const char* SockErrorText(int32_t code)
{
    for (const ErrorTextRow& row : kErrorTexts) {
        if (row.code == code)
            return row.text;
    }
    return "General Socket Error";
}

int TSockFdSets::Add(int sock)
{
    for (int i = 0; i < count; ++i) {
        if (sockets[i] == sock)
            return -1;
    }
    if (count >= kMaxSockets)
        return -1;
    sockets[count] = sock;
    // Cleared so that Test answers all false for this socket until the next Select, even if the
    // slot held events before Clear.
    events[count] = 0;
    ++count;
    return 0;
}

void TSockFdSets::Test(int sock, bool* readable, bool* writable, bool* error) const
{
    for (int i = 0; i < count; ++i) {
        if (sockets[i] == sock) {
            PollToFlags(events[i], readable, writable, error);
            return;
        }
    }
    *readable = *writable = *error = false;
}

// Close-on-exec is set in the same call, leaving no moment in which another thread's fork and exec
// could pass the socket on. Unless `type` asks otherwise, the socket starts out blocking;
// SetNonBlocking changes that.
int KvtRawSock::Socket(int type)
{
    return socket(AF_INET, type | SOCK_CLOEXEC, 0);
}

int KvtRawSock::TcpSocket()
{
    return Socket(SOCK_STREAM);
}

int KvtRawSock::Close(int sock)
{
    return close(sock);
}

// Failure returns the Winsock number itself, not -1, so callers must compare with 0. The outputs
// are then left untouched.
int KvtRawSock::GetSockName(int sock, uint32_t* address, uint16_t* port)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return LastError();
    SplitAddress(sa, address, port);
    return 0;
}

int KvtRawSock::GetPeerName(int sock, uint32_t* address, uint16_t* port)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return LastError();
    SplitAddress(sa, address, port);
    return 0;
}

// Port 0 lets the system choose a free port, which GetSockName can then read.
int KvtRawSock::Bind(int sock, uint32_t address, uint16_t port)
{
    sockaddr_in sa = MakeAddress(address, port);
    return bind(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

// On a non-blocking socket -1 is the usual answer: LastError gives kWsaWouldBlock while the
// attempt runs, and GetSocketError tells its outcome once the socket is writable or has an error.
int KvtRawSock::Connect(int sock, uint32_t address, uint16_t port)
{
    sockaddr_in sa = MakeAddress(address, port);
    return connect(sock, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

int KvtRawSock::Listen(int sock, int backlog)
{
    return listen(sock, backlog);
}

int KvtRawSock::Accept(int sock, uint32_t* address, uint16_t* port)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // On Linux the new socket does not inherit the listener's non-blocking mode, and only
    // close-on-exec is asked for here, so the caller must set the mode itself.
    int accepted = accept4(sock, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
    if (accepted >= 0)
        SplitAddress(sa, address, port);
    return accepted;
}

int KvtRawSock::Shutdown(int sock, int direction)
{
    return shutdown(sock, direction);
}

// May take fewer bytes than asked; the caller must send the rest later. A negative length would
// turn into a huge size in the cast.
int32_t KvtRawSock::Send(int sock, const void* bytes, int32_t length)
{
    return static_cast<int32_t>(send(sock, bytes, static_cast<size_t>(length), MSG_NOSIGNAL));
}

// On a stream, 0 for a non-zero length means the peer has ended its side; -1 with kWsaWouldBlock
// only means that nothing has arrived yet.
int32_t KvtRawSock::Recv(int sock, void* bytes, int32_t length)
{
    return static_cast<int32_t>(recv(sock, bytes, static_cast<size_t>(length), 0));
}

// The sender is written only on success. Here 0 can be a valid empty datagram, and the part of a
// datagram beyond `size` is lost.
int32_t KvtRawSock::RecvFrom(int sock, uint32_t* address, uint16_t* port, void* buffer, int32_t size)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = recvfrom(sock, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n >= 0)
        SplitAddress(sa, address, port);
    return static_cast<int32_t>(n);
}

int KvtRawSock::Select(TSockFdSets* sets)
{
    pollfd fds[TSockFdSets::kMaxSockets];
    for (int i = 0; i < sets->count; ++i)
        fds[i] = pollfd{sets->sockets[i], kPollEvents, 0};
    int ready = poll(fds, static_cast<nfds_t>(sets->count), 0);
    // The events are rewritten even when poll finds nothing or fails, so Test never reports
    // readiness left from an earlier round.
    for (int i = 0; i < sets->count; ++i)
        sets->events[i] = ready > 0 ? fds[i].revents : 0;
    return ready;
}

int KvtRawSock::SelectOne(int sock, bool* readable, bool* writable, bool* error)
{
    pollfd fd{sock, kPollEvents, 0};
    int ready = poll(&fd, 1, 0);
    if (ready <= 0)
        return ready;
    PollToFlags(fd.revents, readable, writable, error);
    return 1;
}

void KvtRawSock::PollFlags(short events, bool* readable, bool* writable, bool* error)
{
    PollToFlags(events, readable, writable, error);
}

int KvtRawSock::SetNonBlocking(int sock, bool on)
{
    // The current flags are read first so that only O_NONBLOCK changes and the socket's other
    // status flags survive.
    int flags = fcntl(sock, F_GETFL, 0);
    if (flags < 0)
        return -1;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(sock, F_SETFL, flags) < 0 ? -1 : 0;
}

int KvtRawSock::SetBroadcast(int sock, bool on)
{
    return SetIntOption(sock, SOL_SOCKET, SO_BROADCAST, on);
}

int KvtRawSock::SetKeepAlive(int sock, bool on)
{
    return SetIntOption(sock, SOL_SOCKET, SO_KEEPALIVE, on);
}

int KvtRawSock::SetReuseAddr(int sock, bool on)
{
    return SetIntOption(sock, SOL_SOCKET, SO_REUSEADDR, on);
}

int KvtRawSock::SetNoDelay(int sock, bool on)
{
    return SetIntOption(sock, IPPROTO_TCP, TCP_NODELAY, on);
}

// Turned on with 0 seconds, closing a TCP connection discards unsent data and resets it instead of
// ending it in order.
int KvtRawSock::SetLinger(int sock, bool on, int seconds)
{
    linger value{on ? 1 : 0, seconds};
    return setsockopt(sock, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

int KvtRawSock::SetSendBuffer(int sock, int bytes)
{
    return SetIntOption(sock, SOL_SOCKET, SO_SNDBUF, bytes);
}

int KvtRawSock::SetRecvBuffer(int sock, int bytes)
{
    return SetIntOption(sock, SOL_SOCKET, SO_RCVBUF, bytes);
}

// Reading SO_ERROR also clears it, so a second call no longer sees the same error; callers must
// keep the first answer. If the query itself fails, the reason for that is returned instead.
int32_t KvtRawSock::GetSocketError(int sock)
{
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return LastError();
    return ErrnoToWsa(err);
}

// Must follow the failed call directly, since any library call in between may overwrite errno.
int32_t KvtRawSock::LastError()
{
    return ErrnoToWsa(errno);
}

int THostLookup::Resolve(const char* hostName)
{
    // Emptied first, so after a failed lookup FirstAddress gives kNoAddress and not an address of
    // the previous name.
    addresses_.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type is named because the resolver would otherwise list each address once per
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (hostName == nullptr || getaddrinfo(hostName, nullptr, &hints, &result) != 0)
        return -1;
    for (addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET)
            continue;
        uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr);
        // Repeats are dropped while the resolver's order is kept, so FirstAddress stays its first
        // choice.
        bool seen = false;
        for (uint32_t known : addresses_)
            seen = seen || known == address;
        if (!seen)
            addresses_.push_back(address);
    }
    freeaddrinfo(result);
    return addresses_.empty() ? -1 : 0;
}

uint32_t THostLookup::AddressAt(int index) const
{
    // The sign is checked before the cast to size_t. With an empty list even index 0 fails, which
    // FirstAddress relies on.
    if (index < 0 || index >= AddressCount())
        return kNoAddress;
    return addresses_[static_cast<size_t>(index)];
}

uint32_t ResolveFirst(const char* hostName)
{
    THostLookup lookup;
    if (lookup.Resolve(hostName) != 0)
        return kNoAddress;
    return lookup.FirstAddress();
}

std::string IpToText(uint32_t address)
{
    char text[INET_ADDRSTRLEN];
    in_addr in{htonl(address)};
    if (inet_ntop(AF_INET, &in, text, sizeof text) == nullptr)
        return "";
    return text;
}

uint32_t TextToIp(const char* text)
{
    in_addr in{};
    // inet_pton wants all four decimal parts, so "10.1" is refused; 1 is its only success value.
    if (text == nullptr || inet_pton(AF_INET, text, &in) != 1)
        return kNoAddress;
    return ntohl(in.s_addr);
}

uint32_t HostToIp(const char* hostOrText)
{
    uint32_t address = TextToIp(hostOrText);
    if (address != kNoAddress)
        return address;
    return ResolveFirst(hostOrText);
}

namespace qm {

// Each start gets its own result block. An earlier lookup still running writes to its old block
// and cannot disturb the new one.
void AsyncHostLookup::Start(const char* hostName)
{
    auto shared = std::make_shared<Shared>();
    shared_ = shared;
    try {
        // The name is copied and the block shared by value, because the detached thread may
        // outlive both the caller's string and this object.
        std::thread([shared, name = std::string(hostName ? hostName : "")] {
            uint32_t address = ResolveFirst(name.c_str());
            // The address must be stored before the status: a reader that sees Done through the
            // atomic is then sure to see the address too.
            shared->address = address;
            shared->status = static_cast<int>(address == kNoAddress ? Status::Failed : Status::Done);
        }).detach();
    } catch (const std::system_error&) {
        // When no thread can be started nobody else would ever set the status, and Poll would stay
        // Pending for good.
        shared->status = static_cast<int>(Status::Failed);
    }
}

// Only lets go of the result: Poll answers Idle at once, while a running worker finishes into a
// block that is freed with its last owner.
void AsyncHostLookup::Cancel()
{
    shared_.reset();
}

AsyncHostLookup::Status AsyncHostLookup::Poll() const
{
    return shared_ ? static_cast<Status>(shared_->status.load()) : Status::Idle;
}

uint32_t AsyncHostLookup::Address() const
{
    // The status is tested first because the address is a plain field that the worker may still be
    // writing until Done is visible.
    return Poll() == Status::Done ? shared_->address : kNoAddress;
}

} // namespace qm
