/*
 * Connects the relay to the running terminal. The free functions reach the master and follower
 * through the service seam, while TTerminalRelay answers from the program's session, account,
 * product and link data. Fixed text fields are copied into strings, so callers hold no pointers
 * into those shared records. RelayTradeClasses joins the trade class list with the instrument list
 * to add each market.
 */
#include "api/Relayterminal.h"

#include <cstring>

#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"

qm::Seam<TOrderRelayService> OrderRelayService("OrderRelayService");
qm::Seam<TRelayPrompts> RelayPrompts("RelayPrompts");

TRelayMaster* RelayMaster()
{
    return OrderRelayService->Master();
}

TRelayFollower* RelayFollower()
{
    return OrderRelayService->Follower();
}

bool TTerminalRelay::UserLoggedIn() const
{
    return ::UserLoginStatus == UserStatus::LoggedIn;
}

std::string TTerminalRelay::LoggedInUser() const
{
    return FixedText(LoginSession.userId, 16);
}

std::string TTerminalRelay::CurrentAccount() const
{
    return FixedText(ClientAcc.AccNo, 16);
}

std::string TTerminalRelay::TradeServerName() const
{
    // The extra byte leaves room for a terminator after a name of 100 characters.
    char name[kRelayServerNameMax + 1] = {};
    if (GetTradeLinkSslInfo(name, sizeof name) != 0)
        return {};
    return FixedText(name, kRelayServerNameMax);
}

bool TTerminalRelay::FindProduct(const char* code, std::string& instrument, std::string& market) const
{
    // The leading :: is needed, since the bare name would find this method instead. When no
    // product matches, both output strings are left untouched.
    const TProduct* product = ::FindProduct(code);
    if (product == nullptr)
        return false;
    instrument = FixedText(product->InstrumentCode, sizeof product->InstrumentCode);
    market = FixedText(product->MarketCode, sizeof product->MarketCode);
    return true;
}

int32_t TTerminalRelay::TickAt(const char* code, int32_t price, int32_t direction) const
{
    return GetTickForProductPrice(code, price, direction);
}

int32_t TTerminalRelay::AddReq(uint8_t type, const char* account, TAccOrder& order, int32_t change1,
                               int32_t change2)
{
    return ::AddReq(type, account, order, change1, change2, "", 0);
}

std::string TTerminalRelay::OrderDetails(const char* account, const TAccOrder& order) const
{
    return FormatOrderDetails(account, order);
}

std::string TTerminalRelay::PriceText(int32_t price, int32_t decimals) const
{
    return FormatOrderPrice(price, decimals);
}

std::vector<TRelayTradeClass> RelayTradeClasses()
{
    std::vector<TRelayTradeClass> classes;
    if (!TradeClassList)
        return classes;
    for (int32_t i = 0; i < TradeClassList->Count(); ++i) {
        const TTradeClassData* c = TradeClassList->At(i);
        if (c == nullptr)
            continue;
        TRelayTradeClass entry{.instrument = FixedText(c->InstrumentCode, sizeof c->InstrumentCode)};
        if (InstList) {
            char key[kCodeSize] = {};
            // Copies kCodeSize bytes whatever the text length, so InstrumentCode must be at least
            // that long.
            std::memcpy(key, c->InstrumentCode, sizeof key);
            const int at = InstList->Find(key);
            // A negative index means no match. The class is then still listed, with an empty
            // market, as it is when there is no instrument list.
            if (const TInstrument* inst = at >= 0 ? InstList->At(at) : nullptr)
                entry.market = FixedText(inst->MarketCode, sizeof inst->MarketCode);
        }
        classes.push_back(entry);
    }
    return classes;
}
