// The trade server's account side: per account its cash, positions, orders
// and done trades, kept in memory. It answers the order requests (3103) the
// terminal's senders use, loads an accessed account (3105 to 3108, 3115,
// then the trade reset 3176 and every trade of the day), pushes the rates
// (3112) and trade classes (3173) at login, and fills orders against the
// market (3119, 3109, 3118, 3117, 3115): a limit order that crosses the book
// at the book's prices, a market order at the touch, a stop once the last
// price reaches its stop price, an auction order once its product's auction
// is over, an odd-lot order as a limit; other conditions stay working
// unmatched. New orders are refused by the rules of sim/Simorderrules.h. A
// dated order leaves the book when its day is over. An
// order that leaves the working list (traded, deleted) goes as an update of
// kind 3 with its last status. Trades and trade updates carry a sequence of
// their account, and each is sent again until that account acknowledges it.
// A dealer's account control (3130) sets an account's control level: while it
// shuts the client out (1 to 3), the client's own order requests are refused
// and only a dealer trades the account. A fill-and-kill order leaves the book
// at once with what did not fill; a fill-or-kill order the book cannot fill
// whole leaves it unfilled.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/Simdata.h"
#include "sim/Simmarket.h"
#include "sim/Simmatching.h"
#include "sim/Simwire.h"

class TMsgData;

namespace qm::sim {

// The order record as the server keeps it.
struct SimOrder {
    int32_t orderNo = 0;
    int64_t extOrderNo = 0;
    std::string product;
    std::string ref;
    std::string ref2;
    std::string initiator;
    std::string code548;
    char side = 0;
    int32_t qty = 0;
    int32_t price = 0;
    int32_t tradedQty = 0;
    int32_t stopPrice = 0;
    int32_t specTime = 0;
    int32_t schedTime = 0;
    int32_t condValues[4] = {}; // tags 509-512
    uint8_t status = 0;
    uint8_t orderType = 0;
    uint8_t validType = 0;
    uint8_t condType = 0;
    uint8_t stopType = 0;
    uint8_t openClose = 0;
    uint8_t decimals = 0;
    uint32_t flags = 0;
    double timeStamp = 0;
};

// The order fields of a record body, as every order-carrying push writes them.
// `qty` goes out as the order's quantity (tag 18): what is still open for
// orders and replies, the filled quantity for trades.
void WriteOrder(Body& body, const SimOrder& order, int32_t qty);
int32_t OpenQty(const SimOrder& order);
// An order waiting for a dealer's hand, locked by one or working by hand
// (statuses 11 to 17).
bool IsDealtByHand(const SimOrder& order);

struct SimPosition {
    int32_t inOutQty = 0; // stock moved in (+) or out (-)
    int64_t inOutAmt = 0;
    int32_t dayLong = 0;
    int32_t dayShort = 0;
    int64_t dayLongAmt = 0;
    int64_t dayShortAmt = 0;
    uint8_t decimals = 0;
};

// The broker's switch that refuses every dealer message: while its code is
// not 0 each is answered with the code and text and changes nothing.
struct SimDealerRefusal {
    int32_t code = 0;
    std::string text;
};

struct SimTrade {
    int32_t sequence = 0;
    int64_t tradeNo = 0;
    int32_t time = 0;
    SimOrder order; // Qty the traded quantity, Price the trade price
    bool acked = false;
    int64_t sentAt = 0; // seconds; 0: not sent on the current connection
};

// A trade update (3171) waiting for its account's acknowledgement.
struct SimPendingUpdate {
    int32_t sequence = 0;
    SimFrame frame;
    int64_t sentAt = 0; // seconds; 0: not sent on the current connection
};

struct SimBook {
    std::map<std::string, double> cash; // by currency
    std::map<std::string, SimPosition> positions;
    std::map<int32_t, SimOrder> orders;
    std::vector<SimTrade> trades;
    std::vector<SimPendingUpdate> updates;
    int32_t nextSequence = 1; // of the account's trades and trade updates
    // The limits a dealer sets (3132, 3133, 3136, 3148).
    double creditLimit = 1e7;
    double maxMargin = 1e7;
    double maxLoan = 0;
    double tradingLimit = 0;
};

// The margins the broker asks of a book: a fixed amount a net open lot,
// maintenance at 80% of it. The trade and margin servers quote the same.
double SimInitialMargin(const SimBook& book);
double SimMaintenanceMargin(double initialMargin);

// A done trade's push: 45 sequence, 46 time, 3 account, the order with the
// traded quantity, 43 trade number; as 3109 to the account, as 3166 to its AEs.
SimFrame SimTradeFrame(uint16_t id, const std::string& account, const SimTrade& trade, int32_t sequence);

// Told of every order push and every new fill of any account, whichever
// session or command caused it (the AE pushes follow them).
class SimBookListener {
  public:
    virtual ~SimBookListener() = default;
    // action: 1 insert, 2 update, 3 the order left the working list.
    virtual void OrderChanged(const std::string& account, uint8_t action, const SimOrder& order) = 0;
    virtual void TradeDone(const std::string& account, const SimTrade& trade) = 0;
};

// Which message of an accepted request goes first: the order push (3119)
// or the reply (3103).
enum class SimReplyOrder { UpdateFirst, ReplyFirst };

// Return codes of the account server's refusals.
enum : int32_t {
    kSimUnknownProduct = -1101,
    kSimBadQuantity = -1102,
    kSimUnknownOrder = -1103,
    kSimUnsupportedRequest = -1104,
    kSimNoAccount = -1105,
    kSimAccountLocked = -1106,
};

class SimAccountServer {
  public:
    using Frames = std::vector<SimFrame>;

