/*
 * Plays the broker side of simulated accounts: it takes order requests as messages, keeps a book
 * per account with orders, trades, positions and cash, and answers with frames appended to the
 * caller's list. A request is checked in OnOrderRequest, stored by Open, confirmed by Accept and
 * matched against SimMarket by MatchOrder or FillOrKill; orders in manual products go to
 * DealByHand instead. Those paths meet in Fill, which updates the order, records a trade and calls
 * Book to move position, cash and margin. Trades and trade updates draw sequence numbers from one
 * counter per book and are resent until the terminal acknowledges them. Frames go out in the order
 * they were appended, so a step that tells the terminal about an order must run before the steps
 * that fill it.
 */
#include "sim/Simaccount.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simorderrules.h"

namespace qm::sim {

namespace {

// Message ids for Push and Frame. Lists sent when an account is loaded and single changes sent
// later have separate ids, such as kAccBal and kAccBalUpdate, and kOrder is the id of the reply to
// an order request.
constexpr uint16_t kOrder = 3103;
constexpr uint16_t kAccInfo = 3105;
constexpr uint16_t kAccBal = 3106;
constexpr uint16_t kAccPos = 3107;
constexpr uint16_t kAccOrder = 3108;
constexpr uint16_t kTrade = 3109;
constexpr uint16_t kCcyRate = 3112;
constexpr uint16_t kAccMargin = 3115;
constexpr uint16_t kAccInfoUpdate = 3116;
constexpr uint16_t kAccBalUpdate = 3117;
constexpr uint16_t kAccPosUpdate = 3118;
constexpr uint16_t kOrderUpdate = 3119;
constexpr uint16_t kTradeUpdate = 3171;
constexpr uint16_t kTradeReport = 3183;
constexpr uint16_t kTradeClass = 3173;
constexpr uint16_t kTradeReset = 3176;

// The action byte of an update push. Code that touches a map entry must find out whether the entry
// is new before operator[] creates it, or an insert would go out as an update.
constexpr uint8_t kInsert = 1;
constexpr uint8_t kUpdate = 2;
constexpr uint8_t kRemove = 3;

// Request types, read from the action tag of an order request and echoed in its reply. They are a
// different numbering from the update actions above: a delete request of 3 leads to a push whose
// action is worked out in Accept.
constexpr uint8_t kAdd = 1;
constexpr uint8_t kChange = 2;
constexpr uint8_t kDelete = 3;
constexpr uint8_t kManualTrade = 7;
constexpr uint8_t kActivate = 8;
constexpr uint8_t kInactivate = 9;
constexpr uint8_t kAddInactive = 10;
constexpr uint8_t kAddTrade = 21;
constexpr uint8_t kChangeTrade = 22;
constexpr uint8_t kDeleteTrade = 23;

// Statuses of orders and of the order copy inside a trade. The two reported ones are set on trades
// by MarkTrade, while 28 marks an order that was deleted after part of it had traded.
constexpr uint8_t kWorking = 1;
constexpr uint8_t kInactive = 2;
constexpr uint8_t kPartTraded = 8;
constexpr uint8_t kTraded = 9;
constexpr uint8_t kDeleted = 10;
constexpr uint8_t kReported = 20;
constexpr uint8_t kReportedDeleted = 21;
constexpr uint8_t kPartTradedDeleted = 28;
// The statuses of an order dealt by hand: waiting for a dealer (add, change,
// delete), locked by one, and working at the exchange.
constexpr uint8_t kAddWait = 11;
constexpr uint8_t kChangeWait = 12;
constexpr uint8_t kDeleteWait = 13;
constexpr uint8_t kLockOffset = 3; // 11-13 locked become 14-16
// Must stay the highest of the hand-dealt statuses, because IsDealtByHand tests 11 to 17 as one
// range. The request type kDealLock below has the same number but is not a status.
constexpr uint8_t kManualWorking = 17;
// A dealer's requests on such an order.
constexpr uint8_t kDealLock = 17;
constexpr uint8_t kDealDone = 18;
constexpr uint8_t kDealFail = 19;
constexpr uint16_t kDealReply = 3139;
constexpr uint16_t kCondValueTag = 509; // the first of the four condition values
constexpr int64_t kSimDaySeconds = 24 * 60 * 60;

// The order fields of a request, read by tag with the widths the terminal writes.
bool ReadOrder(const TMsgData& body, SimOrder& order, std::string& refusal)
{
    // The widths of these tags are tested before anything is read, so the reads further down do
    // not look at their return codes. Tags outside the table, such as 78 and the condition values
    // from 509 on, cause no refusal here.
    static const struct {
        uint16_t tag;
        uint32_t width;
    } kWidths[] = {{77, 4},  {15, 8},  {16, 16}, {19, 4},  {18, 4},  {17, 1}, {27, 16},
                   {28, 16}, {29, 1},  {20, 4},  {25, 1},  {23, 1},  {24, 4}, {515, 1},
                   {514, 4}, {26, 16}, {21, 8},  {584, 1}, {624, 4}, {40, 1}};
    for (const auto& field : kWidths) {
        if (!HasWidth(body, field.tag, field.width)) {
            refusal = "order field " + std::to_string(field.tag) + " missing or of the wrong width";
            return false;
        }
    }
    int8_t byte = 0;
    body.GetInt32(tag::OrderNo, &order.orderNo);
    body.GetInt64(tag::ExtOrderNo, &order.extOrderNo);
    GetText(body, tag::ProdCode, 16, order.product);
    GetText(body, tag::Ref, 16, order.ref);
    GetText(body, tag::Ref2, 16, order.ref2);
    GetText(body, tag::Initiator, 16, order.initiator);
    GetText(body, tag::Code548, 16, order.code548);
    body.GetInt32(tag::Price, &order.price);
    body.GetInt32(tag::Qty, &order.qty);
    body.GetInt8(tag::BuySell, &byte);
    order.side = static_cast<char>(byte);
    body.GetInt32(tag::StopPrice, &order.stopPrice);
    body.GetInt32(tag::SpecTime, &order.specTime);
    body.GetInt32(tag::SchedTime, &order.schedTime);
    for (uint16_t i = 0; i < 4; ++i)
        body.GetInt32(static_cast<uint16_t>(kCondValueTag + i), &order.condValues[i]);
    // Bytes are read as signed and stored as unsigned, so a field sent as 200 is read as -56 and
    // becomes 200 again through the cast.
    auto getByte = [&](uint16_t tag, uint8_t& field) {
        int8_t value = 0;
        body.GetInt8(tag, &value);
        field = static_cast<uint8_t>(value);
    };
    getByte(25, order.orderType);
    getByte(23, order.validType);
    getByte(515, order.condType);
    getByte(78, order.stopType);
    getByte(584, order.openClose);
    getByte(40, order.decimals);
    getByte(29, order.status);
    body.GetUInt32(tag::Flags, &order.flags);
    body.GetDouble(tag::TimeStamp, &order.timeStamp);
    return true;
}

// The head of a list record (action 0: a list push) or of an update.
void ListHead(Body& body, uint8_t action, const std::string& account, bool begin, bool end)
{
    if (action != 0)
        body.UInt8(tag::Action, action);
    body.Text(tag::Account, account);
    // The flags mark the first and last record of a list, and a list of one record carries both.
    // Updates pass zero for them and so carry neither.
    if (begin)
        body.UInt8(tag::Begin, 1);
    if (end)
        body.UInt8(tag::End, 1);
}

// Prices are whole numbers with the decimal point removed. With 2 decimals the divisor is 100, so
// a price of 12345 stands for 123.45.
double Scale(int decimals)
{
    return std::pow(10.0, decimals);
}

} // namespace

// Charges a flat 20000 per lot on the net of the day's buys and sells. Long 5 and short 2 in one
// product give 3 lots and 60000. Products do not offset each other: one lot long in one and one
// lot short in another give 40000. Quantities moved in or out by MovePosition do not count.
double SimInitialMargin(const SimBook& book)
{
    constexpr double kMarginPerLot = 20000;
    double margin = 0;
    for (const auto& [product, position] : book.positions)
        margin += kMarginPerLot * std::abs(position.dayLong - position.dayShort);
    return margin;
}

// Takes 80 percent of the initial margin, so 60000 becomes 48000.
double SimMaintenanceMargin(double initialMargin)
{
    return initialMargin * 0.8;
}

namespace {

// Traded, deleted, or part traded and deleted: the order left the working list.
bool Finished(const SimOrder& order)
{
    return order.status == kTraded || order.status == kDeleted || order.status == kPartTradedDeleted;
}

// The first gate of MatchOrder. Inactive, finished and hand-dealt orders fail it, which lets
// callers pass an order without sorting those out first.
bool Live(const SimOrder& order)
{
    return order.status == kWorking || order.status == kPartTraded;
}

// Time, OCO, trailing, open-and-close and follow-up conditions: the sim
// keeps such an order working as sent and never matches it.
bool HeldByCondition(const SimOrder& order)
{
    return order.condType != 0 && order.condType != 1;
}

} // namespace

// The range covers waiting (11 to 13), locked (14 to 16) and working with the dealer (17). A fill
// moves the order out of it for a moment, and DealByHand puts it back.
bool IsDealtByHand(const SimOrder& order)
{
    return order.status >= kAddWait && order.status <= kManualWorking;
}

// The quantity still to be traded. An order for 10 with 4 traded has 6 open while it works, but 0
// once it is deleted, since the rest can no longer trade. The lower bound of 0 keeps a traded
// quantity above the order quantity from going out as a negative number.
int32_t OpenQty(const SimOrder& order)
{
    return Finished(order) ? 0 : std::max(order.qty - order.tradedQty, 0);
}

// Writes the fields shared by order pushes, replies and trade frames. The quantity is a parameter
// because its meaning differs: orders send what is still open, trades send what was traded. Empty
// text fields are left out of the message.
void WriteOrder(Body& body, const SimOrder& o, int32_t qty)
{
    body.UInt8(tag::BuySell, static_cast<uint8_t>(o.side))
        .Text(tag::ProdCode, o.product)
        .Int32(tag::Qty, qty)
        .Int32(tag::Price, o.price)
        .Int32(tag::OrderNo, o.orderNo)
        .Int64(tag::ExtOrderNo, o.extOrderNo);
    if (!o.ref.empty())
        body.Text(tag::Ref, o.ref);
    if (!o.ref2.empty())
        body.Text(tag::Ref2, o.ref2);
    body.Int32(tag::StopPrice, o.stopPrice)
        .UInt8(tag::StopType, o.stopType)
        .UInt8(tag::OrderType, o.orderType)
        .UInt8(tag::ValidType, o.validType)
        .Int32(tag::SpecTime, o.specTime)
        .UInt8(tag::CondType, o.condType)
        .Int32(tag::SchedTime, o.schedTime);
    for (uint16_t i = 0; i < 4; ++i)
        body.Int32(static_cast<uint16_t>(kCondValueTag + i), o.condValues[i]);
    if (!o.initiator.empty())
        body.Text(tag::Initiator, o.initiator);
    body.Double(tag::TimeStamp, o.timeStamp).Int32(tag::TradedQty, o.tradedQty).UInt8(tag::Status, o.status);
    if (!o.code548.empty())
        body.Text(tag::Code548, o.code548);
    body.UInt8(tag::OpenClose, o.openClose).UInt32(624, o.flags).UInt8(tag::Decimals, o.decimals);
}

// The products must reach the market before any order is seeded, since seeding already matches.
// The opening cash must also be in place first: a seeded fill adds to the cash entry, and setting
// the balance afterwards would wipe out that change.
SimAccountServer::SimAccountServer(const SimData& data, SimMarket& market) : data_(data), market_(market)
{
    market_.AddProducts(data);
    for (const auto& [id, account] : data.accounts)
        books_[id].cash[account.currency] = account.cash;
    for (const auto& [id, account] : data.accounts)
        SeedOrders(account);
}

// Puts the account's prepared orders into its book in two steps. Those with a time of day are
// filled whole at their own price without touching the market; the others are matched once the
// whole list is stored.
void SimAccountServer::SeedOrders(const SimAccount& account)
{
    const int64_t now = qm::NowSeconds();
    Frames ignored; // nobody is connected yet
    for (const SimSeedOrder& seed : account.orders) {
        SimOrder order;
        order.product = seed.product;
        order.side = seed.side;
        order.qty = seed.qty;
        order.price = seed.price;
        order.status = kWorking;
        order.decimals = static_cast<uint8_t>(DecimalsOf(order.product));
        order.timeStamp = static_cast<double>(now);
        SimOrder& kept = SeedOrder(account.id, order);
        // Done earlier in the day: the same trade at every start of the day,
        // timed before the start, so that no login takes it for a new one. A
        // time still to come is the day's first second.
        if (seed.doneAt >= 0) {
            // For example, a seed done at 34200 seconds (09:30) gets that time when the program
            // starts at 10:00. When it starts at 09:00 that moment is still ahead, so the trade is
            // timed at midnight.
            const int64_t midnight = qm::TodayLocalMidnight();
            const int64_t doneAt = midnight + seed.doneAt < now ? midnight + seed.doneAt : midnight;
            Fill(account.id, kept, SimFill{kept.qty, kept.price}, doneAt, ignored);
        }
    }
    // Seeds filled above are in this loop too, but MatchOrder returns at once for them because a
    // traded order is not live.
    for (auto& [number, order] : books_[account.id].orders)
        MatchOrder(account.id, order, now, ignored);
}

// A number of 0 asks for the next free one, while any other number is kept and replaces an order
// already stored under it. The result refers to the order inside the book, so changes made through
// it are stored.
SimOrder& SimAccountServer::SeedOrder(const std::string& account, SimOrder order)
{
    if (order.orderNo == 0)
        order.orderNo = nextOrderNo_++;
    SimOrder& kept = books_[account].orders[order.orderNo];
    kept = std::move(order);
    return kept;
}

// Looks the account up without creating it and gives null when there is none, unlike
// books_[account], which adds an empty book. The other Book, with a trade and a sign, posts a
// trade.
const SimBook* SimAccountServer::Book(const std::string& account) const
{
    auto found = books_.find(account);
    return found == books_.end() ? nullptr : &found->second;
}

// Arms a single refusal. OnOrderRequest uses it up on the next well-formed request that names the
// right account and is not stopped by the account lock. A code of 0 means that nothing is armed.
void SimAccountServer::RejectNextOrder(int32_t code, std::string text)
{
    rejectCode_ = code;
    rejectText_ = std::move(text);
}

// Leaves room for at least 100 orders beyond those in the book: a capacity of 200 with 150 held
// gives 250. Finished orders count as held because they stay in the book. The cap of 65535 is the
// largest value the return type can hold.
uint16_t SimAccountServer::OrderCapacity(const SimAccount& account) const
{
    const SimBook* book = Book(account.id);
    const size_t held = book ? book->orders.size() : 0;
    return static_cast<uint16_t>(
        std::min<size_t>(65535, std::max<size_t>(account.orderCapacity, held + 100)));
}

// An unknown product counts as having 0 decimals, so its prices are taken as whole units.
int SimAccountServer::DecimalsOf(const std::string& product) const
{
    auto found = data_.products.find(product);
    return found == data_.products.end() ? 0 : found->second.decimals;
}

void SimAccountServer::LoginPushes(Frames& out) const
{
    TradeClassPushes(out);
    // Numbers the rate records of one login from 1 upward. The rates are fixed, and the one for
    // HKD is 1.0.
    uint16_t sequence = 1;
    out.push_back(Body()
                      .UInt16(tag::BlotterId, sequence++)
                      .Text(tag::Currency, "HKD")
                      .Double(tag::Rate, 1.0)
                      .Push(kCcyRate));
    out.push_back(Body()
                      .UInt16(tag::BlotterId, sequence++)
                      .Text(tag::Currency, "USD")
                      .Double(tag::Rate, 7.8)
                      .Double(tag::Rate2, 7.79)
                      .Push(kCcyRate));
}

// Sends one record per instrument rather than per product. The first product met with an
// instrument supplies the figures for that class, and a product without an instrument forms a
// class under its own code.
void SimAccountServer::TradeClassPushes(Frames& out) const
{
    std::vector<const SimProduct*> classes;
    for (const auto& [code, product] : data_.products) {
        const std::string& instrument = product.instrument.empty() ? code : product.instrument;
        // Compares the effective names on both sides, with the code standing in for an empty
        // instrument. Two products that share an instrument therefore give one record, even if one
        // of them names it only through its code.
        if (std::none_of(classes.begin(), classes.end(), [&](const SimProduct* p) {
                return (p->instrument.empty() ? p->code : p->instrument) == instrument;
            }))
            classes.push_back(&product);
    }
    for (size_t i = 0; i < classes.size(); ++i) {
        const SimProduct& p = *classes[i];
        Body body;
        body.Text(tag::MarketCode, p.market.empty() ? "SIM" : p.market)
            .Text(tag::InstrumentCode, p.instrument.empty() ? p.code : p.instrument)
            .UInt8(tag::Mode, 8)
            .UInt8(tag::Decimals, static_cast<uint8_t>(p.decimals))
            .Text(tag::Currency, "HKD")
            .Float(197, 1.0F)
            .Double(tag::Multiplier, 1.0);
        if (i == 0)
            body.UInt8(tag::Begin, 1);
        if (i + 1 == classes.size())
            body.UInt8(tag::End, 1);
        out.push_back(body.Push(kTradeClass));
    }
}

// Sends the whole state of an account in a fixed sequence: details, balances, positions, open
// orders, margin, the day's trades and last the trade updates still unacknowledged. An account
// that the data does not know gets nothing. An empty list sends no record at all, so there is no
// begin or end flag for it either.
void SimAccountServer::LoadAccount(const std::string& accountId, int64_t now, Frames& out)
{
    const SimAccount* account = data_.FindAccount(accountId);
    if (!account)
        return;
    SimBook& book = books_[account->id];
    out.push_back(InfoPush(account->id, kAccInfo));
    size_t i = 0;
    for (const auto& [currency, cash] : book.cash) {
        ++i;
        out.push_back(BalancePush(account->id, 0, currency, cash, i == 1, i == book.cash.size(), kAccBal));
    }
    i = 0;
    for (const auto& [product, position] : book.positions) {
        ++i;
        out.push_back(
            PositionPush(account->id, 0, product, position, i == 1, i == book.positions.size(), kAccPos));
    }
    // The open orders are collected first because the end flag belongs on the last one sent, and
    // finished orders, which stay in the book, may come after it.
    std::vector<const SimOrder*> working;
    for (const auto& [number, order] : book.orders)
        if (!Finished(order))
            working.push_back(&order);
    for (size_t at = 0; at < working.size(); ++at) {
        Body body;
        body.Text(tag::Account, account->id);
        if (at == 0)
            body.UInt8(tag::Begin, 1);
        if (at + 1 == working.size())
            body.UInt8(tag::End, 1);
        WriteOrder(body, *working[at], OpenQty(*working[at]));
        out.push_back(body.Push(kAccOrder));
    }
    out.push_back(MarginPush(account->id, book));
    // Forgets the earlier send times. The two steps below then stamp what they send with the
    // present time, so ResendUnacked does not repeat it until its waiting time has passed.
    ConnectionLost(account->id);
    // The day's trades again from an empty list, so that a terminal that
    // logged in again shows what the positions were made of.
    SendTrades(account->id, 0, true, now, out);
    // The stored frames go out unchanged, with the sequence numbers they were first sent under, so
    // that an acknowledgement still finds its entry. They follow the trades they speak about.
    for (SimPendingUpdate& update : book.updates) {
        update.sentAt = now;
        out.push_back(update.frame);
    }
}

// Sends trades later than a given time, whether acknowledged or not. The limit itself is excluded:
// with after at 1000, a trade at 1000 is skipped and one at 1001 is sent. With reset the terminal
// is first told to empty its list, and an unknown account gets neither.
void SimAccountServer::SendTrades(const std::string& account, int32_t after, bool reset, int64_t now,
                                  Frames& out)
{
    auto found = books_.find(account);
    if (found == books_.end())
        return;
    if (reset)
        out.push_back(Body().Text(tag::Account, account).Push(kTradeReset));
    for (SimTrade& trade : found->second.trades) {
        if (trade.time <= after)
            continue;
        trade.sentAt = now;
        out.push_back(TradePush(account, trade));
    }
}

// Serves both the first load and later changes, which differ in the message id. When the account
// data or the book is not found, the frame carries just the account name.
SimFrame SimAccountServer::InfoPush(const std::string& accountId, uint16_t id) const
{
    const SimAccount* account = data_.FindAccount(accountId);
    const SimBook* book = Book(accountId);
    if (!account || !book)
        return Body().Text(tag::Account, accountId).Push(id);
    return Body()
        .Text(tag::Account, account->id)
        .Text(tag::AccountName, account->name.empty() ? account->id : account->name)
        .Text(tag::BaseCcy, account->currency)
        .Double(tag::CreditGranted, book->creditLimit)
        .Double(tag::MaxMargin, book->maxMargin)
        .Double(tag::MaxLoanLimit, book->maxLoan)
        .Double(tag::TradingLimit, book->tradingLimit)
        .Text(tag::MarginClass, account->marginClass)
        .Text(tag::AeId, account->ae)
        .UInt8(tag::CtrlLevel, ControlLevel(account->id))
        .Push(id);
}

// The id of the request message chooses which limit is set. An unknown account or request id gives
// false and leaves the book and the outgoing frames untouched; otherwise the new value goes out
// with the full account details.
bool SimAccountServer::SetLimit(const std::string& account, uint16_t request, double value, Frames& out)
{
    auto found = books_.find(account);
    if (found == books_.end())
        return false;
    SimBook& book = found->second;
    double* field = request == 3132   ? &book.creditLimit
                    : request == 3133 ? &book.maxMargin
                    : request == 3136 ? &book.maxLoan
                    : request == 3148 ? &book.tradingLimit
                                      : nullptr;
    if (!field)
        return false;
    *field = value;
    out.push_back(InfoPush(account, kAccInfoUpdate));
    return true;
}

// Moves a quantity in or out of the account without a trade. It changes the in-and-out figures and
// leaves the day's buys, sells and cash alone. For side S both quantity and amount are subtracted:
// 3 lots at side S take the quantity from 0 to -3.
void SimAccountServer::MovePosition(const std::string& account, const std::string& product, char side,
                                    int32_t qty, int64_t amount, Frames& out)
{
    SimBook& book = books_[account];
    // Must be asked before the next line, where operator[] creates the position and would make a
    // new one look known.
    const bool known = book.positions.count(product) != 0;
    SimPosition& position = book.positions[product];
    position.decimals = static_cast<uint8_t>(DecimalsOf(product));
    const int sign = side == 'S' ? -1 : 1;
    position.inOutQty += sign * qty;
    position.inOutAmt += sign * amount;
    out.push_back(PositionPush(account, known ? kUpdate : kInsert, product, position, 0, 0, kAccPosUpdate));
    out.push_back(MarginPush(account, book));
}

// Adds what was moved in or out to the day's net trading: -2 moved, 5 bought and 1 sold give 2. An
// unknown account or product counts as flat.
int32_t SimAccountServer::NetPosition(const std::string& account, const std::string& product) const
{
    const SimBook* book = Book(account);
    if (!book)
        return 0;
    const auto found = book->positions.find(product);
    if (found == book->positions.end())
        return 0;
    const SimPosition& p = found->second;
    return p.inOutQty + p.dayLong - p.dayShort;
}

// Stores a new order under fresh numbers. Whatever the caller had in the order number, external
// number, traded quantity, decimals, status and time is overwritten. It sends nothing, so the
// caller has to push the order. The result is the stored order, which later steps change in place.
SimOrder& SimAccountServer::Open(const std::string& account, SimOrder order, uint8_t status, int64_t now)
{
    order.orderNo = nextOrderNo_++;
    order.extOrderNo = nextExtOrderNo_++;
    order.tradedQty = 0;
    order.decimals = static_cast<uint8_t>(DecimalsOf(order.product));
    order.status = status;
    order.timeStamp = static_cast<double>(now);
    return books_[account].orders[order.orderNo] = order;
}

// Places an order from within the program, without the checks of OnOrderRequest and without a
// reply frame. The insert goes out before matching, so the terminal knows the order before it
// hears of fills. True means the order traded in full at once; one left partly open gives false.
bool SimAccountServer::PlaceOrder(const std::string& account, SimOrder order, int64_t now, Frames& out)
{
    SimOrder& kept = Open(account, std::move(order), kWorking, now);
    out.push_back(OrderPush(account, kInsert, kept, 0));
    MatchOrder(account, kept, now, out);
    return kept.status == kTraded;
}

// A send time of 0 makes an entry due at the next ResendUnacked, however short the time since it
// was last sent. The acknowledged marks stay, so confirmed trades are not sent again by that path.
void SimAccountServer::ConnectionLost(const std::string& account)
{
    auto found = books_.find(account);
    if (found == books_.end())
        return;
    for (SimTrade& trade : found->second.trades)
        trade.sentAt = 0;
    for (SimPendingUpdate& update : found->second.updates)
        update.sentAt = 0;
}

// Repeats trades not yet acknowledged and trade updates still stored, once enough time has passed.
// With a waiting time of 5, something sent at 100 is due from 105 on. The new send time restarts
// the wait.
void SimAccountServer::ResendUnacked(const std::string& account, int64_t now, int64_t after, Frames& out)
{
    auto found = books_.find(account);
    if (found == books_.end())
        return;
    auto due = [&](int64_t sentAt) { return sentAt == 0 || now - sentAt >= after; };
    for (SimTrade& trade : found->second.trades) {
        if (trade.acked || !due(trade.sentAt))
            continue;
        trade.sentAt = now;
        out.push_back(TradePush(account, trade));
    }
    for (SimPendingUpdate& update : found->second.updates) {
        if (!due(update.sentAt))
            continue;
        update.sentAt = now;
        out.push_back(update.frame);
    }
}

// Trades and updates share one run of sequence numbers, so the message id says which list to look
// in. An acknowledged trade is only marked, because the trade list is sent again at the next load.
// An acknowledged update has no further use and is erased. Malformed or unknown acknowledgements
// are ignored.
void SimAccountServer::OnTradeAck(const std::string& account, uint16_t id, const TMsgData& body)
{
    int32_t sequence = 0;
    auto found = books_.find(account);
    if (found == books_.end() || !HasWidth(body, tag::TradeSequence, 4) ||
        body.GetInt32(tag::TradeSequence, &sequence) != 0)
        return;
    SimBook& book = found->second;
    if (id == kTrade) {
        for (SimTrade& trade : book.trades)
            if (trade.sequence == sequence)
                trade.acked = true;
    } else if (id == kTradeUpdate) {
        std::erase_if(book.updates, [sequence](const SimPendingUpdate& u) { return u.sequence == sequence; });
    }
}

// Handles one order request from a client or, with byClient false, from a dealer. The checks run
// from general to specific: message shape, account, lock, armed refusal, then the rules of the
// request type. Checks that fail append one reply frame and leave the books as they were. Booked
// trades and new orders are finished within their own branches; the code further down works on an
// order already held.
void SimAccountServer::OnOrderRequest(const std::string& account, const TMsgData& body, int64_t now,
                                      std::string& refusal, Frames& out, bool byClient)
{
    std::string named;
    int8_t typeByte = 0;
    int32_t requestNo = 0;
    SimOrder order;
    if (!HasWidth(body, tag::Account, 16) || !GetText(body, tag::Account, 16, named) ||
        !HasWidth(body, tag::Action, 1) || body.GetInt8(tag::Action, &typeByte) != 0 ||
        !HasWidth(body, tag::AccountRequestNo, 4) || !HasWidth(body, tag::Password, 16) ||
        !ReadOrder(body, order, refusal)) {
        // ReadOrder names the bad field itself, so this general text covers the checks made before
        // it. The refusal text is filled on this path alone; later refusals reach the caller as a
        // reply frame.
        if (refusal.empty())
            refusal = "malformed order request";
        out.push_back(Body()
                          .Int32(tag::ReturnCode, -1001)
                          .Text(tag::ResultText, "Malformed order request")
                          .Frame(kOrder));
        return;
    }
    body.GetInt32(tag::AccountRequestNo, &requestNo);
    const uint8_t type = static_cast<uint8_t>(typeByte);
    auto reject = [&](int32_t code, const std::string& text) {
        // Works on a copy so that a refused add can go out with order number 0, as no order was
        // created. Other refusals keep the number the request named.
        SimOrder answered = order;
        if (type == kAdd || type == kAddInactive)
            answered.orderNo = 0;
        out.push_back(Reply(named, type, answered, requestNo, code, text));
    };
    if (named.empty() || named != account) {
        reject(kSimNoAccount, "Account not accessed");
        return;
    }
    const uint8_t level = ControlLevel(account);
    // Levels 1 to 3 stop clients, while a dealer's request on the same account still passes.
    if (byClient && level >= 1 && level <= 3) {
        reject(kSimAccountLocked, "Account locked");
        return;
    }
    if (rejectCode_ != 0) {
        // Taking the code and text out while resetting them limits the refusal to this one
        // request.
        const int32_t code = std::exchange(rejectCode_, 0);
        reject(code, std::exchange(rejectText_, {}));
        return;
    }
    SimBook& book = books_[account];
    if (type == kAddTrade) {
        // A booked trade: done at once at its own price and quantity, with its
        // trade details (tag 28) kept on the order and the trade.
        if (!data_.products.count(order.product)) {
            reject(kSimUnknownProduct, "Unknown product");
            return;
        }
        if (order.qty <= 0 || order.price <= 0) {
            reject(kSimBadQuantity, "Invalid quantity");
            return;
        }
        SimOrder& kept = Open(account, order, kWorking, now);
        // The insert and the reply are appended while the order is still working with its full
        // quantity open. Fill then appends the removal and the trade.
        Accept(account, type, requestNo, kept, out);
        Fill(account, kept, SimFill{kept.qty, kept.price}, now, out);
        return;
    }
    if (type == kAdd || type == kAddInactive) {
        if (!data_.products.count(order.product)) {
            reject(kSimUnknownProduct, "Unknown product");
            return;
        }
        if (order.qty <= 0) {
            reject(kSimBadQuantity, "Invalid quantity");
            return;
        }
        // Has to follow the product check above, because at() throws for a product that is not in
        // the data.
        if (const auto refusal = RefuseNewOrder(order, data_.products.at(order.product))) {
            reject(refusal->code, refusal->text);
            return;
        }
        // An order in a manual product does not meet the market; it waits for a dealer with status
        // 11. This holds for the inactive kind of add as well.
        if (IsManualProduct(order.product)) {
            Accept(account, type, requestNo, Open(account, order, kAddWait, now), out);
            return;
        }
        SimOrder& kept = Open(account, order, type == kAddInactive ? kInactive : kWorking, now);
        Accept(account, type, requestNo, kept, out);
        // An order added as inactive takes neither branch and stays as it is until it is
        // activated. Fill-or-kill goes its own way because it has to know that the whole quantity
        // is available before the first fill, whereas MatchOrder takes whatever it finds.
        if (kept.status == kWorking && kept.validType == kSimFillOrKill && !SimWaitsForStop(kept)) {
            FillOrKill(account, kept, now, out);
        } else if (kept.status == kWorking) {
            MatchOrder(account, kept, now, out);
            KillRest(account, kept, out);
        }
        return;
    }
    if (type == kChangeTrade || type == kDeleteTrade) {
        // A dealer changes a done trade's reference and details (tags 27 and
        // 28) or deletes it, by its trade number.
        int64_t tradeNo = 0;
        if (byClient) {
            reject(kSimUnsupportedRequest, "Request type not supported");
            return;
        }
        // The trade number alone picks the trade; the order number in the request plays no part.
        // The condition does the work as well as the test, so the trade update is already in the
        // list when the reply is appended.
        if (body.GetInt64(tag::TradeNo, &tradeNo) != 0 ||
            !(type == kChangeTrade ? ChangeTrade(account, tradeNo, order.ref2, out, &order.ref)
                                   : DeleteTrade(account, tradeNo, out))) {
            reject(kSimUnknownOrder, "Trade not found");
            return;
        }
        out.push_back(Reply(account, type, order, requestNo, 0, "OK"));
        return;
    }
    // Finished orders stay in the book, so finding the number is not enough and the status has to
    // be looked at too.
    auto held = book.orders.find(order.orderNo);
    if (held == book.orders.end() || held->second.status == kDeleted || held->second.status == kTraded ||
        held->second.status == kPartTradedDeleted) {
        reject(kSimUnknownOrder, "Order not found or no longer open");
        return;
    }
    SimOrder& kept = held->second;
    // From here on every request for an order in a manual product, from client or dealer, belongs
    // to DealByHand, including the manual trade that is handled below for other products.
    if (IsManualProduct(kept.product)) {
        DealByHand(account, type, requestNo, order, kept, byClient, now, out);
        return;
    }
    if (type == kManualTrade) {
        // A dealer reports a fill of the order at a price and quantity of his own.
        if (byClient) {
            reject(kSimUnsupportedRequest, "Request type not supported");
            return;
        }
        // The limit is what is still open: of an order for 10 with 4 traded, at most 6 can be
        // reported.
        if (order.qty <= 0 || order.qty > kept.qty - kept.tradedQty || order.price <= 0) {
            reject(kSimBadQuantity, "Invalid quantity");
            return;
        }
        Fill(account, kept, SimFill{order.qty, order.price}, now, out);
        // Built after Fill, so it shows the new traded quantity. Fill has already pushed the order
        // change, which is why Accept is not used here.
        out.push_back(Reply(account, type, kept, requestNo, 0, "OK"));
        return;
    }
    switch (type) {
    case kChange:
        // The request carries the new open quantity.
        if (order.qty <= 0) {
            reject(kSimBadQuantity, "Invalid quantity");
            return;
        }
        kept.price = order.price;
        // The stored quantity is the total, so what has traded is added back: with 4 traded and a
        // request for 5 open, the order becomes one for 9.
        kept.qty = order.qty + kept.tradedQty;
        kept.validType = order.validType;
        kept.specTime = order.specTime;
        // The request carries the whole changed order: its trigger, its
        // condition values and its scheduled time change with it.
        kept.stopPrice = order.stopPrice;
        kept.stopType = order.stopType;
        kept.schedTime = order.schedTime;
        std::copy(std::begin(order.condValues), std::end(order.condValues), std::begin(kept.condValues));
        break;
    case kDelete:
        kept.status = kept.tradedQty > 0 ? kPartTradedDeleted : kDeleted;
        break;
    case kActivate:
        // Inactivating overwrites the status and with it the fact that part had traded, so the
        // status is worked out again from the traded quantity.
        kept.status = kept.tradedQty > 0 ? kPartTraded : kWorking;
        break;
    case kInactivate:
        kept.status = kInactive;
        break;
    default:
        reject(kSimUnsupportedRequest, "Request type not supported");
        return;
    }
    // The change is confirmed before matching, so fills follow it in the list. A new price or a
    // renewed activation may trade at once; for a deleted or inactive order MatchOrder returns
    // without doing anything.
    Accept(account, type, requestNo, kept, out);
    MatchOrder(account, kept, now, out);
}

bool SimAccountServer::IsManualProduct(const std::string& product) const
{
    const auto found = data_.products.find(product);
    return found != data_.products.end() && found->second.manual;
}

// Steps an order through its life with a dealer. An add waits at 11, may be locked at 14 and
// becomes 17 when done. A client's change or delete moves it from 17 to 12 or 13, and the dealer's
// answer brings it back to 17 or ends it. Locking is optional, since done and fail also accept an
// order that is merely waiting.
void SimAccountServer::DealByHand(const std::string& account, uint8_t type, int32_t requestNo,
                                  const SimOrder& request, SimOrder& kept, bool byClient, int64_t now,
                                  Frames& out)
{
    auto reject = [&](int32_t code, const char* text) {
        out.push_back(Reply(account, type, kept, requestNo, code, text));
    };
    const uint8_t status = kept.status;
    const bool waiting = status >= kAddWait && status <= kDeleteWait;
    const bool locked = status >= kAddWait + kLockOffset && status <= kDeleteWait + kLockOffset;
    // What the order waits for: 11 an add, 12 a change, 13 a delete.
    const uint8_t asked = locked ? static_cast<uint8_t>(status - kLockOffset) : status;
    if (byClient) {
        // The client changes or deletes a working order; the dealer does it.
        if (status != kManualWorking || (type != kChange && type != kDelete)) {
            reject(kSimUnsupportedRequest, "Order is being dealt by hand");
            return;
        }
        // The wanted change is set aside and the order keeps its old price and quantity until the
        // dealer is done. The frames from Accept below therefore still show the old values.
        if (type == kChange)
            manualChanges_[{account, kept.orderNo}] = request;
        kept.status = type == kChange ? kChangeWait : kDeleteWait;
        Accept(account, type, requestNo, kept, out);
        return;
    }
    // Unlike the armed refusal in OnOrderRequest, this one is not cleared here and meets each
    // dealer request as long as its code is not 0.
    if (dealerRefusal_.code != 0) {
        reject(dealerRefusal_.code, dealerRefusal_.text.c_str());
        return;
    }
    switch (type) {
    case kDealLock:
        // An order that is already locked is refused too, so a second lock cannot push the status
        // past the locked range.
        if (!waiting) {
            reject(kSimUnsupportedRequest, "Order is not waiting for a dealer");
            return;
        }
        kept.status = static_cast<uint8_t>(status + kLockOffset);
        break;
    case kDealDone:
        if (!waiting && !locked) {
            reject(kSimUnsupportedRequest, "Order is not waiting for a dealer");
            return;
        }
        if (asked == kAddWait) {
            kept.extOrderNo = request.extOrderNo;
            kept.ref2 = request.ref2;
            kept.status = kManualWorking;
        } else if (asked == kChangeWait) {
            if (const auto change = manualChanges_.find({account, kept.orderNo});
                change != manualChanges_.end()) {
                // Price and quantity are the parts of the change that are applied. The requested
                // quantity is the open one, so 5 wanted with 4 traded gives a total of 9.
                kept.price = change->second.price;
                kept.qty = change->second.qty + kept.tradedQty;
                manualChanges_.erase(change);
            }
            kept.status = kManualWorking;
        } else {
            kept.status = kept.tradedQty > 0 ? kPartTradedDeleted : kDeleted;
        }
        break;
    case kDealFail:
        if (!waiting && !locked) {
            reject(kSimUnsupportedRequest, "Order is not waiting for a dealer");
            return;
        }
        // A parked change must go, or it would outlive the request it belongs to; erasing a key
        // that is not there does nothing. A failed add ends the order, while a failed change or
        // delete returns it to 17 with its old values.
        manualChanges_.erase({account, kept.orderNo});
        kept.status = asked == kAddWait ? kDeleted : kManualWorking;
        break;
    case kManualTrade:
        // A fill needs the order to be at 17, so nothing trades while an add, change or delete
        // waits for its answer.
        if (status != kManualWorking || request.qty <= 0 || request.qty > kept.qty - kept.tradedQty ||
            request.price <= 0) {
            reject(kSimBadQuantity, "Invalid quantity");
            return;
        }
        Fill(account, kept, SimFill{request.qty, request.price}, now, out);
        // Fill has set the status to part traded, which MatchOrder would treat as live and match
        // against the market. Going back to 17 prevents that, and the extra push corrects the
        // status the terminal has just received.
        if (kept.status == kPartTraded) {
            kept.status = kManualWorking; // the rest stays with the dealer
            out.push_back(OrderPush(account, kUpdate, kept, 0));
        }
        out.push_back(Reply(account, type, kept, requestNo, 0, "OK"));
        return;
    default:
        reject(kSimUnsupportedRequest, "Request type not supported");
        return;
    }
    // Reached by a lock, a done or a fail that went through. The dealer gets the usual order push
    // and reply, followed by a further short reply under its own message id.
    kept.timeStamp = static_cast<double>(now);
    Accept(account, type, requestNo, kept, out);
    out.push_back(Body()
                      .Text(tag::Account, account)
                      .Int32(tag::OrderNo, kept.orderNo)
                      .Int32(tag::ReturnCode, 0)
                      .Text(tag::ResultText, "Done")
                      .Frame(kDealReply));
}

// Collects copies of the waiting, locked and working hand-dealt orders across the books, paired
// with their account. Later changes to an order do not show in the result.
std::vector<std::pair<std::string, SimOrder>> SimAccountServer::ManualOrders() const
{
    std::vector<std::pair<std::string, SimOrder>> dealt;
    for (const auto& [account, book] : books_)
        for (const auto& [number, order] : book.orders)
            if (IsDealtByHand(order))
                dealt.emplace_back(account, order);
    return dealt;
}

// An account without an entry has level 0, which OnOrderRequest does not treat as locked.
uint8_t SimAccountServer::ControlLevel(const std::string& account) const
{
    const auto level = controlLevels_.find(account);
    return level == controlLevels_.end() ? 0 : level->second;
}

// Asks first what the market could give, adds it up, and takes it only if it covers the whole open
// quantity. Without a quote the sum is 0 and the order is killed.
void SimAccountServer::FillOrKill(const std::string& account, SimOrder& order, int64_t now, Frames& out)
{
    const SimQuote* book = market_.Quote(order.product);
    std::vector<SimFill> fills;
    if (book) {
        // Whole or not at all: a market order may take every level it needs.
        const bool atMarket = order.orderType == kSimMarketOrder ||
                              (order.orderType == kSimAuctionOrder && order.price == kSimAuctionPrice);
        // At market the limit is set so wide that price rules nothing out: a buy gets one below
        // the auction marker and a sell gets 1. The order is then matched as a limit order, which
        // may go through several levels.
        const int32_t limit = !atMarket ? order.price : order.side == 'B' ? kSimAuctionPrice - 1 : 1;
        fills =
            SimMatch(*book, order.side, atMarket ? kSimLimitOrder : order.orderType, limit, OpenQty(order));
    }
    int32_t filled = 0;
    for (const SimFill& fill : fills)
        filled += fill.qty;
    // Nothing has been taken yet at this point, so an order for 10 that finds only 7 leaves both
    // the market and the book unchanged.
    if (filled >= OpenQty(order)) {
        for (const SimFill& fill : fills) {
            market_.Fill(order.product, order.side, fill.price, fill.qty);
            Fill(account, order, fill, now, out);
        }
    }
    // Does nothing after a full fill, because the status is then traded. Otherwise it deletes the
    // order and tells the terminal.
    KillRest(account, order, out);
}

// Ends what matching left of a fill-and-kill or fill-or-kill order. It may be called for any
// order, since other validities return at once. With 4 of 10 traded the status becomes 28 and the
// open quantity goes out as 0.
void SimAccountServer::KillRest(const std::string& account, SimOrder& order, Frames& out)
{
    const bool killed = order.validType == kSimFillAndKill || order.validType == kSimFillOrKill;
    if (!killed || (order.status != kWorking && order.status != kPartTraded))
        return;
    order.status = order.status == kPartTraded ? kPartTradedDeleted : kDeleted;
    out.push_back(OrderPush(account, kRemove, order, 0));
}

// Confirms a request with two frames, the order push and the reply, and replyOrder_ decides which
// goes first. Both are built from the same state before either is appended. A request that
// finished the order is pushed as a removal, whatever its type apart from the adds.
void SimAccountServer::Accept(const std::string& account, uint8_t type, int32_t requestNo, SimOrder& order,
                              Frames& out)
{
    const uint8_t action = type == kAdd || type == kAddInactive || type == kAddTrade ? kInsert
                           : Finished(order)                                         ? kRemove
                                                                                     : kUpdate;
    SimFrame push = OrderPush(account, action, order, requestNo);
    SimFrame reply = Reply(account, type, order, requestNo, 0, "OK");
    if (replyOrder_ == SimReplyOrder::ReplyFirst)
        std::swap(push, reply);
    out.push_back(std::move(push));
    out.push_back(std::move(reply));
}

// Tries one order against the market and returns true if it expired, triggered or traded.
// MatchProduct repeats its passes on that answer, so a step that changes the order has to be
// reported.
bool SimAccountServer::MatchOrder(const std::string& account, SimOrder& order, int64_t now, Frames& out)
{
    if (!Live(order) || HeldByCondition(order))
        return false;
    // The order lives until a full day after specTime: with 1000000 it still works at 1086399 and
    // is over at 1086400. A specTime of 0 sets no end here. The sum is made in 64 bits because
    // kSimDaySeconds is.
    if (order.validType == kSimValidToDate && order.specTime > 0 && now >= order.specTime + kSimDaySeconds) {
        // Its last day is over.
        order.status = order.tradedQty > 0 ? kPartTradedDeleted : kDeleted;
        out.push_back(OrderPush(account, kRemove, order, 0));
        return true;
    }
    if (order.orderType == kSimAuctionOrder && market_.InAuction(order.product))
        return false; // it meets the market when the auction ends
    bool changed = false;
    if (SimWaitsForStop(order)) {
        if (!SimStopTriggered(static_cast<char>(order.stopType), order.side, order.stopPrice,
                              market_.LastPrice(order.product)))
            return false;
        // Triggered: from now on a plain limit (or market) order.
        order.condType = 0;
        order.stopType = 0;
        order.stopPrice = 0;
        // The trigger is pushed even if nothing trades afterwards, and changed is set so that a
        // missing quote below still reports it.
        out.push_back(OrderPush(account, kUpdate, order, 0));
        changed = true;
    }
    const SimQuote* book = market_.Quote(order.product);
    if (!book)
        return changed;
    // The fills are worked out once for the whole open quantity and then applied one by one. Each
    // is taken from the market as well as from the order, so that the next order does not meet the
    // same quantity again.
    for (const SimFill& fill : SimMatch(*book, order.side, order.orderType, order.price, OpenQty(order))) {
        market_.Fill(order.product, order.side, fill.price, fill.qty);
        Fill(account, order, fill, now, out);
        changed = true;
    }
    return changed;
}

void SimAccountServer::MatchProduct(const std::string& product, int64_t now,
                                    std::map<std::string, Frames>& out)
{
    // A fill prints a trade, which may trigger another stop: match again
    // until nothing moves (each pass fills or triggers at least one order).
    for (bool changed = true; changed;) {
        changed = false;
        // Goes through the orders of one product in all books. The frames are sorted by account,
        // and an account holding any order in the product gets an entry in out even when that
        // entry stays empty.
        for (auto& [account, book] : books_)
            for (auto& [number, order] : book.orders)
                if (order.product == product && MatchOrder(account, order, now, out[account]))
                    changed = true;
    }
}

// Fills an order by hand at its own price, without asking the market. The quantity is cut to what
// is open, so 10 asked with 6 open fills 6. Hand-dealt, inactive and finished orders are refused,
// as is a quantity of 0 or less.
bool SimAccountServer::FillPart(const std::string& account, int32_t orderNo, int32_t qty, int64_t now,
                                Frames& out)
{
    auto book = books_.find(account);
    if (book == books_.end() || qty <= 0)
        return false;
    auto held = book->second.orders.find(orderNo);
    if (held == book->second.orders.end())
        return false;
    SimOrder& order = held->second;
    const int32_t open = order.qty - order.tradedQty;
    if ((order.status != kWorking && order.status != kPartTraded) || open <= 0)
        return false;
    Fill(account, order, SimFill{std::min(qty, open), order.price}, now, out);
    return true;
}

// The one place where a trade comes into being. It appends the order change, the trade, the
// position, the balance and the margin, in that order. The caller must make sure the quantity is
// not above what is open, as it is not checked here. A trade number other than 0 is kept, which
// lets a moved trade carry its number to the other account.
void SimAccountServer::Fill(const std::string& account, SimOrder& order, const SimFill& fill, int64_t now,
                            Frames& out, int64_t tradeNo)
{
    SimBook& book = books_[account];
    order.tradedQty += fill.qty;
    order.status = order.tradedQty >= order.qty ? kTraded : kPartTraded;
    order.timeStamp = static_cast<double>(now);
    out.push_back(OrderPush(account, order.status == kTraded ? kRemove : kUpdate, order, 0));

    SimTrade trade;
    trade.sequence = book.nextSequence++;
    trade.tradeNo = tradeNo != 0 ? tradeNo : nextTradeNo_++;
    trade.time = static_cast<int32_t>(now);
    // The trade holds its own copy of the order, taken after the update and then given the
    // quantity and price of this fill. When an order for 10 fills 4 and then 6, the second trade
    // has quantity 6 and traded quantity 10.
    trade.order = order;
    trade.order.qty = fill.qty;
    trade.order.price = fill.price;
    trade.order.status = kTraded;
    trade.sentAt = now;
    book.trades.push_back(trade);
    out.push_back(TradePush(account, trade));
    if (listener_)
        listener_->TradeDone(account, trade);
    Book(account, trade.order, 1, out);
}

// Posts a trade with sign 1 and takes it out again with -1. Taking out a buy lowers the day's
// bought figures instead of raising the sold ones, so they end as if the trade had not happened.
void SimAccountServer::Book(const std::string& account, const SimOrder& trade, int sign, Frames& out)
{
    SimBook& book = books_[account];
    const bool known = book.positions.count(trade.product) != 0;
    SimPosition& position = book.positions[trade.product];
    position.decimals = trade.decimals;
    const int32_t qty = sign * trade.qty;
    // Widened before multiplying, because quantity times price can go beyond 32 bits.
    const int64_t amount = static_cast<int64_t>(qty) * trade.price;
    if (trade.side == 'B') {
        position.dayLong += qty;
        position.dayLongAmt += amount;
    } else {
        position.dayShort += qty;
        position.dayShortAmt += amount;
    }
    out.push_back(
        PositionPush(account, known ? kUpdate : kInsert, trade.product, position, 0, 0, kAccPosUpdate));

    const SimAccount* info = data_.FindAccount(account);
    const std::string currency = info ? info->currency : "HKD";
    double& cash = book.cash[currency];
    // A buy lowers cash and a sell raises it. Buying 2 at 12345 with 2 decimals gives an amount of
    // 24690 and takes 246.90 from cash; with sign -1 the amount is negative and the same sum comes
    // back.
    cash += (trade.side == 'B' ? -1.0 : 1.0) * static_cast<double>(amount) / Scale(trade.decimals);
    out.push_back(BalancePush(account, kUpdate, currency, cash, 0, 0, kAccBalUpdate));
    out.push_back(MarginPush(account, book));
}

// Books a finished trade as a new order that is filled at once in full. The number returned is
// that of the last trade in the book, which is the one Fill has just added.
int64_t SimAccountServer::AddTrade(const std::string& account, SimOrder order, int64_t now, Frames& out,
                                   int64_t tradeNo)
{
    SimOrder& kept = Open(account, std::move(order), kWorking, now);
    out.push_back(OrderPush(account, kInsert, kept, 0));
    Fill(account, kept, SimFill{kept.qty, kept.price}, now, out, tradeNo);
    return books_[account].trades.back().tradeNo;
}

// Skips deleted trades, reported or not, so a trade cannot be deleted twice. It also matters after
// a move: if a trade goes to another account and back, the book holds two entries with one number,
// and only the later one is live. The pointer leads into the book's trade list, so use it before a
// trade is added there.
SimTrade* SimAccountServer::FindLiveTrade(const std::string& account, int64_t tradeNo)
{
    auto book = books_.find(account);
    if (book == books_.end())
        return nullptr;
    for (SimTrade& trade : book->second.trades)
        if (trade.tradeNo == tradeNo && trade.order.status != kDeleted &&
            trade.order.status != kReportedDeleted)
            return &trade;
    return nullptr;
}

const SimTrade* SimAccountServer::LiveTrade(const std::string& account, int64_t tradeNo) const
{
    // The search itself changes nothing, and the result is handed out as const again, so the cast
    // only saves writing the search twice.
    return const_cast<SimAccountServer*>(this)->FindLiveTrade(account, tradeNo);
}

// Changes the texts on the trade's own copy; the order in the book keeps its own. A null reference
// leaves that field as it was, while the attributes are replaced in any case.
bool SimAccountServer::ChangeTrade(const std::string& account, int64_t tradeNo, const std::string& attributes,
                                   Frames& out, const std::string* reference)
{
    SimTrade* trade = FindLiveTrade(account, tradeNo);
    if (!trade)
        return false;
    trade->order.ref2 = attributes;
    if (reference)
        trade->order.ref = *reference;
    out.push_back(TradeUpdatePush(account, *trade, ""));
    return true;
}

// Takes a trade out of order, position and cash, but keeps it in the list as deleted. A target
// names the account the trade moves to and is passed on in the update; it is empty for a plain
// delete.
void SimAccountServer::UndoTrade(const std::string& account, SimTrade& trade, const std::string& target,
                                 Frames& out)
{
    trade.order.status = kDeleted;
    SimBook& book = books_[account];
    auto order = book.orders.find(trade.order.orderNo);
    if (order != book.orders.end()) {
        SimOrder& held = order->second;
        // An order for 10 filled by trades of 4 and 6 has 6 left when the first is undone and
        // becomes part traded and deleted. Undoing the second as well brings it to 0 and to
        // deleted.
        held.tradedQty = std::max(held.tradedQty - trade.order.qty, 0);
        // The order is not open again: what was filled is gone with the trade.
        held.status = held.tradedQty == 0 ? kDeleted : kPartTradedDeleted;
        out.push_back(OrderPush(account, kRemove, held, 0));
    }
    Book(account, trade.order, -1, out);
    out.push_back(TradeUpdatePush(account, trade, target));
}

bool SimAccountServer::DeleteTrade(const std::string& account, int64_t tradeNo, Frames& out)
{
    SimTrade* trade = FindLiveTrade(account, tradeNo);
    if (!trade)
        return false;
    UndoTrade(account, *trade, "", out);
    return true;
}

// Deletes the trade in one account and books it in the other under the same trade number but with
// a new order number. Each account has its own list of frames. Moving a trade to the account it is
// already in is refused.
bool SimAccountServer::MoveTrade(const std::string& account, int64_t tradeNo, const std::string& target,
                                 int64_t now, Frames& out, Frames& targetOut)
{
    SimTrade* trade = FindLiveTrade(account, tradeNo);
    if (!trade || target == account)
        return false;
    // Copied before the undo, which marks the original as deleted. The copy has the quantity and
    // price of the trade, so the new order fills whole.
    SimOrder moved = trade->order;
    UndoTrade(account, *trade, target, out);
    AddTrade(target, moved, now, targetOut, tradeNo);
    return true;
}

std::string SimAccountServer::MarkTrade(int64_t tradeNo, char side, const std::string& product,
                                        uint8_t status, Frames& out, SimFrame& report)
{
    // Says from which status the new one may be reached. Traded (9) and reported (20) lead to each
    // other, and so do deleted (10) and reported deleted (21). A trade deleted after being
    // reported stands at 10 and has to be reported once more. A status of 0 counts as traded.
    const auto allowed = [status](uint8_t from) {
        switch (status) {
        case kReported:
            return from == 0 || from == kTraded;
        case kReportedDeleted:
            return from == kDeleted;
        case kTraded:
            return from == kReported;
        case kDeleted:
            return from == kReportedDeleted;
        default:
            return false;
        }
    };
    // The caller gives no account, so the books are searched. A moved trade exists in two books
    // under one number, and the status test helps to tell the deleted entry from the live one. The
    // first match ends the search; without one the result is empty and report is left alone.
    for (auto& [account, book] : books_)
        for (SimTrade& trade : book.trades) {
            if (trade.tradeNo != tradeNo || trade.order.side != side || trade.order.product != product ||
                !allowed(trade.order.status))
                continue;
            trade.order.status = status;
            out.push_back(TradeUpdatePush(account, trade, ""));
            // The report carries the trade's own sequence number, whereas the update pushed just
            // before has drawn a new one.
            report = SimTradeFrame(kTradeReport, account, trade, trade.sequence);
            return account;
        }
    return {};
}

// True while any trade, live or deleted, has not been marked as reported. A deleted trade counts
// until its deletion has been reported as well.
bool SimAccountServer::AwaitsConfirmation(const std::string& account) const
{
    const auto book = books_.find(account);
    return book != books_.end() &&
           std::any_of(book->second.trades.begin(), book->second.trades.end(), [](const SimTrade& trade) {
               return trade.order.status != kReported && trade.order.status != kReportedDeleted;
           });
}

// Answers a request with the order as it stands when the frame is built, so callers change the
// order first. With 4 of 10 traded the totals read 10, 6 and 4; once the order is finished the
// remaining quantity is 0.
SimFrame SimAccountServer::Reply(const std::string& account, uint8_t type, const SimOrder& order,
                                 int32_t requestNo, int32_t code, const std::string& text) const
{
    Body body;
    body.Text(tag::Account, account).UInt8(tag::Action, type);
    WriteOrder(body, order, OpenQty(order));
    return body.Int32(tag::AccountRequestNo, requestNo)
        .Int32(tag::ReturnCode, code)
        .Text(tag::ResultText, text)
        .Int32(tag::TotalQty, order.qty)
        .Int32(tag::RemainQty, OpenQty(order))
        .Int32(tag::TradedTotal, order.tradedQty)
        .Frame(kOrder);
}

SimFrame SimAccountServer::OrderPush(const std::string& account, uint8_t action, const SimOrder& order,
                                     int32_t requestNo) const
{
    // Building the frame also tells the listener, so build it once per change and do not discard
    // it.
    if (listener_)
        listener_->OrderChanged(account, action, order);
    Body body;
    body.UInt8(tag::Action, action).Text(tag::Account, account);
    WriteOrder(body, order, OpenQty(order));
    return body.Int32(tag::AccountRequestNo, requestNo).Push(kOrderUpdate);
}

// Builds both the trade push and the trade report, which differ in the message id. The quantity is
// passed on directly: OpenQty would give 0 for a traded or deleted copy.
SimFrame SimTradeFrame(uint16_t id, const std::string& account, const SimTrade& trade, int32_t sequence)
{
    Body body;
    body.Int32(tag::TradeSequence, sequence).Int32(tag::Time, trade.time).Text(tag::Account, account);
    WriteOrder(body, trade.order, trade.order.qty);
    return body.Int64(tag::TradeNo, trade.tradeNo)
        .Text(tag::TradeText, "SIM")
        .Int32(tag::Value94, 0)
        .Push(id);
}

SimFrame SimAccountServer::TradePush(const std::string& account, const SimTrade& trade) const
{
    return SimTradeFrame(kTrade, account, trade, trade.sequence);
}

// Draws the next sequence number, stores the frame in the book and returns it for sending. The
// stored copy is what ResendUnacked repeats until OnTradeAck erases it, so each call leaves an
// entry that waits for an answer.
SimFrame SimAccountServer::TradeUpdatePush(const std::string& account, const SimTrade& trade,
                                           const std::string& target)
{
    SimBook& book = books_[account];
    const int32_t sequence = book.nextSequence++;
    Body body;
    body.Int32(tag::TradeSequence, sequence).Text(tag::Account, account);
    if (!target.empty())
        body.Text(tag::SecondAccount, target);
    WriteOrder(body, trade.order, trade.order.qty);
    const SimFrame frame = body.Int32(tag::Value551, trade.order.price)
                               .Int64(tag::TradeNo, trade.tradeNo)
                               .Text(tag::TradeText, "SIM")
                               .Push(kTradeUpdate);
    // Stamped with the clock because the callers do not hand in a time. The frame counts as sent
    // now, and its first repeat waits the full time.
    book.updates.push_back({sequence, frame, qm::NowSeconds()});
    return frame;
}

// Sends the in-and-out quantity as a side and a positive number, so -3 becomes side S and 3. The
// amount loses its sign as well and relies on the side that was chosen from the quantity.
SimFrame SimAccountServer::PositionPush(const std::string& account, uint8_t action,
                                        const std::string& product, const SimPosition& p, uint8_t begin,
                                        uint8_t end, uint16_t id) const
{
    Body body;
    ListHead(body, action, account, begin, end);
    return body.Text(tag::ProdCode, product)
        .UInt8(tag::InOutSide, p.inOutQty < 0 ? 'S' : 'B')
        .Int32(tag::Qty, p.inOutQty < 0 ? -p.inOutQty : p.inOutQty)
        .Int64(tag::InOutAmount, p.inOutAmt < 0 ? -p.inOutAmt : p.inOutAmt)
        .Int32(tag::DayLong, p.dayLong)
        .Int64(tag::DayLongAmt, p.dayLongAmt)
        .Int32(tag::DayShort, p.dayShort)
        .Int64(tag::DayShortAmt, p.dayShortAmt)
        .Int32(tag::PrevQty, 0)
        .Int64(tag::PrevAmt, 0)
        .UInt8(tag::Decimals, p.decimals)
        .Push(id);
}

// Adds to the balance of one currency, or takes from it when delta is negative, and opens the
// currency at 0 if the account did not have it. That has to be looked up before operator[] creates
// the entry.
void SimAccountServer::ChangeCash(const std::string& account, const std::string& currency, double delta,
                                  Frames& out)
{
    SimBook& book = books_[account];
    const bool known = book.cash.count(currency) != 0;
    double& cash = book.cash[currency];
    cash += delta;
    out.push_back(BalancePush(account, known ? kUpdate : kInsert, currency, cash, 0, 0, kAccBalUpdate));
    out.push_back(MarginPush(account, book));
}

// Puts the whole balance into one figure and sends the others as 0, so a change during the day
// appears as a different opening balance.
SimFrame SimAccountServer::BalancePush(const std::string& account, uint8_t action,
                                       const std::string& currency, double cash, uint8_t begin, uint8_t end,
                                       uint16_t id) const
{
    Body body;
    ListHead(body, action, account, begin, end);
    return body.Text(tag::Currency, currency)
        .Double(tag::CashBf, cash)
        .Double(tag::TodayInOut, 0)
        .Double(tag::Unsettled, 0)
        .Double(tag::Unpresented, 0)
        .Double(tag::WithdrawalReq, 0)
        .Push(id);
}

// Worked out from the positions at each call, with nothing stored, so it must be built after the
// position has changed. The initial margin also serves as the projected overnight figure.
SimFrame SimAccountServer::MarginPush(const std::string& account, const SimBook& book) const
{
    const double initial = SimInitialMargin(book);
    return Body()
        .Text(tag::Account, account)
        .UInt8(tag::TradingPeriod, 0)
        .Double(tag::ProjOvnMargin, initial)
        .Double(tag::CurIM, initial)
        .Double(tag::CurMM, SimMaintenanceMargin(initial))
        .Double(tag::TransAmount, 0)
        .Double(tag::Figure622, 0)
        .Double(tag::Figure623, 0)
        .Double(tag::MarginableValue, 0)
        .Double(tag::Fee, 0)
        .Push(kAccMargin);
}

} // namespace qm::sim
