/*
 * Plays the broker's side of the price links: SimPriceLogic turns requests and market movement
 * into frames, and SimPriceServer carries those frames over sockets. A message from the socket
 * server goes to OnMessage, which fills a list of replies and records what it received; Poll then
 * advances the market and has Stream collect what changed for each subscription. Sessions, keyed
 * by connection, hold the user and the subscriptions, and they tie the two paths together. A
 * connection must log in before its other requests are answered. Everything going out passes
 * through Send, which may hold it back for a set delay.
 */
#include "sim/Pricesim.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "core/Clock.h"
#include "core/Kvtsocksvr.h"
#include "core/Msgdata.h"
#include "core/Proofconst.h"
#include "core/Wiretags.h"
#include "sim/Simserver.h"

namespace qm::sim {

namespace {

constexpr int kMaxPriceClients = 16;
constexpr size_t kLevels = 5; // the levels a price update shows
// The long price list stops after this many products.
constexpr size_t kLongPriceOffer = 10;
constexpr uint8_t kTickerTypeNormal = 1;
// Price modes (tag 614): a product with broker queues, one quoted on request.
constexpr int kSimBrokerQueues = 3;
constexpr int kSimQuotedOnRequest = 4;

// A broker queue that turns with each update: two brokers at the best
// price, then three a spread away, then two at two spreads. A marker -n
// stands before the brokers queued n spreads away from the best price.
// The brokers queue: most of them named by the web service's broker list,
// two without a name.
constexpr int16_t kSimQueueBrokers[] = {12, 13, 20, 21, 2468, 22, 1357};

// Reads the broker list as a ring starting at turn. Turn 0 gives 12, 13, -1, 20, 21, 2468, -2, 22,
// 1357; turn 3 gives 21, 2468, -1, 22, 1357, 12, -2, 13, 20.
std::vector<int16_t> SimBrokerQueue(int32_t turn)
{
    const auto broker = [turn](int32_t i) {
        return kSimQueueBrokers[static_cast<size_t>(turn + i) % std::size(kSimQueueBrokers)];
    };
    return {broker(0), broker(1), -1, broker(2), broker(3), broker(4), -2, broker(5), broker(6)};
}
// The class a request must arrive with. Replies go out as class 3 and pushes as class 0.
constexpr uint8_t kRequestClass = 0;
constexpr uint16_t kLogin = 4104;
constexpr uint16_t kLogout = 4105;
constexpr uint16_t kSnapshot = 4106;
constexpr uint16_t kSubscribe = 4107;
constexpr uint16_t kRelease = 4108;
constexpr uint16_t kProductQuery = 4122;
constexpr uint16_t kListRequest = 4123;
constexpr uint16_t kFeedSwitch = 4125;
constexpr uint16_t kFeedSwitch2 = 4126;

// Reads a text field of at most size bytes, up to its first zero byte. A field that can't be read
// gives "", so callers can't tell it from an empty one.
std::string FieldText(const TMsgData& body, uint16_t tag, uint32_t size)
{
    // The extra zero byte keeps the text terminated even when the field fills all of size.
    std::vector<char> text(size + 1, '\0');
    if (body.GetBytes(tag, text.data(), size) != 0)
        return {};
    return std::string(text.data(), strnlen(text.data(), size));
}

// The bytes of a field as they came, in either encoding.
const uint8_t* RawField(const TMsgData& body, uint16_t tag, uint32_t* length)
{
    // Binary bodies can be searched by tag directly; a text body is walked field by field below
    // until the tag turns up or parsing ends.
    if (body.Encoding() == TMsgData::kBinary)
        return body.FindField(tag, length);
    const uint8_t* at = body.Buffer();
    uint32_t remaining = body.Size();
    uint16_t fieldTag = 0;
    while (const uint8_t* data = body.ParseTextField(at, &remaining, &fieldTag, length)) {
        if (fieldTag == tag)
            return data;
        // Position and remaining length both move past the field's data, so that the next parse
        // starts at the following field and stays inside the body.
        at = data + *length;
        remaining -= *length;
    }
    return nullptr;
}

// The price server's side of the login field scrambler.
std::string Unscramble(const TMsgData& body, uint16_t tag)
{
    uint32_t length = 0;
    const uint8_t* bytes = RawField(body, tag, &length);
    // A missing or overlong field yields "", which the login then treats as a user name it doesn't
    // have.
    if (!bytes || length > 16)
        return {};
    const uint8_t seed = GetProofConstants().price_login_seed;
    uint8_t key = seed;
    std::string text;
    for (uint32_t i = 0; i < length; ++i) {
        const auto c = static_cast<char>(bytes[i] ^ key);
        // The next key comes from the scrambled byte, not the decoded one: byte 0 is decoded with
        // seed, byte 1 with bytes[0] ^ seed, byte 2 with bytes[1] ^ (seed + 1). The cast lets seed
        // + i wrap at 256.
        key = static_cast<uint8_t>(bytes[i] ^ static_cast<uint8_t>(seed + i));
        // A zero after decoding ends the name; whatever follows is padding to this reader.
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// The reply to a price request (4106 to 4108: 516, 517, 530, 32, 42, 587)
// or a list request (4123: 516, 517, 530, 32 only).
std::vector<uint8_t> Reply(uint8_t encoding, int32_t code, const std::string& product, uint8_t kind,
                           uint8_t feed, const std::string& text, bool namesProduct = true)
{
    std::vector<uint8_t> buffer(512);
    TMsgData body(encoding, buffer.data(), static_cast<uint32_t>(buffer.size()));
    // The first field that doesn't fit ends the chain and throws, so a half-written reply is not
    // sent. The product is written a second time under ReplyProduct unless namesProduct is false,
    // and an empty text is left out altogether.
    if (body.PutField(tag::PriceProduct, product.data(), static_cast<uint32_t>(product.size())) != 0 ||
        body.PutUInt8(tag::PriceRequestKind, kind) != 0 || body.PutUInt8(tag::Feed, feed) != 0 ||
        body.PutInt32(tag::ReturnCode, code) != 0 ||
        (namesProduct &&
         body.PutField(tag::ReplyProduct, product.data(), static_cast<uint32_t>(product.size())) != 0) ||
        (!text.empty() &&
         body.PutField(tag::ResultText, text.data(), static_cast<uint32_t>(text.size())) != 0))
        throw std::length_error("sim price reply overflow");
    buffer.resize(body.WritePos());
    return buffer;
}

} // namespace

// Copies the options but keeps references to the data and the market, so both must outlive this
// object.
SimPriceLogic::SimPriceLogic(const SimData& data, const SimPriceOptions& options, SimMarket& market)
    : data_(data), options_(options), market_(market)
{
}

// Gives back the market watches the connection held and forgets its session. An unknown connection
// is ignored, so it does no harm that a logout calls this first and the closing socket calls it
// again.
void SimPriceLogic::OnClosed(int connection)
{
    const auto session = sessions_.find(connection);
    if (session == sessions_.end())
        return;
    // Each subscription added one watch, so each takes one away; otherwise the market would go on
    // counting watchers that are gone.
    for (const Subscription& subscription : session->second.subscribed)
        market_.Watch(subscription.code, -1);
    sessions_.erase(session);
}

uint8_t SimPriceLogic::Encoding() const
{
    return options_.textFrames ? uint8_t{TMsgData::kText} : uint8_t{TMsgData::kBinary};
}

const SimProduct* SimPriceLogic::Find(const std::string& code) const
{
    auto it = data_.products.find(code);
    return it == data_.products.end() ? nullptr : &it->second;
}

std::string SimPriceLogic::LoggedInUser(int connection) const
{
    auto it = sessions_.find(connection);
    return it == sessions_.end() ? std::string() : it->second.user;
}

bool SimPriceLogic::HasSubscriptions() const
{
    for (const auto& [connection, session] : sessions_)
        if (!session.subscribed.empty())
            return true;
    return false;
}

std::vector<const SimProduct*> SimPriceLogic::LongPriceProducts() const
{
    std::vector<const SimProduct*> offered;
    for (const auto& [code, product] : data_.products)
        if (product.type == 1 && offered.size() < kLongPriceOffer)
            offered.push_back(&product);
    return offered;
}

void SimPriceLogic::OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* bytes,
                              uint32_t length, std::vector<SimFrame>& out)
{
    // The record is filled in along the way and stored at the end, refused or not, because the
    // server reads the last entry of Received() right after this call to log a refusal.
    SimReceived record{connection, id, msgClass, {bytes, bytes + length}, {}};
    // The feed switches are binary whatever the framing.
    const uint8_t encoding =
        (id == kFeedSwitch || id == kFeedSwitch2) ? uint8_t{TMsgData::kBinary} : Encoding();
    const TMsgData body(encoding, static_cast<const void*>(bytes), length);
    auto session = sessions_.find(connection);
    // The order of these tests matters: the class is checked first, then login is let through
    // without a session, and what follows may rely on one.
    if (msgClass != kRequestClass) {
        record.refusal = "not a request";
    } else if (id == kLogin) {
        OnLogin(connection, body, record, out);
    } else if (session == sessions_.end()) {
        record.refusal = "not logged in";
    } else if (id == kLogout) {
        // The reply is queued before the session is erased; the session iterator must not be used
        // after OnClosed.
        out.push_back({kLogout, 3, Reply(Encoding(), 0, "", 0, 0, "")});
        OnClosed(connection);
    } else if (id == kSnapshot || id == kSubscribe || id == kRelease) {
        OnPriceRequest(session->second, id, body, out);
    } else if (id == kListRequest) {
        OnListRequest(body, out);
    } else if (id == kProductQuery) {
        OnProductQuery(body, out);
    } else if (id != kFeedSwitch && id != kFeedSwitch2) { // the switches have no answer
        record.refusal = "unknown message";
    }
    received_.push_back(std::move(record));
}

void SimPriceLogic::OnLogin(int connection, const TMsgData& body, SimReceived& record,
                            std::vector<SimFrame>& out)
{
    // The plain user field is tried first, and the scrambled one is read only when that gives
    // nothing.
    std::string user = FieldText(body, 30, 16);
    if (user.empty())
        user = Unscramble(body, 703);
    const SimUser* known = data_.FindUser(user);
    const std::string key = FieldText(body, 507, 200);
    int32_t code = 0;
    if (!known) {
        code = kSimBadUser;
        record.refusal = "unknown user";
    } else if (key.empty() ? !options_.acceptKeyless : key != "KEY-" + known->id) {
        // The key the trade server handed out with this user's login.
        code = kSimBadLoginKey;
        record.refusal = "wrong login key";
    }
    // The reply is built for a refused login as well and carries the reason in its return code; no
    // session is made then.
    std::vector<uint8_t> buffer(256);
    TMsgData reply(Encoding(), buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (reply.PutDouble(tag::Version, options_.version) != 0 ||
        reply.PutDouble(tag::Release, options_.release) != 0 || reply.PutUInt32(tag::RightsWord, 2) != 0 ||
        reply.PutInt32(tag::ReturnCode, code) != 0)
        throw std::length_error("sim login reply overflow");
    buffer.resize(reply.WritePos());
    out.push_back({kLogin, 3, std::move(buffer)});
    if (code != 0)
        return;
    // A second login on the same connection changes the user and keeps the subscriptions already
    // there.
    sessions_[connection].user = known->id;
    if (options_.role != SimPriceRole::Price)
        return;
    size_t index = 0;
    for (const auto& [productCode, product] : data_.products) {
        // The flags mark the ends of the burst: of three products the first has first set and the
        // third last, while a single product has both.
        const bool first = index == 0;
        const bool last = ++index == data_.products.size();
        out.push_back(Push(4101, EncodeStatic(product, first, last, true, Encoding())));
    }
}

// Does nothing for an unknown code or on a server of another role.
void SimPriceLogic::ListProduct(const std::string& code, std::vector<std::pair<int, SimFrame>>& out) const
{
    const SimProduct* product = Find(code);
    if (options_.role != SimPriceRole::Price || !product)
        return;
    // The product's data, then the notice that the product data is complete
    // again, which has the terminal rebuild its product lists: a product of an
    // instrument it did not know gets its place in them only then.
    for (const auto& [connection, session] : sessions_)
        if (!session.user.empty()) {
            // Neither first nor last, as this product comes by itself and not as a burst of the
            // whole list.
            out.emplace_back(connection, Push(4101, EncodeStatic(*product, false, false, true, Encoding())));
            out.emplace_back(connection, Push(4124, {}));
        }
}

void SimPriceLogic::Announce(int16_t type, const std::string& text,
                             std::vector<std::pair<int, SimFrame>>& out) const
{
    if (options_.role != SimPriceRole::Price)
        return;
    // Taken once, so that all connections get the message with the same time.
    const auto now = static_cast<int32_t>(qm::NowSeconds());
    for (const auto& [connection, session] : sessions_)
        if (!session.user.empty())
            out.emplace_back(connection, Push(4112, EncodeServerMessage(now, type, text, Encoding())));
}

// Answers a snapshot, subscribe or release: first the reply, then, except after a release or a
// refusal, the product's present image. The subscription itself only records what Stream compares
// against later.
void SimPriceLogic::OnPriceRequest(Session& session, uint16_t id, const TMsgData& body,
                                   std::vector<SimFrame>& out)
{
    const std::string code = FieldText(body, tag::PriceProduct, 16);
    uint8_t kind = 0;
    uint8_t feed = 0;
    body.GetUInt8(tag::PriceRequestKind, &kind);
    body.GetUInt8(tag::Feed, &feed);
    // Both lookups are needed, because Image and QuotesLeft use their results without a check.
    const bool known = Find(code) != nullptr && market_.Has(code);
    // Only a subscribe is refused; a snapshot of the same product is still answered.
    if (known && id == kSubscribe && code == options_.refusedProduct) {
        out.push_back({id, 3, Reply(Encoding(), -1, code, kind, feed, kSimRefusalText)});
        return;
    }
    out.push_back(
        {id, 3, Reply(Encoding(), known ? 0 : -1, code, kind, feed, known ? "" : "Unknown product")});
    if (!known)
        return;
    auto& subscribed = session.subscribed;
    const auto at = std::find_if(subscribed.begin(), subscribed.end(),
                                 [&](const Subscription& s) { return s.code == code; });
    // The watch is given back only if there was a subscription, which keeps the market's count
    // balanced. A release without one still gets a reply of success.
    if (id == kRelease) {
        if (at != subscribed.end()) {
            subscribed.erase(at);
            market_.Watch(code, -1);
        }
        return;
    }
    // A repeated subscribe adds neither an entry nor a watch, but the image is sent again. The
    // revision and trade count stored here make Stream send only what happens from now on.
    if (id == kSubscribe && at == subscribed.end()) {
        subscribed.push_back({code, market_.Revision(code), market_.TradeCount(code)});
        market_.Watch(code, 1);
    }
    // Counted before Image builds the update, so it already shows the lowered number: with 3
    // quotes the first snapshot shows 2. The count belongs to the product, shared by the
    // connections of this server, and stops at 0.
    if (id == kSnapshot && Find(code)->priceMode == kSimQuotedOnRequest && QuotesLeft(code) > 0)
        ++quotesTaken_[code];
    out.push_back(Image(code));
}

// The code must be a known product, since the result of Find is used unchecked.
int32_t SimPriceLogic::QuotesLeft(const std::string& code) const
{
    const auto taken = quotesTaken_.find(code);
    return Find(code)->quoteCount - (taken == quotesTaken_.end() ? 0 : taken->second);
}

void SimPriceLogic::OnListRequest(const TMsgData& body, std::vector<SimFrame>& out)
{
    const std::string code = FieldText(body, 516, 16);
    uint8_t kind = 0;
    uint8_t feed = 0;
    body.GetUInt8(tag::PriceRequestKind, &kind);
    body.GetUInt8(tag::Feed, &feed);
    out.push_back({kListRequest, 3, Reply(Encoding(), 0, code, kind, feed, "", false)});
    // The long price server ignores the requested code and sends its whole offer, with the first
    // and last products marked.
    if (options_.role == SimPriceRole::LongPrice) {
        const auto offered = LongPriceProducts();
        for (size_t i = 0; i < offered.size(); ++i)
            out.push_back(
                Push(4110, EncodeLongPriceProduct(*offered[i], i == 0, i + 1 == offered.size(), Encoding())));
        return;
    }
    for (const auto& [productCode, product] : data_.products)
        if (product.instrument == code) // a class's list never starts a burst
            out.push_back(Push(4121, EncodeStatic(product, false, false, false, Encoding())));
    // Sent even when no product matched, so the requester learns that the list is over.
    out.push_back(Push(4124, {}));
}

namespace {

// The value of KEY="value" in a catalogue query; "" when the key is absent.
std::string SimCatalogueValue(const std::string& query, const std::string& key)
{
    // In MARKET="HK"&INST="ABC" the key INST is found at 12, its value starts at 12 + 6 = 18, and
    // the next quote ends it, giving ABC.
    const std::string marker = key + "=\"";
    size_t at = query.find(marker);
    // A match counts only at the start of the query or after &, so that INST isn't found inside a
    // longer key that ends in the same letters.
    while (at != std::string::npos && at != 0 && query[at - 1] != '&')
        at = query.find(marker, at + 1);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    const size_t end = query.find('"', start);
    // A value without its closing quote is treated as absent.
    return end == std::string::npos ? std::string() : query.substr(start, end - start);
}

std::string SimCatalogueTypeName(int type)
{
    switch (type) {
    case 1:
        return "Future";
    case 2:
    case 5:
        return "Option";
    case 4:
        return "Stock";
    case 6:
        return "Warrant";
    default:
        return "Type " + std::to_string(type);
    }
}

} // namespace

// The catalogue one level below the query's path: markets, the market's
// instruments, the instrument's product types, then the products of a type.
void SimPriceLogic::OnProductQuery(const TMsgData& body, std::vector<SimFrame>& out)
{
    const std::string query = FieldText(body, 88, 5000);
    const std::string market = SimCatalogueValue(query, "MARKET");
    const std::string instrument = SimCatalogueValue(query, "INST");
    const std::string type = SimCatalogueValue(query, "TYPE");
    // The first part missing from the path decides the level: with MARKET given and INST absent,
    // the answer lists that market's instruments under INST.
    const char* key = market.empty()       ? "MARKET"
                      : instrument.empty() ? "INST"
                      : type.empty()       ? "TYPE"
                                           : "PRODUCT";
    std::vector<std::pair<std::string, std::string>> records;
    // Many products share a market, instrument or type, so a code already listed is skipped; the
    // first occurrence sets its place.
    const auto add = [&records](const std::string& code, const std::string& name) {
        if (std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == code; }) ==
            records.end())
            records.emplace_back(code, name);
    };
    // Each product must match the path's given parts before it adds its value at the level asked
    // for. A path that matches nothing leaves records empty, and the result is then the key and =
    // alone.
    for (const auto& [code, product] : data_.products) {
        if (market.empty())
            add(product.market, product.market);
        else if (product.market != market)
            continue;
        else if (instrument.empty())
            add(product.instrument, product.instrument);
        else if (product.instrument != instrument)
            continue;
        else if (type.empty())
            add(std::to_string(product.type), SimCatalogueTypeName(product.type));
        else if (std::to_string(product.type) == type)
            add(code, product.name);
    }
    std::string result = std::string(key) + "=";
    for (const auto& [code, name] : records)
        result += "\"" + code + "\",\"" + name + "\";";
    std::vector<uint8_t> buffer(6000);
    TMsgData reply(Encoding(), buffer.data(), static_cast<uint32_t>(buffer.size()));
    // The text is limited to 5000 bytes, which leaves room in the 6000-byte buffer for the two
    // small fields after it.
    if (reply.PutField(tag::MessageText, result.data(),
                       static_cast<uint32_t>(std::min<size_t>(result.size(), 5000))) != 0 ||
        reply.PutUInt8(tag::Language, 0) != 0 || reply.PutInt32(tag::ReturnCode, 0) != 0)
        throw std::length_error("sim query reply overflow");
    buffer.resize(reply.WritePos());
    out.push_back({4122, 3, std::move(buffer)});
}

// The product must be known; its decimals go into the tick along with the price.
SimFrame SimPriceLogic::Tick(const std::string& code, const SimLevel& trade) const
{
    const SimProduct& product = *Find(code);
    return Push(4111, EncodeTick(code, static_cast<int32_t>(qm::NowSeconds()), trade.price, trade.quantity,
                                 static_cast<uint8_t>(product.decimals), kTickerTypeNormal, Encoding()));
}

SimFrame SimPriceLogic::Image(const std::string& code)
{
    // The caller makes sure that the market has the product, as the pointer is used unchecked.
    const SimQuote& quote = *market_.Quote(code);
    switch (options_.role) {
    case SimPriceRole::LongPrice: {
        // The whole book: bids as positive quantities, asks as negative ones.
        std::vector<SimBookEntry> entries;
        // Runs to the deeper side's end, alternating bid and ask from the front of each: with 3
        // bids and 2 asks the third round adds a bid alone.
        for (size_t i = 0; i < quote.bids.size() || i < quote.asks.size(); ++i) {
            if (i < quote.bids.size())
                entries.push_back({quote.bids[i].price, quote.bids[i].quantity, i == 0});
            if (i < quote.asks.size())
                entries.push_back({quote.asks[i].price, -quote.asks[i].quantity, false});
        }
        return Push(4114, EncodeBook(code, entries, true, market_.LastPrice(code), Encoding()));
    }
    case SimPriceRole::Information:
        // The newest trade stands at the front, so there must be at least one.
        return Tick(code, quote.trades.front());
    case SimPriceRole::Price:
        break;
    }
    // A copy, since the changes below are for this update only and the market is shared with other
    // servers.
    SimQuote shown = quote;
    const SimProduct& product = *Find(code);
    shown.showNote = !product.note.empty();
    if (product.priceMode == kSimBrokerQueues) {
        // The queue is built from sequence_ before it goes up, so it turns one place with each
        // update. The ask side starts three brokers further on.
        shown.bidBrokers = SimBrokerQueue(sequence_);
        shown.askBrokers = SimBrokerQueue(sequence_ + 3);
    }
    if (product.priceMode == kSimQuotedOnRequest)
        shown.remaining = QuotesLeft(code);
    // Done while the book still has its full depth; the cut to the shown levels comes after.
    if (market_.InAuction(code))
        ShowAuction(shown);
    // The min keeps resize from growing a shorter side with empty levels: 3 levels stay 3.
    shown.bids.resize(std::min(shown.bids.size(), kLevels));
    shown.asks.resize(std::min(shown.asks.size(), kLevels));
    int32_t& last = lastSequence_[code];
    ++sequence_;
    // One older than what the product was last sent with is dropped.
    shown.sequence =
        options_.countedStamps ? sequence_ : std::max(static_cast<int32_t>(qm::NowSeconds()), last);
    // With last at 1000 the fifth update goes out as 999, and last stays 1000 so the next one is
    // in order again. A product not sent before has last at 0 and is left alone.
    if (options_.outOfOrder && ++updates_ % 5 == 0 && last > 0)
        shown.sequence = last - 1;
    else
        last = shown.sequence;
    if (options_.onPriceUpdate)
        options_.onPriceUpdate(code, shown.sequence);
    // The packed form takes no encoding, so text frames have to use the legacy one.
    if (options_.legacyDepth || options_.textFrames)
        return Push(4102, EncodeLegacyUpdate(shown, Encoding()));
    return Push(4102, EncodePackedUpdate(shown));
}

void SimPriceLogic::NewTicks(Subscription& subscription, int connection,
                             std::vector<std::pair<int, SimFrame>>& out)
{
    const SimQuote& quote = *market_.Quote(subscription.code);
    const int64_t count = market_.TradeCount(subscription.code);
    // With 10 trades sent and 13 printed, fresh is 3 and trades 2, 1, 0 go out. The market holds
    // only its latest trades, so a larger gap is cut to those held.
    const auto fresh = static_cast<size_t>(
        std::min<int64_t>(count - subscription.tradeCount, static_cast<int64_t>(quote.trades.size())));
    // Moved to the full count even when some trades were cut, so those are not sent later.
    subscription.tradeCount = count;
    for (size_t i = fresh; i-- > 0;) // oldest first
        out.emplace_back(connection, Tick(subscription.code, quote.trades[i]));
}

// Compares revisions, so several market steps between two calls become one image showing the
// latest state. On an information server a change without a new trade sends nothing.
void SimPriceLogic::Stream(std::vector<std::pair<int, SimFrame>>& out)
{
    for (auto& [connection, session] : sessions_) {
        for (Subscription& subscription : session.subscribed) {
            const uint64_t revision = market_.Revision(subscription.code);
            if (revision == subscription.revision)
                continue;
            subscription.revision = revision;
            if (options_.role == SimPriceRole::Information)
                NewTicks(subscription, connection, out);
            else
                out.emplace_back(connection, Image(subscription.code));
        }
    }
}

// The members are set up in the order the class declares them: market_ needs ownMarket_, and
// logic_ needs market_. Keep that order when adding members.
SimPriceServer::SimPriceServer(const SimData& data, const SimPriceOptions& options, SimMarket* market)
    : options_(options), ownMarket_(market ? nullptr : std::make_unique<SimMarket>(options.seed)),
      market_(market ? *market : *ownMarket_), logic_(data, options, market_),
      server_(std::make_unique<KvtSockSvr>(kMaxPriceClients))
{
    // A shared market is filled and paced by its owner; only an own one is set up here.
    if (ownMarket_) {
        ownMarket_->AddProducts(data);
        ownMarket_->SetRate(options.updatesPerSecond);
    }
    KvtSockCliEvents& events = server_->ClientEvents();
    events.OnMsgReceived = [this](int sock, uint16_t id, uint8_t msgClass, const uint8_t* body,
                                  uint16_t length) {
        std::vector<SimFrame> replies;
        logic_.OnMessage(sock, id, msgClass, body, length, replies);
        // OnMessage has just stored this message's record, so the last entry is the one to look
        // at.
        if (const std::string& refusal = logic_.Received().back().refusal; !refusal.empty())
            SimLog(Port(), "message " + std::to_string(id) + "/" + std::to_string(msgClass) +
                               " on connection " + std::to_string(sock) + " refused: " + refusal);
        for (const SimFrame& reply : replies)
            Send(sock, reply);
    };
    events.OnClosed = [this](int sock) { logic_.OnClosed(sock); };
    // The session is dropped on an error too, and a close reported afterwards finds nothing left
    // to do.
    events.OnError = [this](int sock, int32_t code) {
        LogSocketError(Port(), sock, code);
        logic_.OnClosed(sock);
    };
    if (options.textFrames)
        server_->SetFrameEncoding(kFrameText);
}

// Defined here, where KvtSockSvr is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
SimPriceServer::~SimPriceServer() = default;

std::string SimPriceServer::Start()
{
    return Restart();
}

std::string SimPriceServer::Start(const SimServerOptions& tls)
{
    // TLS is set up before listening, so that no connection is accepted without it, and a failure
    // leaves the server closed.
    if (std::string error = EnableSimTls(*server_, tls); !error.empty())
        return error;
    return Restart();
}

// Opens the listener on options_.port, both for the first start and after Stop.
std::string SimPriceServer::Restart()
{
    const int32_t result = server_->ListenOn("127.0.0.1", options_.port, 5,
                                             kAcceptNoDelay | kAcceptKeepAlive | kAcceptNonBlocking);
    if (result != 0)
        return "cannot listen on 127.0.0.1:" + std::to_string(options_.port) + " (" + std::to_string(result) +
               ")";
    options_.port = server_->ListenPort(); // a restart comes back on the same port
    return {};
}

// Leaves the port in the options and the market as they are, so Restart can pick up from here.
void SimPriceServer::Stop()
{
    DropConnections();
    (void)server_->CloseListener(); // -1 only when it was not listening
}

// Requests are answered before the market moves, so a reply shows the state before this round's
// step and a new subscription can already get that step from Stream. Held frames that are due go
// out last.
void SimPriceServer::Poll()
{
    server_->Poll();
    const int64_t now = qm::NowMilliseconds();
    market_.Advance(now);
    std::vector<std::pair<int, SimFrame>> pushes;
    logic_.Stream(pushes);
    for (const auto& [sock, frame] : pushes)
        Send(sock, frame);
    held_.Release(now, [this](int sock, uint16_t id, uint8_t msgClass, const std::vector<uint8_t>& body) {
        (void)server_->SendMsgTo(sock, id, msgClass, body.data(), static_cast<int32_t>(body.size()));
    });
}

void SimPriceServer::ListProduct(const std::string& code)
{
    std::vector<std::pair<int, SimFrame>> pushes;
    logic_.ListProduct(code, pushes);
    for (const auto& [sock, frame] : pushes)
        Send(sock, frame);
}

void SimPriceServer::Announce(int16_t type, const std::string& text)
{
    std::vector<std::pair<int, SimFrame>> pushes;
    logic_.Announce(type, text, pushes);
    for (const auto& [sock, frame] : pushes)
        Send(sock, frame);
}

void SimPriceServer::Send(int sock, const SimFrame& frame)
{
    // While a delay is set, pushes wait along with replies, which keeps an update from overtaking
    // the answer that was queued before it.
    if (held_.Holding()) {
        held_.Hold(sock, frame.id, frame.msgClass, frame.body, qm::NowMilliseconds());
        return;
    }
    // A failed send: the client is closing.
    (void)server_->SendMsgTo(sock, frame.id, frame.msgClass, frame.body.data(),
                             static_cast<int32_t>(frame.body.size()));
}

void SimPriceServer::SendGarbage()
{
    SendRawToClients(*server_, SimGarbageBytes());
}

void SimPriceServer::AddPollFds(std::vector<pollfd>& fds) const
{
    AddServerPollFds(*server_, fds);
}

// Gives the longest wait before Poll has something to do: the sooner of the next held frame and
// the next timer or market step. Without clients only held frames count, and -1 means that none is
// due.
int SimPriceServer::NextDueMs() const
{
    const int64_t now = qm::NowMilliseconds();
    const int held = held_.NextDueMs(now);
    if (server_->ClientCount() == 0)
        return held;
    // At 250 ms past the second this gives 750.
    int due = static_cast<int>(1000 - now % 1000); // the connections' whole-second timers
    if (market_.AnyWatched() && market_.Rate() > 0)
        due = std::max(1, static_cast<int>(1000.0 / market_.Rate()));
    return held >= 0 && held < due ? held : due;
}

uint16_t SimPriceServer::Port() const
{
    return server_->ListenPort();
}

void SimPriceServer::DropConnections()
{
    for (int i = 0; i < server_->ClientCount(); ++i)
        server_->DisconnectClientAt(i);
}

} // namespace qm::sim
