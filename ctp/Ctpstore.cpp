/*
 * Creates, resets and frees what the futures session object holds, and carries records and status
 * texts between the futures threads and the GUI thread. CtpDataInit sets up the rings and makes
 * the lists once; CtpClearData then empties the lists between sessions without destroying them,
 * and CtpDataFree destroys them at the end. The free functions reach the object through CtpData
 * and do nothing when it is null, except that CtpDataInit reports -1. Small mutexes guard the data
 * that more than one thread touches, while drop counts are atomics that CtpLogDrops collects.
 */
#include "ctp/Ctpstore.h"

#include "core/Commonio.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctprequests.h"

namespace {

// Indexed by TCtpRing, so the order must follow that enum: index 2 is kCtpPosDetailRing, "position
// detail". A ring added to the enum without a name here would leave a null pointer for CtpLogDrops
// to append.
constexpr const char* kRingNames[kCtpRingCount] = {
    "account",    "order",       "position detail", "trade",
    "instrument", "market data", "settlement",      "instrument status"};

// The null test lets callers run before CtpDataInit or after CtpDataFree, when the pointers are
// empty.
template <class List> void ClearFlags(const std::unique_ptr<List>& list)
{
    if (list)
        list->ClearAllFlags();
}

template <class List> void Empty(const std::unique_ptr<List>& list)
{
    if (list)
        list->ClearList();
}

} // namespace

// The trailing () zeroes the slots. The rings know nothing of this storage until InitRings hands
// it over.
TCtpDataLink::TCtpDataLink()
    : accountSlots_(new CThostFtdcTradingAccountField[kCtpRingSlots]()),
      orderSlots_(new CThostFtdcOrderField[kCtpRingSlots]()),
      posDetailSlots_(new TCtpPosDetailEntry[kCtpRingSlots]()),
      tradeSlots_(new CThostFtdcTradeField[kCtpRingSlots]()),
      instrumentSlots_(new TCtpInstCodeData[kCtpRingSlots]()),
      marketDataSlots_(new CThostFtdcDepthMarketDataField[kCtpRingSlots]()),
      settlementSlots_(new CThostFtdcSettlementInfoField[kCtpRingSlots]()),
      instStatusSlots_(new CThostFtdcInstrumentStatusField[kCtpRingSlots]())
{
    SendOrderInsert = CtpReqOrderInsert;
    SendOrderAction = CtpReqOrderAction;
}

void TCtpDataLink::InitRings()
{
    // The storage passes as void*, so the compiler cannot check it: ring number, slot array and
    // sizeof must name the same record type on each line below.
    const auto init = [this](TCtpRing ring, void* slots, size_t size) {
        Rings[ring].Init(slots, static_cast<int32_t>(size), kCtpRingSlots);
    };
    init(kCtpAccountRing, accountSlots_.get(), sizeof(CThostFtdcTradingAccountField));
    init(kCtpOrderRing, orderSlots_.get(), sizeof(CThostFtdcOrderField));
    init(kCtpPosDetailRing, posDetailSlots_.get(), sizeof(TCtpPosDetailEntry));
    init(kCtpTradeRing, tradeSlots_.get(), sizeof(CThostFtdcTradeField));
    init(kCtpInstrumentRing, instrumentSlots_.get(), sizeof(TCtpInstCodeData));
    init(kCtpMarketDataRing, marketDataSlots_.get(), sizeof(CThostFtdcDepthMarketDataField));
    init(kCtpSettlementRing, settlementSlots_.get(), sizeof(CThostFtdcSettlementInfoField));
    init(kCtpInstStatusRing, instStatusSlots_.get(), sizeof(CThostFtdcInstrumentStatusField));
}

void TCtpDataLink::SetLoginRecord(const CThostFtdcRspUserLoginField& record)
{
    const std::lock_guard lock(recordLock_);
    login_ = record;
}

