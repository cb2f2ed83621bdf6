/*
 * Each test seeds raw text into a throwaway settings tree, runs the option readers or savers, then
 * compares the global option members or the stored text. The members, rights, hooks and current
 * user are process-wide, so the fixture resets them before and after each test. Tests change
 * rights or hooks before the read or save that consults them. One pass walks the whole descriptor
 * table generically, changing and comparing members by kind, while the others pin single rules
 * such as gates, fallbacks and carried values.
 */
#include "core/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Commondata.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "tests/support/Programstate.h"

namespace {

// Gives each test an empty settings directory, a logged-in user, no rights and default options. A
// test that needs a right or a hook sets it in its own body.
class OptionsTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // A writable array, not a literal pointer, because mkdtemp replaces the X characters in
        // place with the name it created.
        char pattern[] = "/tmp/qm-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The final 1 overwrites a value already in the environment. This precedes every ini the
        // tests open.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("alice@tradesrv");
        UserRights.Clear();
        qm::testing::ResetOptions();
    }
    void TearDown() override
    {
        UserRights.Clear();
        // Also drops the hooks: some tests install lambdas that capture their locals by reference,
        // and those locals are gone by now.
        qm::testing::ResetOptions();
        SetRegUser("");
        std::filesystem::remove_all(dir_);
    }

    // Stores text whatever the option's kind, so a test can plant damaged or overlong values. The
    // ini is closed before returning, so a following read opens its own. The value goes to
    // whichever user SetRegUser named last.
    static void WriteUser(const char* section, const char* name, const std::string& value)
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteString(section, name, value);
        EXPECT_TRUE(CloseIni(std::move(ini)));
    }
    // The fallback text tells an absent value from one stored empty, which lets a test prove that
    // a save skipped a row.
    static std::string ReadUser(const char* section, const char* name)
    {
        TRegIniPtr ini = OpenUserIni();
        return ini->ReadString(section, name, "<missing>");
    }

    std::string dir_;
};

// A value other than the member's default, of the member's kind.
void ChangeMember(const TOptionField& field)
{
    switch (field.kind) {
    case TOptionField::Kind::Flag:
        *static_cast<bool*>(field.address) = !*static_cast<bool*>(field.address);
        break;
    case TOptionField::Kind::Int:
        *static_cast<int32_t*>(field.address) += 7;
        break;
    case TOptionField::Kind::Word:
        *static_cast<uint16_t*>(field.address) += 7;
        break;
    case TOptionField::Kind::Byte:
        *static_cast<uint8_t*>(field.address) += 7;
        break;
    case TOptionField::Kind::Double:
        *static_cast<double*>(field.address) += 0.25;
        // A quarter is exact in binary and visible in the six decimals that MemberText prints, for
        // example 0.5 becomes "0.750000".
        break;
    case TOptionField::Kind::Text:
        *static_cast<std::string*>(field.address) += "-x";
        break;
    case TOptionField::Kind::Buffer:
        // The count strncat takes excludes the terminator, hence the extra 1. With "acmapping.csv"
        // in 261 bytes it is 261 - 1 - 13 = 247, and a full buffer would give 0 and stay
        // unchanged.
        std::strncat(static_cast<char*>(field.address), "x",
                     field.size - 1 - std::strlen(static_cast<char*>(field.address)));
        break;
    }
}

// Turns a member of any kind into text, so that values of different types can be kept in one list
// and compared after the round trip.
std::string MemberText(const TOptionField& field)
{
    switch (field.kind) {
    case TOptionField::Kind::Flag:
        return std::to_string(*static_cast<bool*>(field.address));
    case TOptionField::Kind::Int:
        return std::to_string(*static_cast<int32_t*>(field.address));
    case TOptionField::Kind::Word:
        return std::to_string(*static_cast<uint16_t*>(field.address));
    case TOptionField::Kind::Byte:
        return std::to_string(*static_cast<uint8_t*>(field.address));
    case TOptionField::Kind::Double:
        return std::to_string(*static_cast<double*>(field.address));
    case TOptionField::Kind::Text:
        return *static_cast<std::string*>(field.address);
    case TOptionField::Kind::Buffer:
        return static_cast<const char*>(field.address);
    }
    return {};
}

