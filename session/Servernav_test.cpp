/*
 * Drives the navigation state machines without a network: the fixture installs itself as the
 * request and profile seams and logs what the navigation asks for as short strings. A test feeds
 * in events (known pages, address replies, answers or failures), calls PollServerNavigation to
 * move the states, then compares the log, the states and the host lists. ServerNav and
 * LoginSettings are globals shared by the tests, so the fixture resets them around each one. The
 * page tests at the end need no fixture, since they hand reply text straight to the parsers and
 * check what comes out.
 */
#include "session/Servernav.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/ini/Inifile.h"
#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Regini.h"
#include "session/Loginsettings.h"
#include "session/Navpage.h"
#include "tests/support/Programstate.h"

namespace {

// The outer index of `hosts` is the host kind, so an empty inner list skips a kind. Each port
// encodes its place as 9000 + kind * 10 + position: the second long-price host (kind 2, position
// 1) gets 9021. A wrong port in a failed check therefore tells which host was mixed up.
TServerHostGroup MakeGroup(int32_t number, const char* name, std::vector<std::vector<const char*>> hosts)
{
    TServerHostGroup group;
    // Zeroes the unused host slots and the bytes behind each text as well, because the round-trip
    // test compares whole records with memcmp.
    std::memset(&group, 0, sizeof(group));
    group.groupNo = number;
    for (char(&text)[100] : group.name)
        std::snprintf(text, sizeof(text), "%s", name);
    for (size_t kind = 0; kind < hosts.size(); ++kind)
        for (size_t i = 0; i < hosts[kind].size(); ++i)
            AddGroupHost(group, static_cast<int>(kind), hosts[kind][i],
                         static_cast<uint16_t>(9000 + kind * 10 + i));
    return group;
}

std::vector<std::string> Hosts(const TServerHostList& list)
{
    std::vector<std::string> texts;
    for (const TServerHost& host : list)
        texts.push_back(std::string(host.host) + ":" + std::to_string(host.port));
    return texts;
}

// Fixture and seam implementation in one. The overrides only append to calls_, so a test sees both
// which requests were made and their order.
class ServerNavTest : public qm::testsupport::ProgramStateTest,
                      public TServerNavRequests,
                      public TServerNavProfile {
  protected:
    bool RequestPriceNavigation(bool second) override
    {
        // Logged before the result is returned, so a request that is refused because pageStarts_
        // is false still shows up in the log.
        calls_.push_back(second ? "page 21" : "page 20");
        return pageStarts_;
    }
    void RequestManualNavList() override { calls_.push_back("list"); }
    void RequestLinkAddress(int16_t code) override { calls_.push_back(std::to_string(code)); }
    void WriteManualServers() override { calls_.push_back("write profile"); }

    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time in separate folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-servernav-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Set before the settings root is chosen, so that the user's own configuration directory
        // is not the one in use.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        ServerNav = TServerNavigation();
        requestsToken_ = ServerNavRequests.Install(*this);
        profileToken_ = ServerNavProfile.Install(*this);
        LoginSettings = TLoginSettings();
        InitLoginReq();
    }
    // Releases both seams while the fixture still exists; otherwise they would go on referring to
    // a destroyed object.
    void TearDown() override
    {
        FreeLoginReq();
        ServerNav = TServerNavigation();
        requestsToken_.Release();
        profileToken_.Release();
        SetRegRoot("");
        std::filesystem::remove_all(folder_);
    }
    // Delivers the three replies that the Idle state waits for, without which polling does not get
    // as far as a page request.
    void ReceiveAllAddresses()
    {
        for (int16_t code : {83, 87, 88})
            NavAddressReceived(code);
    }
    // Reads the file from disk rather than through TIniFile, so a test can check the exact key
    // names of the stored layout.
    std::string ProfileText() const
    {
        std::stringstream text;
        text << std::ifstream(folder_ / "login.ini").rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
    std::vector<std::string> calls_;
    bool pageStarts_ = true;
    qm::SeamToken requestsToken_;
    qm::SeamToken profileToken_;
};

// Writes two groups through each layout, wiping ServerNav before each read so that nothing left in
// memory can pass for loaded data. The numbers 7 and 3 differ from the positions 0 and 1 and are
// not ascending, which shows that order and numbering both survive.
TEST_F(ServerNavTest, GroupsRoundTripThroughBothLayouts)
{
    ServerNav.showManualNavBox = true;
    ServerNav.useManualServer = true;
    ServerNav.manualServerIndex = 1;
    ServerNav.groups.Add(
        MakeGroup(7, "East", {{"ts.east"}, {"p1.east", "p2.east"}, {"lp.east"}, {"if.east"}}));
    ServerNav.groups.Add(MakeGroup(3, "West", {{}, {"p.west"}, {"lp1.west", "lp2.west"}, {}}));
    // A copy, since the resets below empty the list it is taken from.
    const std::vector<TServerHostGroup> written(ServerNav.groups.begin(), ServerNav.groups.end());

    auto expectWritten = [&](const char* layout) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(ServerNav.groups.Count(), 2);
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(ServerNav.groups.At(i), &written[static_cast<size_t>(i)],
                                  sizeof(TServerHostGroup)),
                      0);
    };
    {
        TRegIniFile root("Software\\quelmont");
        SaveServerGroups(root, "VQManualServer");
        ServerNav = TServerNavigation();
        LoadServerGroups(root, "VQManualServer");
    }
    expectWritten("settings");
    EXPECT_TRUE(ServerNav.useManualServer);
    EXPECT_EQ(ServerNav.manualServerIndex, 1);

    TIniFile profile((folder_ / "login.ini").string());
    ASSERT_TRUE(WriteProfileServerGroups(profile, "Broker"));
    // The group number, not the position, names the keys after GroupNo#i.
    EXPECT_NE(ProfileText().find("GroupNo#1=3"), std::string::npos);
    // Group number 3, host position 1, hence port 9000 + 20 + 1 = 9021.
    EXPECT_NE(ProfileText().find("LPHostGroupPort#3#1=9021"), std::string::npos);
    ServerNav = TServerNavigation();
    ReadProfileServerGroups(profile, "Broker");
    expectWritten("profile");
    // The reset before the read left this false, so reading the profile turned it on.
    EXPECT_TRUE(ServerNav.showManualNavBox);
}

