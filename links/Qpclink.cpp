/*
 * Speaks the price server's protocol in both directions. Requests are packed field by field into a
 * TMsgData body, mostly in the frame encoding the link is set to, and sent in the push class; a
 * field that cannot be packed makes the call return -1 with nothing sent. Incoming messages are
 * looked up by class and id in one route table that other modules can extend, and the handler
 * found decodes the body. It then hands the values to the shared price, order book and tick
 * stores, sets the link's login state, or calls a seam such as QpcBroadcasts. Ticks and linked
 * codes are dropped while the lists they are checked against do not exist.
 */
#include "links/Qpclink.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Proofconst.h"
#include "core/Wiretags.h"
#include "core/Xorfield.h"
#include "links/Linklog.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Qpchooks.h"
#include "links/Tcclink.h"

namespace {

// Width of the user and system fields of a login and of the product code in a price request;
// longer text is cut to it.
constexpr int kLoginFieldSize = 16;
// Counts characters of the whole semicolon-separated list, not codes.
constexpr int32_t kMaxLinkedCodes = 4000;

// A text field of a body into a zeroed buffer of N + 1 bytes, always
// terminated; a missing field (or, in binary, a longer one) leaves it empty.
template <size_t Size> void GetQpcText(const TMsgData& body, uint16_t tag, char (&text)[Size])
{
    // Reads at most Size - 1 bytes, so the last one stays free for the terminator: a buffer of 17
    // takes a 16-character code. A nonzero result means nothing usable was read, and the caller's
    // uninitialised array has to be cleared.
    if (body.GetBytes(tag, text, Size - 1) != 0)
        std::memset(text, 0, Size);
    text[Size - 1] = '\0';
}

// A 16-character field: zero-padded; the text encoding stops at the padding.
int PutField16(TMsgData& body, uint16_t tag, const char* text)
{
    // The text needs no terminator when it fills all 16 characters, because strnlen never looks
    // further than the field.
    char field[kLoginFieldSize] = {};
    std::memcpy(field, text, strnlen(text, sizeof field));
    return body.PutString(tag, field, sizeof field);
}

// Sends the text at its own length, without padding or terminator, so it must be NUL-terminated. A
// nonzero result is a failure, as with the other Put helpers.
int PutQpcText(TMsgData& body, uint16_t tag, const char* text)
{
    return body.PutString(tag, text, static_cast<uint32_t>(std::strlen(text)));
}

// Cuts or zero-pads the text to 16 characters, encodes it with the login seed of the proof
// constants and sends as many bytes as the encoder reports. The plain copy has a 17th byte, so it
// stays terminated even when all 16 are used.
int PutScrambled(TMsgData& body, uint16_t tag, const char* text)
{
    char field[kLoginFieldSize + 1] = {};
    std::memcpy(field, text, strnlen(text, kLoginFieldSize));
    uint8_t scrambled[kLoginFieldSize];
    const int length =
        XorEncodeField(scrambled, field, kLoginFieldSize, qm::GetProofConstants().price_login_seed);
    return body.PutField(tag, scrambled, static_cast<uint32_t>(length));
}

} // namespace

// Adds logging around the socket events without replacing what they did. Each lambda captures the
// handler installed so far before the assignment overwrites it, and calls it first, so the log
// line follows the actual handling. The earlier handlers are called unchecked and therefore must
// be callable by now.
TQpcLink::TQpcLink()
{
    KvtSockCliEvents& events = Events();
    events.OnConnected = [connected = events.OnConnected](int sock) {
        connected(sock);
        LinkLog("Qpc Connected (%d)", sock);
    };
    events.OnClosed = [closed = events.OnClosed](int sock) {
        closed(sock);
        LinkLog("Qpc Disconnected (%d)", sock);
    };
    events.OnError = [failed = events.OnError](int sock, int32_t code) {
        failed(sock, code);
        LinkLog("Qpc Socket Error (%d): %d", sock, code);
    };
}

// ---- Requests ----

