/*
 * Builds the margin-check requests and turns received bodies into margin records that leave
 * through the shared MccHooks table. Each account or AE entry is answered with a margin
 * subscription; the replies and later updates are laid over the record a find hook supplies and
 * handed to the replace and check hooks. No records are kept here, so without a find hook the
 * figures have no earlier values to build on. LinkEvent carries the outcome of login and logout.
 */
#include "links/Mcclink.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Tcclink.h"

namespace {

constexpr uint32_t kMaxAccountListText = 8501;

// Pairs a wire tag with the record member it fills, so ApplyNumbers can walk a table instead of
// naming each field.
template <class Record> struct TDoubleField {
    uint16_t tag;
    double Record::*field;
};
template <class Record> struct TInt32Field {
    uint16_t tag;
    int32_t Record::*field;
};

// A number missing here is not read by ApplyNumbers. Fig642 is left out because not every message
// may change it, and ProjOvnCall because it is computed.
constexpr TDoubleField<TAccMgnData> kAccDoubles[] = {
    {tag::ProjOvnMargin, &TAccMgnData::ProjOvnMargin},
    {tag::CurIM, &TAccMgnData::CurIM},
    {tag::CurMM, &TAccMgnData::CurMM},
    {tag::MarginLevel, &TAccMgnData::MarginLevel},
    {tag::Figure577, &TAccMgnData::Fig577},
    {tag::LoanRatio, &TAccMgnData::LoanRatio},
    {tag::TotalCash, &TAccMgnData::TotalCash},
    {tag::CashBalance, &TAccMgnData::CashBalance},
    {tag::TransAmount, &TAccMgnData::TransAmount},
    {tag::Figure620, &TAccMgnData::Fig620},
    {tag::MarginableValue, &TAccMgnData::MarginableValue},
    {tag::Figure621, &TAccMgnData::Fig621},
    {tag::NetAssetValue, &TAccMgnData::NetAssetValue},
    {tag::NetEquity, &TAccMgnData::NetEquity},
    {tag::TotalEquity, &TAccMgnData::TotalEquity},
    {tag::ProfitLoss, &TAccMgnData::ProfitLoss},
    {tag::Fee, &TAccMgnData::Fee},
    {tag::MarketValue, &TAccMgnData::MarketValue},
    {tag::Figure100, &TAccMgnData::Fig100},
    {tag::CurrentCall, &TAccMgnData::CurrentCall},
    {tag::Unpresented, &TAccMgnData::Unpresented},
    {tag::CreditGranted, &TAccMgnData::CreditGranted},
    {tag::MaxMargin, &TAccMgnData::MaxMargin},
    {tag::MaxLoanLimit, &TAccMgnData::MaxLoanLimit},
    {tag::TradingLimit, &TAccMgnData::TradingLimit},
};
constexpr TInt32Field<TAccMgnData> kAccInt32s[] = {{tag::Num36, &TAccMgnData::Num36},
                                                   {tag::Num37, &TAccMgnData::Num37},
                                                   {tag::Num38, &TAccMgnData::Num38},
                                                   {tag::UpdateSequence, &TAccMgnData::UpdateTime}};

constexpr TDoubleField<TAEMgnData> kAEDoubles[] = {
    {tag::CurrentCall, &TAEMgnData::CurrentCall},
    {tag::CreditGranted, &TAEMgnData::CreditGranted},
    {tag::MaxMargin, &TAEMgnData::MaxMargin},
    {tag::MaxLoanLimit, &TAEMgnData::MaxLoanLimit},
    {tag::TradingLimit, &TAEMgnData::TradingLimit},
    {tag::NetAssetValue, &TAEMgnData::NetAssetValue},
    {tag::ProjOvnMargin, &TAEMgnData::ProjOvnMargin},
    {tag::CurIM, &TAEMgnData::CurIM},
    {tag::CurMM, &TAEMgnData::CurMM},
    {tag::TotalCash, &TAEMgnData::TotalCash},
    {tag::CashBalance, &TAEMgnData::CashBalance},
    {tag::TransAmount, &TAEMgnData::TransAmount},
    {tag::MarginableValue, &TAEMgnData::MarginableValue},
    {tag::NetEquity, &TAEMgnData::NetEquity},
    {tag::TotalEquity, &TAEMgnData::TotalEquity},
    {tag::ProfitLoss, &TAEMgnData::ProfitLoss},
    {tag::Fee, &TAEMgnData::Fee},
    {tag::MarketValue, &TAEMgnData::MarketValue},
    {tag::Unpresented, &TAEMgnData::Unpresented},
};
constexpr TInt32Field<TAEMgnData> kAEInt32s[] = {{tag::Num36, &TAEMgnData::Num36},
                                                 {tag::Num37, &TAEMgnData::Num37},
                                                 {tag::Num38, &TAEMgnData::Num38},
                                                 {tag::UpdateSequence, &TAEMgnData::UpdateTime}};

template <class Record, size_t D, size_t I>
void ApplyNumbers(const TMsgData& body, Record& record, const TDoubleField<Record> (&doubles)[D],
                  const TInt32Field<Record> (&ints)[I])
{
    for (const auto& f : doubles)
        body.GetDouble(f.tag, &(record.*f.field)); // an absent field leaves the value
    for (const auto& f : ints)
        body.GetInt32(f.tag, &(record.*f.field));
}

// A text field of at most N bytes into a record's fixed field, zero-padded;
// an absent or longer field leaves the field as it is.
template <size_t Size> void ApplyText(const TMsgData& body, uint16_t tag, char (&field)[Size])
{
    uint32_t length = 0;
    const uint8_t* data = body.FindField(tag, &length);
    // A field of exactly Size bytes is accepted and leaves no terminator, so the records must be
    // read with a bound. A present but empty field clears the text.
    if (!data || length > Size)
        return;
    std::memset(field, 0, Size);
    std::memcpy(field, data, length);
}

// A fixed field as a terminated text for the hooks.
template <size_t Size> struct TKeyText {
    // The array is zeroed before the constructor body runs, and the copy stops one byte short of
    // its end, which leaves the terminator.
    explicit TKeyText(const char (&field)[Size]) { std::memcpy(text, field, Size); }
    char text[Size + 1] = {};
};

// The text ends at its terminator or at width, whichever comes first, so unterminated fixed fields
// can be passed and longer texts are cut. The pointer must not be null.
int PutText(TMsgData& body, uint16_t tag, const char* text, size_t width)
{
    return body.PutBinary(tag, text, static_cast<uint32_t>(strnlen(text, width)));
}

} // namespace

