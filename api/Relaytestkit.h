// A fake terminal and scripted user answers for the order relay's tests,
// and a master and follower wired to them on loopback.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/Relaycore.h"

namespace qm::relaytest {

inline TAccOrder Order(int32_t orderNo, const char* code, char side, int32_t price, int32_t qty)
{
    TAccOrder o{};
    o.OrderNo = orderNo;
    std::strncpy(o.ProdCode, code, sizeof o.ProdCode);
    o.BuySell = side;
    o.Price = price;
    o.Qty = qty;
    o.DecInPrice = 0;
    return o;
}

struct FakeProduct {
    std::string instrument;
    std::string market;
};

// The terminal as the relay sees it; records what was queued.
class FakeRelayTerminal : public TRelayTerminal {
  public:
    std::string user = "DEMO2";
    std::string account = "ACC1";
    std::string serverName = "trade.local";
    std::map<std::string, FakeProduct> products = {{"HSIZ6", {"HSI", "HKIF"}}, {"00700", {"00700", "SEHK"}}};
    int32_t addResult = 0;
    struct Added {
        uint8_t type;
        std::string account;
        TAccOrder order;
    };
    std::vector<Added> added;

    bool UserLoggedIn() const override { return true; }
    std::string LoggedInUser() const override { return user; }
    std::string CurrentAccount() const override { return account; }
    std::string TradeServerName() const override { return serverName; }
    bool FindProduct(const char* code, std::string& instrument, std::string& market) const override
    {
        const auto it = products.find(code);
        if (it == products.end())
            return false;
        instrument = it->second.instrument;
        market = it->second.market;
        return true;
    }
    // Ticks that change at 100: up 1 below it and 10 from it, down 1 to it and 5 above it.
    int32_t TickAt(const char*, int32_t price, int32_t direction) const override
    {
        if (direction > 0)
            return price < 100 ? 1 : 10;
        return price <= 100 ? 1 : 5;
    }
    int32_t AddReq(uint8_t type, const char* acc, TAccOrder& order, int32_t, int32_t) override
    {
        added.push_back({type, acc, order});
        return addResult;
    }
    std::string OrderDetails(const char* acc, const TAccOrder& order) const override
    {
        return std::string(acc) + " " + order.BuySell + " " + std::to_string(order.Qty);
    }
    std::string PriceText(int32_t price, int32_t) const override { return std::to_string(price); }
};

// Answers questions from a script (then `otherwise`) and records them.
class ScriptedPrompts : public TRelayPrompts {
  public:
    std::deque<bool> answers;
    struct Question {
        std::string text;
        std::string caption;
        char side;
    };
    std::vector<Question> questions;
    std::vector<std::string> messages;
    int titles = 0;
    bool otherwise = false;
    // The next questions go without an answer (the program ended under them).
    int closeNext = 0;
    // A question of the relay's own is on show.
    bool showing = false;
    // Runs inside each question, as the main loop would while it is open.
    std::function<void()> duringQuestion;

    TRelayAnswer AskYesNo(const std::string& text, const std::string& caption, char side) override
    {
        questions.push_back({text, caption, side});
        if (duringQuestion)
            duringQuestion();
        if (closeNext > 0) {
            --closeNext;
            return TRelayAnswer::Closed;
        }
        bool yes = otherwise;
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        return yes ? TRelayAnswer::Yes : TRelayAnswer::No;
    }
    void ShowMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    bool QuestionShowing() const override { return showing; }
    void UpdateTitle() override { ++titles; }
};

} // namespace qm::relaytest
