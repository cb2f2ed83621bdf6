/*
 * Feeds hand-built message bodies into a margin link and checks what the link sends and which
 * hooks it calls. A subclass of TMccLink records outgoing frames instead of transmitting them, so
 * no connection is needed. The fixture points the shared hook set at its own maps and members;
 * Receive passes a body through OnMessage, the hooks store what they are given, and the test then
 * reads the members. The hook set outlives a test but its lambdas refer to the fixture, so it is
 * filled before and emptied after each test.
 */
#include "links/Mcclink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Tcclink.h"
#include "links/Tcctestkit.h"

namespace {

using qm::test::SentFrame;
using qm::test::Wire;

class RecordingMccLink : public TMccLink {
  public:
    std::vector<SentFrame> sent;

    // Enters at OnMessage, past any frame decoding. The tests give pushes class 0 and replies
    // class 3. The length must fit 16 bits; the largest body here carries two arrays of 600
    // floats, about 4800 bytes.
    void Receive(uint16_t id, uint8_t msgClass, const std::string& body)
    {
        OnMessage(id, msgClass, reinterpret_cast<const uint8_t*>(body.data()),
                  static_cast<uint16_t>(body.size()));
    }

  protected:
    // Copies the payload by length, so zero bytes inside a binary body are kept. The 0 reports
    // success to the Send methods.
    int32_t Transmit(uint16_t id, uint8_t msgClass, const void* payload, int32_t length) override
    {
        sent.push_back({id, msgClass, std::string(static_cast<const char*>(payload), length)});
        return 0;
    }
};

// Bounded by the field size, because a key of 16 characters fills the field and leaves no
// terminator.
std::string MccKey(const char (&field)[16])
{
    return std::string(field, strnlen(field, 16));
}

// The margin lists as plain maps, with what the checks were called with.
class MccLinkTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TMccHooks& h = MccHooks();
        // Starts from an empty set. The fiAlert entries stay unset on purpose of the link's rule
        // that unset hooks are skipped, so no alert of theirs shows up in calls.
        h = {};
        h.clearAccounts = [this] { accounts.clear(); };
        h.addAccount = [this](const TAccMgnData& r) { accounts[MccKey(r.AccNo)] = r; };
        // Hands out a copy, so a change the link makes to the record reaches the map only through
        // replaceAccount.
        h.findAccount = [this](const char* account, TAccMgnData& r) {
            const auto found = accounts.find(account);
            if (found == accounts.end())
                return false;
            r = found->second;
            return true;
        };
        h.replaceAccount = [this](const TAccMgnData& r) { accounts[MccKey(r.AccNo)] = r; };
        h.setAccountsComplete = [this](bool complete) { accountsComplete = complete; };
        h.clearAEs = [this] { aes.clear(); };
        h.addAE = [this](const TAEMgnData& r) { aes[MccKey(r.AENo)] = r; };
        h.findAE = [this](const char* ae, TAEMgnData& r) {
            const auto found = aes.find(ae);
            if (found == aes.end())
                return false;
            r = found->second;
            return true;
        };
        h.replaceAE = [this](const TAEMgnData& r) { aes[MccKey(r.AENo)] = r; };
        h.mgnCallHasAcc = [this](const char* account) { return inCallList.count(account) > 0; };
        // The checks append to one list, so the tests compare their order as well as their number.
        h.mgnCallUpdateAcc = [this](const TAccMgnData& r) {
            calls.push_back("call update " + MccKey(r.AccNo));
        };
        h.cutMarginCheck = [this](const TAccMgnData& r) { calls.push_back("cut check " + MccKey(r.AccNo)); };
        h.marginAlertCheck = [this](const TAccMgnData& r) {
            calls.push_back("alert check " + MccKey(r.AccNo));
        };
        h.mgnCallListLoad = [this](uint8_t kind, const char* text, const float* fig577, const float* levels,
                                   int count) {
            listKind = kind;
            listText = text;
            listCount = count;
            // Copies count elements from both arrays, which holds only if the link has already cut
            // count to what the arrays contain.
            listLevels.assign(levels, levels + count);
            listFigures.assign(fig577, fig577 + count);
        };
        h.setHostRequestMode = [this](int mode) { hostMode = mode; };
        h.onHostReply = [this](const TAccMgnData& r, int32_t code) {
            hostReplyName = r.AccName;
            hostReplyCode = code;
        };
    }
    // The lambdas capture this fixture, which is gone after the test; left in place they would
    // point at a dead object.
    void TearDown() override { MccHooks() = {}; }

    // Lists the account subscriptions sent so far as "account/flag", in sending order. The flag
    // starts at -1, so a frame that lacks the field would read "ACC1/-1" and not pass for flag 0.
    std::vector<std::string> SubscribedAccounts() const
    {
        std::vector<std::string> out;
        for (const SentFrame& frame : link.sent) {
            if (frame.id != kMsgMgnAccMargin)
                continue;
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            // One byte more than is read, so a full 16-character account still ends in a NUL.
            char account[17] = {};
            int8_t flag = -1;
            body.GetBytes(tag::Account, account, 16);
            body.GetInt8(tag::Flag, &flag);
            out.push_back(std::string(account) + "/" + std::to_string(flag));
        }
        return out;
    }

    // An account in the margin list, as its entry (5003) put it there.
    TAccMgnData& Watch(const char* account)
    {
        TAccMgnData& record = accounts[account];
        record = {};
        std::strncpy(record.AccNo, account, sizeof record.AccNo);
        return record;
    }

    RecordingMccLink link;
    std::map<std::string, TAccMgnData> accounts;
    std::map<std::string, TAEMgnData> aes;
    std::map<std::string, int> inCallList;
    std::vector<std::string> calls;
    bool accountsComplete = false;
    // This and the -1 and 99 below are values no test expects, so a hook that was not called
    // cannot pass for one that was.
    int hostMode = -1;
    uint8_t listKind = 0;
    std::string listText;
    int listCount = -1;
    std::vector<float> listLevels;
    std::vector<float> listFigures;
    std::string hostReplyName;
    int32_t hostReplyCode = 99;
};