// Every row that is both read and saved comes back as it was saved, and
// every row names a distinct value of its set.
TEST_F(OptionsTest, EveryReadAndSavedRowRoundTrips)
{
    for (int right = 0; right < 256; ++right)
        UserRights.Set(right, true); // every gate open
    for (TOptionSet set : {TOptionSet::Machine, TOptionSet::User, TOptionSet::ChartTrading}) {
        // Starts each set from defaults, so changes made for the previous set do not leak into
        // this one.
        qm::testing::ResetOptions();
        std::vector<std::pair<const TOptionRow*, std::string>> saved;
        std::vector<std::string> names;
        ForEachOptionRow([&](const TOptionRow& row) {
            if (row.set != set)
                return;
            // Collected before the use filter, so read-only and save-only rows take part in the
            // duplicate check too.
            names.push_back(std::string(row.section) + "/" + row.name);
            if (row.use != TOptionUse::ReadAndSave)
                return;
            ChangeMember(row.member);
            // Keeps the row's address beyond the visit, which relies on ForEachOptionRow passing
            // the table's own rows and not temporaries.
            saved.emplace_back(&row, MemberText(row.member));
        });
        std::vector<std::string> unique = names;
        // Sorting puts equal names side by side, which is what adjacent_find needs to detect a
        // duplicate.
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end()) << "a value named twice";

        TRegIniPtr ini = set == TOptionSet::Machine ? OpenRootIni() : OpenUserIni();
        SaveOptionRows(set, *ini);
        // Without this reset the members would still hold the changed values, and the comparison
        // would pass even if nothing had been read.
        qm::testing::ResetOptions();
        ReadOptionRows(set, *ini);
        for (const auto& [row, text] : saved)
            EXPECT_EQ(MemberText(row->member), text) << row->section << "/" << row->name;
    }
}

// Another folder's option: its own struct and rows, registered once.
struct TPriceAlertOptions {
    int32_t RepeatSeconds = 30;
    std::string Tune = "ding.wav";
};
TPriceAlertOptions PriceAlerts;
const TPriceAlertOptions kPriceAlertDefaults{};
// The rows hold the addresses of PriceAlerts and kPriceAlertDefaults, so both are globals that
// outlive any registration. One row carries its value over and the other has a fixed default, to
// cover both kinds.
const TOptionRow kPriceAlertRows[] = {
    OptionRow(TOptionSet::User, "PriceAlert", "RepeatSeconds", PriceAlerts.RepeatSeconds,
              kPriceAlertDefaults.RepeatSeconds),
    OptionRow(TOptionSet::User, "PriceAlert", "Tune", PriceAlerts.Tune, kPriceAlertDefaults.Tune,
              TOptionDefault::Fixed),
};

TEST_F(OptionsTest, AFolderAddsAnOptionWithARowOfItsOwn)
{
    qm::Installation folder;
    RegisterOptionRows(folder, kPriceAlertRows);
    WriteUser("PriceAlert", "RepeatSeconds", "45");
    ReadUserOptions();
    EXPECT_EQ(PriceAlerts.RepeatSeconds, 45);
    EXPECT_EQ(PriceAlerts.Tune, "ding.wav");

    PriceAlerts.Tune = "bell.wav";
    SaveUserOptions();
    EXPECT_EQ(ReadUser("PriceAlert", "Tune"), "bell.wav");
    // Done while the folder is still registered: its rows go at the end of this body, before
    // TearDown, whose reset would then no longer reach PriceAlerts.
    qm::testing::ResetOptions();
    EXPECT_EQ(PriceAlerts.RepeatSeconds, 30) << "a reset covers registered rows too";
}

// The rows stay while any installation that added them stands.
TEST_F(OptionsTest, AFoldersRowsGoWithTheLastInstallationThatAddedThem)
{
    // Held by pointer so that it can end in the middle of the test, after the scoped first
    // installation has already gone.
    auto second = std::make_unique<qm::Installation>();
    {
        qm::Installation first;
        RegisterOptionRows(first, kPriceAlertRows);
        RegisterOptionRows(*second, kPriceAlertRows);
    }
    WriteUser("PriceAlert", "RepeatSeconds", "45");
    ReadUserOptions();
    EXPECT_EQ(PriceAlerts.RepeatSeconds, 45);
    second.reset();
    WriteUser("PriceAlert", "RepeatSeconds", "50");
    ReadUserOptions();
    EXPECT_EQ(PriceAlerts.RepeatSeconds, 45) << "no row reads it any more";
    qm::testing::ResetOptions();
    EXPECT_EQ(PriceAlerts.RepeatSeconds, 45) << "nor resets it";
    // Restored by hand, since no registered row covers the struct now and a later test would
    // otherwise inherit 45.
    PriceAlerts = kPriceAlertDefaults;
}

