/*
 * Drives a system switch from the rows through StartSystemSwitch to the login that connects, and
 * then the grid that offers those rows. The fixture installs itself as the logout and as the login
 * profiles, and its pop-up host writes to the same call list, so a case can check what was called
 * and in which order. The code under test works on program-wide state, which SetUp fills and
 * TearDown puts back. Where a case needs the logout finished, it sets SwitchSystemState itself.
 */
#include "session/Switchsystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "links/Loginstate.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Switchsystemtbl.h"
#include "tests/support/Programstate.h"

namespace {

// The same name goes into the slot of each language, so the row texts do not depend on which one
// is read.
TCasSystem System(const char* systemId, const char* userId, const char* name)
{
    TCasSystem system{};
    std::snprintf(system.systemId, sizeof(system.systemId), "%s", systemId);
    std::snprintf(system.userId, sizeof(system.userId), "%s", userId);
    for (char(&text)[41] : system.name)
        std::snprintf(text, sizeof(text), "%s", name);
    return system;
}

// Only the first host is filled, as "host:port"; the connect splits it, so "b.test:9001" becomes
// host b.test and port 9001.
TSysConInfo Profile(const char* systemId, const char* name, const char* host)
{
    TSysConInfo info{};
    std::snprintf(info.systemId, sizeof(info.systemId), "%s", systemId);
    for (char(&text)[40] : info.names)
        std::snprintf(text, sizeof(text), "%s", name);
    std::snprintf(info.hosts[0], sizeof(info.hosts[0]), "%s", host);
    return info;
}

// Notes the pop-ups ("popup <text>").
class SwitchSystemIoHost final : public qm::TCommonioHost {
  public:
    explicit SwitchSystemIoHost(std::vector<std::string>& calls) : calls_(calls) {}
    void QueuePopup(const std::string& text, const std::string&) override
    {
        calls_.push_back("popup " + text);
    }

