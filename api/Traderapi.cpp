/*
 * Runs the Trader API's three listening ports, for orders, prices and tickers, each a socket
 * server tied to a port object by its callbacks. Start or AutoStart opens the listeners and then
 * marks the module as started; Poll drives the sockets, and PushPrices and PushTicker send data
 * out while that mark is set. The mark lives in the order port's state but counts for all three
 * ports. CheckRights closes ports the user may no longer run, Stop closes them all, and Log writes
 * to a memo callback and to one file per weekday.
 */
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

// Listen passes these flags for all three ports, not just the order port.
constexpr int32_t kOrderAcceptFlags = kAcceptReuseAddr | kAcceptNoDelay | kAcceptNonBlocking;
constexpr int kBacklog = 5;

std::string LocalTimeText(const char* format)
{
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    // The formatted time must fit in 31 characters and the terminator.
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
    // 0 is Sunday and 6 is Saturday, in local time.
    return local.tm_wday;
}

int32_t ParseApiPortText(const std::string& text)
{
    size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t digits = text.size() - start;
    // At most nine digits go on, so the conversion below cannot overflow. An empty text or a lone
    // sign has no digits and is refused here too.
    if (digits == 0 || digits >= 10)
        return -1;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return -1;
    const long value = std::stol(text);
    // A minus sign passes the digit check and is refused only here: "+80" gives 80, "-80" gives
    // -1.
    return value >= 1 && value <= 65535 ? static_cast<int32_t>(value) : -1;
}

qm::Seam<TTraderApiService> TraderApiService("TraderApiService");

TTraderApiModule* TraderApiModule()
{
    return TraderApiService->Module();
}

namespace {

// The price store of a module that was given none: it holds no product.
class TApiNoPrices final : public TApiPriceStore {
  public:
    int32_t ProductCount() const override { return 0; }
    int32_t PositionOf(const char*) const override { return -1; }
    const TProduct* ProductAt(int32_t) const override { return nullptr; }
    bool AnyChanged() const override { return false; }
    bool Changed(int32_t) const override { return false; }
    void Subscribe(const char*) override {}
    void Release(const char*) override {}
};

} // namespace

// Without a price store the module owns an empty one, so the price port has a store to refer to
// either way. The callbacks capture this module, so it must stay at its address as long as the
// ports live.
TTraderApiModule::TTraderApiModule(TTraderApiCore& core, TApiPriceStore* prices, TApiTickerFeed tickers)
    : core_(core), orderPort_(
                       core,
                       [this](int sock, const char* bytes, int32_t length) {
                           return server_.SendRawTo(sock, bytes, length);
                       },
                       [this](const std::string& line) { Log(line); }),
      noPrices_(prices != nullptr ? nullptr : std::make_unique<TApiNoPrices>()),
      pricePort_(
          prices != nullptr ? *prices : *noPrices_,
          [this](int sock, const char* bytes, int32_t length) {
              return priceServer_.SendRawTo(sock, bytes, length);
          },
          [this](int sock) { return priceServer_.IsClientSendBusy(sock); },
          [this](const std::string& line) { Log(line); }),
      tickerPort_(
          std::move(tickers),
          [this](int sock, const char* bytes, int32_t length) {
              return tickerServer_.SendRawTo(sock, bytes, length);
          },
          [this](const std::string& line) { Log(line); })
{
    InstallSocketEvents(orders_, orderPort_);
    InstallSocketEvents(prices_, pricePort_);
    InstallSocketEvents(tickers_, tickerPort_);
}

TTraderApiModule::~TTraderApiModule()
{
    // The ports go with the module and are told nothing; the price port
    // gives its references back as it goes.
    for (TApiServer* server : {&orders_, &prices_, &tickers_}) {
        // Close runs this function for each client when it is set; emptied first, its loop leaves
        // the ports alone.
        server->closed = nullptr;
        Close(*server);
    }
}