CThostFtdcRspUserLoginField TCtpDataLink::LoginRecord() const
{
    // The copy is made while the lock is held, so a reader never gets a record half overwritten by
    // SetLoginRecord.
    const std::lock_guard lock(recordLock_);
    return login_;
}

void TCtpDataLink::SetInvestorRecord(const CThostFtdcInvestorField& record)
{
    const std::lock_guard lock(recordLock_);
    investor_ = record;
}

CThostFtdcInvestorField TCtpDataLink::InvestorRecord() const
{
    const std::lock_guard lock(recordLock_);
    return investor_;
}

int TCtpDataLink::PushTo(TCtpRing ring, const void* record)
{
    const int result = Rings[ring].Push(record);
    // Only a full ring counts as a drop; other results just go back to the caller. Relaxed order
    // is enough because the counter publishes no other data.
    if (result == TCyclicList::kFull)
        RingDrops[ring].fetch_add(1, std::memory_order_relaxed);
    return result;
}

int TCtpDataLink::PushAccount(const CThostFtdcTradingAccountField& record)
{
    // PushTo takes no lock itself, so account records pushed from several threads must come
    // through here.
    const std::lock_guard lock(accountPushLock_);
    return PushTo(kCtpAccountRing, &record);
}

void TCtpDataLink::QueueStatusText(const TCtpStatusText& status)
{
    const std::lock_guard lock(statusLock_);
    // With 16 texts waiting, the oldest gives way to the new one, so the latest status still
    // reaches the GUI thread.
    if (statusTexts_.size() >= kMaxQueuedTexts)
        statusTexts_.erase(statusTexts_.begin());
    statusTexts_.push_back(status);
}

std::vector<TCtpStatusText> TCtpDataLink::TakeStatusTexts()
{
    const std::lock_guard lock(statusLock_);
    std::vector<TCtpStatusText> taken;
    // Swapping empties the queue in one step: each text is handed out once, and the caller works
    // through them without holding the lock.
    taken.swap(statusTexts_);
    return taken;
}

TCtpDataLink* CtpData()
{
    return CtpStore->DataLink();
}

int CtpDataInit()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return -1;
    data->QueryStepNo = 0;
    data->InitRings();
    data->AccMktRec = std::make_unique<TCTPAccMktRec>(1, 0);
    data->AccOrderList = std::make_unique<TCTPAccOrderList>(20000);
    data->ChangeOrderList = std::make_unique<TCTPAccOrderList>(100);
    data->AccPosList = std::make_unique<TCTPAccPosList>(1000, 0);
    data->AccPosDetailList = std::make_unique<TCTPAccPosDetailList>(1000);
    data->TradeLogList = std::make_unique<TCTPTradeLogList>(10000);
    data->PriceList = std::make_unique<TCTPPriceList>(1000);
    data->InstrumentList = std::make_unique<TCTPInstrumentList>(1000);
    data->InstCodeMappingList = std::make_unique<TCTPInstCodeMappingList>(1000);
    // The user confirms the whole statement, so every line of it is kept.
    data->SettlementInfoList = std::make_unique<TCTPAccSettlementInfoList>(20, 1);
    data->PriceReqList = std::make_unique<TCTPPriceReqList>(300, 0);
    data->TraTimeList = std::make_unique<TCTPTraTimeList>(100, 0);
    data->InstStatusList = std::make_unique<TCTPInstStatusList>(100, 0);
    data->TradeFronts.clear();
    data->PriceFronts.clear();
    data->MarginQueryQueue.clear();
    data->CommissionQueryQueue.clear();
    // The account list gets its single row now; CtpClearData later zeroes that row in place.
    if (!data->AccMktRec->AppendEmpty()) {
        CtpDataFree();
        return -1;
    }
    // Set last, once the lists exist; CtpDataFree turns it off before the first list goes.
    data->ListsMade = true;
    return 0;
}

