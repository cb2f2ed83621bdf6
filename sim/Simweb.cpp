/*
 * Runs a small HTTPS server on the loopback address that answers a trading terminal's web queries
 * with simulated data. Start loads the certificates and opens the listening socket; after that
 * each Poll takes in queued changes, accepts clients and moves every connection as far as it can
 * go without blocking, and WaitForWork sleeps between polls. A request passes from ReadRequest
 * through Route, where a switch on its path may replace the answer, to Normal, which picks the
 * ordinary answer by path; Queue then turns the result into response bytes. Switches and
 * certificate choices wait behind a mutex until the next Poll, while the blotter page and the
 * cleared trades have mutexes of their own and change at once.
 */
#include "sim/Simweb.h"

#include "sim/Simcatalogue.h"

#include "sim/Simwebpages.h"
#include "sim/Simwebtrades.h"
#include "sim/Simzip.h"

#include "sim/Simchart.h"
#include "sim/Simoptionmenu.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cjson/cJSON.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/Cipherkeys.h"
#include "core/Kvtsslsock.h"

namespace qm::sim {
namespace {

using Clock = std::chrono::steady_clock;

// A request larger than this is dropped: the services take small queries.
constexpr size_t kRequestMax = 64 * 1024;

// A server context with a key and certificate made here and signed by
// itself: no broker authority vouches for it. Null when OpenSSL fails.
SSL_CTX* SelfSignedServerCtx()
{
    // The smart pointers own the key and certificate through each early return. A context that
    // accepts them takes its own references, so both can be released here when the function ends.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        return nullptr;
    // This points into the certificate, which still owns it: entries added to it change the
    // subject directly, and it must not be freed here.
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* host = reinterpret_cast<const unsigned char*>("127.0.0.1");
    // The subject is copied to the issuer, which makes the certificate self-issued, and it is
    // valid from now for 24 * 3600 = 86400 seconds, one day. Signing comes last because the
    // signature covers all the fields set before it. X509_sign returns the signature's length,
    // hence the test for <= 0 and not for 1.
    if (ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600) ||
        X509_set_pubkey(cert.get(), key.get()) != 1 ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, host, -1, -1, 0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1 || X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0)
        return nullptr;
    SSL_CTX* ctx = SslNewServerCtx();
    if (ctx &&
        (SSL_CTX_use_certificate(ctx, cert.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, key.get()) != 1)) {
        SslFreeCtx(ctx);
        return nullptr;
    }
    return ctx;
}

// The size test comes first because the subtraction is unsigned: with a tail longer than the text
// it would wrap to a huge offset and compare would throw.
bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Returns the value of the first item with this exact name, or an empty string when there is none,
// so a missing item and an empty value look alike. Percent escapes are left as they came. For
// "a=1&b=2" and the name "b", the first item is "a=1" with end 3, the search goes on at 4, and
// "b=2" gives "2".
std::string QueryValue(const std::string& query, const std::string& name)
{
    size_t at = 0;
    // After the last item, end equals the size and at becomes size + 1, which ends the loop.
    while (at <= query.size()) {
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string item = query.substr(at, end - at);
        // The "=" is part of the comparison so that a name which merely begins another one does
        // not match: "acc" does not find "acc_no=5".
        if (item.compare(0, name.size() + 1, name + "=") == 0)
            return item.substr(name.size() + 1);
        at = end + 1;
    }
    return "";
}

// Takes over the tree and deletes it, so callers must not use root afterwards. The text is copied
// before its buffer is freed; when cJSON cannot print, the result is an empty string.
std::string Print(cJSON* root)
{
    char* text = cJSON_PrintUnformatted(root);
    std::string out = text ? text : "";
    cJSON_free(text);
    cJSON_Delete(root);
    return out;
}

// The caller owns the returned array until it is added to a parent, which then frees it together
// with itself.
cJSON* StringArray(std::initializer_list<std::string> items)
{
    cJSON* array = cJSON_CreateArray();
    for (const std::string& item : items)
        cJSON_AddItemToArray(array, cJSON_CreateString(item.c_str()));
    return array;
}

// One system of the broker's system profile: its login host, and the
// broker's price hosts and pages, which every system shares.
cJSON* SystemProfileEntry(const SimWebOptions& options, const std::string& base, const std::string& systemId,
                          const std::string& tradeHost, int pid)
{
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "system_id", systemId.c_str());
    cJSON_AddStringToObject(entry, "pid", std::to_string(pid).c_str());
    cJSON_AddStringToObject(entry, "profile_name", "Sim Broker");
    cJSON_AddStringToObject(entry, "profile_name1", "模擬經紀");
    cJSON_AddStringToObject(entry, "profile_name2", "模拟经纪");
    cJSON_AddItemToObject(entry, "loginhost", StringArray({tradeHost}));
    cJSON_AddItemToObject(entry, "loginhost_desc", StringArray({"Local"}));
    cJSON_AddItemToObject(entry, "sitegroup", StringArray({"G1"}));
    const std::string pricePort = std::to_string(options.pricePort);
    // Each name gives two members, such as "plink" with the host and "plink_port" with the port.
    // Both are arrays of strings, the port included.
    for (const char* name : {"plink", "longdepthlink", "infolink"}) {
        cJSON_AddItemToObject(entry, name, StringArray({options.priceHost}));
        cJSON_AddItemToObject(entry, (std::string(name) + "_port").c_str(), StringArray({pricePort}));
    }
    cJSON_AddStringToObject(entry, "chart_link", (base + "/chart").c_str());
    cJSON_AddStringToObject(entry, "prodinfo_link", "");
    cJSON_AddStringToObject(entry, "disclaimer_link", base.c_str());
    cJSON_AddStringToObject(entry, "broker_portal_link", "");
    return entry;
}

