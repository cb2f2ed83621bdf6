/*
 * Turns text command lines into binary pushes for terminals, margin-check changes or control
 * requests, and tails the file they come from. `Poll` runs queued lines, then newly completed file
 * lines, and hands them to `Take`, which tries the margin parser, the control parser and the push
 * parser in that order. The first two return true once they recognise the command word, so a
 * filled `error` is what marks a malformed line; the push parser returns true on success alone.
 * The file offset, the queue and the rate sequence live on between polls, while results are
 * appended to the caller's vectors.
 */
#include "sim/Simcommand.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <utility>
#include <vector>

#include "core/Wiretags.h"
#include "sim/Simctpcommand.h"
#include "sim/Simservice.h"

namespace qm::sim {

namespace {

// Ids of the two kinds of push assembled here field by field; the others come ready-made from
// functions such as `MarketStatusPush`.
constexpr uint16_t kSimCcyRate = 3112;
constexpr uint16_t kSimTradeReset = 3176;

// Reads one blank-separated word and takes it only if the whole word is a decimal number within
// the bounds, so "12x" fails. An overflowing word also fails, because `strtoll` then returns the
// largest or smallest `long long`, outside the callers' bounds. Those bounds must fit `int32_t`
// for the cast below to keep the number. `value` is untouched on failure, but the word has been
// consumed.
bool ReadInt(std::istringstream& in, int64_t low, int64_t high, int32_t& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    const long long number = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || number < low || number > high)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

// The rest of the line without its leading blank.
std::string Rest(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    // Drops every leading space but keeps inner and trailing ones: "  Hello  there" gives "Hello
    // there". A line with no text left gives an empty string, not a failure.
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

// Takes a single character, with '-' stored as 0 for both sides. Without `bothAllowed` a '-' is
// refused, which is how quotes accept it and approvals don't. `side` may have been overwritten
// even when this returns false.
bool ReadSide(std::istringstream& in, bool bothAllowed, char& side)
{
    std::string word;
    if (!(in >> word) || word.size() != 1)
        return false;
    side = word[0] == '-' ? 0 : word[0];
    return side == 'B' || side == 'S' || (bothAllowed && side == 0);
}

} // namespace

// False means the command word belongs to another parser, with `error` left as it was. True means
// the word was recognised, and the caller must then look at `error`, which has to be empty on
// entry because success doesn't clear it.
bool ParseMarginCallCommand(const std::string& line, SimMarginCall& call, std::string& error)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    using Verb = SimMarginCall::Verb;
    if (command == "margincall")
        call.verb = Verb::Call;
    else if (command == "equity")
        call.verb = Verb::Equity;
    else if (command == "uncomputed")
        call.verb = Verb::Uncomputed;
    else
        return false;
    std::string value;
    if (in >> call.account >> value) {
        call.lift = value == "off";
        // `uncomputed` takes a word rather than a number, so it is settled before the number
        // parsing: "on" leaves `lift` false and "off" sets it.
        if (call.verb == Verb::Uncomputed && (call.lift || value == "on"))
            return true;
        char* end = nullptr;
        call.level = call.lift ? 0 : std::strtod(value.c_str(), &end);
        // With "off", `strtod` isn't called and `end` stays null, so `lift` must be tested before
        // `end` is read.
        const bool number = !call.lift && *end == '\0';
        // A level is a ratio, so 0.4 means 40 % and the range stops just short of 100. A "nan"
        // parses as a number but fails both comparisons, here and for equity below.
        if (call.verb == Verb::Call && (call.lift || (number && call.level >= 0 && call.level < 100)))
            return true;
        if (call.verb == Verb::Equity && (call.lift || (number && call.level > -1e12 && call.level < 1e12)))
            return true;
    }
    error = call.verb == Verb::Call     ? "margincall <account> <level|off>"
            : call.verb == Verb::Equity ? "equity <account> <amount|off>"
                                        : "uncomputed <account> <on|off>";
    return true;
}

// Follows the same convention as the margin parser: false without an error for a foreign verb,
// true with `error` filled for a known verb with bad operands. `control` may be partly filled in
// both of those cases, so it is usable only when the result is true and `error` is empty.
bool ParseControlCommand(const std::string& line, SimControl& control, std::string& error)
{
    std::istringstream in(line);
    in >> control.verb;
    const std::string& verb = control.verb;
    int32_t value = 0;
    if (verb == "last") {
        if (in >> control.target && ReadInt(in, 1, INT32_MAX, value)) {
            control.value = value;
            return true;
        }
        error = "last <product> <price above 0>";
    } else if (verb == "price") {
        // The last price, then none or all three of bid, ask and quantity.
        std::vector<int32_t> figures;
        if (in >> control.target) {
            // Skipping blanks before the end test lets trailing spaces end the loop instead of
            // starting another read.
            for (int32_t figure = 0; !(in >> std::ws).eof();) {
                if (!ReadInt(in, 1, INT32_MAX, figure))
                    break;
                figures.push_back(figure);
            }
        }
        // The count decides the form: "20500" is a last price, "20500 20499 20502 7" adds bid, ask
        // and quantity, and two, three or five figures are refused.
        if (in.eof() && (figures.size() == 1 || figures.size() == 4)) {
            control.value = figures[0];
            if (figures.size() == 4)
                control.touch = {figures[1], figures[2], figures[3]};
            // Set after the assignment above, which replaces the whole touch and would undo it. It
            // applies to the short form too, unlike `last`, which leaves the touch at its default.
            control.touch.hold = true;
            return true;
        }
        error = "price <product> <last> [<bid> <ask> <qty>], each above 0";
    } else if (verb == "product") {
        SimProduct& product = control.product;
        int32_t type = 0;
        // The name comes last because `getline` takes the remainder of the line, blanks included.
        // It fails when nothing remains, so a product without a name is refused.
        if (in >> product.code >> product.instrument >> product.market && ReadInt(in, 1, 255, type) &&
            ReadInt(in, 1, INT32_MAX, product.lastPrice) && std::getline(in >> std::ws, product.name) &&
            product.code.size() <= 16 && product.instrument.size() <= 16 && product.market.size() <= 16 &&
            product.name.size() <= 40) {
            product.type = type;
            // The code doubles as the target, so `target` names the product here as it does for
            // the other market verbs.
            control.target = product.code;
            return true;
        }
        error = "product <code> <instrument> <market> <type 1-255> <last above 0> <name> (16, 16, 16 and 40 "
                "characters at most)";
    } else if (verb == "auction") {
        std::string state;
        if (in >> control.target >> state && (state == "on" || state == "off")) {
            control.value = state == "on";
            return true;
        }
        error = "auction <product> on|off";
    } else if (verb == "drop" || verb == "stop" || verb == "start" || verb == "garbage") {
        // Any word is accepted as a server name at this point; whether such a server exists is
        // found out when the control is applied.
        if (in >> control.target)
            return true;
        error = verb + " <server>";
    } else if (verb == "slow") {
        if (in >> control.target && ReadInt(in, 0, 600000, value)) {
            control.value = value;
            return true;
        }
        error = "slow <server> <ms 0-600000>";
    } else if (verb == "ctp") {
        // The futures front's own commands, checked here and applied by the controls.
        std::getline(in >> std::ws, control.target);
        SimCtpCommand command;
        if (ParseSimCtpCommand(control.target, command, error))
            return true;
    } else if (verb == "dealer") {
        std::string word;
        in >> word;
        if (word == "accept") {
            control.value = 0;
            return true;
        }
        // Zero is excluded because a `value` of 0 is how `accept` is expressed.
        if (word == "refuse" && ReadInt(in, INT32_MIN, INT32_MAX, value) && value != 0) {
            control.value = value;
            control.message = Rest(in);
            return true;
        }
        error = "dealer refuse <code not 0> <text> | dealer accept";
    } else if (verb == "refuse") {
        if (ReadInt(in, 0, 86400, value)) {
            control.value = value;
            return true;
        }
        error = "refuse <seconds 0-86400>";
    } else if (verb == "pricemessage") {
        if (ReadInt(in, 0, INT16_MAX, value)) {
            control.message = Rest(in);
            if (control.message.size() <= 80) {
                control.value = value;
                return true;
            }
        }
        error = "pricemessage <type 0-32767> <text of 80 characters at most>";
    } else if (verb == "web") {
        in >> control.target >> control.fault;
        const std::string& fault = control.fault;
        // There are two kinds of target: a certificate word, which takes on or off, and a path,
        // recognised by its leading '/', which takes a fault word. Each accepts its own set, so
        // "untrusted nojson" is refused.
        const bool certificate = control.target == "untrusted" || control.target == "othername";
        if (certificate ? fault == "on" || fault == "off"
                        : control.target.rfind('/', 0) == 0 &&
                              (fault == "nojson" || fault == "nodata" || fault == "empty" ||
                               fault == "othercid" || fault == "off")) {
            // 1 for a certificate switched on; 0 for "off" and for the path faults that need no
            // figure, where `fault` itself carries the meaning.
            control.value = fault == "on";
            return true;
        }
        if (control.target.rfind('/', 0) == 0 && fault == "refuse" &&
            ReadInt(in, INT32_MIN, INT32_MAX, value)) {
            control.value = value;
            control.message = Rest(in);
            return true;
        }
        if (control.target.rfind('/', 0) == 0 && ((fault == "slow" && ReadInt(in, 0, 600000, value)) ||
                                                  (fault == "status" && ReadInt(in, 100, 599, value)))) {
            control.value = value;
            return true;
        }
        error =
            "web <path> refuse <code> <message> | nojson | nodata | empty | othercid | slow <ms 0-600000> | "
            "status <100-599> | off, or web untrusted|othername on|off";
    } else {
        // `error` stays empty here so that the next parser starts with a clean one.
        return false;
    }
    return true;
}

// Unlike the other two parsers, this returns true only when a push was made; a malformed or
// unknown line gives false with `error` set. `booked` may be null and is written for approval
// commands alone.
bool ParseSimCommand(const std::string& line, uint16_t& rateSequence, SimFrame& push, std::string& error,
                     SimApproval* booked)
{
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "message") {
        int32_t number = 0;
        int32_t type = 0;
        // The type's bound is what lets it be cast to a byte below without loss.
        if (ReadInt(in, 0, INT32_MAX, number) && ReadInt(in, 0, 255, type)) {
            push = GeneralMessagePush(number, static_cast<int32_t>(std::time(nullptr)),
                                      static_cast<uint8_t>(type), Rest(in));
            return true;
        }
        error = "message <number> <type> <text>";
    } else if (command == "market") {
        int32_t state = 0;
        if (ReadInt(in, 0, 255, state)) {
            push = MarketStatusPush(static_cast<uint8_t>(state));
            return true;
        }
        error = "market <state 0-255>";
    } else if (command == "date") {
        int32_t date = 0;
        if (ReadInt(in, 19000101, 99991231, date)) {
            push = BusinessDatePush(date);
            return true;
        }
        error = "date <yyyymmdd>";
    } else if (command == "rate") {
        std::string currency;
        std::string rateText;
        char* end = nullptr;
        if (in >> currency >> rateText && currency.size() <= 4) {
            const double rate = std::strtod(rateText.c_str(), &end);
            if (*end == '\0' && rate > 0) {
                // The sequence number advances only after the checks have passed, so a refused
                // rate uses none up. Being 16 bits wide, it goes from 65535 back to 0.
                push = Body()
                           .UInt16(tag::BlotterId, rateSequence++)
                           .Text(tag::Currency, currency)
                           .Double(tag::Rate, rate)
                           .Push(kSimCcyRate);
                return true;
            }
        }
        error = "rate <currency> <rate above 0>";
    } else if (command == "approval") {
        SimApproval approval;
        SimOrderFields& order = approval.order;
        // An optional kind first: O an order (the default), C a cash request
        // (B in, S out), U an unpresented cheque.
        std::string first;
        in >> first;
        // A first word of exactly O, C or U is read as the kind, so an account with such a name
        // needs the kind spelled out: "approval O C 42 ...".
        if (first == "O" || first == "C" || first == "U") {
            approval.kind = first[0];
            in >> approval.account;
        } else {
            approval.account = first;
        }
        if (!approval.account.empty() && ReadInt(in, 1, INT32_MAX, order.orderNo) && in >> order.product &&
            ReadSide(in, false, order.side) && ReadInt(in, 1, INT32_MAX, order.qty) &&
            ReadInt(in, INT32_MIN, INT32_MAX, order.price)) {
            approval.reason = Rest(in);
            // Converted before multiplying, so a large quantity times a large price isn't computed
            // in 32 bits. "U DEMO2 903 HKD B 2 300" gives 600, and a cash request selling 1 at
            // 5000 becomes -5000.
            approval.amount = static_cast<double>(order.qty) * order.price;
            if (approval.kind == 'C' && order.side == 'S')
                approval.amount = -approval.amount;
            push = ApprovalPush(approval);
            if (booked)
                *booked = approval;
            return true;
        }
        error =
            "approval [O|C|U] <account> <order number> <product or currency> <B|S> <qty> <price> <reason>";
    } else if (command == "tradereset") {
        std::string account;
        if (in >> account && account.size() <= 16) {
            push = Body().Text(tag::Account, account).Push(kSimTradeReset);
            return true;
        }
        error = "tradereset <account>";
    } else if (command == "quote") {
        std::string product;
        int32_t qty = 0;
        char side = 0;
        if (in >> product && ReadInt(in, 0, INT32_MAX, qty) && ReadSide(in, true, side)) {
            push = QuoteRequestPush(product, qty, side);
            return true;
        }
        error = "quote <product> <qty> <B|S|->";
    } else {
        error = "unknown command '" + command + "'";
    }
    return false;
}

