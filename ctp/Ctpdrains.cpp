/*
 * Moves the records waiting in the data link's rings into the lists the program works from, and
 * tells the session, account and spread hosts what changed. Each public drain handles one kind of
 * record through the shared Drain loop, which does nothing until the lists are made. A poll takes
 * a limited number of records, so a long answer can spread over several polls. The hosts are
 * called directly and have to be set before records arrive. Status texts take a separate way, from
 * the link's pending texts to the windows.
 */
#include "ctp/Ctpdrains.h"

#include <cstdlib>
#include <cstring>

#include "core/Baselist.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpstore.h"

namespace {

using qm::ctpapi::SetText;

// Pops up to the drain limit of records of one ring into `take`; the
// market-data ring is emptied (at most its 255 records): depth comes by
// the hundred a second, and ten a poll at the program's poll interval would
// drop most of it.
template <class Record, class Take> void Drain(TCtpRing ring, Take&& take)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->ListsMade)
        return;
    const int32_t limit = ring == kCtpMarketDataRing ? TCyclicList::kMaxCapacity : data->DrainLimit;
    // One buffer serves the whole loop and is passed on as a modifiable object, so a handler may
    // change its copy, as StoreInstrument does.
    Record record;
    // The limit is tested before Pop, so no record is taken out of the ring and then lost when the
    // limit is reached.
    for (int32_t n = 0; n < limit && data->Rings[ring].Pop(&record) == 0; ++n)
        take(*data, record);
}

// Counts only records lost for want of room. Other results, negative ones included, are left out
// of ListDrops.
void CountFull(TCtpDataLink& data, int result)
{
    if (result == kListFull || result == kListNoMemory || result == kListNotGrowable)
        ++data.ListDrops;
}

// Falls back to the exchange's own id when no mapping is known, so the caller gets a usable code
// either way.
void MappedCode(const char* instrumentId, char (&code)[31])
{
    if (CtpMappedCodeOf(instrumentId, code) != 0)
        SetText(code, instrumentId);
}

void ShowOrderMessage(const CThostFtdcOrderField& order)
{
    ShowCtpMultiMsg(order.BrokerOrderSeq, CtpTextToDisplay(order.StatusMsg),
                    GetLangText(txt::CtpMessageTitle), '1');
}

// Keeps one entry per BrokerOrderSeq and pairs its price subscription with the entry's life:
// subscribed when the order is added, untouched when it is replaced, released when a cancel
// removes it. An order seen with status '3' and then '5' is added and subscribed, then deleted and
// released.
void StoreOrder(TCtpDataLink& data, const CThostFtdcOrderField& order)
{
    TCtpAccOrder record{};
    record.BrokerOrderSeq = order.BrokerOrderSeq;
    char code[31];
    MappedCode(order.InstrumentID, code);
    SetText(record.Code, code);
    record.Order = order;
    const bool cancelled = order.OrderStatus == '5';
    const int index = data.AccOrderList->IndexOf(&record.BrokerOrderSeq);
    if (index >= 0) {
        if (cancelled) {
            data.AccOrderList->Delete(index);
            CtpSessionHost->ReleaseLegPrice(code, 2);
        } else {
            data.AccOrderList->Replace(index, record);
        }
        return;
    }
    // A cancelled order that was never listed needs no release, because nothing was subscribed for
    // it.
    if (cancelled)
        return;
    const int result = data.AccOrderList->AddRecord(record);
    CountFull(data, result);
    // Subscribes only after the order is stored; otherwise no later cancel would find an entry and
    // release the price.
    if (result >= 0)
        CtpSessionHost->SubscribeLegPrice(code, 2);
}

