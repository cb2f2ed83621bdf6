/*
 * Mirrors the items of one topic from a service on a Unix socket, without waiting for replies.
 * Value answers from the local maps and, on the first question about an item, queues a request for
 * it; Poll then sends what is queued and files the replies that have arrived. The owner therefore
 * has to call Poll repeatedly for a Pending item to settle. An error or a close by the peer during
 * Poll empties the whole link before onClose is called.
 */
#include "base/dde/Ddelink.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

namespace qm::dde {

namespace {

std::string Folded(std::string_view name)
{
    std::string out(name);
    // Upper case makes item names match whatever their case. The unsigned char matters because
    // toupper is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

std::string ProgramOf(pid_t pid)
{
    char path[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink adds no terminating zero, so the length it returns marks the end. A link that
    // cannot be read gives an empty name.
    const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

} // namespace

std::string Link::Open(const std::string& socketPath, const std::string& topic)
{
    Close();
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return "socket path too long";
    if (topic.empty() || topic.size() > kMaxName || topic.find_first_of(" \t\r\n") != std::string::npos)
        return "bad topic name";
    // Held locally until every check has passed, so a failed Open leaves the link closed.
    os::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return std::string("socket: ") + std::strerror(errno);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "connect " + socketPath + ": " + std::strerror(errno);
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return std::string("peer: ") + std::strerror(errno);
    if (peer.uid != geteuid())
        return "the service runs as another user (uid " + std::to_string(peer.uid) + ")";
    // Switched only after connecting: the connect may block, while the later sends and reads in
    // Poll must not.
    const int flags = fcntl(fd.get(), F_GETFL, 0);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return std::string("fcntl: ") + std::strerror(errno);
    fd_ = std::move(fd);
    topic_ = topic;
    peerPid_ = peer.pid;
    peerProgram_ = ProgramOf(peer.pid);
    return "";
}

void Link::Close()
{
    fd_.reset();
    topic_.clear();
    peerPid_ = 0;
    peerProgram_.clear();
    output_.clear();
    input_.clear();
    asked_.clear();
    values_.clear();
    missing_.clear();
}

Link::Read Link::Value(const std::string& item, std::string& value)
{
    const std::string key = Folded(item);
    if (missing_.contains(key))
        return Read::Missing;
    if (const auto found = values_.find(key); found != values_.end()) {
        value = found->second;
        return Read::Value;
    }
    // Close drops all values, so after a loss every item reads as Missing until the next Open.
    if (!fd_.valid())
        return Read::Missing;
    // Asked once per folded name: "usd" and then "USD" share one request, which carries the first
    // spelling.
    if (asked_.insert(key).second) {
        // A name the protocol cannot carry is no item of the peer.
        if (item.empty() || item.size() > kMaxName || item.find_first_of(" \t\r\n") != std::string::npos) {
            missing_.insert(key);
            return Read::Missing;
        }
        Queue(FormatRequest(Verb::Advise, topic_, item));
    }
    return Read::Pending;
}

void Link::Queue(const std::string& text)
{
    output_ += text;
}

void Link::Poll()
{
    if (!fd_.valid())
        return;
    if (!Flush() || !Receive())
        Lost();
}

bool Link::Flush()
{
    while (!output_.empty()) {
        const ssize_t sent = send(fd_.get(), output_.data(), output_.size(), MSG_NOSIGNAL);
        // A full socket is no failure; the unsent rest stays in output_ for the next Poll.
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        output_.erase(0, static_cast<size_t>(sent));
    }
    return true;
}

bool Link::Receive()
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = recv(fd_.get(), buffer, sizeof buffer, 0);
        // Replies read just before the close are not parsed, as Lost would clear their values
        // anyway.
        if (got == 0)
            return false;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            break;
        }
        input_.append(buffer, static_cast<size_t>(got));
        // Parsing starts only once the socket is drained, so complete replies count towards this
        // limit too.
        if (input_.size() > kMaxPending)
            return false;
    }
    for (;;) {
        std::string error;
        std::optional<Reply> reply = TakeReply(input_, error);
        if (!error.empty())
            return false;
        if (!reply)
            return true;
        const std::string key = Folded(reply->item);
        switch (reply->kind) {
        case ReplyKind::Data:
            // The latest reply decides: data revives an item refused before, and a Nack drops a
            // value already held.
            missing_.erase(key);
            values_[key] = std::move(reply->value);
            break;
        case ReplyKind::Nack:
            missing_.insert(key);
            values_.erase(key);
            break;
        // Neither settles an item, so one that has only been acknowledged stays Pending.
        case ReplyKind::Ack:
        case ReplyKind::Error:
            break;
        }
    }
}

void Link::Lost()
{
    // Closing first lets onClose find the link already reset, so it can call Open again.
    Close();
    if (onClose)
        onClose();
}

} // namespace qm::dde
