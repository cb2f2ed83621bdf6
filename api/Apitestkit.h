// A fake terminal for the Trader API's tests: login and account state that
// a test sets, and a record of what the port asked of it.
#pragma once

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/Apicore.h"
#include "api/Traderapiprc.h"
#include "links/Tccdata.h"

namespace qm::apitest {

// Fields that are not parameters stay zero, so a test sets status, flags or conditions on the
// result itself.
inline TAccOrder StoredOrder(int32_t orderNo, const char* code, char side, int32_t price, int32_t qty)
{
    TAccOrder o{};
    o.OrderNo = orderNo;
    // Pads the rest with zeros, but adds no terminator when the code fills the field.
    std::strncpy(o.ProdCode, code, sizeof o.ProdCode);
    o.BuySell = side;
    o.Price = price;
    o.Qty = qty;
    // The same single decimal that FakeApiCore gives "00700", so stored and parsed prices of that
    // product share a scale.
    o.DecInPrice = 1;
    return o;
}

// The terminal as the order port sees it; records what the port asked of it.
class FakeApiCore : public TTraderApiCore {
  public:
    // The defaults describe a user logged in with an account open, so a test changes only what it
    // is about.
    uint8_t userStatus = kApiUserLoggedIn;
    uint8_t accountStatus = kApiAccountAccessed;
    std::string user = "DEMO1";
    std::string password = "demo1";
    std::string account = "ACC00001";
    // Left empty, HasRight is false for every bit.
    std::vector<int> rights;
    std::map<int32_t, TAccOrder> orders;
    // Keys must be upper case to be found through ParseOrderRequest, which folds the code before
    // it asks. A code that is not here reads -1.
    std::map<std::string, int32_t> decimals = {{"00700", 1}};
    std::vector<std::string> configuredHosts = {"trade.local"};
    bool listsLoaded = false;
    int32_t addResult = 0;
    int32_t queued = 0;

    // One accepted AddReq call. Account and order are copies, so a test can check them after the
    // caller's own are gone.
    struct Added {
        uint8_t action;
        std::string account;
        TAccOrder order;
        int32_t priceDiff;
        int32_t qtyDiff;
    };
    std::vector<Added> added;
    // The actions asked for, as text in call order. Queries leave no entry, and AddReq is recorded
    // in `added` instead.
    std::vector<std::string> calls;

    uint8_t UserLoginStatus() const override { return userStatus; }
    uint8_t AccountStatus() const override { return accountStatus; }
    std::string LoggedInUser() const override { return user; }
    std::string CurrentAccount() const override { return account; }
    bool HasRight(int bit) const override
    {
        for (int r : rights)
            if (r == bit)
                return true;
        return false;
    }
    int32_t Language() const override { return 0; }
    // A readable form for tests: "demo1" becomes "enc:demo1", which IsStoredPassword accepts while
    // `password` is "demo1".
    std::string EncryptPassword(const char* plain) const override { return std::string("enc:") + plain; }
    bool IsStoredPassword(const std::string& encrypted) const override
    {
        return encrypted == "enc:" + password;
    }
    int32_t StartLogin(const char* host, const char* u, const std::string& encrypted) override
    {
        // Noted before the host check, so a refused login shows up too, for example "login
        // trade.local DEMO1 enc:demo1". Success leaves userStatus alone; the test sets it to act
        // out the later result.
        calls.push_back(std::string("login ") + host + " " + u + " " + encrypted);
        for (const std::string& h : configuredHosts)
            if (h == host)
                return 0;
        return -1;
    }
    // The comma operator records the call and then yields 0. The login state stays as the test set
    // it, and SwitchAccount likewise leaves `account` unchanged.
    int32_t UserLogout() override { return calls.push_back("logout"), 0; }
    int32_t SwitchAccount(const char* a) override { return calls.push_back(std::string("switch ") + a), 0; }
    int32_t ReleaseAccount() override { return calls.push_back("release"), 0; }
    bool FindOrder(int32_t orderNo, TAccOrder& order) const override
    {
        auto it = orders.find(orderNo);
        if (it == orders.end())
            return false;
        order = it->second;
        return true;
    }
    int32_t ProductDecimals(const char* code) const override
    {
        auto it = decimals.find(code);
        return it == decimals.end() ? -1 : it->second;
    }
    int32_t QueuedRequests() const override { return queued; }
    int32_t AddReq(uint8_t action, const char* acc, TAccOrder& order, int32_t priceDiff,
                   int32_t qtyDiff) override
    {
        // Any other addResult acts out a refusal: nothing is recorded and the queue does not grow.
        // Nothing here shortens the queue, so a test lowers `queued` to act out requests being
        // sent.
        if (addResult == 0) {
            added.push_back({action, acc, order, priceDiff, qtyDiff});
            ++queued;
        }
        return addResult;
    }
    bool AccountListsLoaded() const override { return listsLoaded; }