// Rates arrive per product, so one record is copied to every listed instrument with that
// ProductID. An instrument that already has its commission keeps it, and a record that matches no
// listed instrument has no effect.
void ApplyCommission(TCtpDataLink& data, const TCtpInstCodeData& rates)
{
    TCTPInstrumentList& instruments = *data.InstrumentList;
    for (int32_t i = 0; i < instruments.Count(); ++i) {
        const TCtpInstCodeData* instrument = instruments.At(i);
        if (instrument->CommissionReceived ||
            std::strncmp(instrument->Instrument.ProductID, rates.Code, kCtpCodeSize) != 0)
            continue;
        TCtpInstCodeData* updated = instruments.AtForUpdate(i);
        updated->OpenRatioByMoney = rates.OpenRatioByMoney;
        updated->CloseRatioByMoney = rates.CloseRatioByMoney;
        updated->CloseTodayRatioByMoney = rates.CloseTodayRatioByMoney;
        updated->OpenRatioByVolume = rates.OpenRatioByVolume;
        updated->CloseRatioByVolume = rates.CloseRatioByVolume;
        updated->CloseTodayRatioByVolume = rates.CloseTodayRatioByVolume;
        updated->CommissionReceived = 1;
        // Runs after the new rates are in the instrument list, so the host can work out the
        // commission of open positions from them. Codes are compared here without regard to case,
        // unlike the product ids above.
        for (int32_t p = 0; p < data.AccPosList->Count(); ++p) {
            if (strncasecmp(data.AccPosList->At(p)->Code, updated->Code, kCtpCodeSize) == 0)
                CtpAccountHost->PositionCommission(*data.AccPosList->AtForUpdate(p));
        }
    }
}

void StoreInstrument(TCtpDataLink& data, TCtpInstCodeData& entry)
{
    // A margin record carries an instrument id in Code. It is turned into the program's own code
    // first, or the lookup below would miss the instrument.
    if (entry.Kind == kCtpInstMargin) {
        char code[31];
        MappedCode(entry.Code, code);
        SetText(entry.Code, code);
    }
    TCtpInstCodeData* known = data.InstrumentList->FindRecordForUpdate(entry.Code);
    if (known) {
        // Only the first margin answer is taken over. A repeated instrument record changes nothing
        // in the known entry.
        if (entry.Kind == kCtpInstMargin && !known->MarginReceived) {
            known->LongMarginRatioByMoney = entry.LongMarginRatioByMoney;
            known->ShortMarginRatioByMoney = entry.ShortMarginRatioByMoney;
            known->LongMarginRatioByVolume = entry.LongMarginRatioByVolume;
            known->ShortMarginRatioByVolume = entry.ShortMarginRatioByVolume;
            known->MarginReceived = 1;
        }
        return;
    }
    entry.Kind = 0;
    const int result = data.InstrumentList->AddRecord(entry);
    CountFull(data, result);
    // The mapping is made only for a stored record that has an exchange id, so no entry with an
    // empty id gets into it.
    if (result < 0 || entry.Instrument.InstrumentID[0] == '\0')
        return;
    TCtpInstCodeMap map{};
    SetText(map.InstrumentID, entry.Instrument.InstrumentID);
    SetText(map.Code, entry.Code);
    CountFull(data, data.InstCodeMappingList->AddRecord(map));
}

} // namespace

// Builds a position detail from a single trade. The result is cleared first, so the trade passed
// in must not be the one inside that same detail; CtpDrainPositionDetails passes the entry's trade
// and a separate copy.
void CtpTradeToPositionDetail(const CThostFtdcTradeField& trade, TCTPAccPosDetail& detail)
{
    detail = TCTPAccPosDetail{};
    SetText(detail.TradeID, trade.TradeID);
    CThostFtdcInvestorPositionDetailField& d = detail.Detail;
    std::memcpy(d.InstrumentID, trade.InstrumentID, sizeof d.InstrumentID);
    std::memcpy(d.BrokerID, trade.BrokerID, sizeof d.BrokerID);
    std::memcpy(d.InvestorID, trade.InvestorID, sizeof d.InvestorID);
    d.Direction = trade.Direction;
    // A live trade belongs to the current trading day, whatever the calendar
    // date of a night session's trade says: the positions count it as today's.
    std::memcpy(d.OpenDate, trade.TradingDay, sizeof d.OpenDate);
    std::memcpy(d.TradeID, trade.TradeID, sizeof d.TradeID);
    std::memcpy(d.TradingDay, trade.TradingDay, sizeof d.TradingDay);
    // Stays 0 when the instrument is not in the list, and CloseAmount below is then 0 as well.
    int32_t volumeMultiple = 0;
    if (TCtpDataLink* data = CtpData(); data && data->InstrumentList) {
        char code[31];
        MappedCode(trade.InstrumentID, code);
        if (const TCtpInstCodeData* instrument = data->InstrumentList->FindRecord(code)) {
            d.MarginRateByMoney = instrument->LongMarginRatioByMoney;
            volumeMultiple = instrument->Instrument.VolumeMultiple;
        }
    }
    // Offset flag '0' is an opening trade and sets volume and open price; any other flag fills the
    // closing fields. Closing 2 lots at 3500 with a multiple of 10 gives a CloseAmount of 70000.
    if (trade.OffsetFlag == '0') {
        d.Volume = trade.Volume;
        d.OpenPrice = trade.Price;
    } else {
        d.CloseVolume = trade.Volume;
        d.CloseAmount = trade.Volume * trade.Price * volumeMultiple;
    }
    // The trade brings no last settlement price, so it is borrowed from the first listed detail of
    // the same instrument, and stays 0 when there is none.
    if (TCtpDataLink* data = CtpData(); data && data->AccPosDetailList) {
        for (int32_t i = 0; i < data->AccPosDetailList->Count(); ++i) {
            const TCTPAccPosDetail* other = data->AccPosDetailList->At(i);
            if (std::strncmp(other->Detail.InstrumentID, trade.InstrumentID, sizeof d.InstrumentID) == 0) {
                d.LastSettlementPrice = other->Detail.LastSettlementPrice;
                break;
            }
        }
    }
    detail.Trade = trade;
}