TEST_F(OptionsTest, MachineSettingsReadWithDefaultsAndFixedPages)
{
    {
        TRegIniPtr root = OpenRootIni();
        root->WriteString("General", "EnableTestMenu", "1");
        root->WriteString("General", "ClientAtsMode", "2");
        root->WriteString("General", "TradeTableUpdateInterval", "1.25");
        root->WriteString("TraderAPI", "OrderPort", "9100");
        root->WriteString("General", "GUID", std::string(80, 'g'));
        EXPECT_TRUE(CloseIni(std::move(root)));
    }
    // Moves the member off its default first, so the later check shows a restored value and not an
    // untouched one.
    WebPages.AccSrchPage = "changed.php";
    bool applied = false;
    // Assigning a whole hook set leaves every member not named here empty.
    OptionHooks() = {.applyMainTopmost = [&](bool) { applied = true; }};

    ReadGeneralSettings();
    EXPECT_TRUE(MachineOptions.EnableTestMenu);
    EXPECT_EQ(ClientAtsMode, 2);
    EXPECT_DOUBLE_EQ(MachineOptions.TradeTableUpdateInterval, 1.25);
    EXPECT_EQ(TraderApi.OrderPort, 9100);
    EXPECT_EQ(TraderApi.PricePort, 8093);
    EXPECT_EQ(std::string(MachineOptions.GUID), std::string(64, 'g')) << "a longer text is cut to its buffer";
    EXPECT_EQ(WebPages.AccSrchPage, "acc_srch.php") << "a fixed default is restored";
    EXPECT_TRUE(MachineOptions.AutoRelogin);
    EXPECT_TRUE(applied);
}

TEST_F(OptionsTest, ASecondUserKeepsTheFirstUsersValuesWhereTheirKeyIsSilent)
{
    WriteUser("General", "ClickMethod", "1");
    WriteUser("General", "ReloginIntv", "90");
    ReadUserOptions();
    EXPECT_EQ(WindowOptions.ClickMethod, 1);
    EXPECT_EQ(WindowOptions.ReloginIntv, 90);

    // Switches the key without resetting the options, as a re-login in the same process would, so
    // alice's values are still in the members.
    SetRegUser("bob@tradesrv");
    WriteUser("General", "ReloginIntv", "30");
    ReadUserOptions();
    EXPECT_EQ(WindowOptions.ClickMethod, 1) << "missing in bob's key: alice's value stays";
    EXPECT_EQ(WindowOptions.ReloginIntv, 30);
    EXPECT_EQ(OrderRequest.MaxQty, 5) << "a fixed default does not carry over";
}

TEST_F(OptionsTest, MaxOrderValueNeedsItsRightAndSavingWithoutItKeepsTheStoredLimit)
{
    WriteUser("OrderRequest", "MaxOrderValue", "250000");
    ReadUserOptions();
    EXPECT_EQ(OrderRequest.MaxOrderValue, 0);
    // The member holds 0 at this point. The closed gate makes the save skip the row, otherwise
    // that 0 would replace the stored 250000.
    SaveUserOptions();
    EXPECT_EQ(ReadUser("OrderRequest", "MaxOrderValue"), "250000");

    SetRight(Right::OrderValueLimit, true);
    ReadUserOptions();
    EXPECT_EQ(OrderRequest.MaxOrderValue, 250000);
}

TEST_F(OptionsTest, MarketOrderGatesClearTheFlagsButKeepTheTicks)
{
    WriteUser("General", "EnableClientMarketOrder", "1");
    WriteUser("General", "ClientMarketOrderTicks", "9");
    WriteUser("General", "EnableQuickClose", "1");
    OrderKeys.EnableClientMarketOrder = OrderKeys.EnableQuickClose = true;
    // 3 differs from both the default 5 and the stored 9, so the check can tell a kept member from
    // a reset or a read one.
    OrderKeys.ClientMarketOrderTicks = 3;
    ReadUserOptions();
    EXPECT_FALSE(OrderKeys.EnableClientMarketOrder);
    EXPECT_FALSE(OrderKeys.EnableQuickClose);
    EXPECT_EQ(OrderKeys.ClientMarketOrderTicks, 3);

    SetRight(Right::ClientMarketOrder, true);
    ReadUserOptions();
    EXPECT_TRUE(OrderKeys.EnableClientMarketOrder);
    EXPECT_EQ(OrderKeys.ClientMarketOrderTicks, 9);
    EXPECT_FALSE(OrderKeys.EnableQuickClose) << "quick close needs a second right";
    SetRight(Right::QuickClose, true);
    ReadUserOptions();
    EXPECT_TRUE(OrderKeys.EnableQuickClose);
}

