/*
 * Keeps one synthetic order book per product and changes it through a random walk, a price set by
 * the caller, or a fill. Walk and SetLast both redraw the book first and then print the trade, and
 * the price at the front of the trade list is where the next step starts. Advance turns elapsed
 * time into steps and hands them in turn to the products that are watched and not held.
 * AddProducts or AddProduct has to come first, since the other calls leave an unknown code alone.
 */
#include "sim/Simmarket.h"

#include <algorithm>

#include "core/Clock.h"

namespace qm::sim {

namespace {

constexpr int32_t kSessionOpen = 5;
constexpr int32_t kOpeningLotsPerLevel = 10;
// The exchange keeps Hong Kong time, eight hours ahead of UTC all year,
// whatever zone the broker's host runs in.
constexpr int64_t kExchangeUtcOffsetSeconds = 8 * 3600;

int32_t NowHhmm()
{
    // The offset goes in before the modulo so that the day rolls over at Hong Kong midnight: 20:15
    // UTC is 72900 s, plus 28800 makes 101700, which leaves 15300 and so 415.
    const int64_t secondsOfDay = (qm::NowSeconds() + kExchangeUtcOffsetSeconds) % 86400;
    return static_cast<int32_t>(secondsOfDay / 3600 * 100 + secondsOfDay % 3600 / 60);
}

} // namespace

void SimMarket::AddProducts(const SimData& data)
{
    for (const auto& [code, described] : data.products)
        AddProduct(described);
}

void SimMarket::AddProduct(const SimProduct& described)
{
    // A code already present keeps its book, trades and watchers, so adding the same data twice
    // changes nothing.
    if (products_.count(described.code))
        return;
    Product& product = products_[described.code];
    product.tick = std::max(described.tick, 1);
    product.lot = std::max(described.lot, 1);
    SimQuote& quote = product.quote;
    quote.code = described.code;
    // With a tick of 5 and a given price of 120 the book opens at 500, which leaves the tenth bid
    // at 450, well above zero.
    const int32_t last = std::max(described.lastPrice, product.tick * 100);
    quote.open = quote.high = quote.low = quote.prevClose = last;
    quote.session = kSessionOpen;
    // This entry bypasses PrintTrade: LastPrice has a value from the start while TradeCount stays
    // 0.
    quote.trades.push_back({last, 0, NowHhmm()});
    DrawBook(product, last, true);
}

const SimQuote* SimMarket::Quote(const std::string& code) const
{
    // Indexing with [] would add an empty product for an unknown code. The returned pointer shows
    // later changes too, as map entries do not move.
    const auto found = products_.find(code);
    return found == products_.end() ? nullptr : &found->second.quote;
}

uint64_t SimMarket::Revision(const std::string& code) const
{
    const auto found = products_.find(code);
    return found == products_.end() ? 0 : found->second.revision;
}

int64_t SimMarket::TradeCount(const std::string& code) const
{
    const auto found = products_.find(code);
    return found == products_.end() ? 0 : found->second.trades;
}

int32_t SimMarket::LastPrice(const std::string& code) const
{
    const SimQuote* quote = Quote(code);
    return quote && !quote->trades.empty() ? quote->trades.front().price : 0;
}

void SimMarket::DrawBook(Product& product, int32_t last, bool opening)
{
    std::uniform_int_distribution<int32_t> lots(1, 500);
    std::uniform_int_distribution<int32_t> orders(1, 9);
    SimQuote& quote = product.quote;
    quote.bids.assign(kSimBookLevels, {});
    quote.asks.assign(kSimBookLevels, {});
    for (int i = 0; i < kSimBookLevels; ++i) {
        // The opening book draws no random numbers, so it is the same for every seed.
        const int32_t bidLots = opening ? kOpeningLotsPerLevel * (i + 1) : lots(random_);
        const int32_t askLots = opening ? kOpeningLotsPerLevel * (i + 1) : lots(random_);
        quote.bids[i] = {last - product.tick * (i + 1), bidLots * product.lot, opening ? 1 : orders(random_)};
        quote.asks[i] = {last + product.tick * (i + 1), askLots * product.lot, opening ? 1 : orders(random_)};
    }
    // A last price near zero leaves fewer bids.
    std::erase_if(quote.bids, [](const SimLevel& level) { return level.price <= 0; });
    ++product.revision;
}

void SimMarket::PrintTrade(Product& product, int32_t price, int32_t qty)
{
    SimQuote& quote = product.quote;
    quote.trades.insert(quote.trades.begin(), {price, qty, NowHhmm()});
    // Only the five newest trades are kept; product.trades goes on counting past them.
    if (quote.trades.size() > 5)
        quote.trades.pop_back();
    quote.volume += qty;
    // Widened before multiplying: 200000 at 20000 is already more than 32 bits hold.
    quote.turnover += int64_t{qty} * price;
    quote.high = std::max(quote.high, price);
    quote.low = std::min(quote.low, price);
    ++product.trades;
    ++product.revision;
}

void SimMarket::Walk(const std::string& code)
{
    const auto found = products_.find(code);
    if (found == products_.end() || found->second.held)
        return;
    Product& product = found->second;
    const int32_t tick = product.tick;
    // Eleven ticks leave the tenth bid at one tick, so a walked book has all its bids.
    const int32_t floor = tick * (kSimBookLevels + 1);
    // The remainder is 0, 1 or 2, so the price moves by minus one, zero or plus one tick.
    const int32_t last = std::max(floor, LastPrice(code) + tick * static_cast<int32_t>(random_() % 3) - tick);
    DrawBook(product, last, false);
    PrintTrade(product, last, std::uniform_int_distribution<int32_t>(1, 500)(random_) * product.lot);
}

void SimMarket::Watch(const std::string& code, int delta)
{
    const auto found = products_.find(code);
    // Stopping at zero keeps a surplus -1 from cancelling the next subscription.
    if (found != products_.end())
        found->second.watchers = std::max(0, found->second.watchers + delta);
}

bool SimMarket::AnyWatched() const
{
    return std::any_of(products_.begin(), products_.end(),
                       [](const auto& p) { return p.second.watchers > 0; });
}

void SimMarket::Advance(int64_t nowMs)
{
    // The first call only sets the start, so nothing is due until a later one.
    if (startMs_ < 0)
        startMs_ = nowMs;
    const auto due = static_cast<uint64_t>(static_cast<double>(nowMs - startMs_) * rate_ / 1000.0);
    std::vector<std::string> watched;
    for (const auto& [code, product] : products_)
        if (product.watchers > 0 && !product.held)
            watched.push_back(code);
    if (watched.empty() || rate_ <= 0 || due <= stepsDone_) {
        stepsDone_ = std::max(stepsDone_, due); // no backlog builds up while nobody watches
        return;
    }
    // A late call walks at most a second's worth at once.
    const uint64_t steps = std::min<uint64_t>(due - stepsDone_, static_cast<uint64_t>(rate_) + 1);
    // Counts all due steps as done, even those over the cap: at rate 10 and five seconds late, 11
    // of 50 are walked and 39 dropped.
    stepsDone_ = due;
    for (uint64_t i = 0; i < steps; ++i)
        Walk(watched[cursor_++ % watched.size()]);
}

void ShowAuction(SimQuote& shown)
{
    // Inserts into the quote it is given, so callers pass a copy to keep the marks out of the real
    // book.
    const auto mark = [](std::vector<SimLevel>& levels, int32_t price) {
        SimLevel level;
        level.price = price;
        level.quantity = levels.empty() ? 0 : levels.front().quantity;
        levels.insert(levels.begin(), level);
    };
    mark(shown.bids, INT32_MAX);
    mark(shown.asks, INT32_MIN);
}

bool SimMarket::SetAuction(const std::string& code, bool on)
{
    const auto found = products_.find(code);
    if (found == products_.end())
        return false;
    found->second.auction = on;
    // Raised although the book is unchanged, because readers notice the switch by the revision.
    ++found->second.revision;
    return true;
}

bool SimMarket::InAuction(const std::string& code) const
{
    const auto found = products_.find(code);
    return found != products_.end() && found->second.auction;
}

bool SimMarket::SetLast(const std::string& code, int32_t price, const SimTouch& touch)
{
    const auto found = products_.find(code);
    if (found == products_.end() || price <= 0)
        return false;
    Product& product = found->second;
    // Set on every call, so a price without the hold releases an earlier one.
    product.held = touch.hold;
    DrawBook(product, price, false);
    // The touch has to follow the draw, which would overwrite it. A price of one tick or less
    // leaves no bids to set.
    if (touch.bid > 0 && !product.quote.bids.empty())
        product.quote.bids.front().price = touch.bid;
    if (touch.ask > 0 && !product.quote.asks.empty())
        product.quote.asks.front().price = touch.ask;
    PrintTrade(product, price, touch.qty > 0 ? touch.qty : product.lot);
    return true;
}

void SimMarket::Fill(const std::string& code, char side, int32_t price, int32_t qty)
{
    const auto found = products_.find(code);
    if (found == products_.end() || qty <= 0)
        return;
    Product& product = found->second;
    std::vector<SimLevel>& levels = side == 'B' ? product.quote.asks : product.quote.bids;
    // A level taken whole leaves the book: the next one is the touch.
    for (auto level = levels.begin(); level != levels.end(); ++level) {
        if (level->price != price)
            continue;
        level->quantity -= qty;
        if (level->quantity <= 0)
            levels.erase(level);
        // Erasing invalidates the iterator, so the loop must end here.
        break;
    }
    PrintTrade(product, price, qty);
}

} // namespace qm::sim