    // These flags do not filter the data: AccountOrders still returns the orders when hasOrderList
    // is false. A port that skips the flags therefore shows up in a test.
    bool hasOrderList = true;
    bool ordersLoaded = true;
    bool hasPositionList = true;
    bool positionsLoaded = true;
    std::vector<TAccPos> positions;
    std::vector<TTradeLogData> doneTrades;
    std::vector<TTradeLogData> aeTrades;
    std::vector<std::pair<std::string, TAccOrder>> aeOrders;
    double buyingPower = 0;
    std::map<char, int32_t> linkStates;

    bool HasOrderList() const override { return hasOrderList; }
    bool OrdersLoaded() const override { return ordersLoaded; }
    std::vector<TAccOrder> AccountOrders() const override
    {
        std::vector<TAccOrder> list;
        // The map sorts by its key, so order 3 comes before order 7 even if 7 was put in first.
        for (const auto& [number, order] : orders)
            list.push_back(order);
        return list;
    }
    bool HasPositionList() const override { return hasPositionList; }
    bool PositionsLoaded() const override { return positionsLoaded; }
    std::vector<TAccPos> Positions() const override { return positions; }
    std::vector<TTradeLogData> DoneTrades() const override { return doneTrades; }
    double BuyingPower() const override { return buyingPower; }
    std::vector<TTradeLogData> AeTrades() const override { return aeTrades; }
    std::vector<std::pair<std::string, TAccOrder>> AeOrders() const override { return aeOrders; }
    void RequestClosedLinkAddresses() override { calls.push_back("addresses"); }
    void RotatePriceServers() override { calls.push_back("rotate all"); }
    void RotateLink(char code) override { calls.push_back(std::string("rotate ") + code); }
    int32_t LinkState(char code) const override
    {
        auto it = linkStates.find(code);
        return it == linkStates.end() ? -1 : it->second;
    }
};

// PrevClose is fixed at 100, so a last price of 105 lies 5 above it.
inline TProduct PortProduct(const char* code, int32_t last, uint8_t decimals = 1)
{
    TProduct p{};
    qm::CopyCode(p.ProductCode, code);
    p.Decimals = decimals;
    p.TradePrice[0] = last;
    p.PrevClose = 100;
    return p;
}

// Products at chosen positions (sparse, so that a position beyond 50,000
// costs nothing), their changed flags, and the references the port holds.
class FakePriceStore : public TApiPriceStore {
  public:
    // One past the highest position put, not the number of products: a single Put at 50,000 makes
    // it 50,001.
    int32_t count = 0;
    std::map<int32_t, TProduct> products;
    // Nothing here empties it; a test clears it to act out that the changes were taken.
    std::vector<int32_t> changed;
    std::map<std::string, int> references;

    int32_t Put(int32_t position, const TProduct& product)
    {
        products[position] = product;
        count = std::max(count, position + 1);
        return position;
    }
    void Change(int32_t position, int32_t last)
    {
        // The product must have been Put before: operator[] would otherwise add a zeroed one and
        // leave `count` as it was.
        products[position].TradePrice[0] = last;
        changed.push_back(position);
    }

    int32_t ProductCount() const override { return count; }
    int32_t PositionOf(const char* code) const override
    {
        // The map is walked in ascending order, so the lowest position wins if a code was put
        // twice. Case does not matter.
        for (const auto& [position, product] : products)
            if (strncasecmp(product.ProductCode, code, 16) == 0)
                return position;
        return -1;
    }
    const TProduct* ProductAt(int32_t position) const override
    {
        // A gap between positions gives null even below `count`. The pointer leads into the map
        // and stays valid while other products are added.
        auto found = products.find(position);
        return found == products.end() ? nullptr : &found->second;
    }
    bool AnyChanged() const override { return !changed.empty(); }
    bool Changed(int32_t position) const override
    {
        return std::find(changed.begin(), changed.end(), position) != changed.end();
    }
    // The key is in upper case, so "abc" and "ABC" share one count. After balanced calls the entry
    // stays in the map at 0, and a negative count shows a release too many.
    void Subscribe(const char* code) override { ++references[Upper(code)]; }
    void Release(const char* code) override { --references[Upper(code)]; }

  private:
    static std::string Upper(const char* code)
    {
        std::string text(code, strnlen(code, 16));
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
};

} // namespace qm::apitest
