// What the order relay's master and follower read of the terminal and ask
// of it, and what they ask of its user. The program's implementations sit
// on the session, the price store and the order queue (api/) and on the
// message window (api/ui); tests give fake ones.
#pragma once

#include <cstdint>
#include <string>

#include "links/Clientacc.h"

class TRelayTerminal {
  public:
    virtual ~TRelayTerminal() = default;

    // The terminal's user is logged in; its id, up to 16 characters.
    virtual bool UserLoggedIn() const = 0;
    virtual std::string LoggedInUser() const = 0;
    // The current account holder's account, up to 16 characters.
    virtual std::string CurrentAccount() const = 0;
    // The common name of the own trade link's certificate; empty without one.
    virtual std::string TradeServerName() const = 0;
    // A product of the price store: its instrument and market codes; false
    // when the store does not hold it.
    virtual bool FindProduct(const char* code, std::string& instrument, std::string& market) const = 0;
    // The tick at a price, stepping up (1) or down (-1).
    virtual int32_t TickAt(const char* code, int32_t price, int32_t direction) const = 0;
    // The order queue's AddReq: 0 when queued.
    virtual int32_t AddReq(uint8_t type, const char* account, TAccOrder& order, int32_t change1,
                           int32_t change2) = 0;
    // The order's description as the order questions show it.
    virtual std::string OrderDetails(const char* account, const TAccOrder& order) const = 0;
    virtual std::string PriceText(int32_t price, int32_t decimals) const = 0;
};

// The user's answer to a question; Closed when the box went without one
// (the program ended under it): the question is still open.
enum class TRelayAnswer : uint8_t { Yes, No, Closed };

// The relay's questions and notices to the user, and the windows that show
// its state.
class TRelayPrompts {
  public:
    virtual ~TRelayPrompts() = default;
    // A modal Yes/No question, in the program's buy or sell colour for side
    // 'B' or 'S', black otherwise.
    virtual TRelayAnswer AskYesNo(const std::string& /*text*/, const std::string& /*caption*/, char /*side*/)
    {
        return TRelayAnswer::No;
    }
    // An OK message box.
    virtual void ShowMessage(const std::string& /*text*/, const std::string& /*caption*/) {}
    // The relay's own question is on show (a poll inside it must not ask again).
    virtual bool QuestionShowing() const { return false; }
    // The started flags changed: the main window title follows them.
    virtual void UpdateTitle() {}
};