void CtpDrainAccount()
{
    Drain<CThostFtdcTradingAccountField>(kCtpAccountRing, [](TCtpDataLink& data, const auto& account) {
        // The list holds the account in record 0, so when several answers wait, the last one
        // popped remains.
        data.AccMktRec->Replace(0, account);
    });
}

void CtpDrainOrders()
{
    Drain<CThostFtdcOrderField>(kCtpOrderRing, [](TCtpDataLink& data, const CThostFtdcOrderField& order) {
        // Both hosts are told before any of the checks, so they also see orders that are not
        // stored below.
        CtpSpreadHost->OnCtpOrder(order);
        CtpAccountHost->ReinsertAfterCancel(order);
        // These orders are shown whatever the message setting says, and they never enter the order
        // list.
        if (order.OrderSubmitStatus == '9') {
            ShowOrderMessage(order);
            return;
        }
        // The message depends on the setting and is left out for fully traded, partly traded and
        // unknown orders; the order is stored in either case.
        if (order.OrderSubmitStatus == '8' && data.ShowOrderTradeMsg && order.OrderStatus != '0' &&
            order.OrderStatus != '1' && order.OrderStatus != 'a')
            ShowOrderMessage(order);
        StoreOrder(data, order);
    });
}

void CtpDrainPositionDetails()
{
    Drain<TCtpPosDetailEntry>(kCtpPosDetailRing, [](TCtpDataLink& data, const TCtpPosDetailEntry& entry) {
        // Marks the beginning of a new query answer. The old positions go first, or the details
        // that follow would be added on top of them.
        if (entry.AnswerStart) {
            CtpAccountHost->ForgetPositions();
            return;
        }
        TCTPAccPosDetail detail = entry.Detail;
        if (entry.LiveTrade)
            CtpTradeToPositionDetail(entry.Detail.Trade, detail);
        // The host gets the detail before the list does, so during this call the list still holds
        // the state without it.
        CtpAccountHost->RebuildPositions(detail);
        // The list is keyed by TradeID: a detail that comes again replaces its entry instead of
        // standing there twice.
        if (data.AccPosDetailList->Exists(detail.TradeID))
            data.AccPosDetailList->ReplaceByKey(detail.TradeID, detail);
        else
            CountFull(data, data.AccPosDetailList->AddRecord(detail));
    });
}

void CtpDrainTrades()
{
    Drain<CThostFtdcTradeField>(kCtpTradeRing, [](TCtpDataLink& data, const CThostFtdcTradeField& trade) {
        TCtpDoneTrade record{};
        SetText(record.TradeID, trade.TradeID);
        char code[31];
        MappedCode(trade.InstrumentID, code);
        SetText(record.Code, code);
        record.Trade = trade;
        const int result = data.TradeLogList->AddRecord(record);
        CountFull(data, result);
        // A trade the query already brought is neither stored nor announced again.
        if (result >= 0 && trade.SequenceNo == 0 && data.ShowOrderTradeMsg)
            ShowCtpMultiMsg(std::atoi(trade.TradeID), GetLangText(txt::TradeAlert),
                            GetLangText(txt::CtpMessageTitle), '2');
    });
}

