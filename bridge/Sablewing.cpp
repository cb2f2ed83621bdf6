// The bridge library: flat C exports over one trader and one market-data
// object of the futures API, and a table of plain callback functions that
// its two callback objects forward to. It copies nothing, queues nothing
// and takes no lock: a slot is one pointer, written by a registration and
// read at every callback.
#include <atomic>
#include <new>

#include "bridge/Bridgeexports.h"

// C linkage exports each function under its plain name and forbids two exports of the same name,
// which is why the market-data functions carry an Md prefix.
#define QM_BRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace qm::bridge;

// Declared early because BridgeState holds pointers to both classes, while their overrides read
// gBridge and so have to come after it.
class CTraderSpi;
class CMdSpi;

// clang-format off
#define QM_BRIDGE_SLOT_Fwd(prefix, name) std::atomic<prefix##name##Fn> prefix##name##Slot{nullptr};
// An Own entry expands to nothing here, in the override macro and in the registration macro, so
// that callback has no slot, no override and no export. The three must stay in step, or an
// override would name a slot that does not exist.
#define QM_BRIDGE_SLOT_Own(prefix, name)
#define QM_BRIDGE_TRADER_SLOT(fwd, name, shape, record) QM_BRIDGE_SLOT_##fwd(Trader, name)
#define QM_BRIDGE_MD_SLOT(fwd, name, shape, record) QM_BRIDGE_SLOT_##fwd(Md, name)
// clang-format on

// What the library holds, all zero at load: the two API objects, their
// callback objects and one slot per forwarded callback. A flat C interface
// without handles keeps it in the library itself, as its one object.
struct BridgeState {
    // Null until the create call succeeds and again after Release. The trader exports test it and,
    // without a trader, do nothing or return a fallback such as -1. Unlike the slots, these four
    // pointers are not atomic, so creating, registering and releasing must not overlap with other
    // exports.
    CThostFtdcTraderApi* traderApi = nullptr;
    CThostFtdcMdApi* mdApi = nullptr;
    CTraderSpi* traderSpi = nullptr;
    CMdSpi* mdSpi = nullptr;
    QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TRADER_SLOT)
    QM_CTP_MD_CALLBACKS(QM_BRIDGE_MD_SLOT)
};
BridgeState gBridge;

// clang-format off
// An override reads its slot and passes its arguments on unchanged.
#define QM_BRIDGE_CALL_Conn(slot, record) \
    () override { if (const auto fn = slot.load(std::memory_order_acquire)) fn(); }
// The slot is loaded once into a local, so the null test and the call use the same pointer even if
// a registration changes the slot in between.
#define QM_BRIDGE_CALL_Int(slot, record) \
    (int value) override { if (const auto fn = slot.load(std::memory_order_acquire)) fn(value); }
#define QM_BRIDGE_CALL_Rsp(slot, record) \
    (CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info, int requestId, bool isLast) override { \
        if (const auto fn = slot.load(std::memory_order_acquire)) fn(data, info, requestId, isLast); }
#define QM_BRIDGE_CALL_Err(slot, record) \
    (CThostFtdcRspInfoField* info, int requestId, bool isLast) override { \
        if (const auto fn = slot.load(std::memory_order_acquire)) fn(info, requestId, isLast); }
#define QM_BRIDGE_CALL_Rtn(slot, record) \
    (CThostFtdc##record##Field* data) override { \
        if (const auto fn = slot.load(std::memory_order_acquire)) fn(data); }
#define QM_BRIDGE_CALL_ErrRtn(slot, record) \
    (CThostFtdc##record##Field* data, CThostFtdcRspInfoField* info) override { \
        if (const auto fn = slot.load(std::memory_order_acquire)) fn(data, info); }