// The demo service's answer: always the three members the terminal insists on.
std::string DemoAccountAnswer(const SimWebOptions& options)
{
    cJSON* root = cJSON_CreateObject();
    // An empty demo user id means no demo account is offered: the answer then carries code 1001
    // and an empty data object, not a missing one.
    if (options.demoUserId.empty()) {
        cJSON_AddNumberToObject(root, "resultCode", 1001);
        cJSON_AddStringToObject(root, "resultMsg", "No demo account");
        cJSON_AddItemToObject(root, "data", cJSON_CreateObject());
        return Print(root);
    }
    cJSON_AddNumberToObject(root, "resultCode", 0);
    cJSON_AddStringToObject(root, "resultMsg", "OK");
    cJSON* data = cJSON_CreateObject();
    cJSON_AddStringToObject(data, "systemId", options.systemId.c_str());
    cJSON_AddStringToObject(data, "host1", options.tradeHost.c_str());
    cJSON_AddStringToObject(data, "host2", "");
    cJSON_AddStringToObject(data, "userId", options.demoUserId.c_str());
    cJSON_AddStringToObject(data, "loginPsw", options.demoPassword.c_str());
    cJSON_AddStringToObject(data, "expiry", "");
    cJSON_AddItemToObject(root, "data", data);
    return Print(root);
}

// Statuses without a case of their own fall into two groups: 503 gives "Server Error", 403 gives
// "Error".
const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return status >= 500 ? "Server Error" : "Error";
    }
}

} // namespace

// One client and its single request. The state moves forward only: Handshake, Reading, then
// Waiting if the answer is delayed, Writing, and Closing, which can also be entered early when
// something fails. Poll removes the object once it is Closing.
struct SimWebServer::Connection {
    enum class State { Handshake, Reading, Waiting, Writing, Closing } state = State::Handshake;
    // Declared before ssl, so it is destroyed after it: the TLS object goes while its descriptor
    // is still open.
    os::UniqueFd fd;
    TSslPtr ssl;
    // All bytes received so far. ReadRequest parses them again from the start on each call until
    // the request is complete.
    std::string in;
    std::string out;
    // How much of out has been sent, so that a blocked write can go on from there in a later Step.
    size_t written = 0;
    // The due time and the pending answer have meaning only in the Waiting state.
    Clock::time_point due{};
    Answer pending;
};

void SimWebServer::CtxFree::operator()(void* ctx) const
{
    SslFreeCtx(static_cast<SSL_CTX*>(ctx));
}

// Defined here and not inline because the connection list owns Connection objects, whose type is
// complete only in this source.
SimWebServer::SimWebServer() = default;

// Drops the connections explicitly, so their TLS objects are gone before any member is destroyed,
// whatever the order of declaration.
SimWebServer::~SimWebServer()
{
    connections_.clear();
}

