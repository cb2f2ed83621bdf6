/*
 * Serves prices to the clients of a text-line port, each client having its own record of bits
 * indexed by the product's position in the store. Request lines set or clear bits, MarkStep turns
 * the store's changes into pending bits, and SendStep sends what is pending and not waiting for an
 * acknowledgement. Once sent, a product is held until the client acknowledges it, so a slow client
 * gets the newest values and not a queue of old ones. Codes the store does not know yet wait in a
 * list by name until the store reports the product as changed. MarkStep has to run before SendStep
 * for a change to go out in the same turn.
 */
#include "api/Traderapiprc.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "api/Apirecv.h"
#include "core/Commonio.h"

namespace {

// 4102 and 4202 travel both ways: sent out they carry a price, and coming in they acknowledge one.
enum : int32_t {
    kPrcMsgFullPrice = 4102,
    kPrcMsgSnapshot = 4106,
    kPrcMsgSubscribe = 4107,
    kPrcMsgRelease = 4108,
    kPrcMsgShortPrice = 4202,
};
constexpr int32_t kPrcResultOk = 0;
constexpr int32_t kPrcResultRefused = -1;
constexpr int kPrcCodeField = 16;
constexpr int32_t kPrcLevels = 5;

// The key of a code in a client's lists: its 16 characters, upper case.
std::string CodeKey(const char* code)
{
    std::string key;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be in a plain char. The limit lets a full code of 16 characters do
    // without a terminator.
    for (int i = 0; i < kPrcCodeField && code[i] != 0; ++i)
        key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(code[i]))));
    return key;
}

// The kind is 0 in price lines and 3 in replies, as in "4107,3,0" for an accepted subscription.
void StartPriceMessage(TTextAPIMsg& msg, int32_t id, int32_t kind)
{
    msg.Clear();
    msg.AddInt(id);
    msg.AddInt(kind);
}

// Price and quantity of the first five entries of two depth arrays.
void AddLevels(TTextAPIMsg& msg, const int32_t* prices, const int32_t* quantities, int8_t decimals)
{
    // Price and quantity alternate, giving ten fields a call; the full price line calls this three
    // times for thirty fields.
    for (int32_t level = 0; level < kPrcLevels; ++level) {
        msg.AddPrice(prices[level], decimals);
        msg.AddInt(quantities[level]);
    }
}

} // namespace

// Counts the set bits below the given position. For 20 positions it takes two whole bytes and then
// the low four bits of the third, with the mask (1 << 4) - 1 = 15. When the number divides by 8,
// no further byte is read.
int32_t TAPIPrcBitSet::Count(int32_t positions) const
{
    positions = std::clamp(positions, 0, kApiPricePositions);
    int32_t count = 0;
    const int32_t whole = positions / 8;
    for (int32_t b = 0; b < whole; ++b)
        count += std::popcount(bits[b]);
    if (const int32_t rest = positions % 8; rest != 0)
        count += std::popcount(static_cast<uint8_t>(bits[whole] & ((1u << rest) - 1)));
    return count;
}

// A code already listed gives true even when the list is full, and its first entry stays, with the
// form asked for then. False means only that there is no room for a new code.
bool TAPIRequestingProductList::Add(const char* code, bool shortForm)
{
    const std::string key = CodeKey(code);
    if (entries_.count(key) != 0)
        return true;
    if (entries_.size() >= static_cast<size_t>(kApiRequestingCapacity))
        return false;
    TAPIPrcReqData entry{};
    std::strncpy(entry.productCode, code, sizeof entry.productCode);
    entry.shortForm = shortForm ? 1 : 0;
    entries_.emplace(key, entry);
    return true;
}

// The entry may be null when the caller just wants the code gone, as Release does. It is copied
// out before the erase, which destroys it.
bool TAPIRequestingProductList::Take(const char* code, TAPIPrcReqData* entry)
{
    auto found = entries_.find(CodeKey(code));
    if (found == entries_.end())
        return false;
    if (entry != nullptr)
        *entry = found->second;
    entries_.erase(found);
    return true;
}

