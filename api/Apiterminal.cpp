/*
 * Answers the port's questions from the terminal's global state and passes its requests on to the
 * session, request and price functions. Lists are handed out as copied vectors, and a list that
 * does not exist reads as empty, so callers that must tell the two apart ask the Has and Loaded
 * methods first. A login runs from the host check through SetLoginHosts to Connect2, in that
 * order. The classes hold no state of their own: two calls in a row can see different data if the
 * terminal changed in between.
 */
#include "api/Apiterminal.h"

#include <openssl/crypto.h>
#include <strings.h>

#include <cstring>
#include <vector>

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "dealer/Aeinfo.h"
#include "links/Accvalue.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Tccdata.h"
#include "services/Shareddlgs.h"
#include "session/Linkcheck.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pswcipher.h"

namespace {

// A field with all 16 characters in use has no terminator, so the length is capped instead of
// relying on one.
std::string Field16(const char* field)
{
    return std::string(field, strnlen(field, 16));
}

// Every record of a list, in list order; none for a list that is not there.
template <class Record, class List> std::vector<Record> Records(List* list)
{
    std::vector<Record> records;
    if (list == nullptr)
        return records;
    records.reserve(static_cast<size_t>(list->Count()));
    for (int32_t i = 0; i < list->Count(); ++i) {
        Record record{};
        // A record that cannot be read is left out, so the result can be shorter than Count() and
        // its indexes need not match the list's.
        if (list->Get(i, record) == 0)
            records.push_back(record);
    }
    return records;
}

} // namespace

bool IsConfiguredTradeHost(const char* host)
{
    if (host[0] == '\0')
        return true;
    for (const std::string& configured : LoginSettings.traderHost)
        if (!configured.empty() && strcasecmp(configured.c_str(), host) == 0)
            return true;
    return false;
}

uint8_t TTerminalApiCore::UserLoginStatus() const
{
    // Three states in which nobody is logged in become the one logged-out value; the others pass
    // through with their own number.
    switch (::UserLoginStatus) {
    case UserStatus::Idle:
    case UserStatus::LoggedOut:
    case UserStatus::Refused:
        return kApiUserLoggedOut;
    default:
        return static_cast<uint8_t>(::UserLoginStatus);
    }
}

uint8_t TTerminalApiCore::AccountStatus() const
{
    return static_cast<uint8_t>(AccLoginStatus);
}

std::string TTerminalApiCore::LoggedInUser() const
{
    return Field16(LoginSession.userId);
}

std::string TTerminalApiCore::CurrentAccount() const
{
    return Field16(ClientAcc.AccNo);
}

bool TTerminalApiCore::HasRight(int bit) const
{
    // The leading :: picks the global function. Without it the method would call itself without
    // end; the same goes for the other methods here that share a global's name.
    return ::HasRight(bit);
}

int32_t TTerminalApiCore::Language() const
{
    return CurrentLanguage();
}

// A failed encryption gives an empty string, which IsStoredPassword and StartLogin both refuse.
std::string TTerminalApiCore::EncryptPassword(const char* plain) const
{
    char cipher[512] = {};
    if (::EncryptPassword(plain, cipher, sizeof cipher) < 0)
        return {};
    return cipher;
}

bool TTerminalApiCore::IsStoredPassword(const std::string& encrypted) const
{
    const std::string& stored = LoginSession.password;
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides. Its running time does not depend on where they differ.
    return !encrypted.empty() && encrypted.size() == stored.size() &&
           CRYPTO_memcmp(encrypted.data(), stored.data(), stored.size()) == 0;
}

int32_t TTerminalApiCore::StartLogin(const char* host, const char* user, const std::string& encryptedPassword)
{
    if (!IsConfiguredTradeHost(host) || encryptedPassword.empty())
        return -1;
    // The empty name logs in on the configured hosts, in their order.
    std::vector<std::string> hosts;
    // A named host blanks the configured ones, so the login has no other host to fall back on: "a"
    // gives "a", "", "". With an empty name the configured hosts stay as they are. The list must
    // have at least three entries, as the indexes below show.
    for (const std::string& configured : LoginSettings.traderHost)
        hosts.push_back(host[0] != '\0' ? std::string() : configured);
    if (host[0] != '\0')
        hosts[0] = host;
    // Reached with an empty first entry only when no host was named and the first configured one
    // is blank.
    if (hosts[0].empty())
        return -1;
    // SetLoginHosts gets a writable buffer, so it works on a copy, which is wiped before Connect2
    // runs.
    std::string password = encryptedPassword;
    SetLoginHosts(hosts[0].c_str(), hosts[1].c_str(), hosts[2].c_str(), user, password.data(), false, false,
                  "", -1, true);
    OPENSSL_cleanse(password.data(), password.size());
    Connect2();
    return 0;
}

int32_t TTerminalApiCore::UserLogout()
{
    return ::UserLogout();
}

int32_t TTerminalApiCore::SwitchAccount(const char* account)
{
    return qm::wm::SwitchAccount(account, 0);
}

int32_t TTerminalApiCore::ReleaseAccount()
{
    return SendAccReleaseReq();
}