int32_t TQpcLink::SendBody(uint16_t id, const TMsgData& body)
{
    // Only the bytes written so far go out, not the buffer's full capacity.
    return SendMsg(id, kQpcClassPush, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

// Packs the login and returns the send result, or -1 when a field could not be packed. There is no
// early return: failures are collected in `failed`, so control reaches the wipe of the buffer at
// the end whatever happened before.
int32_t TQpcLink::SendLogin(const TPriceLoginRequest& request)
{
    // The body is built in this local array so that the packed login key can be wiped from it
    // after sending.
    uint8_t buffer[TMsgData::kDefaultCapacity];
    TMsgData body(Settings().frameEncoding, buffer, sizeof buffer);
    int failed = 0;
    // The scrambled names travel under tags of their own, in place of the plain ones; a login
    // carries one pair or the other.
    if (request.scramble) {
        failed |= PutScrambled(body, tag::ScrambledUserId, request.userId);
        failed |= PutScrambled(body, tag::ScrambledSystemId, request.systemId);
    } else {
        failed |= PutField16(body, tag::UserId, request.userId);
        failed |= PutField16(body, tag::SystemId, request.systemId);
    }
    failed |= PutLoginProgram(body, request.appId, request.version, request.release, request.build,
                              request.language);
    // The key opens the user's session: it goes out only inside TLS, or
    // where the user allowed unencrypted links. Without it the login goes
    // as it is, and a server that needs the key refuses it.
    loginKeyWithheld_ = !MayCarrySecrets();
    if (loginKeyWithheld_) {
        LinkLog("Qpc Login: login key not sent on a link without TLS");
    } else {
        // Starts zeroed, so without a readLoginKey callback an empty key field is sent.
        char key[256] = {};
        if (request.readLoginKey)
            request.readLoginKey(key, sizeof key);
        // The callback may fill the whole array. Forcing the last byte to NUL bounds the strlen in
        // PutQpcText, which leaves at most 255 key characters.
        key[sizeof key - 1] = '\0';
        failed |= PutQpcText(body, tag::LinkLoginKey, key);
        // OPENSSL_cleanse is not optimised away, as a memset on an array that is no longer used
        // could be. The copy inside the body is still needed for sending and is wiped further
        // down.
        OPENSSL_cleanse(key, sizeof key);
    }
    failed |= PutLoginRights(body, request.rights, request.rightsCount);
    // One byte more than the 256 characters copied keeps the text terminated, even when the source
    // fills its field without a NUL.
    char serverText[257] = {};
    std::memcpy(serverText, request.serverText, strnlen(request.serverText, 256));
    failed |= PutQpcText(body, tag::ServerText, serverText);
    failed |= body.PutInt32(tag::PriceLoginFlag281, 1);
    // A body that lost a field would log in without it: nothing goes out.
    const int32_t result = failed ? -1 : SendBody(kMsgPriceLogin, body);
    // Has to come after SendBody, which still reads the packed fields from this buffer.
    OPENSSL_cleanse(buffer, sizeof buffer);
    return result;
}

int32_t TQpcLink::SendLogout()
{
    return SendMsg(kMsgPriceLogout, kQpcClassPush, nullptr, 0);
}

// Common body of the snapshot, subscribe, release and list requests, which differ only in their
// message id. The kind and the feed are narrowed to one signed byte, so they must lie within -128
// to 127. The first field that fails ends the packing and nothing is sent.
int32_t TQpcLink::SendPriceReq(uint16_t id, const char* code, int32_t kind, int32_t feed)
{
    TMsgData body(Settings().frameEncoding);
    if (PutField16(body, tag::PriceProduct, code) != 0 ||
        body.PutInt8(tag::PriceRequestKind, static_cast<int8_t>(kind)) != 0 ||
        body.PutInt8(tag::Feed, static_cast<int8_t>(feed)) != 0)
        return -1;
    return SendBody(id, body);
}

int32_t TQpcLink::SendSnapshotReq(const char* code, int32_t kind, int32_t feed)
{
    return SendPriceReq(kMsgPriceSnapshot, code, kind, feed);
}

int32_t TQpcLink::SendSubscribe(const char* code, int32_t kind, int32_t feed)
{
    return SendPriceReq(kMsgPriceSubscribe, code, kind, feed);
}

int32_t TQpcLink::SendRelease(const char* code, int32_t kind, int32_t feed)
{
    return SendPriceReq(kMsgPriceRelease, code, kind, feed);
}

// Unlike the snapshot, subscribe and release requests, this id has no reply route in OwnRoutes.
int32_t TQpcLink::SendListRequest(const char* code, int32_t kind, int32_t feed)
{
    return SendPriceReq(kMsgListRequest, code, kind, feed);
}

// A price request here is a standing subscription, ended by SendPriceRelease; a one-time read goes
// through SendSnapshotRequest.
int TQpcLink::SendPriceRequest(const char* code, int32_t kind, int32_t feed)
{
    return SendSubscribe(code, kind, feed);
}

int TQpcLink::SendPriceRelease(const char* code, int32_t kind, int32_t feed)
{
    return SendRelease(code, kind, feed);
}

int TQpcLink::SendSnapshotRequest(const char* code, int32_t kind, int32_t feed)
{
    return SendSnapshotReq(code, kind, feed);
}

int32_t TQpcLink::SendProductQuery(const char* text, int8_t mode, int8_t language)
{
    // The 64 bytes beyond the longest text leave room for the field headers and the mode and
    // language fields.
    uint8_t buffer[TMsgData::kMaxTextData + 64];
    TMsgData body(Settings().frameEncoding, buffer, sizeof buffer);
    if (PutQpcText(body, tag::MessageText, text) != 0 || body.PutInt8(tag::Mode, mode) != 0 ||
        body.PutInt8(tag::Language, language) != 0)
        return -1;
    return SendBody(kMsgProductQuery, body);
}

int32_t TQpcLink::SendInfoFeedSwitch(uint8_t value)
{
    // Built in binary whatever frame encoding the link is set to; SendInfoFeedSwitch2 does the
    // same under its own id.
    TMsgData body(TMsgData::kBinary);
    if (body.PutUInt8(tag::Flag, value) != 0)
        return -1;
    return SendBody(kMsgInfoFeedSwitch, body);
}

int32_t TQpcLink::SendInfoFeedSwitch2(uint8_t value)
{
    TMsgData body(TMsgData::kBinary);
    if (body.PutUInt8(tag::Flag, value) != 0)
        return -1;
    return SendBody(kMsgInfoFeedSwitch2, body);
}

// ---- Received messages ----

namespace {

// The table is a local static, built on first use with the link's own routes already in it. A
// module can therefore add routes before a link exists, without depending on the order in which
// globals are initialised.
qm::TRouteTable<TQpcHandler>& QpcRoutes()
{
    static qm::TRouteTable<TQpcHandler> routes = [] {
        qm::TRouteTable<TQpcHandler> table("price link");
        table.Add(TQpcLink::OwnRoutes());
        return table;
    }();
    return routes;
}

} // namespace

// Adds a module's routes and takes them out again when it is uninstalled. The span is captured by
// value but its elements are not copied, so the array behind it must live until the uninstall has
// run.
void AddQpcRoutes(qm::Installation& program, std::span<const TQpcRoute> routes)
{
    QpcRoutes().Add(routes);
    program.OnUninstall([routes] { QpcRoutes().Remove(routes); });
}

// A message without a route is dropped silently. The class is part of the key because requests and
// their answers share an id: kMsgPriceLogin, for instance, is routed here in the reply class,
// while SendLogin uses it in the push class.
void TQpcLink::OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length)
{
    if (TQpcHandler handler = QpcRoutes().Find(msgClass, id))
        handler(*this, id, body, length);
}

// 4109 and 4123 have no route: they are read and dropped.
std::span<const TQpcRoute> TQpcLink::OwnRoutes()
{
    using Body = const uint8_t*;
    // One handler serves three reply ids, so it passes the id on for OnRequestReply to tell them
    // apart.
    constexpr TQpcHandler RequestReply = [](TQpcLink& link, uint16_t id, Body body, uint16_t length) {
        link.OnRequestReply(id, body, length);
    };
    // Static storage keeps the returned span valid after the call, and constexpr lets the order be
    // checked while compiling.
    static constexpr std::array routes{
        TQpcRoute{kQpcClassPush, kMsgProductStatic,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      OnProductStaticBody(body, length, link.Settings().frameEncoding, true,
                                          link.ServerGen());
                  }},
        TQpcRoute{kQpcClassPush, kMsgPriceUpdate,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      OnPriceUpdateBody(body, length, link.Settings().frameEncoding, link.ServerGen());
                  }},
        TQpcRoute{kQpcClassPush, kMsgOrderbook,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      // Both order book messages share one decoder; the last argument tells them
                      // apart, false here and true for kMsgOrderbookRelative.
                      OnOrderbookBody(body, length, link.Settings().frameEncoding, false);
                  }},
        TQpcRoute{kQpcClassPush, kMsgLongPriceProduct,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      OnLongPriceProductBody(body, length, link.Settings().frameEncoding);
                  }},
        TQpcRoute{kQpcClassPush, kMsgTicker,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) { link.OnTicker(body, length); }},
        TQpcRoute{
            kQpcClassPush, kMsgServerMessage,
            [](TQpcLink& link, uint16_t, Body body, uint16_t length) { link.OnServerMessage(body, length); }},
        TQpcRoute{kQpcClassPush, kMsgOrderbookRelative,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      OnOrderbookBody(body, length, link.Settings().frameEncoding, true);
                  }},
        TQpcRoute{
            kQpcClassPush, kMsgQuoteRequest,
            [](TQpcLink& link, uint16_t, Body body, uint16_t length) { link.OnQuoteRequest(body, length); }},
        TQpcRoute{
            kQpcClassPush, kMsgLinkedCodes,
            [](TQpcLink& link, uint16_t, Body body, uint16_t length) { link.OnLinkedCodes(body, length); }},
        TQpcRoute{kQpcClassPush, kMsgProductStaticSingle,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      OnProductStaticBody(body, length, link.Settings().frameEncoding, false,
                                          link.ServerGen());
                  }},
        TQpcRoute{kQpcClassPush, kMsgProductDataNotice,
                  [](TQpcLink& link, uint16_t, Body, uint16_t) { link.OnProductDataNotice(); }},
        TQpcRoute{
            kQpcClassPush, kMsgTickTables,
            [](TQpcLink& link, uint16_t, Body body, uint16_t length) { link.OnTickTables(body, length); }},
        TQpcRoute{
            kQpcClassReply, kMsgPriceLogin,
            [](TQpcLink& link, uint16_t, Body body, uint16_t length) { link.OnLoginReply(body, length); }},
        TQpcRoute{kQpcClassReply, kMsgPriceLogout,
                  [](TQpcLink& link, uint16_t, Body, uint16_t) { link.LinkEvent = kLinkEventLoggedOut; }},
        TQpcRoute{kQpcClassReply, kMsgPriceSnapshot, RequestReply},
        TQpcRoute{kQpcClassReply, kMsgPriceSubscribe, RequestReply},
        TQpcRoute{kQpcClassReply, kMsgPriceRelease, RequestReply},
        TQpcRoute{kQpcClassReply, kMsgProductQuery,
                  [](TQpcLink& link, uint16_t, Body body, uint16_t length) {
                      link.OnProductQueryReply(body, length);
                  }},
    };
    // A new route has to be inserted at its sorted place, push class ahead of reply class, or the
    // build stops here.
    static_assert(qm::IsSortedRoutes<TQpcRoute>(routes));
    return routes;
}