// Returns an empty string on success and otherwise a message that says which step failed. It must
// succeed before Poll, WaitForWork or Base are used, since they rely on the socket, the context
// and the port set here.
std::string SimWebServer::Start(const SimWebOptions& options)
{
    options_ = options;
    ctx_.reset(SslNewServerCtx());
    auto* ctx = static_cast<SSL_CTX*>(ctx_.get());
    if (!ctx || SslCtxUseCertificateFile(ctx, options.certFile.c_str()) != 0 ||
        SslCtxUsePrivateKeyFile(ctx, options.keyFile.c_str()) != 0)
        return "web: cannot load the certificate or key";
    // The second certificate is optional. Without it otherNameCtx_ stays null, and QueueOtherName
    // then refuses the change.
    if (!options.otherNameCertFile.empty()) {
        otherNameCtx_.reset(SslNewServerCtx());
        auto* other = static_cast<SSL_CTX*>(otherNameCtx_.get());
        if (!other || SslCtxUseCertificateFile(other, options.otherNameCertFile.c_str()) != 0 ||
            SslCtxUsePrivateKeyFile(other, options.otherNameKeyFile.c_str()) != 0)
            return "web: cannot load the other name's certificate or key";
    }
    listenFd_.reset(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listenFd_.valid())
        return "web: socket failed";
    const int one = 1;
    // Lets a restarted server bind a fixed port again while old connections on it are still in
    // TIME_WAIT.
    setsockopt(listenFd_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // With port 0 the system picks a free port at bind, so getsockname reads the real one back
    // into address. Base and the redirects build their URLs from that number.
    if (bind(listenFd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_.get(), 64) != 0 ||
        getsockname(listenFd_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::string("web: cannot listen: ") + std::strerror(errno);
    port_ = ntohs(address.sin_port);
    return "";
}

std::string SimWebServer::Base() const
{
    return "https://127.0.0.1:" + std::to_string(port_);
}

// Makes a switch for QueueSwitch from a JSON refusal: code 5 with the message "no" gives
// {"result_code":5,"result_msg":"no"}.
SimWebSwitch RefusalAnswer(int32_t code, const std::string& message)
{
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "result_code", code);
    cJSON_AddStringToObject(root, "result_msg", message.c_str());
    return TextAnswer(Print(root));
}

// Takes effect at the next Poll. A value sets the switch for the path and an empty optional
// removes it. Changes are applied in the order queued, so the last one for a path wins.
void SimWebServer::QueueSwitch(const std::string& path, std::optional<SimWebSwitch> value)
{
    const std::lock_guard<std::mutex> lock(queuedMutex_);
    queuedSwitches_.emplace_back(path, std::move(value));
}

// Holds one value only: of several calls between two polls, the last counts. Connections already
// accepted keep the certificate they started with.
void SimWebServer::QueueUntrusted(bool on)
{
    const std::lock_guard<std::mutex> lock(queuedMutex_);
    queuedUntrusted_ = on;
}

// Returns false and queues nothing when Start loaded no second certificate. Accept relies on this,
// because it uses that context without testing it for null. The pointer is read outside the lock,
// so Start must have finished first.
bool SimWebServer::QueueOtherName(bool on)
{
    if (!otherNameCtx_)
        return false;
    const std::lock_guard<std::mutex> lock(queuedMutex_);
    queuedOtherName_ = on;
    return true;
}

// Moves the queued changes into the plain members that request handling reads without a lock. That
// works because the move happens inside Poll, before any connection is stepped.
void SimWebServer::TakeQueued()
{
    const std::lock_guard<std::mutex> lock(queuedMutex_);
    // The exchange leaves the queue empty and the loop walks the old list, so each change is
    // applied once.
    for (auto& [path, value] : std::exchange(queuedSwitches_, {})) {
        if (value)
            switches_[path] = std::move(*value);
        else
            switches_.erase(path);
    }
    if (queuedUntrusted_) {
        untrusted_ = *queuedUntrusted_;
        queuedUntrusted_.reset();
        // Made on first use and then kept for later turns. If it cannot be made the pointer stays
        // null, and Accept goes on to its next choice of context.
        if (untrusted_ && !untrustedCtx_)
            untrustedCtx_.reset(SelfSignedServerCtx());
    }
    if (queuedOtherName_) {
        otherName_ = *queuedOtherName_;
        queuedOtherName_.reset();
    }
}

// One pass without blocking. Queued changes come first so that requests read in this pass already
// see them, and new clients are accepted before the loop so that they are stepped at once. Step
// only marks a connection as Closing; removal waits until the loop is over because erasing inside
// it would upset the iteration.
void SimWebServer::Poll()
{
    TakeQueued();
    Accept();
    for (auto& connection : connections_)
        Step(*connection);
    std::erase_if(connections_, [](const auto& c) { return c->state == Connection::State::Closing; });
}

// Blocks until a socket is ready, a delayed answer falls due or wakeFd becomes readable; a
// negative wakeFd means there is none. It only waits: bytes on wakeFd are not read here, and the
// result of poll is not needed because Poll tries every connection anyway.
void SimWebServer::WaitForWork(int wakeFd)
{
    std::vector<pollfd> fds;
    if (wakeFd >= 0)
        fds.push_back({wakeFd, POLLIN, 0});
    fds.push_back({listenFd_.get(), POLLIN, 0});
    // Without a waiting connection the timeout stays -1, which lets poll sleep with no limit.
    int timeoutMs = -1;
    const Clock::time_point now = Clock::now();
    for (const auto& c : connections_) {
        // A waiting connection adds a timeout and no descriptor. Its socket is not read in this
        // state, so pending input would wake the loop again and again for nothing.
        if (c->state == Connection::State::Waiting) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->due - now).count();
            // The cast cuts off fractions, so one millisecond is added: 2.7 ms left becomes 2,
            // then 3. Without it the loop could wake just before the due time and spin. A time
            // already past gives 1.
            const int ms = static_cast<int>(std::max<long long>(0, left) + 1);
            timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
        } else {
            fds.push_back({c->fd.get(),
                           static_cast<short>(c->state == Connection::State::Writing ? POLLOUT : POLLIN), 0});
        }
    }
    poll(fds.data(), fds.size(), timeoutMs);
}