bool TTerminalApiCore::FindOrder(int32_t orderNo, TAccOrder& order) const
{
    const TAccOrder* found = ClientAcc.AccOrderList ? ClientAcc.AccOrderList->FindRecord(&orderNo) : nullptr;
    // The caller gets a copy; when nothing is found its order stays untouched.
    if (found)
        order = *found;
    return found != nullptr;
}

int32_t TTerminalApiCore::ProductDecimals(const char* code) const
{
    const TProduct* product = FindProduct(code);
    // The -1 makes ParseOrderRequest take the decimals from the price texts.
    return product ? product->Decimals : -1;
}

int32_t TTerminalApiCore::QueuedRequests() const
{
    return GetMRListCount();
}

int32_t TTerminalApiCore::AddReq(uint8_t action, const char* account, TAccOrder& order, int32_t priceDiff,
                                 int32_t qtyDiff)
{
    return ::AddReq(action, account, order, priceDiff, qtyDiff, "", 0);
}

bool TTerminalApiCore::AccountListsLoaded() const
{
    // One missing part is enough for false.
    return AccLoadFlags.info && AccLoadFlags.balances && AccLoadFlags.positions && AccLoadFlags.orders;
}

bool TTerminalApiCore::HasOrderList() const
{
    return ClientAcc.AccOrderList != nullptr;
}

bool TTerminalApiCore::OrdersLoaded() const
{
    return AccLoadFlags.orders;
}

std::vector<TAccOrder> TTerminalApiCore::AccountOrders() const
{
    return Records<TAccOrder>(ClientAcc.AccOrderList.get());
}

bool TTerminalApiCore::HasPositionList() const
{
    return ClientAcc.AccPosList != nullptr;
}

bool TTerminalApiCore::PositionsLoaded() const
{
    return AccLoadFlags.positions;
}

std::vector<TAccPos> TTerminalApiCore::Positions() const
{
    return Records<TAccPos>(ClientAcc.AccPosList.get());
}

std::vector<TTradeLogData> TTerminalApiCore::DoneTrades() const
{
    return Records<TTradeLogData>(TradeLogList.get());
}

double TTerminalApiCore::BuyingPower() const
{
    TAccSummary summary{};
    // A summary that cannot be calculated also reads as 0, the same as an account with no buying
    // power.
    return ClientAcc.CalcAccSummary(summary) == 0 ? ReportedBuyingPower(summary) : 0;
}

std::vector<TTradeLogData> TTerminalApiCore::AeTrades() const
{
    return Records<TTradeLogData>(AeTradeList.get());
}

std::vector<std::pair<std::string, TAccOrder>> TTerminalApiCore::AeOrders() const
{
    std::vector<std::pair<std::string, TAccOrder>> orders;
    for (const TAEOrder& order : Records<TAEOrder>(AEOrderList.get()))
        orders.emplace_back(Field16(order.AccNo), order.Order);
    return orders;
}

void TTerminalApiCore::RequestClosedLinkAddresses()
{
    ::RequestClosedLinkAddresses();
}

void TTerminalApiCore::RotatePriceServers()
{
    ::RotatePriceServers();
}

void TTerminalApiCore::RotateLink(char code)
{
    RotatePriceServer(static_cast<int16_t>(code));
}

int32_t TTerminalApiCore::LinkState(char code) const
{
    const TLinkDescriptor* link = LinkOfCode(static_cast<int16_t>(code));
    // The code finds the descriptor, and the descriptor's kind is the index into the status table.
    return link ? static_cast<int32_t>(LinkLoginStatus[link->kind]) : -1;
}

int32_t TTerminalPriceStore::ProductCount() const
{
    return PriceList ? PriceList->Count() : 0;
}

int32_t TTerminalPriceStore::PositionOf(const char* code) const
{
    if (!PriceList || code == nullptr || code[0] == 0)
        return -1;
    // The lookup uses a local key buffer, not the caller's string. Any negative index comes back
    // as -1.
    char key[kCodeSize];
    qm::CopyCode(key, code);
    const int position = PriceList->IndexOf(key);
    return position >= 0 ? position : -1;
}

const TProduct* TTerminalPriceStore::ProductAt(int32_t position) const
{
    // Null covers a missing list as well as a position outside it.
    return PriceList && position >= 0 && position < PriceList->Count() ? PriceList->At(position) : nullptr;
}

bool TTerminalPriceStore::AnyChanged() const
{
    return PriceList && PriceList->IsChanged() != 0;
}

bool TTerminalPriceStore::Changed(int32_t position) const
{
    return PriceList && PriceList->IsUpdated(position) != 0;
}

// Uses the same price kind as Release; the two must stay alike for a release to match its
// subscription.
void TTerminalPriceStore::Subscribe(const char* code)
{
    SubscribePrice(code, kPriceKindFull);
}

void TTerminalPriceStore::Release(const char* code)
{
    ReleasePrice(code, kPriceKindFull);
}

TApiTickerFeed TerminalTickerFeed()
{
    // The lambdas capture nothing, so the feed stays usable after this function returns.
    return {.subscribe = [](const char* code) { SubscribeTicker(code); },
            .release = [](const char* code) { ReleaseTicker(code); }};
}
