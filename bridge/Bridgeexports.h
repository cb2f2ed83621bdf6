// The bridge library's exports, in their order: the trader object's life
// cycle, its requests, the trader callback registrations (one per slot),
// the market-data object's calls and its callback registrations. Each
// registration takes the function for its slot and returns it; the
// function receives exactly the callback's arguments.
#pragma once

#include "base/ctpapi/Ctpapi.h"

// clang-format off
#define QM_BRIDGE_CALLBACK_TYPE_Conn(record) void (*)()
#define QM_BRIDGE_CALLBACK_TYPE_Int(record) void (*)(int)
#define QM_BRIDGE_CALLBACK_TYPE_Rsp(record) \
    void (*)(CThostFtdc##record##Field*, CThostFtdcRspInfoField*, int, bool)
#define QM_BRIDGE_CALLBACK_TYPE_Err(record) void (*)(CThostFtdcRspInfoField*, int, bool)
#define QM_BRIDGE_CALLBACK_TYPE_Rtn(record) void (*)(CThostFtdc##record##Field*)
#define QM_BRIDGE_CALLBACK_TYPE_ErrRtn(record) void (*)(CThostFtdc##record##Field*, CThostFtdcRspInfoField*)
// clang-format on

namespace qm::bridge {

// The function type of each callback slot: Trader<Event>Fn, Md<Event>Fn.
#define QM_BRIDGE_TRADER_FN(fwd, name, shape, record)                                                        \
    using Trader##name##Fn = QM_BRIDGE_CALLBACK_TYPE_##shape(record);
#define QM_BRIDGE_MD_FN(fwd, name, shape, record)                                                            \
    using Md##name##Fn = QM_BRIDGE_CALLBACK_TYPE_##shape(record);
QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TRADER_FN)
QM_CTP_MD_CALLBACKS(QM_BRIDGE_MD_FN)
#undef QM_BRIDGE_TRADER_FN
#undef QM_BRIDGE_MD_FN

// How many callbacks each object's table holds.
#define QM_BRIDGE_COUNT_Fwd 1
#define QM_BRIDGE_COUNT_Own 0
#define QM_BRIDGE_COUNT(fwd, name, shape, record) +QM_BRIDGE_COUNT_##fwd
inline constexpr int kTraderSlots = 0 QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_COUNT);
inline constexpr int kMdSlots = 0 QM_CTP_MD_CALLBACKS(QM_BRIDGE_COUNT);
#undef QM_BRIDGE_COUNT
static_assert(kTraderSlots == 68 && kMdSlots == 9);

} // namespace qm::bridge

// The names of the exports in order, for a caller that binds them by name:
// X(name) once per export.
#define QM_BRIDGE_REGISTER_NAME_Fwd(prefix, name) X(Register##prefix##name)
#define QM_BRIDGE_REGISTER_NAME_Own(prefix, name)
#define QM_BRIDGE_TRADER_REGISTER_NAME(fwd, name, shape, record) QM_BRIDGE_REGISTER_NAME_##fwd(, name)
#define QM_BRIDGE_MD_REGISTER_NAME(fwd, name, shape, record) QM_BRIDGE_REGISTER_NAME_##fwd(Md, name)
#define QM_BRIDGE_REQUEST_NAME(name, record, served) X(name)
// clang-format off
#define QM_BRIDGE_EXPORT_NAMES(X) \
    X(CreateFtdcUserTraderApi) X(Release) X(Init) X(Join) X(GetTradingDay) X(RegisterFront) X(RegisterSpi) \
    X(SubscribePrivateTopic) X(SubscribePublicTopic) \
    QM_CTP_TRADER_REQUESTS(QM_BRIDGE_REQUEST_NAME) \
    QM_CTP_TRADER_CALLBACKS(QM_BRIDGE_TRADER_REGISTER_NAME) \
    X(CreateFtdcMdApi) X(Md_Release) X(Md_Init) X(Md_Join) X(Md_GetTradingDay) X(Md_RegisterFront) \
    X(Md_RegisterSpi) X(Md_SubscribeMarketData) X(Md_UnSubscribeMarketData) X(Md_ReqUserLogin) X(Md_ReqUserLogout) \
    QM_CTP_MD_CALLBACKS(QM_BRIDGE_MD_REGISTER_NAME)
// clang-format on
