#include "api/Traderapi.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Regini.h"

namespace {

constexpr int32_t kOrderAcceptFlags = kAcceptReuseAddr | kAcceptNoDelay | kAcceptNonBlocking;
constexpr int kBacklog = 5;

std::string LocalTimeText(const char* format)
{
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

int TodayWeekday()
{
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_wday;
}

int32_t ParseApiPortText(const std::string& text)
{
    size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t digits = text.size() - start;
    if (digits == 0 || digits >= 10)
        return -1;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return -1;
    const long value = std::stol(text);
    return value >= 1 && value <= 65535 ? static_cast<int32_t>(value) : -1;
}

qm::Seam<TTraderApiService> TraderApiService("TraderApiService");

TTraderApiModule* TraderApiModule()
{
    return TraderApiService->Module();
}

TTraderApiModule::TTraderApiModule(TTraderApiCore& core)
    : core_(core), orderPort_(
                       core,
                       [this](int sock, const char* bytes, int32_t length) {
                           return server_.SendRawTo(sock, bytes, length);
                       },
                       [this](const std::string& line) { Log(line); })
{
    InstallSocketEvents();
}

TTraderApiModule::~TTraderApiModule()
{
    CloseOrders();
}

void TTraderApiModule::InstallSocketEvents()
{
    server_.SetFramed(0);
    server_.SetHeartbeat(false, 0);
    server_.SetHeartbeatTimeout(false, 0);
    server_.Events().OnAccepted = [this](int listenSock, int sock) {
        DebugPrint("APISvr Accepted (Svr %d, Cli %d): %d", listenSock, sock, server_.ClientCount());
        const KvtSockCli* client = server_.FindClient(sock);
        if (client == nullptr || !orderPort_.OnAccepted(sock, client->PeerAddress()))
            (void)server_.DisconnectClient(sock);
    };
    KvtSockCliEvents& events = server_.ClientEvents();
    events.OnClosed = [this](int sock) {
        if (sock == moreLinesSock_)
            moreLinesSock_ = -1;
        orderPort_.OnClosed(sock);
    };
    events.OnRawReceived = [this](int sock, const uint8_t* bytes, int32_t length) {
        const int32_t consumed = orderPort_.OnReceived(sock, reinterpret_cast<const char*>(bytes), length);
        // Lines beyond this call's share wait in the buffer; the next poll
        // hands them over again even when the client sends nothing more.
        moreLinesSock_ = consumed > 0 && consumed < length ? sock : -1;
        return consumed;
    };
    events.OnError = [this](int sock, int32_t code) {
        Log("Order Link Error: " + std::string(SockErrorText(code)) + "(" + std::to_string(code) + ")");
    };
    events.OnDebug = [](int sock, const char* text) { DebugPrint("APISvr Debug (%d): %s", sock, text); };
}

bool TTraderApiModule::MayRunOrders() const
{
    return core_.HasRight(kRightApiOrders) || MachineOptions.EnableTestMenu;
}

int32_t TTraderApiModule::ListenOrders()
{
    const char* address = settings_.localOnly ? "127.0.0.1" : TraderApi.OrderAddress;
    const int32_t result = server_.ListenOn(address, settings_.orderPort, kBacklog, kOrderAcceptFlags);
    if (result == 0)
        DebugPrint("APIOrd Started!");
    return result;
}

void TTraderApiModule::CloseOrders()
{
    for (int i = 0; i < server_.ClientCount(); ++i)
        (void)server_.DisconnectClientAt(i);
    (void)server_.CloseListener();
    moreLinesSock_ = -1;
}

int32_t TTraderApiModule::Start()
{
    if (MayRunOrders()) {
        const int32_t result = ListenOrders();
        if (result != 0)
            return result;
    }
    orderPort_.ClearOrderData();
    orderPort_.State().started = true;
    return 0;
}

void TTraderApiModule::AutoStart()
{
    if (!settings_.autoStart)
        return;
    const int32_t result = ListenOrders();
    if (result != 0) {
        Log("Auto Start failed: " + std::to_string(result));
        return;
    }
    orderPort_.ClearOrderData();
    orderPort_.State().started = true;
}

void TTraderApiModule::CheckRights()
{
    const bool open = server_.ListenSocket() != kInvalidSocket || server_.ClientCount() > 0;
    if (!Started() || !open || MayRunOrders())
        return;
    Log("Order port stopped: this user may not run the Trader API order port!");
    CloseOrders();
    orderPort_.State().started = false;
}

void TTraderApiModule::Stop()
{
    CloseOrders();
    DebugPrint("APIOrd Stopped!");
    orderPort_.State().started = false;
}

void TTraderApiModule::Poll()
{
    if (core_.HasRight(kRightApiOrders) || settings_.autoStart || Started()) {
        server_.Poll();
        if (moreLinesSock_ >= 0)
            if (KvtSockCli* client = server_.FindClient(moreLinesSock_))
                client->DeliverKeptRaw();
    }
    orderPort_.Poll();
}

void TTraderApiModule::LoadRootSettings()
{
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    settings_.autoStart = ini->ReadBool("VQTradeAPI", "AutoStart", false);
    orderPort_.State().showMessages = ini->ReadBool("TraderAPI", "ShowAPIMsg", false);
    (void)CloseIni(std::move(ini));
}

void TTraderApiModule::SaveRootSettings() const
{
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    ini->WriteBool("VQTradeAPI", "AutoStart", settings_.autoStart);
    ini->WriteBool("TraderAPI", "ShowAPIMsg", orderPort_.State().showMessages);
    if (!CloseIni(std::move(ini)))
        WriteLog("Trader API settings not saved");
}

void TTraderApiModule::Log(const std::string& text)
{
    const bool mayLog = core_.HasRight(kRightApiOrders) || core_.HasRight(kRightApiPrices) || Started();
    if (!mayLog)
        return;
    const bool admin = core_.HasRight(kRightAdmin);
    const char* mode = admin && core_.HasRight(kRightAeMode) ? ", AEMode) " : ", Normal) ";
    WriteLine("(" + core_.LoggedInUser().substr(0, 16) + ", " + (admin ? "Admin" : "Client") + mode + text);
}

std::string TTraderApiModule::LogFilePath(int weekday)
{
    return GetDataFolder() + "/VQTraderAPI_" + std::to_string(weekday) + ".log";
}

void TTraderApiModule::WriteLine(const std::string& text)
{
    const std::string line = LocalTimeText("%H:%M:%S") + " " + text.substr(0, 10000);
    if (memo_)
        memo_(line);
    if (GetDataFolder().empty())
        return;
    const std::string path = LogFilePath(TodayWeekday());
    // Seven files, one per weekday: last week's file of today is begun afresh.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_mtime < qm::TodayLocalMidnight())
        std::remove(path.c_str());
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}