bool TAPIRequestingProductList::Contains(const char* code) const
{
    return entries_.count(CodeKey(code)) != 0;
}

// Returns the keys, so the codes are in upper case whatever the client typed.
std::vector<std::string> TAPIRequestingProductList::Codes() const
{
    std::vector<std::string> codes;
    for (const auto& [key, entry] : entries_)
        codes.push_back(key);
    return codes;
}

void WriteShortPrice(TTextAPIMsg& msg, const TProduct& p)
{
    const auto decimals = static_cast<int8_t>(p.Decimals);
    StartPriceMessage(msg, kPrcMsgShortPrice, 0);
    msg.AddText(p.ProductCode, kPrcCodeField);
    msg.AddPrice(p.TradePrice[0], decimals);
    msg.AddPrice(p.PrevClose, decimals);
    msg.EndLine();
}

// Clients read the line by field position, so the order of these calls is the format; a field
// added or dropped shifts the meaning of those after it.
void WriteFullPrice(TTextAPIMsg& msg, const TProduct& p)
{
    const auto decimals = static_cast<int8_t>(p.Decimals);
    StartPriceMessage(msg, kPrcMsgFullPrice, 0);
    msg.AddText(p.ProductCode, kPrcCodeField);
    msg.AddText(p.ProductName, sizeof p.ProductName);
    msg.AddInt(p.ProductType);
    msg.AddInt(static_cast<int32_t>(p.ContractSize));
    msg.AddInt(p.ExpiryTime);
    msg.AddText(p.InstrumentCode, kPrcCodeField);
    // The empty field holds its place, so that the strike price and what follows stay in their
    // columns.
    msg.AddField("");
    msg.AddPrice(p.StrikePrice, decimals);
    msg.AddChar(p.CallPut);
    msg.AddText(p.UnderlyingCode, kPrcCodeField);
    AddLevels(msg, p.BidPrice, p.BidQty, decimals);
    AddLevels(msg, p.AskPrice, p.AskQty, decimals);
    AddLevels(msg, p.TradePrice, p.TradeQty, decimals);
    msg.AddInt(p.OpenInterest);
    msg.AddInt64(p.Turnover);
    msg.AddInt64(p.Volume);
    msg.AddPrice(p.TradePrice[0], decimals);
    msg.AddPrice(p.TradePrice[0], decimals);
    msg.AddPrice(p.EqPrice, decimals);
    msg.AddPrice(p.OpenPrice, decimals);
    msg.AddPrice(p.HighPrice, decimals);
    msg.AddPrice(p.LowPrice, decimals);
    msg.AddPrice(p.PrevClose, decimals);
    msg.AddInt(p.Stat135);
    // Written as a signed byte: 0xFF goes out as -1.
    msg.AddInt(static_cast<int8_t>(p.Flag147));
    msg.AddInt(p.SessionCode);
    msg.EndLine();
}

// The client limit is raised to at least 1 before the cast, since a negative number would turn
// into a huge unsigned one.
TTraderAPIPrcSvr::TTraderAPIPrcSvr(TApiPriceStore& store, TSend send, TBusy busy, TLog log, int clientMax)
    : store_(store), send_(std::move(send)), busy_(std::move(busy)), log_(std::move(log)),
      clientMax_(static_cast<size_t>(std::max(clientMax, 1)))
{
}

// Clients still connected give their references back here, so the store must outlive the server.
TTraderAPIPrcSvr::~TTraderAPIPrcSvr()
{
    for (const auto& user : users_)
        ReleaseReferences(*user);
}

void TTraderAPIPrcSvr::ReleaseReferences(TAPIPrcUserData& user)
{
    // The requesting list's codes are among the references.
    for (const std::string& code : user.references)
        store_.Release(code.c_str());
    user.references.clear();
}

void TTraderAPIPrcSvr::Log(const std::string& line) const
{
    if (log_)
        log_(line);
}

// Returns null for an unknown socket. Each record has its own allocation, so the pointer stays
// valid while other clients come and go, until this client is erased.
TAPIPrcUserData* TTraderAPIPrcSvr::User(int sock)
{
    for (auto& user : users_)
        if (user->client == static_cast<uint32_t>(sock))
            return user.get();
    return nullptr;
}

