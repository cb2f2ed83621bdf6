// The socket layer under the socket client and server: thin wrappers over
// POSIX sockets that keep the Winsock conventions the socket classes were
// built on (host byte order, -1 for no socket, Winsock error numbers), the
// shared result-code scheme, the socket error texts and the host-name helpers.
//
// Everything is non-blocking and polled with a zero time-out. Error numbers
// from errno are mapped to the Winsock numbers, so that 10000 - e gives the
// result codes that logs, screens and the error-text table know.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Result codes of every socket operation (besides 0 and 10000 - e).
constexpr int32_t kSockWouldBlock = -9935;    // nothing happened, try again at a later poll
constexpr int32_t kSockPeerClosed = -9952;    // the peer closed the connection
constexpr int32_t kSockTlsBase = -5000;       // -5000 - k: TLS error kind k
constexpr int32_t kSockTlsSyscallBase = 4000; // 4000 - e: TLS system-call failure with socket error e

// Winsock error numbers that the socket classes test or report.
constexpr int32_t kWsaWouldBlock = 10035;
constexpr int32_t kWsaMsgSize = 10040;
constexpr int32_t kWsaNotConnected = 10057;
constexpr int32_t kWsaConnRefused = 10061;
constexpr int32_t kWsaHostNotFound = 11001;
// Fallback for errno values that have no Winsock counterpart.
constexpr int32_t kWsaSysCallFailure = 10107;

constexpr int kInvalidSocket = -1;
constexpr uint32_t kNoAddress = 0xFFFFFFFFu; // -1 as an address: "not an address"

int32_t ErrnoToWsa(int err);
// 10000 - e, with 0 kept as 0.
inline int32_t SockResultCode(int32_t wsaError)
{
    return wsaError == 0 ? 0 : 10000 - wsaError;
}
// English text of a result code for logs and screens.
const char* SockErrorText(int32_t code);

// Up to 64 sockets polled together; a socket sits in the readable, writable
// and error sets at once.
struct TSockFdSets {
    static constexpr int kMaxSockets = 64;

    void Clear() { count = 0; }
    // 0 when added; -1 when already present or when the sets are full.
    int Add(int sock);
    // Flags of a socket after `KvtRawSock::Select`; all false for a socket not in the sets.
    void Test(int sock, bool* readable, bool* writable, bool* error) const;

    int count = 0;
    int sockets[kMaxSockets] = {};
    short events[kMaxSockets] = {};
};

// Winsock-like calls on POSIX sockets. Results are the platform's (-1 on
// failure, `LastError` then tells why) unless said otherwise. Readiness
// follows Winsock's select: a pending error or a hang-up reads as readable
// (the read reports it), the error flag stands for out-of-band data only; a
// failed non-blocking connect is read from `GetSocketError` by the caller.
class KvtRawSock {
  public:
    static int Socket(int type);
    static int TcpSocket();
    static int Close(int sock);
    static int GetSockName(int sock, uint32_t* address, uint16_t* port);
    static int GetPeerName(int sock, uint32_t* address, uint16_t* port);
    static int Bind(int sock, uint32_t address, uint16_t port);
    [[nodiscard]] static int Connect(int sock, uint32_t address, uint16_t port);
    static int Listen(int sock, int backlog);
    static int Accept(int sock, uint32_t* address, uint16_t* port);
    static int Shutdown(int sock, int direction);
    [[nodiscard]] static int32_t Send(int sock, const void* bytes, int32_t length);
    static int32_t Recv(int sock, void* bytes, int32_t length);
    static int32_t RecvFrom(int sock, uint32_t* address, uint16_t* port, void* buffer, int32_t size);
    // Number of ready sockets, 0 when none, negative on failure.
    static int Select(TSockFdSets* sets);
    // 1 with the three flags set, 0 when nothing is ready (flags untouched), negative on failure.
    static int SelectOne(int sock, bool* readable, bool* writable, bool* error);
    // The three flags of the events a poll found (as SelectOne sets them).
    static void PollFlags(short events, bool* readable, bool* writable, bool* error);
    static int SetNonBlocking(int sock, bool on);
    static int SetBroadcast(int sock, bool on);
    static int SetKeepAlive(int sock, bool on);
    static int SetReuseAddr(int sock, bool on);
    static int SetNoDelay(int sock, bool on);
    static int SetLinger(int sock, bool on, int seconds);
    static int SetSendBuffer(int sock, int bytes);
    static int SetRecvBuffer(int sock, int bytes);
    // The pending error of the socket as a Winsock number (0 when none).
    static int32_t GetSocketError(int sock);
    // The calling thread's last socket error as a Winsock number.
    static int32_t LastError();
};

// The IPv4 addresses of one name lookup (blocking; see `qm::AsyncHostLookup`
// for lookups made from a poll).
class THostLookup {
  public:
    // 0 when the name resolved to at least one IPv4 address, else -1.
    int Resolve(const char* hostName);
    int AddressCount() const { return static_cast<int>(addresses_.size()); }
    // The i-th address in host order; kNoAddress for a bad index.
    uint32_t AddressAt(int index) const;
    uint32_t FirstAddress() const { return AddressAt(0); }

  private:
    std::vector<uint32_t> addresses_;
};

uint32_t ResolveFirst(const char* hostName);
// Dotted text in a buffer shared by all callers, valid until the next call.
std::string IpToText(uint32_t address);
// The address of dotted text in host order; kNoAddress when it is not an address.
uint32_t TextToIp(const char* text);
// Dotted text without a lookup, else the first address of a name lookup; kNoAddress when both fail.
uint32_t HostToIp(const char* hostOrText);

namespace qm {

// A name lookup that runs on a worker thread, so that a poll never waits on
// the resolver. The owner starts it and looks at it from later polls; an owner
// that goes away leaves a running lookup to finish on its own.
class AsyncHostLookup {
  public:
    enum class Status { Idle, Pending, Done, Failed };

    void Start(const char* hostName);
    void Cancel();
    Status Poll() const;
    uint32_t Address() const;

  private:
    struct Shared {
        std::atomic<int> status{static_cast<int>(Status::Pending)};
        uint32_t address = kNoAddress;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace qm
