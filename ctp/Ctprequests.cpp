/*
 * Starts the futures trader and market-data APIs and sends their requests, reaching the functions
 * through the table from CtpApi() and the session through CtpData(). Each start function creates
 * its instance, marks it in the session, registers callbacks and fronts, then initialises it;
 * those marks later decide whether a request may go. Investor queries are filled by ForInvestor
 * and pass SendWhenReady, orders check the same mark themselves, and subscriptions pass MdSend.
 * Zero means the API accepted the call, not that an answer arrived. A -1 may come from the API or
 * from a guard here that sent nothing.
 */
#include "ctp/Ctprequests.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpstore.h"

namespace {

using qm::ctpapi::SetText;

// The API's resume types for the private and the public topic.
constexpr int kResumeQuick = 2;
// Quick delivers only what is sent after login, while restart replays the topic from the start of
// the trading day.
constexpr int kResumeRestart = 0;

// The data folder by absolute path: the futures threads run beside the GUI
// thread, so nothing may depend on the working folder.
std::string FlowFolder(const char* below)
{
    // The overloads taking an error code keep a failed path lookup from throwing on a futures
    // thread.
    std::error_code error;
    std::filesystem::path folder = GetDataFolder().empty()
                                       ? std::filesystem::current_path(error)
                                       : std::filesystem::absolute(GetDataFolder(), error);
    // A null or empty name selects the data folder itself: for a data folder /qm/data, "flow"
    // gives /qm/data/flow/ and null gives /qm/data/.
    if (below && *below)
        folder /= below;
    // The API puts its own file names straight after this text, so without the final slash the
    // last folder name would become a file name prefix.
    return folder.string() + "/";
}

// The session's broker and user in a request record; the user is also the
// investor.
template <class Record> Record ForInvestor(const TCtpDataLink& data)
{
    // Zeroing first matters: a query field left empty filters nothing, so the queries sent with
    // only these two fields cover the whole account.
    Record record{};
    SetText(record.BrokerID, data.BrokerId);
    SetText(record.InvestorID, data.UserId);
    return record;
}

// A trader request the session may send only while the trader is ready.
template <class Record> int SendWhenReady(int (*const request)(Record*, int), Record record)
{
    // The record arrives by value, so the API gets a pointer to a private copy that lives until
    // the call returns. A guard failure uses no request id and reports nothing.
    TCtpDataLink* data = CtpData();
    if (!data || !data->TraderReady || !request)
        return -1;
    return request(&record, CtpNextRequestId());
}

// Shared path of subscribe and unsubscribe. Unlike SendWhenReady it reports a failed call itself,
// but the early -1 for a missing store, function, instance or code count goes back unreported.
int MdSend(int (*const request)(char**, int), char* instrumentIds[], int count)
{
    TCtpDataLink* data = CtpData();
    if (!data || !request || !data->MdCreated || count <= 0)
        return -1;
    const int result = request(instrumentIds, count);
    if (result != 0)
        ShowCtpReturnError(result, "Market");
    return result;
}

} // namespace

// fetch_add returns the value before the addition, so a counter at 7 yields 8 and stands at 8.
// Relaxed order is enough because callers on several threads need only distinct numbers, not
// ordering of other data. Without a store the result is 0.
int CtpNextRequestId()
{
    TCtpDataLink* data = CtpData();
    return data ? data->RequestId.fetch_add(1, std::memory_order_relaxed) + 1 : 0;
}

// Lets through -3, -2, -1 and 1; a 0 or, say, -4 queues nothing, so callers may pass a result
// unfiltered. The text goes into the store's queue rather than straight to a popup, and the
// caption tells which request failed.
void ShowCtpReturnError(int result, const char* caption)
{
    TCtpDataLink* data = CtpData();
    if (!data || (result != 1 && (result < -3 || result > -1)))
        return;
    TCtpStatusText status;
    status.target = TCtpStatusText::ReturnError;
    status.errorId = result;
    SetText(status.text, caption);
    data->QueueStatusText(status);
}

// Turns the codes that ShowCtpReturnError lets through into popup messages; other values show
// nothing.
void RaiseCtpReturnError(int result, const char* caption)
{
    switch (result) {
    case -1:
        QueuePopupMsg(GetLangText(txt::CtpNetworkFails), caption);
        break;
    case -2:
        QueuePopupMsg(GetLangText(txt::CtpRequestsOverload), caption);
        break;
    case -3:
        QueuePopupMsg(GetLangText(txt::CtpRateOverload), caption);
        break;
    // The two arguments swap places here: the caption comes first and the fixed language text
    // second, the reverse of the network and overload cases.
    case 1:
        QueuePopupMsg(caption, GetLangText(txt::ArbOrderError));
        break;
    default:
        break;
    }
}

std::string CtpFrontAddress(const std::string& front, bool useProxy, const TCtpProxySettings& proxy)
{
    if (!useProxy)
        return front;
    std::string address =
        front + "/" + proxy.Username + ":" + proxy.Password + "@" + proxy.Ip + ":" + proxy.Port;
    if (const size_t scheme = address.find("tcp"); scheme != std::string::npos)
        address.replace(scheme, 3, proxy.UseType);
    return address;
}

