/*
 * Opens the bridge library, resolves its exports by name into one table and passes a callback to
 * each registration function as it is bound. The callback is settled at compile time:
 * TraderCallback and MdCallback give a function without effect unless a specialization names a
 * handler for the event. The free functions at the end reach the bridge through CtpData; without
 * that data nothing loads and CtpApi gives null. The table can be used from a successful Load
 * until Free, which empties it.
 */
#include "ctp/Ctpbridge.h"

#include <unistd.h>

#include <climits>

#include "core/Commonio.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctpstore.h"

namespace {

using namespace qm::bridge;

// The events, so that each can be given its own function.
enum class TTraderEvent {
// The callback list calls this macro with four arguments for an event and only the name is kept,
// so the enumerators follow the list by themselves.
#define QM_CTP_EVENT(fwd, name, shape, record) name,
    QM_CTP_TRADER_CALLBACKS(QM_CTP_EVENT)
};
enum class TMdEvent { QM_CTP_MD_CALLBACKS(QM_CTP_EVENT) };
#undef QM_CTP_EVENT

// A callback without effect, for every event the gateway leaves alone.
template <class Fn> struct TIgnoredEvent;
// Takes the argument types out of the function pointer type, so that Call has exactly the
// signature the registration expects.
template <class... Args> struct TIgnoredEvent<void (*)(Args...)> {
    static void Call(Args...) {}
};

// The event is a template parameter beside the type because two events can share one signature,
// and the type alone could not tell their handlers apart.
template <TTraderEvent E, class Fn> constexpr Fn TraderCallback()
{
    return &TIgnoredEvent<Fn>::Call;
}
template <TMdEvent E, class Fn> constexpr Fn MdCallback()
{
    return &TIgnoredEvent<Fn>::Call;
}

// The events that act, each with its handler.
#define QM_CTP_TRADER_ACTS(name, handler)                                                                    \
    template <> constexpr Trader##name##Fn TraderCallback<TTraderEvent::name, Trader##name##Fn>()            \
    {                                                                                                        \
        return &handler;                                                                                     \
    }
// The specializations have to stand before Bind, which instantiates the templates. A handler whose
// signature does not fit the event's type does not compile.
#define QM_CTP_MD_ACTS(name, handler)                                                                        \
    template <> constexpr Md##name##Fn MdCallback<TMdEvent::name, Md##name##Fn>()                            \
    {                                                                                                        \
        return &handler;                                                                                     \
    }
QM_CTP_TRADER_ACTS(FrontConnected, OnCtpFrontConnected)
QM_CTP_TRADER_ACTS(FrontDisconnected, OnCtpFrontDisconnected)
QM_CTP_TRADER_ACTS(RspUserLogin, OnCtpRspUserLogin)
QM_CTP_TRADER_ACTS(RspUserLogout, OnCtpRspUserLogout)
QM_CTP_TRADER_ACTS(RspOrderInsert, OnCtpRspOrderInsert)
QM_CTP_TRADER_ACTS(RspSettlementInfoConfirm, OnCtpRspSettlementInfoConfirm)
QM_CTP_TRADER_ACTS(RspQryOrder, OnCtpRspQryOrder)
QM_CTP_TRADER_ACTS(RspQryTrade, OnCtpRspQryTrade)
QM_CTP_TRADER_ACTS(RspQryTradingAccount, OnCtpRspQryTradingAccount)
QM_CTP_TRADER_ACTS(RspQryInvestor, OnCtpRspQryInvestor)
QM_CTP_TRADER_ACTS(RspQryInstrumentMarginRate, OnCtpRspQryInstrumentMarginRate)
QM_CTP_TRADER_ACTS(RspQryInstrumentCommissionRate, OnCtpRspQryInstrumentCommissionRate)
QM_CTP_TRADER_ACTS(RspQryInstrument, OnCtpRspQryInstrument)
QM_CTP_TRADER_ACTS(RspQrySettlementInfo, OnCtpRspQrySettlementInfo)
QM_CTP_TRADER_ACTS(RspQryInvestorPositionDetail, OnCtpRspQryInvestorPositionDetail)
QM_CTP_TRADER_ACTS(RspQrySettlementInfoConfirm, OnCtpRspQrySettlementInfoConfirm)
QM_CTP_TRADER_ACTS(RtnOrder, OnCtpRtnOrder)
QM_CTP_TRADER_ACTS(RtnTrade, OnCtpRtnTrade)
QM_CTP_TRADER_ACTS(ErrRtnOrderAction, OnCtpErrRtnOrderAction)
QM_CTP_TRADER_ACTS(RtnInstrumentStatus, OnCtpRtnInstrumentStatus)
QM_CTP_TRADER_ACTS(RspQryBrokerTradingAlgos, OnCtpRspQryBrokerTradingAlgos)
QM_CTP_MD_ACTS(FrontConnected, OnCtpMdFrontConnected)
QM_CTP_MD_ACTS(FrontDisconnected, OnCtpMdFrontDisconnected)
QM_CTP_MD_ACTS(RtnDepthMarketData, OnCtpMdRtnDepthMarketData)
#undef QM_CTP_TRADER_ACTS
#undef QM_CTP_MD_ACTS

std::string ProgramFolder()
{
    if (!GetExePath().empty())
        return GetExePath();
    char path[PATH_MAX] = {};
    // readlink writes no terminating zero and returns the length, so the string is built from n
    // bytes.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    std::string folder(path, static_cast<size_t>(n));
    // Keeps the last slash: for /opt/app/prog rfind gives 8, and the first 9 characters,
    // /opt/app/, remain.
    return folder.substr(0, folder.rfind('/') + 1);
}

} // namespace

