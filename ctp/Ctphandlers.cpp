/*
 * Turns the futures API's callbacks into queued records and session state. Handlers that need the
 * session fetch it through CtpData() and return when there is none. Texts are ended within their
 * fields before they are read; records then wait in a ring for the drains, while flags and
 * SessionState steer the poll. A connection sends the login request, its answer sends the investor
 * query and sets state 5, and the settlement answers lead to 13 or 16. Queried and pushed records
 * share rings, so pushed orders and trades have a field overwritten to tell them apart.
 */
#include "ctp/Ctphandlers.h"

#include <cstring>
#include <type_traits>

#include "core/Commonio.h"
#include "core/Textids.h"
#include "ctp/Ctphosts.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpstore.h"

namespace {

using qm::ctpapi::SetText;

// A record from the front with every text ended within its field, whatever
// the front sent.
template <class Record> Record Terminated(const Record& record)
{
    Record copy = record;
    qm::ctpapi::VisitFields(copy, [](const char*, auto& member) {
        // Array members are treated as texts; numbers and single characters are left as they are.
        // A field filled to the end loses its last character, so four bytes ZZZZ become ZZZ, while
        // a shorter text is unchanged because its own zero still ends it.
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(member)>>)
            member[std::extent_v<std::remove_reference_t<decltype(member)>> - 1] = '\0';
    });
    return copy;
}

// No info at all counts as success, and so does an info whose ErrorID is 0.
bool Failed(const CThostFtdcRspInfoField* info)
{
    return info && info->ErrorID != 0;
}

void QueueStatusText(TCtpDataLink& data, TCtpStatusText::Target target, TCtpStatusText::Kind kind,
                     TextId textId, int32_t errorId, const char* text, bool enableLogin)
{
    TCtpStatusText status;
    status.target = target;
    status.kind = kind;
    status.textId = textId;
    status.errorId = errorId;
    // Null when the text is to be found by its id or by the error number; the investor answer is
    // the one that hands over the front's own message.
    if (text)
        SetText(status.text, text);
    status.enableLogin = enableLogin;
    data.QueueStatusText(status);
}

void QueueLoginBoxText(TCtpDataLink& data, TCtpStatusText::Kind kind, TextId textId, int32_t errorId,
                       const char* text, bool enableLogin)
{
    QueueStatusText(data, TCtpStatusText::LoginBox, kind, textId, errorId, text, enableLogin);
}

// The login's outcome, for the login box; after a lost connection also for
// the account window's status line, which then no longer claims the
// connection lost once the front answered the login again.
void QueueLoginTexts(TCtpDataLink& data, TCtpStatusText::Kind kind, TextId textId, int32_t errorId,
                     bool enableLogin)
{
    QueueLoginBoxText(data, kind, textId, errorId, nullptr, enableLogin);
    // The exchange reads and clears the flag in one step, so one lost connection gives the main
    // window one login outcome. A first login, with nothing lost before it, writes to the login
    // box alone.
    if (data.FrontLost.exchange(0))
        QueueStatusText(data, TCtpStatusText::MainWindow, kind, textId, errorId, nullptr, false);
}

template <class Record> void PushRecord(TCtpRing ring, const Record* record)
{
    TCtpDataLink* data = CtpData();
    // A null record, as in an answer without data, queues nothing.
    if (data && record) {
        const Record copy = Terminated(*record);
        data->PushTo(ring, &copy);
    }
}

} // namespace

void OnCtpFrontConnected()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    data->FrontConnected = 1;
    // A failed send raises its own popup.
    (void)CtpSessionHost->ReqUserLogin();
}

void OnCtpFrontDisconnected(int /*reason*/)
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    TCtpStatusText status;
    status.target = TCtpStatusText::MainWindow;
    status.textId = txt::CtpConnectionLost;
    data->QueueStatusText(status);
    // Raised after the lost text is queued, so a login outcome that finds the flag set is queued
    // behind that text and replaces it on the status line.
    data->FrontLost = 1;
    data->TraderReady = 0;
}

