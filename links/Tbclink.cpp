/*
 * Builds the outgoing requests of the blotter link and turns incoming messages into hook calls,
 * log lines and acknowledgements. OnMessage is the way in: it picks a handler by message class and
 * id, and the handler decodes the body and calls the entries of TbcHooks. Single and packed
 * records share DecodeBlotterRecord, so both reach the store in the same form. An accepted login
 * and a reset both lead to SendBlotterReq, which asks for a new load. inflated_, LastPackedId and
 * PackedCount outlive a single packed message.
 */
#include "links/Tbclink.h"

#include <openssl/crypto.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langconv.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Tccfields.h"
#include "links/Tcclink.h"

namespace {

constexpr int kPackedLogEvery = 100;

// A 16-character field: zero-padded; the text encoding stops at the padding.
int PutFixed(TMsgData& body, uint16_t tag, const char* text, size_t width)
{
    // width must not exceed these 256 bytes. A shorter text is followed by zeros and a longer one
    // is cut: with width 16, DEALER1 gives 7 characters and 9 zeros.
    char field[256] = {};
    std::memcpy(field, text, strnlen(text, width));
    return body.PutString(tag, field, static_cast<uint32_t>(width));
}

void LogRecord(const TBlotterRecord& record)
{
    WriteLog("TBC Trade Blotter: acc:%.16s:%d, stat:%d", record.accNo, record.order.OrderNo,
             record.order.Status);
}

} // namespace

TTbcHooks& TbcHooks()
{
    static TTbcHooks hooks;
    return hooks;
}

TTbcLink::TTbcLink()
{
    KvtSockCliEvents& events = Events();
    // The capture copies the handler already in place before the assignment replaces it, so the
    // link's own error handling still runs, and runs first.
    events.OnError = [linkError = events.OnError](int sock, int32_t code) {
        linkError(sock, code);
        DebugPrint("Socket Error (%d): %d", sock, code);
    };
    events.OnDebug = [](int, const char* text) { DebugPrint("Tbc Debug: %s", text); };
}

// ---- Requests ----

int32_t TTbcLink::SendLogin(const TBlotterLoginRequest& request)
{
    // The body is built in this local array so that the token written into it can be wiped at the
    // end.
    uint8_t buffer[TMsgData::kDefaultCapacity];
    TMsgData body(Settings().frameEncoding, buffer, sizeof buffer);
    char token[256] = {};
    const bool stored = request.readSsoToken && request.readSsoToken(token, sizeof token);
    token[sizeof token - 1] = '\0';
    // Both wiping branches leave token as an empty string, and the login still goes out: it then
    // carries a SessionToken field of length 0.
    if (!stored) {
        OPENSSL_cleanse(token, sizeof token);
        WriteLog("DecryptPSW: DecryptSsoToken. SsoToken=0");
    } else if (!MayCarrySecrets()) {
        // The token also opens the broker's web pages: never in the clear.
        OPENSSL_cleanse(token, sizeof token);
        WriteLog("TBC Login: session token not sent on a link without TLS");
    }
    // The results are ORed, so a single failed field holds back the whole login with -1.
    int failed = 0;
    failed |= PutFixed(body, tag::UserId, request.userId, 16);
    failed |= PutLoginProgram(body, request.appId, request.version, request.release, request.build,
                              request.language);
    failed |= body.PutString(tag::SessionToken, token, static_cast<uint32_t>(std::strlen(token)));
    OPENSSL_cleanse(token, sizeof token);
    failed |= PutLoginRights(body, request.rights, request.rightsCount);
    failed |= PutFixed(body, tag::ServerText, request.serverText, 256);
    failed |= body.PutString(tag::SystemId, request.systemId,
                             static_cast<uint32_t>(strnlen(request.systemId, 100)));
    failed |= body.PutInt32(tag::LoginTime, request.loginTime);
    failed |= body.PutInt32(tag::RecvBufferSize, RecvBufferSize());
    const int32_t result = failed ? -1
                                  : Transmit(kMsgBlotterLogin, kMsgClassRequest, body.Buffer(),
                                             static_cast<int32_t>(body.WritePos()));
    OPENSSL_cleanse(buffer, sizeof buffer);
    return result;
}