void TQpcLink::OnLoginReply(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(Settings().frameEncoding, static_cast<const void*>(bytes), length);
    // Reset first, so that a reply without these fields does not leave the values of an earlier
    // login standing.
    ServerVersion = 0;
    ServerRelease = 0;
    body.GetDouble(tag::Version, &ServerVersion);
    body.GetDouble(tag::Release, &ServerRelease);
    uint32_t rights = 0;
    int32_t returnCode = 0;
    body.GetUInt32(tag::RightsWord, &rights);
    body.GetInt32(tag::ReturnCode, &returnCode);
    // Tests the bit of value 2: a rights word of 3 sets the flag, one of 4 clears it.
    ProductQueryFlag = (rights & 2) ? 1 : 0;
    // Set after the version and the query right are stored, so code acting on the event finds the
    // values of this reply.
    LinkEvent = returnCode != 0 ? kLinkEventLoginRefused : kLinkEventLoginAccepted;
    DebugPrint("PServer[VerNo:%f][RelNo:%f]", ServerVersion, ServerRelease);
}

// Handles the answers to snapshot, subscribe and release requests. All three may show an error,
// with 0, 1 or 2 naming the request; only a subscription on the price feed also has its result
// recorded.
void TQpcLink::OnRequestReply(uint16_t id, const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(Settings().frameEncoding, static_cast<const void*>(bytes), length);
    char product[17];
    char replyProduct[17];
    char message[201];
    GetQpcText(body, tag::PriceProduct, product);
    GetQpcText(body, tag::ReplyProduct, replyProduct);
    GetQpcText(body, tag::ResultText, message);
    // A reply that names no kind counts as one for the full kind.
    uint8_t kind = kPriceKindFull;
    uint8_t feed = 0;
    int32_t returnCode = 0;
    body.GetUInt8(tag::PriceRequestKind, &kind);
    body.GetUInt8(tag::Feed, &feed);
    body.GetInt32(tag::ReturnCode, &returnCode);
    if (id == kMsgPriceSnapshot) {
        ShowPriceRequestError(message, replyProduct, 0, returnCode);
    } else if (id == kMsgPriceSubscribe) {
        if (feed != kFeedPrice)
            return; // the long-price and information subscriptions keep no result
        // The result is filed under the product and kind of the request, while the error shown
        // next names the separate reply product.
        SetPriceRequestResult(product, kind, returnCode);
        ShowPriceRequestError(message, replyProduct, 1, returnCode);
    } else {
        ShowPriceRequestError(message, replyProduct, 2, returnCode);
    }
}