void OnCtpRspUserLogin(CThostFtdcRspUserLoginField* record, CThostFtdcRspInfoField* info, int, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    // Success needs both a record and no error: an info with ErrorID 0 beside the record still
    // logs in, while a record beside a nonzero ErrorID is refused below.
    if (record && !Failed(info)) {
        data->SetLoginRecord(Terminated(*record));
        QueueLoginTexts(*data, TCtpStatusText::ById, txt::LoadSettlementInfo, 0, false);
        data->TraderReady = 1;
        // The investor query goes before the session moves on: this runs on
        // the API's thread, and the poll sends the next query as soon as it
        // sees the new state.
        (void)CtpSessionHost->ReqQryInvestor();
        data->SessionState = 5;
        return;
    }
    // A refusal such as ErrorID 48 resets the state to 0 and enables the login controls again.
    // With ErrorID 0 and no record the state is reset too, but the controls are not enabled. With
    // neither record nor info nothing changes.
    if (info) {
        QueueLoginTexts(*data, TCtpStatusText::ByErrorNumber, txt::NoText, info->ErrorID, info->ErrorID != 0);
        data->SessionState = 0;
    }
}

void OnCtpRspUserLogout(CThostFtdcUserLogoutField* record, CThostFtdcRspInfoField*, int, bool)
{
    TCtpDataLink* data = CtpData();
    if (data && record)
        data->TraderReady = 0;
}

void OnCtpRspQryInvestor(CThostFtdcInvestorField* record, CThostFtdcRspInfoField* info, int, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    if (record) {
        data->SetInvestorRecord(Terminated(*record));
    } else if (info) {
        // The message is read from the ended copy, since the front may fill the field without a
        // closing zero; the number needs no such care.
        const CThostFtdcRspInfoField message = Terminated(*info);
        QueueLoginBoxText(*data, TCtpStatusText::ByFrontText, txt::NoText, info->ErrorID, message.ErrorMsg,
                          info->ErrorID != 0);
    }
}

void OnCtpRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* record, CThostFtdcRspInfoField*,
                                      int, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    // Any confirmation counts; its date is not compared with the trading day.
    data->NeedSettlementConfirm = record ? 0 : 1;
    // An existing confirmation goes straight to state 16; without one the session goes to 13 with
    // NeedSettlementConfirm set to 1.
    data->SessionState = record ? 16 : 13;
}

void OnCtpRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* record, CThostFtdcRspInfoField* info,
                                   int, bool)
{
    TCtpDataLink* data = CtpData();
    // An answer with neither record nor info leaves the state where it was. NeedSettlementConfirm
    // is not touched here; only the query's answer sets it.
    if (data && (record || info))
        data->SessionState = 16;
}

void OnCtpRspQrySettlementInfo(CThostFtdcSettlementInfoField* record, CThostFtdcRspInfoField*, int, bool)
{
    PushRecord(kCtpSettlementRing, record);
}

void OnCtpRspQryTradingAccount(CThostFtdcTradingAccountField* record, CThostFtdcRspInfoField*, int, bool)
{
    TCtpDataLink* data = CtpData();
    if (data && record)
        data->PushAccount(Terminated(*record));
}

void OnCtpRspQryOrder(CThostFtdcOrderField* record, CThostFtdcRspInfoField* info, int, bool)
{
    // The test is for the info itself, not for its ErrorID, so a record that comes with any info
    // is dropped. The trade query below does the same.
    if (!info)
        PushRecord(kCtpOrderRing, record);
}

void OnCtpRspQryTrade(CThostFtdcTradeField* record, CThostFtdcRspInfoField* info, int, bool)
{
    if (!info)
        PushRecord(kCtpTradeRing, record);
}

void OnCtpRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* record,
                                       CThostFtdcRspInfoField* info, int requestId, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data || Failed(info))
        return;
    // Each answer, an empty one too, is the whole of the account's details:
    // a query asked again after a reconnection replaces what the session
    // holds instead of adding to it.
    if (requestId != data->PosDetailAnswerId) {
        data->PosDetailAnswerId = requestId;
        TCtpPosDetailEntry start{};
        start.AnswerStart = 1;
        data->PushTo(kCtpPosDetailRing, &start);
    }
    if (info || !record)
        return;
    TCtpPosDetailEntry entry{};
    entry.Detail.Detail = Terminated(*record);
    // The entry's own TradeID is filled here as it is for a live trade, so both sorts carry their
    // key in the same field.
    SetText(entry.Detail.TradeID, entry.Detail.Detail.TradeID);
    data->PushTo(kCtpPosDetailRing, &entry);
}