// Takes all clients now in the backlog; the listening socket does not block, so accept4 fails once
// none is left.
void SimWebServer::Accept()
{
    for (;;) {
        const int fd = accept4(listenFd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto connection = std::make_unique<Connection>();
        connection->fd.reset(fd);
        // The context is fixed per connection at this moment. The self-signed one goes first, then
        // the other name's, then the ordinary one, so if both switches are on the untrusted
        // certificate is shown.
        void* ctx = untrusted_ && untrustedCtx_ ? untrustedCtx_.get()
                    : otherName_                ? otherNameCtx_.get()
                                                : ctx_.get();
        connection->ssl.reset(SSL_new(static_cast<SSL_CTX*>(ctx)));
        if (!connection->ssl || SSL_set_fd(connection->ssl.get(), fd) != 1)
            continue; // the connection closes with its object
        connections_.push_back(std::move(connection));
    }
}

// Each block falls through to the next when its state is done, so one call can take a connection
// from handshake to close if the bytes are there. When the socket would block, the function
// returns and a later Poll resumes in the same state.
void SimWebServer::Step(Connection& c)
{
    using State = Connection::State;
    if (c.state == State::Handshake) {
        const int result = SSL_accept(c.ssl.get());
        if (result == 1) {
            c.state = State::Reading;
        } else {
            const int error = SSL_get_error(c.ssl.get(), result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                c.state = State::Closing; // e.g. a client that refused our certificate
            // OpenSSL keeps one error queue per thread, shared by all connections here. An entry
            // left behind could make SSL_get_error misjudge the next connection.
            ERR_clear_error();
            return;
        }
    }
    // A true result means that the state has already moved on to Waiting or Writing, which the
    // blocks below pick up in the same call.
    if (c.state == State::Reading && !ReadRequest(c))
        return;
    if (c.state == State::Waiting) {
        if (Clock::now() < c.due)
            return;
        Queue(c, c.pending);
    }
    if (c.state == State::Writing) {
        while (c.written < c.out.size()) {
            const int n =
                SSL_write(c.ssl.get(), c.out.data() + c.written, static_cast<int>(c.out.size() - c.written));
            // A write that would block is repeated later with the same bytes, as OpenSSL requires:
            // neither out nor written changes in between.
            if (n <= 0) {
                const int error = SSL_get_error(c.ssl.get(), n);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                    c.state = State::Closing;
                ERR_clear_error();
                return;
            }
            c.written += static_cast<size_t>(n);
        }
        // Sends the TLS close notice without waiting for the client's own.
        SSL_shutdown(c.ssl.get());
        c.state = State::Closing;
    }
}

// Returns true once a whole request has been read and its answer queued or scheduled. False means
// either that more bytes are needed, with the state unchanged, or that the connection is now
// Closing. One request is served per connection, and bytes after its body are ignored.
bool SimWebServer::ReadRequest(Connection& c)
{
    char buffer[4096];
    // Reads until OpenSSL has nothing more to give. It may hold decrypted bytes that poll cannot
    // see on the socket, so stopping early could leave the connection asleep with data at hand.
    for (;;) {
        const int n = SSL_read(c.ssl.get(), buffer, sizeof buffer);
        if (n <= 0) {
            const int error = SSL_get_error(c.ssl.get(), n);
            ERR_clear_error();
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                c.state = Connection::State::Closing;
                return false;
            }
            break;
        }
        c.in.append(buffer, static_cast<size_t>(n));
        // The limit counts the head and the body together.
        if (c.in.size() > kRequestMax) {
            c.state = Connection::State::Closing;
            return false;
        }
    }
    const size_t headEnd = c.in.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    SimWebRequest request;
    const std::string head = c.in.substr(0, headEnd);
    // For "GET /ok?x=1 HTTP/1.1" the spaces are at 3 and 11, so the target is the 7 characters
    // "/ok?x=1", which split into the path "/ok" and the query "x=1". If there is no space at all,
    // space1 + 1 wraps to 0 and the second search also finds nothing.
    const size_t space1 = head.find(' ');
    const size_t space2 = head.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) {
        c.state = Connection::State::Closing;
        return false;
    }
    request.method = head.substr(0, space1);
    const std::string target = head.substr(space1 + 1, space2 - space1 - 1);
    const size_t mark = target.find('?');
    request.path = target.substr(0, mark);
    request.query = mark == std::string::npos ? "" : target.substr(mark + 1);
    size_t contentLength = 0;
    // Here at marks the line break before a header line, hence the steps of 2. The head was cut
    // before its closing blank line, so the last header has no break after it and runs to the end
    // of head.
    size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        const size_t next = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, (next == std::string::npos ? head.size() : next) - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // Header names are matched without regard to case, as HTTP requires.
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // A missing or unreadable length counts as 0, so such a request is complete as soon as
            // its head is.
            if (name == "content-length")
                contentLength = std::strtoul(value.c_str(), nullptr, 10);
            else if (name == "content-type")
                request.contentType = value;
        }
        at = next;
    }
    // Tested before the sum below, so that a huge announced length cannot overflow it.
    if (contentLength > kRequestMax) {
        c.state = Connection::State::Closing;
        return false;
    }
    if (c.in.size() < headEnd + 4 + contentLength)
        return false;
    request.body = c.in.substr(headEnd + 4, contentLength);
    // Recorded before routing, so requests that end in a fault or a 404 are kept too.
    received_.push_back(request);

    const auto found = switches_.find(request.path);
    if (found != switches_.end() && found->second.fault == SimWebFault::Slow) {
        // The answer is worked out now and only its sending is delayed, so data changed during the
        // wait does not show in it. The delay runs from the moment the request was complete.
        c.pending = Normal(request);
        c.due = Clock::now() + std::chrono::milliseconds(found->second.delayMs);
        c.state = Connection::State::Waiting;
        return true;
    }
    Queue(c, Route(request));
    return true;
}