// The stored count of 12 and the twelve host keys exceed the fixed array of ten, so reading must
// stop at p9. The host keys carry the group number 5, not its position 0. No name is stored, which
// makes the group take the default "VQ".
TEST_F(ServerNavTest, StoredCountAboveTenKeepsTheFirstTen)
{
    TIniFile profile((folder_ / "login.ini").string());
    profile.WriteInteger("Broker", "Count", 1);
    profile.WriteInteger("Broker", "GroupNo#0", 5);
    profile.WriteInteger("Broker", "QPCount#5", 12);
    for (int i = 0; i < 12; ++i)
        profile.WriteString("Broker", "QPHostGroupHost#5#" + std::to_string(i), "p" + std::to_string(i));
    ReadProfileServerGroups(profile, "Broker");
    ASSERT_EQ(ServerNav.groups.Count(), 1);
    const TServerHostKindSet& price = ServerNav.groups.At(0)->kinds[kNavPrice];
    EXPECT_EQ(price.count, 10);
    EXPECT_STREQ(price.hosts[9].host, "p9");
    EXPECT_STREQ(ServerNav.groups.At(0)->name[0], "VQ");
}

// A profile with a count of 0 turns the manual row off but does not clear groups that were already
// loaded.
TEST_F(ServerNavTest, ProfileWithoutGroupsHidesTheRowAndKeepsTheSettingsGroups)
{
    ServerNav.showManualNavBox = true;
    ServerNav.groups.Add(MakeGroup(1, "Kept", {{}, {"p"}}));
    TIniFile profile((folder_ / "login.ini").string());
    profile.WriteInteger("Broker", "Count", 0);
    ReadProfileServerGroups(profile, "Broker");
    EXPECT_FALSE(ServerNav.showManualNavBox);
    EXPECT_EQ(ServerNav.groups.Count(), 1);
}