void OnCtpRspQryInstrument(CThostFtdcInstrumentField* record, CThostFtdcRspInfoField*, int, bool isLast)
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return;
    if (record) {
        TCtpInstCodeData entry{};
        entry.Instrument = Terminated(*record);
        // The code is derived from id and product class: SP a2401&a2405 of class 3 becomes
        // A2401/A2405. The instrument inside the entry keeps the front's spelling.
        SetText(entry.Code,
                CtpInstrumentCode(entry.Instrument.InstrumentID, entry.Instrument.ProductClass).c_str());
        entry.Kind = kCtpInstInstrument;
        data->PushTo(kCtpInstrumentRing, &entry);
    }
    // Set after the push, so the last instrument is already in the ring when the flag is seen. A
    // last callback without a record sets it too, otherwise an empty end would leave the list
    // unfinished.
    if (isLast)
        data->InstrumentsLastSeen = 1;
}

void OnCtpRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* record, CThostFtdcRspInfoField*,
                                     int, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data || !record)
        return;
    // The id is mapped to the terminal's code by the drain: the mapping list
    // belongs to the GUI thread.
    TCtpInstCodeData entry{};
    // The ended copy is a temporary that lives until this statement finishes, long enough for
    // SetText to copy the id. The ratios below are plain numbers and come straight from the
    // record.
    SetText(entry.Code, Terminated(*record).InstrumentID);
    entry.MarginReceived = 1;
    entry.Kind = kCtpInstMargin;
    entry.LongMarginRatioByMoney = record->LongMarginRatioByMoney;
    entry.ShortMarginRatioByMoney = record->ShortMarginRatioByMoney;
    entry.LongMarginRatioByVolume = record->LongMarginRatioByVolume;
    entry.ShortMarginRatioByVolume = record->ShortMarginRatioByVolume;
    data->PushTo(kCtpInstrumentRing, &entry);
}

void OnCtpRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* record,
                                         CThostFtdcRspInfoField*, int, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data || !record)
        return;
    // A rate per product carries the product id.
    TCtpInstCodeData entry{};
    SetText(entry.Code, Terminated(*record).InstrumentID);
    entry.CommissionReceived = 1;
    // Instruments, margins and commissions share one ring and one entry type; Kind tells which
    // part of the entry is filled, the rest staying zero.
    entry.Kind = kCtpInstCommission;
    entry.OpenRatioByMoney = record->OpenRatioByMoney;
    entry.CloseRatioByMoney = record->CloseRatioByMoney;
    entry.CloseTodayRatioByMoney = record->CloseTodayRatioByMoney;
    entry.OpenRatioByVolume = record->OpenRatioByVolume;
    entry.CloseRatioByVolume = record->CloseRatioByVolume;
    entry.CloseTodayRatioByVolume = record->CloseTodayRatioByVolume;
    data->PushTo(kCtpInstrumentRing, &entry);
}

void OnCtpRtnInstrumentStatus(CThostFtdcInstrumentStatusField* record)
{
    PushRecord(kCtpInstStatusRing, record);
}

void OnCtpRtnOrder(CThostFtdcOrderField* record)
{
    TCtpDataLink* data = CtpData();
    if (!data || !record)
        return;
    CThostFtdcOrderField order = Terminated(*record);
    // Whatever submit status came is overwritten; orders from the query keep theirs.
    order.OrderSubmitStatus = '8'; // pushed by the exchange
    data->PushTo(kCtpOrderRing, &order);
}