// Builds the whole response in out and moves the connection to Writing.
void SimWebServer::Queue(Connection& c, const Answer& answer)
{
    // For a short answer the announced length is twice the real one: a body of 10 bytes claims 20,
    // and the client sees the connection end too early. An empty body still claims 0.
    c.out = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
            "\r\nContent-Type: " + answer.contentType +
            "\r\nContent-Length: " + std::to_string(answer.body.size() * (answer.cutShort ? 2 : 1)) +
            "\r\nConnection: close\r\n";
    if (!answer.location.empty())
        c.out += "Location: " + answer.location + "\r\n";
    c.out += "\r\n" + answer.body;
    c.written = 0;
    c.state = Connection::State::Writing;
}

// A switch is found by the exact path without the query, though Normal matches many paths by their
// ending. Faults that do not set a status or content type leave the defaults of Answer.
SimWebServer::Answer SimWebServer::Route(const SimWebRequest& request) const
{
    const auto found = switches_.find(request.path);
    if (found == switches_.end())
        return Normal(request);
    const SimWebSwitch& s = found->second;
    Answer answer;
    switch (s.fault) {
    case SimWebFault::Status:
        answer.status = s.status;
        answer.body = "error";
        break;
    case SimWebFault::Empty:
        break;
    // The JSON stops inside an open array, so a parser must fail on it even though it starts like
    // a success.
    case SimWebFault::BadJson:
        answer.body = "{\"result_code\":0,\"data\":[";
        break;
    case SimWebFault::Text:
        answer.body = s.text;
        break;
    case SimWebFault::Short:
        answer.body = s.text;
        answer.cutShort = true;
        break;
    case SimWebFault::OtherCid:
        answer.body = SimCatalogueOtherNode(options_.products, request.query);
        break;
    // No fault leaves the ordinary answer. Slow gives the same one, because the delay itself is
    // handled in ReadRequest before Route is called.
    case SimWebFault::None:
    case SimWebFault::Slow:
        return Normal(request);
    }
    return answer;
}

