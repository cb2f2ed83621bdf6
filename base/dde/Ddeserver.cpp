/*
 * Serves named text values to local clients over a Unix domain socket, driven by the owner's calls
 * to Poll. The owner changes topics and items directly; a change only appends text to the output
 * of the advised clients, and Poll later sends it. Poll accepts connections, then for each client
 * reads requests, queues the answers and writes them. Clients are removed in Drop alone, which
 * Poll and Stop call, so code that queues text may walk the client list without it changing.
 * Topics outlive Stop and are offered again after the next Start.
 */
#include "base/dde/Ddeserver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace qm::dde {

// The owner's lookups match names exactly, so items differing only in case can coexist; a client
// then gets the first match in map order.
struct Server::Topic {
    std::string name;
    std::map<std::string, std::string> items; // exact names
};

struct Server::Client {
    os::UniqueFd fd;
    int32_t number = 0;
    // Bytes of a line whose LF has not arrived yet.
    std::string input;
    std::string output;
    // Set by Queue when the output is full; Poll drops the client later, as Queue may run inside a
    // loop over clients_.
    bool broken = false;
    // (topic, item) in the server's spelling.
    std::set<std::pair<std::string, std::string>> advised;
};

namespace {

// Accept, Read and Write loop until the socket would block, so a blocking descriptor would hang
// Poll. FD_CLOEXEC keeps it out of programs started by exec.
void SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The folder of the socket: ours, entered by us alone.
std::string PrepareFolder(const std::string& folder)
{
    // An existing folder is no error here, but still has to pass the checks below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create " + folder + ": " + std::strerror(errno);
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test.
    if (lstat(folder.c_str(), &info) != 0)
        return "cannot read " + folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return folder + " is not a folder of this user";
    // Any right for group or others refuses the folder: 0755 & 077 is 055, while 0700 gives 0.
    if ((info.st_mode & 077) != 0)
        return folder + " is open to other users";
    return "";
}

} // namespace

std::string DefaultSocketPath(const std::string& service)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && runtime[0] == '/'
                                   ? std::string(runtime) + "/quelmont-dde"
                                   : "/tmp/quelmont-dde-" + std::to_string(geteuid());
    return folder + "/" + service + ".sock";
}

Server::Server() = default;

Server::~Server()
{
    Stop();
}

std::string Server::Start(const std::string& socketPath)
{
    Stop();
    sockaddr_un address{};
    // The >= leaves room for the terminating zero, which the zeroed address supplies.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return "socket path too long";
    const size_t slash = socketPath.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        if (std::string error = PrepareFolder(socketPath.substr(0, slash)); !error.empty())
            return error;
    os::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM, 0));
    if (!fd.valid())
        return std::string("socket: ") + std::strerror(errno);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    // A socket left by a program that ended without closing.
    struct stat info {};
    // bind fails on an existing path. Only a socket is removed; a file of another kind stays and
    // makes bind fail.
    if (lstat(socketPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        unlink(socketPath.c_str());
    // The mask makes bind create the socket as 0600 from the start, before chmod runs. It holds
    // for the whole process, so it is put back at once, even when bind failed.
    const mode_t previous = umask(0177);
    const int bound = bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0 || chmod(socketPath.c_str(), 0600) != 0 || listen(fd.get(), 8) != 0) {
        const std::string error = std::string("bind: ") + std::strerror(errno);
        return error;
    }
    SetNonBlocking(fd.get());
    listener_ = std::move(fd);
    path_ = socketPath;
    return "";
}

// Dropping from the back calls onClose for each client. The path is unlinked only while listening,
// so a second Stop does nothing.
void Server::Stop()
{
    while (!clients_.empty())
        Drop(clients_.size() - 1);
    if (listener_.valid()) {
        listener_.reset();
        unlink(path_.c_str());
    }
    path_.clear();
}

void Server::AddTopic(const std::string& topic)
{
    if (!FindTopic(topic, true))
        topics_.push_back(std::make_unique<Topic>(Topic{topic, {}}));
}

bool Server::HasTopic(const std::string& topic) const
{
    return FindTopic(topic, true) != nullptr;
}

Server::Topic* Server::FindTopic(std::string_view name, bool exact)
{
    for (auto& topic : topics_)
        if (exact ? topic->name == name : SameName(topic->name, name))
            return topic.get();
    return nullptr;
}

const Server::Topic* Server::FindTopic(std::string_view name, bool exact) const
{
    // The other overload only reads, so casting const away changes nothing.
    return const_cast<Server*>(this)->FindTopic(name, exact);
}

// Advised clients get a message on every call, even when the value is the same as before.
int Server::SetItem(const std::string& topic, const std::string& item, const std::string& value)
{
    Topic* found = FindTopic(topic, true);
    if (found == nullptr)
        return -1;
    std::string& slot = found->items[item];
    slot = value.substr(0, kMaxValue);
    const auto key = std::make_pair(found->name, item);
    for (auto& client : clients_)
        if (client->advised.contains(key))
            Queue(*client, FormatData(found->name, item, slot));
    return 0;
}

bool Server::HasItem(const std::string& topic, const std::string& item) const
{
    const Topic* found = FindTopic(topic, true);
    return found != nullptr && found->items.contains(item);
}

std::string Server::ItemValue(const std::string& topic, const std::string& item) const
{
    const Topic* found = FindTopic(topic, true);
    if (found == nullptr)
        return "";
    const auto value = found->items.find(item);
    return value == found->items.end() ? "" : value->second;
}

