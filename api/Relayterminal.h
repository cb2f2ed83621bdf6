// The order relay's view of this terminal (the session, the price store
// and the order queue), and the program's master and follower with the
// seam that reaches them.
#pragma once

#include <memory>
#include <vector>

#include "api/Relaycore.h"
#include "api/Relayfollower.h"
#include "api/Relaymaster.h"
#include "base/seam/Seam.h"

class TTerminalRelay final : public TRelayTerminal {
  public:
    bool UserLoggedIn() const override;
    std::string LoggedInUser() const override;
    std::string CurrentAccount() const override;
    std::string TradeServerName() const override;
    bool FindProduct(const char* code, std::string& instrument, std::string& market) const override;
    int32_t TickAt(const char* code, int32_t price, int32_t direction) const override;
    int32_t AddReq(uint8_t type, const char* account, TAccOrder& order, int32_t change1,
                   int32_t change2) override;
    std::string OrderDetails(const char* account, const TAccOrder& order) const override;
    std::string PriceText(int32_t price, int32_t decimals) const override;
};

// The trade classes of the price store in list order, each with the market
// code of its instrument (empty when the store does not name it).
std::vector<TRelayTradeClass> RelayTradeClasses();

// The program's master and follower: made by the start-up list, freed by
// the shut-down list; null outside that time.
class TOrderRelayService {
  public:
    virtual ~TOrderRelayService() = default;
    virtual TRelayMaster* Master() { return nullptr; }
    virtual TRelayFollower* Follower() { return nullptr; }
    virtual void MakeMaster() {}
    virtual void FreeMaster() {}
    virtual void MakeFollower() {}
    virtual void FreeFollower() {}
};
extern qm::Seam<TOrderRelayService> OrderRelayService;

// The relay's questions and notices: the windows' folder installs them;
// none installed answers No and shows nothing.
extern qm::Seam<TRelayPrompts> RelayPrompts;

TRelayMaster* RelayMaster();
TRelayFollower* RelayFollower();