// The first matching branch wins, so their order matters: "/web/desktop.php" is served as a web
// page because the prefix test stands before the test for "/desktop.php". Most services match by
// ending and so work under any leading path.
SimWebServer::Answer SimWebServer::Normal(const SimWebRequest& request) const
{
    Answer answer;
    const std::string base = Base();
    const std::string& path = request.path;
    if (path == "/ok") {
        answer.body = "ok";
        answer.contentType = "text/plain";
    } else if (path == "/empty") {
    } else if (path == "/404") {
        answer.status = 404;
        answer.body = "missing";
    } else if (path == "/redirect") {
        answer.status = 302;
        answer.location = base + "/ok";
    } else if (path == "/redirect-http") {
        answer.status = 302;
        answer.location = "http://127.0.0.1:" + std::to_string(port_) + "/ok";
    } else if (path == "/echo") {
        answer.body = request.method + "\n" + request.contentType + "\n" + request.body;
        answer.contentType = "text/plain";
    } else if (path.starts_with("/web/") || path == "/vqhelp/vqhelp_query.php" || path == "/acc_info.php" ||
               path == std::string("/") + kSimPosDistPage || path == "/quelmont/quote.php") {
        answer.body = SimWebPage(path, request.query);
        answer.contentType = "text/html";
    } else if (EndsWith(path, "/chart/pserver/chartdata_query.php")) {
        // The query decides between two chart formats on the same path. Only the classic one can
        // carry the configured chart fault.
        answer.body = IsClassicChartQuery(request.query)
                          ? SimClassicChartAnswer(options_.products, request.query, std::time(nullptr),
                                                  options_.classicChartFault)
                          : SimChartBarAnswer(options_.products, request.query, std::time(nullptr));
        answer.contentType = "text/plain";
    } else if (EndsWith(path, "/chart/pserver/ticker_query.php")) {
        answer.body = SimTickerQueryAnswer(options_.products, request.query, std::time(nullptr));
        answer.contentType = "text/plain";
    } else if (Contains(path, "/chart/ticker/query/")) {
        answer.body = SimChartTickAnswer(options_.products, path, std::time(nullptr));
        answer.contentType = "text/plain";
    } else if (EndsWith(path, "/load_tradeblotter.php")) {
        // The lock keeps SetBlotterPage from replacing the text while it is being packed.
        const std::lock_guard<std::mutex> lock(blotterPageMutex_);
        const std::vector<uint8_t> zip = StoredZip("traderblotter", blotterPage_);
        answer.body.assign(zip.begin(), zip.end());
        answer.contentType = "application/zip";
    } else if (EndsWith(path, "/desktop.php")) {
        answer.body = desktops_.Answer(request.query, request.body);
        answer.contentType = "text/plain";
    } else if (EndsWith(path, "/load_cleartrade.php")) {
        answer = ClearTradePage(request);
    } else if (EndsWith(path, "/vqnavigation.php")) {
        answer.body =
            Contains(request.query, "manualnav=1") ? options_.manualNavAnswer : options_.navigationAnswer;
        answer.contentType = "text/plain";
    } else if (EndsWith(path, "/vqmpserver/testspeed.php")) {
        answer.body = kSimProbeToken;
        answer.contentType = "text/plain";
    } else if (EndsWith(path, "/vqmpserver/download_systemprofile.php")) {
        cJSON* root = cJSON_CreateArray();
        cJSON_AddItemToArray(root,
                             SystemProfileEntry(options_, base, options_.systemId, options_.tradeHost, 1));
        // The main system has pid 1 and the increment comes before use, so the others get 2, 3 and
        // so on in the order of the options.
        int pid = 1;
        for (const SimWebOptions::OtherSystem& other : options_.otherSystems)
            cJSON_AddItemToArray(root,
                                 SystemProfileEntry(options_, base, other.systemId, other.tradeHost, ++pid));
        answer.body = Print(root);
    } else if (EndsWith(path, "/apiCenter/profile/url")) {
        cJSON* root = cJSON_CreateObject();
        cJSON_AddNumberToObject(root, "result_code", 0);
        cJSON_AddStringToObject(root, "result_msg", "OK");
        cJSON_AddStringToObject(root, "client_ip", "203.0.113.7");
        cJSON* entry = cJSON_CreateObject();
        cJSON_AddStringToObject(entry, "systemId", options_.systemId.c_str());
        cJSON_AddStringToObject(entry, "quelmontVersion", "");
        cJSON_AddStringToObject(entry, "quelmontLinkAction", "");
        cJSON_AddStringToObject(entry, "quelmontLinkUrl", "");
        cJSON* links = cJSON_CreateArray();
        // All links lead back to this server, through the base URL with the port really in use.
        const std::pair<int, std::string> serviceLinks[] = {
            {2006, base + "/demo"}, {2015, base + "/help"}, {2025, base + "/web/logo.php"},
            {2029, base},           {3001, base + "/"},     {3003, base + "/api/"},
        };
        for (const auto& [id, url] : serviceLinks) {
            cJSON* link = cJSON_CreateObject();
            cJSON_AddNumberToObject(link, "id", id);
            cJSON_AddStringToObject(link, "url", url.c_str());
            cJSON_AddItemToArray(links, link);
        }
        cJSON_AddItemToObject(entry, "serviceLinks", links);
        cJSON* rules = cJSON_CreateObject();
        cJSON_AddStringToObject(rules, "prefix", "A");
        cJSON_AddItemToObject(entry, "accountMappingRules", rules);
        cJSON* data = cJSON_CreateArray();
        // Each add hands ownership to the parent, so the single Print of root at the end frees the
        // whole tree.
        cJSON_AddItemToArray(data, entry);
        cJSON_AddItemToObject(root, "data", data);
        answer.body = Print(root);
    } else if (EndsWith(path, "/catalog/downloadMenu")) {
        answer.body = SimCatalogueMenu(options_.products);
    } else if (EndsWith(path, "/catalog/node")) {
        answer.body = SimCatalogueNode(options_.products, request.query);
    } else if (Contains(path, "/brokerList/1/")) {
        answer.body = R"({"resultCode":0,"resultMsg":"SUCCESS","data":{"updateTime":"2026-12-11 08:00:00",)"
                      R"("nameList":{"1":"Sim Securities","2":"Loopback Brokers","3":"Harbour Capital"},)"
                      R"("idList":{"12":"1","13":"1","20":"2","21":"3","22":"3"}}})";
    } else if (EndsWith(path, "/product/optionsMenu")) {
        const CipherKeys keys = DefaultCipherKeys();
        answer.body = SimOptionsMenuAnswer(options_.products, keys.program_key, keys.program_iv);
        answer.contentType = "text/plain";
    } else if (Contains(path, "/product/optionsProduct/")) {
        answer.body = SimOptionsSeriesAnswer(options_.products, path);
    } else if (EndsWith(path, "/disclaimer.php")) {
        answer.body = "<html><body>Sim disclaimer " + QueryValue(request.query, "langid") + "</body></html>";
        answer.contentType = "text/html";
    } else if ((path == "/demo" || EndsWith(path, "/apiDemoAccount/demo/login")) &&
               request.method == "POST") {
        // Reached by POST only; a GET of the same path matches no later branch and ends as a 404.
        answer.body = DemoAccountAnswer(options_);
    } else if (EndsWith(path, "/ssoApi/reporting/doneTrade") && request.method == "POST") {
        answer = DoneTradeReport(request);
    } else if (EndsWith(path, "/ssoApi/tradingOperation/markedTrade") && request.method == "POST") {
        answer = MarkTrades(request);
    } else {
        answer.status = 404;
        answer.body = "unknown path";
    }
    return answer;
}