int32_t TTbcLink::SendLogout()
{
    return Transmit(kMsgBlotterLogout, kMsgClassRequest, nullptr, 0);
}

int32_t TTbcLink::SendBlotterReq()
{
    return Transmit(kMsgBlotterRequest, kMsgClassRequest, nullptr, 0);
}

int32_t TTbcLink::AckBlotterRecord(int32_t blotterId)
{
    TMsgData body;
    if (body.PutInt32(tag::BlotterId, blotterId) != 0)
        return -1;
    return Transmit(kMsgBlotterRecord, kMsgClassReply, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

// ---- Received messages ----

void TTbcLink::OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length)
{
    if (msgClass == kMsgClassRequest) {
        switch (id) {
        case kMsgGeneralMessage:
            OnGeneralMessage(body, length);
            break;
        case kMsgBlotterRecord:
            OnBlotterRecord(body, length);
            break;
        case kMsgBlotterReset:
            OnBlotterReset();
            break;
        case kMsgBlotterPacked:
            OnBlotterPacked(body, length);
            break;
        default:
            break;
        }
    } else if (msgClass == kMsgClassReply) {
        if (id == kMsgBlotterLogin) {
            OnLoginReply(body, length);
        } else if (id == kMsgBlotterLogout) {
            LinkEvent = kLinkEventLoggedOut;
        } else if (id == kMsgBlotterRequest) {
            const TMsgData reply(static_cast<const void*>(body), length);
            int32_t code = -1;
            if (reply.GetInt32(tag::ReturnCode, &code) == 0 && code == 0)
                CallLinkHook(TbcHooks().blotterComplete);
        }
    }
}

// The versions are cleared first, so a reply without them does not leave those of an earlier
// login. A missing return code counts as a refusal, since code starts at -1. A blotter request
// that fails is logged, but the login still stands as accepted.
void TTbcLink::OnLoginReply(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(Settings().frameEncoding, static_cast<const void*>(bytes), length);
    ServerVersion = 0;
    ServerRelease = 0;
    body.GetDouble(tag::Version, &ServerVersion);
    body.GetDouble(tag::Release, &ServerRelease);
    int32_t code = -1;
    body.GetInt32(tag::ReturnCode, &code);
    if (code == 0) {
        if (SendBlotterReq() != 0)
            WriteLog("TBC Blotter Request Not Sent");
        LinkEvent = kLinkEventLoginAccepted;
    } else {
        LinkEvent = kLinkEventLoginRefused;
    }
}

void TTbcLink::DecodeBlotterRecord(const TMsgData& body, TBlotterRecord& record)
{
    // The getters' results are not checked, so these zeros stand for any field the body lacks.
    // Clearing by bytes requires TBlotterRecord to stay a plain struct.
    std::memset(&record, 0, sizeof record);
    body.GetInt32(tag::BlotterId, &record.blotterId);
    qm::tcc::GetFixed(body, tag::Account, record.accNo);
    body.GetInt32(tag::RecordVersion, &record.version);
    body.GetInt32(tag::UpdateSequence, &record.updateTime);
    qm::tcc::GetFixed(body, tag::AeId, record.aeNo);
    TTccLink::GetOrderFields(body, record.order);
}

void TTbcLink::OnBlotterRecord(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(static_cast<const void*>(bytes), length);
    TBlotterRecord record;
    DecodeBlotterRecord(body, record);
    LogRecord(record);
    CallLinkHook(TbcHooks().addOrUpdate, record, true);
    if (AckBlotterRecord(record.blotterId) != 0)
        WriteLog("TBC Ack Not Sent: %d", record.blotterId);
}

int32_t TTbcLink::DecodeBlotterHeader(const uint8_t* bytes, uint32_t length, uint16_t& id, uint8_t& msgClass,
                                      const uint8_t*& payload, uint32_t& payloadLength)
{
    const TMsgData frame(static_cast<const void*>(bytes), length);
    // position is the read cursor that each call moves past its field, so the three reads must
    // follow the wire order 1, 3, 2. After the last one it equals the size of the frame.
    uint32_t position = 0;
    if (frame.ReadBinaryUInt16(1, &id, &position) != 0 || frame.ReadBinaryUInt8(3, &msgClass, &position) != 0)
        return -1;
    payload = frame.ReadBinaryField(2, &payloadLength, &position);
    if (!payload)
        return -1;
    return static_cast<int32_t>(position);
}

void TTbcLink::ApplyPackedFrames(const uint8_t* bytes, uint32_t length)
{
    uint32_t used = 0;
    while (used < length) {
        uint16_t id = 0;
        uint8_t msgClass = 0;
        const uint8_t* payload = nullptr;
        uint32_t payloadLength = 0;
        const int32_t size =
            DecodeBlotterHeader(bytes + used, length - used, id, msgClass, payload, payloadLength);
        // Without a size the start of the next frame is unknown, so the run ends here; records
        // already applied stay. The test also makes used grow in every pass, so the loop ends.
        if (size <= 0) {
            WriteLog("TBC Packed Message: broken frame at byte %u of %u", used, length);
            return;
        }
        used += static_cast<uint32_t>(size);
        if (id != kMsgBlotterRecord)
            continue;
        const TMsgData body(static_cast<const void*>(payload), payloadLength);
        TBlotterRecord record;
        DecodeBlotterRecord(body, record);
        // PackedCount runs on from pack to pack: starting at 0, a pack of 250 logs its records 1,
        // 101 and 201, and the next pack first logs its 51st.
        if (PackedCount % kPackedLogEvery == 0)
            LogRecord(record);
        ++PackedCount;
        CallLinkHook(TbcHooks().addOrUpdate, record, false);
        LastPackedId = record.blotterId;
    }
}

void TTbcLink::OnBlotterPacked(const uint8_t* body, uint16_t length)
{
    CallLinkHook(TbcHooks().bulkLoadStarts);
    // Sized to the limit up front, because uncompress does not grow its output. inflatedLength
    // goes in as the capacity and comes out as the bytes written, so a pack that inflates to
    // 500001 bytes is refused.
    inflated_.resize(kMaxInflated);
    uLongf inflatedLength = kMaxInflated;
    const int result = uncompress(inflated_.data(), &inflatedLength, body, length);
    if (result != Z_OK) {
        // Z_BUF_ERROR: more than the buffer holds; Z_DATA_ERROR: not a zlib stream.
        WriteLog("TBC Packed Message Refused: %u bytes, inflate result %d", length, result);
        return;
    }
    ApplyPackedFrames(inflated_.data(), static_cast<uint32_t>(inflatedLength));
    // Sent after a broken frame too. If the pack held no record, the number is that of an earlier
    // pack, or 0 before the first; single records do not change it.
    if (AckBlotterRecord(LastPackedId) != 0)
        WriteLog("TBC Ack Not Sent: %d", LastPackedId);
}

void TTbcLink::OnBlotterReset()
{
    WriteLog("TBC data reset!");
    // The store is emptied before the windows are told, so a window that reads it again finds no
    // old records.
    CallLinkHook(TbcHooks().resetStore);
    CallLinkHook(TbcHooks().blotterReset);
    if (SendBlotterReq() != 0)
        WriteLog("TBC Blotter Request Not Sent");
}

void TTbcLink::OnGeneralMessage(const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(static_cast<const void*>(bytes), length);
    int32_t time = 0;
    uint8_t type = 0;
    char text[1001];
    body.GetInt32(tag::Time, &time);
    body.GetUInt8(tag::Type, &type);
    qm::tcc::GetText(body, tag::MessageText, text);
    const bool quiet = TbcHooks().isQuietUser && TbcHooks().isQuietUser();
    // Type 0, also assumed when the field is absent, goes to the pop-up only, with its text
    // converted. Other types go there unconverted and also to AddGenMsg, even for a quiet user.
    if (type == 0) {
        if (!quiet)
            CallLinkHook(TbcHooks().queueGeneralMessage, ConvertServerText(text).c_str());
        return;
    }
    if (!quiet)
        CallLinkHook(TbcHooks().queueGeneralMessage, static_cast<const char*>(text));
    AddGenMsg(time, type, text, 1, 0);
}
