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
constexpr int kLevels = 5;
constexpr int kBookEntries = 10;
constexpr size_t kLongPriceOffer = 10;
constexpr int32_t kSessionOpen = 5;
constexpr uint8_t kTickerTypeNormal = 1;

std::string FieldText(const TMsgData& body, uint16_t tag, uint32_t size)
{
    std::vector<char> text(size + 1, '\0');
    if (body.GetBytes(tag, text.data(), size) != 0)
        return {};
    return std::string(text.data(), strnlen(text.data(), size));
}

// The bytes of a field as they came, in either encoding.
const uint8_t* RawField(const TMsgData& body, uint16_t tag, uint32_t* length)
{
    if (body.Encoding() == TMsgData::kBinary)
        return body.FindField(tag, length);
    const uint8_t* at = body.Buffer();
    uint32_t remaining = body.Size();
    uint16_t fieldTag = 0;
    while (const uint8_t* data = body.ParseTextField(at, &remaining, &fieldTag, length)) {
        if (fieldTag == tag)
            return data;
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
    if (!bytes || length > 16)
        return {};
    const uint8_t seed = GetProofConstants().price_login_seed;
    uint8_t key = seed;
    std::string text;
    for (uint32_t i = 0; i < length; ++i) {
        const auto c = static_cast<char>(bytes[i] ^ key);
        key = static_cast<uint8_t>(bytes[i] ^ static_cast<uint8_t>(seed + i));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

int16_t NowHhmm()
{
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int16_t>(local.tm_hour * 100 + local.tm_min);
}

std::vector<uint8_t> Reply(uint8_t encoding, int32_t code, const std::string& product, uint8_t kind,
                           uint8_t feed, const std::string& text)
{
    std::vector<uint8_t> buffer(512);
    TMsgData body(encoding, buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (body.PutField(tag::PriceProduct, product.data(), static_cast<uint32_t>(product.size())) != 0 ||
        body.PutUInt8(tag::PriceRequestKind, kind) != 0 || body.PutUInt8(tag::Feed, feed) != 0 ||
        body.PutInt32(tag::ReturnCode, code) != 0 ||
        body.PutField(tag::ReplyProduct, product.data(), static_cast<uint32_t>(product.size())) != 0 ||
        (!text.empty() &&
         body.PutField(tag::ResultText, text.data(), static_cast<uint32_t>(text.size())) != 0))
        throw std::length_error("sim price reply overflow");
    buffer.resize(body.WritePos());
    return buffer;
}

} // namespace

SimPriceLogic::SimPriceLogic(const SimData& data, const SimPriceOptions& options)
    : data_(data), options_(options), random_(options.seed)
{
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
    SimReceived record{connection, id, msgClass, {bytes, bytes + length}, {}};
    // The feed switches are binary whatever the framing.
    const uint8_t encoding = (id == 4125 || id == 4126) ? uint8_t{TMsgData::kBinary} : Encoding();
    const TMsgData body(encoding, static_cast<const void*>(bytes), length);
    auto session = sessions_.find(connection);
    if (id == 4104) {
        OnLogin(connection, body, record, out);
    } else if (session == sessions_.end()) {
        record.refusal = "not logged in";
    } else if (id == 4105) {
        out.push_back({4105, 3, Reply(Encoding(), 0, "", 0, 0, "")});
        sessions_.erase(session);
    } else if (id == 4106 || id == 4107 || id == 4108) {
        OnPriceRequest(session->second, id, body, out);
    } else if (id == 4123) {
        OnListRequest(body, out);
    } else if (id == 4122) {
        OnProductQuery(body, out);
    }
    received_.push_back(std::move(record));
}

void SimPriceLogic::OnLogin(int connection, const TMsgData& body, SimReceived& record,
                            std::vector<SimFrame>& out)
{
    std::string user = FieldText(body, 30, 16);
    if (user.empty())
        user = Unscramble(body, 703);
    const SimUser* known = data_.FindUser(user);
    const std::string key = FieldText(body, 507, 200);
    int32_t code = 0;
    if (!known) {
        code = kSimBadUser;
        record.refusal = "unknown user";
    } else if (key != "KEY-" + known->id) {
        // The key the trade server handed out with this user's login.
        code = kSimBadLoginKey;
        record.refusal = "wrong login key";
    }
    std::vector<uint8_t> buffer(256);
    TMsgData reply(Encoding(), buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (reply.PutDouble(tag::Version, options_.version) != 0 ||
        reply.PutDouble(tag::Release, options_.release) != 0 || reply.PutUInt32(tag::RightsWord, 2) != 0 ||
        reply.PutInt32(tag::ReturnCode, code) != 0)
        throw std::length_error("sim login reply overflow");
    buffer.resize(reply.WritePos());
    out.push_back({4104, 3, std::move(buffer)});
    if (code != 0)
        return;
    sessions_[connection].user = known->id;
    if (options_.role != SimPriceRole::Price)
        return;
    size_t index = 0;
    for (const auto& [productCode, product] : data_.products) {
        const bool first = index == 0;
        const bool last = ++index == data_.products.size();
        out.push_back(Push(4101, EncodeStatic(product, first, last, true, Encoding())));
    }
}

void SimPriceLogic::OnPriceRequest(Session& session, uint16_t id, const TMsgData& body,
                                   std::vector<SimFrame>& out)
{
    const std::string code = FieldText(body, 516, 16);
    uint8_t kind = 0;
    uint8_t feed = 0;
    body.GetUInt8(tag::PriceRequestKind, &kind);
    body.GetUInt8(tag::Feed, &feed);
    const bool known = Find(code) != nullptr;
    out.push_back(
        {id, 3, Reply(Encoding(), known ? 0 : -1, code, kind, feed, known ? "" : "Unknown product")});
    if (!known)
        return;
    auto& subscribed = session.subscribed;
    const auto at = std::find(subscribed.begin(), subscribed.end(), code);
    if (id == 4108) {
        if (at != subscribed.end())
            subscribed.erase(at);
        return;
    }
    if (id == 4107 && at == subscribed.end())
        subscribed.push_back(code);
    out.push_back(Image(code));
}

void SimPriceLogic::OnListRequest(const TMsgData& body, std::vector<SimFrame>& out)
{
    const std::string code = FieldText(body, 516, 16);
    uint8_t kind = 0;
    uint8_t feed = 0;
    body.GetUInt8(tag::PriceRequestKind, &kind);
    body.GetUInt8(tag::Feed, &feed);
    out.push_back({4123, 3, Reply(Encoding(), 0, code, kind, feed, "")});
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
    out.push_back(Push(4124, {}));
}

namespace {

// The value of KEY="value" in a catalogue query; "" when the key is absent.
std::string SimCatalogueValue(const std::string& query, const std::string& key)
{
    const std::string marker = key + "=\"";
    size_t at = query.find(marker);
    while (at != std::string::npos && at != 0 && query[at - 1] != '&')
        at = query.find(marker, at + 1);
    if (at == std::string::npos)
        return {};
    const size_t start = at + marker.size();
    const size_t end = query.find('"', start);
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
    const char* key = market.empty()       ? "MARKET"
                      : instrument.empty() ? "INST"
                      : type.empty()       ? "TYPE"
                                           : "PRODUCT";
    std::vector<std::pair<std::string, std::string>> records;
    const auto add = [&records](const std::string& code, const std::string& name) {
        if (std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.first == code; }) ==
            records.end())
            records.emplace_back(code, name);
    };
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
    if (reply.PutField(tag::MessageText, result.data(),
                       static_cast<uint32_t>(std::min<size_t>(result.size(), 5000))) != 0 ||
        reply.PutUInt8(tag::Language, 0) != 0 || reply.PutInt32(tag::ReturnCode, 0) != 0)
        throw std::length_error("sim query reply overflow");
    buffer.resize(reply.WritePos());
    out.push_back({4122, 3, std::move(buffer)});
}

void SimPriceLogic::Walk(SimQuote& quote, const SimProduct& product)
{
    const int32_t tick = std::max(product.tick, 1);
    int32_t last =
        quote.trades.empty() ? std::max(product.lastPrice, tick * 100) : quote.trades.front().price;
    if (!quote.trades.empty())
        last = std::max(tick * (kLevels + 1), last + tick * static_cast<int32_t>(random_() % 3) - tick);
    std::uniform_int_distribution<int32_t> quantity(1, 500);
    std::uniform_int_distribution<int32_t> orders(1, 9);
    quote.bids.assign(kLevels, {});
    quote.asks.assign(kLevels, {});
    for (int i = 0; i < kLevels; ++i) {
        quote.bids[i] = {last - tick * (i + 1), quantity(random_) * product.lot, orders(random_)};
        quote.asks[i] = {last + tick * (i + 1), quantity(random_) * product.lot, orders(random_)};
    }
    const int32_t traded = quantity(random_) * product.lot;
    quote.trades.insert(quote.trades.begin(), {last, traded, NowHhmm()});
    if (quote.trades.size() > kLevels)
        quote.trades.pop_back();
    quote.volume += traded;
    quote.turnover += int64_t{traded} * last;
    quote.open = quote.open ? quote.open : last;
    quote.high = std::max(quote.high, last);
    quote.low = quote.low ? std::min(quote.low, last) : last;
    quote.prevClose = quote.prevClose ? quote.prevClose : std::max(product.lastPrice, tick * 100);
    quote.session = kSessionOpen;
}

SimFrame SimPriceLogic::Image(const std::string& code)
{
    const SimProduct& product = *Find(code);
    SimQuote& quote = quotes_[code];
    if (quote.code.empty()) {
        quote.code = code;
        Walk(quote, product);
    }
    const int32_t last = quote.trades.front().price;
    switch (options_.role) {
    case SimPriceRole::LongPrice: {
        std::vector<SimBookEntry> entries;
        for (int i = 0; i < kBookEntries; ++i) {
            entries.push_back({last - (i + 1) * std::max(product.tick, 1), 10 * (i + 1), i == 0});
            entries.push_back({last + (i + 1) * std::max(product.tick, 1), -5 * (i + 1), false});
        }
        return Push(4114, EncodeBook(code, entries, true, last, Encoding()));
    }
    case SimPriceRole::Information:
        return Push(4111, EncodeTick(code, static_cast<int32_t>(qm::NowSeconds()), last,
                                     quote.trades.front().quantity, static_cast<uint8_t>(product.decimals),
                                     kTickerTypeNormal, Encoding()));
    case SimPriceRole::Price:
        break;
    }
    quote.sequence = ++sequence_;
    if (options_.outOfOrder && ++steps_ % 5 == 0)
        quote.sequence = std::max(0, sequence_ - 3); // older than what was sent before
    if (options_.onPriceUpdate)
        options_.onPriceUpdate(code, quote.sequence);
    if (options_.legacyDepth || options_.textFrames)
        return Push(4102, EncodeLegacyUpdate(quote, Encoding()));
    return Push(4102, EncodePackedUpdate(quote));
}

void SimPriceLogic::Step(int count, std::vector<std::pair<int, SimFrame>>& out)
{
    std::vector<std::pair<int, std::string>> all;
    for (const auto& [connection, session] : sessions_)
        for (const std::string& code : session.subscribed)
            all.emplace_back(connection, code);
    if (all.empty())
        return;
    for (int i = 0; i < count; ++i) {
        const auto& [connection, code] = all[cursor_++ % all.size()];
        Walk(quotes_[code], *Find(code));
        out.emplace_back(connection, Image(code));
    }
}

SimPriceServer::SimPriceServer(const SimData& data, const SimPriceOptions& options)
    : options_(options), logic_(data, options), server_(std::make_unique<KvtSockSvr>(kMaxPriceClients))
{
    KvtSockCliEvents& events = server_->ClientEvents();
    events.OnMsgReceived = [this](int sock, uint16_t id, uint8_t msgClass, const uint8_t* body,
                                  uint16_t length) {
        std::vector<SimFrame> replies;
        logic_.OnMessage(sock, id, msgClass, body, length, replies);
        for (const SimFrame& reply : replies) // a failed send: the client is closing
            (void)server_->SendMsgTo(sock, reply.id, reply.msgClass, reply.body.data(),
                                     static_cast<int32_t>(reply.body.size()));
    };
    events.OnClosed = [this](int sock) { logic_.OnClosed(sock); };
    events.OnError = [this](int sock, int32_t) { logic_.OnClosed(sock); };
    if (options.textFrames)
        server_->SetFrameEncoding(kFrameText);
}

SimPriceServer::~SimPriceServer() = default;

std::string SimPriceServer::Start()
{
    startMs_ = qm::NowMilliseconds();
    return Restart();
}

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

void SimPriceServer::Stop()
{
    DropConnections();
    (void)server_->CloseListener(); // -1 only when it was not listening
}

void SimPriceServer::Poll()
{
    server_->Poll();
    const int64_t now = qm::NowMilliseconds();
    const auto due =
        static_cast<uint64_t>(static_cast<double>(now - startMs_) * options_.updatesPerSecond / 1000.0);
    if (!logic_.HasSubscriptions() || options_.updatesPerSecond <= 0) {
        sent_ = due; // no backlog builds up while nobody listens
        return;
    }
    // A late poll sends at most a second's worth at once.
    const auto count = static_cast<int>(
        std::min<uint64_t>(due - std::min(due, sent_), static_cast<uint64_t>(options_.updatesPerSecond) + 1));
    sent_ = due;
    std::vector<std::pair<int, SimFrame>> pushes;
    logic_.Step(count, pushes);
    for (const auto& [sock, frame] : pushes)
        (void)server_->SendMsgTo(sock, frame.id, frame.msgClass, frame.body.data(),
                                 static_cast<int32_t>(frame.body.size()));
}

void SimPriceServer::AddPollFds(std::vector<pollfd>& fds) const
{
    AddServerPollFds(*server_, fds);
}

int SimPriceServer::NextDueMs() const
{
    if (server_->ClientCount() == 0)
        return -1;
    if (!logic_.HasSubscriptions() || options_.updatesPerSecond <= 0)
        return static_cast<int>(1000 - qm::NowMilliseconds() % 1000); // the connections' whole-second timers
    return std::max(1, static_cast<int>(1000.0 / options_.updatesPerSecond));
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