// Checks the two reasons for refusal apart: 99 is a free number, so only the full list can refuse
// it, and after Clear there is plenty of room, so only the taken number can refuse the second 1.
TEST_F(ServerNavTest, GroupListRefusesAnEleventhGroupAndATakenNumber)
{
    for (int32_t n = 0; n < kNavGroupMax; ++n)
        EXPECT_TRUE(ServerNav.groups.Add(MakeGroup(n, "G", {})));
    EXPECT_FALSE(ServerNav.groups.Add(MakeGroup(99, "G", {})));
    ServerNav.groups.Clear();
    EXPECT_TRUE(ServerNav.groups.Add(MakeGroup(1, "G", {})));
    EXPECT_FALSE(ServerNav.groups.Add(MakeGroup(1, "H", {})));
}

// Each case ends with the links 83, 87 and 88 being asked for, whether a page answered or not; the
// cases differ in which pages are tried first. With answers {false, true}, page 20 is asked and
// fails, page 21 is asked and answers, and then the links follow. A page that is not known is
// passed over, and a request that cannot start is not waited for.
TEST_F(ServerNavTest, AutomaticNavigationWalksItsStates)
{
    struct Case {
        const char* name;
        bool known20;
        bool known21;
        bool pageStarts;
        std::vector<bool> answers; // per page request: answered (true) or failed
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"first page answers", true, true, true, {true}, {"page 20", "83", "87", "88"}},
        {"first fails, second answers",
         true,
         true,
         true,
         {false, true},
         {"page 20", "page 21", "83", "87", "88"}},
        {"both fail", true, true, true, {false, false}, {"page 20", "page 21", "83", "87", "88"}},
        {"only the second page known", false, true, true, {true}, {"page 21", "83", "87", "88"}},
        {"request cannot start", true, false, false, {}, {"page 20", "83", "87", "88"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetServerNavigation();
        calls_.clear();
        pageStarts_ = c.pageStarts;
        StartServerNavigation();
        if (c.known20)
            NavWebLinkCategory(20);
        if (c.known21)
            NavWebLinkCategory(21);
        ReceiveAllAddresses();
        size_t answer = 0;
        // The fixed number of steps makes a state machine that gets stuck fail the checks below
        // instead of hanging the test.
        for (int step = 0; step < 12; ++step) {
            PollServerNavigation();
            // An outcome may be delivered only while a request is pending, and each one is used
            // once, so the answers line up with the page requests.
            const bool waiting = ServerNav.autoState == NavAutoState::Requested1 ||
                                 ServerNav.autoState == NavAutoState::Requested2;
            if (waiting && answer < c.answers.size()) {
                if (c.answers[answer++])
                    OnPriceNavigationAnswer();
                else
                    OnPriceNavigationFailed();
            }
        }
        EXPECT_EQ(calls_, c.calls);
        EXPECT_EQ(ServerNav.autoState, NavAutoState::Done);
        EXPECT_FALSE(ServerNav.active);
    }
}

// With the link list complete and no page 20 or 21 in it, the navigation does not wait for all
// three replies: 83 is asked for as soon as its own reply is in. The second poll adds 87 and 88
// without repeating 83, and only then is the state Done.
TEST_F(ServerNavTest, WithoutNavigationPagesTheReceivedAddressesAreConnected)
{
    StartServerNavigation();
    NavAddressReceived(83);
    NavWebLinksComplete(true);
    PollServerNavigation();
    EXPECT_EQ(calls_, (std::vector<std::string>{"83"}));
    NavAddressReceived(87);
    NavAddressReceived(88);
    PollServerNavigation();
    EXPECT_EQ(calls_, (std::vector<std::string>{"83", "87", "88"}));
    EXPECT_EQ(ServerNav.autoState, NavAutoState::Done);
}

// Both machines are started, but the manual choice keeps the automatic one in Idle. The second
// poll shows that the list is not requested again while the first request is pending.
TEST_F(ServerNavTest, ManualServerChoiceSkipsAutomaticNavigationButStillLoadsTheList)
{
    ServerNav.useManualServer = true;
    StartServerNavigation();
    StartManualNavList();
    NavWebLinkCategory(20);
    ReceiveAllAddresses();
    PollServerNavigation();
    PollServerNavigation();
    EXPECT_EQ(calls_, (std::vector<std::string>{"list"}));
    EXPECT_EQ(ServerNav.autoState, NavAutoState::Idle);
}

// Every download fails, so the first request plus ten retries gives 11 requests before the state
// becomes Done. The fake clock is installed before the start so that the retry timer runs on it:
// 29 s after arming it still waits, and 2 s more takes it past the 30 s limit.
TEST_F(ServerNavTest, FailedListDownloadIsRetriedTenTimesEveryThirtySeconds)
{
    qm::FakeClock clock;
    qm::ScopedClock scoped(clock);
    StartManualNavList();
    ReceiveAllAddresses();
    int requests = 0;
    for (int round = 0; round < 40 && ServerNav.listState != NavListState::Done; ++round) {
        PollServerNavigation();
        if (ServerNav.listState == NavListState::Requested) {
            ++requests;
            OnManualNavListFailed();
            PollServerNavigation(); // arms the retry
            if (ServerNav.listState == NavListState::RetryWait) {
                clock.AdvanceSeconds(29);
                PollServerNavigation();
                EXPECT_EQ(ServerNav.listState, NavListState::RetryWait);
                clock.AdvanceSeconds(2);
            }
        }
    }
    EXPECT_EQ(requests, 11);
    EXPECT_EQ(ServerNav.listState, NavListState::Done);
    // One more poll after Done must not start a twelfth request.
    PollServerNavigation();
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "list"), 11);
}

