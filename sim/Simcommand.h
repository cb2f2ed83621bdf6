// The broker's command file: lines a person or the demo appends to a file
// that quelmont-sim reads while it runs, each turned into a push to every
// connected terminal.
//
//   message <number> <type> <text...>   general message (3162)
//   pricemessage <type> <text...>       general message of the price server (4112)
//   market <state>                      market state (3131)
//   date <yyyymmdd>                     business date (3165)
//   rate <currency> <rate>              currency rate (3112)
//   approval <account> <order number> <product> <B|S> <qty> <price> <reason...>
//   quote <product> <qty> <B|S|->         a participant's quote request (3168)
//   tradereset <account>                the day's trades of the account start
//                                       again (3176): the terminal empties its
//                                       trade tables
//   margincall <account> <level|off>    puts the account under margin call at
//                                       the level (1.0 = 100 %), or lifts it
//   equity <account> <amount|off>       the account's equity and NAV from now on
//                                       (its level and call follow), or its own again
//   uncomputed <account> <on|off>       its margin figures go out uncomputed
//                                       (UpdateTime 0), or computed again
//   last <product> <price>              the market trades there (scaled price):
//                                       stops trigger, crossing orders fill
//   price <product> <last> [<bid> <ask> <qty>]
//                                       as last, with the best bid and ask and
//                                       the trade's quantity; the product's
//                                       walk holds this quote until the next
//                                       price or last line
//   product <code> <instrument> <market> <type> <last> <name...>
//                                       the broker lists a new product (type as
//                                       tag 144: 1 future, 4 stock ...) and sends
//                                       its trade classes again
//   auction <product> on|off            its price updates show the auction's
//                                       marks at level 1 of the bid and the
//                                       ask, the real book from level 2
//   drop <server>                       closes the server's connections
//   stop <server> / start <server>      closes its connections and listener /
//                                       listens again on the same port
//   garbage <server>                    bytes that are no message to each connection
//   slow <server> <ms>                  holds its answers back (0: no more)
//   refuse <seconds>                    refuses every login for a while
//   dealer refuse <code> <text...>      answers each dealer message (admin
//                                       message, account control, cash and
//                                       limit changes, the manual dealing's
//                                       lock, done and fail replies, trade
//                                       actions, reallocations and approval
//                                       actions) with that code and text,
//                                       changing nothing; market control and
//                                       confirmation marks, which the terminal
//                                       takes no reply of, with a message too
//   dealer accept                       takes them again
//   ctp <command>                       the futures front's faults and pushes (Simctpcommand.h)
//   web <path> refuse <code> <message...>
//                                       the web service answers the path (e.g.
//                                       /ssoApi/tradingOperation/markedTrade)
//                                       with that result_code and result_msg
//   web <path> nojson | slow <ms> | off  an answer that is not JSON, the usual
//                                       answer after a while, or the usual again
//   web <path> nodata                   a plain success whose "data" is empty
//   web <path> empty | status <100-599> an empty body, or that HTTP status
//   web <path> othercid                 the catalogue node answer of another
//                                       node than the query's cid
//   web untrusted on|off                the web service shows a certificate the
//                                       terminal does not trust, or its own again
//   web othername on|off                a certificate for another host name from
//                                       the same authority (--other-name-cert)
//
// Servers: trade, second_trade, price, long_price, information,
// margin_check, trade_blotter. Blank lines and lines starting with '#' are
// skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Simmarket.h"
#include "sim/Simservice.h"
#include "sim/Simwire.h"

namespace qm::sim {

// The push of one command line; false with the reason in `error` when the
// line is not a command. An approval command also hands out the request
// (`approval`), which the broker keeps until an approver answers it.
bool ParseSimCommand(const std::string& line, uint16_t& rateSequence, SimFrame& push, std::string& error,
                     SimApproval* approval = nullptr);

// A margin command: the margin-check server's state, not a push.
struct SimMarginCall {
    enum class Verb { Call, Equity, Uncomputed };
    Verb verb = Verb::Call;
    std::string account;
    double level = 0;  // the level of a call, the equity
    bool lift = false; // off
};
// True for a margincall, equity or uncomputed line (`error` says why when it
// is malformed).
bool ParseMarginCallCommand(const std::string& line, SimMarginCall& call, std::string& error);

// A command that acts on the broker itself rather than pushing a message.
struct SimControl {
    std::string verb; // last, price, product, auction, drop, stop, start, garbage, slow, refuse, ctp, web,
                      // pricemessage, dealer
    std::string
        target; // the server, the product of `last`, `price`, `product` and `auction`, or the futures command
    int64_t value = 0;  // the price, the delay in ms, the seconds, a message's type, or 1 for an auction on
    SimTouch touch{};   // the rest of `price`
    SimProduct product; // what `product` lists
    // `web`: the fault word (refuse, nojson, slow, off, or on/off for
    // untrusted) and a refusal's message; `value` holds the code or the delay.
    // `pricemessage`: the message's text. `dealer`: the refusal's code in
    // `value` (0: accept again) and its text in `message`.
    std::string fault;
    std::string message;
};
// True for a control line (`error` says why when it is malformed).
bool ParseControlCommand(const std::string& line, SimControl& control, std::string& error);

// Reads the lines appended to a file since the last poll (from the start
// again when the file was replaced by a shorter one), after the lines
// queued from the command line.
class SimCommandFile {
  public:
    explicit SimCommandFile(std::string path) : path_(std::move(path)) {}
    // A line run at the first poll, before the file's.
    void Queue(std::string line) { queued_.push_back(std::move(line)); }
    // The pushes of the new whole lines; a bad line is reported in `errors`.
    // The requests of approval commands go to `approvals` as well.
    void Poll(std::vector<SimFrame>& pushes, std::vector<std::string>& errors,
              std::vector<SimMarginCall>* marginCalls = nullptr, std::vector<SimControl>* controls = nullptr,
              std::vector<SimApproval>* approvals = nullptr);

  private:
    void Take(const std::string& line, std::vector<SimFrame>& pushes, std::vector<std::string>& errors,
              std::vector<SimMarginCall>* marginCalls, std::vector<SimControl>* controls,
              std::vector<SimApproval>* approvals);

    std::string path_;
    std::vector<std::string> queued_;
    long offset_ = 0;
    uint16_t rateSequence_ = 5000;
};

} // namespace qm::sim