const TAPIPrcUserData* TTraderAPIPrcSvr::FindUser(int sock) const
{
    for (const auto& user : users_)
        if (user->client == static_cast<uint32_t>(sock))
            return user.get();
    return nullptr;
}

bool TTraderAPIPrcSvr::OnAccepted(int sock, uint32_t peerAddress)
{
    const std::string peer = ApiPeerText(peerAddress);
    if (localOnly_ && !IsLocalApiPeer(peerAddress)) {
        Log("Price Link refused from " + peer + ": Local Only is on!");
        return false;
    }
    // A full server or a socket already on record is refused without a log line.
    if (users_.size() >= clientMax_ || User(sock) != nullptr)
        return false;
    Log("Price Link Connected from " + peer + "!");
    auto user = std::make_unique<TAPIPrcUserData>();
    user->client = static_cast<uint32_t>(sock);
    user->active = 1;
    // The list must exist from the start: Subscribe, Release and MarkStep use it without a null
    // test.
    user->requesting = std::make_unique<TAPIRequestingProductList>();
    users_.push_back(std::move(user));
    return true;
}

void TTraderAPIPrcSvr::OnClosed(int sock)
{
    auto found = std::find_if(users_.begin(), users_.end(), [sock](const auto& user) {
        return user->client == static_cast<uint32_t>(sock);
    });
    if (found == users_.end())
        return;
    Log("Price Link Disconnected!");
    // The references go back before the erase, because the record holds the only list of what this
    // client took.
    ReleaseReferences(**found);
    users_.erase(found);
    // With three clients and nextUser_ at 2, removing one leaves indexes 0 and 1, so the turn
    // returns to 0.
    if (nextUser_ >= users_.size())
        nextUser_ = 0;
}

int32_t TTraderAPIPrcSvr::OnReceived(int sock, const char* bytes, int32_t length)
{
    return ReceiveApiLines(bytes, length,
                           [&](int32_t id, TTextAPIMsg& line) { return HandleLine(sock, id, line); });
}

int TTraderAPIPrcSvr::HandleLine(int sock, int32_t id, TTextAPIMsg& line)
{
    const bool known = id == kPrcMsgSnapshot || id == kPrcMsgSubscribe || id == kPrcMsgRelease ||
                       id == kPrcMsgFullPrice || id == kPrcMsgShortPrice;
    if (!known)
        return 0;
    // One byte more than the field and zeroed, so a code of 16 characters is still terminated.
    char code[kPrcCodeField + 1] = {};
    int32_t flag = 0;
    // Fields count from 0: in "4107,0,P7,0" the code is field 2 and the flag follows it. A release
    // needs no flag, so "4108,0,P7" is complete.
    if (line.SeekField(2) != 0 || line.GetText(code, kPrcCodeField) != 0)
        return kApiLineIncomplete;
    if (id != kPrcMsgRelease && line.GetInt(flag) != 0)
        return kApiLineIncomplete;
    // The flag is a byte on the wire.
    const bool shortForm = static_cast<uint8_t>(flag) != 0;
    TAPIPrcUserData* user = User(sock);
    switch (id) {
    case kPrcMsgSnapshot:
        DebugPrint("APIPrc Snap Request (%d): %.*s", sock, kPrcCodeField, code);
        Reply(sock, id, Snapshot(user, code, shortForm));
        break;
    case kPrcMsgSubscribe:
        DebugPrint("APIPrc Update Request (%d): %.*s", sock, kPrcCodeField, code);
        Reply(sock, id, Subscribe(user, code, shortForm));
        break;
    case kPrcMsgRelease:
        DebugPrint("APIPrc Update Release (%d): %.*s", sock, kPrcCodeField, code);
        Reply(sock, id, Release(user, code));
        break;
    default:
        // The two price ids end up here as acknowledgements and get no reply.
        Acknowledge(user, code, shortForm);
        break;
    }
    return 0;
}

