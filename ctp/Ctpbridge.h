// The bridge library, loaded at futures login from the program folder and
// used only through one table of its exports. Binding calls each callback
// registration right after binding it, handing the bridge the handler of
// that event (ctp/Ctphandlers.h) or a function without effect; a library
// that lacks any export is freed again, so no caller ever sees a partly
// bound table.
#pragma once

#include <string>

#include "base/os/Dynlib.h"
#include "base/seam/Seam.h"
#include "bridge/Bridgeexports.h"

struct TCtpApiTable {
    int (*CreateFtdcUserTraderApi)(const char* flowPath, bool usingUdp) = nullptr;
    void (*Release)() = nullptr;
    void (*Init)() = nullptr;
    int (*Join)() = nullptr;
    const char* (*GetTradingDay)() = nullptr;
    void (*RegisterFront)(char* frontAddress) = nullptr;
    void (*RegisterSpi)() = nullptr;
    void (*SubscribePrivateTopic)(int resumeType) = nullptr;
    void (*SubscribePublicTopic)(int resumeType) = nullptr;
#define QM_CTP_TABLE_REQUEST(name, record, served) int (*name)(CThostFtdc##record##Field*, int) = nullptr;
    QM_CTP_TRADER_REQUESTS(QM_CTP_TABLE_REQUEST)
#undef QM_CTP_TABLE_REQUEST
    // clang-format off
#define QM_CTP_TABLE_REGISTER_Fwd(prefix, exportPrefix, name) \
    qm::bridge::prefix##name##Fn (*Register##exportPrefix##name)(qm::bridge::prefix##name##Fn) = nullptr;
#define QM_CTP_TABLE_REGISTER_Own(prefix, exportPrefix, name)
#define QM_CTP_TABLE_TRADER_REGISTER(fwd, name, shape, record) QM_CTP_TABLE_REGISTER_##fwd(Trader, , name)
#define QM_CTP_TABLE_MD_REGISTER(fwd, name, shape, record) QM_CTP_TABLE_REGISTER_##fwd(Md, Md, name)
    QM_CTP_TRADER_CALLBACKS(QM_CTP_TABLE_TRADER_REGISTER)
    QM_CTP_MD_CALLBACKS(QM_CTP_TABLE_MD_REGISTER)
    // clang-format on
    int (*CreateFtdcMdApi)(const char* flowPath, bool usingUdp) = nullptr;
    void (*Md_Release)() = nullptr;
    void (*Md_Init)() = nullptr;
    int (*Md_Join)() = nullptr;
    const char* (*Md_GetTradingDay)() = nullptr;
    void (*Md_RegisterFront)(char* frontAddress) = nullptr;
    void (*Md_RegisterSpi)() = nullptr;
    int (*Md_SubscribeMarketData)(char* instrumentIds[], int count) = nullptr;
    int (*Md_UnSubscribeMarketData)(char* instrumentIds[], int count) = nullptr;
    int (*Md_ReqUserLogin)(CThostFtdcReqUserLoginField*, int) = nullptr;
    int (*Md_ReqUserLogout)(CThostFtdcUserLogoutField*, int) = nullptr;
};

class TCtpBridge {
  public:
    // The library file in a folder (with its trailing '/').
    static std::string LibraryPath(const std::string& folder);

    // 0 when the library in `folder` is (or already was) loaded and every
    // export is bound; -1 when it cannot be loaded or lacks an export, and
    // then nothing stays loaded.
    int Load(const std::string& folder);
    // Only after both API objects were released: no callback may still run
    // inside the library.
    void Free();
    bool IsLoaded() const { return library_.IsOpen(); }
    // Bound exports; all null while nothing is loaded.
    const TCtpApiTable& Api() const { return table_; }
    // Why the last Load failed.
    const std::string& Error() const { return error_; }

  private:
    bool Bind();

    qm::os::Dynlib library_;
    TCtpApiTable table_;
    std::string error_;
};

// The folder the bridge library is loaded from: the program's own. Test
// programs, which live elsewhere in the build tree, name the program's.
class TCtpBridgeFolderHost {
  public:
    virtual ~TCtpBridgeFolderHost() = default;
    virtual std::string Folder();
};
inline qm::Seam<TCtpBridgeFolderHost> CtpBridgeFolder{"CtpBridgeFolder", qm::SeamNeed::Optional};

// The session's bridge (ctp/Ctpstore.h): load from CtpBridgeFolder, free,
// and whether it is loaded.
int LoadCtpBridge();
int FreeCtpBridge();
bool IsCtpBridgeLoaded();
// The bound table, or null while the bridge is not loaded.
const TCtpApiTable* CtpApi();
