// The loopback broker's data file: users with their passwords, rights and
// login behaviour, accounts, products and the addresses it hands out for the
// other servers. A small sectioned text format that people edit by hand:
//
//   # comment
//   [server]
//   system_id = SYS1
//   trade_port = 0                    # 0: an ephemeral port
//   business_date = 20260105          # sent at login; absent: today's date
//   clock_offset = -6                 # seconds the server clock runs ahead (+) or behind (-)
//   [addresses]
//   83 = 127.0.0.1:18083              # link code = host:port[, host:port ...]
//   [weblinks]
//   1 = https://example.test/chart    # web category = link, sent at login
//   [user DEMO1]
//   password = demo1
//   rights = 0x18600000, 0, 0x04000000
//   accounts = A1, A2
//   login = accept                    # see SimLoginPath
//   system = SYS1, DEMO1, Main, 主系統, 主系统  # a trading system the user holds (repeatable):
//                                     # system id, user id there, names in English,
//                                     # Traditional and Simplified Chinese (missing: English)
//   [account A1]
//   name = Demo Account One
//   currency = HKD
//   order = HSIF6 B 2 20050           # held from the start (repeatable); crossing the book it fills
//   trade = HSIF6 S 1 20100 10:05     # an order of the day done whole at its price at that local
//                                     # time (at midnight while that time is still to come)
//   [product HSIF6]
//   name = Index Future
//   decimals = 0
//   last_price = 20150                # scaled by decimals; orders crossing it fill
//   [ctp] ...                         # the futures front's sections: see Simctpdata.h
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Simctpdata.h"

namespace qm::sim {

// How the trade server answers a user's login, chosen per user so that tests
// and demos can walk every path of the terminal's login.
enum class SimLoginPath {
    Accept,   // "accept": a normal login reply with a proof
    Refuse,   // "refuse CODE [TEXT]": a refusal with that return code
    Redirect, // "redirect HOST:PORT": a refusal naming another trade server
    BadProof, // "bad_proof": accepted, but with a proof that does not match
    TimeSkew, // "time_skew SECONDS": accepted with a server time that far off
    Silent,   // "silent": heartbeats only, the login is never answered
};

struct SimHost {
    std::string host;
    uint16_t port = 0;
};

// One of the user's trading systems, as the trade server lists them (3206).
struct SimSystem {
    std::string systemId; // at most 16 characters
    std::string userId;   // at most 16
    std::string names[3]; // English, Traditional, Simplified Chinese; at most 40 bytes each
};

// A device holding an access right to a user's account (listed by 3205).
// One registered through the second factor also keeps its registration.
struct SimDevice {
    std::string id;   // at most 200 characters
    std::string info; // "KEY:value" parts separated by ","
    std::string registrationCode;
    int32_t registrationTime = 0;
};

struct SimUser {
    std::string id;
    std::string password;
    std::vector<uint32_t> rights; // rights words, at most 8
    std::vector<std::string> accounts;
    SimLoginPath login = SimLoginPath::Accept;
    int32_t refuseCode = 0;
    std::string refuseText;
    SimHost redirect;
    int32_t timeSkew = 0;           // seconds added to the reply's server time
    std::string openAccount;        // account opened with the login reply, empty: none
    std::vector<SimSystem> systems; // listed after login to a user with the switch right
    // The code the broker "sent" for the second factor; empty: no challenge.
    std::string challengeCode;
    std::vector<SimDevice> devices;
};

// An order an account holds from the start. One done earlier in the day
// fills at its own time whenever the broker starts, so that a restarted
// broker holds the same day rather than trading it again.
struct SimSeedOrder {
    std::string product;
    char side = 'B';
    int32_t qty = 0;
    int32_t price = 0;
    int32_t doneAt = -1; // seconds after the local midnight; -1: working
};

struct SimAccount {
    std::string id;
    std::string name;
    std::string currency = "HKD";
    uint16_t balanceCapacity = 20;
    uint16_t positionCapacity = 100;
    uint16_t orderCapacity = 200;
    double cash = 0; // opening cash in the account's currency
    std::string marginClass = "STD";
    std::string ae{}; // the account's AE code
    // Orders the account holds from the start, in their numbering order;
    // one that crosses the product's book is filled at once.
    std::vector<SimSeedOrder> orders{};
};

struct SimProduct {
    std::string code;
    std::string name;
    std::string instrument;
    std::string market;
    int decimals = 0;
    int32_t lastPrice = 0; // the matching engine's opening price and the price walk's start; 0: none
    // What the price servers describe and walk.
    int type = 1; // tag 144: 1 future, 2 option, 4 stock, 6 warrant ...
    int32_t lot = 1;
    int32_t contractSize = 0; // tag 142; 0: not sent
    std::string currency;     // tag 12; empty: not sent
    int32_t tick = 0;         // 0: the terminal's default
    int32_t expiry = 0;
    int32_t strike = 0;
    char callPut = 0; // 'C' or 'P'
    std::string underlying;
    std::string tickTable;  // tag 735
    bool manual = false;    // its orders wait for a dealer's hand (statuses 11 to 17)
    std::string notice;     // tag 661, the data notice; empty: not sent
    std::string note;       // tag 646, shown (645) on every update when not empty
    int priceMode = -1;     // tag 614: 3 whole names and broker queues, 4 quoted on request; -1: not sent
    int32_t quoteCount = 0; // tag 644 of a product quoted on request: quotes remaining
};

struct SimData {
    std::string systemId = "SIM";
    uint16_t tradePort = 0;
    double serverVersion = 1.0;
    double serverRelease = 8.8;
    int32_t businessDate = 0;                      // yyyymmdd; 0: today's date at each login
    int32_t clockOffset = 0;                       // seconds added to the clock the login reply names
    std::map<int, std::vector<SimHost>> addresses; // by link code (3164)
    std::map<int32_t, std::string> webLinks;       // by web category
    std::map<std::string, SimUser> users;          // by upper-case user id
    std::map<std::string, SimAccount> accounts;    // by upper-case account id
    std::map<std::string, SimProduct> products;    // by code
    SimCtpData ctp;                                // the futures front's part (Simctpdata.h)

    const SimUser* FindUser(const std::string& id) const;
    const SimAccount* FindAccount(const std::string& id) const;
};

// Parses the text of a data file. Returns an empty text on success, else
// "line N: what is wrong" for the first fault; `out` is then unspecified.
std::string ParseSimData(const std::string& text, SimData& out);

// Reads and parses a data file; the error text names the file.
std::string LoadSimData(const std::string& path, SimData& out);

// "host:port" -> SimHost; false when the port is missing or outside 1-65535.
bool ParseSimHost(const std::string& text, SimHost& out);

} // namespace qm::sim