// The store may hold more products than the bit sets have positions; those beyond have no bits and
// are not sent.
int32_t TTraderAPIPrcSvr::ServedPositions() const
{
    return std::min(store_.ProductCount(), kApiPricePositions);
}

// A client holds at most one store reference per code, however often it asks; "p7" and "P7" share
// a key. This keeps the later release in balance.
void TTraderAPIPrcSvr::TakeReference(TAPIPrcUserData& user, const char* code)
{
    if (user.references.insert(CodeKey(code)).second)
        store_.Subscribe(code);
}

int32_t TTraderAPIPrcSvr::Snapshot(TAPIPrcUserData* user, const char* code, bool shortForm)
{
    if (user == nullptr || user->pending.Count(ServedPositions()) > kApiPriceRequestLimit)
        return kPrcResultRefused;
    const int32_t position = Position(code);
    if (position < 0) {
        // The store learns the product; the snapshot itself is not remembered.
        TakeReference(*user, code);
        return kPrcResultRefused;
    }
    if (position >= kApiPricePositions)
        return kPrcResultOk;
    // Pending without subscribed sends the price once. Clearing awaitingAck lets it go out even if
    // an earlier price of this product was never acknowledged.
    user->pending.Set(position);
    user->awaitingAck.Clear(position);
    user->shortForm.Assign(position, shortForm);
    return kPrcResultOk;
}

int32_t TTraderAPIPrcSvr::Subscribe(TAPIPrcUserData* user, const char* code, bool shortForm)
{
    if (user == nullptr || user->subscribed.Count(ServedPositions()) > kApiPriceRequestLimit)
        return kPrcResultRefused;
    const int32_t position = Position(code);
    // Beyond the requesting list's capacity an unknown product is accepted
    // and forgotten: it takes no reference that nobody would follow.
    if (position >= 0 || user->requesting->Add(code, shortForm))
        TakeReference(*user, code);
    if (position < 0 || position >= kApiPricePositions)
        return kPrcResultOk;
    // Marked at once, so the client gets the present price without waiting for a change. A code
    // unknown to the store is accepted above, and its first price follows when MarkStep finds it.
    user->pending.Set(position);
    user->awaitingAck.Clear(position);
    user->subscribed.Set(position);
    user->shortForm.Assign(position, shortForm);
    return kPrcResultOk;
}

int32_t TTraderAPIPrcSvr::Release(TAPIPrcUserData* user, const char* code)
{
    if (user == nullptr)
        return kPrcResultRefused;
    // Only a reference this client took goes back.
    if (user->references.erase(CodeKey(code)) != 0)
        store_.Release(code);
    (void)user->requesting->Take(code, nullptr);
    const int32_t position = Position(code);
    // The reply is a refusal when the store does not know the code, but the reference and the
    // waiting entry are gone by then.
    if (position < 0)
        return kPrcResultRefused;
    // The pending bit stays, so a price already marked may still go out once after the release.
    if (position < kApiPricePositions)
        user->subscribed.Clear(position);
    return kPrcResultOk;
}

// Frees the product for its next price and takes the form for it from the flag, so a client can
// change form with each acknowledgement.
void TTraderAPIPrcSvr::Acknowledge(TAPIPrcUserData* user, const char* code, bool shortForm)
{
    const int32_t position = Position(code);
    if (user == nullptr || position < 0 || position >= kApiPricePositions)
        return;
    user->awaitingAck.Clear(position);
    user->shortForm.Assign(position, shortForm);
}

void TTraderAPIPrcSvr::Reply(int sock, int32_t id, int32_t result)
{
    // Replies and prices are built in the same buffer_, so each line must be handed to send_
    // before the next one is begun.
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartPriceMessage(msg, id, 3);
    msg.AddInt(result);
    msg.EndLine();
    if (send_ && send_(sock, msg.Text(), msg.TextLength()) < 0)
        Log("Send Price Reply " + std::to_string(id) + " error!");
}

