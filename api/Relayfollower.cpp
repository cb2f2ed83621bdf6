/*
 * Turns trades pushed by a master terminal into orders of this one. Poll drives the link, whose
 * events log in and deliver trades; RelayedTrade filters them, BuildOrder scales and reprices
 * them, and Send passes them to the order queue or to the list that Confirm asks the user about.
 * started_ and loggedIn_ gate this path: Start opens the link, an accepted login opens the
 * journal, and Stop and LinkLost clear both flags. The journal is written before an order is sent,
 * listed or released by an answer, so OpenJournal can resume unfinished ones. OrderReply reports
 * the outcome to the journal by the master's order number.
 */
#include "api/Relayfollower.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Modalcheck.h"
#include "core/Msgdata.h"
#include "core/Regini.h"
#include "core/Textids.h"

namespace {

constexpr const char* kFollowerSection = "MasterApiClient";
// Taken by SplitHost when the host setting names no port.
constexpr uint16_t kRelayMasterPort = 8000;
constexpr uint8_t kRelayTradeLine = 7; // the order line's action of a relayed trade

// WriteLine depends on this layout: it compares the first ten characters of a line, the YYYY/MM/DD
// part, with those of the log file.
std::string LocalDateTime()
{
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm t{};
    localtime_r(&now, &t);
    char text[80]; // room for six fields of any int value
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// 0 for Sunday to 6 for Saturday, as tm_wday counts; the number picks the log file.
int LocalWeekday()
{
    const std::time_t now = static_cast<std::time_t>(qm::NowSeconds());
    std::tm t{};
    localtime_r(&now, &t);
    return t.tm_wday;
}

const char* ActionText(uint8_t type)
{
    switch (type) {
    case 1:
        return GetLangText(txt::RelayAdd);
    case 2:
        return GetLangText(txt::RelayChange);
    case 3:
        return GetLangText(txt::RelayDelete);
    case 7:
        return GetLangText(txt::RelayTrade);
    case 8:
        return GetLangText(txt::RelayActivate);
    case 9:
        return GetLangText(txt::RelayInactivate);
    // An unlisted type leaves the word out of the log line, which is still written.
    default:
        return "";
    }
}

// Accounts are cut to 16 characters in the settings, so both sides are cut before comparing: texts
// that differ only from the seventeenth character on count as equal.
bool SameField16(const std::string& a, const std::string& b)
{
    return a.substr(0, 16) == b.substr(0, 16);
}

bool IsTPlusMarket(const std::string& market)
{
    return market == "HKIF" || market == "HKSF" || market == "HKSO";
}

std::string RatioText(double ratio)
{
    char text[64];
    // Six significant digits: 0.5 is stored as 0.5, but 1.23456789 as 1.23457.
    std::snprintf(text, sizeof text, "%g", ratio);
    return text;
}

} // namespace

// An empty choice means no instrument filter, so the answer is yes. Otherwise one chosen
// instrument in a T+ market is enough, whatever the others are.
bool RelayTPlusAllowed(const std::vector<std::string>& chosen, const std::vector<TRelayTradeClass>& classes)
{
    if (chosen.empty())
        return true;
    for (const TRelayTradeClass& c : classes)
        if (IsTPlusMarket(c.market) && std::find(chosen.begin(), chosen.end(), c.instrument) != chosen.end())
            return true;
    return false;
}

// Returns -1 when the link is down or the login could not be written, otherwise the result of
// SendMsg; the caller takes anything but 0 as not sent.
int32_t TRacLink::SendLogin(const TRelayLogin& login)
{
    if (!IsConnected())
        return -1;
    TMsgData body;
    if (WriteRelayLogin(body, login) != 0)
        return -1;
    return SendMsg(kRelayMsgLogin, kRelayRequest, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

TRelayFollower::TRelayFollower(TRelayTerminal& terminal, TRelayPrompts& prompts)
    : terminal_(terminal), prompts_(prompts)
{
    MakeLink();
}

TRelayFollower::~TRelayFollower() = default;

// Replaces an earlier link together with its handlers. The handlers capture this, so the follower
// must stay at its address while it owns the link.
void TRelayFollower::MakeLink()
{
    link_ = std::make_unique<TRacLink>();
    // A lost connection ends the session through LinkLost; a link that reconnected by itself would
    // be live while started_ is false.
    link_->SetAutoReconnect(false);
    KvtSockCliEvents& events = link_->Events();
    events.OnConnected = [this](int sock) {
        DebugPrint("Rac Connected (%d)", sock);
        // The answer comes back through OnMessage to LoginReply. A login that could not be sent is
        // just logged: the follower stays started but not logged in, and so takes no trades.
        const TRelayLogin login{.userId = terminal_.LoggedInUser(),
                                .account = settings_.accNo,
                                .serverName = terminal_.TradeServerName()};
        if (link_->SendLogin(login) != 0)
            DebugPrint("Rac login not sent");
        Update();
    };
    events.OnClosed = [this](int sock) {
        DebugPrint("Rac Disconnected (%d)", sock);
        LinkLost(GetLangText(txt::RelayClientBeingDisconnected));
    };
    events.OnError = [this](int sock, int32_t code) {
        DebugPrint("Rac Socket Error (%d): %d", sock, code);
        LinkLost(GetLangText(txt::RelayConnectionFailed));
    };
    events.OnMsgReceived = [this](int, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length) {
        OnMessage(id, type, payload, length);
    };
}

std::string TRelayFollower::LogFilePath(int weekday)
{
    return GetDataFolder() + "/masterapi" + std::to_string(weekday) + ".log";
}

// Splits at the first colon: "relay:9000" gives relay and 9000, "relay" gives the default port.
// "relay:", "relay:0" and ":9000" are refused. The outputs are written even when the result is
// false, so callers must test it.
bool TRelayFollower::SplitHost(const std::string& host, std::string& name, uint16_t& port)
{
    const size_t colon = host.find(':');
    name = host.substr(0, colon);
    port = kRelayMasterPort;
    if (colon == std::string::npos)
        return !name.empty();
    const std::string digits = host.substr(colon + 1);
    // Five digits at most keep the value well inside a long; the range test below still has to
    // stop 70000.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return !name.empty();
}

// Current values serve as defaults, so a missing key leaves its setting as it was. The instruments
// are the exception: the list is emptied first, and without a stored count it stays empty, which
// RelayedTrade takes as no filter. The trigger mode is set here and not read, and the send mode is
// left alone.
void TRelayFollower::LoadSettings()
{
    settings_.triggerMode = kRelayTriggerTrade;
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    TRelayFollowerSettings& s = settings_;
    s.host = ini->ReadString(kFollowerSection, "Host", s.host).substr(0, 100);
    s.ratio = std::strtod(ini->ReadString(kFollowerSection, "Ratio", RatioText(s.ratio)).c_str(), nullptr);
    s.accNo = ini->ReadString(kFollowerSection, "AccNo", s.accNo).substr(0, 16);
    s.marketTol = ini->ReadInteger(kFollowerSection, "MarketTol", s.marketTol);
    s.counterSide = ini->ReadBool(kFollowerSection, "CounterSide", s.counterSide);
    s.tPlus = ini->ReadBool(kFollowerSection, "TPlus", s.tPlus);
    s.instruments.clear();
    const int32_t count = ini->ReadInteger(kFollowerSection, "InstrumentCount", 0);
    // Blank slots are skipped and use up no capacity; the list stops growing at
    // kRelayInstrumentCapacity however large the stored count is.
    for (int32_t i = 1; i <= count && s.instruments.size() < kRelayInstrumentCapacity; ++i) {
        const std::string code =
            ini->ReadString(kFollowerSection, "Instrument" + std::to_string(i), "").substr(0, 16);
        if (!code.empty())
            s.instruments.push_back(code);
    }
    (void)CloseIni(std::move(ini));
}

void TRelayFollower::SaveSettings() const
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const TRelayFollowerSettings& s = settings_;
    ini->WriteString(kFollowerSection, "Host", s.host.substr(0, 100));
    ini->WriteString(kFollowerSection, "Ratio", RatioText(s.ratio));
    ini->WriteString(kFollowerSection, "AccNo", s.accNo.substr(0, 16));
    ini->WriteInteger(kFollowerSection, "MarketTol", s.marketTol);
    ini->WriteBool(kFollowerSection, "CounterSide", s.counterSide);
    // The old slots are blanked before the new list is written. With three stored and one left,
    // Instrument2 and Instrument3 would otherwise keep their old codes beyond the new count.
    const int32_t stored = ini->ReadInteger(kFollowerSection, "InstrumentCount", 0);
    for (int32_t i = 1; i <= stored; ++i)
        ini->WriteString(kFollowerSection, "Instrument" + std::to_string(i), "");
    ini->WriteInteger(kFollowerSection, "InstrumentCount", static_cast<int32_t>(s.instruments.size()));
    for (size_t i = 0; i < s.instruments.size(); ++i)
        ini->WriteString(kFollowerSection, "Instrument" + std::to_string(i + 1), s.instruments[i]);
    if (!CloseIni(std::move(ini)))
        DebugPrint("Rac settings not saved");
}

// Returns -1 when already started or when the host cannot be split, otherwise the result of
// ConnectHost. Being started means that the connection was begun; trades wait for the login reply.
int32_t TRelayFollower::Start()
{
    if (started_)
        return -1;
    std::string name;
    uint16_t port = 0;
    if (!SplitHost(settings_.host, name, port))
        return -1;
    // A fresh link for each start: nothing of an earlier connection remains.
    MakeLink();
    const int32_t result = link_->ConnectHost(name.c_str(), port, 0);
    if (result != 0)
        return result;
    started_ = true;
    Update();
    prompts_.UpdateTitle();
    return 0;
}

void TRelayFollower::Stop()
{
    // Cleared before the link is closed: if closing raises OnClosed, LinkLost sees started_ false
    // and returns without a message box.
    started_ = false;
    loggedIn_ = false;
    (void)link_->Disconnect();
    (void)link_->Close();
    Update();
    prompts_.UpdateTitle();
    LogText(GetLangText(txt::RelayClient), GetLangText(txt::RelayLogout));
}

void TRelayFollower::LinkLost(const std::string& message)
{
    // One loss can be reported as an error and again as a close; the first report clears started_,
    // so the second shows no further box.
    if (!started_)
        return;
    started_ = false;
    loggedIn_ = false;
    (void)link_->Close();
    Update();
    prompts_.UpdateTitle();
    LogText(GetLangText(txt::RelayClient), GetLangText(txt::RelayDisconnected));
    // The box comes last, because polls can run while it is open and must find the follower
    // already stopped.
    prompts_.ShowMessage(message, GetLangText(txt::MasterApiClientControl));
}

void TRelayFollower::Poll()
{
    // asking_ is true while Confirm's box is open, so a poll from inside it neither asks again nor
    // acts on the list.
    if (!started_ || asking_)
        return;
    PollLink();
    // Tested again, since an event during the link's poll may have stopped the follower.
    if (started_)
        Confirm();
}

// Runs while an order question is open too, as it does not look at asking_: the link is served and
// new trades can join the list meanwhile.
void TRelayFollower::KeepAlive()
{
    if (started_)
        PollLink();
}

void TRelayFollower::PollLink()
{
    // A box that the link's own events open (a lost master's message) runs
    // the keep-alive: the link is not polled again from inside its poll.
    if (pollingLink_)
        return;
    // Resets the flag on every way out, an exception included; a flag left set would keep the link
    // from being polled again.
    struct PollingScope {
        bool& polling;
        explicit PollingScope(bool& flag) : polling(flag) { polling = true; }
        ~PollingScope() { polling = false; }
    } scope(pollingLink_);
    link_->Poll();
}

bool TRelayFollower::IsConnected() const
{
    return started_ && link_->IsConnected();
}

// The furthest stage wins: logged in, then connected. Without a connection, started_ tells a
// missing link from a follower that was stopped.
std::string TRelayFollower::StatusText() const
{
    if (loggedIn_)
        return GetLangText(txt::RelayLoggedIn);
    if (link_->IsConnected())
        return GetLangText(txt::RelayConnected);
    return GetLangText(started_ ? txt::RelayDisconnected : txt::RelayStopped);
}

void TRelayFollower::SetSendMode(int32_t mode)
{
    // A mode outside the range from kRelaySendAuto to kRelaySendOff is ignored and the old one
    // stays; listeners are told either way.
    if (mode >= kRelaySendAuto && mode <= kRelaySendOff)
        settings_.sendMode = mode;
    Update();
}

void TRelayFollower::Update() const
{
    if (update_)
        update_();
}

// Replies answer what this side sent; of the master's own requests just the trade push is taken,
// and other ids are dropped without an answer.
void TRelayFollower::OnMessage(uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length)
{
    const TMsgData body(payload, length);
    if (type == kRelayReply) {
        if (id == kRelayMsgLogin) {
            LoginReply(body);
        } else if (id == kRelayMsgLogout) {
            if (!started_)
                return;
            Stop();
        } else if (id == kRelayMsgAccount) {
            const TRelayLoginReply reply = ReadRelayResult(body);
            // The accepted account replaces the one in memory, so RelayedTrade filters the
            // following trades by it; nothing is saved to the settings here.
            if (reply.result == 0)
                settings_.accNo = ReadRelayAccount(body);
        }
        return;
    }
    if (type != kRelayRequest || id != kRelayMsgTrade)
        return;
    // Pushes count only once the master accepted the login.
    if (!loggedIn_)
        return;
    RelayedTrade(ReadRelayedOrder(body, false));
}

void TRelayFollower::LoginReply(const TMsgData& body)
{
    // A reply after a stop, or a second one after success, is ignored, so neither can open the
    // journal again.
    if (!started_ || loggedIn_)
        return;
    const int32_t result = ReadRelayResult(body).result;
    loggedIn_ = result == kRelayAccepted;
    // A refusal ends the session before the user is told, so the log shows the logout line first
    // and the reason after it.
    if (!loggedIn_)
        Stop();
    Update();
    char text[256];
    if (result == kRelayAccepted)
        std::snprintf(text, sizeof text, "%.100s OK!", GetLangText(txt::RelayLogin));
    else if (result == kRelayRefused || result == kRelayAccountMismatch)
        std::snprintf(text, sizeof text, "%.100s: %.100s!", GetLangText(txt::RelayLoginFailed),
                      GetLangText(result == kRelayRefused ? txt::RelayClientUnauthorized
                                                          : txt::RelayAccountNotMatched));
    else
        std::snprintf(text, sizeof text, "%.100s: %d!", GetLangText(txt::RelayLoginFailed), result);
    LogText(GetLangText(txt::RelayClient), text);
    if (result != kRelayAccepted) {
        prompts_.ShowMessage(text, GetLangText(txt::MasterApiClientControl));
        return;
    }
    OpenJournal();
}

void TRelayFollower::OpenJournal()
{
    // One journal for each user and account, so a login with another account opens another file
    // and leaves this one's entries out of the list.
    const std::string path =
        TRelayJournal::PathFor(GetDataFolder(), terminal_.LoggedInUser(), settings_.accNo.substr(0, 16));
    // A second login in this run keeps what the journal holds in memory.
    if (journal_.IsOpen() && journal_.Path() == path)
        return;
    std::string aside;
    const TRelayJournal::TOpenResult opened = journal_.Open(path, aside);
    if (opened == TRelayJournal::TOpenResult::Damaged) {
        char text[600];
        std::snprintf(text, sizeof text, GetLangText(txt::RelayJournalDamaged), aside.c_str());
        LogText(GetLangText(txt::RelayClient), text);
        prompts_.ShowMessage(text, GetLangText(txt::MasterApiClientControl));
    } else if (opened == TRelayJournal::TOpenResult::Failed) {
        JournalNotWritten();
        return;
    }
    // The questions are rebuilt from the journal's entries below; keeping the old ones would ask
    // about the same entry twice.
    askList_.clear();
    questionShown_ = false;
    // Copied: each step changes the journal's list.
    const std::vector<TRelayEntry> unfinished = journal_.Entries();
    // An entry that may have reached the queue in an earlier run is asked about with a warning,
    // whatever the send mode, because sending it again could double the order. One that was
    // waiting for an answer is asked again. The rest go through Send like new trades.
    for (const TRelayEntry& entry : unfinished) {
        if (entry.everSent && entry.state != TRelayEntryState::Received)
            Ask(entry, true);
        else if (entry.state == TRelayEntryState::Queued)
            Ask(entry, false);
        else
            Send(entry);
    }
}

void TRelayFollower::JournalNotWritten()
{
    LogText(GetLangText(txt::RelayClient), GetLangText(txt::RelayJournalNotWritten));
}

void TRelayFollower::RelayedTrade(const TRelayedOrder& trade)
{
    // The mode is tested before logging and the account and instrument after it: with sending off
    // a push leaves no trace, while a trade of another account is logged and then dropped.
    if (settings_.triggerMode != kRelayTriggerTrade || settings_.sendMode == kRelaySendOff)
        return;
    LogOrder(GetLangText(txt::RelayMaster), kRelayTradeLine, trade.order);
    // A trade of this terminal's own account on its own trade server.
    if (SameField16(trade.account, terminal_.CurrentAccount()) &&
        trade.serverName == terminal_.TradeServerName())
        return;
    if (!SameField16(trade.account, settings_.accNo))
        return;
    const std::vector<std::string>& list = settings_.instruments;
    if (!list.empty() && std::find(list.begin(), list.end(), trade.instrument.substr(0, 16)) == list.end())
        return;
    TRelayEntry entry;
    if (!BuildOrder(trade, entry))
        return;
    // BuildOrder sets no seq, and the later steps name the entry to the journal by it, so Received
    // has to come before Send. A trade that cannot be recorded is not copied.
    if (!journal_.Received(entry)) {
        JournalNotWritten();
        return;
    }
    Send(entry);
}

// Fills the entry from the master's trade and returns false when the scaled quantity or the
// shifted price does not fit an int32_t. The trade's own side, quantity and price are kept beside
// the new order, which may differ in all three.
bool TRelayFollower::BuildOrder(const TRelayedOrder& trade, TRelayEntry& entry) const
{
    const TAccOrder& t = trade.order;
    entry.masterOrderNo = t.OrderNo;
    entry.tradeSide = t.BuySell;
    entry.tradeQty = t.Qty;
    entry.tradePrice = t.Price;
    entry.instrument = trade.instrument;
    TAccOrder& o = entry.order;
    o = TAccOrder{};
    std::memcpy(o.ProdCode, t.ProdCode, sizeof o.ProdCode);
    o.DecInPrice = t.DecInPrice;
    o.BuySell = settings_.counterSide ? OppositeSide(t.BuySell) : t.BuySell;
    // Rounded toward zero: 5 lots at a ratio of 0.5 give 2, and 1 lot gives 0, which Send drops in
    // automatic mode.
    const double qty = std::trunc(static_cast<double>(t.Qty) * settings_.ratio);
    // Written as a negated comparison so that NaN fails as well; converting NaN or a value out of
    // range to int32_t would be undefined.
    if (!(std::fabs(qty) < 2147483647.0))
        return false;
    o.Qty = static_cast<int32_t>(qty);
    const std::string code = FixedText(o.ProdCode, sizeof o.ProdCode);
    int64_t price = t.Price;
    // Moves the price marketTol ticks toward a quicker fill, going by the copy's side and not the
    // master's. With ticks of 1 and a tolerance of 3, a buy at 20000 becomes 20003 and a sell
    // 19997. The tick is asked for again at every step, as its size may change with the price.
    for (int32_t i = 0; i < settings_.marketTol && (o.BuySell == 'B' || o.BuySell == 'S'); ++i) {
        const int32_t direction = o.BuySell == 'B' ? 1 : -1;
        price += direction *
                 static_cast<int64_t>(terminal_.TickAt(code.c_str(), static_cast<int32_t>(price), direction));
        // Checked inside the loop, since the next step narrows the price to int32_t again.
        if (price > INT32_MAX || price < INT32_MIN)
            return false;
    }
    o.Price = static_cast<int32_t>(price);
    o.Byte80 = 1;
    // The link back to the master: order 1234 travels as the text "1234", which OrderReply turns
    // into the number again to find the journal entry.
    std::snprintf(o.Ref, sizeof o.Ref, "%d", t.OrderNo);
    std::string instrument, market;
    if (settings_.tPlus && terminal_.FindProduct(code.c_str(), instrument, market) && IsTPlusMarket(market))
        o.Flags |= kOrderFlagTPlus1;
    return true;
}

// Follows the send mode of the moment, which may have changed since the trade came in. An entry
// that will not be sent is marked as dropped, so that it is not resumed at a later login.
void TRelayFollower::Send(const TRelayEntry& entry)
{
    switch (settings_.sendMode) {
    case kRelaySendAuto:
        if (entry.order.Qty > 0)
            SendNow(entry.order, terminal_.CurrentAccount(), entry.seq);
        else if (!journal_.Dropped(entry.seq))
            JournalNotWritten();
        break;
    case kRelaySendAsk:
        Ask(entry, false);
        break;
    default:
        if (!journal_.Dropped(entry.seq))
            JournalNotWritten();
        break;
    }
}

void TRelayFollower::SendNow(const TAccOrder& order, const std::string& account, int64_t seq)
{
    // Recorded before the order is queued. Should the program end between the two, the entry
    // counts as possibly sent and is asked about; in the other order it could be sent twice.
    if (!journal_.Sent(seq)) {
        JournalNotWritten();
        return;
    }
    // AddReq takes the order by non-const reference; the copy keeps the caller's order, and the
    // line logged below, as they were.
    TAccOrder copy = order;
    const int32_t result = terminal_.AddReq(kRelayAdd, account.c_str(), copy, 0, 0);
    if (result != 0) {
        // Known not sent; the queue's refusal is logged, not asked about.
        DebugPrint("Rac order not queued: %d", result);
        if (!journal_.Refused(seq, result))
            JournalNotWritten();
    }
    LogOrder(GetLangText(txt::RelayClient), kRelayAdd, order);
}

void TRelayFollower::Ask(const TRelayEntry& entry, bool maybeSent)
{
    // New trades beyond the list's capacity are dropped; resumed ones are
    // always asked again.
    const bool resumed = entry.state != TRelayEntryState::Received || maybeSent;
    if (!resumed && askList_.size() >= kRelayAskListCapacity) {
        if (!journal_.Dropped(entry.seq))
            JournalNotWritten();
        return;
    }
    // An entry resumed in the Queued state is already recorded as such; any other must be recorded
    // first, or the question would be lost with the program.
    if (entry.state != TRelayEntryState::Queued && !journal_.Queued(entry.seq)) {
        JournalNotWritten();
        return;
    }
    // The account is fixed now: a change of the current account before the user answers does not
    // move the order to the new one.
    askList_.push_back({.order = entry.order,
                        .account = terminal_.CurrentAccount(),
                        .type = kRelayAdd,
                        .seq = entry.seq,
                        .maybeSent = maybeSent});
}

// Works in two passes: one shows the question and notes the answer, the next takes the front
// request off, sends it on a yes and goes on to the following question. With A and B waiting, the
// first poll asks about A, the second sends A and asks about B, and the third sends B.
void TRelayFollower::Confirm()
{
    if (prompts_.QuestionShowing())
        return;
    if (!askList_.empty() && questionShown_) {
        const TReqApiOrderReq request = askList_.front();
        askList_.pop_front();
        questionShown_ = false;
        if (lastAnswer_)
            SendNow(request.order, request.account, request.seq);
    }
    if (askList_.empty() || questionShown_)
        return;
    const TReqApiOrderReq& request = askList_.front();
    std::string question = GetLangText(txt::RelaySendOrderQuestion);
    if (request.maybeSent)
        question += std::string("\n") + GetLangText(txt::RelayMaybeSent);
    char text[1200];
    std::snprintf(text, sizeof text, "%.300s\n\n%.800s", question.c_str(),
                  terminal_.OrderDetails(request.account.c_str(), request.order).c_str());
    // Copied before the box opens, because the keep-alive can change the list while it is showing.
    const int64_t seq = request.seq;
    TRelayAnswer answer = TRelayAnswer::Closed;
    {
        qm::ModalInPollScope listed(qm::TModalInPoll::OrderRelayQuestion);
        qm::HeldPollsScope held;
        asking_ = true;
        answer = prompts_.AskYesNo(text, GetLangText(txt::RelaySendOrder), request.order.BuySell);
        asking_ = false;
    }
    // A box that went without an answer (the program ending under it) leaves
    // the question open: it is asked again, here or after the restart.
    if (answer == TRelayAnswer::Closed)
        return;
    const bool yes = answer == TRelayAnswer::Yes;
    // The answer is recorded before it counts. If that fails, questionShown_ stays false and the
    // request stays at the front, so the next poll asks again.
    if (!journal_.Answered(seq, yes)) {
        JournalNotWritten();
        // Not sent: the question comes again.
        return;
    }
    lastAnswer_ = yes;
    questionShown_ = true;
}

// Matches a reply to its trade through the Ref text that BuildOrder wrote. Replies to other
// actions are ignored, as are those that come before a journal is open.
void TRelayFollower::OrderReply(uint8_t action, const TAccOrder& order, int32_t code)
{
    if (action != kRelayAdd || !journal_.IsOpen())
        return;
    const std::string ref = FixedText(order.Ref, sizeof order.Ref);
    char* end = nullptr;
    const long masterOrderNo = std::strtol(ref.c_str(), &end, 10);
    // The whole text must be one number in int32_t range: "1234" passes, while an empty Ref, "12a"
    // or "9999999999" belongs to no relayed order.
    if (ref.empty() || end == nullptr || *end != '\0' || masterOrderNo < INT32_MIN ||
        masterOrderNo > INT32_MAX)
        return;
    (void)journal_.Replied(static_cast<int32_t>(masterOrderNo), code);
}

void TRelayFollower::LogClientText(const std::string& text)
{
    LogText(GetLangText(txt::RelayClient), text);
}

void TRelayFollower::LogOrder(const char* party, uint8_t type, const TAccOrder& order)
{
    const char* side = order.BuySell == 'B'   ? GetLangText(txt::Buy)
                       : order.BuySell == 'S' ? GetLangText(txt::Sell)
                                              : "";
    char line[600];
    // The precisions cap the line at 550 characters, inside the buffer. The product code is
    // limited to 16, so the print does not depend on a terminating zero within them.
    std::snprintf(line, sizeof line, "%.100s [%.100s] %.100s #%d: %.100s %.*s @%.100sx%d",
                  LocalDateTime().c_str(), party, ActionText(type), order.OrderNo, side, 16, order.ProdCode,
                  terminal_.PriceText(order.Price, order.DecInPrice).c_str(), order.Qty);
    WriteLine(line);
}

void TRelayFollower::LogText(const char* party, const std::string& text)
{
    char line[600];
    // The text is cut at 100 characters, so a message box raised with the same text can show more
    // than the log.
    std::snprintf(line, sizeof line, "%.100s [%.100s] %.100s", LocalDateTime().c_str(), party, text.c_str());
    WriteLine(line);
}

// Gives the line to the memo, if one is set, and then to the weekday's file. The file is opened
// and closed for every line, so none waits in a buffer between calls; a file that cannot be opened
// loses the line silently.
void TRelayFollower::WriteLine(const std::string& line)
{
    if (memo_)
        memo_(line);
    const std::string path = LogFilePath(LocalWeekday());
    // "r+" does not create a file: a missing one gives null and is made by "a+" below. An empty
    // file has no first line to compare and is simply continued.
    std::FILE* file = std::fopen(path.c_str(), "r+");
    if (file != nullptr) {
        char first[100] = {};
        // A file of another date starts afresh: each weekday keeps one day.
        if (std::fgets(first, sizeof first, file) != nullptr && std::strncmp(first, line.c_str(), 10) != 0) {
            std::fclose(file);
            file = std::fopen(path.c_str(), "w");
        }
    }
    if (file == nullptr)
        file = std::fopen(path.c_str(), "a+");
    if (file == nullptr)
        return;
    // After the read above, the position has to be set before writing; without the move the new
    // line would also land over the second one.
    std::fseek(file, 0, SEEK_END);
    std::fputs(line.c_str(), file);
    std::fputs("\n", file);
    std::fclose(file);
}