// The begin mark on the first entry has to drop OLD, and the end mark on the last has to set the
// complete flag, which is still false after the second entry. The accounts arrive as 3, 1, 2
// because the map sorts its keys: only the sent frames can show arrival order.
TEST_F(MccLinkTest, AccountBurstEmptiesTheListAndSubscribesEachInArrivalOrder)
{
    Watch("OLD");
    link.Receive(kMsgMgnAccountEntry, 0,
                 Wire()
                     .Text(tag::Account, "ACC3")
                     .U8(tag::Begin, 1)
                     .Text(tag::SystemId, "SYS")
                     .Text(tag::AccountName, "Three"));
    link.Receive(kMsgMgnAccountEntry, 0, Wire().Text(tag::Account, "ACC1").Text(tag::AccountName, "One"));
    EXPECT_FALSE(accountsComplete);
    link.Receive(kMsgMgnAccountEntry, 0,
                 Wire()
                     .Text(tag::Account, "ACC2")
                     .U8(tag::End, 1)
                     .Text(tag::TradeHost, "10.0.0.1")
                     .U16(tag::TradePort, 8080));
    EXPECT_TRUE(accountsComplete);
    EXPECT_EQ(SubscribedAccounts(), (std::vector<std::string>{"ACC3/0", "ACC1/0", "ACC2/0"}));
    // Comes before the lookups below, since operator[] would add a missing account and change the
    // size.
    EXPECT_EQ(accounts.size(), 3u);
    EXPECT_EQ(hostMode, 1) << "an entry with a system id";
    EXPECT_EQ(accounts["ACC2"].TradePort, 8080);
    EXPECT_STREQ(accounts["ACC3"].AccName, "Three");
}

// The release decides first: 8.8 gives mode 1 even with build 0, and 8.6 gives mode 0 even with
// build 9. At 8.7 the build decides, 6 giving mode 0 and 7 giving mode 1. The last row shows that
// a refused login still sets the mode while the link event reports the refusal.
TEST_F(MccLinkTest, LoginReplyChoosesTheHostRequestModeByServerRelease)
{
    const struct {
        double release, third;
        int32_t code;
        int mode;
        uint8_t event;
    } cases[] = {
        {8.7, 6.0, 0, 0, kLinkEventLoginAccepted}, {8.7, 7.0, 0, 1, kLinkEventLoginAccepted},
        {8.8, 0.0, 0, 1, kLinkEventLoginAccepted}, {8.6, 9.0, 0, 0, kLinkEventLoginAccepted},
        {8.8, 7.0, -3, 1, kLinkEventLoginRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.release) + " " + std::to_string(c.third));
        link.Receive(kMsgMgnLogin, 3,
                     Wire()
                         .Text(tag::UserId, "DEALER1")
                         .I32(tag::ReturnCode, c.code)
                         .Dbl(tag::Version, 1.0)
                         .Dbl(tag::Release, c.release)
                         .Dbl(tag::Build, c.third));
        EXPECT_EQ(hostMode, c.mode);
        EXPECT_EQ(link.LinkEvent, c.event);
    }
}