void TQpcLink::OnProductDataNotice()
{
    // The flags are set before the broadcast, so a window that loads its data inside PriceReady
    // already finds them set. They stay set even when no consumer is installed and the call is
    // dropped.
    MarketsLoaded = InstrumentsLoaded = ProductDataComplete = 1;
    QpcBroadcasts->PriceReady();
}

// Decodes one trade and passes it to the ticker store. Only the product code is required; other
// fields missing from the message keep the zeros that `tick` starts with.
void TQpcLink::OnTicker(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(Settings().frameEncoding, static_cast<const void*>(bytes), length);
    TQpcTick tick{};
    if (body.GetBytes(tag::ProdCode, tick.ProductCode, sizeof tick.ProductCode) != 0)
        return;
    body.GetInt32(tag::Time, &tick.Time);
    body.GetInt32(tag::Price, &tick.Price);
    body.GetInt32(tag::Qty, &tick.Quantity);
    body.GetInt16(tag::Value94, &tick.Value94);
    body.GetUInt8(tag::Decimals, &tick.Decimals);
    body.GetUInt8(tag::TickerType, &tick.TickerType);
    body.GetBytes(tag::Text640, tick.Text640, sizeof tick.Text640);
    body.GetBytes(tag::Text641, tick.Text641, sizeof tick.Text641);
    const TProduct* product = FindProduct(tick.ProductCode);
    // Ticks of products without static data or trade class show nowhere.
    if (!product || !TradeClassList || !TradeClassList->FindRecord(product->InstrumentCode))
        return;
    QpcFeedStores->AddTicker(tick);
}