// Callbacks, topics and fronts must be registered before Init, which starts connecting. If the
// instance can't be created, the function leaves before touching the session.
void CtpTraderStart()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return;
    if (api->CreateFtdcUserTraderApi(FlowFolder("flow").c_str(), false) != 0)
        return;
    // Set as soon as the instance exists, before any connection or login, so passing the check in
    // SendWhenReady does not prove that the user is logged in.
    data->TraderReady = 1;
    api->RegisterSpi();
    api->SubscribePrivateTopic(kResumeQuick);
    api->SubscribePublicTopic(kResumeRestart);
    // The API wants a writable character pointer, hence the local string, which is zeroed in each
    // round because it may hold the proxy password.
    for (const std::string& front : data->TradeFronts) {
        std::string address = CtpFrontAddress(front, data->UseProxy, data->Proxy);
        api->RegisterFront(address.data());
        std::fill(address.begin(), address.end(), '\0');
    }
    api->Init();
}

// Follows the order of CtpTraderStart, without topics, and keeps its flow files in the data folder
// itself rather than in the trader's subfolder.
void CtpMdStart()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return;
    if (api->CreateFtdcMdApi(FlowFolder(nullptr).c_str(), false) != 0)
        return;
    // MdSend tests this mark, so it has to be set before Md_Init: a subscription sent from a
    // callback would otherwise be refused.
    data->MdCreated = 1;
    api->Md_RegisterSpi();
    for (const std::string& front : data->PriceFronts) {
        std::string address = CtpFrontAddress(front, data->UseProxy, data->Proxy);
        api->Md_RegisterFront(address.data());
        std::fill(address.begin(), address.end(), '\0');
    }
    api->Md_Init();
    data->MdStarted = 1;
}

int CtpReqUserLogin()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return -1;
    CThostFtdcReqUserLoginField login{};
    SetText(login.BrokerID, data->BrokerId);
    SetText(login.UserID, data->UserId);
    SetText(login.Password, data->Password);
    // The session waits for the answer before the request goes: the answer
    // comes on the API's thread and may be handled before the call returns,
    // and a wait set after it would undo the state that answer set.
    const uint8_t before = data->SessionState.exchange(4);
    const int result = api->ReqUserLogin(&login, CtpNextRequestId());
    // The password copy is cleared whether or not the call succeeded.
    std::memset(login.Password, 0, sizeof login.Password);
    if (result != 0) {
        // The old state returns only if the session is still waiting. With 2 before the call, a
        // refused login goes from 4 back to 2, but if a callback has already stored another value,
        // the exchange fails and that value stays.
        uint8_t waiting = 4;
        data->SessionState.compare_exchange_strong(waiting, before);
        ShowCtpReturnError(result, "Trade Login");
    }
    return result;
}

int CtpReqQryInvestor()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return -1;
    const int result = SendWhenReady(api->ReqQryInvestor, ForInvestor<CThostFtdcQryInvestorField>(*data));
    // A -1 can also mean that the trader isn't ready; testing the mark again keeps that case from
    // being reported as a network failure.
    if (result != 0 && data->TraderReady)
        ShowCtpReturnError(result, "Investor Info");
    return result;
}

// Failures are only returned, not queued as a status text, so the caller has to look at the
// result.
int CtpReqQrySettlementInfoConfirm()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    return data && api ? SendWhenReady(api->ReqQrySettlementInfoConfirm,
                                       ForInvestor<CThostFtdcQrySettlementInfoConfirmField>(*data))
                       : -1;
}

int CtpReqQrySettlementInfo()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    return data && api ? SendWhenReady(api->ReqQrySettlementInfo,
                                       ForInvestor<CThostFtdcQrySettlementInfoField>(*data))
                       : -1;
}

int CtpReqSettlementInfoConfirm()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return -1;
    const int result = SendWhenReady(api->ReqSettlementInfoConfirm,
                                     ForInvestor<CThostFtdcSettlementInfoConfirmField>(*data));
    // Any nonzero result is reported here, including the -1 of a trader that isn't ready.
    if (result != 0)
        ShowCtpReturnError(result, "Sett Info Confirm");
    return result;
}

int CtpReqQryInstrument()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return -1;
    // The zeroed query names no instrument or exchange and so asks for all of them.
    const int result = SendWhenReady(api->ReqQryInstrument, CThostFtdcQryInstrumentField{});
    if (result == 0 && data->InstrumentList)
        data->InstrumentList->ClearList();
    return result;
}

int CtpReqQryTradingAccount()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    return data && api ? SendWhenReady(api->ReqQryTradingAccount,
                                       ForInvestor<CThostFtdcQryTradingAccountField>(*data))
                       : -1;
}

int CtpReqQryInvestorPositionDetail()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    return data && api ? SendWhenReady(api->ReqQryInvestorPositionDetail,
                                       ForInvestor<CThostFtdcQryInvestorPositionDetailField>(*data))
                       : -1;
}

