/*
 * Keeps a reference count for each subscribed product code and turns changes in those counts into
 * messages on the price link. SubscribePrice and ReleasePrice only change PriceReqList;
 * SendPriceRequests later compares RefCount with the Subscribed flag of each entry and sends what
 * differs. Replies arrive through SetPriceRequestResult and ShowPriceRequestError, which record
 * codes and texts but leave count and flag alone. Snapshots and trade-class lists bypass the list
 * and go straight to the link.
 */
#include "links/Pricereq.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricewatch.h"

#include <climits>
#include <cstring>

namespace {

constexpr int32_t kFeedDefault = 0;
constexpr int32_t kListKindProducts = 2;

TPriceLinkPort* Link = nullptr;
// Whether the last poll saw price slot 1 logged in.
bool WasLoggedIn = false;

std::string& RefusalText()
{
    static std::string text;
    return text;
}

// Without a link no reference is taken or given back. The null test must stay ahead of the read of
// code[0].
bool Usable(const char* code, int32_t kind)
{
    return PriceReqList && Link != nullptr && code != nullptr && code[0] != 0 && kind == kPriceKindFull;
}

// Uses PriceReqList untested, so callers check it first.
TPriceReq* FindRequest(const char* code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return PriceReqList->FindRecord(key);
}

// A new server may start its update sequence lower than the last one did:
// without this every update of a known product would be dropped as old.
void ResetUpdateSequences()
{
    if (!PriceList)
        return;
    for (int32_t i = 0; i < PriceList->Count(); ++i)
        PriceList->At(i)->UpdateSeq = 0;
}

// Sends `send` for every entry that `due` picks; an entry whose send went
// out takes `sentState` as its subscribed flag.
template <class Due, class Send> void SendPass(Due due, Send send, uint8_t sentState)
{
    for (int32_t i = 0; i < PriceReqList->Count(); ++i) {
        TPriceReq* request = PriceReqList->At(i);
        if (!due(*request))
            continue;
        // The extra zero byte ends a code that fills all kCodeSize bytes.
        char code[kCodeSize + 1] = {};
        std::memcpy(code, request->ProductCode, kCodeSize);
        if (send(code) == 0)
            request->Subscribed = sentState;
        PriceReqList->MarkUpdated(i);
    }
}

} // namespace

void SetPriceLink(TPriceLinkPort* link)
{
    Link = link;
}

TPriceLinkPort* PriceLink()
{
    return Link;
}

void SubscribePrice(const char* code, int32_t kind)
{
    if (!Usable(code, kind))
        return;
    if (TPriceReq* request = FindRequest(code)) {
        // The count stops at 32767 instead of overflowing. An entry at 0 whose release has not
        // gone out yet returns to 1 here with Subscribed still set, so the next poll sends nothing
        // for it.
        if (request->RefCount < INT16_MAX)
            ++request->RefCount;
        PriceReqList->MarkUpdatedByKey(request->ProductCode);
        return;
    }
    // No stale values may show before the first update arrives.
    ClearProductPrices(code);
    char key[kCodeSize];
    qm::CopyCode(key, code);
    if (TPriceReq* request = PriceReqList->AddKey(key))
        request->RefCount = 1;
}

void ReleasePrice(const char* code, int32_t kind)
{
    if (!Usable(code, kind))
        return;
    TPriceReq* request = FindRequest(code);
    if (request == nullptr)
        return;
    // Never drops below 0, so a surplus release cannot cancel a later subscription. The entry
    // itself stays until SendPriceRequests has dealt with it.
    if (request->RefCount > 0)
        --request->RefCount;
    PriceReqList->MarkUpdatedByKey(request->ProductCode);
    if (request->RefCount == 0)
        ReleaseUnderlyingPrice(code);
}

void ReleaseUnderlyingPrice(const char* code)
{
    if (!OptionList || code == nullptr)
        return;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    TOptionData* option = OptionList->FindRecord(key);
    if (option == nullptr || !option->HoldsUnderlying)
        return;
    // Cleared before the nested ReleasePrice, so the option gives its one reference back once,
    // even if its own code is released again at count 0.
    option->HoldsUnderlying = 0;
    OptionList->MarkUpdatedByKey(key);
    char underlying[kCodeSize + 1] = {};
    std::memcpy(underlying, option->UnderlyingCode, kCodeSize);
    ReleasePrice(underlying, kPriceKindFull);
}

void ResetPriceRequests()
{
    if (!PriceReqList)
        return;
    // Runs from the end so that a deletion does not move entries still to be visited. Entries with
    // references stay with Subscribed at 0, which makes the next logged-in poll subscribe them
    // again.
    for (int32_t i = PriceReqList->Count(); i-- > 0;) {
        TPriceReq* request = PriceReqList->At(i);
        request->Subscribed = 0;
        if (request->RefCount <= 0)
            PriceReqList->Delete(i);
    }
}

