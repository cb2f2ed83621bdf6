// TQpcLink: the connection to a price server. The link set makes three, one
// per price slot: the price server (static product data, price updates,
// linked codes, tick tables, subscriptions), the long-price server (full
// order books) and the information server (tickers, server messages, quote
// requests). All three decode every message they receive; the server decides
// which arrive. The login state machine (session/) connects each to a host,
// logs it in (4104) and reacts to its LinkEvent.
//
// Bodies travel in the link's frame encoding, except those of 4115, 4120
// and 4131, which are always read as binary, and those of 4125 and 4126,
// which are always written as binary.
//
// The price links run over TLS as the trade link does (the same broker CA
// and peer-name checks). The login key of the trade login (507) goes out
// only inside TLS, or where the user allowed unencrypted links; a plain link
// logs in without it, and a server that needs the key refuses the login.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/seam/Installation.h"
#include "core/Routetable.h"
#include "links/Pricereq.h"
#include "links/Qpcprice.h"
#include "links/Serverlink.h"

class TMsgData;

enum : uint16_t {
    kMsgProductStatic = 4101,
    kMsgPriceUpdate = 4102,
    kMsgOrderbook = 4103,
    kMsgPriceLogin = 4104,
    kMsgPriceLogout = 4105,
    kMsgPriceSnapshot = 4106,
    kMsgPriceSubscribe = 4107,
    kMsgPriceRelease = 4108,
    kMsgPriceReply4109 = 4109,
    kMsgLongPriceProduct = 4110,
    kMsgTicker = 4111,
    kMsgServerMessage = 4112,
    kMsgOrderbookRelative = 4114,
    kMsgQuoteRequest = 4115,
    kMsgLinkedCodes = 4120,
    kMsgProductStaticSingle = 4121,
    kMsgProductQuery = 4122,
    kMsgListRequest = 4123,
    kMsgProductDataNotice = 4124,
    kMsgInfoFeedSwitch = 4125,
    kMsgInfoFeedSwitch2 = 4126,
    kMsgTickTables = 4131,
};

// The classes of the price links' messages: a push of the server, a reply.
enum : uint8_t { kQpcClassPush = 0, kQpcClassReply = 3 };

class TQpcLink;
// A handler of a received message; `id` tells apart the messages one
// handler takes.
using TQpcHandler = void (*)(TQpcLink& link, uint16_t id, const uint8_t* body, uint16_t length);
using TQpcRoute = qm::TRoute<TQpcHandler>;
// Adds a folder's routes, for every price link (see TRouteTable::Add: a
// message routed twice throws), until `program` goes; the routes must
// outlive it. A new message is one handler and one row in its folder's table.
void AddQpcRoutes(qm::Installation& program, std::span<const TQpcRoute> routes);

// The price link login (4104).
struct TPriceLoginRequest {
    const char* systemId;
    const char* userId;
    int16_t appId;
    double version;
    double release;
    double build;
    int8_t language;
    const uint32_t* rights;
    int rightsCount;
    const char* serverText; // tag 556 of the trade login reply
    bool scramble;          // send 703/702 scrambled instead of 30/523
    // Fills the trade login's key (clear, NUL-terminated); the link wipes
    // the buffer once the body is written.
    std::function<void(char* key, int size)> readLoginKey;
};

class TQpcLink : public TServerLink, public TPriceLinkPort {
  public:
    TQpcLink();

    // The last login went without the key (a plain link, not allowed to carry it).
    bool LoginKeyWithheld() const { return loginKeyWithheld_; }
    TQpcServerGen ServerGen() const { return {ServerVersion, ServerRelease}; }

    [[nodiscard]] int32_t SendLogin(const TPriceLoginRequest& request);
    [[nodiscard]] int32_t SendLogout();
    [[nodiscard]] int32_t SendSnapshotReq(const char* code, int32_t kind, int32_t feed);
    [[nodiscard]] int32_t SendSubscribe(const char* code, int32_t kind, int32_t feed);
    [[nodiscard]] int32_t SendRelease(const char* code, int32_t kind, int32_t feed);
    [[nodiscard]] int32_t SendListRequest(const char* code, int32_t kind, int32_t feed) override;
    [[nodiscard]] int32_t SendProductQuery(const char* text, int8_t mode, int8_t language);
    [[nodiscard]] int32_t SendInfoFeedSwitch(uint8_t value);
    [[nodiscard]] int32_t SendInfoFeedSwitch2(uint8_t value);

    // Routes a received message to its handler; messages without a route are dropped.
    void OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length) override;
    // The routes of the messages the link handles itself, in class and id order.
    static std::span<const TQpcRoute> OwnRoutes();

    // TPriceLinkPort: how the subscription stores send.
    bool IsConnected() const override { return KvtSockCli::IsConnected(); }
    bool ListsTradeClasses() const override { return ServerGen().UsesTradeClasses(); }
    int SendPriceRequest(const char* code, int32_t kind, int32_t feed) override;
    int SendPriceRelease(const char* code, int32_t kind, int32_t feed) override;
    int SendSnapshotRequest(const char* code, int32_t kind, int32_t feed) override;

    double ServerVersion = 0;
    double ServerRelease = 0;
    // The server answers product queries (4122).
    uint8_t ProductQueryFlag = 1;

  private:
    bool loginKeyWithheld_ = false;

    [[nodiscard]] int32_t SendPriceReq(uint16_t id, const char* code, int32_t kind, int32_t feed);
    [[nodiscard]] int32_t SendBody(uint16_t id, const TMsgData& body);

    void OnLoginReply(const uint8_t* body, uint16_t length);
    void OnRequestReply(uint16_t id, const uint8_t* body, uint16_t length);
    void OnProductDataNotice();
    void OnTicker(const uint8_t* body, uint16_t length);
    void OnServerMessage(const uint8_t* body, uint16_t length);
    void OnQuoteRequest(const uint8_t* body, uint16_t length);
    void OnLinkedCodes(const uint8_t* body, uint16_t length);
    void OnTickTables(const uint8_t* body, uint16_t length);
    void OnProductQueryReply(const uint8_t* body, uint16_t length);
};