// Sorts one line into the vector it belongs to. A valid command whose vector is null is reported
// in `errors` rather than dropped; approvals are the exception, as their push goes out whether or
// not the caller collects the request.
void SimCommandFile::Take(const std::string& line, std::vector<SimFrame>& pushes,
                          std::vector<std::string>& errors, std::vector<SimMarginCall>* marginCalls,
                          std::vector<SimControl>* controls, std::vector<SimApproval>* approvals)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return;
    const std::string command = line.substr(start);
    SimFrame push;
    SimMarginCall call;
    SimControl control;
    std::string error;
    // The push parser must come last, since it answers an unfamiliar word with "unknown command"
    // and would report margin and control lines that way.
    if (ParseMarginCallCommand(command, call, error)) {
        if (!error.empty() || !marginCalls)
            errors.push_back(line + ": " + (error.empty() ? "no margin-check server" : error));
        else
            marginCalls->push_back(call);
    } else if (ParseControlCommand(command, control, error)) {
        if (!error.empty() || !controls)
            errors.push_back(line + ": " + (error.empty() ? "not taken here" : error));
        else
            controls->push_back(control);
    } else if (SimApproval approval; ParseSimCommand(command, rateSequence_, push, error, &approval)) {
        pushes.push_back(std::move(push));
        // A filled account tells an approval from the other pushes: the parser requires one for
        // approvals and leaves this object alone otherwise.
        if (approvals && !approval.account.empty())
            approvals->push_back(std::move(approval));
    } else {
        errors.push_back(line + ": " + error);
    }
}