int CtpReqQryOrder()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    return data && api ? SendWhenReady(api->ReqQryOrder, ForInvestor<CThostFtdcQryOrderField>(*data)) : -1;
}

int CtpReqQryTrade()
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    // Checked ahead of SendWhenReady so that a trader that isn't ready keeps its trade list.
    if (!data || !api || !data->TraderReady)
        return -1;
    // Emptied before sending, since answers come on the API's thread and could otherwise be wiped
    // after they were stored.
    if (data->TradeLogList)
        data->TradeLogList->ClearList();
    return SendWhenReady(api->ReqQryTrade, ForInvestor<CThostFtdcQryTradeField>(*data));
}

int CtpReqQryInstrumentMarginRate(const char* instrumentId)
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return -1;
    auto query = ForInvestor<CThostFtdcQryInstrumentMarginRateField>(*data);
    SetText(query.InstrumentID, instrumentId);
    query.HedgeFlag = '1'; // speculation
    return SendWhenReady(api->ReqQryInstrumentMarginRate, query);
}

int CtpReqQryInstrumentCommissionRate(const char* instrumentId)
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api)
        return -1;
    auto query = ForInvestor<CThostFtdcQryInstrumentCommissionRateField>(*data);
    SetText(query.InstrumentID, instrumentId);
    return SendWhenReady(api->ReqQryInstrumentCommissionRate, query);
}

// Builds a limit order from a zeroed record, taking only instrument, reference, direction, price,
// volume and request id from the caller; other fields of the given order are ignored, its broker
// and investor among them.
CThostFtdcInputOrderField CtpOrderInsertRecord(const CThostFtdcInputOrderField& order, char openClose)
{
    CThostFtdcInputOrderField input{};
    if (const TCtpDataLink* data = CtpData()) {
        SetText(input.BrokerID, data->BrokerId);
        SetText(input.InvestorID, data->UserId);
    }
    std::memcpy(input.InstrumentID, order.InstrumentID, sizeof input.InstrumentID);
    std::memcpy(input.OrderRef, order.OrderRef, sizeof input.OrderRef);
    // The arrays were copied whole, so the last byte is forced to zero in case the caller's text
    // filled the array without a terminator.
    input.InstrumentID[sizeof input.InstrumentID - 1] = '\0';
    input.OrderRef[sizeof input.OrderRef - 1] = '\0';
    input.Direction = order.Direction;
    input.LimitPrice = order.LimitPrice;
    input.VolumeTotalOriginal = order.VolumeTotalOriginal;
    input.RequestID = order.RequestID;
    input.OrderPriceType = '2'; // limit price
    // The cases are the numbers 0, 1 and 3, not digit characters: passing '1', which is 49, would
    // land in the default branch, as 2 does. The flags sent are characters: '0' opens, '1' closes
    // and '3' closes today's position.
    switch (openClose) {
    case 0:
        input.CombOffsetFlag[0] = '0';
        break;
    case 1:
        input.CombOffsetFlag[0] = '1';
        break;
    case 3:
        input.CombOffsetFlag[0] = '3';
        break;
    default:
        input.CombOffsetFlag[0] = '5';
        break;
    }
    SetText(input.CombHedgeFlag, "1"); // speculation
    input.TimeCondition = '3';         // good for the day
    input.VolumeCondition = '1';       // any volume
    input.MinVolume = 1;
    input.ContingentCondition = '1'; // immediately
    input.StopPrice = 0;
    input.ForceCloseReason = '0'; // not a forced close
    input.IsAutoSuspend = 0;
    return input;
}

int CtpReqOrderInsert(const CThostFtdcInputOrderField& order, char openClose)
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api || !data->TraderReady)
        return -1;
    CThostFtdcInputOrderField input = CtpOrderInsertRecord(order, openClose);
    // The call gets a fresh request id, while the record's own RequestID stays the one the caller
    // gave.
    const int result = api->ReqOrderInsert(&input, CtpNextRequestId());
    if (result != 0)
        ShowCtpReturnError(result, "Order Insert");
    return result;
}

// Broker, investor and order identification must already be in the action, because nothing is
// filled in here. The copy exists because the API takes a pointer to a changeable record.
int CtpReqOrderAction(const CThostFtdcInputOrderActionField& action)
{
    TCtpDataLink* data = CtpData();
    const TCtpApiTable* api = CtpApi();
    if (!data || !api || !data->TraderReady)
        return -1;
    CThostFtdcInputOrderActionField record = action;
    const int result = api->ReqOrderAction(&record, CtpNextRequestId());
    if (result != 0)
        ShowCtpReturnError(result, "Order Del");
    return result;
}

// Without an API table a null function is passed on, which MdSend answers with -1.
int CtpMdSubscribe(char* instrumentIds[], int count)
{
    const TCtpApiTable* api = CtpApi();
    return MdSend(api ? api->Md_SubscribeMarketData : nullptr, instrumentIds, count);
}

int CtpMdUnsubscribe(char* instrumentIds[], int count)
{
    const TCtpApiTable* api = CtpApi();
    return MdSend(api ? api->Md_UnSubscribeMarketData : nullptr, instrumentIds, count);
}