// For a Trader entry Foo of shape Rtn with record Bar this yields void OnFoo(CThostFtdcBarField*
// data) override, reading gBridge.TraderFooSlot. The override keyword makes a list entry whose
// shape differs from the API's signature fail to compile.
#define QM_BRIDGE_OVERRIDE_Fwd(prefix, name, shape, record) void On##name QM_BRIDGE_CALL_##shape(gBridge.prefix##name##Slot, record)
#define QM_BRIDGE_OVERRIDE_Own(prefix, name, shape, record)
#define QM_BRIDGE_TRADER_OVERRIDE(fwd, name, shape, record) QM_BRIDGE_OVERRIDE_##fwd(Trader, name, shape, record)
#define QM_BRIDGE_MD_OVERRIDE(fwd, name, shape, record) QM_BRIDGE_OVERRIDE_##fwd(Md, name, shape, record)
// clang-format on

// Overrides exactly the forwarded callbacks; the others keep the base's
// empty behaviour.
class CTraderSpi final : public CThostFtdcTraderSpi {
  public:
    ~CTraderSpi() override = default;
    QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TRADER_OVERRIDE)
};

class CMdSpi final : public CThostFtdcMdSpi {
  public:
    ~CMdSpi() override = default;
    QM_CTP_MD_CALLBACKS(QM_BRIDGE_MD_OVERRIDE)
};

} // namespace

QM_BRIDGE_EXPORT int CreateFtdcUserTraderApi(const char* flowPath, bool usingUdp)
{
    gBridge.traderApi = CThostFtdcTraderApi::CreateFtdcTraderApi(flowPath, usingUdp);
    return gBridge.traderApi ? 0 : -1;
}

QM_BRIDGE_EXPORT void Release()
{
    if (gBridge.traderApi) {
        // Detached first, so that the API no longer holds the callback object when it is deleted
        // below.
        gBridge.traderApi->RegisterSpi(nullptr);
        gBridge.traderApi->Release();
        gBridge.traderApi = nullptr;
    }
    // Outside the test because RegisterSpi may have made the object without a trader; deleting
    // null does nothing, so a second Release is harmless. The slots are left alone: functions
    // registered earlier also serve the next trader.
    delete gBridge.traderSpi;
    gBridge.traderSpi = nullptr;
}

QM_BRIDGE_EXPORT void Init()
{
    // Init starts the connection, so the callback object, front address and topics have to be set
    // before it.
    if (gBridge.traderApi)
        gBridge.traderApi->Init();
}

QM_BRIDGE_EXPORT int Join()
{
    // Blocks until the API's own thread has ended.
    return gBridge.traderApi ? gBridge.traderApi->Join() : -1;
}

QM_BRIDGE_EXPORT const char* GetTradingDay()
{
    return gBridge.traderApi ? gBridge.traderApi->GetTradingDay() : "";
}

QM_BRIDGE_EXPORT void RegisterFront(char* frontAddress)
{
    if (gBridge.traderApi)
        gBridge.traderApi->RegisterFront(frontAddress);
}

QM_BRIDGE_EXPORT void RegisterSpi()
{
    // The nothrow form yields null instead of an exception, which must not cross the C boundary;
    // the API is then given a null callback object.
    gBridge.traderSpi = new (std::nothrow) CTraderSpi;
    if (gBridge.traderApi)
        gBridge.traderApi->RegisterSpi(gBridge.traderSpi);
}

QM_BRIDGE_EXPORT void SubscribePrivateTopic(int resumeType)
{
    // The export takes a plain int to stay callable from C. The cast checks nothing, so the caller
    // must pass one of the enum's values.
    if (gBridge.traderApi)
        gBridge.traderApi->SubscribePrivateTopic(static_cast<THOST_TE_RESUME_TYPE>(resumeType));
}

QM_BRIDGE_EXPORT void SubscribePublicTopic(int resumeType)
{
    if (gBridge.traderApi)
        gBridge.traderApi->SubscribePublicTopic(static_cast<THOST_TE_RESUME_TYPE>(resumeType));
}

