/*
 * Counts the references to futures instruments and turns those counts into market-data calls.
 * Adding and releasing change only the shared price-request list and the two rate queues; the
 * flushes read that list later and call the API for many ids at once. A record's Sent flag parts
 * the instruments already asked for from those still waiting, and a record at 0 lives on until the
 * unsubscribe flush deletes it. The leg functions choose between this path and the own price
 * store.
 */
#include "ctp/Ctpsubscribe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ctp/Ctplookup.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "links/Pricereq.h"

namespace {

using qm::ctpapi::SetText;

using TInstrumentId = char[kCtpCodeSize];

// The price-request list and the rate queues are searched by this id, the instrument list by the
// code, so callers keep both at hand.
void InstrumentIdOf(const char* code, TInstrumentId& id)
{
    SetText(id, CtpInstrumentIdOf(code).c_str());
}

bool IsQueued(const std::vector<std::string>& queue, const char* id)
{
    return std::find(queue.begin(), queue.end(), id) != queue.end();
}

void Unqueue(std::vector<std::string>& queue, const char* id)
{
    queue.erase(std::remove(queue.begin(), queue.end(), id), queue.end());
}

// Looks up the product behind each queued id; an id whose lookup fails is passed over. Two
// contracts of one product can thus wait with two margin entries but share a single commission
// entry.
bool SameProductQueued(const std::vector<std::string>& queue, const char* productId)
{
    for (const std::string& queued : queue) {
        CThostFtdcInstrumentField instrument{};
        if (CtpInstrumentFieldOf(queued.c_str(), instrument) == 0 &&
            std::strncmp(instrument.ProductID, productId, sizeof instrument.ProductID) == 0)
            return true;
    }
    return false;
}

// The rates a newly referenced instrument still lacks, queued for the
// query cycle: margins per instrument, commissions per product.
void QueueRateQueries(TCtpDataLink& data, const char* code, const char* id)
{
    const TCtpInstCodeData* instrument = data.InstrumentList->FindRecord(code);
    if (!instrument)
        return;
    // Each rate needs its received flag unset and no waiting entry, so a second reference adds
    // nothing that is already queued.
    if (!instrument->MarginReceived && !IsQueued(data.MarginQueryQueue, id))
        data.MarginQueryQueue.emplace_back(id);
    if (!instrument->CommissionReceived &&
        !SameProductQueued(data.CommissionQueryQueue, instrument->Instrument.ProductID))
        data.CommissionQueryQueue.emplace_back(id);
}

bool ListsReady(const TCtpDataLink* data)
{
    return data && data->ListsMade;
}

// The ids as the market-data calls take them.
class TIdBatch {
  public:
    void Add(const char* id) { ids_.emplace_back(id); }
    bool Empty() const { return ids_.empty(); }
    // The call takes writable char pointers, so they lead into ids_ itself and hold only while no
    // id is added. The call's result is passed back unchanged.
    int Send(int (*const call)(char**, int))
    {
        std::vector<char*> pointers;
        pointers.reserve(ids_.size());
        for (std::string& id : ids_)
            pointers.push_back(id.data());
        return call(pointers.data(), static_cast<int>(pointers.size()));
    }

  private:
    std::vector<std::string> ids_;
};

} // namespace

int32_t CtpPriceSourceOf(const char* code)
{
    const TCtpDataLink* data = CtpData();
    if (!ListsReady(data) || !CtpSessionReady() || !code)
        return kPriceSourceOwn;
    TInstrumentId key;
    SetText(key, code);
    return data->InstrumentList->Exists(key) ? kPriceSourceCtp : kPriceSourceOwn;
}

void SubscribeArbLegPrice(const char* code, int32_t source)
{
    // A source outside the three constants matches neither branch below and does nothing.
    if (source == kPriceSourceByCode)
        source = CtpPriceSourceOf(code);
    if (source == kPriceSourceCtp)
        CtpPriceRequestAdd(code);
    else if (source == kPriceSourceOwn)
        SubscribePrice(code, kPriceKindFull);
}

void ReleaseArbLegPrice(const char* code, int32_t source)
{
    if (source == kPriceSourceByCode)
        source = CtpPriceSourceOf(code);
    if (source == kPriceSourceCtp)
        CtpPriceRequestRelease(code);
    else if (source == kPriceSourceOwn)
        ReleasePrice(code, kPriceKindFull);
}

