/*
 * Simulates a futures trading front and a market-data front on two loopback TCP ports. One thread
 * runs Run, which polls the sockets and the wake pipe, reads frames into each connection's reader
 * and serves them through OnTrade or OnMd. An accepted order goes from Insert through Enter to
 * Match, and fills pass through FillLocked into Settle, which changes the holdings that Account
 * computes from. New prices, walked or set, reach waiting orders through MeetBook before PushDepth
 * sends them out. Books, orders, holdings and connections are shared under mutex_; calls from
 * other threads either take that lock or hand the loop an action through OnFrontThread.
 */
#include "sim/Simctpfront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/ctpapi/Ctpapi.h"

namespace qm::sim {

using ctpapi::Json;
using ctpapi::JsonToRecord;
using ctpapi::RecordToJson;
using ctpapi::SetText;

namespace {

// The instruments of a (un)subscription, as " A,B" for the request log.
std::string LoggedInstruments(const cJSON* message)
{
    // A request without an "ids" array gives "", so its log entry ends after the request id. Items
    // that are not strings are skipped; ids A, 5, B give " A,B".
    const cJSON* ids = cJSON_GetObjectItemCaseSensitive(message, "ids");
    if (!cJSON_IsArray(ids))
        return "";
    std::string logged;
    const cJSON* id = nullptr;
    cJSON_ArrayForEach(id, ids)
    {
        if (cJSON_IsString(id))
            logged += (logged.empty() ? " " : ",") + std::string(id->valuestring);
    }
    return logged;
}

// These ids go out as ErrorID in the info record, so clients may branch on them: a changed number
// changes the protocol, not just a name.
constexpr int kCtpInvalidLogin = 3;
constexpr int kCtpNotLoggedIn = 6;
constexpr int kCtpBadField = 15;
constexpr int kCtpInstrumentNotFound = 16;
constexpr int kCtpOrderNotFound = 25;
constexpr int kCtpUnsuitableOrderStatus = 26;
constexpr int kCtpOverClose = 30;
constexpr int kCtpInsufficientMoney = 31;
constexpr int kCtpNotConfirmed = 42;
constexpr int kCtpBadPassword = 48;
constexpr int kCtpUnknownRequest = 1;
// Bytes of converted text per settlement row, not characters. One row's Content has to hold a
// chunk and its terminator.
constexpr size_t kCtpStatementChunk = 500;
// What a connection may have waiting to be sent: a client that stops
// reading is dropped when its queue is full, and costs the others nothing.
constexpr size_t kCtpSendQueueBytes = 1 << 20;
// The request log keeps the latest requests only.
constexpr size_t kCtpRequestLogSize = 10000;
// Requests of one connection served per turn of the front's loop: a client
// that floods waits its turn like the others and holds none of them up.
constexpr int kCtpRequestsPerTurn = 4;

// Reads a request's record. A field of the wrong JSON kind is not taken
// (read as 0 it would change the request), so it is named for the refusal;
// "" when every field was taken. An unknown name is logged and skipped.
template <class Record> std::string ReadRequestRecord(const cJSON* message, Record& record, const char* name)
{
    std::vector<std::string> problems;
    ctpapi::JsonToRecord(cJSON_GetObjectItemCaseSensitive(message, "rec"), record, name, &problems);
    for (const std::string& problem : problems) {
        // The problem is recognised by the end of its text, so this suffix has to stay the same as
        // the wording JsonToRecord produces. The first such problem ends the read; problems before
        // it have been logged, those after it are not.
        if (problem.ends_with(" has the wrong kind"))
            return problem;
        std::fprintf(stderr, "quelmont-sim: futures front: %.200s\n", problem.c_str());
    }
    return "";
}

// Steady time, so that setting the system clock neither holds back nor bunches heartbeats and
// price walks. Its values have meaning only relative to each other and must not be sent as a time
// of day.
int64_t CtpNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string CtpClock(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Room for 15 characters and the terminator; both formats in use give 8. With a longer result
    // strftime returns 0 and leaves the contents undefined, so a new format needs its length
    // checked here.
    char text[16];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The machine's local date, which need not be data_.tradingDay. Insert, trade and action dates
// take this one, while the TradingDay fields and the test for a position opened today take the
// configured day.
std::string CtpToday()
{
    return CtpClock("%Y%m%d");
}

std::string CtpTime()
{
    return CtpClock("%H:%M:%S");
}

// All traded, cancelled, or a conditional order touched (its order went on).
bool CtpIsFinished(char status)
{
    // The other statuses set here, 'a', 'b', '1' and '3', count as open: such an order can still
    // be cancelled.
    return status == '0' || status == '5' || status == 'c';
}

// A condition on the last price against the stop price: '5' above, '6' at
// or above, '7' below, '8' at or below.
bool CtpIsLastPriceCondition(char condition)
{
    return condition >= '5' && condition <= '8';
}

// The margin of 1e-9 keeps binary remainders from deciding equality. With last and stop both 3500,
// '6' and '8' touch while '5' and '7' do not. Without a last price nothing touches, and neither
// does a condition outside '5' to '8'.
bool CtpTouches(char condition, double last, double stop)
{
    if (last == kSimCtpNoPrice)
        return false;
    switch (condition) {
    case '5':
        return last > stop + 1e-9;
    case '6':
        return last > stop - 1e-9;
    case '7':
        return last < stop - 1e-9;
    case '8':
        return last < stop + 1e-9;
    default:
        return false;
    }
}

bool CtpOnTick(double price, double tick)
{
    // Measured in ticks, so the tolerance is a millionth of a tick whatever the price level. With
    // tick 0.2, 3514.6 is 17573 steps and passes; 3514.7 is 17573.5 steps and fails.
    const double steps = price / tick;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

// Cuts GB2312 text into chunks of at most `size` bytes, never inside a character.
std::vector<std::string> CtpChunks(const std::string& text, size_t size)
{
    // Empty text gives no chunks. `size` must be at least 2: a two-byte character would never fit
    // into less, and `begin` would stop advancing.
    std::vector<std::string> chunks;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = begin;
        while (end < text.size()) {
            // A byte from 0x80 up starts a two-byte character. With size 500, 499 ASCII bytes
            // followed by such a character give a chunk of 499, and the character opens the next
            // one. If the text ends in half a character, `end` runs one past it, which the min
            // below cuts back.
            const size_t width = static_cast<unsigned char>(text[end]) >= 0x80 ? 2 : 1;
            if (end + width - begin > size)
                break;
            end += width;
        }
        chunks.push_back(text.substr(begin, std::min(end, text.size()) - begin));
        begin = end;
    }
    return chunks;
}

// Opens a listening socket on the loopback address and returns it, or -1 with `error` set and
// `bound` untouched. Port 0 lets the system choose, and `bound` then tells which port it was. The
// socket does not block, which Accept needs to end its loop once no client is waiting.
int CtpListen(uint16_t port, uint16_t& bound, std::string& error)
{
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // The chain stops at the first call that fails, so none runs on a bad socket. SO_REUSEADDR
    // must be set before bind: it lets a front that went down take the same port again while its
    // old connections linger in TIME_WAIT. getsockname comes last, to read back the port actually
    // bound.
    if (sock < 0 || setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(sock, 16) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "futures front cannot listen on port " + std::to_string(port);
        if (sock >= 0)
            close(sock);
        return -1;
    }
    bound = ntohs(address.sin_port);
    return sock;
}

} // namespace

// A price one tick from `price`, as a front sends it: on the tick's
// decimals, without the binary remainder the sum carries (3514.6 + 0.2
// would read 3514.7999999999997).
double SimTickAway(double price, double tick, int direction)
{
    // Counts how often the tick must be multiplied by ten to become whole, up to 8 times, then
    // rounds the sum to that many decimals. Tick 0.2 gives 1 decimal and 3514.6 + 0.2 becomes
    // 35148 / 10 = 3514.8; tick 0.25 gives 2 decimals and tick 5 none. `direction` is 1 for up and
    // -1 for down.
    int decimals = 0;
    for (double scaled = tick; decimals < 8 && std::fabs(scaled - std::round(scaled)) > 1e-9; scaled *= 10)
        ++decimals;
    const double scale = std::pow(10.0, decimals);
    return std::round((price + direction * tick) * scale) / scale;
}

// One client's socket with its unread and unsent bytes. It owns the descriptor, so removing it
// from connections_ hangs up. A `sock` of -1 means closed but not yet removed: Run erases such
// entries at the end of its turn.
struct SimCtpFront::Connection {
    int sock = -1;
    bool md = false;
    ctpapi::FrameReader reader;
    bool backlog = false; // the reader may hold requests not served yet
    std::string outbox;   // frames not yet taken by the socket, from `sentFrom` on
    size_t sentFrom = 0;
    int64_t lastQueuedMs = 0; // the heartbeat goes when nothing else went for an interval
    std::string user;         // logged in as; empty: not logged in
    // Numbered by Login. Insert stamps it on the orders, and a cancel that names an order by
    // OrderRef must give the same number.
    int session = 0;
    // Kept through a logout. PushDepth asks for a login as well, so a subscription made while
    // logged out brings nothing until the client logs in.
    std::set<std::string> subscriptions;

