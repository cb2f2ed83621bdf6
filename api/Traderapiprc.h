// The price port of the Trader API: a local client asks for a one-off
// snapshot of a product or subscribes to its updates, and every price message
// of a product waits for the client's acknowledgement before the next one of
// that product goes out. The port keeps four bit sets per client, one bit per
// position of the price store; positions from 50,000 on are never served.
//
// Price references balance: a client holds at most one reference per code
// in the price store, gives it back with its release, and gives back all of
// them when it goes; a release of a code the client never took gives back
// nothing, so another window's reference stays.
//
// The socket stays outside: the owner passes the connection events and the
// received bytes in and hands a send and a send-busy function over.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/Textapimsg.h"
#include "links/Pricedata.h"

// The price store as the price port reads it: products at fixed positions
// with their changed flags (viewer 0), and the references of the store's
// price subscriptions (the price link's kind).
class TApiPriceStore {
  public:
    virtual ~TApiPriceStore() = default;
    virtual int32_t ProductCount() const = 0;
    // The position of the code; -1 when the store does not hold it.
    virtual int32_t PositionOf(const char* code) const = 0;
    virtual const TProduct* ProductAt(int32_t position) const = 0;
    // Some product changed since the flags were last cleared.
    virtual bool AnyChanged() const = 0;
    virtual bool Changed(int32_t position) const = 0;
    virtual void Subscribe(const char* code) = 0;
    virtual void Release(const char* code) = 0;
};

// Positions a client may be served.
constexpr int32_t kApiPricePositions = 50000;
// Pending (snapshot) or subscribed products over this many refuse a request.
constexpr int32_t kApiPriceRequestLimit = 200;
constexpr int32_t kApiRequestingCapacity = 10000;

// One bit per price store position.
struct TAPIPrcBitSet {
    uint8_t bits[kApiPricePositions / 8];

    bool Test(int32_t i) const { return ((bits[i >> 3] >> (i & 7)) & 1) != 0; }
    void Set(int32_t i) { bits[i >> 3] = static_cast<uint8_t>(bits[i >> 3] | 1u << (i & 7)); }
    void Clear(int32_t i) { bits[i >> 3] = static_cast<uint8_t>(bits[i >> 3] & ~(1u << (i & 7))); }
    void Assign(int32_t i, bool on) { on ? Set(i) : Clear(i); }
    // Bits set among the first `positions`.
    int32_t Count(int32_t positions) const;
};
static_assert(sizeof(TAPIPrcBitSet) == 6250);

// A product subscribed before the price store knew it.
struct TAPIPrcReqData {
    char productCode[16];
    uint8_t shortForm;
};
static_assert(sizeof(TAPIPrcReqData) == 17);

// Keyed by the code without regard to case; at most kApiRequestingCapacity.
class TAPIRequestingProductList {
  public:
    // False when full; an entry already there stays as it is.
    bool Add(const char* code, bool shortForm);
    // Takes the entry out; false when there is none.
    bool Take(const char* code, TAPIPrcReqData* entry);
    bool Contains(const char* code) const;
    bool Empty() const { return entries_.empty(); }
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    std::vector<std::string> Codes() const;

  private:
    std::map<std::string, TAPIPrcReqData> entries_;
};

// One connected client of the price port.
struct TAPIPrcUserData {
    uint32_t client = 0;
    int32_t nextStart = 0;
    TAPIPrcBitSet pending{};
    TAPIPrcBitSet subscribed{};
    TAPIPrcBitSet awaitingAck{};
    TAPIPrcBitSet shortForm{};
    uint8_t active = 0;
    std::unique_ptr<TAPIRequestingProductList> requesting;
    // The codes this client holds one price-store reference for (upper case).
    std::set<std::string> references;
};

class TTraderAPIPrcSvr {
  public:
    using TSend = std::function<int32_t(int sock, const char* bytes, int32_t length)>;
    using TBusy = std::function<bool(int sock)>;
    using TLog = std::function<void(const std::string& line)>;

    // `clientMax`: the socket server's client maximum.
    TTraderAPIPrcSvr(TApiPriceStore& store, TSend send, TBusy busy, TLog log, int clientMax = 1);
    ~TTraderAPIPrcSvr();
    TTraderAPIPrcSvr(const TTraderAPIPrcSvr&) = delete;
    TTraderAPIPrcSvr& operator=(const TTraderAPIPrcSvr&) = delete;

    // On unless the user turns it off: a peer not on this machine is refused
    // (false: the owner closes it).
    void SetLocalOnly(bool on) { localOnly_ = on; }
    bool OnAccepted(int sock, uint32_t peerAddress);
    // Gives back every price reference the client took.
    void OnClosed(int sock);
    // Bytes received from `sock`; the number consumed.
    int32_t OnReceived(int sock, const char* bytes, int32_t length);

    // The data-change poll's steps: changed products become pending for the
    // clients that follow them, then pending products go out.
    void MarkStep();
    void SendStep();

    int32_t ClientCount() const { return static_cast<int32_t>(users_.size()); }
    // The record of a client; null when it has none.
    const TAPIPrcUserData* FindUser(int sock) const;

  private:
    TAPIPrcUserData* User(int sock);
    int HandleLine(int sock, int32_t id, TTextAPIMsg& line);
    int32_t Snapshot(TAPIPrcUserData* user, const char* code, bool shortForm);
    int32_t Subscribe(TAPIPrcUserData* user, const char* code, bool shortForm);
    int32_t Release(TAPIPrcUserData* user, const char* code);
    void Acknowledge(TAPIPrcUserData* user, const char* code, bool shortForm);
    void TakeReference(TAPIPrcUserData& user, const char* code);
    void ReleaseReferences(TAPIPrcUserData& user);
    void Reply(int sock, int32_t id, int32_t result);
    void SendPass(int sock);
    int32_t SendPrice(const TAPIPrcUserData& user, int32_t position);
    // The position of a code, or -1 (not in the store).
    int32_t Position(const char* code) const { return store_.PositionOf(code); }
    int32_t ServedPositions() const;
    void Log(const std::string& line) const;

    TApiPriceStore& store_;
    TSend send_;
    TBusy busy_;
    TLog log_;
    const size_t clientMax_;
    bool localOnly_ = true;
    std::vector<std::unique_ptr<TAPIPrcUserData>> users_;
    size_t nextUser_ = 0;
    char buffer_[TTextAPIMsg::kWriteBufferSize] = {};
};

// The price messages: the full form 4102 and the short form 4202.
void WriteFullPrice(TTextAPIMsg& msg, const TProduct& product);
void WriteShortPrice(TTextAPIMsg& msg, const TProduct& product);
