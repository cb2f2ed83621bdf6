#include "session/Install.h"

#include <cstring>
#include <string>

#include "core/Brokerlist.h"
#include "core/Commonio.h"
#include "core/Loopsteps.h"
#include "core/Options.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Mcclink.h"
#include "session/Clouddownload.h"
#include "session/Cloudstate.h"
#include "session/Dealerlogin.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Multiswitch.h"
#include "session/Navpage.h"
#include "session/Pricelogin.h"
#include "session/Servernav.h"
#include "session/Speedtest.h"
#include "session/Switchsystem.h"

namespace {

void InstallServerNavigation(qm::Installation& program)
{
    qm::loop::AddInitStep(program, "InitServerNavigation", {}, [] {
        InitServerNavigation();
        NavPageSource.word = ReadNavigationWord();
    });
    qm::loop::AddFreeStep(program, "FreeServerNavigation", {}, [] {
        FreeServerNavigation();
        FreeNavPageLoader();
    });
    InstallNavPageLoader(program);
    LoginMainHooks.startServerNavigation = [] {
        StartServerNavigation();
        StartManualNavList();
    };
}

TSwitchTarget SwitchTargetOf(const TAccMgnData& record)
{
    auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    return {text(record.AccNo, sizeof(record.AccNo)), text(record.SystemId, sizeof(record.SystemId)),
            text(record.TradeHost, sizeof(record.TradeHost)), record.TradePort,
            text(record.AccName, sizeof(record.AccName))};
}

void InstallSystemSwitching()
{
    TLoginModuleHooks& login = LoginModuleHooks;
    login.isMultiServerSwitching = [] { return MultiTserverSwitching.IsSwitching(); };
    login.updateMultiServerSwitching = [] { MultiTserverSwitching.UpdateSwitching(); };
    login.onConnectFailed = [] { MultiTserverSwitching.OnConnectFailed(); };
    login.onLoginFailed = [] { MultiTserverSwitching.OnLoginFailed(); };
    login.onLogoutDone = [] { MultiTserverSwitching.OnLogoutDone(); };
    login.onAccessResult = [](int32_t code) { MultiTserverSwitching.OnAccessResult(code); };
    TMultiSwitchHooks& hooks = MultiSwitchHooks;
    hooks.hasAccountList = [] { return static_cast<bool>(MccHooks().findAccount); };
    hooks.findAccount = [](const char* account, TSwitchTarget& target) {
        TAccMgnData record{};
        if (!MccHooks().findAccount || !MccHooks().findAccount(account, record))
            return false;
        target = SwitchTargetOf(record);
        return true;
    };
    hooks.sendAccountQuery = [](const char* account) {
        return MccLink ? MccLink->SendAccountQuery(account) : -1;
    };
    hooks.askYesNo = AskYesNoPopup;
    hooks.userLogoutQuiet = [] { (void)UserLogoutQuiet(); };
    hooks.closePopup = ClosePopupMsg;
    hooks.connectTo = [](const char* host, const char* userId) {
        SetNavigationTradeHosts(host, "", "");
        SetSwitchSystemHost(host, userId);
        Connect2();
    };
    MccHooks().setHostRequestMode = [](int mode) { MultiTserverSwitching.hostRequestMode = mode != 0; };
    MccHooks().onHostReply = [](const TAccMgnData& record, int32_t code) {
        MultiTserverSwitching.OnHostReply(SwitchTargetOf(record), code);
    };
}

// A switch logs out of the trade link before it connects to the target.
class TTradeLinkLogout final : public TSwitchSystemLogout {
  public:
    void Logout() override { (void)CliLogout(); }
};

// The broker list's file is kept in the program cipher of the cloud cache.
class TCacheTextDecoder final : public TBrokerListDecoder {
  public:
    bool Decode(std::string& text) override { return DecodeCacheText(text); }
};

// The account texts follow the login dialog's simple-style choice.
class TLoginSimpleStyle : public qm::TClientAccHost {
  public:
    bool SimpleStyle() override { return LoginSettings.singleMode; }
};

} // namespace

void InstallSession(qm::Installation& program)
{
    InstallLoginReq(program);
    program.Install<TLoginSimpleStyle>(qm::ClientAccHost);
    InstallApprovalListRequest(program);
    program.Install<TCacheTextDecoder>(BrokerListDecoder);
    CloudHooks.tradeChartLink = [] {
        return LoginSession.chartLinkReceived ? std::string(LoginSession.chartHost) : std::string();
    };
    // The chart host in use is the next session's last chart domain.
    OptionHooks().chartWebDomain = CloudHooks.tradeChartLink;
    // The user options keep their download stamps only with a cloud profile,
    // and the upgrade reminder in the profile of the system logged in to
    // (where the upgrade check reads it).
    OptionHooks().hasProfile = [] { return LoginSettings.profileBySystemId; };
    OptionHooks().profileSystemId = [] { return std::string(LoginSystemId, strnlen(LoginSystemId, 100)); };
    // The built-in cloud profile servers stand for the login profile's
    // CLOUD links it does not name.
    OptionHooks().setCloudProfileServers = [](const char* const* servers, int count) {
        for (int i = 0; i < count && i < kProbeCount; ++i)
            CloudState.cloudLinks[i] = servers[i];
    };
    InstallPriceLogin();
    InstallDealerLogin();
    InstallLinkCheck(program);
    // The password never outlives a free step that fails.
    qm::loop::AddFreeStep(program, "ClearStoredPassword", {.first = true}, WipeStoredPassword);
    InstallServerNavigation(program);
    InstallSystemSwitching();
    program.Install<TTradeLinkLogout>(SwitchSystemLogout);
}