TEST_F(OptionsTest, SingleWindowLayoutForcesOneKeyCloseOffAndSavesNeither)
{
    SetRight(Right::OneKeyClose, true);
    WriteUser("General", "NewOneKeyClose", "1");
    OptionHooks() = {.isSingleWindow = [] { return true; }};
    ReadUserOptions();
    EXPECT_FALSE(WindowOptions.NewOneKeyClose);
    // NewOneKeyClose is now false in memory while the key holds "1". Skipping the row keeps the
    // user's choice for the time the layout is no longer single-window.
    SaveUserOptions();
    EXPECT_EQ(ReadUser("General", "NewOneKeyTicks"), "<missing>");
    EXPECT_EQ(ReadUser("General", "NewOneKeyClose"), "1");

    OptionHooks() = {};
    ReadUserOptions();
    EXPECT_TRUE(WindowOptions.NewOneKeyClose);
}

TEST_F(OptionsTest, ValuesAsStoredByOlderOrDamagedSettings)
{
    // Level1 exists only in this section and is taken from it as 7. Level2 is in both sections,
    // and the 60 under LongPriceDepth wins over the 70 here.
    WriteUser("LongPriceQueue", "Level1", "7");
    WriteUser("LongPriceQueue", "Level2", "70");
    WriteUser("LongPriceDepth", "Level2", "60");
    WriteUser("OrderRequest", "PriceDev", "abc");
    // 400 characters meet a 261-byte buffer, so 260 remain beside the terminator.
    WriteUser("General", "AccNoLookupFile", std::string(400, 'a'));
    WriteUser("General", "CataMenuLastUpdate", "1700000000");
    // Only the trade flag is stored; the AE and initiator flags checked below follow it.
    WriteUser("General", "TradeSound", "1");
    ReadUserOptions();
    EXPECT_EQ(LongPriceDepth.Level1, 7);
    EXPECT_EQ(LongPriceDepth.Level2, 60);
    EXPECT_EQ(OrderRequest.PriceDev, 0) << "a damaged number reads as 0";
    EXPECT_EQ(std::string(WindowOptions.AccNoLookupFile).size(), sizeof WindowOptions.AccNoLookupFile - 1);
    EXPECT_EQ(DownloadStamps.CataMenuLastUpdate, 0) << "no cloud profile: the stamps start afresh";
    EXPECT_TRUE(Alerts.AETradeSound);
    EXPECT_TRUE(Alerts.SoundSettings[sndInitiatorTrade].enabled);
    // Pins the file list to the enum order: sndMgnAlert2 is 9, the tenth entry.
    EXPECT_EQ(Alerts.SoundSettings[sndMgnAlert2].fileName, "watchdog2.wav");

    OptionHooks() = {.hasProfile = [] { return true; }};
    ReadUserOptions();
    EXPECT_EQ(DownloadStamps.CataMenuLastUpdate, 1700000000);
}

TEST_F(OptionsTest, LogoutSettingsNeedAUserKey)
{
    int saves = 0;
    UpdateActionTime = 1234;
    // The id contains one backslash, the separator of registry paths, so used raw it could be
    // taken for a nested key.
    OptionHooks() = {.profileSystemId = [] { return std::string("sys\\1"); },
                     .fiAlertSave = [&] { ++saves; }};
    // An empty user means nobody is logged in, and the save hook must then not run.
    SetRegUser("");
    SaveLogoutSettings();
    EXPECT_EQ(saves, 0);

    SetRegUser("alice@tradesrv");
    SaveLogoutSettings();
    EXPECT_EQ(saves, 1);
    TRegIniPtr root = OpenRootIni();
    EXPECT_EQ(root->GetKeyNames("Profile").size(), 1u) << "the system id stays one key name";
}

} // namespace