  private:
    std::vector<std::string>& calls_;
};

// Two of the seams point at the fixture itself, and commonioToken_ is declared before io_ and so
// is destroyed after it. That is why TearDown releases the tokens by hand, while the hosts still
// exist.
class SwitchSystemTest : public qm::testsupport::ProgramStateTest,
                         public TSwitchProfileHosts,
                         public TSwitchSystemLogout {
  protected:
    qm::SeamToken commonioToken_;
    qm::SeamToken profileHostsToken_;
    qm::SeamToken logoutToken_;
    void Logout() override { calls_.push_back("logout"); }
    // Answers any name with one host that differs from both cloud hosts, so the connected host
    // tells which source was used.
    std::string HostOfName(const std::string& name) override
    {
        calls_.push_back("host of " + name);
        return "profile.host:7000";
    }
    void SetUp() override
    {
        SetLanguage(0);
        // System id and user id match the first entry of CasSystems, which makes SYSA the row in
        // use and SYSB the one to switch to.
        std::snprintf(LoginSystemId, sizeof(LoginSystemId), "SYSA");
        std::snprintf(LoginSession.userId, sizeof(LoginSession.userId), "UA");
        // The names start with a space because a row name is the profile name and the system name
        // put together: "Broker" and " Two" give "Broker Two".
        CasSystems.systems = {System("SYSA", "UA", " One"), System("SYSB", "UB", " Two")};
        CloudState.sysConInfo = {Profile("SYSA", "Broker", "a.test:9000"),
                                 Profile("SYSB", "Broker", "b.test:9001")};
        commonioToken_ = qm::CommonioHost.Install(io_);
        logoutToken_ = SwitchSystemLogout.Install(*this);
        profileHostsToken_ = SwitchProfileHosts.Install(*this);
        TradeHosts.list = &tradeList_;
        SwitchSystemState = SwitchState::None;
    }
    void TearDown() override
    {
        logoutToken_.Release();
        profileHostsToken_.Release();
        SwitchRequest = TSwitchRequest();
        CasSystems = TCasSystemList();
        CloudState = TCloudState();
        TradeHosts = TLinkHosts();
        commonioToken_.Release();
        LoginSystemId[0] = '\0';
        LoginSession = TLoginSession();
        SwitchSystemState = SwitchState::None;
        SetLanguage(LANG_ENGLISH); // a grid case switches it; the next suites expect English
    }

    TServerHostList tradeList_;
    std::vector<std::string> calls_;
    SwitchSystemIoHost io_{calls_};
};

TEST_F(SwitchSystemTest, RowsNameTheSystemsAndMarkTheOneInUse)
{
    std::vector<TSwitchSystemRow> rows = SwitchSystemRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Broker One");
    EXPECT_TRUE(rows[0].inUse);
    EXPECT_EQ(rows[1].name, "Broker Two");
    EXPECT_EQ(rows[1].userId, "UB");
    EXPECT_FALSE(rows[1].inUse);
    EXPECT_FALSE(StartSystemSwitch(rows[0])) << "the row in use";
    EXPECT_TRUE(calls_.empty());

    // A cloud profile without the system marks it; no profile at all asks for one.
    CloudState.sysConInfo.pop_back();
    EXPECT_EQ(SwitchSystemRows()[1].name, "### Two");
    CloudState.sysConInfo.clear();
    rows = SwitchSystemRows();
    EXPECT_EQ(rows[1].name, "??? Two");
    EXPECT_FALSE(StartSystemSwitch(rows[1]));
    // The list holds the pop-up alone: no host was looked up and no logout sent before the switch
    // was refused.
    EXPECT_EQ(calls_, (std::vector<std::string>{"popup No System Profile"}));
    EXPECT_EQ(SwitchSystemState, SwitchState::None);
}

TEST_F(SwitchSystemTest, RowStartsTheSwitchAndTheLoginTickConnectsToTheTarget)
{
    const std::vector<TSwitchSystemRow> rows = SwitchSystemRows();
    ASSERT_TRUE(StartSystemSwitch(rows[1]));
    // The target's host is looked up before the logout, and by the full row name, not just the
    // profile name.
    EXPECT_EQ(calls_, (std::vector<std::string>{"host of Broker Two", "logout"}));
    EXPECT_EQ(SwitchSystemState, SwitchState::Requested);
    EXPECT_EQ(SwitchRequest.systemId, "SYSB");
    EXPECT_EQ(SwitchRequest.userId, "UB");

    SwitchSystemState = SwitchState::ReadyToLogin; // logged out, the login tick is due
    SwitchSystemLogin();
    EXPECT_EQ(SwitchSystemState, SwitchState::LoggingIn);
    // One host remains, split from "profile.host:7000"; SYSB's cloud host b.test:9001 is passed
    // over because the login profile gave one.
    ASSERT_EQ(tradeList_.size(), 1u);
    EXPECT_STREQ(tradeList_[0].host, "profile.host");
    EXPECT_EQ(tradeList_[0].port, 7000);
    EXPECT_STREQ(LoginSession.userId, "UB");
    EXPECT_TRUE(SwitchRequest.systemId.empty());
    EXPECT_EQ(SwitchRequest.displayName, "Broker Two") << "kept for the rows after the switch";
}

TEST_F(SwitchSystemTest, WithoutAProfileHostTheCloudProfileHostIsUsed)
{
    profileHostsToken_.Release();
    ASSERT_TRUE(StartSystemSwitch(SwitchSystemRows()[1]));
    // Called while the state is still Requested, and it connects all the same: waiting for
    // ReadyToLogin is left to the login tick.
    SwitchSystemLogin();
    ASSERT_EQ(tradeList_.size(), 1u);
    EXPECT_STREQ(tradeList_[0].host, "b.test");
    EXPECT_EQ(tradeList_[0].port, 9001);
}

TEST_F(SwitchSystemTest, SwitchLoginWithoutRequestOrProfileDoesNothing)
{
    SwitchSystemState = SwitchState::ReadyToLogin;
    SwitchSystemLogin();
    EXPECT_EQ(SwitchSystemState, SwitchState::ReadyToLogin);
    // A request is there now, but SYSZ is in no cloud profile, so the state must stay as it is and
    // the host list empty.
    SwitchRequest = {"SYSZ", "", "", "UZ"};
    SwitchSystemLogin();
    EXPECT_EQ(SwitchSystemState, SwitchState::ReadyToLogin) << "no profile of that system";
    EXPECT_TRUE(tradeList_.empty());
}

TEST_F(SwitchSystemTest, GridHasTheTitleRowThenTheSystemsWithTheOneInUseMarked)
{
    TSwitchSystemTbl table;
    table.Refresh();
    EXPECT_EQ(table.Caption(), "Switch System #");
    ASSERT_EQ(table.RowCount(), 3);
    EXPECT_TRUE(table.HasSystems());
    const std::vector<std::vector<std::string>> cells = {
        {"System Name", "User Id", "Status"}, {"Broker One", "UA", "In Use"}, {"Broker Two", "UB", "Switch"}};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col)
            EXPECT_EQ(table.Cell(col, row), cells[size_t(row)][size_t(col)]) << col << "," << row;
    EXPECT_EQ(table.Cell(3, 1), "");
    EXPECT_EQ(table.Cell(0, 3), "");
    EXPECT_TRUE(table.Look(0, 1).red);
    EXPECT_FALSE(table.Look(0, 1).bold);
    EXPECT_TRUE(table.Look(2, 1).bold);
    EXPECT_FALSE(table.Look(2, 2).red);
    EXPECT_FALSE(table.Look(0, 0).red) << "the title row";

    SetLanguage(1);
    table.Refresh();
    EXPECT_EQ(table.Cell(0, 0), "系統名稱");
    EXPECT_EQ(table.Cell(2, 1), "使用中");

    // No system: one empty row under the titles, nothing to double-click.
    CasSystems.systems.clear();
    CloudState.sysConInfo.clear();
    table.Refresh();
    EXPECT_EQ(table.Caption(), "切換系統");
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_FALSE(table.HasSystems());
    EXPECT_EQ(table.Cell(0, 1), "");
    // Row 1 is drawn but has no system behind it, so RowAt gives null and StartSystemSwitch is not
    // reached; hence no pop-up either.
    EXPECT_FALSE(table.DblClickCell(1));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(SwitchSystemTest, GridDoubleClickSwitchesOnlyFromAnotherSystemsRow)
{
    TSwitchSystemTbl table;
    table.Refresh();
    // Rows -1 and 3 lie outside, 0 is the titles and 1 is the system in use, which leaves row 2 as
    // the one that can switch.
    for (int32_t row : {-1, 0, 1, 3})
        EXPECT_FALSE(table.DblClickCell(row)) << row;
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(table.DblClickCell(2));
    EXPECT_EQ(calls_, (std::vector<std::string>{"host of Broker Two", "logout"}));
    EXPECT_EQ(SwitchSystemState, SwitchState::Requested);
}

} // namespace