void SendPriceRequests()
{
    if (!PriceReqList || Link == nullptr)
        return;
    const bool connected = Link->IsConnected();
    // Clean-up comes before the login test, so it also works offline. An entry at count 0 that is
    // still subscribed on a live connection survives it: the release pass below needs its code,
    // and the following poll deletes it.
    for (int32_t i = PriceReqList->Count(); i-- > 0;) {
        const TPriceReq* request = PriceReqList->At(i);
        // A subscription dies with its connection: no release is owed then.
        if (request->RefCount <= 0 && (!request->Subscribed || !connected))
            PriceReqList->Delete(i);
    }
    const bool loggedIn = connected && IsLinkLoggedIn(kLinkPrice);
    if (loggedIn && !WasLoggedIn)
        ResetUpdateSequences();
    // Stored before the early return, so that a logout is noticed and the next login counts as a
    // new one.
    WasLoggedIn = loggedIn;
    if (!loggedIn)
        return;
    SendPass([](const TPriceReq& r) { return !r.Subscribed && r.RefCount > 0; },
             [](const char* code) { return Link->SendPriceRequest(code, kPriceKindFull, kFeedDefault); }, 1);
    SendPass([](const TPriceReq& r) { return r.Subscribed && r.RefCount <= 0; },
             [](const char* code) { return Link->SendPriceRelease(code, kPriceKindFull, kFeedDefault); }, 0);
}

// A refusal does not clear Subscribed, so the poll does not repeat a subscription the server has
// answered with an error.
void SetPriceRequestResult(const char* code, int32_t kind, int32_t replyCode)
{
    if (!PriceReqList || code == nullptr || kind != kPriceKindFull)
        return;
    TPriceReq* request = FindRequest(code);
    if (request == nullptr)
        return;
    request->ReplyCode = replyCode;
    request->Replied = 1;
    PriceReqList->MarkUpdatedByKey(request->ProductCode);
    char key[kCodeSize];
    qm::CopyCode(key, code);
    if (PriceList) {
        if (TProduct* product = PriceList->FindRecordForUpdate(key))
            product->SubscribeResult = replyCode;
    }
}

int RequestPriceSnapshot(const char* code)
{
    // Sent at once, with no entry and no reference; a null or empty code also answers -1.
    if (Link == nullptr || code == nullptr || code[0] == 0)
        return -1;
    char key[kCodeSize + 1] = {};
    std::memcpy(key, code, strnlen(code, kCodeSize));
    return Link->SendSnapshotRequest(key, kPriceKindFull, kFeedDefault);
}

void ShowPriceRequestError(const char* message, const char* replyProduct, int32_t replyType,
                           int32_t returnCode)
{
    // Noted before the error test, so a successful subscribe reply sets it too.
    if (replyType == 1 && replyProduct != nullptr && replyProduct[0] != 0)
        qm::CopyCode(LastReplyProduct, replyProduct);
    if (returnCode >= 0 || message == nullptr || message[0] == 0)
        return;
    // Only subscribe replies replace the kept text; a release or snapshot error leaves it as it
    // was.
    if (replyType == 1)
        RefusalText().assign(message, strnlen(message, kCodeSize));
    PriceRequestErrorSink->ShowError(
        GetLangText(replyType == 2 ? txt::ReleasePriceError : txt::RequestPriceError), message);
}

std::string PriceRefusalText()
{
    return RefusalText();
}

void DumpPriceRequestList()
{
    if (!PriceReqList)
        return;
    DebugPrint("Price Request List: (Count %d)", PriceReqList->Count());
    for (int32_t i = 0; i < PriceReqList->Count(); ++i) {
        const TPriceReq* request = PriceReqList->At(i);
        // The precision bounds the read, as ProductCode need not end in a zero byte.
        DebugPrint("[%02d]:%.*s, Link=%d", i + 1, kCodeSize, request->ProductCode, request->RefCount);
    }
}

int32_t PriceRefCount(const char* code)
{
    if (!PriceReqList || code == nullptr)
        return 0;
    const TPriceReq* request = FindRequest(code);
    return request ? request->RefCount : 0;
}

bool PriceServerListsClasses()
{
    return Link != nullptr && Link->ListsTradeClasses();
}

// The result of the send is not kept, so the poll does not repeat this request.
void SendTradeClassListRequest(const char* instrument)
{
    if (Link == nullptr)
        return;
    char key[kCodeSize + 1] = {};
    std::memcpy(key, instrument, strnlen(instrument, kCodeSize));
    Link->SendListRequest(key, kListKindProducts, kFeedDefault);
}
