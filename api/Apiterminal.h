// The order port's view of this terminal: the session's login and account
// state, the current account's orders, the price store and the request queue.
#pragma once

#include "api/Apicore.h"
#include "api/Traderapiprc.h"
#include "api/Traderapiticker.h"

class TTerminalApiCore final : public TTraderApiCore {
  public:
    uint8_t UserLoginStatus() const override;
    uint8_t AccountStatus() const override;
    std::string LoggedInUser() const override;
    std::string CurrentAccount() const override;
    bool HasRight(int bit) const override;
    int32_t Language() const override;
    std::string EncryptPassword(const char* plain) const override;
    bool IsStoredPassword(const std::string& encrypted) const override;
    int32_t StartLogin(const char* host, const char* user, const std::string& encryptedPassword) override;
    int32_t UserLogout() override;
    int32_t SwitchAccount(const char* account) override;
    int32_t ReleaseAccount() override;
    bool FindOrder(int32_t orderNo, TAccOrder& order) const override;
    int32_t ProductDecimals(const char* code) const override;
    int32_t QueuedRequests() const override;
    int32_t AddReq(uint8_t action, const char* account, TAccOrder& order, int32_t priceDiff,
                   int32_t qtyDiff) override;
    bool AccountListsLoaded() const override;
    bool HasOrderList() const override;
    bool OrdersLoaded() const override;
    std::vector<TAccOrder> AccountOrders() const override;
    bool HasPositionList() const override;
    bool PositionsLoaded() const override;
    std::vector<TAccPos> Positions() const override;
    std::vector<TTradeLogData> DoneTrades() const override;
    double BuyingPower() const override;
    std::vector<TTradeLogData> AeTrades() const override;
    std::vector<std::pair<std::string, TAccOrder>> AeOrders() const override;
    void RequestClosedLinkAddresses() override;
    void RotatePriceServers() override;
    void RotateLink(char code) override;
    int32_t LinkState(char code) const override;
};

// A client-named trade host is one of the configured ones (case aside);
// the empty name stands for them all.
bool IsConfiguredTradeHost(const char* host);

// The terminal's price store: the products at their record positions, their
// changed flags of viewer 0 and the price link's subscriptions.
class TTerminalPriceStore final : public TApiPriceStore {
  public:
    int32_t ProductCount() const override;
    int32_t PositionOf(const char* code) const override;
    const TProduct* ProductAt(int32_t position) const override;
    bool AnyChanged() const override;
    bool Changed(int32_t position) const override;
    void Subscribe(const char* code) override;
    void Release(const char* code) override;
};

// The terminal's ticker subscriptions.
TApiTickerFeed TerminalTickerFeed();
