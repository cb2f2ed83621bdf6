// A DDE service of our own: named topics, each with named items holding a
// text value, offered to the user's other programs over a Unix domain socket
// (protocol in Ddeproto.h). Clients read an item once or hold advise links
// that receive every new value. The socket lives in a folder of mode 0700
// and has mode 0600: only the user's own processes may connect.
//
// Non-blocking: Poll() from the main loop accepts, reads and writes; a slow
// or broken client is dropped without holding up the others.
#pragma once

#include "base/dde/Ddeproto.h"
#include "base/os/Uniquefd.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::dde {

// "$XDG_RUNTIME_DIR/quelmont-dde/<service>.sock"; without a runtime folder
// "/tmp/quelmont-dde-<uid>/<service>.sock".
std::string DefaultSocketPath(const std::string& service);

constexpr int kMaxClients = 32;
constexpr size_t kMaxAdviseLinks = 4096;

class Server;

// One item of a pool that a topic offers: free under the pool's name of its
// number, or bound to a number of the owner's under a name of that number.
struct PoolItem {
    int32_t ItemNo;
    int32_t BoundNo; // -1 when free
    bool Bound;
    std::string name; // the item's name on the service now
};
// Gives the pool item `name` on the service (only the record without one).
// False, the item keeping its name, when another item holds `name`.
bool RenamePoolItem(Server* service, const std::string& topic, PoolItem& item, const std::string& name);

class Server {
  public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // "" when listening; the reason otherwise. The folder is created (0700)
    // when missing and refused when another user owns it or others may enter.
    std::string Start(const std::string& socketPath);
    void Stop();
    bool Listening() const { return listener_.valid(); }

    void AddTopic(const std::string& topic);
    bool HasTopic(const std::string& topic) const;
    // Creates the item when the topic has none of this exact name; -1 for an
    // unknown topic. The clients advised on the item get the value (cut to
    // kMaxValue bytes).
    int SetItem(const std::string& topic, const std::string& item, const std::string& value);
    bool HasItem(const std::string& topic, const std::string& item) const;
    // The item's value; empty for a missing item.
    std::string ItemValue(const std::string& topic, const std::string& item) const;
    // Gives an item a new name with its value: -1 when the topic or the item
    // is missing or the new name is taken. Advise links stay on names: the
    // clients advised on the new name get the value, those advised on the
    // old name get nothing until an item of that name returns.
    int RenameItem(const std::string& topic, const std::string& from, const std::string& to);
    // The topic, its items and every advise link on it go.
    void RemoveTopic(const std::string& topic);
    int32_t ItemCount(const std::string& topic) const;
    // Every topic and item, for closing the service.
    void Clear();

    // Accepts, reads and writes. Where the owner's own poll of the listener
    // was noted, the next Poll accepts only if it found a connection waiting
    // (and forgets it); otherwise it tries an accept.
    void Poll();
    void NoteListenerPoll(bool connectionWaits) { listenerPolled_ = connectionWaits; }
    void ForgetListenerPoll() { listenerPolled_.reset(); }
    int ListenerSocket() const { return listener_.get(); }
    int32_t ClientCount() const { return static_cast<int32_t>(clients_.size()); }

    // A client connected or went away (its number).
    std::function<void(int32_t client)> onOpen;
    std::function<void(int32_t client)> onClose;

  private:
    struct Topic;
    struct Client;
    Topic* FindTopic(std::string_view name, bool exact);
    const Topic* FindTopic(std::string_view name, bool exact) const;
    void Accept();
    bool Read(Client& client);
    void Answer(Client& client, const Request& request);
    bool Write(Client& client);
    void Queue(Client& client, const std::string& text);
    void Drop(size_t index);

    os::UniqueFd listener_;
    std::string path_;
    int32_t nextClient_ = 1;
    std::vector<std::unique_ptr<Topic>> topics_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::optional<bool> listenerPolled_;
};

} // namespace qm::dde