void TTraderAPIPrcSvr::MarkStep()
{
    if (users_.empty() || !store_.AnyChanged())
        return;
    const int32_t positions = ServedPositions();
    for (int32_t i = 0; i < positions; ++i) {
        if (!store_.Changed(i))
            continue;
        for (auto& user : users_) {
            if (user->active == 0)
                continue;
            TAPIPrcReqData entry{};
            const TProduct* product = nullptr;
            // A product the client asked for by code has now appeared in the store: its entry
            // leaves the waiting list and becomes bits at this position, in the form asked for.
            // Testing for an empty list first spares the lookup for clients that wait for nothing.
            if (!user->requesting->Empty() && (product = store_.ProductAt(i)) != nullptr &&
                user->requesting->Take(product->ProductCode, &entry)) {
                user->pending.Set(i);
                user->awaitingAck.Clear(i);
                user->subscribed.Set(i);
                user->shortForm.Assign(i, entry.shortForm != 0);
            }
            // Only pending is set and awaitingAck is left alone. Several changes before an
            // acknowledgement thus merge into one line, which carries the values at the time of
            // sending.
            if (user->subscribed.Test(i))
                user->pending.Set(i);
        }
    }
}

void TTraderAPIPrcSvr::SendStep()
{
    if (users_.empty())
        return;
    // A failed send may close a client and take its record away meanwhile.
    std::vector<int> socks;
    // The first turn rotates so that no client is always served last: with clients A, B, C and
    // nextUser_ at 1 the order is B, C, A, and the next step begins with C.
    for (size_t k = 0; k < users_.size(); ++k)
        socks.push_back(static_cast<int>(users_[(nextUser_ + k) % users_.size()]->client));
    // Moved on before the sending, while the list is known not to be empty. A send that closed the
    // last client would otherwise leave a remainder by zero here.
    nextUser_ = (nextUser_ + 1) % users_.size();
    for (int sock : socks)
        SendPass(sock);
}

void TTraderAPIPrcSvr::SendPass(int sock)
{
    TAPIPrcUserData* record = User(sock);
    const int32_t count = store_.ProductCount();
    if (record == nullptr || record->active == 0 || count <= 0)
        return;
    TAPIPrcUserData& user = *record;
    const int32_t served = std::min(count, kApiPricePositions);
    // The store's count may have shrunk since the last pass, so the saved start is brought back
    // into range.
    const int32_t start = user.nextStart % count;
    int32_t visited = 0;
    while (visited < count) {
        const int32_t i = (start + visited) % count;
        // Eight positions with nothing to send are passed over at once.
        if (i % 8 == 0 && i + 8 <= served && visited + 8 <= count &&
            (user.pending.bits[i >> 3] & ~user.awaitingAck.bits[i >> 3]) == 0) {
            visited += 8;
            continue;
        }
        if (i >= served || !user.pending.Test(i) || user.awaitingAck.Test(i)) {
            ++visited;
            continue;
        }
        // Position i is not counted as visited, so the next pass begins with the product that
        // could not be sent now.
        if (busy_ && busy_(sock))
            break;
        const int32_t sent = SendPrice(user, i);
        // If the send closed this client, its record is freed and the reference user must not be
        // touched again, not even to save nextStart.
        if (User(sock) != record)
            return;
        if (sent < 0)
            break;
        // The bits change only after a successful send; after a failure the product stays pending
        // for a later pass.
        user.awaitingAck.Set(i);
        user.pending.Clear(i);
        ++visited;
    }
    // A pass that began at 47 of 50 and stopped after three positions resumes at (47 + 3) % 50 =
    // 0; a full round comes back to its own start.
    user.nextStart = (start + visited) % count;
}

// Reads the product at the moment of sending. A missing product or sender gives -1, which SendPass
// treats like a failed send.
int32_t TTraderAPIPrcSvr::SendPrice(const TAPIPrcUserData& user, int32_t position)
{
    const TProduct* product = store_.ProductAt(position);
    if (product == nullptr || !send_)
        return -1;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    if (user.shortForm.Test(position))
        WriteShortPrice(msg, *product);
    else
        WriteFullPrice(msg, *product);
    return send_(static_cast<int>(user.client), msg.Text(), msg.TextLength());
}
