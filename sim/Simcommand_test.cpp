#include "sim/Simcommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/Simcontrol.h"
#include "sim/Simserver.h"
#include "sim/Simservice.h"

namespace qm::sim {
namespace {

// Pairs valid lines with near misses for the same command, such as "market 2" and "market 256",
// whose state no longer fits a byte. A refused line must also explain itself, so an empty `error`
// counts as a failure.
TEST(SimCommandTest, EachCommandMakesItsPushAndBadLinesSayWhy)
{
    const struct {
        const char* line;
        uint16_t id; // 0: refused
    } cases[] = {
        {"message 12 1 Trading halts at 12:00", 3162},
        {"message 12", 0},
        {"market 2", 3131},
        {"market 256", 0},
        {"date 20260106", 3165},
        {"date 2026", 0},
        {"rate USD 7.81", 3112},
        {"rate USD -1", 0},
        {"approval ACC1 42 HSIF6 B 2 20100 Over the limit", 3144},
        {"approval ACC1 42 HSIF6 X 2 20100", 0},
        {"quote HSIF6 0 -", 3168},
        {"quote HSIF6 five B", 0},
        {"tradereset DEMO1", 3176},
        {"tradereset", 0},
        {"launch rockets", 0},
    };
    // Shared by all rows, though only the rate command advances it.
    uint16_t sequence = 1;
    for (const auto& c : cases) {
        SimFrame push;
        std::string error;
        EXPECT_EQ(ParseSimCommand(c.line, sequence, push, error), c.id != 0) << c.line;
        if (c.id != 0)
            EXPECT_EQ(push.id, c.id) << c.line;
        else
            EXPECT_FALSE(error.empty()) << c.line;
    }
    SimFrame push;
    std::string error;
    ASSERT_TRUE(ParseSimCommand("quote HSIF6 5 S", sequence, push, error));
    // Checks that quantity and side reach the push, which the table's id comparison can't show.
    EXPECT_EQ(push.body, QuoteRequestPush("HSIF6", 5, 'S').body);
    ASSERT_TRUE(ParseSimCommand("message 7 1 Hello  there", sequence, push, error));
    // The parser stamps the message with the current time, so the bodies can't be compared byte
    // for byte. Equal sizes still show that both inner blanks of the text survived.
    EXPECT_EQ(push.body.size(), GeneralMessagePush(7, 0, 1, "Hello  there").body.size());
}

// An approval command names the request the broker keeps: an order by
// default, or a cash request whose sell side takes money out.
TEST(SimCommandTest, ApprovalCommandsBookTheirRequestOfEachKind)
{
    const struct {
        const char* line;
        char kind;
        const char* account;
        // The signed product of quantity and price: 1 x 19900, -(1 x 5000) for cash going out, and
        // 2 x 300.
        double amount;
    } cases[] = {
        {"approval DEMO1 901 HSIZ6 B 1 19900 over limit", 'O', "DEMO1", 19900},
        {"approval C DEMO1 902 HKD S 1 5000 withdraw", 'C', "DEMO1", -5000},
        {"approval U DEMO2 903 HKD B 2 300 cheque", 'U', "DEMO2", 600},
    };
    uint16_t sequence = 1;
    for (const auto& c : cases) {
        SimFrame push;
        std::string error;
        SimApproval approval;
        ASSERT_TRUE(ParseSimCommand(c.line, sequence, push, error, &approval)) << c.line;
        EXPECT_EQ(approval.kind, c.kind) << c.line;
        EXPECT_EQ(approval.account, c.account) << c.line;
        EXPECT_DOUBLE_EQ(approval.amount, c.amount) << c.line;
        // Building the push again from the booked request proves that the broker keeps the same
        // data the terminals are sent.
        EXPECT_EQ(push.body, ApprovalPush(approval).body) << c.line;
    }
}

// Walks one file through appends, an unfinished line and a replacement. `pushes` and `errors` are
// never cleared, so the expected sizes are running totals; `calls` is cleared between its two
// batches.
TEST(SimCommandTest, TheFileIsReadOnceLineByLine)
{
    char path[] = "/tmp/qm-simcmd-XXXXXX";
    // `mkstemp` replaces the X's in `path` and creates the file. The descriptor isn't needed,
    // because each write and poll opens the file by name.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // "ab" adds to the end as a user of the command file would, while "wb" empties the file first
    // to imitate a replacement.
    const auto append = [&](const char* text, const char* mode = "ab") {
        std::FILE* file = std::fopen(path, mode);
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    };
    SimCommandFile commands(path);
    std::vector<SimFrame> pushes;
    std::vector<std::string> errors;

    // Five cases in one write: a comment, a good line, an unknown command, a blank line and a line
    // without its newline. Only the good line may push and only "bogus" may be reported; "date
    // 2026" has to wait, or it would be refused as out of range.
    append("# the demo's pushes\nmarket 1\nbogus\n\ndate 2026");
    commands.Poll(pushes, errors);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].id, 3131);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("bogus: unknown command", 0), 0u) << errors[0];

    append("0106\n"); // the unfinished line completes
    commands.Poll(pushes, errors);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[1].body, BusinessDatePush(20260106).body);
    commands.Poll(pushes, errors);
    EXPECT_EQ(pushes.size(), 2u); // nothing is sent twice

    std::vector<SimMarginCall> calls;
    append("margincall ACC2 0.4\nmargincall ACC2 off\nmargincall ACC2 lots\n");
    commands.Poll(pushes, errors, &calls);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].account, "ACC2");
    EXPECT_DOUBLE_EQ(calls[0].level, 0.4);
    EXPECT_FALSE(calls[0].lift);
    EXPECT_TRUE(calls[1].lift);
    // The "bogus" error from the first poll plus the one for "lots".
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "margincall ACC2 lots: margincall <account> <level|off>");
    EXPECT_EQ(pushes.size(), 2u);

    calls.clear();
    append("equity ACC2 950000.5\nequity ACC2 off\nequity ACC2 lots\nuncomputed ACC2 on\nuncomputed ACC2 "
           "maybe\nuncomputed ACC2 off\n");
    commands.Poll(pushes, errors, &calls);
    using Verb = SimMarginCall::Verb;
    // Six lines give four calls and two more errors, which brings the error total to four.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].verb, Verb::Equity);
    EXPECT_DOUBLE_EQ(calls[0].level, 950000.5);
    EXPECT_TRUE(calls[1].lift);
    EXPECT_EQ(calls[2].verb, Verb::Uncomputed);
    EXPECT_FALSE(calls[2].lift);
    // "off" ends the uncomputed state, so it arrives as a lift just as it does for the other two
    // verbs.
    EXPECT_TRUE(calls[3].lift);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[2], "equity ACC2 lots: equity <account> <amount|off>");
    EXPECT_EQ(errors[3], "uncomputed ACC2 maybe: uncomputed <account> <on|off>");

    // The nine bytes written here are far fewer than the offset reached by the earlier lines,
    // which is what makes `Poll` start from the beginning.
    append("market 3\n", "wb"); // a new, shorter file starts over
    commands.Poll(pushes, errors);
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(pushes[2].body, MarketStatusPush(3).body);
    std::remove(path);
}