void TQpcLink::OnServerMessage(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(Settings().frameEncoding, static_cast<const void*>(bytes), length);
    int32_t time = 0;
    int16_t type = 0;
    // Holds 80 characters and the terminator; in the text encoding a longer message is cut to
    // that.
    char text[81];
    body.GetInt32(tag::Time, &time);
    body.GetInt16(tag::Type, &type);
    GetQpcText(body, tag::MessageText, text);
    AddGenMsg(time, type, text, 0, 0);
}

void TQpcLink::OnQuoteRequest(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(static_cast<const void*>(bytes), length); // always binary
    char product[17];
    int32_t quantity = 0;
    // Stays 0 when the message names no side, which AddQuoteRequest takes as both sides.
    uint8_t side = 0;
    GetQpcText(body, tag::ProdCode, product);
    body.GetInt32(tag::Qty, &quantity);
    body.GetUInt8(tag::BuySell, &side);
    QpcFeedStores->AddQuoteRequest(product, quantity, side);
}

// Splits the code list at its semicolons and appends one record per code to LinkedCodeList. The
// product keeps just the index of its first record and their number, so its records must lie next
// to each other in the list.
void TQpcLink::OnLinkedCodes(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(static_cast<const void*>(bytes), length); // always binary
    char code[kCodeSize] = {};
    if (body.GetBytes(tag::ProdCode, code, kCodeSize) != 0 || !PriceList || !LinkedCodeList)
        return;
    TProduct* product = PriceList->FindRecord(code);
    if (!product || product->LinkedCount > 0)
        return; // a product keeps the linked codes it got first
    // Stays 0 without the count field; the loop then takes no code and the product remains open
    // for a later message.
    int16_t wanted = 0;
    body.GetInt16(tag::LinkedCodeCount, &wanted);
    // The zeroed extra byte guarantees a terminator for strchr and strlen, even when the list
    // fills all its characters.
    char codes[kMaxLinkedCodes + 1] = {};
    if (body.GetBytes(tag::LinkedCodes, codes, kMaxLinkedCodes) != 0)
        return;
    // Has to be read before the loop adds records, since it becomes the index of the product's
    // first one.
    const int32_t first = LinkedCodeList->Count();
    int16_t taken = 0;
    // Ends at the announced count, at an empty code or at the end of the text. With 3 wanted and
    // "A1;B22;", the sizes found are 2, 3 and then 0, so two codes are taken; with 1 wanted it
    // stops after "A1".
    for (const char* token = codes; taken < wanted;) {
        const char* end = std::strchr(token, ';');
        const size_t size = end ? static_cast<size_t>(end - token) : std::strlen(token);
        if (size == 0)
            break;
        // Zeroed for each code, so a short one is padded and keeps nothing of the code before it.
        TLinkedCodeData record{};
        std::memcpy(record.ProductCode, code, kCodeSize);
        std::memcpy(record.LinkedCode, token, std::min<size_t>(size, kCodeSize));
        if (LinkedCodeList->AddRecord(record) != 0)
            break; // a full list: the codes stored so far count
        ++taken;
        if (!end)
            break;
        token = end + 1;
    }
    // Stores the number actually added, which can be lower than the number announced.
    product->LinkedCount = taken;
    product->LinkedFirst = static_cast<int16_t>(first);
}