// Connects one socket server with its port object. The callbacks hold references to both, so both
// must outlive the socket's use of them.
template <class Port> void TTraderApiModule::InstallSocketEvents(TApiServer& server, Port& port)
{
    KvtSockSvr& socket = server.socket;
    // The protocol is plain text lines, so framing and heartbeats are switched off and the bytes
    // arrive raw.
    socket.SetFramed(0);
    socket.SetHeartbeat(false, 0);
    socket.SetHeartbeatTimeout(false, 0);
    socket.Events().OnAccepted = [&server, &port](int listenSock, int sock) {
        DebugPrint("%s Accepted (Svr %d, Cli %d): %d", server.debugTag, listenSock, sock,
                   server.socket.ClientCount());
        // A client the port refuses is disconnected at once, and so is one that can no longer be
        // found.
        const KvtSockCli* client = server.socket.FindClient(sock);
        if (client == nullptr || !port.OnAccepted(sock, client->PeerAddress()))
            (void)server.socket.DisconnectClient(sock);
    };
    KvtSockCliEvents& events = socket.ClientEvents();
    // Kept in the server as well as in the socket's events, so that Close can run it directly.
    server.closed = [&server, &port](int sock) {
        // A socket number can be given out again, so a closed client must not stay marked for
        // another delivery.
        if (sock == server.moreLinesSock)
            server.moreLinesSock = -1;
        port.OnClosed(sock);
    };
    events.OnClosed = server.closed;
    events.OnRawReceived = [&server, &port](int sock, const uint8_t* bytes, int32_t length) {
        // Zero consumed means the line is not complete, and offering the same bytes again would
        // gain nothing. With 110 bytes received, 100 consumed marks the client, while 0 or 110
        // clears the mark.
        const int32_t consumed = port.OnReceived(sock, reinterpret_cast<const char*>(bytes), length);
        // Lines beyond this call's share wait in the buffer; the next poll
        // hands them over again even when the client sends nothing more.
        server.moreLinesSock = consumed > 0 && consumed < length ? sock : -1;
        return consumed;
    };
    events.OnError = [this, &server](int, int32_t code) {
        Log(std::string(server.name) + " Link Error: " + SockErrorText(code) + "(" + std::to_string(code) +
            ")");
    };
    events.OnDebug = [&server](int sock, const char* text) {
        DebugPrint("%s Debug (%d): %s", server.debugTag, sock, text);
    };
}

// Start and CheckRights both ask this, so a port is stopped by the same rule that let it open.
bool TTraderApiModule::MayRun(const TApiServer& server) const
{
    return core_.HasRight(server.right) || MachineOptions.EnableTestMenu;
}

// A port started through the test menu alone is polled while started.
bool TTraderApiModule::Polled(const TApiServer& server) const
{
    return core_.HasRight(server.right) || settings_.autoStart || Started();
}

const char* TTraderApiModule::ListenAddress(const TApiServer& server) const
{
    if (settings_.localOnly)
        return "127.0.0.1";
    // The ticker port has no address setting of its own.
    return &server == &orders_   ? TraderApi.OrderAddress
           : &server == &prices_ ? TraderApi.PriceAddress
                                 : "0.0.0.0";
}

int32_t TTraderApiModule::Listen(TApiServer& server)
{
    // The server is recognised by its address among the three members; what is neither orders nor
    // prices is the ticker port.
    const uint16_t port = &server == &orders_   ? settings_.orderPort
                          : &server == &prices_ ? settings_.pricePort
                                                : settings_.tickerPort;
    const int32_t result = server.socket.ListenOn(ListenAddress(server), port, kBacklog, kOrderAcceptFlags);
    if (result == 0)
        DebugPrint("%s Started!", &server == &orders_   ? "APIOrd"
                                  : &server == &prices_ ? "APIPrc"
                                                        : "APITicker");
    return result;
}

void TTraderApiModule::Close(TApiServer& server)
{
    // The ports let go of their clients at once, not at the end of the
    // graceful close, which a port no longer polled would never see.
    for (int i = 0; i < server.socket.ClientCount(); ++i) {
        KvtSockCli* client = server.socket.ClientAt(i);
        // Read before the disconnect, because the port is told this number afterwards.
        const int sock = client->Socket();
        (void)client->Disconnect();
        if (server.closed)
            server.closed(sock);
    }
    (void)server.socket.CloseListener();
    server.moreLinesSock = -1;
}

bool TTraderApiModule::Open(const TApiServer& server)
{
    // A server whose listener is closed still counts as open while it has clients.
    return server.socket.ListenSocket() != kInvalidSocket || server.socket.ClientCount() > 0;
}

void TTraderApiModule::ApplyLocalOnly()
{
    // Each port holds its own copy of the setting, so it is handed out before the first listener
    // opens.
    orderPort_.State().localOnly = settings_.localOnly;
    pricePort_.SetLocalOnly(settings_.localOnly);
    tickerPort_.SetLocalOnly(settings_.localOnly);
}

// Called after the listeners have opened. Order data of an earlier run is cleared before the flag
// lets the rest of the module work.
void TTraderApiModule::MarkStarted()
{
    orderPort_.ClearOrderData();
    orderPort_.State().started = true;
}

int32_t TTraderApiModule::Start()
{
    ApplyLocalOnly();
    for (TApiServer* server : {&orders_, &prices_, &tickers_}) {
        // A port the user may not run is skipped and does not count as an error.
        if (!MayRun(*server))
            continue;
        // A listen error ends the start: the later ports stay closed.
        if (const int32_t result = Listen(*server); result != 0)
            return result;
    }
    MarkStarted();
    return 0;
}