std::string TCtpBridgeFolderHost::Folder()
{
    return ProgramFolder();
}

std::string TCtpBridge::LibraryPath(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder + "libsablewing.so";
    return folder + "/libsablewing.so";
}

int TCtpBridge::Load(const std::string& folder)
{
    // A second call keeps the loaded library and does not look at the folder, even when it is a
    // different one.
    if (IsLoaded())
        return 0;
    error_.clear();
    if (!library_.Open(LibraryPath(folder))) {
        error_ = library_.Error();
        return -1;
    }
    if (!Bind()) {
        // Free leaves error_ alone, so the lacking export that Bind named there can still be read.
        Free();
        return -1;
    }
    return 0;
}

void TCtpBridge::Free()
{
    library_.Close();
    // Pointers into a closed library must not stay behind; this puts the entries back to null.
    table_ = {};
}

bool TCtpBridge::Bind()
{
    // QM_CTP_BIND uses the member's name as the symbol's name, so both must be spelled alike. The
    // first export not found ends the function with earlier entries set and callbacks already
    // registered, which is why Load calls Free on false.
    TCtpApiTable& t = table_;
    // clang-format off
#define QM_CTP_BIND(member) \
    t.member = reinterpret_cast<decltype(t.member)>(library_.Symbol(#member)); \
    if (!t.member) { error_ = "the bridge lacks " #member; return false; }
#define QM_CTP_BIND_REQUEST(name, record, served) QM_CTP_BIND(name)
// The first list argument, Fwd or Own, is pasted into the macro name. Fwd binds and registers,
// while Own expands to nothing, as it does in the table. For market data the prefix Md gives names
// such as RegisterMdRtnDepthMarketData; for the trader it is empty.
#define QM_CTP_BIND_REGISTER_Fwd(prefix, exportPrefix, name, Callback, Event) \
    QM_CTP_BIND(Register##exportPrefix##name) \
    (void)t.Register##exportPrefix##name(Callback<Event::name, prefix##name##Fn>());
#define QM_CTP_BIND_REGISTER_Own(prefix, exportPrefix, name, Callback, Event)
#define QM_CTP_BIND_TRADER(fwd, name, shape, record) \
    QM_CTP_BIND_REGISTER_##fwd(Trader, , name, TraderCallback, TTraderEvent)
#define QM_CTP_BIND_MD(fwd, name, shape, record) QM_CTP_BIND_REGISTER_##fwd(Md, Md, name, MdCallback, TMdEvent)
    // clang-format on
    QM_CTP_BIND(CreateFtdcUserTraderApi)
    QM_CTP_BIND(Release)
    QM_CTP_BIND(Init)
    QM_CTP_BIND(Join)
    QM_CTP_BIND(GetTradingDay)
    QM_CTP_BIND(RegisterFront)
    QM_CTP_BIND(RegisterSpi)
    QM_CTP_BIND(SubscribePrivateTopic)
    QM_CTP_BIND(SubscribePublicTopic)
    QM_CTP_TRADER_REQUESTS(QM_CTP_BIND_REQUEST)
    QM_CTP_TRADER_CALLBACKS(QM_CTP_BIND_TRADER)
    QM_CTP_MD_CALLBACKS(QM_CTP_BIND_MD)
    QM_CTP_BIND(CreateFtdcMdApi)
    QM_CTP_BIND(Md_Release)
    QM_CTP_BIND(Md_Init)
    QM_CTP_BIND(Md_Join)
    QM_CTP_BIND(Md_GetTradingDay)
    QM_CTP_BIND(Md_RegisterFront)
    QM_CTP_BIND(Md_RegisterSpi)
    QM_CTP_BIND(Md_SubscribeMarketData)
    QM_CTP_BIND(Md_UnSubscribeMarketData)
    QM_CTP_BIND(Md_ReqUserLogin)
    QM_CTP_BIND(Md_ReqUserLogout)
#undef QM_CTP_BIND
#undef QM_CTP_BIND_REQUEST
#undef QM_CTP_BIND_REGISTER_Fwd
#undef QM_CTP_BIND_REGISTER_Own
#undef QM_CTP_BIND_TRADER
#undef QM_CTP_BIND_MD
    return true;
}

int LoadCtpBridge()
{
    TCtpDataLink* data = CtpData();
    if (!data)
        return -1;
    const int result = data->Bridge.Load(CtpBridgeFolder->Folder());
    if (result != 0)
        WriteLog("CTP bridge not loaded: %s", data->Bridge.Error().c_str());
    return result;
}

int FreeCtpBridge()
{
    if (TCtpDataLink* data = CtpData())
        data->Bridge.Free();
    return 0;
}

bool IsCtpBridgeLoaded()
{
    const TCtpDataLink* data = CtpData();
    return data && data->Bridge.IsLoaded();
}

// The pointer leads into the bridge's own table, whose entries turn null on Free, so ask again
// after a logout instead of keeping it.
const TCtpApiTable* CtpApi()
{
    const TCtpDataLink* data = CtpData();
    return data && data->Bridge.IsLoaded() ? &data->Bridge.Api() : nullptr;
}