// A server that records the faults done to it.
class RecordingTarget : public SimFaultTarget {
  public:
    void DropConnections() override { done.push_back("drop"); }
    void Stop() override { done.push_back("stop"); }
    std::string Restart() override
    {
        done.push_back("start");
        // The empty string stands for a successful restart; the "start price" row expects no error
        // from it.
        return {};
    }
    void SendGarbage() override { done.push_back("garbage"); }
    void SetAnswerDelay(int64_t milliseconds) override
    {
        // The delay goes into the recorded text, so one list comparison covers the calls, their
        // order and the argument.
        done.push_back("slow " + std::to_string(milliseconds));
    }
    std::vector<std::string> done;
};

// Runs each line through the parser and, when it is well formed, through `SimControls::Apply`, so
// an error may come from either stage: "drop" fails in parsing, "drop nowhere" when applied.
TEST(SimCommandTest, ControlLinesActOnTheNamedServersAndTheMarket)
{
    SimData data;
    SimProduct product;
    product.code = "HSIF6";
    product.lastPrice = 20000;
    data.products["HSIF6"] = product;
    // The trade server and the price data are set up from the same `data`, and the checks at the
    // end look for the new product through both.
    SimTradeServer trade(data);
    RecordingTarget first;
    RecordingTarget second;
    SimControls controls;
    controls.AddTradeServer("trade", trade);
    controls.AddPriceData(data);
    controls.AddServer("price", first);
    // Registered under the same name as `first`, so that a line for "price" has to reach both.
    controls.AddServer("price", second);

    // The rows share one market and one set of servers. The second MHIZ6 line is refused because
    // the first listed the product, and the MHIH7 lines are malformed, so they list nothing.
    const struct {
        const char* line;
        const char* error; // "" when done; nullptr when the line is no control
    } cases[] = {
        {"drop price", ""},
        {"stop price", ""},
        {"start price", ""},
        {"garbage price", ""},
        {"slow price 250", ""},
        {"slow price -1", "slow"},
        {"drop", "drop"},
        {"drop nowhere", "no server"},
        {"refuse 30", ""},
        {"last HSIF6 20500", ""},
        {"last NONE 1", "no product"},
        {"last HSIF6 0", "last"},
        {"price HSIF6 20500", ""},
        {"price HSIF6 20500 20499 20502 7", ""},
        {"price HSIF6 20500 20499", "price"},
        {"price HSIF6 20500 20499 20502 7 9", "price"},
        {"price NONE 1", "no product"},
        {"product MHIZ6 MHI FUTX 1 20000 Mini Future Dec", ""},
        {"product MHIZ6 MHI FUTX 1 20000 Again", "product MHIZ6 is listed already"},
        {"product MHIH7 MHI FUTX 1 20000", "product <code>"},
        {"product MHIH7 MHI FUTX 0 20000 Zero Type", "product <code>"},
        {"product MHIH7 MHI FUTX 1 20000 A name longer than the forty characters it may have",
         "product <code>"},
        {"auction HSIF6 on", ""},
        {"auction HSIF6 maybe", "auction"},
        {"auction NONE off", "no product"},
        {"dealer refuse 0 Desk closed", "dealer"},
        {"dealer refuse", "dealer"},
        {"dealer maybe", "dealer"},
        {"dealer accept", ""},
        {"dealer refuse -77 Desk closed", ""},
        {"market 1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SimControl control;
        std::string error;
        const bool isControl = ParseControlCommand(c.line, control, error);
        ASSERT_EQ(isControl, c.error != nullptr);
        if (!isControl)
            continue;
        // `Apply` is called only for a line that parsed without error, as `Take` passes on only
        // such controls.
        if (error.empty())
            error = controls.Apply(control);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        // An expected "" is a prefix of any text, so the check above would let an unexpected error
        // through; this one catches it.
        EXPECT_EQ(error.empty(), *c.error == '\0');
    }
    // "slow price -1" is missing because the parser refuses it before any server is reached.
    const std::vector<std::string> done{"drop", "stop", "start", "garbage", "slow 250"};
    EXPECT_EQ(first.done, done);
    EXPECT_EQ(second.done, done) << "a name stands for every server of the slot";
    EXPECT_TRUE(trade.Logic().LoginGate().Refusing());
    // Up from the 20000 set at the start; the refused "last HSIF6 0" has left no mark.
    EXPECT_EQ(trade.Logic().Market().LastPrice("HSIF6"), 20500);
    // The price lines hold the product's walk at their quote.
    const uint64_t held = trade.Logic().Market().Revision("HSIF6");
    trade.Logic().Market().Walk("HSIF6");
    // An unchanged revision shows that the walk step did nothing while the quote was held.
    EXPECT_EQ(trade.Logic().Market().Revision("HSIF6"), held);
    // A listed product is traded, described by the price servers and known to the trade server.
    EXPECT_EQ(trade.Logic().Market().LastPrice("MHIZ6"), 20000);
    ASSERT_TRUE(data.products.count("MHIZ6"));
    EXPECT_EQ(data.products["MHIZ6"].name, "Mini Future Dec");
    EXPECT_EQ(data.products["MHIZ6"].instrument, "MHI");
    EXPECT_TRUE(trade.Logic().Data().products.count("MHIZ6"));
    // Still on, because "auction HSIF6 maybe" was refused and "auction NONE off" named another
    // product.
    EXPECT_TRUE(trade.Logic().Market().InAuction("HSIF6"));
}

TEST(SimCommandTest, QueuedLinesRunBeforeTheFile)
{
    // With an empty path `Poll` returns after the queue, so no file is involved.
    SimCommandFile commands("");
    commands.Queue("drop trade");
    commands.Queue("market 2");
    std::vector<SimFrame> pushes;
    std::vector<std::string> errors;
    std::vector<SimControl> controls;
    commands.Poll(pushes, errors, nullptr, &controls);
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].verb, "drop");
    EXPECT_EQ(controls[0].target, "trade");
    ASSERT_EQ(pushes.size(), 1u);
    // The second poll finds the queue empty and adds nothing to the same vectors.
    commands.Poll(pushes, errors, nullptr, &controls);
    EXPECT_EQ(controls.size(), 1u) << "each runs once";
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace qm::sim