    ~Connection()
    {
        if (sock >= 0)
            close(sock);
    }
};

// The simulated market of one instrument: the best bid and ask that orders trade against, and the
// day's figures for the depth push. kSimCtpNoPrice marks a price not known, so compare with it
// before calculating.
struct SimCtpFront::Book {
    double last = kSimCtpNoPrice;
    double bid = kSimCtpNoPrice;
    double ask = kSimCtpNoPrice;
    // Match takes its fills out of these volumes, so they shrink until the next price walk or
    // SetDepth sets them anew.
    int bidVolume = 0;
    int askVolume = 0;
    double open = kSimCtpNoPrice;
    double high = kSimCtpNoPrice;
    double low = kSimCtpNoPrice;
    // Taken from the first price the book gets and not moved afterwards; the price limits and the
    // settlement price of new positions come from it.
    double preSettlement = kSimCtpNoPrice;
    int volume = 0;
    double turnover = 0;
    // Index into the instrument's price list of the price now shown.
    size_t step = 0;
};

// An order as clients see it, changed in place and pushed after a change, with the user it belongs
// to. It stays in orders_ once finished, because order queries and the replay at login read it
// from there.
struct SimCtpFront::Order {
    CThostFtdcOrderField record{};
    std::string user;
};

// Turns the configured positions into position details and gives each instrument a book. No thread
// runs yet, so nothing is locked.
SimCtpFront::SimCtpFront(SimCtpData data) : data_(std::move(data))
{
    for (const auto& [id, user] : data_.users) {
        if (data_.confirmed)
            confirmedUsers_.insert(id);
        Holdings& holdings = holdings_[id];
        int number = 0;
        for (const SimCtpPosition& position : user.positions) {
            CThostFtdcInvestorPositionDetailField detail{};
            SetText(detail.InstrumentID, position.instrument.c_str());
            SetText(detail.BrokerID, data_.brokerId.c_str());
            SetText(detail.InvestorID, id.c_str());
            detail.HedgeFlag = '1';
            detail.Direction = position.direction;
            SetText(detail.OpenDate, position.openDate.c_str());
            SetText(detail.TradeID, std::to_string(++number).c_str());
            detail.Volume = position.volume;
            detail.OpenPrice = position.openPrice;
            SetText(detail.TradingDay, data_.tradingDay.c_str());
            detail.TradeType = '0';
            // A position in an instrument that is not configured is kept, but without exchange or
            // margin.
            const auto instrument = data_.instruments.find(position.instrument);
            if (instrument != data_.instruments.end()) {
                SetText(detail.ExchangeID, instrument->second.exchange.c_str());
                detail.MarginRateByMoney = position.direction == '0' ? instrument->second.longMargin
                                                                     : instrument->second.shortMargin;
                // Last settlement 3500, volume 2, multiplier 10 and a rate of 0.1 give a margin of
                // 7000.
                detail.Margin = position.lastSettlement * position.volume * instrument->second.multiplier *
                                detail.MarginRateByMoney;
            }
            detail.LastSettlementPrice = position.lastSettlement;
            detail.SettlementPrice = position.lastSettlement;
            holdings.details.push_back(detail);
        }
    }
    for (const auto& [id, instrument] : data_.instruments) {
        auto book = std::make_unique<struct Book>();
        if (!instrument.prices.empty()) {
            const double first = instrument.prices.front();
            // The first listed price stands for the whole day so far. An instrument without prices
            // keeps an empty book until SetDepth fills it.
            book->last = book->open = book->high = book->low = book->preSettlement = first;
            book->bid = SimTickAway(first, instrument.tick, -1);
            book->ask = SimTickAway(first, instrument.tick, 1);
            book->bidVolume = book->askVolume = 10;
        }
        books_[id] = std::move(book);
    }
    // Fills count on from 1001, apart from the 1, 2, 3 that a user's starting positions carry as
    // TradeID.
    tradeSeq_ = 1000;
}

SimCtpFront::~SimCtpFront()
{
    Stop();
}

// Returns "" once the front is listening, else the reason. The thread starts last because Run
// reads the pipe, the ports and the rates set before it. If listening fails, the pipe stays open
// until Stop.
std::string SimCtpFront::Start(const SimCtpOptions& options)
{
    // Neither end blocks: the loop can drain the pipe until it is empty, and a caller waking the
    // loop never waits on a full one.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        return "futures front: no pipe";
    tradePort_ = options.tradePort;
    mdPort_ = options.mdPort;
    // A negative rate means the one from the data; 0 turns the price walk off.
    priceRate_ = options.priceRate >= 0 ? options.priceRate : data_.priceRate;
    heartbeatMs_ = std::max(1, options.heartbeatMs);
    if (std::string error = Listen(); !error.empty())
        return error;
    // The first walk is due at once, so with a rate set the books move on to their second price in
    // the loop's first turn.
    nextWalkMs_ = CtpNowMs();
    thread_ = std::thread(&SimCtpFront::Run, this);
    return "";
}

// Ends the loop first and then takes down what it used. A second call, such as the destructor's
// after an explicit Stop, finds no thread to join and descriptors already at -1.
void SimCtpFront::Stop()
{
    stop_ = true;
    // Without this byte a poll with no deadline would sleep on and the join below would not
    // return. The result does not matter: a full pipe wakes the loop just as well.
    if (wake_[1] >= 0) [[maybe_unused]]
        const ssize_t written = write(wake_[1], "s", 1);
    // Joined before the lock is taken, since Run needs mutex_ to finish its turn; holding it here
    // would deadlock.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    connections_.clear();
    CloseListeners();
    for (int& fd : wake_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

// Opens both listeners or neither, and returns "" or the error. The bound ports are written back
// into tradePort_ and mdPort_, so a port the system chose the first time is asked for by number
// when the front comes up again.
std::string SimCtpFront::Listen()
{
    std::string error;
    tradeListener_ = CtpListen(tradePort_, tradePort_, error);
    if (tradeListener_ >= 0)
        mdListener_ = CtpListen(mdPort_, mdPort_, error);
    // Also true when the trade listener failed, as the market-data one was then not tried. Closing
    // both leaves no half-open front.
    if (mdListener_ < 0)
        CloseListeners();
    return error;
}

void SimCtpFront::CloseListeners()
{
    // The -1 makes Run leave the listener out of its poll set and keeps a second call from closing
    // the same number again.
    for (int* listener : {&tradeListener_, &mdListener_}) {
        if (*listener >= 0)
            close(*listener);
        *listener = -1;
    }
}

// One turn polls, moves bytes, serves requests, runs handed-over actions, sends heartbeats,
// removes closed connections and then walks prices. Removal waits for the end because the earlier
// steps loop over connections_ and a push may close any entry; Close therefore only marks it.
// Actions may erase entries directly, as no loop over the connections is open when they run.
void SimCtpFront::Run()
{
    while (!stop_) {
        // The wake pipe is always in the set, so Stop and OnFrontThread can end the wait at any
        // time.
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        int timeoutMs = -1;
        {
            // Held only while the set is built. Kept through poll, it would block calls from other
            // threads for as long as no client speaks.
            std::lock_guard lock(mutex_);
            for (int listener : {tradeListener_, mdListener_}) {
                if (listener >= 0)
                    fds.push_back({listener, POLLIN, 0});
            }
            // A connection with requests waiting is not read until they are
            // served: what it sends meanwhile waits in its socket.
            bool backlog = false;
            for (const auto& c : connections_) {
                // POLLOUT is asked for only while bytes are waiting: an idle socket is nearly
                // always writable and would end each poll at once.
                const short events =
                    static_cast<short>((c->backlog ? 0 : POLLIN) | (c->outbox.empty() ? 0 : POLLOUT));
                fds.push_back({c->sock, events, 0});
                backlog |= c->backlog;
            }
            // The nearest deadline, be it a price walk or the heartbeat of the connection quiet
            // the longest; INT64_MAX stands for none. With no walk and no connection the timeout
            // stays -1, and poll waits for an event.
            int64_t wakeMs = priceRate_ > 0 ? nextWalkMs_ : INT64_MAX;
            for (const auto& c : connections_)
                wakeMs = std::min(wakeMs, c->lastQueuedMs + heartbeatMs_);
            // Requests already in a reader raise no POLLIN, so the loop must not sleep on them.
            // Otherwise it sleeps up to the deadline: one at 5200 seen at 5000 gives 200 ms, and
            // one already past gives 0.
            if (backlog)
                timeoutMs = 0;
            else if (wakeMs != INT64_MAX)
                timeoutMs = static_cast<int>(std::clamp<int64_t>(wakeMs - CtpNowMs(), 0, heartbeatMs_));
        }
        poll(fds.data(), fds.size(), timeoutMs);
        char drained[64];
        // Emptied whatever the number of wake-ups, as a byte left in the pipe would make the
        // following polls return at once.
        while (read(wake_[0], drained, sizeof drained) > 0) {
        }
        // Another thread may have closed connections while poll ran unlocked. The set is therefore
        // only a list of descriptor numbers, and each is looked up again below; a closed
        // connection has -1 and is not found.
        std::lock_guard lock(mutex_);
        for (const pollfd& fd : fds) {
            if ((fd.revents & (POLLIN | POLLOUT | POLLHUP | POLLERR)) == 0 || fd.fd == wake_[0])
                continue;
            if (fd.fd == tradeListener_ || fd.fd == mdListener_) {
                Accept(fd.fd, fd.fd == mdListener_);
                continue;
            }
            const auto c = std::find_if(connections_.begin(), connections_.end(),
                                        [&fd](const auto& each) { return each->sock == fd.fd; });
            if (c == connections_.end())
                continue;
            if (fd.revents & POLLOUT)
                Flush(**c);
            // Flush may just have closed the socket. POLLHUP and POLLERR are reported even when
            // not asked for, so with a backlog they wait until the requests already received have
            // been served.
            if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) && (*c)->sock >= 0 && !(*c)->backlog)
                Read(**c);
        }
        for (const auto& c : connections_) {
            if (c->sock >= 0)
                Serve(*c);
        }
        // Run here under the lock, so an action must not take mutex_ itself. The pointers lead to
        // functions owned by callers that are still waiting. The list is cleared before the notify
        // because its being gone from the list is how a caller knows its action has run.
        for (const std::function<void()>* action : actions_)
            (*action)();
        if (!actions_.empty()) {
            actions_.clear();
            actionsRan_.notify_all();
        }
        SendHeartbeats();
        // A connection closed after this point, by a price push or by another thread, enters the
        // next poll with descriptor -1, which poll ignores, and is erased a turn later.
        std::erase_if(connections_, [](const auto& c) { return c->sock < 0; });
        if (priceRate_ > 0 && CtpNowMs() >= nextWalkMs_) {
            // Counted from now and not from the missed deadline, so a late turn is not made up by
            // a burst. A rate of 4 gives 250 ms; above 1000 the division gives 0 and prices walk
            // once in every turn.
            nextWalkMs_ = CtpNowMs() + 1000 / priceRate_;
            WalkPrices();
        }
    }
}

// Takes the waiting clients until accept4 has no more to give. The hello is sent before a login is
// asked for, on either listener.
void SimCtpFront::Accept(int listener, bool md)
{
    // Sends never wait: what a socket does not take waits in the connection's queue.
    for (int sock; (sock = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        const int one = 1;
        // Small frames go out at once instead of being held back to be joined with later ones.
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        c->sock = sock;
        c->md = md;
        // The client learns first how often the front speaks when it has nothing to say.
        Json hello = ctpapi::NewMessage("Heartbeat");
        cJSON_AddNumberToObject(hello.get(), "interval", heartbeatMs_);
        // This also sets lastQueuedMs, from which the first heartbeat is counted. If the send
        // fails, the connection is still added, already closed, and removed at the end of the
        // turn.
        Send(*c, hello.get());
        connections_.push_back(std::move(c));
    }
}

// Covers connections not logged in, and goes on while the front is silent: such a front looks
// alive to its clients but does not answer. Any other frame queued within the interval takes the
// heartbeat's place.
void SimCtpFront::SendHeartbeats()
{
    const int64_t now = CtpNowMs();
    const Json heartbeat = ctpapi::NewMessage("Heartbeat");
    for (const auto& c : connections_) {
        if (c->sock >= 0 && now - c->lastQueuedMs >= heartbeatMs_)
            Send(*c, heartbeat.get());
    }
}

// Takes at most one buffer per turn, so that a fast sender cannot hold the loop. A result of 0
// means the client hung up and is handled like an error.
void SimCtpFront::Read(Connection& c)
{
    char bytes[16384];
    const ssize_t n = recv(c.sock, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        Close(c);
        return;
    }
    c.reader.Append(bytes, static_cast<size_t>(n));
    // Set even if only part of a frame came in; Serve clears it when the reader asks for more.
    c.backlog = true;
}

void SimCtpFront::Serve(Connection& c)
{
    if (!c.backlog)
        return;
    // Heartbeats and bad frames count towards the limit too. If it is reached, backlog stays set,
    // and Run comes back without sleeping and without reading more from this client.
    for (int taken = 0; taken < kCtpRequestsPerTurn; ++taken) {
        Json message;
        std::string error;
        const ctpapi::FrameReader::Result result = c.reader.Next(message, error);
        if (result == ctpapi::FrameReader::Result::NeedMore) {
            c.backlog = false;
            return;
        }
        if (result != ctpapi::FrameReader::Result::Message) {
            std::fprintf(stderr, "quelmont-sim: futures front: %s\n", error.c_str());
            // Broken ends the connection. After any other failure the loop goes on to the next
            // frame, at the cost of one frame.
            if (result == ctpapi::FrameReader::Result::Broken) {
                Close(c);
                return;
            }
            continue;
        }
        const std::string type = ctpapi::MessageType(message.get());
        if (type == "Heartbeat")
            continue; // the client's sign of life, no request
        // Logged before the silent check, so that requests left unanswered can still be seen. An
        // entry reads "ReqOrderInsert 7" or, for market data, "md SubscribeMarketData 3 A,B". The
        // oldest makes room once 10000 are held.
        if (requests_.size() == kCtpRequestLogSize)
            requests_.pop_front();
        requests_.push_back((c.md ? "md " : "") + type + " " +
                            std::to_string(ctpapi::MessageRequestId(message.get())) +
                            LoggedInstruments(message.get()));
        if (silent_)
            continue;
        if (c.md)
            OnMd(c, message.get());
        else
            OnTrade(c, message.get());
        // Sending the answer may have closed the connection; requests still in the reader are then
        // not served.
        if (c.sock < 0)
            return;
    }
}

// Only marks the connection, because callers are often in the middle of a loop over connections_.
// Unsent bytes are dropped, and a second call does nothing more.
void SimCtpFront::Close(Connection& c)
{
    if (c.sock >= 0)
        close(c.sock);
    c.sock = -1;
    c.outbox.clear();
    c.sentFrom = 0;
}

// Queues the frame and sends what the socket takes at once. It may close the connection, so
// callers must look at `sock` before using it further. mutex_ must be held, as calls from other
// threads end up here too.
void SimCtpFront::Send(Connection& c, const cJSON* message)
{
    if (c.sock < 0)
        return;
    const std::string frame = ctpapi::EncodeFrame(message);
    // Only unsent bytes count. With 1048000 waiting, a frame of 600 would make 1048600, more than
    // the 1048576 allowed, and the connection is dropped instead of a frame being lost unnoticed.
    if (c.outbox.size() - c.sentFrom + frame.size() > kCtpSendQueueBytes) {
        std::fprintf(stderr, "quelmont-sim: futures front: a %s connection that does not read dropped\n",
                     c.md ? "market-data" : "trade");
        Close(c);
        return;
    }
    // Appended even when the socket is free, so that bytes left over from earlier frames always go
    // first.
    c.outbox += frame;
    c.lastQueuedMs = CtpNowMs();
    Flush(c);
}

void SimCtpFront::Flush(Connection& c)
{
    while (c.sock >= 0 && c.sentFrom < c.outbox.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which by
        // default ends the process; this way it is an error that closes one connection.
        const ssize_t n = send(c.sock, c.outbox.data() + c.sentFrom, c.outbox.size() - c.sentFrom,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break; // the rest when the socket takes more
        if (n <= 0) {
            Close(c);
            return;
        }
        c.sentFrom += static_cast<size_t>(n);
    }
    // An empty outbox is also what tells Run to stop asking for POLLOUT.
    if (c.sentFrom == c.outbox.size()) {
        c.outbox.clear();
        c.sentFrom = 0;
    } else if (c.sentFrom > kCtpSendQueueBytes / 2) {
        c.outbox.erase(0, c.sentFrom); // the sent part goes now and then, not at every send
        c.sentFrom = 0;
    }
}

// Builds and sends one answer. `record` passes to the message, which frees it, so the caller must
// not use or delete it afterwards; null is sent as a null "rec".
void SimCtpFront::Answer(Connection& c, const char* type, int requestId, cJSON* record, int errorId,
                         const std::string& errorText, bool isLast)
{
    Json message = ctpapi::NewMessage(type, requestId);
    cJSON_AddBoolToObject(message.get(), "last", isLast);
    // Id 0 with a text still gives an info record, which is how Login reports success. Only id 0
    // without a text gives a null "info".
    if (errorId != 0 || !errorText.empty()) {
        CThostFtdcRspInfoField info{};
        info.ErrorID = errorId;
        SetText(info.ErrorMsg, SimGbText(errorText).c_str());
        cJSON_AddItemToObject(message.get(), "info", RecordToJson(info));
    } else {
        cJSON_AddNullToObject(message.get(), "info");
    }
    if (record)
        cJSON_AddItemToObject(message.get(), "rec", record);
    else
        cJSON_AddNullToObject(message.get(), "rec");
    Send(c, message.get());
}

// Sends one answer per row with "last" set on the final one: three rows carry false, false, true.
// An empty result is still answered, with a null record, so that the client does not wait for it.
template <class Record>
void SimCtpFront::AnswerRows(Connection& c, const char* type, int requestId, const std::vector<Record>& rows)
{
    if (rows.empty())
        return Answer(c, type, requestId, nullptr);
    for (size_t i = 0; i < rows.size(); ++i)
        Answer(c, type, requestId, RecordToJson(rows[i]), 0, "", i + 1 == rows.size());
}

// Reaches each trade connection logged in as the user, so two sessions of one user both see an
// order of either. `user` must not be empty, or it would match the connections that are not logged
// in.
void SimCtpFront::PushToUser(const std::string& user, const cJSON* message)
{
    for (const auto& c : connections_) {
        if (!c->md && c->user == user)
            Send(*c, message);
    }
}

// Picks the branch by the message type; each one answers, or hands on to a method that does, and
// returns. What falls through to the end is unknown.
void SimCtpFront::OnTrade(Connection& c, const cJSON* message)
{
    const std::string type = ctpapi::MessageType(message);
    const int id = ctpapi::MessageRequestId(message);
    const cJSON* rec = cJSON_GetObjectItemCaseSensitive(message, "rec");
    if (type == "ReqUserLogin")
        return Login(c, message, id);
    // Before a login every request is refused as an error of its own.
    if (c.user.empty())
        return Answer(c, "RspError", id, nullptr, kCtpNotLoggedIn, "CTP:还没有登录");
    // Cannot miss: Login sets c.user only to an id it has found in data_.users.
    const SimCtpUser& user = data_.users.at(c.user);
    const auto ours = [this, &c](auto& record) {
        SetText(record.BrokerID, data_.brokerId.c_str());
        SetText(record.InvestorID, c.user.c_str());
    };
    if (type == "ReqUserLogout") {
        CThostFtdcUserLogoutField out{};
        SetText(out.BrokerID, data_.brokerId.c_str());
        SetText(out.UserID, c.user.c_str());
        Answer(c, "RspUserLogout", id, RecordToJson(out));
        c.user.clear();
        return;
    }
    if (type == "ReqQryInvestor") {
        CThostFtdcInvestorField investor{};
        ours(investor);
        SetText(investor.InvestorName, SimGbText(user.investorName).c_str());
        SetText(investor.OpenDate, "20200101");
        investor.IsActive = 1;
        return Answer(c, "RspQryInvestor", id, RecordToJson(investor));
    }
    if (type == "ReqQrySettlementInfoConfirm" || type == "ReqSettlementInfoConfirm") {
        // Confirming and asking share the answer. A query before any confirmation gets a null
        // record; later ones carry the current date and time, as the moment of confirming is not
        // kept.
        const bool confirming = type == "ReqSettlementInfoConfirm";
        if (confirming)
            confirmedUsers_.insert(c.user);
        if (!confirmedUsers_.count(c.user))
            return Answer(c, "RspQrySettlementInfoConfirm", id, nullptr);
        CThostFtdcSettlementInfoConfirmField confirm{};
        ours(confirm);
        SetText(confirm.ConfirmDate, CtpToday().c_str());
        SetText(confirm.ConfirmTime, CtpTime().c_str());
        return Answer(c, confirming ? "RspSettlementInfoConfirm" : "RspQrySettlementInfoConfirm", id,
                      RecordToJson(confirm));
    }
    if (type == "ReqQrySettlementInfo") {
        std::string text;
        // Converted before it is cut, because the chunk size counts converted bytes. The rows are
        // numbered from 1, and their contents joined in that order give back the text.
        for (const std::string& line : data_.statement)
            text += SimGbText(line) + "\r\n";
        std::vector<CThostFtdcSettlementInfoField> rows;
        for (const std::string& chunk : CtpChunks(text, kCtpStatementChunk)) {
            CThostFtdcSettlementInfoField row{};
            ours(row);
            SetText(row.TradingDay, data_.tradingDay.c_str());
            row.SettlementID = 1;
            row.SequenceNo = static_cast<int>(rows.size()) + 1;
            SetText(row.Content, chunk.c_str());
            rows.push_back(row);
        }
        return AnswerRows(c, "RspQrySettlementInfo", id, rows);
    }
    if (type == "ReqQryInstrument") {
        CThostFtdcQryInstrumentField query;
        JsonToRecord(rec, query, "QryInstrument");
        std::vector<CThostFtdcInstrumentField> rows;
        for (const auto& [key, item] : data_.instruments) {
            // A blank id asks for the whole list, any other must match exactly. An unknown id ends
            // in the empty answer, not in an error.
            if (query.InstrumentID[0] && key != query.InstrumentID)
                continue;
            CThostFtdcInstrumentField row{};
            SetText(row.InstrumentID, item.id.c_str());
            SetText(row.ExchangeID, item.exchange.c_str());
            SetText(row.InstrumentName, SimGbText(item.name).c_str());
            SetText(row.ExchangeInstID, item.id.c_str());
            SetText(row.ProductID, item.product.c_str());
            row.ProductClass = item.productClass;
            row.DeliveryYear = item.deliveryYear;
            row.DeliveryMonth = item.deliveryMonth;
            row.MaxMarketOrderVolume = row.MaxLimitOrderVolume = 1000;
            row.MinMarketOrderVolume = row.MinLimitOrderVolume = 1;
            row.VolumeMultiple = item.multiplier;
            row.PriceTick = item.tick;
            SetText(row.CreateDate, "20250101");
            SetText(row.OpenDate, "20250101");
            SetText(row.ExpireDate, item.expireDate.c_str());
            SetText(row.StartDelivDate, item.expireDate.c_str());
            SetText(row.EndDelivDate, item.expireDate.c_str());
            row.InstLifePhase = '1';
            row.IsTrading = 1;
            row.PositionType = '2';
            row.PositionDateType = item.positionDateType;
            row.LongMarginRatio = item.longMargin;
            row.ShortMarginRatio = item.shortMargin;
            rows.push_back(row);
        }
        return AnswerRows(c, "RspQryInstrument", id, rows);
    }
    if (type == "ReqQryTradingAccount") {
        const CThostFtdcTradingAccountField account = Account(c.user);
        return Answer(c, "RspQryTradingAccount", id, RecordToJson(account));
    }
    if (type == "ReqQryInvestorPositionDetail") {
        std::vector<CThostFtdcInvestorPositionDetailField> rows;
        // A closed detail stays in the holdings with volume 0 and is left out here.
        for (const auto& detail : holdings_[c.user].details) {
            if (detail.Volume > 0)
                rows.push_back(detail);
        }
        return AnswerRows(c, "RspQryInvestorPositionDetail", id, rows);
    }
    if (type == "ReqQryOrder") {
        std::vector<CThostFtdcOrderField> rows;
        for (const auto& order : orders_) {
            if (order->user == c.user) {
                rows.push_back(order->record);
                // Numbers the copy in this answer, 1 upwards within the user's orders; the stored
                // record is not touched.
                rows.back().SequenceNo = static_cast<int>(rows.size());
            }
        }
        return AnswerRows(c, "RspQryOrder", id, rows);
    }
    if (type == "ReqQryTrade") {
        std::vector<CThostFtdcTradeField> rows;
        for (const auto& trade : trades_) {
            // A trade keeps no user field of its own, so it is found by the InvestorID it took
            // over from its order.
            if (c.user == trade.InvestorID)
                rows.push_back(trade);
        }
        return AnswerRows(c, "RspQryTrade", id, rows);
    }
    if (type == "ReqQryInstrumentMarginRate" || type == "ReqQryInstrumentCommissionRate") {
        // Both queries are read through the margin record, since the instrument id is the one
        // field used. An unknown instrument gets a null record without an error.
        CThostFtdcQryInstrumentMarginRateField query;
        JsonToRecord(rec, query, "QryInstrumentMarginRate");
        const auto found = data_.instruments.find(query.InstrumentID);
        const bool margin = type == "ReqQryInstrumentMarginRate";
        const char* answer = margin ? "RspQryInstrumentMarginRate" : "RspQryInstrumentCommissionRate";
        if (found == data_.instruments.end())
            return Answer(c, answer, id, nullptr);
        const SimCtpInstrument& item = found->second;
        if (margin) {
            CThostFtdcInstrumentMarginRateField rate{};
            ours(rate);
            SetText(rate.InstrumentID, item.id.c_str());
            rate.InvestorRange = '1';
            rate.HedgeFlag = '1';
            rate.LongMarginRatioByMoney = item.longMargin;
            rate.ShortMarginRatioByMoney = item.shortMargin;
            return Answer(c, answer, id, RecordToJson(rate));
        }
        // Commission rates are kept per product: the answer names the product.
        CThostFtdcInstrumentCommissionRateField rate{};
        ours(rate);
        SetText(rate.InstrumentID, item.product.c_str());
        rate.InvestorRange = '1';
        rate.OpenRatioByMoney = item.openCommission;
        rate.CloseRatioByMoney = item.closeCommission;
        rate.CloseTodayRatioByMoney = item.closeTodayCommission;
        return Answer(c, answer, id, RecordToJson(rate));
    }
    if (type == "ReqOrderInsert")
        return Insert(c, message, id);
    if (type == "ReqOrderAction")
        return Action(c, message, id);
    AnswerUnknown(c, type, id);
}

void SimCtpFront::AnswerUnknown(Connection& c, const std::string& type, int requestId)
{
    // A request the front does not know is answered, so that no client waits on its id.
    std::fprintf(stderr, "quelmont-sim: futures front: unknown request %.64s\n", type.c_str());
    // The type is the client's own text and may have any length, so both the log and the answer
    // cut it.
    Answer(c, "RspError", requestId, nullptr, kCtpUnknownRequest, "CTP:不支持的请求 " + type.substr(0, 64));
}

// Serves trade and market-data connections alike. The checks run in order and the first that fails
// decides the error; a refused login leaves the connection's user and session as they were.
void SimCtpFront::Login(Connection& c, const cJSON* message, int requestId)
{
    CThostFtdcReqUserLoginField login;
    JsonToRecord(cJSON_GetObjectItemCaseSensitive(message, "rec"), login, "ReqUserLogin");
    const auto user = data_.users.find(login.UserID);
    int error = 0;
    std::string text;
    if (refuseNextLogin_ != 0) {
        // Holds for one login only: the exchange sets it back to 0. It is tested first, so it hits
        // the next login of any user on either listener.
        error = std::exchange(refuseNextLogin_, 0);
        text = "CTP:登录被拒绝";
    } else if (user == data_.users.end() || data_.brokerId != login.BrokerID) {
        error = kCtpInvalidLogin;
        text = "CTP:不合法的登录";
    } else if (user->second.refuseErrorId != 0) {
        error = user->second.refuseErrorId;
        text = "CTP:登录被拒绝";
    } else if (user->second.password != login.Password) {
        error = kCtpBadPassword;
        text = "CTP:客户端认证失败或密码错";
    }
    if (error != 0)
        return Answer(c, "RspUserLogin", requestId, nullptr, error, text);
    c.user = login.UserID;
    // Each successful login gets a new number, also on a connection that had logged in before, so
    // orders of an earlier login keep a different SessionID.
    c.session = ++sessionSeq_;
    CThostFtdcRspUserLoginField answer{};
    SetText(answer.TradingDay, data_.tradingDay.c_str());
    SetText(answer.LoginTime, CtpTime().c_str());
    SetText(answer.BrokerID, data_.brokerId.c_str());
    SetText(answer.UserID, login.UserID);
    SetText(answer.SystemName, "QUELMONT-SIM");
    answer.FrontID = 1;
    answer.SessionID = c.session;
    SetText(answer.MaxOrderRef, "1");
    // Copied with the size of LoginTime, so the exchange time fields must be of that same size.
    for (char* exchangeTime : {answer.SHFETime, answer.DCETime, answer.CZCETime, answer.FFEXTime})
        std::memcpy(exchangeTime, answer.LoginTime, sizeof answer.LoginTime);
    Answer(c, "RspUserLogin", requestId, RecordToJson(answer), 0, "CTP:正确");
    if (c.md)
        return;
    const auto restarts = [message](const char* name) {
        const cJSON* topic = cJSON_GetObjectItemCaseSensitive(message, name);
        // A topic that is missing or not a number counts as not restarting, and nothing is
        // replayed for it.
        return cJSON_IsNumber(topic) && topic->valueint == THOST_TERT_RESTART;
    };
    // A public topic resumed from the start has the exchanges' statuses again.
    if (restarts("public")) {
        for (const CThostFtdcInstrumentStatusField& status : statuses_) {
            Json push = ctpapi::NewMessage("RtnInstrumentStatus");
            cJSON_AddItemToObject(push.get(), "rec", RecordToJson(status));
            Send(c, push.get());
        }
    }
    // A private topic resumed from the start has the day's order and trade pushes again.
    if (!restarts("private"))
        return;
    // Each order is sent once, as it stands now and not as the series of pushes it went through.
    // The trades follow after the orders.
    for (const auto& order : orders_) {
        if (order->user == c.user) {
            Json push = ctpapi::NewMessage("RtnOrder");
            cJSON_AddItemToObject(push.get(), "rec", RecordToJson(order->record));
            Send(c, push.get());
        }
    }
    for (const auto& trade : trades_) {
        if (c.user == trade.InvestorID) {
            Json push = ctpapi::NewMessage("RtnTrade");
            cJSON_AddItemToObject(push.get(), "rec", RecordToJson(trade));
            Send(c, push.get());
        }
    }
}

// Computed afresh from the cash, the holdings and the open orders, so there is no stored balance
// to keep in step. `user` must be a configured one, or at() throws.
CThostFtdcTradingAccountField SimCtpFront::Account(const std::string& user) const
{
    CThostFtdcTradingAccountField account{};
    SetText(account.BrokerID, data_.brokerId.c_str());
    SetText(account.AccountID, user.c_str());
    SetText(account.TradingDay, data_.tradingDay.c_str());
    account.SettlementID = 1;
    account.PreBalance = data_.users.at(user).cash;
    const auto holdings = holdings_.find(user);
    if (holdings != holdings_.end()) {
        account.CloseProfit = holdings->second.closeProfit;
        account.Commission = holdings->second.commission;
        for (const auto& detail : holdings->second.details) {
            const auto instrument = data_.instruments.find(detail.InstrumentID);
            const int multiplier = instrument == data_.instruments.end() ? 1 : instrument->second.multiplier;
            const double last = LastPrice(detail.InstrumentID, detail.LastSettlementPrice);
            // A position opened today gains from its open price, an older one from the last
            // settlement. Two long lots from an earlier day at 3400, last settled at 3500, with
            // the price at 3510 and multiplier 10, show 200 and not 2200.
            const double base = std::strcmp(detail.OpenDate, data_.tradingDay.c_str()) == 0
                                    ? detail.OpenPrice
                                    : detail.LastSettlementPrice;
            const double sign = detail.Direction == '0' ? 1 : -1;
            account.PositionProfit += sign * (last - base) * detail.Volume * multiplier;
            // Margin follows the last price and not the amount stored in the detail. A detail
            // closed down to volume 0 adds nothing to either sum.
            account.CurrMargin += last * detail.Volume * multiplier * detail.MarginRateByMoney;
        }
    }
    for (const auto& order : orders_) {
        const auto instrument = data_.instruments.find(order->record.InstrumentID);
        // Only opening orders that are live hold margin back. Closing orders need none, and a
        // conditional order not yet touched is left out.
        if (order->user != user || CtpIsFinished(order->record.OrderStatus) ||
            order->record.OrderStatus == 'b' || order->record.CombOffsetFlag[0] != '0' ||
            instrument == data_.instruments.end())
            continue;
        const double ratio =
            order->record.Direction == '0' ? instrument->second.longMargin : instrument->second.shortMargin;
        // Only the part not yet filled counts: an order for 5 at 3500 with 2 filled, multiplier 10
        // and ratio 0.1 freezes 3500 * 3 * 10 * 0.1 = 10500.
        account.FrozenMargin +=
            order->record.LimitPrice * order->record.VolumeTotal * instrument->second.multiplier * ratio;
    }
    // Cash 100000, position profit 200 and commission 30 give a balance of 100170; margin 7000 and
    // frozen 10500 leave 82670 available. Available may go below zero, while the quota stops at 0.
    account.Balance = account.PreBalance + account.CloseProfit + account.PositionProfit - account.Commission;
    account.Available = account.Balance - account.CurrMargin - account.FrozenMargin;
    account.WithdrawQuota = std::max(0.0, account.Available);
    return account;
}

// `otherwise` is returned when there is no book or it has no last price yet, so callers never
// calculate with kSimCtpNoPrice.
double SimCtpFront::LastPrice(const std::string& instrument, double otherwise) const
{
    const auto book = books_.find(instrument);
    return book == books_.end() || book->second->last == kSimCtpNoPrice ? otherwise : book->second->last;
}

// Checks an order and reports the first failure; a good one goes on to Enter. An accepted order
// gets no RspOrderInsert: the client learns of it from the RtnOrder pushes.
void SimCtpFront::Insert(Connection& c, const cJSON* message, int requestId)
{
    CThostFtdcInputOrderField input;
    const std::string wrongKind = ReadRequestRecord(message, input, "InputOrder");
    const auto instrument = data_.instruments.find(input.InstrumentID);
    int error = 0;
    std::string text;
    const bool opening = input.CombOffsetFlag[0] == '0';
    if (rejectNextInsert_ != 0) {
        // Holds for one order and comes before the other checks, so even an order that is itself
        // wrong gets the prepared error.
        error = std::exchange(rejectNextInsert_, 0);
        text = rejectText_;
    } else if (!wrongKind.empty()) {
        error = kCtpBadField;
        text = "CTP:报单字段有误: " + wrongKind;
    } else if (instrument == data_.instruments.end()) {
        error = kCtpInstrumentNotFound;
        text = "CTP:找不到合约";
    } else if (!confirmedUsers_.count(c.user)) {
        error = kCtpNotConfirmed;
        text = "CTP:结算结果未确认";
    } else if (input.VolumeTotalOriginal < 1 || (input.Direction != '0' && input.Direction != '1') ||
               (input.OrderPriceType == '2' &&
                (!(input.LimitPrice > 0) || !CtpOnTick(input.LimitPrice, instrument->second.tick))) ||
               (CtpIsLastPriceCondition(input.ContingentCondition) &&
                (!(input.StopPrice > 0) || !CtpOnTick(input.StopPrice, instrument->second.tick)))) {
        // The limit price matters only for price type '2', the stop price only for conditions '5'
        // to '8'. Written as !(x > 0), the tests also refuse NaN. They read the instrument's tick,
        // so the lookup above has to be tested first.
        error = kCtpBadField;
        text = "CTP:报单字段有误";
    } else if (opening) {
        const double ratio =
            input.Direction == '0' ? instrument->second.longMargin : instrument->second.shortMargin;
        // Any other price type is weighed at the last price, or 0 if there is none. Two lots at
        // 3500 with multiplier 10 and ratio 0.1 need 7000 available.
        const double price =
            input.OrderPriceType == '2' ? input.LimitPrice : LastPrice(input.InstrumentID, 0);
        if (price * input.VolumeTotalOriginal * instrument->second.multiplier * ratio >
            Account(c.user).Available) {
            error = kCtpInsufficientMoney;
            text = "CTP:资金不足";
        }
    } else {
        // Counts the lots an order can close, which are those held in the opposite direction: a
        // sell closes longs, a buy closes shorts.
        int held = 0;
        for (const auto& detail : holdings_[c.user].details) {
            if (input.InstrumentID == std::string(detail.InstrumentID) && detail.Direction != input.Direction)
                held += detail.Volume;
        }
        if (input.VolumeTotalOriginal > held) {
            error = kCtpOverClose;
            text = "CTP:平仓量超过持仓量";
        }
    }
    if (error != 0) {
        // A refusal goes out twice: as the answer, which carries the request id, and as an
        // ErrRtnOrderInsert push. Both go to this connection only, not to the user's other
        // sessions.
        Answer(c, "RspOrderInsert", requestId, RecordToJson(input), error, text);
        Json push = ctpapi::NewMessage("ErrRtnOrderInsert");
        CThostFtdcRspInfoField info{};
        info.ErrorID = error;
        SetText(info.ErrorMsg, SimGbText(text).c_str());
        cJSON_AddItemToObject(push.get(), "rec", RecordToJson(input));
        cJSON_AddItemToObject(push.get(), "info", RecordToJson(info));
        Send(c, push.get());
        return;
    }
    Enter(c.user, c.session, input);
}

// Turns a checked input into an order, pushes its first states and lets it trade. It checks
// nothing itself: the instrument must exist, or at() throws. Insert, EnterConditional and Touch
// all come through here.
void SimCtpFront::Enter(const std::string& user, int session, const CThostFtdcInputOrderField& input)
{
    auto order = std::make_unique<Order>();
    order->user = user;
    CThostFtdcOrderField& record = order->record;
    ctpapi::CopyFields(input, record);
    SetText(record.ExchangeID, data_.instruments.at(input.InstrumentID).exchange.c_str());
    SetText(record.ExchangeInstID, input.InstrumentID);
    SetText(record.TradingDay, data_.tradingDay.c_str());
    SetText(record.InsertDate, CtpToday().c_str());
    SetText(record.InsertTime, CtpTime().c_str());
    record.SettlementID = 1;
    record.FrontID = 1;
    record.SessionID = session;
    // One counter numbers all orders, conditional ones included, and the local id is the same
    // number as text.
    record.BrokerOrderSeq = ++brokerOrderSeq_;
    SetText(record.OrderLocalID, std::to_string(record.BrokerOrderSeq).c_str());
    record.OrderSubmitStatus = '0';
    record.OrderType = '0';
    record.VolumeTotal = record.VolumeTotalOriginal;
    if (CtpIsLastPriceCondition(record.ContingentCondition)) {
        // Kept here, not at the exchange, until the last price touches the stop.
        record.OrderStatus = 'b';
        SetText(record.StatusMsg, SimGbText("尚未触发").c_str());
        PushOrder(*order);
        orders_.push_back(std::move(order));
        // The price may already be at the stop, in which case the order goes on at once. It has to
        // be taken from orders_, as the move has emptied the local pointer.
        Touch(*orders_.back());
        return;
    }
    record.OrderStatus = 'a';
    SetText(record.StatusMsg, SimGbText("报单已提交").c_str());
    PushOrder(*order);
    // Set between the two pushes: the client first sees status 'a' without a number, then '3' with
    // one. A conditional order leaves above and gets none; the order it becomes does.
    SetText(record.OrderSysID, std::to_string(++orderSysSeq_ + 100000).c_str());
    record.OrderSubmitStatus = '3';
    record.OrderStatus = '3';
    SetText(record.StatusMsg, SimGbText("未成交").c_str());
    PushOrder(*order);
    orders_.push_back(std::move(order));
    // Last, so that the client sees the order as accepted before its first fill, and so that the
    // order is stored before it trades.
    Match(*orders_.back());
}

// Cancels an order. Success brings no answer, only the RtnOrder push with status '5'; an order
// that cannot be found is answered with RspOrderAction.
void SimCtpFront::Action(Connection& c, const cJSON* message, int requestId)
{
    CThostFtdcInputOrderActionField input;
    if (const std::string wrongKind = ReadRequestRecord(message, input, "InputOrderAction");
        !wrongKind.empty())
        return Answer(c, "RspOrderAction", requestId, RecordToJson(input), kCtpBadField,
                      "CTP:撤单字段有误: " + wrongKind);
    Order* order = input.OrderSysID[0] ? FindOrder(input.OrderSysID) : nullptr;
    // The way to reach orders without a system number, such as conditional ones. There is no
    // break, so the latest match wins: a touched order and the order it became share the session
    // and the reference, and the later one is the one still alive.
    if (!order && input.OrderRef[0]) {
        for (const auto& each : orders_) {
            if (each->user == c.user && std::strcmp(each->record.OrderRef, input.OrderRef) == 0 &&
                each->record.SessionID == input.SessionID)
                order = each.get();
        }
    }
    // An order of another user is reported as not found.
    if (!order || order->user != c.user)
        return Answer(c, "RspOrderAction", requestId, RecordToJson(input), kCtpOrderNotFound,
                      "CTP:撤单找不到相应报单");
    if (CtpIsFinished(order->record.OrderStatus)) {
        CThostFtdcOrderActionField action{};
        ctpapi::CopyFields(input, action);
        SetText(action.ActionDate, CtpToday().c_str());
        SetText(action.ActionTime, CtpTime().c_str());
        action.OrderActionStatus = 'c';
        const std::string text = "CTP:报单已全部成交或已撤销，不能再撤";
        SetText(action.StatusMsg, SimGbText(text).c_str());
        CThostFtdcRspInfoField info{};
        info.ErrorID = kCtpUnsuitableOrderStatus;
        SetText(info.ErrorMsg, SimGbText(text).c_str());
        Json push = ctpapi::NewMessage("ErrRtnOrderAction");
        cJSON_AddItemToObject(push.get(), "rec", RecordToJson(action));
        cJSON_AddItemToObject(push.get(), "info", RecordToJson(info));
        // An order already finished is refused by this push alone, sent to this connection,
        // without an RspOrderAction.
        Send(c, push.get());
        return;
    }
    // VolumeTotal keeps the part that was never filled, and earlier fills stand.
    order->record.OrderStatus = '5';
    SetText(order->record.CancelTime, CtpTime().c_str());
    SetText(order->record.StatusMsg, SimGbText("已撤单").c_str());
    PushOrder(*order);
}

// Does nothing unless the order is still waiting with 'b' and its condition holds. It then ends as
// 'c', and a new ordinary order takes its place.
void SimCtpFront::Touch(Order& order)
{
    CThostFtdcOrderField& record = order.record;
    const auto found = books_.find(record.InstrumentID);
    if (record.OrderStatus != 'b' || found == books_.end() ||
        !CtpTouches(record.ContingentCondition, found->second->last, record.StopPrice))
        return;
    record.OrderStatus = 'c';
    SetText(record.UpdateTime, CtpTime().c_str());
    SetText(record.StatusMsg, SimGbText("已触发").c_str());
    PushOrder(order);
    CThostFtdcInputOrderField input{};
    ctpapi::CopyFields(record, input);
    // As an ordinary order with no stop it takes the other path in Enter; with the old condition
    // it would be stored as waiting again. It keeps the session, so the client can cancel it by
    // the same reference. `order` stays valid while orders_ grows, as the vector holds pointers.
    input.ContingentCondition = '1';
    input.StopPrice = 0;
    Enter(order.user, record.SessionID, input);
}

// Places an opening limit order with a condition from outside any client connection, and returns
// "" or the reason against it. It takes the lock and runs on the caller's thread, pushes included.
std::string SimCtpFront::EnterConditional(const std::string& user, const std::string& instrument,
                                          char direction, double price, int volume, char condition,
                                          double stop)
{
    std::lock_guard lock(mutex_);
    const auto found = data_.instruments.find(instrument);
    if (!data_.users.count(user))
        return "no futures user " + user;
    if (found == data_.instruments.end())
        return "no instrument " + instrument;
    const double tick = found->second.tick;
    if ((direction != '0' && direction != '1') || !(price > 0) || !CtpOnTick(price, tick) || volume < 1 ||
        !CtpIsLastPriceCondition(condition) || !(stop > 0) || !CtpOnTick(stop, tick))
        return "not a conditional limit order on the tick";
    CThostFtdcInputOrderField input{};
    SetText(input.BrokerID, data_.brokerId.c_str());
    SetText(input.InvestorID, user.c_str());
    SetText(input.UserID, user.c_str());
    SetText(input.InstrumentID, instrument.c_str());
    // Uses the number Enter is about to give as BrokerOrderSeq: with the counter at 7 both become
    // 8.
    SetText(input.OrderRef, std::to_string(brokerOrderSeq_ + 1).c_str());
    input.OrderPriceType = '2';
    input.Direction = direction;
    input.CombOffsetFlag[0] = '0';
    input.CombHedgeFlag[0] = '1';
    input.LimitPrice = price;
    input.VolumeTotalOriginal = volume;
    input.TimeCondition = '3';
    input.VolumeCondition = '1';
    input.MinVolume = 1;
    input.ContingentCondition = condition;
    input.StopPrice = stop;
    input.ForceCloseReason = '0';
    // Session 0, as no login stands behind the order; a client cancelling it by OrderRef has to
    // name 0 as well.
    Enter(user, 0, input);
    return "";
}

// Searches the orders of all users, so a caller acting for a client must compare the owner itself,
// as Action does.
SimCtpFront::Order* SimCtpFront::FindOrder(const std::string& orderSysId)
{
    // An order the exchange has not numbered yet is found by no number.
    if (orderSysId.empty())
        return nullptr;
    for (const auto& order : orders_) {
        if (orderSysId == order->record.OrderSysID)
            return order.get();
    }
    return nullptr;
}

// Sends the record as it stands, so a status, its text and its volumes must all be set before the
// call.
void SimCtpFront::PushOrder(const Order& order)
{
    Json push = ctpapi::NewMessage("RtnOrder");
    cJSON_AddItemToObject(push.get(), "rec", RecordToJson(order.record));
    PushToUser(order.user, push.get());
}

// Trades an order against the best opposite price, as far as the volume there reaches; deeper
// levels are not used. An order that is finished or waiting for its stop is left alone.
void SimCtpFront::Match(Order& order)
{
    CThostFtdcOrderField& record = order.record;
    const auto found = books_.find(record.InstrumentID);
    if (found == books_.end() || CtpIsFinished(record.OrderStatus) || record.OrderStatus == 'b')
        return;
    struct Book& book = *found->second;
    const bool buy = record.Direction == '0';
    const double price = buy ? book.ask : book.bid;
    // A reference, so that what this order takes is gone from the book for the orders after it.
    int& available = buy ? book.askVolume : book.bidVolume;
    const bool anyPrice = record.OrderPriceType == '1';
    if (price == kSimCtpNoPrice || available <= 0) {
        // With nobody to trade with, a limit order goes on waiting, while one at any price is
        // cancelled.
        if (anyPrice) {
            record.OrderStatus = '5';
            SetText(record.StatusMsg, SimGbText("已撤单:无对手价").c_str());
            PushOrder(order);
        }
        return;
    }
    // A buy at 3500 waits while the ask is 3500.2 and trades at 3500. It trades at the book's
    // price and not its own: a buy at 3502 against an ask of 3500 pays 3500.
    if (!anyPrice && (buy ? record.LimitPrice < price - 1e-9 : record.LimitPrice > price + 1e-9))
        return;
    // An order for 15 against 10 fills 10. The other 5 of a limit order stay queued with status
    // '1'; those of an any-price order are cancelled below.
    const int volume = std::min(record.VolumeTotal, available);
    available -= volume;
    FillLocked(order, volume, price);
    if (anyPrice && record.VolumeTotal > 0) {
        record.OrderStatus = '5';
        SetText(record.StatusMsg, SimGbText("部分成交已撤单").c_str());
        PushOrder(order);
    }
}

// Books one fill. The caller holds mutex_ and passes a volume between 1 and VolumeTotal, which
// Match and Fill ensure by taking the smaller of the two; more would make VolumeTotal negative,
// and the order would never count as filled.
void SimCtpFront::FillLocked(Order& order, int volume, double price)
{
    CThostFtdcOrderField& record = order.record;
    record.VolumeTraded += volume;
    record.VolumeTotal -= volume;
    record.OrderStatus = record.VolumeTotal == 0 ? '0' : '1';
    SetText(record.UpdateTime, CtpTime().c_str());
    SetText(record.StatusMsg, SimGbText(record.VolumeTotal == 0 ? "全部成交" : "部分成交还在队列中").c_str());
    CThostFtdcTradeField trade{};
    SetText(trade.BrokerID, record.BrokerID);
    SetText(trade.InvestorID, record.InvestorID);
    SetText(trade.InstrumentID, record.InstrumentID);
    SetText(trade.OrderRef, record.OrderRef);
    SetText(trade.UserID, record.UserID);
    SetText(trade.ExchangeID, record.ExchangeID);
    SetText(trade.TradeID, std::to_string(++tradeSeq_).c_str());
    trade.Direction = record.Direction;
    SetText(trade.OrderSysID, record.OrderSysID);
    SetText(trade.ExchangeInstID, record.InstrumentID);
    trade.OffsetFlag = record.CombOffsetFlag[0];
    trade.HedgeFlag = record.CombHedgeFlag[0] ? record.CombHedgeFlag[0] : '1';
    trade.Price = price;
    trade.Volume = volume;
    SetText(trade.TradeDate, CtpToday().c_str());
    SetText(trade.TradeTime, CtpTime().c_str());
    trade.TradeType = '0';
    SetText(trade.TradingDay, data_.tradingDay.c_str());
    trade.SettlementID = 1;
    trade.BrokerOrderSeq = record.BrokerOrderSeq;
    // The holdings change before anything is pushed. The client then gets the order's new state
    // first and the trade after it.
    Settle(order.user, trade);
    PushOrder(order);
    Json push = ctpapi::NewMessage("RtnTrade");
    cJSON_AddItemToObject(push.get(), "rec", RecordToJson(trade));
    PushToUser(order.user, push.get());
    // Queries number the trades; pushes carry no sequence.
    trade.SequenceNo = static_cast<int>(trades_.size()) + 1;
    trades_.push_back(trade);
}

// Carries a trade into the user's holdings: opening adds a detail, closing uses up existing ones.
// Commission is charged either way; 2 lots at 3500 with multiplier 10 are a turnover of 70000,
// which at a rate of 0.0001 costs 7.
void SimCtpFront::Settle(const std::string& user, const CThostFtdcTradeField& trade)
{
    const auto instrument = data_.instruments.find(trade.InstrumentID);
    if (instrument == data_.instruments.end())
        return;
    const SimCtpInstrument& item = instrument->second;
    Holdings& holdings = holdings_[user];
    const double turnover = trade.Price * trade.Volume * item.multiplier;
    if (trade.OffsetFlag == '0') {
        holdings.commission += turnover * item.openCommission;
        CThostFtdcInvestorPositionDetailField detail{};
        SetText(detail.InstrumentID, trade.InstrumentID);
        SetText(detail.BrokerID, trade.BrokerID);
        SetText(detail.InvestorID, trade.InvestorID);
        detail.HedgeFlag = trade.HedgeFlag;
        detail.Direction = trade.Direction;
        SetText(detail.OpenDate, data_.tradingDay.c_str());
        SetText(detail.TradeID, trade.TradeID);
        detail.Volume = trade.Volume;
        detail.OpenPrice = trade.Price;
        SetText(detail.TradingDay, data_.tradingDay.c_str());
        detail.SettlementID = 1;
        detail.TradeType = '0';
        SetText(detail.ExchangeID, item.exchange.c_str());
        detail.MarginRateByMoney = trade.Direction == '0' ? item.longMargin : item.shortMargin;
        detail.Margin = turnover * detail.MarginRateByMoney;
        // Every detail of the day carries the instrument's previous settlement.
        const auto book = books_.find(trade.InstrumentID);
        // Without a previous settlement the trade price takes its place, so no unknown-price
        // marker gets into later profit sums.
        detail.LastSettlementPrice = book == books_.end() || book->second->preSettlement == kSimCtpNoPrice
                                         ? trade.Price
                                         : book->second->preSettlement;
        holdings.details.push_back(detail);
        return;
    }
    holdings.commission +=
        turnover * (trade.OffsetFlag == '3' ? item.closeTodayCommission : item.closeCommission);
    int left = trade.Volume;
    // Details are used up in the order they were added, the starting positions first. Closing 4
    // out of details of 3 and 5 takes all of the first and 1 of the second, which keeps 4.
    for (auto& detail : holdings.details) {
        if (left == 0)
            break;
        if (std::strcmp(detail.InstrumentID, trade.InstrumentID) != 0 ||
            detail.Direction == trade.Direction || detail.Volume == 0)
            continue;
        const int closed = std::min(left, detail.Volume);
        // The same base as in Account, so that closing only moves profit from the position to
        // CloseProfit. If the two differed, the balance would jump at each close.
        const double base = std::strcmp(detail.OpenDate, data_.tradingDay.c_str()) == 0
                                ? detail.OpenPrice
                                : detail.LastSettlementPrice;
        const double sign = detail.Direction == '0' ? 1 : -1;
        holdings.closeProfit += sign * (trade.Price - base) * closed * item.multiplier;
        // The detail stays in the list at volume 0; the loop above and the position query skip it.
        detail.Volume -= closed;
        detail.CloseVolume += closed;
        detail.CloseAmount += trade.Price * closed * item.multiplier;
        left -= closed;
    }
}

// Serves the market-data side. Subscribing needs no login here, but PushDepth sends to logged-in
// connections only.
void SimCtpFront::OnMd(Connection& c, const cJSON* message)
{
    const std::string type = ctpapi::MessageType(message);
    const int id = ctpapi::MessageRequestId(message);
    if (type == "ReqUserLogin")
        return Login(c, message, id);
    if (type == "ReqUserLogout") {
        c.user.clear();
        return Answer(c, "RspUserLogout", id, nullptr);
    }
    if (type != "SubscribeMarketData" && type != "UnSubscribeMarketData")
        return AnswerUnknown(c, type, id);
    const bool subscribe = type == "SubscribeMarketData";
    const cJSON* ids = cJSON_GetObjectItemCaseSensitive(message, "ids");
    const int count = cJSON_GetArraySize(ids);
    std::vector<std::string> pushed;
    for (int i = 0; i < count; ++i) {
        const cJSON* item = cJSON_GetArrayItem(ids, i);
        if (!cJSON_IsString(item))
            continue;
        CThostFtdcSpecificInstrumentField instrument{};
        SetText(instrument.InstrumentID, item->valuestring);
        if (subscribe)
            c.subscriptions.insert(instrument.InstrumentID);
        else
            c.subscriptions.erase(instrument.InstrumentID);
        // Each instrument is answered on its own, with request id 0 and not the id of the request.
        // One without a book is accepted as well; PushDepth simply has nothing to send for it.
        Answer(c, subscribe ? "RspSubMarketData" : "RspUnSubMarketData", 0, RecordToJson(instrument), 0, "",
               i + 1 == count);
        if (subscribe)
            pushed.push_back(instrument.InstrumentID);
    }
    // Sent after the answers, so the client knows its subscriptions before the first prices come.
    // The push goes to all subscribers of the instrument, not just this one.
    for (const std::string& instrument : pushed)
        PushDepth(instrument);
}

// Builds a snapshot of one book and sends it to the logged-in subscribers. Without a last price
// nothing is sent.
void SimCtpFront::PushDepth(const std::string& instrumentId)
{
    const auto found = books_.find(instrumentId);
    const auto instrument = data_.instruments.find(instrumentId);
    if (found == books_.end() || instrument == data_.instruments.end() ||
        found->second->last == kSimCtpNoPrice)
        return;
    const struct Book& book = *found->second;
    CThostFtdcDepthMarketDataField depth{};
    SetText(depth.TradingDay, data_.tradingDay.c_str());
    SetText(depth.InstrumentID, instrumentId.c_str());
    SetText(depth.ExchangeID, instrument->second.exchange.c_str());
    SetText(depth.ExchangeInstID, instrumentId.c_str());
    depth.LastPrice = book.last;
    depth.PreSettlementPrice = book.preSettlement;
    depth.PreClosePrice = book.preSettlement;
    depth.PreOpenInterest = 1000;
    depth.OpenPrice = book.open;
    depth.HighestPrice = book.high;
    depth.LowestPrice = book.low;
    depth.Volume = book.volume;
    depth.Turnover = book.turnover;
    depth.OpenInterest = 1000;
    depth.ClosePrice = kSimCtpNoPrice;
    depth.SettlementPrice = kSimCtpNoPrice;
    // Ten percent either way and not rounded to the tick: 3500 gives limits of 3850 and 3150.
    depth.UpperLimitPrice = book.preSettlement == kSimCtpNoPrice ? kSimCtpNoPrice : book.preSettlement * 1.1;
    depth.LowerLimitPrice = book.preSettlement == kSimCtpNoPrice ? kSimCtpNoPrice : book.preSettlement * 0.9;
    depth.PreDelta = kSimCtpNoPrice;
    depth.CurrDelta = kSimCtpNoPrice;
    SetText(depth.UpdateTime, CtpTime().c_str());
    depth.BidPrice1 = book.bid;
    depth.BidVolume1 = book.bidVolume;
    depth.AskPrice1 = book.ask;
    depth.AskVolume1 = book.askVolume;
    // Levels 2 to 5 stand one tick further out each, a little deeper.
    double* bids[] = {&depth.BidPrice2, &depth.BidPrice3, &depth.BidPrice4, &depth.BidPrice5};
    double* asks[] = {&depth.AskPrice2, &depth.AskPrice3, &depth.AskPrice4, &depth.AskPrice5};
    int* bidVolumes[] = {&depth.BidVolume2, &depth.BidVolume3, &depth.BidVolume4, &depth.BidVolume5};
    int* askVolumes[] = {&depth.AskVolume2, &depth.AskVolume3, &depth.AskVolume4, &depth.AskVolume5};
    const double tick = instrument->second.tick;
    for (int level = 0; level < 4; ++level) {
        // With bid 3500, tick 1 and volume 10, level 2 is 3499 with 13 and level 5 is 3496 with
        // 22. A level that would fall to 0 or below is sent as unknown with volume 0.
        const bool bidKnown = book.bid != kSimCtpNoPrice && book.bid - (level + 1) * tick > 0;
        *bids[level] = bidKnown ? book.bid - (level + 1) * tick : kSimCtpNoPrice;
        *bidVolumes[level] = bidKnown ? book.bidVolume + 3 * (level + 1) : 0;
        const bool askKnown = book.ask != kSimCtpNoPrice;
        *asks[level] = askKnown ? book.ask + (level + 1) * tick : kSimCtpNoPrice;
        *askVolumes[level] = askKnown ? book.askVolume + 3 * (level + 1) : 0;
    }
    // The average price is per contract times the multiplier, except on CZCE.
    const int divisor = instrument->second.exchange == "CZCE" ? instrument->second.multiplier : 1;
    // A turnover of 70000 over 2 lots with multiplier 10 gives 35000, or 3500 on CZCE. Before the
    // first trade there is no average.
    depth.AveragePrice = book.volume > 0 ? book.turnover / book.volume / divisor : kSimCtpNoPrice;
    SetText(depth.ActionDay, CtpToday().c_str());
    Json push = ctpapi::NewMessage("RtnDepthMarketData");
    cJSON_AddItemToObject(push.get(), "rec", RecordToJson(depth));
    for (const auto& c : connections_) {
        if (c->md && !c->user.empty() && c->subscriptions.count(instrumentId))
            Send(*c, push.get());
    }
}

// Moves each instrument to the next price of its list, lets waiting orders meet it and pushes the
// result. With fewer than two prices there is nowhere to move, and the book stays as it is.
void SimCtpFront::WalkPrices()
{
    for (const auto& [id, instrument] : data_.instruments) {
        if (instrument.prices.size() < 2)
            continue;
        struct Book& book = *books_[id];
        // Starts over at the end of the list: three prices give steps 1, 2, 0, 1.
        book.step = (book.step + 1) % instrument.prices.size();
        book.last = instrument.prices[book.step];
        book.bid = SimTickAway(book.last, instrument.tick, -1);
        book.ask = SimTickAway(book.last, instrument.tick, 1);
        book.bidVolume = book.askVolume = 10;
        // Between 1 and 5 lots, taken from the step so that runs repeat exactly; step 7 gives 3.
        const int traded = 1 + static_cast<int>(book.step % 5);
        book.volume += traded;
        book.turnover += book.last * traded * instrument.multiplier;
        book.high = std::max(book.high, book.last);
        book.low = std::min(book.low, book.last);
        // Orders trade before the push, so the depth shows the volumes they left.
        MeetBook(id);
        PushDepth(id);
    }
}

void SimCtpFront::MeetBook(const std::string& instrument)
{
    // By index: a touched conditional order adds the order it becomes.
    for (size_t i = 0; i < orders_.size(); ++i) {
        // Orders come in the order of entry and not by price, so an earlier one takes the volume
        // first. Touch goes before Match; once it has touched an order, Match skips it as
        // finished, and the new order is reached at the end of this same pass.
        Order& order = *orders_[i];
        if (instrument != order.record.InstrumentID)
            continue;
        Touch(order);
        Match(order);
    }
}

// Runs the action on the loop's thread and waits for it. Connections and listeners are removed
// that way because Run polls their descriptors without the lock. Calling this from within an
// action would wait forever.
void SimCtpFront::OnFrontThread(const std::function<void()>& action)
{
    std::unique_lock lock(mutex_);
    if (!thread_.joinable() || stop_) {
        // With no loop running, the caller does the work itself, also under the lock.
        action();
        return;
    }
    // Only the address is stored. It stays good because this call does not return before the loop
    // has taken it off the list.
    actions_.push_back(&action);
    [[maybe_unused]] const ssize_t written = write(wake_[1], "a", 1);
    actionsRan_.wait(lock, [this, &action] {
        return std::find(actions_.begin(), actions_.end(), &action) == actions_.end();
    });
}

// Takes the front off the network or brings it back on the same ports. Orders, holdings and books
// live on, so a client that returns finds them. Asking for the state it is already in does
// nothing.
void SimCtpFront::SetFrontDown(bool down)
{
    OnFrontThread([this, down] {
        if (down == down_)
            return;
        down_ = down;
        if (down) {
            connections_.clear();
            CloseListeners();
        } else if (const std::string error = Listen(); !error.empty()) {
            std::fprintf(stderr, "quelmont-sim: %s\n", error.c_str());
        }
    });
}

// An id of 0 takes back a refusal not yet used.
void SimCtpFront::RefuseNextLogin(int errorId)
{
    std::lock_guard lock(mutex_);
    refuseNextLogin_ = errorId;
}

// Erasing a connection closes its socket. The listeners stay open, so the clients may connect
// again at once.
void SimCtpFront::Drop(bool md)
{
    OnFrontThread([this, md] { std::erase_if(connections_, [md](const auto& c) { return c->md == md; }); });
}

void SimCtpFront::DropTrade()
{
    Drop(false);
}

void SimCtpFront::DropMd()
{
    Drop(true);
}

// While silent, requests are still read and logged but neither answered nor carried out;
// heartbeats and pushes go on.
void SimCtpFront::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

// The text goes through SimGbText when it is sent, so it is given in the same encoding as the
// texts here. An id of 0 means no rejection.
void SimCtpFront::RejectNextInsert(int errorId, const std::string& message)
{
    std::lock_guard lock(mutex_);
    rejectNextInsert_ = errorId;
    rejectText_ = message;
}

// Goes to all trade connections, logged in or not.
void SimCtpFront::FlowControl(int code, int count)
{
    std::lock_guard lock(mutex_);
    Json message = ctpapi::NewMessage("FlowControl");
    cJSON_AddNumberToObject(message.get(), "code", code);
    cJSON_AddNumberToObject(message.get(), "count", count);
    for (const auto& c : connections_) {
        if (!c->md)
            Send(*c, message.get());
    }
}

// Applies to all users at once. After false, orders are refused until the user confirms the
// settlement again.
void SimCtpFront::SetConfirmed(bool confirmed)
{
    std::lock_guard lock(mutex_);
    confirmedUsers_.clear();
    if (confirmed) {
        for (const auto& [id, user] : data_.users)
            confirmedUsers_.insert(id);
    }
}

// Returns false for a status outside '0' to '6', and then neither stores nor sends anything.
bool SimCtpFront::PushStatus(const std::string& exchange, char status)
{
    if (status < '0' || status > '6')
        return false;
    std::lock_guard lock(mutex_);
    CThostFtdcInstrumentStatusField record{};
    SetText(record.ExchangeID, exchange.c_str());
    record.InstrumentStatus = status;
    SetText(record.EnterTime, CtpTime().c_str());
    record.EnterReason = '1';
    // Only the latest status of an exchange is kept, so a login that restarts the public topic
    // gets one push per exchange, the most recently changed one last.
    std::erase_if(statuses_, [&record](const CThostFtdcInstrumentStatusField& kept) {
        return std::strcmp(kept.ExchangeID, record.ExchangeID) == 0;
    });
    statuses_.push_back(record);
    Json push = ctpapi::NewMessage("RtnInstrumentStatus");
    cJSON_AddItemToObject(push.get(), "rec", RecordToJson(record));
    for (const auto& c : connections_) {
        if (!c->md && !c->user.empty())
            Send(*c, push.get());
    }
    return true;
}

// Replaces the best prices and the last price, then lets orders trade before the push. For an
// instrument with two or more listed prices the values hold only until the next walk. An unknown
// instrument gives false.
bool SimCtpFront::SetDepth(const std::string& instrument, double bid, int bidVolume, double ask,
                           int askVolume, double last)
{
    std::lock_guard lock(mutex_);
    const auto found = books_.find(instrument);
    if (found == books_.end())
        return false;
    struct Book& book = *found->second;
    book.bid = bid;
    book.bidVolume = bidVolume;
    book.ask = ask;
    book.askVolume = askVolume;
    book.last = last;
    // The first price of an empty book also becomes its previous settlement, which later calls
    // leave alone.
    if (book.open == kSimCtpNoPrice)
        book.open = book.high = book.low = book.preSettlement = last;
    book.high = std::max(book.high, last);
    book.low = std::min(book.low, last);
    MeetBook(instrument);
    PushDepth(instrument);
    return true;
}

// Fills an order at the given price without looking at the book or the order's limit. A volume
// above the rest is cut: 5 asked with 3 left fills 3. Returns false if the order is not one that
// can trade.
bool SimCtpFront::Fill(const std::string& orderSysId, int volume, double price)
{
    std::lock_guard lock(mutex_);
    Order* order = FindOrder(orderSysId);
    if (!order || CtpIsFinished(order->record.OrderStatus) || order->record.OrderStatus == 'a' ||
        order->record.OrderStatus == 'b' || volume < 1)
        return false;
    FillLocked(*order, std::min(volume, order->record.VolumeTotal), price);
    return true;
}

// Cancels from the exchange's side, with the same push a client's own cancel brings. Conditional
// orders still waiting have no system number and are not reached.
bool SimCtpFront::Cancel(const std::string& orderSysId)
{
    std::lock_guard lock(mutex_);
    Order* order = FindOrder(orderSysId);
    if (!order || CtpIsFinished(order->record.OrderStatus))
        return false;
    order->record.OrderStatus = '5';
    SetText(order->record.CancelTime, CtpTime().c_str());
    SetText(order->record.StatusMsg, SimGbText("已撤单").c_str());
    PushOrder(*order);
    return true;
}

// Sends a message of the given type whose record has no fields, to the logged-in trade
// connections.
void SimCtpFront::PushEmpty(const std::string& kind)
{
    std::lock_guard lock(mutex_);
    Json push = ctpapi::NewMessage(kind.c_str());
    cJSON_AddItemToObject(push.get(), "rec", cJSON_CreateObject());
    cJSON_AddBoolToObject(push.get(), "last", true);
    for (const auto& c : connections_) {
        if (!c->md && !c->user.empty())
            Send(*c, push.get());
    }
}

// A copy made under the lock, oldest request first, so the caller can go through it while the
// front runs on.
std::vector<std::string> SimCtpFront::Requests() const
{
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

// Counts connections before their login as well, and a closed one until the loop has erased it.
int SimCtpFront::TradeConnections() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return !c->md; }));
}

int SimCtpFront::MdConnections() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->md; }));
}

} // namespace qm::sim