// The overnight call is the current call plus projected overnight margin less current initial
// margin, here 1000 + (5000 - 3000) = 3000, but 0 when there is no current call. The second row
// runs on the record the first one left, so it also shows the 3000 going back to 0.
TEST_F(MccLinkTest, MarginReplyFillsTheWatchedAccountAndComputesTheOvernightCall)
{
    std::strcpy(Watch("ACC1").AccName, "Kept Name");
    const struct {
        const char* what;
        double call;
        double expectedOvnCall;
    } cases[] = {{"call above zero", 1000, 1000 + (5000 - 3000)}, {"no call", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected list is for one reply, so the calls of the row before must go.
        calls.clear();
        link.Receive(kMsgMgnAccMargin, 3,
                     Wire()
                         .Text(tag::Account, "ACC1")
                         .Dbl(tag::ProjOvnMargin, 5000)
                         .Dbl(tag::CurIM, 3000)
                         .Dbl(tag::CurrentCall, c.call)
                         .Dbl(tag::TransAmount, 12.5)
                         .Dbl(tag::MarginableValue, 7.5)
                         .Dbl(tag::Figure642, 4));
        const TAccMgnData& r = accounts["ACC1"];
        EXPECT_DOUBLE_EQ(r.ProjOvnCall, c.expectedOvnCall);
        EXPECT_DOUBLE_EQ(r.Fig620, 12.5) << "620 absent: the transaction amount";
        EXPECT_DOUBLE_EQ(r.Fig621, 7.5);
        EXPECT_DOUBLE_EQ(r.Fig642, 4);
        EXPECT_STREQ(r.AccName, "Kept Name") << "fields the reply lacks keep their value";
        EXPECT_EQ(calls, (std::vector<std::string>{"call update ACC1", "cut check ACC1"}));
    }
}

// An account reply is used if the margin list or a margin-call list holds the account. NOBODY is
// in neither and triggers nothing; CALLED is only in a call list, so its checks run but no record
// is added.
TEST_F(MccLinkTest, RepliesForAccountsAndAEsNobodyWatchesChangeNothing)
{
    link.Receive(kMsgMgnAccMargin, 3, Wire().Text(tag::Account, "NOBODY").Dbl(tag::CurrentCall, 5));
    link.Receive(kMsgMgnAEMargin, 3, Wire().Text(tag::AeId, "AE9").Dbl(tag::CurrentCall, 5));
    EXPECT_TRUE(accounts.empty());
    EXPECT_TRUE(aes.empty());
    EXPECT_TRUE(calls.empty());

    inCallList["CALLED"] = 1;
    link.Receive(kMsgMgnAccMargin, 3, Wire().Text(tag::Account, "CALLED").Dbl(tag::CurrentCall, 5));
    EXPECT_TRUE(accounts.empty()) << "only the margin-call lists hold it";
    EXPECT_EQ(calls, (std::vector<std::string>{"call update CALLED", "cut check CALLED"}));
}

// An update differs from a reply: the call of 1000 does not recompute the overnight call, which
// stays 77, and the 642 in the body does not replace the stored 9. It runs the alert check before
// the cut check, and its update sequence ends up in UpdateTime.
TEST_F(MccLinkTest, UpdateKeepsTheOvernightCallAndFigure642AndRunsTheChecks)
{
    Watch("ACC1").ProjOvnCall = 77;
    accounts["ACC1"].Fig642 = 9;
    link.Receive(kMsgMgnAccUpdate, 0,
                 Wire()
                     .Text(tag::Account, "ACC1")
                     .Dbl(tag::CurrentCall, 1000)
                     .Dbl(tag::Figure642, 1)
                     .I32(tag::UpdateSequence, 1700000000));
    EXPECT_DOUBLE_EQ(accounts["ACC1"].ProjOvnCall, 77);
    EXPECT_DOUBLE_EQ(accounts["ACC1"].Fig642, 9);
    EXPECT_DOUBLE_EQ(accounts["ACC1"].CurrentCall, 1000);
    EXPECT_EQ(accounts["ACC1"].UpdateTime, 1700000000);
    EXPECT_EQ(calls, (std::vector<std::string>{"alert check ACC1", "cut check ACC1"}));
}

TEST_F(MccLinkTest, AEBurstSubscribesAndTheReplyUpdatesOnlyListedAEs)
{
    // One entry with both marks is a complete burst of its own.
    link.Receive(kMsgMgnAEEntry, 0, Wire().Text(tag::AeId, "AE01").U8(tag::Begin, 1).U8(tag::End, 1));
    // Stops the test here if nothing was sent, because the next line indexes the first frame.
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].id, kMsgMgnAEMargin);
    link.Receive(kMsgMgnAEMargin, 3,
                 Wire()
                     .Text(tag::AeId, "AE01")
                     .Text(tag::BaseCcy, "HKD")
                     .Dbl(tag::CurrentCall, 250)
                     .I32(tag::Num38, 3));
    EXPECT_DOUBLE_EQ(aes["AE01"].CurrentCall, 250);
    EXPECT_EQ(aes["AE01"].Num38, 3);
    // Takes exactly three characters, so the check does not depend on a terminator in the field.
    EXPECT_EQ(std::string(aes["AE01"].Ccy, 3), "HKD");
}