void CtpPriceRequestAdd(const char* code)
{
    TCtpDataLink* data = CtpData();
    if (!ListsReady(data) || !code || !*code)
        return;
    TInstrumentId key;
    SetText(key, code);
    TInstrumentId id;
    InstrumentIdOf(key, id);
    if (const int index = data->PriceReqList->Find(id); index >= 0) {
        TCTPPriceReq* known = data->PriceReqList->AtForUpdate(index);
        // The count stops at 32767 instead of overflowing.
        if (known->RefCount < INT16_MAX)
            ++known->RefCount;
    } else {
        TCTPPriceReq request{};
        SetText(request.InstrumentID, id);
        request.RefCount = 1;
        // A record the list refuses queues no rates either.
        if (data->PriceReqList->AddRecord(request) < 0)
            return;
    }
    // Runs for a known record too: a release to 0 may have taken its id off the queues, and the
    // next reference has to put back what is still lacking.
    QueueRateQueries(*data, key, id);
}

void CtpPriceRequestRelease(const char* code)
{
    TCtpDataLink* data = CtpData();
    if (!ListsReady(data) || !code)
        return;
    TInstrumentId key;
    SetText(key, code);
    TInstrumentId id;
    InstrumentIdOf(key, id);
    const int index = data->PriceReqList->Find(id);
    if (index < 0)
        return;
    TCTPPriceReq* request = data->PriceReqList->AtForUpdate(index);
    // A count of 0 keeps the record and its Sent flag, so a reference added before the unsubscribe
    // flush makes it 1 again without a second subscribe call.
    if (request->RefCount > 0)
        --request->RefCount;
    if (request->RefCount == 0 && data->InstrumentList->Exists(key)) {
        Unqueue(data->MarginQueryQueue, id);
        Unqueue(data->CommissionQueryQueue, id);
    }
}

void CtpQueueHeldRateQueries()
{
    TCtpDataLink* data = CtpData();
    if (!ListsReady(data))
        return;
    for (int32_t i = 0; i < data->PriceReqList->Count(); ++i) {
        const TCTPPriceReq& request = *data->PriceReqList->At(i);
        if (request.RefCount == 0)
            continue;
        char code[31];
        // QueueRateQueries searches by code; an id without a mapped code is used as the code
        // itself.
        if (CtpMappedCodeOf(request.InstrumentID, code) != 0)
            SetText(code, request.InstrumentID);
        QueueRateQueries(*data, code, request.InstrumentID);
    }
}

void CtpFlushSubscriptions()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!ListsReady(data) || !api)
        return;
    TCTPPriceReqList& requests = *data->PriceReqList;
    // Reads and clears the flag in one atomic step, so a reconnect signalled afterwards is kept
    // for the next flush.
    if (data->MdResubscribe.exchange(0)) {
        for (int32_t i = 0; i < requests.Count(); ++i)
            if (requests.At(i)->RefCount > 0 && requests.At(i)->Sent)
                requests.AtForUpdate(i)->Sent = 0;
    }
    if (!data->MdCreated || !data->MdConnected)
        return;
    TIdBatch batch;
    for (int32_t i = 0; i < requests.Count(); ++i)
        if (requests.At(i)->RefCount > 0 && !requests.At(i)->Sent)
            batch.Add(requests.At(i)->InstrumentID);
    // After a failed call Sent stays 0, and the next flush tries the same ids again.
    if (batch.Empty() || batch.Send(CtpMdSubscribe) != 0)
        return;
    // The same test as in the loop above picks exactly the records just sent, provided that the
    // list does not change between the two loops.
    for (int32_t i = 0; i < requests.Count(); ++i)
        if (requests.At(i)->RefCount > 0 && !requests.At(i)->Sent)
            requests.AtForUpdate(i)->Sent = 1;
}

void CtpFlushUnsubscriptions()
{
    TCtpDataLink* data = CtpData();
    if (!ListsReady(data))
        return;
    TCTPPriceReqList& requests = *data->PriceReqList;
    TIdBatch batch;
    // Runs backwards so that a deletion moves no record still to be visited.
    for (int32_t i = requests.Count() - 1; i >= 0; --i) {
        if (requests.At(i)->RefCount != 0)
            continue;
        // The batch copies the id, which has to happen before the record goes.
        batch.Add(requests.At(i)->InstrumentID);
        requests.Delete(i);
    }
    // A front that is not connected holds no subscription of ours.
    if (!batch.Empty() && data->MdCreated && data->MdConnected)
        (void)batch.Send(CtpMdUnsubscribe);
}