    SimAccountServer(const SimData& data, SimMarket& market);

    void LoginPushes(Frames& out) const;
    // The whole trade-class list, one class per instrument of the products.
    void TradeClassPushes(Frames& out) const;
    // The account load after an access: info, balances, positions, the
    // working orders and the margin, then the trade reset and every trade.
    void LoadAccount(const std::string& account, int64_t now, Frames& out);
    // The account's trades done after `after` (time_t; 0: all of them),
    // after a trade reset when `reset` is set.
    void SendTrades(const std::string& account, int32_t after, bool reset, int64_t now, Frames& out);
    // An order request of a session on `account` ("" when none is
    // accessed). `refusal` says why a malformed body was not taken.
    void OnOrderRequest(const std::string& account, const TMsgData& body, int64_t now, std::string& refusal,
                        Frames& out, bool byClient = false);
    // 0 normal, 1 disable trade, 2 client suspended, 3 account frozen, 4 client trade only.
    void SetControlLevel(const std::string& account, uint8_t level) { controlLevels_[account] = level; }
    uint8_t ControlLevel(const std::string& account) const;
    // A dealer's cash change: `delta` added to the cash of the currency,
    // with the balance push.
    void ChangeCash(const std::string& account, const std::string& currency, double delta, Frames& out);
    // An acknowledgement (class 3) of a trade (3109) or a trade update
    // (3171) by a session on `account`: only that account's push of the
    // sequence counts as received.
    void OnTradeAck(const std::string& account, uint16_t id, const TMsgData& body);
    // The market of the product moved: triggers the stops it reached and
    // fills the orders that cross its book, in every account, in order
    // number order; each account's pushes go to `out` under its id.
    void MatchProduct(const std::string& product, int64_t now, std::map<std::string, Frames>& out);
    // Fills `qty` of a working order at its own price (at most what is open);
    // false when the account has no such open order.
    bool FillPart(const std::string& account, int32_t orderNo, int32_t qty, int64_t now, Frames& out);
    // A dealer's trade input: books a trade as a new order of the account
    // filled at once (order, trade, position, balance and margin pushes);
    // `tradeNo` 0 takes the next trade number. Returns the trade number.
    int64_t AddTrade(const std::string& account, SimOrder order, int64_t now, Frames& out,
                     int64_t tradeNo = 0);
    // The account's trade of that number that is not undone; nullptr when none.
    const SimTrade* LiveTrade(const std::string& account, int64_t tradeNo) const;
    // Change Trade: the trade's attribute field (tag 28) becomes `attributes`,
    // then the trade update (3171). False when there is no such live trade.
    // The trade's details (tag 28) change, and its reference when one is given.
    bool ChangeTrade(const std::string& account, int64_t tradeNo, const std::string& attributes, Frames& out,
                     const std::string* reference = nullptr);
    // Delete Trade: the trade is rejected and its fill undone (order,
    // position and balance pushes, then the trade update).
    bool DeleteTrade(const std::string& account, int64_t tradeNo, Frames& out);
    // Reallocation: the trade is undone in `account` as DeleteTrade does, its
    // update naming `target` (tag 581), and booked into `target` under the
    // same trade number; `targetOut` gets the target's pushes.
    bool MoveTrade(const std::string& account, int64_t tradeNo, const std::string& target, int64_t now,
                   Frames& out, Frames& targetOut);
    // A trade's confirmation mark (3142): the status of its order copy moves
    // from traded (0, 9) to reported (20) or from deleted (10) to reported
    // deleted (21), and back; then the trade update (3171). The account of
    // the trade, or "" when no trade has that number, side and product or
    // the move is none of those. `report` gets the same trade as the AE
    // trade report push (3183) for the dealers.
    std::string MarkTrade(int64_t tradeNo, char side, const std::string& product, uint8_t status, Frames& out,
                          SimFrame& report);
    // Whether a trade of the account is not reported (20, 21) yet.
    bool AwaitsConfirmation(const std::string& account) const;
    // Sends again the account's trades and trade updates not acknowledged
    // `after` seconds after their last send.
    void ResendUnacked(const std::string& account, int64_t now, int64_t after, Frames& out);
    // Forgets on which connection the trades went: all go again on the next load.
    void ConnectionLost(const std::string& account);
    // A dealer's new limit of the account: `request` names which (3132
    // credit, 3133 maximum margin, 3136 maximum loan, 3148 trading limit);
    // the account info update follows. False for an unknown account.
    bool SetLimit(const std::string& account, uint16_t request, double value, Frames& out);
    // Stock or a commodity moved into ('B') or out of ('S') the account:
    // the position push follows.
    void MovePosition(const std::string& account, const std::string& product, char side, int32_t qty,
                      int64_t amount, Frames& out);
    // Long minus short, brought forward and moved in or out included.
    int32_t NetPosition(const std::string& account, const std::string& product) const;
    // An order the server places itself (a target position's): inserted,
    // then matched against the market. True when it filled whole.
    bool PlaceOrder(const std::string& account, SimOrder order, int64_t now, Frames& out);
    // The account information as the load (3105) or an update (3116) carries it.
    SimFrame InfoPush(const std::string& account, uint16_t id) const;