// The count used is the smallest of the count sent, the limit of 500 and the array length, and not
// below 0: 600 becomes 500 with 600 floats and 10 with 10 floats, and -4 becomes 0. The account
// text is passed on as it came, and its two names play no part in the count.
TEST_F(MccLinkTest, MarginCallListCountIsBoundByTheLimitAndTheArrays)
{
    const std::vector<float> six(600, 1.5f);
    const std::vector<float> ten(10, 2.5f);
    const struct {
        const char* what;
        int32_t count;
        const std::vector<float>* arrays;
        int expected;
    } cases[] = {
        {"count above 500", 600, &six, 500},
        {"arrays shorter than the count", 600, &ten, 10},
        {"negative count", -4, &ten, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The arrays travel as raw bytes, so ten floats make a field of 40.
        const size_t bytes = c.arrays->size() * sizeof(float);
        link.Receive(kMsgMgnCallList2, 0,
                     Wire()
                         .U8(tag::Byte613, 0)
                         .U8(tag::Mode614, 2)
                         .I32(tag::Count, c.count)
                         .Text(tag::Account, "A1,A2")
                         .Raw(tag::Figure577, c.arrays->data(), bytes)
                         .Raw(tag::MarginLevel, c.arrays->data(), bytes));
        EXPECT_EQ(listCount, c.expected);
        EXPECT_EQ(listKind, 2);
        EXPECT_EQ(listText, "A1,A2");
        EXPECT_EQ(listLevels, std::vector<float>(c.arrays->begin(), c.arrays->begin() + c.expected));
        EXPECT_EQ(listFigures, listLevels);
    }
}

// The accepted reply runs first, so the second one has to replace both the code and the name it
// left behind. The name sent along with the refusal must not reach the hook.
TEST_F(MccLinkTest, AccountReplyGoesToTheSystemSwitchWithItsCode)
{
    link.Receive(kMsgMgnAccountQuery, 3,
                 Wire()
                     .Text(tag::Account, "ACC9")
                     .I32(tag::ReturnCode, 0)
                     .Text(tag::AccountName, "Nine")
                     .Text(tag::SystemId, "SYS2"));
    EXPECT_EQ(hostReplyCode, 0);
    EXPECT_EQ(hostReplyName, "Nine");
    link.Receive(
        kMsgMgnAccountQuery, 3,
        Wire().Text(tag::Account, "ACC9").I32(tag::ReturnCode, -7).Text(tag::AccountName, "Ignored"));
    EXPECT_EQ(hostReplyCode, -7);
    EXPECT_EQ(hostReplyName, "") << "a refused query carries the account only";
}

TEST_F(MccLinkTest, LoginKeyTravelsOnlyWhereItMay)
{
    const uint32_t rights[8] = {4};
    TMarginLoginRequest request{"DEALER1", 3, 1.0, 2.0, 3.0, 0, rights, 8, "SIM", "SYS", nullptr};
    request.readLoginKey = [](char* key, int size) {
        std::snprintf(key, static_cast<size_t>(size), "KEY-DEALER1");
    };
    // The recorded frames are cleared in each pass, so sent[0] is the login just made and not the
    // one from the pass before.
    for (bool allowed : {false, true}) {
        link.sent.clear();
        link.AllowUnencryptedSecrets(allowed);
        ASSERT_EQ(link.SendLogin(request), 0);
        const TMsgData body(static_cast<const void*>(link.sent[0].body.data()),
                            static_cast<uint32_t>(link.sent[0].body.size()));
        char key[32] = {};
        uint32_t length = 0;
        // The key field has to be in the body in both passes; only its content depends on the
        // permission.
        ASSERT_NE(body.FindField(tag::LinkLoginKey, &length), nullptr);
        body.GetBytes(tag::LinkLoginKey, key, sizeof key - 1);
        EXPECT_EQ(std::string(key), allowed ? "KEY-DEALER1" : "");
        int8_t count = 0;
        EXPECT_EQ(body.GetInt8(tag::Count, &count), 0);
        EXPECT_EQ(count, 8);
    }
}

} // namespace
