// The loopback broker's market: one book per product that every server reads.
// A seeded random walk moves it: each step moves the last price by at most a
// tick, draws the book's quantities again around it and prints a trade there.
// The price servers stream it (updates, books and ticks), and the trade
// server's matcher fills orders against it, taking the quantity it fills off
// the level it fills at and printing the fill as the market's trade. Each
// change raises the product's revision, so that a reader sees what moved.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sim/Priceenc.h"
#include "sim/Simdata.h"

namespace qm::sim {

// Levels of each side of a book; the price update shows the first five.
constexpr int kSimBookLevels = 10;

// The best prices and the trade quantity a price command sets beside the
// last price; 0 leaves the value as the book is drawn. A held quote stays
// as set: the product's walk stops there until the next price is set.
struct SimTouch {
    int32_t bid = 0;
    int32_t ask = 0;
    int32_t qty = 0;
    bool hold = false;
};

// The auction's marks at level 1 of each side, the real book behind them
// from level 2: bids under the highest price, asks under the lowest.
void ShowAuction(SimQuote& shown);

class SimMarket {
  public:
    explicit SimMarket(uint32_t seed = 1) : random_(seed) {}

    // Opens a book for every product of the data not yet in the market: the
    // last price the data gives (at least a hundred ticks), the levels a tick
    // apart on each side with ten lots a level more than the one before.
    void AddProducts(const SimData& data);
    void AddProduct(const SimProduct& product);
    bool Has(const std::string& code) const { return products_.count(code) != 0; }
    // nullptr for a product the market does not trade.
    const SimQuote* Quote(const std::string& code) const;
    // Raised by every change of the product's book or trades; 0 when unknown.
    uint64_t Revision(const std::string& code) const;
    // The number of trades the product printed since the market opened.
    int64_t TradeCount(const std::string& code) const;
    // The last trade price; 0 when unknown.
    int32_t LastPrice(const std::string& code) const;

    // One step of the walk of a product.
    void Walk(const std::string& code);
    // Steps per second of the walk, over the watched products in turn.
    void SetRate(double stepsPerSecond) { rate_ = stepsPerSecond; }
    void Seed(uint32_t seed) { random_.seed(seed); }
    double Rate() const { return rate_; }
    // The steps that fell due since the market opened (ms on the program clock).
    void Advance(int64_t nowMs);
    // A subscription of the product came (+1) or went (-1); only watched
    // products that are not held walk.
    void Watch(const std::string& code, int delta);
    bool AnyWatched() const;

    // The trade price of the product becomes `price`: a trade prints there
    // (of `touch.qty`, else a lot) and the book is drawn again around it,
    // its best prices set from `touch` when given; the walk holds it there
    // when `touch.hold` says so, else walks on from it. False for an
    // unknown product or a price of 0 or less.
    bool SetLast(const std::string& code, int32_t price, const SimTouch& touch = {});
    // The product's price updates show an auction (`on`) or its book again;
    // its orders still match the real book. False for an unknown product.
    bool SetAuction(const std::string& code, bool on);
    bool InAuction(const std::string& code) const;
    // An order filled `qty` at `price` against the book: the quantity leaves
    // the level of the other side ('B': a buy takes from the asks) and the
    // fill prints as a trade.
    void Fill(const std::string& code, char side, int32_t price, int32_t qty);

  private:
    struct Product {
        SimQuote quote;
        int32_t tick = 1;
        int32_t lot = 1;
        uint64_t revision = 1;
        int64_t trades = 0;
        int watchers = 0;
        bool auction = false;
        bool held = false; // the walk leaves it alone
    };

    // The book around `last`: levels a tick apart, fresh quantities.
    void DrawBook(Product& product, int32_t last, bool opening);
    void PrintTrade(Product& product, int32_t price, int32_t qty);

    std::map<std::string, Product> products_;
    std::mt19937 random_;
    double rate_ = 0;
    int64_t startMs_ = -1;
    uint64_t stepsDone_ = 0;
    size_t cursor_ = 0;
};

} // namespace qm::sim