// Keeps the plain text; packing happens per request, so the next download already has the new
// page.
void SimWebServer::SetBlotterPage(std::string text)
{
    const std::lock_guard<std::mutex> lock(blotterPageMutex_);
    blotterPage_ = std::move(text);
}

// An unknown account is no error: its download is built from an empty list of trades. A missing
// order number becomes 0, since atoi gives 0 for empty text.
SimWebServer::Answer SimWebServer::ClearTradePage(const SimWebRequest& request) const
{
    const std::string account = QueryValue(request.query, "acc_no");
    const int32_t orderNo = std::atoi(QueryValue(request.query, "acc_order_no").c_str());
    std::string text;
    {
        // The text is built under the lock because it reads the shared map. The block ends before
        // the packing, which needs only the local copy.
        const std::lock_guard<std::mutex> lock(clearTradesMutex_);
        const auto found = clearTrades_.find(account);
        text = ClearTradeDownloadText(
            account, found == clearTrades_.end() ? std::vector<SimTrade>() : found->second, orderNo);
    }
    const std::vector<uint8_t> zip = StoredZip("cleartrade", text);
    Answer answer;
    answer.body.assign(zip.begin(), zip.end());
    answer.contentType = "application/zip";
    return answer;
}

namespace {

std::string SsoRefusal(const char* message)
{
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "result_code", -1);
    cJSON_AddStringToObject(root, "result_msg", message);
    return Print(root);
}

// Gives the fallback when the member is absent or is not a JSON number, so "5" in quotes counts as
// missing. A null body, which is what cJSON_Parse returns for malformed text, also leads to the
// fallback. Fractions are cut off.
int64_t SsoNumber(const cJSON* body, const char* name, int64_t fallback)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(body, name);
    return cJSON_IsNumber(item) ? static_cast<int64_t>(item->valuedouble) : fallback;
}

// Like SsoNumber, but an absent member, a wrong type or a null body gives an empty string.
std::string SsoText(const cJSON* body, const char* name)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(body, name);
    return cJSON_IsString(item) ? std::string(item->valuestring) : std::string();
}

} // namespace

