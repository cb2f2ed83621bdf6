// What the order port reads of the terminal and asks of it: the login and
// account state, the current account's orders, the request queue. The
// program's implementation sits on the session and the trade link; tests
// give a fake one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "links/Clientacc.h"
#include "links/Tccdata.h"

// The terminal's user login status as the port sees it.
constexpr uint8_t kApiUserLoggedOut = 0;
constexpr uint8_t kApiUserLoggedIn = 5;
constexpr uint8_t kApiAccountAccessed = 5;

class TTraderApiCore {
  public:
    virtual ~TTraderApiCore() = default;

    virtual uint8_t UserLoginStatus() const = 0;
    virtual uint8_t AccountStatus() const = 0;
    // Up to 16 characters each.
    virtual std::string LoggedInUser() const = 0;
    virtual std::string CurrentAccount() const = 0;
    virtual bool HasRight(int bit) const = 0;
    virtual int32_t Language() const = 0;

    // The program's cipher form of a login password.
    virtual std::string EncryptPassword(const char* plain) const = 0;
    // The cipher form equals the logged-in user's stored one.
    virtual bool IsStoredPassword(const std::string& encrypted) const = 0;
    // Logs the terminal in on `host` (empty: the configured hosts) as
    // `user`. -1 when the host is not one of the configured trade hosts or
    // the login cannot start; the result comes later otherwise.
    virtual int32_t StartLogin(const char* host, const char* user, const std::string& encryptedPassword) = 0;
    virtual int32_t UserLogout() = 0;
    virtual int32_t SwitchAccount(const char* account) = 0;
    virtual int32_t ReleaseAccount() = 0;

    // The current account's order of that number; false when none.
    virtual bool FindOrder(int32_t orderNo, TAccOrder& order) const = 0;
    // The decimals of a product in the price store; -1 when it is not there.
    virtual int32_t ProductDecimals(const char* code) const = 0;
    virtual int32_t QueuedRequests() const = 0;
    virtual int32_t AddReq(uint8_t action, const char* account, TAccOrder& order, int32_t priceDiff,
                           int32_t qtyDiff) = 0;

    // The account's information, balances, positions and orders are loaded.
    virtual bool AccountListsLoaded() const = 0;

    // The current account's lists: whether each exists, whether it is
    // loaded, and its records in list order.
    virtual bool HasOrderList() const = 0;
    virtual bool OrdersLoaded() const = 0;
    virtual std::vector<TAccOrder> AccountOrders() const = 0;
    virtual bool HasPositionList() const = 0;
    virtual bool PositionsLoaded() const = 0;
    virtual std::vector<TAccPos> Positions() const = 0;
    virtual std::vector<TTradeLogData> DoneTrades() const = 0;
    virtual double BuyingPower() const = 0;
    // The AE's trades and orders (account and order of each).
    virtual std::vector<TTradeLogData> AeTrades() const = 0;
    virtual std::vector<std::pair<std::string, TAccOrder>> AeOrders() const = 0;

    // The price-side links.
    virtual void RequestClosedLinkAddresses() = 0;
    virtual void RotatePriceServers() = 0;
    // Restarts a link ('S', 'W', 'X') on the next host of its list.
    virtual void RotateLink(char code) = 0;
    // The state of a link by its code; -1 for a code the port does not know.
    virtual int32_t LinkState(char code) const = 0;
};