// Each list entry becomes one export named like the API method it calls. The result is the API's
// own code, or -1 without a trader, which the API also uses for a failed connection, so the two
// look alike to the caller.
#define QM_BRIDGE_REQUEST(name, record, served)                                                              \
    QM_BRIDGE_EXPORT int name(CThostFtdc##record##Field* request, int requestId)                             \
    {                                                                                                        \
        return gBridge.traderApi ? gBridge.traderApi->name(request, requestId) : -1;                         \
    }
QM_CTP_TRADER_REQUESTS(QM_BRIDGE_REQUEST)
#undef QM_BRIDGE_REQUEST

// clang-format off
#define QM_BRIDGE_REGISTER_Fwd(prefix, exportPrefix, name) \
    QM_BRIDGE_EXPORT prefix##name##Fn Register##exportPrefix##name(prefix##name##Fn fn) { \
        gBridge.prefix##name##Slot.store(fn, std::memory_order_release); \
        return fn; }
#define QM_BRIDGE_REGISTER_Own(prefix, exportPrefix, name)
#define QM_BRIDGE_TRADER_REGISTER(fwd, name, shape, record) QM_BRIDGE_REGISTER_##fwd(Trader, , name)
#define QM_BRIDGE_MD_REGISTER(fwd, name, shape, record) QM_BRIDGE_REGISTER_##fwd(Md, Md, name)
QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TRADER_REGISTER)
// clang-format on

QM_BRIDGE_EXPORT int CreateFtdcMdApi(const char* flowPath, bool usingUdp)
{
    gBridge.mdApi = CThostFtdcMdApi::CreateFtdcMdApi(flowPath, usingUdp);
    return gBridge.mdApi ? 0 : -1;
}

// Touches only the market-data half, so either side can be released first while the other keeps
// running.
QM_BRIDGE_EXPORT void Md_Release()
{
    if (gBridge.mdApi) {
        gBridge.mdApi->RegisterSpi(nullptr);
        gBridge.mdApi->Release();
        gBridge.mdApi = nullptr;
    }
    delete gBridge.mdSpi;
    gBridge.mdSpi = nullptr;
}

QM_BRIDGE_EXPORT void Md_Init()
{
    if (gBridge.mdApi)
        gBridge.mdApi->Init();
}

QM_BRIDGE_EXPORT int Md_Join()
{
    return gBridge.mdApi ? gBridge.mdApi->Join() : -1;
}

QM_BRIDGE_EXPORT const char* Md_GetTradingDay()
{
    return gBridge.mdApi ? gBridge.mdApi->GetTradingDay() : "";
}

QM_BRIDGE_EXPORT void Md_RegisterFront(char* frontAddress)
{
    if (gBridge.mdApi)
        gBridge.mdApi->RegisterFront(frontAddress);
}

QM_BRIDGE_EXPORT void Md_RegisterSpi()
{
    gBridge.mdSpi = new (std::nothrow) CMdSpi;
    if (gBridge.mdApi)
        gBridge.mdApi->RegisterSpi(gBridge.mdSpi);
}

QM_BRIDGE_EXPORT int Md_SubscribeMarketData(char* instrumentIds[], int count)
{
    // Array and count go through as given, so count must not exceed the entries of instrumentIds.
    return gBridge.mdApi ? gBridge.mdApi->SubscribeMarketData(instrumentIds, count) : -1;
}

QM_BRIDGE_EXPORT int Md_UnSubscribeMarketData(char* instrumentIds[], int count)
{
    return gBridge.mdApi ? gBridge.mdApi->UnSubscribeMarketData(instrumentIds, count) : -1;
}

// Written out by hand because the request macro above calls through traderApi only.
QM_BRIDGE_EXPORT int Md_ReqUserLogin(CThostFtdcReqUserLoginField* request, int requestId)
{
    return gBridge.mdApi ? gBridge.mdApi->ReqUserLogin(request, requestId) : -1;
}

QM_BRIDGE_EXPORT int Md_ReqUserLogout(CThostFtdcUserLogoutField* request, int requestId)
{
    return gBridge.mdApi ? gBridge.mdApi->ReqUserLogout(request, requestId) : -1;
}

// The second Md goes into the export name: an entry Foo gives RegisterMdFoo here and RegisterFoo
// on the trader side, so a callback on both lists gets two distinct exports. Registering null
// stops the forwarding.
QM_CTP_MD_CALLBACKS(QM_BRIDGE_MD_REGISTER)