    // The order-list capacity to announce: room for every order held and more.
    uint16_t OrderCapacity(const SimAccount& account) const;

    void SetReplyOrder(SimReplyOrder order) { replyOrder_ = order; }
    void SetListener(SimBookListener* listener) { listener_ = listener; }
    // The next order request is refused with this code and text.
    void RejectNextOrder(int32_t code, std::string text);
    // The dealer's lock, done, fail and trade replies on orders dealt by hand.
    void SetDealerRefusal(SimDealerRefusal refusal) { dealerRefusal_ = std::move(refusal); }
    const SimBook* Book(const std::string& account) const;
    // Puts an order into an account's book as it stands, numbered when its
    // number is 0 (the day's orders a scenario starts with).
    SimOrder& SeedOrder(const std::string& account, SimOrder order);
    // The orders of the data file, filled where they cross the market or
    // where the file has them done earlier in the day.
    void SeedOrders(const SimAccount& account);
    // Every order dealt by hand, with its account.
    std::vector<std::pair<std::string, SimOrder>> ManualOrders() const;

  private:
    bool IsManualProduct(const std::string& product) const;
    // A request on an order of a product dealt by hand: the client's change
    // or delete waits for a dealer, who locks it (17), reports it done (18)
    // or failed (19), and reports the fills of the working order (7).
    void DealByHand(const std::string& account, uint8_t type, int32_t requestNo, const SimOrder& request,
                    SimOrder& kept, bool byClient, int64_t now, Frames& out);
    // A new order numbered and kept in the account's book with `status`.
    SimOrder& Open(const std::string& account, SimOrder order, uint8_t status, int64_t now);
    void Accept(const std::string& account, uint8_t type, int32_t requestNo, SimOrder& order, Frames& out);
    // A fill-or-kill order fills whole against the book now, or not at all
    // and leaves it.
    void FillOrKill(const std::string& account, SimOrder& order, int64_t now, Frames& out);
    // A fill-and-kill or fill-or-kill order's unfilled rest leaves the book.
    void KillRest(const std::string& account, SimOrder& order, Frames& out);
    void Fill(const std::string& account, SimOrder& order, const SimFill& fill, int64_t now, Frames& out,
              int64_t tradeNo = 0);
    // Triggers the order's stop when the last price reached it, then fills
    // what crosses the book (taking it off the market); true when it changed.
    bool MatchOrder(const std::string& account, SimOrder& order, int64_t now, Frames& out);
    // Adds a trade's quantity and amount to the position and cash (`sign`
    // 1), or takes them off (-1), with the pushes.
    void Book(const std::string& account, const SimOrder& trade, int sign, Frames& out);
    SimTrade* FindLiveTrade(const std::string& account, int64_t tradeNo);
    // Rejects the trade and takes its fill off its order and the account.
    void UndoTrade(const std::string& account, SimTrade& trade, const std::string& target, Frames& out);
    // The trade update, kept until the account acknowledges it.
    SimFrame TradeUpdatePush(const std::string& account, const SimTrade& trade, const std::string& target);
    SimFrame Reply(const std::string& account, uint8_t type, const SimOrder& order, int32_t requestNo,
                   int32_t code, const std::string& text) const;
    SimFrame OrderPush(const std::string& account, uint8_t action, const SimOrder& order,
                       int32_t requestNo) const;
    SimFrame TradePush(const std::string& account, const SimTrade& trade) const;
    SimFrame PositionPush(const std::string& account, uint8_t action, const std::string& product,
                          const SimPosition& position, uint8_t begin, uint8_t end, uint16_t id) const;
    SimFrame BalancePush(const std::string& account, uint8_t action, const std::string& currency, double cash,
                         uint8_t begin, uint8_t end, uint16_t id) const;
    SimFrame MarginPush(const std::string& account, const SimBook& book) const;
    int DecimalsOf(const std::string& product) const;

    const SimData& data_;
    std::map<std::string, SimBook> books_;
    std::map<std::string, uint8_t> controlLevels_;
    // The changes clients asked of orders dealt by hand, until a dealer answers.
    std::map<std::pair<std::string, int32_t>, SimOrder> manualChanges_;
    SimMarket& market_;
    SimBookListener* listener_ = nullptr;
    SimReplyOrder replyOrder_ = SimReplyOrder::UpdateFirst;
    int32_t rejectCode_ = 0;
    std::string rejectText_;
    SimDealerRefusal dealerRefusal_;
    int32_t nextOrderNo_ = 1001;
    int64_t nextExtOrderNo_ = 900000001;
    int64_t nextTradeNo_ = 5000001;
};

} // namespace qm::sim