void CtpDataFree()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    data->ListsMade = false;
    data->AccMktRec.reset();
    data->AccOrderList.reset();
    data->ChangeOrderList.reset();
    data->AccPosList.reset();
    data->AccPosDetailList.reset();
    data->TradeLogList.reset();
    data->PriceList.reset();
    data->InstrumentList.reset();
    data->InstCodeMappingList.reset();
    data->SettlementInfoList.reset();
    data->PriceReqList.reset();
    data->TraTimeList.reset();
    data->InstStatusList.reset();
    data->TradeFronts.clear();
    data->PriceFronts.clear();
    data->MarginQueryQueue.clear();
    data->CommissionQueryQueue.clear();
}

// Leaves RequestId alone, so request numbers run on across sessions: if the last was 57, the next
// session starts at 58.
void CtpResetSession()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    data->QueryStepNo = 0;
    data->TraderReady = 0;
    data->MdCreated = 0;
    data->NeedSettlementConfirm = 0;
    data->InstrumentsLastSeen = 0;
    data->InstrumentsLoaded = 0;
    data->MdConnected = 0;
    data->MdResubscribe = 0;
    data->LoginCompleted = false;
    data->StatementDelay.Init();
    // The state becomes idle only after the flags and values belonging to the old session are
    // reset.
    data->SessionState = 0;
}

// The list objects stay, so pointers to them remain valid, but pointers to their records do not.
// The rings and drop counters are not touched here.
void CtpClearData()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    CtpResetSession();
    // Overwritten, not emptied: ClearList would remove the row that CtpDataInit appended, and
    // nothing here adds it back.
    if (data->AccMktRec && data->AccMktRec->Count() > 0) {
        *data->AccMktRec->AtForUpdate(0) = CThostFtdcTradingAccountField{};
    }
    Empty(data->ChangeOrderList);
    Empty(data->AccOrderList);
    Empty(data->AccPosList);
    Empty(data->AccPosDetailList);
    Empty(data->TradeLogList);
    Empty(data->PriceList);
    Empty(data->InstrumentList);
    Empty(data->InstCodeMappingList);
    Empty(data->SettlementInfoList);
    Empty(data->PriceReqList);
    data->MarginQueryQueue.clear();
    data->CommissionQueryQueue.clear();
    data->TradeFronts.clear();
    data->PriceFronts.clear();
    Empty(data->InstStatusList);
}

void CtpStartTimers()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    data->QueryTimer.Set(2.0);
    // Without this the first query would wait out the 2 s interval.
    data->QueryTimer.Expire();
    data->PriceSubTimer.Set(1.0);
    data->PriceSubTimer.Expire();
}

// Clearing before the last window has refreshed would hide changes from it. A further list shown
// in a window needs its line here, or its records stay marked as changed.
void CtpClearUpdateFlags()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    ClearFlags(data->AccMktRec);
    ClearFlags(data->AccOrderList);
    ClearFlags(data->AccPosList);
    ClearFlags(data->TradeLogList);
    ClearFlags(data->PriceList);
    ClearFlags(data->InstrumentList);
    ClearFlags(data->SettlementInfoList);
    ClearFlags(data->InstStatusList);
}

void CtpLogDrops()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    std::string dropped;
    for (int32_t ring = 0; ring < kCtpRingCount; ++ring) {
        // Reads and zeroes in one step, so a drop counted meanwhile by a futures thread falls into
        // the next report and is not lost.
        const uint32_t count = data->RingDrops[ring].exchange(0, std::memory_order_relaxed);
        if (count > 0)
            dropped += " " + std::to_string(count) + " " + kRingNames[ring];
    }
    // A plain counter, as only the GUI thread touches it. Three order records lost in the ring and
    // two to full lists give "CTP records dropped: 3 order 2 by full lists".
    if (data->ListDrops > 0)
        dropped += " " + std::to_string(data->ListDrops) + " by full lists";
    data->ListDrops = 0;
    if (!dropped.empty())
        WriteLog("CTP records dropped:%s", dropped.c_str());
}