// A group that came without trade hosts receives those of the login, skipping the empty second
// one, so its count is 2. A group with its own trade host keeps just that one. The profile is
// written through the seam, and the reload after Clear proves that the settings were saved too.
TEST_F(ServerNavTest, ParsedListGetsTheLoginTradeHostsAndIsSaved)
{
    ServerNav.showManualNavBox = true;
    SetNavigationTradeHosts("trade.one", "", "trade.three");
    StartManualNavList();
    ReceiveAllAddresses();
    PollServerNavigation();
    OnManualNavListParsing();
    ServerNav.groups.Add(MakeGroup(1, "NoTrade", {{}, {"p"}}));
    ServerNav.groups.Add(MakeGroup(2, "OwnTrade", {{"own.trade"}, {"p"}}));
    OnManualNavListDone();
    PollServerNavigation();
    EXPECT_EQ(ServerNav.listState, NavListState::Done);
    EXPECT_EQ(calls_.back(), "write profile");
    const TServerHostKindSet& filled = ServerNav.groups.At(0)->kinds[kNavTrade];
    ASSERT_EQ(filled.count, 2);
    EXPECT_STREQ(filled.hosts[0].host, "trade.one");
    EXPECT_STREQ(filled.hosts[1].host, "trade.three");
    EXPECT_EQ(ServerNav.groups.At(1)->kinds[kNavTrade].count, 1);

    ServerNav.groups.Clear();
    LoadServerGroups(*OpenRootIni(), "VQManualServer");
    EXPECT_EQ(ServerNav.groups.Count(), 2);
}

// The selection is a position, so index 0 picks the group numbered 4. Loading replaces the link's
// list instead of adding to it: the second load of 83 again yields two hosts, now with port 80 in
// place of 9010 and 9011.
TEST_F(ServerNavTest, SelectedGroupHostsBecomeTheLinkHostList)
{
    ServerNav.groups.Add(MakeGroup(4, "A", {{}, {"p1", "p2"}, {"lp1", "", "lp3"}, {}}));
    EXPECT_EQ(LoadNavigationGroupHosts(83), -1) << "no group selected";
    ServerNav.manualServerIndex = 0;
    EXPECT_EQ(LoadNavigationGroupHosts(83), 0);
    EXPECT_EQ(Hosts(LoginHostLists->price), (std::vector<std::string>{"p1:9010", "p2:9011"}));
    // An empty host ends the copy; the hosts before it stay.
    EXPECT_EQ(LoadNavigationGroupHosts(87), -1);
    EXPECT_EQ(Hosts(LoginHostLists->longPrice), (std::vector<std::string>{"lp1:9020"}));
    LoginSettings.defPort80 = true;
    EXPECT_EQ(LoadNavigationGroupHosts(83), 0);
    EXPECT_EQ(Hosts(LoginHostLists->price), (std::vector<std::string>{"p1:80", "p2:80"}));
    EXPECT_EQ(LoadNavigationGroupHosts(85), -1) << "not a price-side link";
}

