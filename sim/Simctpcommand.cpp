/*
 * Turns a futures command line into a checked SimCtpCommand and carries it out on the front. A
 * table gives each verb its argument count and the form shown to the user; parsing splits the line
 * by that count, and a second check judges the words verb by verb. Applying indexes and converts
 * the words without error checks, so it must be given only commands that parsing accepted. A new
 * verb needs a table entry, a check if its words are restricted, and a branch where commands are
 * applied.
 */
#include "sim/Simctpcommand.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

#include "sim/Simctpfront.h"

namespace qm::sim {

namespace {

struct CtpCommandShape {
    int words;          // arguments required
    const char* syntax; // shown when they are wrong
};

const std::map<std::string, CtpCommandShape>& CtpCommandShapes()
{
    // Built on the first call and shared afterwards. The parser compares an iterator from one call
    // with end() from another, which is valid only because both refer to this one map.
    static const std::map<std::string, CtpCommandShape> shapes = {
        {"down", {0, "ctp down"}},
        {"up", {0, "ctp up"}},
        {"refuse_login", {1, "ctp refuse_login <error id>"}},
        {"drop", {1, "ctp drop trade|md"}},
        {"silent", {1, "ctp silent on|off"}},
        {"reject_insert", {1, "ctp reject_insert <error id> [text]"}},
        {"flow", {2, "ctp flow -2|-3 <count>"}},
        {"confirmed", {1, "ctp confirmed yes|no"}},
        {"status", {2, "ctp status <exchange> <0-6>"}},
        {"depth", {6, "ctp depth <instrument> <bid> <bid volume> <ask> <ask volume> <last>"}},
        {"fill", {3, "ctp fill <order sys id> <volume> <price>"}},
        {"cancel", {1, "ctp cancel <order sys id>"}},
        {"conditional", {7, "ctp conditional <user> <instrument> buy|sell <price> <volume> <5-8> <stop>"}},
    };
    return shapes;
}

bool CtpCommandNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "5x" stops at the x and is refused. Empty text needs its own
    // test, since the end pointer would then stand on the terminator as it does after a good
    // number.
    return !text.empty() && *end == '\0' && errno == 0;
}

bool CtpCommandInt(const std::string& text, int min, int max, int& value)
{
    double number = 0;
    // The number must equal its truncated self, so 2.5 is refused, and both bounds are allowed. On
    // failure value keeps its old content.
    if (!CtpCommandNumber(text, number) || number != static_cast<int>(number) || number < min || number > max)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool CtpWordsValid(const SimCtpCommand& c)
{
    const auto& w = c.words;
    // Targets for the converters; the numbers are dropped, as only success or failure matters
    // here.
    int i = 0;
    double d = 0;
    if (c.verb == "refuse_login" || c.verb == "reject_insert")
        return CtpCommandInt(w[0], 1, 64, i);
    if (c.verb == "drop")
        return w[0] == "trade" || w[0] == "md";
    if (c.verb == "silent")
        return w[0] == "on" || w[0] == "off";
    if (c.verb == "flow")
        return (w[0] == "-2" || w[0] == "-3") && CtpCommandInt(w[1], 1, 1000000, i);
    if (c.verb == "confirmed")
        return w[0] == "yes" || w[0] == "no";
    // The size is tested first, so w[1][0] is the entire status when it is later handed to the
    // front.
    if (c.verb == "status")
        return w[1].size() == 1 && w[1][0] >= '0' && w[1][0] <= '6';
    if (c.verb == "depth")
        return CtpCommandNumber(w[1], d) && CtpCommandInt(w[2], 0, 1000000, i) && CtpCommandNumber(w[3], d) &&
               CtpCommandInt(w[4], 0, 1000000, i) && CtpCommandNumber(w[5], d);
    if (c.verb == "fill")
        return CtpCommandInt(w[1], 1, 1000000, i) && CtpCommandNumber(w[2], d);
    if (c.verb == "conditional")
        return (w[2] == "buy" || w[2] == "sell") && CtpCommandNumber(w[3], d) &&
               CtpCommandInt(w[4], 1, 1000000, i) && CtpCommandInt(w[5], 5, 8, i) &&
               CtpCommandNumber(w[6], d);
    // Verbs without restricted words, such as up, down and cancel, end here; whether an order
    // exists is for the front to say.
    return true;
}

} // namespace

bool ParseSimCtpCommand(const std::string& line, SimCtpCommand& command, std::string& error)
{
    std::istringstream in(line);
    // A reused command object would otherwise keep its old words, and the count below would be
    // wrong.
    command = SimCtpCommand{};
    in >> command.verb;
    const auto shape = CtpCommandShapes().find(command.verb);
    if (shape == CtpCommandShapes().end()) {
        error = "unknown futures command '" + command.verb + "'";
        return false;
    }
    // The count is tested before the next word is read, so what follows the last argument stays in
    // the stream. "reject_insert 31 no funds" gives the word 31 and leaves "no funds" for the
    // text.
    for (std::string word; static_cast<int>(command.words.size()) < shape->second.words && in >> word;)
        command.words.push_back(word);
    // At the end of the line nothing is read and text stays empty. For "up now" it becomes "now",
    // which is refused because only reject_insert may carry text.
    std::getline(in >> std::ws, command.text);
    const bool extraAllowed = command.verb == "reject_insert";
    // The count has to be compared first: CtpWordsValid indexes the words without looking at their
    // number.
    if (static_cast<int>(command.words.size()) != shape->second.words ||
        (!extraAllowed && !command.text.empty()) || !CtpWordsValid(command)) {
        error = shape->second.syntax;
        return false;
    }
    return true;
}

std::string ApplySimCtpCommand(SimCtpFront& front, const SimCtpCommand& c)
{
    const auto& w = c.words;
    const auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    const auto integer = [](const std::string& text) {
        return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    };
    // A side of buy becomes '0' and sell '1', the coding SimCtpPosition uses for its direction.
    if (c.verb == "down" || c.verb == "up")
        front.SetFrontDown(c.verb == "down");
    else if (c.verb == "refuse_login")
        front.RefuseNextLogin(integer(w[0]));
    else if (c.verb == "drop")
        w[0] == "trade" ? front.DropTrade() : front.DropMd();
    else if (c.verb == "silent")
        front.SetSilent(w[0] == "on");
    else if (c.verb == "reject_insert")
        front.RejectNextInsert(integer(w[0]), c.text.empty() ? "CTP:报单被拒绝" : c.text);
    else if (c.verb == "flow")
        front.FlowControl(integer(w[0]), integer(w[1]));
    else if (c.verb == "confirmed")
        front.SetConfirmed(w[0] == "yes");
    else if (c.verb == "status")
        front.PushStatus(w[0], w[1][0]);
    else if (c.verb == "depth" &&
             !front.SetDepth(w[0], number(w[1]), integer(w[2]), number(w[3]), integer(w[4]), number(w[5])))
        return "no instrument " + w[0];
    else if (c.verb == "fill" && !front.Fill(w[0], integer(w[1]), number(w[2])))
        return "no working order " + w[0];
    else if (c.verb == "cancel" && !front.Cancel(w[0]))
        return "no working order " + w[0];
    else if (c.verb == "conditional")
        return front.EnterConditional(w[0], w[1], w[2] == "buy" ? '0' : '1', number(w[3]), integer(w[4]),
                                      w[5][0], number(w[6]));
    // A successful depth, fill or cancel also arrives here: their conditions join the verb with a
    // failed call, so success drops through the later tests, none of which matches.
    return "";
}

} // namespace qm::sim