// Reads one spread table, its price limits and tick sizes as two parallel arrays, and stores it
// through SetTickSizeTable. A negative count discards the message.
void TQpcLink::OnTickTables(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(static_cast<const void*>(bytes), length); // always binary
    char id[2] = {};
    uint8_t decimals = 0;
    int16_t count = 0;
    body.GetBytes(tag::TickTableId, id, sizeof id);
    body.GetUInt8(tag::Decimals, &decimals);
    body.GetInt16(tag::Count, &count);
    if (count < 0)
        return;
    int32_t limits[kTickBands] = {};
    int32_t ticks[kTickBands] = {};
    uint32_t limitBytes = 0;
    uint32_t tickBytes = 0;
    // FindField supplies the length the field really has, and GetBytes copies it. If either fails,
    // the length counts as 0, which leaves the table without bands.
    if (body.FindField(tag::PriceLimits, &limitBytes) == nullptr ||
        body.GetBytes(tag::PriceLimits, limits, sizeof limits) != 0)
        limitBytes = 0;
    if (body.FindField(tag::TickSize, &tickBytes) == nullptr ||
        body.GetBytes(tag::TickSize, ticks, sizeof ticks) != 0)
        tickBytes = 0;
    // A band needs both its limit and its tick: the count is bounded by both arrays.
    const int32_t held = static_cast<int32_t>(std::min(limitBytes, tickBytes) / sizeof(int32_t));
    // With a count of 10, 32 bytes of limits and 24 bytes of ticks, `held` is 24 / 4 = 6, so six
    // bands are stored. Without this bound the zeros behind the received ticks would pass for
    // bands.
    const int32_t bands = std::min<int32_t>({count, kTickBands, held});
    // Called with 0 bands too, so the table's decimals are still set.
    SetTickSizeTable(id, decimals, bands, limits, ticks);
}

void TQpcLink::OnProductQueryReply(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(Settings().frameEncoding, static_cast<const void*>(bytes), length);
    // Holds 5000 characters of answer and the terminator. The array lives on the stack, so the
    // text is valid only during the Reply call.
    char result[5001];
    uint8_t language = 0;
    int32_t returnCode = 0;
    GetQpcText(body, tag::MessageText, result);
    body.GetUInt8(tag::Language, &language);
    body.GetInt32(tag::ReturnCode, &returnCode);
    ProductQueryReplies->Reply(result, language, returnCode);
}
