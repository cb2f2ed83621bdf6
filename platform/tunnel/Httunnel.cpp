/*
 * Opens loopback ports and carries each connection accepted there through a chain of HTTP CONNECT
 * requests to the mapping's target. SetOption fills the shared settings, Start permits mappings,
 * and CreateMapping opens a listening socket. Nothing runs by itself: Poll accepts connections and
 * advances each Relay by one Step, and GetWaits tells the caller which sockets to wait for between
 * polls. A Relay dials the first hop, asks for one tunnel after another, then copies bytes both
 * ways until both directions have ended or something fails.
 */
#include "platform/tunnel/Httunnel.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <sys/socket.h>
#include <vector>

#include <openssl/evp.h>

#include "core/Clock.h"
#include "core/Kvtrawsock.h"

namespace qm::tunnel {

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
// Limit of each direction's buffer: once it is full, the relay stops reading from that side until
// the other has taken some bytes, so a slow receiver slows the sender instead of using up memory.
constexpr size_t kRelayBuffer = 64 * 1024;
constexpr size_t kMaxReplyHeader = 8192;
constexpr int kMaxAcceptsPerPoll = 16;
constexpr int32_t kFailed = 1;

struct Hop {
    std::string host;
    uint16_t port = 0;
};

// Texts that go into a request line or header must not be able to end it.
bool IsHeaderSafe(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool IsHostSafe(std::string_view host)
{
    if (host.empty() || host.size() > 255)
        return false;
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7F || c == '/' || c == '@')
            return false;
    return true;
}

bool ParsePort(std::string_view text, uint16_t* port)
{
    // Five digits at most keep value within 99999, so it cannot overflow before the range check:
    // "65535" passes, "65536" and "0" do not.
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

// "host:port"; false for anything else.
bool ParseHostPort(std::string_view text, Hop* hop)
{
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || !IsHostSafe(text.substr(0, colon)) ||
        !ParsePort(text.substr(colon + 1), &hop->port))
        return false;
    hop->host = std::string(text.substr(0, colon));
    return true;
}

std::string Base64(std::string_view plain)
{
    // Each three bytes, or part of three, become four characters, and EVP_EncodeBlock adds a NUL
    // that its result does not count: 5 bytes need 4 * 2 + 1 = 9 and are cut back to 8.
    std::string out(4 * ((plain.size() + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

struct Settings {
    Hop proxy;
    Hop tunnelServer; // host empty: none
    std::string user;
    std::string password;
    std::string userAgent;
    int32_t misc = 0;
};

// One connection accepted on a mapping, and the tunnel built for it.
class Relay {
  public:
    // Takes ownership of `local`, which must already be non-blocking, since Step reads it until it
    // would block. The route is this relay's own; the settings are a reference and must outlive
    // it. The deadline covers the lookup, the connection and all CONNECTs together, not the
    // relaying.
    Relay(int local, std::vector<Hop> route, const Settings& settings)
        : local_(local), route_(std::move(route)), settings_(settings),
          deadline_(NowSeconds() + kSetupSeconds)
    {
        StartLookup();
    }
    ~Relay()
    {
        if (local_ != kInvalidSocket)
            KvtRawSock::Close(local_);
        if (upstream_ != kInvalidSocket)
            KvtRawSock::Close(upstream_);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // False once the relay is over and can be dropped.
    bool Step();
    // The sockets the next step has work on once they are ready.
    template <typename Add> void AddWaits(Add add) const;

  private:
    enum class Phase { Resolving, Connecting, Requesting, AwaitingReply, Relaying };

    void StartLookup();
    bool Connect(uint32_t address);
    void QueueRequest();
    bool ReadReply();
    bool Fail(const std::string& why);
    bool ReadLocalEarly();
    bool Pump(int from, int to, std::string* buffer, bool* fromEnded, bool* toShut);

    int local_;
    int upstream_ = kInvalidSocket;
    std::vector<Hop> route_; // route_[0] is dialled; each later hop is a CONNECT target
    size_t nextTarget_ = 1;
    const Settings& settings_;
    int64_t deadline_;
    Phase phase_ = Phase::Resolving;
    AsyncHostLookup lookup_;
    std::string request_;
    std::string reply_;
    std::string up_;   // local -> upstream
    std::string down_; // upstream -> local
    bool localEnded_ = false;
    bool upstreamEnded_ = false;
    bool upstreamShut_ = false;
    bool localShut_ = false;
};

std::string lastError;

void Relay::StartLookup()
{
    // A numeric address is dialled at once. The result of Connect can be ignored here, because its
    // failure closes local_, and the first Step sees that and returns false.
    uint32_t address = TextToIp(route_[0].host.c_str());
    if (address != kNoAddress)
        Connect(address);
    else
        lookup_.Start(route_[0].host.c_str());
}

bool Relay::Connect(uint32_t address)
{
    upstream_ = KvtRawSock::TcpSocket();
    if (upstream_ == kInvalidSocket || KvtRawSock::SetNonBlocking(upstream_, true) != 0 ||
        KvtRawSock::SetNoDelay(upstream_, true) != 0)
        return Fail("cannot make a socket");
    // On a non-blocking socket "would block" is the usual answer: the connection is under way, and
    // Step learns its outcome later.
    if (KvtRawSock::Connect(upstream_, address, route_[0].port) != 0 &&
        KvtRawSock::LastError() != kWsaWouldBlock)
        return Fail(std::string("cannot connect to the proxy: ") +
                    SockErrorText(SockResultCode(KvtRawSock::LastError())));
    phase_ = Phase::Connecting;
    return true;
}

void Relay::QueueRequest()
{
    const Hop& target = route_[nextTarget_];
    char line[400];
    snprintf(line, sizeof line, "CONNECT %s:%u HTTP/1.1\r\nHost: %s:%u\r\n", target.host.c_str(), target.port,
             target.host.c_str(), target.port);
    request_ = line;
    if (!settings_.userAgent.empty())
        request_ += "User-Agent: " + settings_.userAgent + "\r\n";
    // The credentials are the first proxy's; later hops get none.
    if (nextTarget_ == 1 && !settings_.user.empty())
        request_ +=
            "Proxy-Authorization: Basic " + Base64(settings_.user + ":" + settings_.password) + "\r\n";
    request_ += "\r\n";
    reply_.clear();
    phase_ = Phase::Requesting;
}

bool Relay::Fail(const std::string& why)
{
    lastError = why;
    // A reset tells the link at once that its connection is gone.
    if (local_ != kInvalidSocket) {
        // Linger 0 makes Close send a reset rather than an orderly end. local_ is then marked
        // invalid so that Step, AddWaits and the destructor leave it alone; the upstream socket
        // stays open until the relay is deleted.
        KvtRawSock::SetLinger(local_, true, 0);
        KvtRawSock::Close(local_);
        local_ = kInvalidSocket;
    }
    return false;
}

// Bytes the link sends before its tunnel stands are kept for it; a link
// that gives up meanwhile ends the attempt.
bool Relay::ReadLocalEarly()
{
    char buffer[4096];
    while (!localEnded_ && up_.size() < kRelayBuffer) {
        int32_t n = KvtRawSock::Recv(
            local_, buffer, static_cast<int32_t>(std::min(sizeof buffer, kRelayBuffer - up_.size())));
        if (n > 0) {
            up_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // An orderly end only stops the reading: the tunnel is still built, so that bytes already
        // in up_ can go to the target and the end is passed on after them. An error gives up the
        // attempt.
        if (n == 0)
            localEnded_ = true;
        else if (KvtRawSock::LastError() != kWsaWouldBlock)
            return Fail("the local connection ended before its tunnel stood");
        break;
    }
    return true;
}

// Reads the proxy's answer to the CONNECT; true while it is incomplete or
// was a success.
bool Relay::ReadReply()
{
    char buffer[1024];
    for (;;) {
        int32_t n = KvtRawSock::Recv(upstream_, buffer, sizeof buffer);
        if (n == 0)
            return Fail("the proxy closed the connection before answering");
        if (n < 0) {
            if (KvtRawSock::LastError() == kWsaWouldBlock)
                return true;
            return Fail(std::string("the proxy connection failed: ") +
                        SockErrorText(SockResultCode(KvtRawSock::LastError())));
        }
        reply_.append(buffer, static_cast<size_t>(n));
        size_t end = reply_.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (reply_.size() > kMaxReplyHeader)
                return Fail("the proxy's answer is too long");
            continue;
        }
        int status = 0;
        // The starred fields are read but not counted, so 1 means that the status was found:
        // "HTTP/1.1 200 OK" gives 200.
        if (sscanf(reply_.c_str(), "HTTP/%*d.%*d %d", &status) != 1)
            return Fail("the proxy's answer is not HTTP");
        if (status < 200 || status > 299) {
            char why[64];
            snprintf(why, sizeof why, "the proxy answered %d", status);
            return Fail(why);
        }
        // Whatever follows the answer already belongs to the far end.
        down_.append(reply_, end + 4, std::string::npos);
        reply_.clear();
        // With route P, T, X the first request asked P for T. Its success moves nextTarget_ from 1
        // to 2 and queues a request to T for X; the next success makes it 3, the route's size, and
        // relaying begins.
        if (++nextTarget_ < route_.size())
            QueueRequest();
        else
            phase_ = Phase::Relaying;
        return true;
    }
}

// Moves bytes one way: fills the buffer from `from`, sends once to `to`, and passes on the end of
// the data. What Send does not take stays at the front of the buffer for a later Step, which keeps
// the bytes in order.
bool Relay::Pump(int from, int to, std::string* buffer, bool* fromEnded, bool* toShut)
{
    char chunk[16384];
    while (!*fromEnded && buffer->size() < kRelayBuffer) {
        int32_t n = KvtRawSock::Recv(
            from, chunk, static_cast<int32_t>(std::min(sizeof chunk, kRelayBuffer - buffer->size())));
        if (n > 0) {
            buffer->append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
            *fromEnded = true;
        else if (KvtRawSock::LastError() != kWsaWouldBlock)
            return Fail("the tunnelled connection was reset");
        break;
    }
    if (!buffer->empty()) {
        int32_t n = KvtRawSock::Send(to, buffer->data(), static_cast<int32_t>(buffer->size()));
        if (n > 0)
            buffer->erase(0, static_cast<size_t>(n));
        else if (n < 0 && KvtRawSock::LastError() != kWsaWouldBlock)
            return Fail("the tunnelled connection was reset");
    }
    // The end is passed on only after the last buffered byte, and once. Shutting the write half
    // alone lets the opposite direction go on, so a side that has finished its request can still
    // receive the answer.
    if (*fromEnded && buffer->empty() && !*toShut) {
        KvtRawSock::Shutdown(to, SHUT_WR);
        *toShut = true;
    }
    return true;
}

// Goes as far as it can without waiting, falling through to the next phase when one is complete.
// The local side is read during set-up too, so that its loss is noticed before the tunnel stands.
bool Relay::Step()
{
    if (local_ == kInvalidSocket)
        return false;
    if (phase_ != Phase::Relaying) {
        if (NowSeconds() > deadline_)
            return Fail("the tunnel was not built in time");
        if (!ReadLocalEarly())
            return false;
    }
    switch (phase_) {
    case Phase::Resolving:
        switch (lookup_.Poll()) {
        case AsyncHostLookup::Status::Done:
            return Connect(lookup_.Address());
        case AsyncHostLookup::Status::Failed:
            return Fail("cannot find the proxy host " + route_[0].host);
        default:
            return true;
        }
    case Phase::Connecting: {
        bool readable = false, writable = false, error = false;
        if (KvtRawSock::SelectOne(upstream_, &readable, &writable, &error) <= 0)
            return true;
        // A failed connection can also make the socket ready, so the socket's own error is asked
        // before writable is taken as connected.
        int32_t wsaError = KvtRawSock::GetSocketError(upstream_);
        if (wsaError != 0)
            return Fail(std::string("cannot connect to the proxy: ") +
                        SockErrorText(SockResultCode(wsaError)));
        if (!writable)
            return true;
        QueueRequest();
        [[fallthrough]];
    }
    case Phase::Requesting: {
        int32_t n = KvtRawSock::Send(upstream_, request_.data(), static_cast<int32_t>(request_.size()));
        if (n < 0 && KvtRawSock::LastError() != kWsaWouldBlock)
            return Fail("the proxy connection failed while asking for the tunnel");
        if (n > 0)
            request_.erase(0, static_cast<size_t>(n));
        if (!request_.empty())
            return true;
        phase_ = Phase::AwaitingReply;
        [[fallthrough]];
    }
    case Phase::AwaitingReply:
        if (!ReadReply())
            return false;
        // ReadReply also returns true while the answer is incomplete or when it has queued the
        // request for the next hop; both wait for a later Step.
        if (phase_ != Phase::Relaying)
            return true;
        // Relaying starts in the same Step, since up_ and down_ may already hold bytes that no new
        // arrival would announce.
        [[fallthrough]];
    case Phase::Relaying:
        if (!Pump(local_, upstream_, &up_, &localEnded_, &upstreamShut_) ||
            !Pump(upstream_, local_, &down_, &upstreamEnded_, &localShut_))
            return false;
        return !(upstreamShut_ && localShut_);
    }
    return true;
}

// Asks only for what Step can use. Asking to read into a full buffer or after the end, or to write
// with nothing queued, could make the caller's wait return at once, again and again.
template <typename Add> void Relay::AddWaits(Add add) const
{
    if (local_ == kInvalidSocket)
        return;
    const bool relaying = phase_ == Phase::Relaying;
    add(local_, !localEnded_ && up_.size() < kRelayBuffer, relaying && !down_.empty());
    // No upstream socket exists while the name is looked up, so no wait entry stands for the
    // lookup; its end is found by a later Poll.
    if (upstream_ == kInvalidSocket)
        return;
    switch (phase_) {
    case Phase::Resolving:
        break;
    case Phase::Connecting:
    case Phase::Requesting:
        add(upstream_, false, true);
        break;
    case Phase::AwaitingReply:
        add(upstream_, true, false);
        break;
    case Phase::Relaying:
        add(upstream_, !upstreamEnded_ && down_.size() < kRelayBuffer, !up_.empty());
        break;
    }
}

struct Mapping {
    int listen = kInvalidSocket;
    uint16_t port = 0;
    Hop target;
    uint32_t flag = 0;
    int32_t option = 0;
    std::vector<std::unique_ptr<Relay>> relays;

    // Destroying a mapping ends its tunnels as well as its port; the early returns of
    // CreateMapping rely on this to close the listening socket.
    ~Mapping()
    {
        relays.clear();
        if (listen != kInvalidSocket)
            KvtRawSock::Close(listen);
    }
};

// `mappings` is declared after `settings` and so destroyed first; the relays in it hold a
// reference to the settings.
struct Library {
    bool started = false;
    Settings settings;
    std::map<int32_t, std::unique_ptr<Mapping>> mappings;
    int32_t nextId = 1;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// Without a proxy the tunnel server is dialled first and so gets the credentials; with neither,
// the route is the target alone, which CreateMapping refuses.
std::vector<Hop> RouteTo(const Settings& settings, const Hop& target)
{
    std::vector<Hop> route;
    if (!settings.proxy.host.empty())
        route.push_back(settings.proxy);
    if (!settings.tunnelServer.host.empty())
        route.push_back(settings.tunnelServer);
    route.push_back(target);
    return route;
}

int32_t SetOption(int32_t id, const char* const* texts, int32_t count)
{
    Settings& s = TheLibrary().settings;
    if (count < 0 || (count > 0 && texts == nullptr))
        return kFailed;
    for (int32_t i = 0; i < count; ++i)
        if (texts[i] == nullptr || !IsHeaderSafe(texts[i]))
            return kFailed;
    switch (id) {
    case kHttportOptionProxyList: {
        if (count < 1 || count > kHttportMaxProxies)
            return kFailed;
        // The old server is dropped first, so a list of entries without hosts, or a malformed
        // entry, leaves none. The first entry with a host is the one used; later ones are not
        // parsed.
        s.tunnelServer = Hop{};
        for (int32_t i = 0; i < count; ++i) {
            // An entry without a host (":80") names no tunnel server.
            if (texts[i][0] == ':' || texts[i][0] == '\0')
                continue;
            if (!ParseHostPort(texts[i], &s.tunnelServer))
                return kFailed;
            break;
        }
        return 0;
    }
    case kHttportOptionCredentials:
        if (count != 3)
            return kFailed;
        s.user = texts[0];
        s.password = texts[1];
        s.userAgent = texts[2];
        return 0;
    case kHttportOptionHostPort: {
        if (count != 2)
            return kFailed;
        Hop proxy;
        // An empty host switches the proxy off, and its port is then not checked. The new value is
        // built apart, so bad input leaves the old proxy in place.
        if (texts[0][0] != '\0' && (!IsHostSafe(texts[0]) || !ParsePort(texts[1], &proxy.port)))
            return kFailed;
        proxy.host = texts[0];
        s.proxy = proxy;
        return 0;
    }
    case kHttportOptionInt:
        if (count != 1)
            return kFailed;
        s.misc = atoi(texts[0]);
        return 0;
    default:
        return kFailed;
    }
}

int32_t Start()
{
    TheLibrary().started = true;
    return 0;
}

int32_t Stop()
{
    // Clearing the mappings closes their ports and connections. The settings and nextId stay, so a
    // restart keeps the options and does not hand out old ids again.
    Library& library = TheLibrary();
    library.mappings.clear();
    library.started = false;
    return 0;
}

int32_t CreateMapping(THttportMapping* request)
{
    Library& library = TheLibrary();
    if (request == nullptr || request->size < sizeof(THttportMapping) || request->remoteHost == nullptr ||
        !library.started)
        return kFailed;
    auto mapping = std::make_unique<Mapping>();
    if (!IsHostSafe(request->remoteHost) || request->remotePort == 0)
        return kFailed;
    mapping->target = Hop{request->remoteHost, request->remotePort};
    if (RouteTo(library.settings, mapping->target).size() < 2)
        return kFailed; // neither a proxy nor a tunnel server: nothing to tunnel through
    mapping->flag = request->flag;
    mapping->option = request->option;
    // Only this machine may use the tunnel: it carries the user's proxy credentials.
    mapping->listen = KvtRawSock::TcpSocket();
    // Port 0 lets the system pick a free one, which GetSockName reads back for GetListeningPort.
    if (mapping->listen == kInvalidSocket || KvtRawSock::SetNonBlocking(mapping->listen, true) != 0 ||
        KvtRawSock::Bind(mapping->listen, kLoopback, 0) != 0 ||
        KvtRawSock::Listen(mapping->listen, 16) != 0 ||
        KvtRawSock::GetSockName(mapping->listen, nullptr, &mapping->port) != 0)
        return kFailed;
    int32_t id = library.nextId++;
    request->mappingId = id;
    library.mappings[id] = std::move(mapping);
    return 0;
}

int32_t GetListeningPort(int32_t mappingId)
{
    Library& library = TheLibrary();
    auto it = library.mappings.find(mappingId);
    return it == library.mappings.end() ? -1 : it->second->port;
}

int32_t DestroyMapping(int32_t mappingId)
{
    return TheLibrary().mappings.erase(mappingId) == 1 ? 0 : kFailed;
}

void Poll()
{
    Library& library = TheLibrary();
    for (auto& [id, mapping] : library.mappings) {
        for (int i = 0; i < kMaxAcceptsPerPoll; ++i) {
            int local = KvtRawSock::Accept(mapping->listen, nullptr, nullptr);
            if (local == kInvalidSocket)
                break;
            if (KvtRawSock::SetNonBlocking(local, true) != 0) {
                KvtRawSock::Close(local);
                continue;
            }
            KvtRawSock::SetNoDelay(local, true);
            // The route is worked out per connection, so a changed proxy or tunnel server applies
            // to new connections while running ones keep theirs.
            mapping->relays.push_back(
                std::make_unique<Relay>(local, RouteTo(library.settings, mapping->target), library.settings));
        }
        auto& relays = mapping->relays;
        // After an erase the next relay has moved into place i, so i grows only when the relay is
        // kept.
        for (size_t i = 0; i < relays.size();) {
            if (relays[i]->Step())
                ++i;
            else
                relays.erase(relays.begin() + static_cast<ptrdiff_t>(i));
        }
    }
}

int32_t GetWaits(THttportWait* waits, int32_t max)
{
    int32_t count = 0;
    // AddWaits gets a copy of this lambda, but count is captured by reference, so the relays fill
    // one array in turn. Entries beyond max are left out without notice, and a socket with nothing
    // to wait for takes no place.
    auto add = [&](int socket, bool read, bool write) {
        if (count < max && (read || write))
            waits[count++] = {socket, read ? 1 : 0, write ? 1 : 0};
    };
    for (const auto& [id, mapping] : TheLibrary().mappings) {
        add(mapping->listen, true, false);
        for (const auto& relay : mapping->relays)
            relay->AddWaits(add);
    }
    return count;
}

// Filled by position: Start and Stop share a signature, as do GetListeningPort and DestroyMapping,
// so a swap within either pair would still compile.
constexpr THttportExports kExports = {Start,          SetOption, CreateMapping, GetListeningPort,
                                      DestroyMapping, Stop,      Poll,          GetWaits};

} // namespace

const THttportExports* Exports()
{
    return &kExports;
}

std::string LastError()
{
    return lastError;
}

} // namespace qm::tunnel