void OnCtpRspOrderInsert(CThostFtdcInputOrderField* record, CThostFtdcRspInfoField* info, int, bool)
{
    TCtpDataLink* data = CtpData();
    if (!data || !info)
        return;
    CThostFtdcOrderField order{};
    // Without a record the refusal is still queued, with just the two status marks and the message
    // set.
    if (record) {
        const CThostFtdcInputOrderField input = Terminated(*record);
        // The sizes are those of the order's fields, so these copies rely on both records
        // declaring each text at the same length. Changing the length of one side would read past
        // the source or cut off its closing zero.
        std::memcpy(order.BrokerID, input.BrokerID, sizeof order.BrokerID);
        std::memcpy(order.InvestorID, input.InvestorID, sizeof order.InvestorID);
        std::memcpy(order.InstrumentID, input.InstrumentID, sizeof order.InstrumentID);
        std::memcpy(order.OrderRef, input.OrderRef, sizeof order.OrderRef);
        std::memcpy(order.UserID, input.UserID, sizeof order.UserID);
        order.OrderPriceType = input.OrderPriceType;
        order.Direction = input.Direction;
        std::memcpy(order.CombOffsetFlag, input.CombOffsetFlag, sizeof order.CombOffsetFlag);
        std::memcpy(order.CombHedgeFlag, input.CombHedgeFlag, sizeof order.CombHedgeFlag);
        order.LimitPrice = input.LimitPrice;
        order.VolumeTotalOriginal = input.VolumeTotalOriginal;
        order.TimeCondition = input.TimeCondition;
        std::memcpy(order.GTDDate, input.GTDDate, sizeof order.GTDDate);
        order.VolumeCondition = input.VolumeCondition;
        order.MinVolume = input.MinVolume;
        order.ContingentCondition = input.ContingentCondition;
        order.StopPrice = input.StopPrice;
        order.ForceCloseReason = input.ForceCloseReason;
        order.IsAutoSuspend = input.IsAutoSuspend;
        std::memcpy(order.BusinessUnit, input.BusinessUnit, sizeof order.BusinessUnit);
        order.RequestID = input.RequestID;
    }
    order.OrderStatus = '5';
    order.OrderSubmitStatus = '9'; // refused before it reached the exchange
    // The message is cut to what StatusMsg can hold, its closing zero included.
    SetText(order.StatusMsg, Terminated(*info).ErrorMsg);
    data->PushTo(kCtpOrderRing, &order);
}

void OnCtpErrRtnOrderAction(CThostFtdcOrderActionField* record, CThostFtdcRspInfoField*)
{
    TCtpDataLink* data = CtpData();
    if (!data || !record)
        return;
    CThostFtdcOrderField order{};
    order.OrderStatus = '5';
    order.OrderSubmitStatus = '9';
    // The text comes from the action record's own StatusMsg; the info is not read.
    SetText(order.StatusMsg, Terminated(*record).StatusMsg);
    data->PushTo(kCtpOrderRing, &order);
}

void OnCtpRtnTrade(CThostFtdcTradeField* record)
{
    TCtpDataLink* data = CtpData();
    if (!data || !record)
        return;
    CThostFtdcTradeField trade = Terminated(*record);
    // A queried trade keeps the number it came with. The mark is set before both pushes, so the
    // copy inside the position-detail entry carries it as well.
    trade.SequenceNo = 0; // a live trade
    data->PushTo(kCtpTradeRing, &trade);
    // Its position detail is built when the drain pops it, in ring order.
    TCtpPosDetailEntry entry{};
    entry.LiveTrade = 1;
    entry.Detail.Trade = trade;
    SetText(entry.Detail.TradeID, trade.TradeID);
    data->PushTo(kCtpPosDetailRing, &entry);
}

void OnCtpRspQryBrokerTradingAlgos(CThostFtdcBrokerTradingAlgosField* record, CThostFtdcRspInfoField*, int,
                                   bool)
{
    if (!record)
        return;
    // The format below reads the ids up to their closing zero, so they have to be ended first.
    const CThostFtdcBrokerTradingAlgosField algos = Terminated(*record);
    DebugPrint("[%s,%s,%s][%c,%c,%c]", algos.BrokerID, algos.ExchangeID, algos.InstrumentID,
               algos.HandlePositionAlgoID, algos.FindMarginRateAlgoID, algos.HandleTradingAccountAlgoID);
}

void OnCtpMdFrontConnected()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return;
    CThostFtdcReqUserLoginField login{};
    SetText(login.BrokerID, data->BrokerId);
    SetText(login.UserID, data->UserId);
    SetText(login.Password, data->Password);
    const int result = api->Md_ReqUserLogin(&login, CtpSessionHost->NextRequestId());
    // Cleared only after the send, which reads the password from this struct.
    std::memset(login.Password, 0, sizeof login.Password);
    if (result != 0)
        CtpSessionHost->ShowReturnError(result, "Market Login");
    // A new connection holds none of the earlier one's subscriptions.
    data->MdResubscribe = 1;
    // Raised after MdResubscribe, so that a poll seeing the connection finds the request to
    // subscribe again already made. Both are set even when the login request returned an error.
    data->MdConnected = 1;
}

void OnCtpMdFrontDisconnected(int /*reason*/)
{
    if (TCtpDataLink* data = CtpData())
        data->MdConnected = 0;
}

void OnCtpMdRtnDepthMarketData(CThostFtdcDepthMarketDataField* record)
{
    PushRecord(kCtpMarketDataRing, record);
}
