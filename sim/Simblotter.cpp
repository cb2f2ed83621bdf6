/*
 * Turns the order books of the trade logic into numbered, versioned blotter entries and serves
 * them to logged-in connections. OnMessage routes what comes in: a login opens a session, and a
 * request for the whole blotter marks that session loaded, after which Tick sends it single
 * records. The request, Tick and the download text each run Sync first, so an order has its number
 * in entries_ before it is written out. Entries keep no copy of the order itself; it is read from
 * the book again at each sending, so an order with an entry must stay in its book.
 */
#include "sim/Simblotter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simtrade.h"

namespace qm::sim {

namespace {

constexpr uint16_t kBlotterRecord = 3291;
constexpr uint16_t kBlotterLogin = 7101;
constexpr uint16_t kBlotterLogout = 7102;
constexpr uint16_t kBlotterRequest = 7103;
constexpr uint16_t kBlotterReset = 7104;
constexpr uint16_t kBlotterPacked = 7888;
constexpr size_t kMaxInflated = 500000; // what the terminal inflates at most
constexpr size_t kFrameOverhead = 15;   // fields 1, 3 and 2 around a payload

// Writes three fields, each a 16-bit tag, a 16-bit length and the value, low byte first: 6 bytes
// for the id, 5 for the class and 4 ahead of the payload, together the 15 of kFrameOverhead. Id
// 3291 is 0x0CDB and goes out as DB 0C. The payload's length has 16 bits as well, so a payload
// must not exceed 65535 bytes.
void AppendFrame(std::vector<uint8_t>& out, uint16_t id, uint8_t msgClass,
                 const std::vector<uint8_t>& payload)
{
    auto put16 = [&out](uint16_t value) {
        out.push_back(static_cast<uint8_t>(value & 0xFF));
        out.push_back(static_cast<uint8_t>(value >> 8));
    };
    put16(1);
    put16(2);
    put16(id);
    put16(3);
    put16(1);
    out.push_back(msgClass);
    put16(2);
    put16(static_cast<uint16_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Packs of at most 250 records whose bodies fit `maxBody`; a run that
// compresses to more is split until it fits.
void PackRuns(const std::vector<std::vector<uint8_t>>& records, size_t first, size_t count, size_t maxBody,
              std::vector<std::vector<uint8_t>>& packs)
{
    if (count == 0)
        return;
    const std::vector<std::vector<uint8_t>> run(records.begin() + static_cast<ptrdiff_t>(first),
                                                records.begin() + static_cast<ptrdiff_t>(first + count));
    std::vector<uint8_t> pack = EncodeBlotterPack(run);
    // The packed size is known only after compressing, so a run is packed first and halved if too
    // big: 250 records become 125 and 125, and 125 become 62 and 63. A single record cannot be
    // halved and goes out whatever its size, which also ends the recursion.
    if (pack.size() <= maxBody || count == 1) {
        packs.push_back(std::move(pack));
        return;
    }
    PackRuns(records, first, count / 2, maxBody, packs);
    PackRuns(records, first + count / 2, count - count / 2, maxBody, packs);
}

} // namespace

std::vector<uint8_t> EncodeBlotterRecord(int32_t blotterId, int32_t version, int32_t updateTime,
                                         const std::string& account, const std::string& aeId,
                                         const SimOrder& order)
{
    // The result is the bare body: AppendFrame puts the header on it inside a pack, while Tick
    // hands it over as the body of a frame of its own.
    Body body;
    body.Int32(tag::BlotterId, blotterId)
        .Text(tag::Account, account)
        .Int32(tag::RecordVersion, version)
        .Int32(tag::UpdateSequence, updateTime)
        .Text(tag::AeId, aeId);
    // Tag 18 is what is still open, as on the trade link: the blotter adds
    // the traded quantity back for the original one.
    WriteOrder(body, order, OpenQty(order));
    return body.Push(kBlotterRecord).body;
}

std::vector<uint8_t> EncodeBlotterPack(const std::vector<std::vector<uint8_t>>& records)
{
    std::vector<uint8_t> frames;
    for (const auto& record : records)
        AppendFrame(frames, kBlotterRecord, kSimPush, record);
    // A full run of 250 records gets here only if they average more than 2000 bytes with their
    // headers. PackRuns packs before it splits, so such a run throws and is not halved.
    if (frames.size() > kMaxInflated)
        throw std::length_error("sim blotter pack larger than the terminal inflates");
    // compressBound gives the worst case for the buffer. compress then stores the real length in
    // packedLength, and the resize cuts off the unused end.
    uLongf packedLength = compressBound(static_cast<uLong>(frames.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress(packed.data(), &packedLength, frames.data(), static_cast<uLong>(frames.size())) != Z_OK)
        throw std::runtime_error("sim blotter pack not compressed");
    packed.resize(packedLength);
    return packed;
}

void SimBlotterLogic::OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* bytes,
                                uint32_t length, std::vector<SimFrame>& out)
{
    const TMsgData body(static_cast<const void*>(bytes), length);
    if (id == kBlotterLogin && msgClass == kSimPush) {
        OnLogin(connection, body, out);
        return;
    }
    // The login is handled above because it is what creates the session. Other messages from a
    // connection without one are dropped with no answer.
    const auto session = sessions_.find(connection);
    if (session == sessions_.end())
        return;
    if (id == kBlotterRequest && msgClass == kSimPush) {
        SendBlotter(session->second, out);
    } else if (id == kBlotterRecord && msgClass == kSimReply) {
        int32_t blotterId = 0;
        if (body.GetInt32(tag::BlotterId, &blotterId) == 0)
            session->second.acks.push_back(blotterId);
    } else if (id == kBlotterLogout && msgClass == kSimPush) {
        out.push_back(Body().Int32(tag::ReturnCode, 0).Frame(kBlotterLogout));
        // The acknowledgements go with the session, so Acks gives an empty list after a logout.
        sessions_.erase(session);
    }
}

void SimBlotterLogic::OnLogin(int connection, const TMsgData& body, std::vector<SimFrame>& out)
{
    std::string user;
    std::string token;
    GetText(body, tag::UserId, 16, user);
    GetText(body, tag::SessionToken, 255, token);
    const SimUser* known = trade_.Data().FindUser(user);
    int32_t code = 0;
    // The null test has to come first, and it also keeps an unknown user away from the token
    // check, which reads known->id. That check asks whether the token starts with the prefix: for
    // DEALER1, SSO-DEALER1-00AB passes whatever follows the second dash.
    if (!known || !SimUserHasRight(*known, Right::Administrator) ||
        !SimUserHasRight(*known, Right::TradeBlotter))
        code = kSimBadUser;
    else if (token.rfind("SSO-" + known->id + "-", 0) != 0)
        code = kSimBadLoginKey; // not the token the trade server handed out
    // A refused login is answered too, with its code, but opens no session.
    out.push_back(Body()
                      .Text(tag::UserId, user)
                      .Double(tag::Version, trade_.Data().serverVersion)
                      .Double(tag::Release, trade_.Data().serverRelease)
                      .Int32(tag::ReturnCode, code)
                      .Frame(kBlotterLogin));
    if (code != 0)
        return;
    Session& session = sessions_[connection];
    session.user = known->id;
    body.GetInt32(tag::RecvBufferSize, &session.recvBuffer);
}

void SimBlotterLogic::Sync(int64_t now)
{
    for (const auto& [accountId, account] : trade_.Data().accounts) {
        const SimBook* book = trade_.Accounts().Book(accountId);
        if (!book)
            continue;
        for (const auto& [orderNo, order] : book->orders) {
            Entry& entry = entries_[{accountId, orderNo}];
            // Number, version and time are encoded as zero so that the comparison sees only the
            // order, its account and the AE. With the real version in it, the text would differ
            // after each update and an unchanged order would look changed again.
            std::vector<uint8_t> state = EncodeBlotterRecord(0, 0, 0, accountId, account.ae, order);
            std::string text(state.begin(), state.end());
            if (entry.blotterId != 0 && entry.state == text)
                continue;
            // Numbers start at 1, so 0 marks an entry that operator[] has just made. The number
            // stays for good, while the version goes to 1 now and up by one with each change seen.
            if (entry.blotterId == 0) {
                entry.blotterId = nextBlotterId_++;
                entry.account = accountId;
                entry.aeId = account.ae;
            }
            ++entry.version;
            entry.updateTime = static_cast<int32_t>(now);
            entry.state = std::move(text);
            entry.pending = true;
        }
    }
}

bool SimBlotterLogic::Sees(const Session& session, const std::string& account) const
{
    const SimUser* user = trade_.Data().FindUser(session.user);
    return user && std::find(user->accounts.begin(), user->accounts.end(), account) != user->accounts.end();
}

void SimBlotterLogic::SendBlotter(Session& session, std::vector<SimFrame>& out)
{
    Sync(qm::NowSeconds());
    std::vector<std::vector<uint8_t>> records;
    for (auto& [key, entry] : entries_) {
        if (!Sees(session, entry.account))
            continue;
        const SimBook* book = trade_.Accounts().Book(entry.account);
        records.push_back(EncodeBlotterRecord(entry.blotterId, entry.version, entry.updateTime, entry.account,
                                              entry.aeId, book->orders.at(key.second)));
        entry.pending = false;
    }
    // A frame must fit the terminal's receive buffer and the 16-bit length.
    const size_t announced = session.recvBuffer > 0 ? static_cast<size_t>(session.recvBuffer) : 16384;
    // The inner min stops the unsigned subtraction from wrapping when less than 15 bytes are
    // announced. A buffer of 2048 leaves 2033 for the body, and 65550 leaves exactly 65535.
    const size_t maxBody = std::min<size_t>(65535, announced - std::min(announced, kFrameOverhead));
    std::vector<std::vector<uint8_t>> packs;
    for (size_t first = 0; first < records.size(); first += kRecordsPerPack)
        PackRuns(records, first, std::min(kRecordsPerPack, records.size() - first), maxBody, packs);
    for (auto& pack : packs)
        out.push_back({kBlotterPacked, kSimPush, std::move(pack)});
    // This closes the answer even when the user has no orders and no pack went out.
    out.push_back(Body().Int32(tag::ReturnCode, 0).Frame(kBlotterRequest));
    session.loaded = true;
}

void SimBlotterLogic::Tick(int64_t now, SimOutbox& out)
{
    Sync(now);
    for (auto& [key, entry] : entries_) {
        if (!entry.pending)
            continue;
        // The flag is cleared even if no loaded session sees the account. Nothing is lost for a
        // later request, since SendBlotter sends entries whether pending or not.
        entry.pending = false;
        const SimBook* book = trade_.Accounts().Book(entry.account);
        const std::vector<uint8_t> record =
            EncodeBlotterRecord(entry.blotterId, entry.version, entry.updateTime, entry.account, entry.aeId,
                                book->orders.at(key.second));
        for (const auto& [connection, session] : sessions_)
            if (session.loaded && Sees(session, entry.account))
                out.emplace_back(connection, SimFrame{kBlotterRecord, kSimPush, record});
    }
}

std::string SimBlotterLogic::DownloadText(int64_t now)
{
    Sync(now);
    std::string records;
    char line[512];
    for (const auto& [key, entry] : entries_) {
        const SimOrder& o = trade_.Accounts().Book(entry.account)->orders.at(key.second);
        // An unset letter is a zero byte, which %c would put into the text as it is; a space takes
        // its place.
        const auto letter = [](uint8_t value) { return value ? static_cast<char>(value) : ' '; };
        const int length =
            std::snprintf(line, sizeof line,
                          "%s,%d,%lld,%s,%c,%d,%d,%.0f,%d,%d,%d,%d,%d,%c,0,%d,%s,%s,%c,0,%s,0,0,0,0,%d,%d,%s,"
                          "%s,%d,%d,%d,%d",
                          entry.account.c_str(), o.orderNo, static_cast<long long>(o.extOrderNo),
                          o.product.c_str(), letter(static_cast<uint8_t>(o.side)), OpenQty(o), o.price,
                          o.timeStamp, o.status, o.orderType, o.validType, o.specTime, o.stopPrice,
                          letter(o.stopType), o.tradedQty, o.ref.c_str(), o.ref2.c_str(), letter(o.openClose),
                          o.initiator.c_str(), o.schedTime, o.condType, o.code548.c_str(), entry.aeId.c_str(),
                          o.decimals, entry.blotterId, entry.version, entry.updateTime);
        // snprintf returns the length the whole line would have had, so a cut line is noticed here
        // and throws instead of going out with fields missing.
        if (length < 0 || static_cast<size_t>(length) >= sizeof line)
            throw std::length_error("sim blotter download line too long");
        if (!records.empty())
            records += '\n';
        records.append(line, static_cast<size_t>(length));
    }
    // The announced length counts the whole text, itself included.
    const std::string tail = ":0:0:" + records;
    // The digits of the length count as well, so the loop repeats until the number agrees with
    // itself. With a tail of 98 characters it goes from 98 to 100 to 101, and 3 digits plus 98 are
    // 101. With no records the text is "6:0:0:".
    size_t length = tail.size();
    while (std::to_string(length).size() + tail.size() != length)
        length = std::to_string(length).size() + tail.size();
    return std::to_string(length) + tail;
}

void SimBlotterLogic::Reset(SimOutbox& out)
{
    for (auto& [connection, session] : sessions_) {
        // The session stays logged in, but Tick passes it over until SendBlotter sets the flag
        // again. Entries keep their numbers and versions.
        session.loaded = false;
        out.emplace_back(connection, SimFrame{kBlotterReset, kSimPush, {}});
    }
}

std::vector<int32_t> SimBlotterLogic::Acks(int connection) const
{
    const auto session = sessions_.find(connection);
    return session == sessions_.end() ? std::vector<int32_t>{} : session->second.acks;
}

} // namespace qm::sim