int Server::RenameItem(const std::string& topic, const std::string& from, const std::string& to)
{
    Topic* found = FindTopic(topic, true);
    // Renaming to the same name succeeds only if the item exists.
    if (found == nullptr || from == to)
        return found != nullptr && found->items.contains(from) ? 0 : -1;
    const auto item = found->items.find(from);
    if (item == found->items.end() || found->items.contains(to))
        return -1;
    // Moved out first, as erase destroys the item. SetItem then stores the value and queues it for
    // clients advised on the new name.
    std::string value = std::move(item->second);
    found->items.erase(item);
    return SetItem(topic, to, value);
}

void Server::RemoveTopic(const std::string& topic)
{
    const auto found = std::find_if(topics_.begin(), topics_.end(),
                                    [&](const std::unique_ptr<Topic>& t) { return t->name == topic; });
    if (found == topics_.end())
        return;
    // Without this, a topic added later under the same name would inherit the old advise links.
    for (auto& client : clients_)
        std::erase_if(client->advised, [&](const auto& key) { return key.first == topic; });
    topics_.erase(found);
}

int32_t Server::ItemCount(const std::string& topic) const
{
    const Topic* found = FindTopic(topic, true);
    return found ? static_cast<int32_t>(found->items.size()) : 0;
}

void Server::Clear()
{
    topics_.clear();
    for (auto& client : clients_)
        client->advised.clear();
}

void Server::Poll()
{
    if (!listener_.valid())
        return;
    // The note is used up here; without one, value_or(true) tries an accept anyway.
    if (std::exchange(listenerPolled_, std::nullopt).value_or(true))
        Accept();
    // Backwards, so that Drop(i) shifts only clients already served. Reading before writing lets
    // an answer leave in the same Poll.
    for (size_t i = clients_.size(); i-- > 0;) {
        Client& client = *clients_[i];
        if (!Read(client) || !Write(client) || client.broken)
            Drop(i);
    }
}

void Server::Accept()
{
    for (;;) {
        os::UniqueFd fd(accept(listener_.get(), nullptr, nullptr));
        if (!fd.valid())
            return;
        if (static_cast<int>(clients_.size()) >= kMaxClients) {
            // Accepted and closed at once as fd goes out of scope; left waiting, it would stay in
            // the listen queue.
            continue;
        }
        SetNonBlocking(fd.get());
        auto client = std::make_unique<Client>();
        client->fd = std::move(fd);
        client->number = nextClient_++;
        clients_.push_back(std::move(client));
        // Called once the client is in the list, so ClientCount already includes it.
        if (onOpen)
            onOpen(clients_.back()->number);
    }
}

bool Server::Read(Client& client)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = recv(client.fd.get(), buffer, sizeof buffer, 0);
        if (got == 0)
            return false;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        client.input.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = client.input.find('\n')) != std::string::npos) {
            const std::string line = client.input.substr(0, end);
            client.input.erase(0, end + 1);
            // The LF counts: 255 bytes before it pass, 256 are refused.
            if (line.size() + 1 > kMaxLine) {
                Queue(client, FormatError("line too long"));
                continue;
            }
            std::string error;
            if (const std::optional<Request> request = ParseRequest(line, error))
                Answer(client, *request);
            else
                Queue(client, FormatError(error));
        }
        // Here 256 bytes without an LF can no longer become a valid line.
        if (client.input.size() >= kMaxLine)
            return false; // no line end in sight: not a client of ours
    }
}

void Server::Answer(Client& client, const Request& request)
{
    const Topic* topic = FindTopic(request.topic, false);
    // The empty iterator is never compared, as the test below checks for a null topic first.
    const auto item =
        topic ? std::find_if(topic->items.begin(), topic->items.end(),
                             [&](const auto& entry) { return SameName(entry.first, request.item); })
              : std::map<std::string, std::string>::const_iterator{};
    if (topic == nullptr || item == topic->items.end()) {
        Queue(client, FormatNack(request.topic, request.item));
        return;
    }
    // Stored in the server's spelling, because SetItem looks for exactly this pair.
    const auto key = std::make_pair(topic->name, item->first);
    switch (request.verb) {
    case Verb::Advise:
        if (client.advised.size() >= kMaxAdviseLinks) {
            Queue(client, FormatError("too many advise links"));
            return;
        }
        // Advising again adds no second link but sends the value once more.
        client.advised.insert(key);
        [[fallthrough]];
    case Verb::Request:
        Queue(client, FormatData(topic->name, item->first, item->second));
        return;
    case Verb::Unadvise:
        Queue(client, client.advised.erase(key) ? FormatAck(topic->name, item->first)
                                                : FormatNack(request.topic, request.item));
        return;
    }
}

void Server::Queue(Client& client, const std::string& text)
{
    // A full value takes 65536 bytes plus its header, so the sixteenth unsent one already exceeds
    // 1 MiB.
    if (client.output.size() + text.size() > kMaxPending) {
        client.broken = true; // it does not read its answers
        return;
    }
    client.output += text;
}

bool Server::Write(Client& client)
{
    while (!client.output.empty()) {
        // A send may take only part, and the rest waits for a later Poll. MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t sent = send(client.fd.get(), client.output.data(), client.output.size(), MSG_NOSIGNAL);
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        client.output.erase(0, static_cast<size_t>(sent));
    }
    return true;
}

void Server::Drop(size_t index)
{
    // Copied first, because erase destroys the client; onClose then sees the list without it.
    const int32_t number = clients_[index]->number;
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
    if (onClose)
        onClose(number);
}

bool RenamePoolItem(Server* service, const std::string& topic, PoolItem& item, const std::string& name)
{
    if (item.name == name)
        return true;
    // The record changes only after the service agreed, so both keep the same name on failure.
    if (service != nullptr && service->RenameItem(topic, item.name, name) != 0)
        return false;
    item.name = name;
    return true;
}

} // namespace qm::dde