TMccHooks& MccHooks()
{
    static TMccHooks hooks;
    return hooks;
}

int32_t TMccLink::SendBody(uint16_t id, const TMsgData& body)
{
    return Transmit(id, kMsgClassRequest, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

// ---- Requests (always binary) ----

int32_t TMccLink::SendLogin(const TMarginLoginRequest& request)
{
    // The body writes into this local array, so the login key inside it can be wiped at the end.
    uint8_t buffer[TMsgData::kDefaultCapacity];
    TMsgData body(buffer, sizeof buffer);
    int failed = 0;
    failed |= PutText(body, tag::UserId, request.userId, 16);
    failed |= PutLoginProgram(body, request.appId, request.version, request.release, request.build,
                              request.language);
    failed |= PutLoginRights(body, request.rights, request.rightsCount);
    // If the link may not carry secrets or no reader is set, the key stays empty and its field is
    // still written, with length 0.
    char key[256] = {};
    if (!MayCarrySecrets())
        WriteLog("MCC Login: login key not sent on a link without TLS");
    else if (request.readLoginKey)
        request.readLoginKey(key, sizeof key);
    key[sizeof key - 1] = '\0';
    failed |= body.PutBinary(tag::LinkLoginKey, key, static_cast<uint32_t>(std::strlen(key)));
    // OPENSSL_cleanse is used because a plain memset on a local that is not read again may be
    // optimized away.
    OPENSSL_cleanse(key, sizeof key);
    failed |= PutText(body, tag::ServerText, request.serverText, 256);
    failed |= PutText(body, tag::SystemId, request.systemId, 100);
    // A body that lost a field would log in without it: nothing goes out.
    const int32_t result = failed ? -1 : SendBody(kMsgMgnLogin, body);
    // Reached whether the body was sent or not, so both outcomes wipe this copy of the key.
    OPENSSL_cleanse(buffer, sizeof buffer);
    return result;
}

int32_t TMccLink::SendLogout()
{
    return Transmit(kMsgMgnLogout, kMsgClassRequest, nullptr, 0);
}

int32_t TMccLink::SendText16(uint16_t id, uint16_t tag, const char* text)
{
    TMsgData body;
    if (PutText(body, tag, text, 16) != 0)
        return -1;
    return SendBody(id, body);
}

// Adds a flag to the key; the entry handlers pass 0. If either field cannot be written, nothing is
// sent and -1 is returned.
int32_t TMccLink::SendSubscribe(uint16_t id, uint16_t tag, const char* key, int8_t flag)
{
    TMsgData body;
    if (PutText(body, tag, key, 16) != 0 || body.PutInt8(tag::Flag, flag) != 0)
        return -1;
    return SendBody(id, body);
}

int32_t TMccLink::SendUserQuery(const char* userId)
{
    return SendText16(kMsgMgnUserQuery, 30, userId);
}

int32_t TMccLink::SendUserQuery3(const char* userId)
{
    return SendText16(kMsgMgnUserQuery3, 30, userId);
}

int32_t TMccLink::SendUserQuery2(const char* aeId)
{
    return SendText16(kMsgMgnUserQuery2, 30, aeId);
}

int32_t TMccLink::SendAccountQuery(const char* account)
{
    return SendText16(kMsgMgnAccountQuery, 3, account);
}

int32_t TMccLink::SendAccMarginSubscribe(const char* account, int8_t flag)
{
    return SendSubscribe(kMsgMgnAccMargin, 3, account, flag);
}

int32_t TMccLink::SendAEMarginSubscribe(const char* aeId, int8_t flag)
{
    return SendSubscribe(kMsgMgnAEMargin, 98, aeId, flag);
}

// ---- Received messages ----

void TMccLink::OnMessage(uint16_t id, uint8_t msgClass, const uint8_t* bytes, uint16_t length)
{
    const TMsgData body(static_cast<const void*>(bytes), length); // always binary
    // The class matters as much as the id: entries, updates and call lists are handled only as
    // requests, and answers only as replies. An id under the other class, such as a login that
    // comes as a request, is ignored, as are unknown ids.
    if (msgClass == kMsgClassRequest) {
        switch (id) {
        case kMsgMgnAccountEntry:
            OnAccountEntry(body);
            break;
        case kMsgMgnAEEntry:
            OnAEEntry(body);
            break;
        case kMsgMgnAccUpdate:
            OnAccMarginUpdate(body);
            break;
        case kMsgMgnCallList:
        case kMsgMgnCallList2:
            OnMarginCallList(body);
            break;
        default:
            break;
        }
    } else if (msgClass == kMsgClassReply) {
        switch (id) {
        case kMsgMgnLogin:
            OnLoginReply(body);
            break;
        case kMsgMgnLogout:
            LinkEvent = kLinkEventLoggedOut;
            break;
        case kMsgMgnAccountQuery:
            OnAccountReply(body);
            break;
        case kMsgMgnAccMargin:
            OnAccMarginReply(body);
            break;
        case kMsgMgnAEMargin:
            OnAEMarginReply(body);
            break;
        default:
            break;
        }
    }
}

void TMccLink::OnLoginReply(const TMsgData& body)
{
    // Starts as a failure, so a reply without a return code counts as a refusal.
    int32_t code = -1;
    double release = 0;
    double third = 0;
    body.GetInt32(tag::ReturnCode, &code);
    body.GetDouble(tag::Release, &release);
    body.GetDouble(tag::Build, &third);
    // Servers from release 8.7 with third version 7.0 answer host requests.
    constexpr double kEpsilon = 1e-9;
    // 8.7 has no exact double, so the comparisons allow a small tolerance. Release 8.7 with third
    // 7.0, or 9.0 with third 0, is newer; 8.7 with 6.9 is not, nor is a reply without a release,
    // which reads as 0.
    const bool newer =
        release > 8.7 + kEpsilon || (std::fabs(release - 8.7) <= kEpsilon && third >= 7.0 - kEpsilon);
    CallLinkHook(MccHooks().setHostRequestMode, newer ? 1 : 0);
    LinkEvent = code != 0 ? kLinkEventLoginRefused : kLinkEventLoginAccepted;
}

// Lays a body over a record that may already hold stored values; what the body lacks keeps its
// value, apart from the two fallback figures below. The update handler passes with642 as false,
// and Fig642 then stays as stored.
void TMccLink::ApplyAccMarginFields(const TMsgData& body, TAccMgnData& record, bool with642)
{
    const double stored642 = record.Fig642;
    ApplyNumbers(body, record, kAccDoubles, kAccInt32s);
    if (with642)
        body.GetDouble(tag::Figure642, &record.Fig642);
    else
        record.Fig642 = stored642;
    // Must run after the numbers are in: with TransAmount 1200 and no tag 620 in the body, Fig620
    // becomes 1200, even if it held another value before. Fig621 follows MarginableValue in the
    // same way.
    uint32_t length = 0;
    if (!body.FindField(tag::Figure620, &length))
        record.Fig620 = record.TransAmount;
    if (!body.FindField(tag::Figure621, &length))
        record.Fig621 = record.MarginableValue;
    ApplyText(body, tag::SystemId, record.SystemId);
    ApplyText(body, tag::TradeHost, record.TradeHost);
    ApplyText(body, tag::AccountName, record.AccName);
    ApplyText(body, tag::BaseCcy, record.BaseCcy);
    ApplyText(body, tag::MarginClass, record.MarginClass);
    ApplyText(body, tag::Code97, record.Code97);
    ApplyText(body, tag::AeId, record.AENo);
    body.GetUInt16(tag::TradePort, &record.TradePort);
    body.GetInt8(tag::TradingPeriod, &record.TradingPeriod);
    body.GetUInt8(tag::Byte96, &record.Flag96);
    body.GetInt8(tag::CtrlLevel, &record.ControlLevel);
}

void TMccLink::ApplyAEMarginFields(const TMsgData& body, TAEMgnData& record)
{
    ApplyNumbers(body, record, kAEDoubles, kAEInt32s);
    ApplyText(body, tag::BaseCcy, record.Ccy);
}

void TMccLink::OnAccountEntry(const TMsgData& body)
{
    TAccMgnData record{};
    ApplyText(body, tag::Account, record.AccNo);
    ApplyText(body, tag::SystemId, record.SystemId);
    ApplyText(body, tag::AccountName, record.AccName);
    ApplyText(body, tag::TradeHost, record.TradeHost);
    body.GetUInt16(tag::TradePort, &record.TradePort);
    uint32_t length = 0;
    // An entry that names a system turns the host request mode on; an entry without one does not
    // turn it off.
    if (body.FindField(tag::SystemId, &length))
        CallLinkHook(MccHooks().setHostRequestMode, 1);
    uint8_t begin = 0;
    uint8_t end = 0;
    body.GetUInt8(tag::Begin, &begin);
    body.GetUInt8(tag::End, &end);
    // The old list is cleared before this entry is added, otherwise the first account of the burst
    // would be lost.
    if (begin) {
        CallLinkHook(MccHooks().setAccountsComplete, false);
        CallLinkHook(MccHooks().clearAccounts);
    }
    if (end)
        CallLinkHook(MccHooks().setAccountsComplete, true);
    CallLinkHook(MccHooks().addAccount, record);
    // Each entry asks for its own figures, which come back through OnAccMarginReply. The copy is
    // terminated because AccNo may fill all 16 bytes. A failed send is only logged and the account
    // stays listed.
    const TKeyText account(record.AccNo);
    if (SendAccMarginSubscribe(account.text, 0) != 0)
        WriteLog("MCC Margin Request Not Sent: %.16s", account.text);
}

// Takes the same course as OnAccountEntry for an AE, without the host request mode; its figures
// come back through OnAEMarginReply.
void TMccLink::OnAEEntry(const TMsgData& body)
{
    TAEMgnData record{};
    ApplyText(body, tag::AeId, record.AENo);
    uint8_t begin = 0;
    uint8_t end = 0;
    body.GetUInt8(tag::Begin, &begin);
    body.GetUInt8(tag::End, &end);
    if (begin) {
        CallLinkHook(MccHooks().setAEsComplete, false);
        CallLinkHook(MccHooks().clearAEs);
    }
    if (end)
        CallLinkHook(MccHooks().setAEsComplete, true);
    CallLinkHook(MccHooks().addAE, record);
    const TKeyText ae(record.AENo);
    if (SendAEMarginSubscribe(ae.text, 0) != 0)
        WriteLog("MCC AE Margin Request Not Sent: %.16s", ae.text);
}

void TMccLink::OnAccMarginReply(const TMsgData& body)
{
    TAccMgnData record{};
    ApplyText(body, tag::Account, record.AccNo);
    const TKeyText account(record.AccNo);
    const TMccHooks& hooks = MccHooks();
    const bool inCallList = hooks.mgnCallHasAcc && hooks.mgnCallHasAcc(account.text);
    // The find hook gets the record to fill, so that fields absent from the reply keep their
    // stored values. An account known only to the other two hooks starts from zero apart from its
    // number.
    const bool watched = hooks.findAccount && hooks.findAccount(account.text, record);
    const bool navAlert = hooks.fiAlertFindAcc && hooks.fiAlertFindAcc(account.text);
    if (!inCallList && !watched && !navAlert)
        return; // nobody watches this account
    ApplyAccMarginFields(body, record, true);
    // A current call is moved by the expected change of the margin: call 5000, projected 12000 and
    // initial 10000 give 7000. Without a call the result is 0, whatever the margins are.
    record.ProjOvnCall =
        record.CurrentCall > 0 ? record.CurrentCall + (record.ProjOvnMargin - record.CurIM) : 0;
    if (inCallList || watched) {
        CallLinkHook(hooks.mgnCallUpdateAcc, record);
        if (watched)
            CallLinkHook(hooks.replaceAccount, record);
        CallLinkHook(hooks.cutMarginCheck, record);
    }
    if (navAlert)
        CallLinkHook(hooks.fiAlertCheckAcc, record);
}

void TMccLink::OnAccMarginUpdate(const TMsgData& body)
{
    TAccMgnData record{};
    ApplyText(body, tag::Account, record.AccNo);
    const TKeyText account(record.AccNo);
    const TMccHooks& hooks = MccHooks();
    const bool watched = hooks.findAccount && hooks.findAccount(account.text, record);
    // Unlike a reply, an update goes on to both checks even if nobody watches the account.
    // ProjOvnCall is not computed again, so a watched account keeps the stored one.
    ApplyAccMarginFields(body, record, false);
    if (watched)
        CallLinkHook(hooks.replaceAccount, record);
    CallLinkHook(hooks.marginAlertCheck, record);
    CallLinkHook(hooks.cutMarginCheck, record);
}

void TMccLink::OnAEMarginReply(const TMsgData& body)
{
    TAEMgnData record{};
    ApplyText(body, tag::AeId, record.AENo);
    const TKeyText ae(record.AENo);
    const TMccHooks& hooks = MccHooks();
    if (!hooks.findAE || !hooks.findAE(ae.text, record))
        return; // an AE nobody listed
    ApplyAEMarginFields(body, record);
    CallLinkHook(hooks.replaceAE, record);
}

void TMccLink::OnMarginCallList(const TMsgData& body)
{
    uint8_t kind = 1;
    int32_t count = 0;
    body.GetUInt8(tag::Mode614, &kind);
    body.GetInt32(tag::Count, &count);
    char accounts[kMaxAccountListText + 1] = {};
    uint32_t length = 0;
    if (const uint8_t* text = body.FindField(tag::Account, &length); text && length <= kMaxAccountListText)
        std::memcpy(accounts, text, length);
    // The arrays hold no more entries than their fields carry.
    uint32_t bytes577 = 0;
    uint32_t bytes576 = 0;
    const uint8_t* raw577 = body.FindField(tag::Figure577, &bytes577);
    const uint8_t* raw576 = body.FindField(tag::MarginLevel, &bytes576);
    count = std::clamp(count, 0, kMaxMarginCallCount);
    // The smaller field decides: a count of 10 with fields of 40 and 24 bytes becomes 6, as each
    // value takes four bytes.
    count = std::min<int32_t>(count, static_cast<int32_t>(std::min(bytes577, bytes576) / sizeof(float)));
    float fig577[kMaxMarginCallCount];
    float levels[kMaxMarginCallCount];
    // A positive count means both fields were found. Past count the arrays are not set, so the
    // hook may read only count values.
    if (count > 0) {
        std::memcpy(fig577, raw577, static_cast<size_t>(count) * sizeof(float));
        std::memcpy(levels, raw576, static_cast<size_t>(count) * sizeof(float));
    }
    // The pointers refer to locals, so they are valid only during the call.
    CallLinkHook(MccHooks().mgnCallListLoad, kind, static_cast<const char*>(accounts),
                 static_cast<const float*>(fig577), static_cast<const float*>(levels), count);
}

void TMccLink::OnAccountReply(const TMsgData& body)
{
    TAccMgnData record{};
    int32_t code = -1;
    ApplyText(body, tag::Account, record.AccNo);
    body.GetInt32(tag::ReturnCode, &code);
    // Host details are filled in only on code 0, but the hook is called for a refusal too, with
    // the account number and the code; -1 also stands for a reply without a code.
    if (code == 0) {
        ApplyText(body, tag::AccountName, record.AccName);
        ApplyText(body, tag::SystemId, record.SystemId);
        ApplyText(body, tag::TradeHost, record.TradeHost);
        body.GetUInt16(tag::TradePort, &record.TradePort);
    }
    CallLinkHook(MccHooks().onHostReply, record, code);
}
