// The loopback broker's trade-blotter server. A dealer or AE with the
// blotter rights logs in (7101) with the session token the trade server
// handed out; the whole-blotter request (7103) is answered with every order of
// the user's accounts (each record naming the account's AE) as blotter records, packed with zlib into 7888
// messages of at most 250 records that each fit the receive buffer the
// terminal announced, then 7103 (complete). Afterwards every new or changed
// order of the user's accounts goes out as a single record (3291), which the
// terminal acknowledges.
// A reset on command (7104) makes the terminal ask for the blotter again.
#pragma once

#include <poll.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/Simdealer.h"

namespace qm::sim {

class SimTradeLogic;
struct SimOrder;

// The 3291 record body of an entry.
std::vector<uint8_t> EncodeBlotterRecord(int32_t blotterId, int32_t version, int32_t updateTime,
                                         const std::string& account, const std::string& aeId,
                                         const SimOrder& order);
// A 7888 body: the zlib `compress` stream of the records as binary 3291 frames.
std::vector<uint8_t> EncodeBlotterPack(const std::vector<std::vector<uint8_t>>& records);

class SimBlotterLogic {
  public:
    static constexpr size_t kRecordsPerPack = 250;

    explicit SimBlotterLogic(SimTradeLogic& trade) : trade_(trade) {}

    void OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body, uint32_t length,
                   std::vector<SimFrame>& out);
    void OnClosed(int connection) { sessions_.erase(connection); }
    // New and changed orders of the books as single records to every
    // connection whose blotter is loaded.
    void Tick(int64_t now, SimOutbox& out);
    // A 7104 to every logged-in connection.
    void Reset(SimOutbox& out);
    // The text the blotter download page zips: "length:0:0:" and then one
    // line of 33 comma-separated fields per entry, the same entries (and
    // blotter numbers) the link sends.
    std::string DownloadText(int64_t now);

    // The record numbers each connection acknowledged, in order.
    std::vector<int32_t> Acks(int connection) const;
    size_t EntryCount() const { return entries_.size(); }

  private:
    struct Session {
        std::string user;
        int32_t recvBuffer = 0; // what the terminal's 7101 announced
        bool loaded = false;
        std::vector<int32_t> acks;
    };
    struct Entry {
        int32_t blotterId = 0;
        int32_t version = 0;
        int32_t updateTime = 0;
        std::string account;
        std::string aeId;
        std::string state; // the order's record body, to see changes
        bool pending = false;
    };

    void OnLogin(int connection, const TMsgData& body, std::vector<SimFrame>& out);
    void SendBlotter(Session& session, std::vector<SimFrame>& out);
    // Whether the data file gives the session's user the account.
    bool Sees(const Session& session, const std::string& account) const;
    // Takes the books' orders into the entries; changed ones become pending.
    void Sync(int64_t now);

    SimTradeLogic& trade_;
    std::map<int, Session> sessions_;
    std::map<std::pair<std::string, int32_t>, Entry> entries_; // by account and order number
    int32_t nextBlotterId_ = 1;
};

using SimBlotterServer = SimDealerServer<SimBlotterLogic>;

} // namespace qm::sim
