// The trader and market-data objects over a FrontLink: requests become
// messages to the front, messages from the front become callbacks.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/ctpapi/Ctpapi.h"
#include "base/ctpapi/Ctpframe.h"
#include "base/ctpapi/Frontlink.h"

namespace qm::ctpapi {

namespace {

// A record decoded from a message's "rec", valid while this lives (the
// callback's duration); null when the message carries none.
template <class Record> class Decoded {
  public:
    // Problems found in the record are only logged; whether get() gives the record or null rests
    // on JsonToRecord's result alone.
    Decoded(const cJSON* message, const char* name, const char* key = "rec")
    {
        std::vector<std::string> problems;
        present_ = JsonToRecord(cJSON_GetObjectItemCaseSensitive(message, key), record_, name, &problems);
        for (const std::string& problem : problems)
            Log("ctpapi: " + problem);
    }
    Record* get() { return present_ ? &record_ : nullptr; }

  private:
    Record record_;
    bool present_ = false;
};

using Info = Decoded<CThostFtdcRspInfoField>;

// clang-format off
#define QM_CTP_DELIVER_Conn(Spi, name, record)
// Conn and Int make no table entry: the link reports these events through OnConnected,
// OnDisconnected and OnHeartbeatWarning, so a message of such a name from the front ends up as
// unknown.
#define QM_CTP_DELIVER_Int(Spi, name, record)
// Each of the shapes below makes one table entry, keyed by the callback's name without "On".
// RspQryOrder, for instance, decodes "rec" into a CThostFtdcOrderField and calls OnRspQryOrder.
// The lambdas capture nothing, as the table holds plain function pointers.
#define QM_CTP_DELIVER_Rsp(Spi, name, record) \
    {#name, [](Spi* spi, const cJSON* m) { \
         Decoded<CThostFtdc##record##Field> data(m, #record); \
         Info info(m, "RspInfo", "info"); \
         spi->On##name(data.get(), info.get(), MessageRequestId(m), MessageIsLast(m)); }},
#define QM_CTP_DELIVER_Err(Spi, name, record) \
    {#name, [](Spi* spi, const cJSON* m) { \
         Info info(m, "RspInfo", "info"); \
         spi->On##name(info.get(), MessageRequestId(m), MessageIsLast(m)); }},
#define QM_CTP_DELIVER_Rtn(Spi, name, record) \
    {#name, [](Spi* spi, const cJSON* m) { \
         Decoded<CThostFtdc##record##Field> data(m, #record); \
         spi->On##name(data.get()); }},
#define QM_CTP_DELIVER_ErrRtn(Spi, name, record) \
    {#name, [](Spi* spi, const cJSON* m) { \
         Decoded<CThostFtdc##record##Field> data(m, #record); \
         Info info(m, "RspInfo", "info"); \
         spi->On##name(data.get(), info.get()); }},
// fwd is ignored here: Own callbacks are delivered just like Fwd ones.
#define QM_CTP_TRADER_DELIVER(fwd, name, shape, record) QM_CTP_DELIVER_##shape(CThostFtdcTraderSpi, name, record)
#define QM_CTP_MD_DELIVER(fwd, name, shape, record) QM_CTP_DELIVER_##shape(CThostFtdcMdSpi, name, record)
// clang-format on

template <class Spi> using DeliveryTable = std::unordered_map<std::string, void (*)(Spi*, const cJSON*)>;

const DeliveryTable<CThostFtdcTraderSpi>& TraderDeliveries()
{
    static const DeliveryTable<CThostFtdcTraderSpi> table = {QM_CTP_TRADER_CALLBACKS(QM_CTP_TRADER_DELIVER)};
    return table;
}

const DeliveryTable<CThostFtdcMdSpi>& MdDeliveries()
{
    static const DeliveryTable<CThostFtdcMdSpi> table = {QM_CTP_MD_CALLBACKS(QM_CTP_MD_DELIVER)};
    return table;
}

bool MakeFlowFolder(const char* flowPath)
{
    if (!flowPath || !*flowPath)
        return true;
    // The error-code overloads keep a file system failure from throwing out of the Create call.
    // The result of create_directories is no use here, since it is false for a folder that already
    // exists; is_directory decides, and catches a path that names a file.
    std::error_code error;
    std::filesystem::create_directories(flowPath, error);
    if (error || !std::filesystem::is_directory(flowPath, error)) {
        Log(std::string("ctpapi: cannot make the flow folder ") + flowPath);
        return false;
    }
    return true;
}

// What both objects share: the link, the registered spi, the trading day.
template <class Spi> class ApiCore : public FrontLink::Events {
  public:
    ApiCore(const DeliveryTable<Spi>& deliveries) : deliveries_(deliveries), link_(*this) {}

    void OnConnected() override
    {
        // The pointer is loaded once, so the test and the call see the same spi even when
        // RegisterSpi changes it in between.
        if (Spi* spi = spi_.load())
            spi->OnFrontConnected();
    }
    void OnDisconnected(int reason) override
    {
        if (Spi* spi = spi_.load())
            spi->OnFrontDisconnected(reason);
    }
    void OnHeartbeatWarning(int lapseSeconds) override
    {
        if (Spi* spi = spi_.load())
            spi->OnHeartBeatWarning(lapseSeconds);
    }
    void OnMessage(const cJSON* message) override
    {
        const std::string type = MessageType(message);
        // Kept before the callback, so GetTradingDay already answers the new day inside
        // OnRspUserLogin, and kept even when no spi is registered.
        if (type == "RspUserLogin")
            KeepTradingDay(message);
        const auto delivery = deliveries_.find(type);
        if (delivery == deliveries_.end()) {
            Log("ctpapi: unknown message " + type);
            return;
        }
        if (Spi* spi = spi_.load())
            delivery->second(spi, message);
    }

    template <class Record> int Request(const char* name, const Record* record, int requestId)
    {
        if (!record)
            return -1;
        Json message = NewMessage(name, requestId);
        cJSON_AddItemToObject(message.get(), "rec", RecordToJson(*record));
        AddTopics(message.get());
        return link_.Send(message.get());
    }
    int Instruments(const char* name, char* ids[], int count)
    {
        if (!ids || count <= 0)
            return -1;
        Json message = NewMessage(name);
        cJSON* list = cJSON_AddArrayToObject(message.get(), "ids");
        for (int i = 0; i < count; ++i) {
            // Each id goes through a fresh, zeroed record, so the front gets the id as the
            // InstrumentID field holds it and nothing of the one before.
            CThostFtdcSpecificInstrumentField instrument{};
            SetText(instrument.InstrumentID, ids[i]);
            cJSON_AddItemToArray(list, cJSON_CreateString(instrument.InstrumentID));
        }
        return link_.Send(message.get());
    }
    // Callers get a pointer into dayOut_, not tradingDay_, so a login answer arriving meanwhile
    // does not change the text they are reading; only the next call here rewrites it. The pointer
    // dies with the object.
    const char* TradingDay()
    {
        std::lock_guard lock(dayMutex_);
        std::memcpy(dayOut_, tradingDay_, sizeof dayOut_);
        return dayOut_;
    }

    // Atomic because callers set these from their threads while the delivery thread reads spi_.
    // The topics are read when a login request is built, so a change after that counts from the
    // next login.
    std::atomic<Spi*> spi_{nullptr};
    std::atomic<int> privateTopic_{THOST_TERT_RESTART};
    std::atomic<int> publicTopic_{THOST_TERT_RESTART};
    const DeliveryTable<Spi>& deliveries_;
    FrontLink link_;

  private:
    // A missing "info" or ErrorID counts as success, since the cJSON lookups pass null through; a
    // login with a nonzero ErrorID leaves the day of the previous one in place.
    void KeepTradingDay(const cJSON* message)
    {
        const cJSON* info = cJSON_GetObjectItemCaseSensitive(message, "info");
        const cJSON* error = cJSON_GetObjectItemCaseSensitive(info, "ErrorID");
        const cJSON* day =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(message, "rec"), "TradingDay");
        if ((cJSON_IsNumber(error) && error->valueint != 0) || !cJSON_IsString(day))
            return;
        std::lock_guard lock(dayMutex_);
        SetText(tradingDay_, day->valuestring);
    }
    // The login tells the front which pushes of the day to send again.
    void AddTopics(cJSON* message)
    {
        // Other requests go out unchanged. With the private topic set to THOST_TERT_QUICK and the
        // public one never set, the login carries "private":2 and "public":0.
        if (MessageType(message) != "ReqUserLogin")
            return;
        cJSON_AddNumberToObject(message, "private", privateTopic_);
        cJSON_AddNumberToObject(message, "public", publicTopic_);
    }

    std::mutex dayMutex_;
    // Eight digits and the terminating zero; all zero until the first login, which reads as "".
    char tradingDay_[9] = {};
    char dayOut_[9] = {};
};

// The calls both objects have.
template <class Base, class Spi> class ApiObject : public Base {
  public:
    explicit ApiObject(const DeliveryTable<Spi>& deliveries) : core_(deliveries) {}

    void Release() override
    {
        // Stop must come first: the link's events run into core_, which the delete frees.
        core_.link_.Stop();
        delete this;
    }
    void Init() override { core_.link_.Start(); }
    int Join() override
    {
        core_.link_.WaitStopped();
        return 0;
    }
    const char* GetTradingDay() override { return core_.TradingDay(); }
    void RegisterFront(char* frontAddress) override
    {
        if (frontAddress)
            core_.link_.AddFront(frontAddress);
    }
    // Does not wait for a callback that is already running: that one goes on with the pointer it
    // loaded, so the old spi must outlive it.
    void RegisterSpi(Spi* spi) override { core_.spi_ = spi; }

  protected:
    ~ApiObject() override = default;

    ApiCore<Spi> core_;
};

class TraderApi final : public ApiObject<CThostFtdcTraderApi, CThostFtdcTraderSpi> {
  public:
    TraderApi() : ApiObject(TraderDeliveries()) {}

    void SubscribePrivateTopic(THOST_TE_RESUME_TYPE resumeType) override { core_.privateTopic_ = resumeType; }
    void SubscribePublicTopic(THOST_TE_RESUME_TYPE resumeType) override { core_.publicTopic_ = resumeType; }

// The list's third column picks the body. ReqQryOrder is Sent and becomes a Request named
// "ReqQryOrder"; ReqQryNotice is Idle and answers -1 without looking at its record.
#define QM_CTP_REQUEST_Sent(name, record) return core_.Request(#name, request, requestId);
#define QM_CTP_REQUEST_Idle(name, record) return -1;
#define QM_CTP_REQUEST_METHOD(name, record, served)                                                          \
    int name(CThostFtdc##record##Field* request, int requestId)                                              \
        override{QM_CTP_REQUEST_##served(name, record)}
    QM_CTP_TRADER_REQUESTS(QM_CTP_REQUEST_METHOD)
#undef QM_CTP_REQUEST_METHOD

  private:
    ~TraderApi() override = default;
};

class MdApi final : public ApiObject<CThostFtdcMdApi, CThostFtdcMdSpi> {
  public:
    MdApi() : ApiObject(MdDeliveries()) {}

    int SubscribeMarketData(char* instrumentIds[], int count) override
    {
        return core_.Instruments("SubscribeMarketData", instrumentIds, count);
    }
    int UnSubscribeMarketData(char* instrumentIds[], int count) override
    {
        return core_.Instruments("UnSubscribeMarketData", instrumentIds, count);
    }
    // Shares the trader's message name, so AddTopics adds its two numbers here too; both stay 0,
    // as this object has no way to set them.
    int ReqUserLogin(CThostFtdcReqUserLoginField* request, int requestId) override
    {
        return core_.Request("ReqUserLogin", request, requestId);
    }
    int ReqUserLogout(CThostFtdcUserLogoutField* request, int requestId) override
    {
        return core_.Request("ReqUserLogout", request, requestId);
    }

  private:
    ~MdApi() override = default;
};

} // namespace

} // namespace qm::ctpapi

// The folder comes first, so a failure yields null before an object exists. The caller gives the
// result back with Release.
CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* flowPath, bool)
{
    return qm::ctpapi::MakeFlowFolder(flowPath) ? new qm::ctpapi::TraderApi : nullptr;
}

CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char* flowPath, bool, bool)
{
    return qm::ctpapi::MakeFlowFolder(flowPath) ? new qm::ctpapi::MdApi : nullptr;
}