void SimCommandFile::Poll(std::vector<SimFrame>& pushes, std::vector<std::string>& errors,
                          std::vector<SimMarginCall>* marginCalls, std::vector<SimControl>* controls,
                          std::vector<SimApproval>* approvals)
{
    // Emptying the queue before running it makes each queued line run once, even though `Poll` is
    // called again and again.
    for (const std::string& line : std::exchange(queued_, {}))
        Take(line, pushes, errors, marginCalls, controls, approvals);
    if (path_.empty())
        return;
    // A file that can't be opened is no error; the offset stays and the next poll tries again.
    // Binary mode keeps the byte counts below in step with file positions.
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file)
        return;
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) < offset_)
        offset_ = 0; // replaced by a shorter file
    std::fseek(file, offset_, SEEK_SET);
    std::string pending;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file)) {
        pending += buffer;
        // `fgets` returns at most 4095 characters, so a longer line is gathered over several
        // rounds. If the file ends without a newline, the tail is discarded with `pending` and
        // read again from its start at the next poll.
        if (pending.back() != '\n')
            continue; // a line still being written, or longer than the buffer
        // Advances by whole lines only, and before the line ending is stripped: "market 1\r\n"
        // moves the offset by 10 although `Take` sees 8 characters.
        offset_ += static_cast<long>(pending.size());
        pending.pop_back();
        if (!pending.empty() && pending.back() == '\r')
            pending.pop_back();
        Take(pending, pushes, errors, marginCalls, controls, approvals);
        pending.clear();
    }
    std::fclose(file);
}

} // namespace qm::sim