// The first line of an answer must give the byte count of what follows it. A wrong count rejects
// the answer and leaves the old host in place. Once the count fits, the old lists are dropped and
// lines are taken up to the first bad one, so port 70000, beyond 16 bits, leaves an applied but
// empty list.
TEST(NavPageTest, AutomaticAnswerFillsThePriceSideLists)
{
    struct Case {
        const char* name;
        std::string body;
        bool applied;
        std::vector<std::string> price;
        std::vector<std::string> info;
    };
    auto withLength = [](const std::string& rest) { return std::to_string(rest.size()) + "\r\n" + rest; };
    const Case cases[] = {
        {"two kinds",
         withLength("83#p1:8001\r\n83#p2:8002\r\n88#i1:8003\r\n"),
         true,
         {"p1:8001", "p2:8002"},
         {"i1:8003"}},
        {"a bad line ends the list",
         withLength("83#p1:8001\r\n99#x:1\r\n88#i1:8003\r\n"),
         true,
         {"p1:8001"},
         {}},
        {"a port out of range ends the list", withLength("83#p1:70000\r\n"), true, {}, {}},
        {"wrong length", "5\r\n83#p1:8001\r\n", false, {"old:1"}, {}},
        {"access denied", "Access Denied", false, {"old:1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLoginHostLists lists;
        lists.price.push_back(MakeServerHost("old", 1));
        EXPECT_EQ(ApplyPriceNavigationAnswer(c.body, lists, false), c.applied);
        EXPECT_EQ(Hosts(lists.price), c.price);
        EXPECT_EQ(Hosts(lists.information), c.info);
    }
}

// Code 0 lines carry a group's three names, other lines a host. Group 2 has no name line, so its
// host line alone creates it. The eleventh 88 host finds its kind full and ends the parse, which
// still succeeds but never reaches group 3.
TEST(NavPageTest, ManualAnswerBuildsGroupsUpToTenHostsPerKind)
{
    std::string rest = "1#0#East#EastTC#EastSC\n1#83#p.east:8083\n2#87#lp.west:8087\n";
    for (int i = 0; i < 11; ++i)
        rest += "1#88#i" + std::to_string(i) + ":9000\n";
    rest += "3#0#Never#N#N\n";
    const std::string body = std::to_string(rest.size()) + "\n" + rest;
    TServerHostGroupList groups;
    ASSERT_TRUE(ParseManualNavList(body, groups, false));
    ASSERT_EQ(groups.Count(), 2) << "the eleventh host ended the parse";
    const TServerHostGroup& east = *groups.At(0);
    EXPECT_STREQ(east.name[1], "EastTC");
    EXPECT_EQ(east.kinds[kNavPrice].count, 1);
    EXPECT_EQ(east.kinds[kNavPrice].hosts[0].port, 8083);
    EXPECT_EQ(east.kinds[kNavInformation].count, 10);
    EXPECT_EQ(groups.At(1)->kinds[kNavLongPrice].count, 1);
}

// System, user and time travel in plain text beside the hash built from them. The last argument
// decides whether manualnav is added at the end.
TEST(NavPageTest, QueryIsSignedWithTheWordTimeSystemAndUser)
{
    const std::string query = BuildNavigationQuery(1, "SYS", "USER1", 1700000000, "WORD", true);
    EXPECT_NE(query.find("&action=vqnavigation&lang=1&ver=1&"), std::string::npos);
    // The hash is the upper-case MD5 of "WORD1700000000SYSUSER1".
    EXPECT_NE(query.find("&system_id=SYS&user_id=USER1&time=1700000000"), std::string::npos);
    EXPECT_NE(query.find("&hash=948CA474C512238BCB545AD39270B7EA&manualnav=1"), std::string::npos);
    EXPECT_EQ(BuildNavigationQuery(1, "SYS", "USER1", 1700000000, "WORD", false).find("manualnav"),
              std::string::npos);
}

} // namespace