void CtpDrainMarketData()
{
    Drain<CThostFtdcDepthMarketDataField>(kCtpMarketDataRing, [](TCtpDataLink& data, const auto& depth) {
        char code[31];
        MappedCode(depth.InstrumentID, code);
        if (TCtpProduct* product = data.PriceList->FindRecordForUpdate(code)) {
            // Must be read before Depth is overwritten. With 100 held and 130 arriving, PrevVolume
            // becomes 100 and the difference is the 30 traded in between.
            product->PrevVolume = product->Depth.Volume;
            product->Depth = depth;
            return;
        }
        TCtpProduct product{};
        SetText(product.Code, code);
        // The first price has no predecessor, so both volumes are equal and the difference is 0,
        // not the whole day's volume.
        product.PrevVolume = depth.Volume;
        product.Depth = depth;
        const int result = data.PriceList->AddRecord(product);
        CountFull(data, result);
        // Announced only when a code first enters the list; later prices return above after
        // updating the entry.
        if (result >= 0)
            CtpAccountHost->NewPrice(code);
    });
}

void CtpDrainInstruments()
{
    // Checked here as well as in Drain, because the link is used again after the draining.
    TCtpDataLink* data = CtpData();
    if (!data || !data->ListsMade)
        return;
    Drain<TCtpInstCodeData>(kCtpInstrumentRing, [](TCtpDataLink& link, TCtpInstCodeData& entry) {
        if (entry.Kind == kCtpInstCommission)
            ApplyCommission(link, entry);
        else
            StoreInstrument(link, entry);
    });
    // The last record may have been received while earlier ones still wait in the ring. With 25
    // records and a limit of 10, three polls are needed, and only the third finds the ring empty
    // and finishes.
    if (data->InstrumentsLastSeen && data->Rings[kCtpInstrumentRing].Count() == 0) {
        // Set before the two hosts are called, so they already find the instruments marked as
        // loaded.
        data->InstrumentsLoaded = 1;
        CtpSessionHost->QueueHeldRates();
        CtpAccountHost->InstrumentsLoaded();
        // Cleared so that the next poll does not announce the same completion again.
        data->InstrumentsLastSeen = 0;
    }
}

void CtpDrainInstrumentStatus()
{
    Drain<CThostFtdcInstrumentStatusField>(kCtpInstStatusRing, [](TCtpDataLink& data, const auto& status) {
        // Keyed by exchange, so the list keeps one entry for each, with the status that came last.
        if (data.InstStatusList->Exists(status.ExchangeID))
            data.InstStatusList->ReplaceByKey(status.ExchangeID, status);
        else
            CountFull(data, data.InstStatusList->AddRecord(status));
    });
}

void CtpDrainSettlementInfo()
{
    Drain<CThostFtdcSettlementInfoField>(kCtpSettlementRing, [](TCtpDataLink& data, const auto& line) {
        // Lines are appended in the order they arrive, and nothing is emptied here.
        CountFull(data, data.SettlementInfoList->AddRecord(line));
    });
}

void CtpApplyStatusTexts()
{
    // Unlike the drains, this needs only the link and not the lists, so texts can appear before
    // the lists are made.
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    for (const TCtpStatusText& status : data->TakeStatusTexts()) {
        // Return errors are passed on with their number and unconverted text and skip the text
        // selection below.
        if (status.target == TCtpStatusText::ReturnError) {
            RaiseCtpReturnError(status.errorId, status.text);
            continue;
        }
        std::string text;
        switch (status.kind) {
        case TCtpStatusText::ById:
            text = GetLangText(status.textId);
            break;
        case TCtpStatusText::ByErrorNumber:
            text = CtpErrorText(status.errorId);
            break;
        case TCtpStatusText::ByFrontText:
            text = CtpTextToDisplay(status.text);
            break;
        }
        if (status.target == TCtpStatusText::MainWindow) {
            CtpSessionHost->ShowStatus(text);
            continue;
        }
        CtpLoginBoxHost->SetStatusText(text);
        // Reached only by texts for the login box; the flag has no effect on a text for the main
        // window.
        if (status.enableLogin)
            CtpLoginBoxHost->EnableLogin();
    }
}