// Lists the trades of all accounts the user may see, oldest first and cut to the limit. Malformed
// JSON is not reported as such: it leaves the user id empty and is then looked up like any other.
SimWebServer::Answer SimWebServer::DoneTradeReport(const SimWebRequest& request) const
{
    cJSON* body = cJSON_Parse(request.body.c_str());
    const std::string user = SsoText(body, "user_id");
    const int64_t limit = SsoNumber(body, "limit", 200);
    cJSON_Delete(body);
    const auto accounts = options_.userAccounts.find(user);
    Answer answer;
    if (accounts == options_.userAccounts.end()) {
        answer.body = SsoRefusal("unknown user");
        return answer;
    }
    // Holds copies of the account and trade, so the lock can be released before sorting and
    // building the JSON.
    struct Listed {
        std::string account;
        SimTrade trade;
    };
    std::vector<Listed> listed;
    {
        const std::lock_guard<std::mutex> lock(clearTradesMutex_);
        for (const std::string& account : accounts->second)
            if (const auto found = clearTrades_.find(account); found != clearTrades_.end())
                for (const SimTrade& trade : found->second)
                    listed.push_back({account, trade});
    }
    // Orders by time, then by trade number. Trades equal in both keep the order of the user's
    // account list, because the sort is stable.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.trade.time != b.trade.time ? a.trade.time < b.trade.time : a.trade.tradeNo < b.trade.tradeNo;
    });
    // The newest trades within the limit.
    if (limit >= 0 && listed.size() > static_cast<size_t>(limit))
        listed.erase(listed.begin(), listed.end() - static_cast<std::ptrdiff_t>(limit));
    cJSON* records = cJSON_CreateArray();
    for (const Listed& l : listed) {
        const SimOrder& o = l.trade.order;
        // A trade keeps the number from its first listing, because try_emplace leaves an existing
        // entry alone. A new one gets the size before insertion plus 1, so the first is 1. Trades
        // cut off by the limit get no number yet.
        auto [logNo, added] = logNumbers_.try_emplace({l.account, l.trade.tradeNo},
                                                      static_cast<int32_t>(logNumbers_.size()) + 1);
        // Marks belong to an order, not to a trade, so all trades of a marked order show as
        // marked.
        const bool marked = markedOrders_.count({l.account, o.orderNo}) != 0;
        const auto product = options_.products.find(o.product);
        cJSON* r = cJSON_CreateObject();
        cJSON_AddNumberToObject(r, "recNo", logNo->second);
        // The time is multiplied by 1000, so 5 is sent as 5000. The cast to double comes first,
        // which keeps the product out of integer arithmetic.
        cJSON_AddNumberToObject(r, "doneTradeTime", static_cast<double>(l.trade.time) * 1000);
        cJSON_AddStringToObject(r, "accNo", l.account.c_str());
        cJSON_AddNumberToObject(r, "accOrderNo", o.orderNo);
        cJSON_AddNumberToObject(r, "tradeNo", static_cast<double>(l.trade.tradeNo));
        cJSON_AddStringToObject(r, "tradeRef", "");
        cJSON_AddStringToObject(r, "buySell", std::string(1, o.side).c_str());
        cJSON_AddStringToObject(r, "ProdCode", o.product.c_str());
        cJSON_AddNumberToObject(r, "tradeQty", o.qty);
        cJSON_AddNumberToObject(r, "tradePrice", o.price);
        cJSON_AddNumberToObject(r, "orderNo", static_cast<double>(o.extOrderNo));
        cJSON_AddStringToObject(r, "extOrderNo", std::to_string(o.extOrderNo).c_str());
        cJSON_AddStringToObject(r, "ref", o.ref.c_str());
        cJSON_AddNumberToObject(r, "doneTradeDate", static_cast<double>(l.trade.time) * 1000);
        cJSON_AddStringToObject(r, "initiator", o.initiator.c_str());
        // A mark replaces the order's own status with 20 in the report; the stored order is
        // unchanged.
        cJSON_AddNumberToObject(r, "status", marked ? 20 : o.status);
        cJSON_AddStringToObject(r, "gatewayCode", o.code548.c_str());
        // A product that is not in the options is reported with 0 decimals.
        cJSON_AddNumberToObject(r, "decInPrc",
                                product != options_.products.end() ? product->second.decimals : 0);
        cJSON_AddNumberToObject(r, "timeStamp", o.timeStamp);
        cJSON_AddNumberToObject(r, "remarked", marked ? 1 : 0);
        cJSON_AddItemToArray(records, r);
    }
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "result_code", 0);
    cJSON_AddStringToObject(root, "result_msg", "");
    cJSON* data = cJSON_CreateObject();
    // Counts the records listed, after the limit was applied, not all trades found.
    cJSON_AddNumberToObject(data, "total", cJSON_GetArraySize(records));
    cJSON_AddItemToObject(data, "recordData", records);
    cJSON_AddItemToObject(root, "data", data);
    answer.body = Print(root);
    return answer;
}

// Sets or clears the mark of one order, which the next DoneTradeReport shows. Repeating a request
// changes nothing more, and whether the order exists is not checked.
SimWebServer::Answer SimWebServer::MarkTrades(const SimWebRequest& request) const
{
    cJSON* body = cJSON_Parse(request.body.c_str());
    const std::string user = SsoText(body, "user_id");
    const std::string account = SsoText(body, "targetAccNo");
    const int64_t orderNo = SsoNumber(body, "accOrderNo", 0);
    const int64_t reported = SsoNumber(body, "reported", -1);
    cJSON_Delete(body);
    const auto accounts = options_.userAccounts.find(user);
    Answer answer;
    // The account must be in the user's own list, so an unknown user and a foreign account get the
    // same refusal.
    if (accounts == options_.userAccounts.end() ||
        std::find(accounts->second.begin(), accounts->second.end(), account) == accounts->second.end()) {
        answer.body = SsoRefusal("account not served");
        return answer;
    }
    // The fallbacks 0 and -1 lie outside the accepted values, so a missing order number or flag is
    // refused here too.
    if (orderNo == 0 || (reported != 0 && reported != 1)) {
        answer.body = SsoRefusal("bad request");
        return answer;
    }
    if (reported == 1)
        markedOrders_.insert({account, static_cast<int32_t>(orderNo)});
    else
        markedOrders_.erase({account, static_cast<int32_t>(orderNo)});
    cJSON* root = cJSON_CreateObject();
    cJSON_AddNumberToObject(root, "result_code", 0);
    cJSON_AddStringToObject(root, "result_msg", "OK");
    answer.body = Print(root);
    return answer;
}

// Replaces the trades of all accounts at once; an account absent from the new map has none
// afterwards. Marks and log numbers are kept, so a trade that appears again with the same account
// and number keeps its recNo.
void SimWebServer::SetClearTrades(std::map<std::string, std::vector<SimTrade>> trades)
{
    const std::lock_guard<std::mutex> lock(clearTradesMutex_);
    clearTrades_ = std::move(trades);
}

} // namespace qm::sim
