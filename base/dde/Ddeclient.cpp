/*
 * Sends request lines over a Unix stream socket and returns the replies one at a time. Received
 * bytes gather in a buffer from which Next parses, going to the socket only when no complete reply
 * is left there. The closed flag is raised by Next and cleared by a successful Connect; Close
 * itself leaves it alone.
 */
#include "base/dde/Ddeclient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace qm::dde {

Client::~Client()
{
    Close();
}

std::string Client::Connect(const std::string& socketPath)
{
    Close();
    sockaddr_un address{};
    // A path as long as the field is refused too, which leaves room for the terminating zero.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return "socket path too long";
    fd_.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd_.valid())
        return std::string("socket: ") + std::strerror(errno);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    if (connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string error = "connect " + socketPath + ": " + std::strerror(errno);
        Close();
        return error;
    }
    closed_ = false;
    return "";
}

void Client::Close()
{
    fd_.reset();
    input_.clear();
}

int Client::Send(Verb verb, const std::string& topic, const std::string& item)
{
    return SendRaw(FormatRequest(verb, topic, item));
}

int Client::SendRaw(const std::string& bytes)
{
    size_t done = 0;
    while (fd_.valid() && done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished server into an error return instead of a SIGPIPE that
        // would end the process.
        const ssize_t sent = send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return -1;
        done += static_cast<size_t>(sent);
    }
    return fd_.valid() ? 0 : -1;
}

std::optional<Reply> Client::Next(int timeoutMs)
{
    // Fixed once, so interrupted waits and partial replies do not extend the time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string error;
        if (std::optional<Reply> reply = TakeReply(input_, error))
            return reply;
        if (!error.empty()) {
            Close(); // the stream cannot be followed further
            closed_ = true;
        }
        if (!fd_.valid() || closed_)
            return std::nullopt;
        // Whatever the wait, what has arrived is read (a wait of 0 looks once).
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd_.get(), POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t got = recv(fd_.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The descriptor and the buffer are kept, so further calls hand out the remaining
            // replies one by one before nullopt.
            closed_ = true;
            continue; // what is buffered may still hold replies
        }
        input_.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace qm::dde
