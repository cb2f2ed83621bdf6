// A conversation with one topic of a DDE service, held from the GUI thread
// without ever waiting on the socket: the items it is asked for are advised
// once, and each Poll() takes in whatever values arrived, so a read gives
// the latest value the peer sent. The peer must run as the same user; its
// process id and program are kept for the log.
#pragma once

#include "base/dde/Ddeproto.h"
#include "base/os/Uniquefd.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace qm::dde {

class Link {
  public:
    Link() = default;
    ~Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // "" when connected to the service's socket and its peer is a process
    // of this user; the reason otherwise (nothing is left open then).
    std::string Open(const std::string& socketPath, const std::string& topic);
    // Ends the conversation; onClose is not called.
    void Close();
    bool IsOpen() const { return fd_.valid(); }
    const std::string& Topic() const { return topic_; }
    pid_t PeerPid() const { return peerPid_; }
    // The peer's executable, or "" when it cannot be read.
    const std::string& PeerProgram() const { return peerProgram_; }

    enum class Read { Value, Pending, Missing };
    // The latest value of the item; Pending (asked for now, or not arrived
    // yet) or Missing (the peer has no such item).
    Read Value(const std::string& item, std::string& value);

    // Sends what is queued and takes in every reply that has arrived. When
    // the peer ends the conversation (or breaks the protocol) the link
    // closes and onClose is called.
    void Poll();
    std::function<void()> onClose;

    int32_t AdvisedCount() const { return static_cast<int32_t>(asked_.size()); }

  private:
    void Queue(const std::string& text);
    bool Flush();
    bool Receive();
    void Lost();

    os::UniqueFd fd_;
    std::string topic_;
    pid_t peerPid_ = 0;
    std::string peerProgram_;
    std::string output_;
    std::string input_;
    // Item names as asked (folded to upper case), and what came back.
    std::set<std::string> asked_;
    std::map<std::string, std::string> values_;
    std::set<std::string> missing_;
};

} // namespace qm::dde