// Unlike Start it asks for no right and returns no result: a failed listen goes to the log, and
// the started mark stays unset.
void TTraderApiModule::AutoStart()
{
    if (!settings_.autoStart)
        return;
    ApplyLocalOnly();
    for (TApiServer* server : {&orders_, &prices_, &tickers_}) {
        if (const int32_t result = Listen(*server); result != 0) {
            Log("Auto Start failed: " + std::to_string(result));
            return;
        }
    }
    MarkStarted();
}

void TTraderApiModule::CheckRights()
{
    if (!Started())
        return;
    bool anyOpen = false;
    for (TApiServer* server : {&orders_, &prices_, &tickers_}) {
        if (!Open(*server))
            continue;
        if (MayRun(*server)) {
            anyOpen = true;
            continue;
        }
        // The started mark still holds here, so Log accepts this line even when the user has
        // neither API right. That is why the mark is cleared only after the loop.
        Log(std::string(server->name) + " port stopped: this user may not run the Trader API " +
            (server == &orders_ ? "order" : "price") + " port!");
        Close(*server);
    }
    // With the last port gone the module counts as stopped, which also ends the price and ticker
    // pushes.
    if (!anyOpen)
        orderPort_.State().started = false;
}

void TTraderApiModule::Stop()
{
    for (TApiServer* server : {&orders_, &prices_, &tickers_})
        Close(*server);
    DebugPrint("APIOrd Stopped!");
    DebugPrint("APIPrc Stopped!");
    DebugPrint("APITicker Stopped!");
    // The autostart setting is left alone; while it is on, Polled keeps the sockets polled after a
    // stop.
    orderPort_.State().started = false;
}

void TTraderApiModule::Poll()
{
    for (TApiServer* server : {&orders_, &prices_, &tickers_}) {
        if (!Polled(*server))
            continue;
        // Comes first because it can close the marked client or mark another one; the lookup below
        // then works with the current mark.
        server->socket.Poll();
        if (server->moreLinesSock >= 0)
            if (KvtSockCli* client = server->socket.FindClient(server->moreLinesSock))
                client->DeliverKeptRaw();
    }
    // Runs even when none of the sockets was polled.
    orderPort_.Poll();
}

void TTraderApiModule::PushPrices()
{
    if (!Started())
        return;
    // Marking comes before sending, as two separate passes over the price port.
    pricePort_.MarkStep();
    pricePort_.SendStep();
}

void TTraderApiModule::PushTicker(const TTickerData& tick)
{
    if (Started())
        (void)tickerPort_.Push(tick, core_.UserLoginStatus() == kApiUserLoggedIn);
}

void TTraderApiModule::LoadRootSettings()
{
    // When the settings cannot be opened, the current values stay as they are.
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
    // The two settings live in different sections; section and key names must match those in
    // LoadRootSettings or the values will not be read back.
    ini->WriteBool("VQTradeAPI", "AutoStart", settings_.autoStart);
    ini->WriteBool("TraderAPI", "ShowAPIMsg", orderPort_.State().showMessages);
    // A failure shows up at closing, so the result is checked here, whereas the load ignores it.
    if (!CloseIni(std::move(ini)))
        WriteLog("Trader API settings not saved");
}

void TTraderApiModule::Log(const std::string& text)
{
    // Either API right is enough, and so is a started module.
    const bool mayLog = core_.HasRight(kRightApiOrders) || core_.HasRight(kRightApiPrices) || Started();
    if (!mayLog)
        return;
    const bool admin = core_.HasRight(kRightAdmin);
    const char* mode = admin && core_.HasRight(kRightAeMode) ? ", AEMode) " : ", Normal) ";
    // Gives for example "(DEMO1, Client, Normal) text". The user name is cut to 16 characters, and
    // AEMode appears for an admin only.
    WriteLine("(" + core_.LoggedInUser().substr(0, 16) + ", " + (admin ? "Admin" : "Client") + mode + text);
}

std::string TTraderApiModule::LogFilePath(int weekday)
{
    return GetDataFolder() + "/VQTraderAPI_" + std::to_string(weekday) + ".log";
}

void TTraderApiModule::WriteLine(const std::string& text)
{
    // The text is cut to 10000 characters after the time; the memo and the file get the same line.
    const std::string line = LocalTimeText("%H:%M:%S") + " " + text.substr(0, 10000);
    if (memo_)
        memo_(line);
    // Without a data folder the line reaches the memo only.
    if (GetDataFolder().empty())
        return;
    const std::string path = LogFilePath(TodayWeekday());
    // Seven files, one per weekday: last week's file of today is begun afresh.
    struct stat info {};
    // A file last written before today's midnight belongs to an earlier week, since the name
    // repeats every seven days. One written today is kept and appended to.
    if (stat(path.c_str(), &info) == 0 && info.st_mtime < qm::TodayLocalMidnight())
        std::remove(path.c_str());
    // Opened and closed for each line, so no line waits in a buffer between calls. If the file
    // cannot be opened, the line is missing from it without notice.
    if (FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}
