/*
 * Runs the margin watch's options against a temporary settings store, first without and then with
 * the administrator right. A Level1 of 0.4 is planted before the first read, and savedLevel2 looks
 * at what each save has left in the store.
 */
#include "dealer/Marginoptions.h"

#include <gtest/gtest.h>

#include <string>

#include "base/registry/Regtestdir.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "dealer/Install.h"

namespace {

// The dealer folder brings the margin watch's rows; an administrator's are
// read and saved, anyone else's are left alone.
TEST(MarginAlertOptions, AreReadAndSavedForAdministratorsOnly)
{
    qm::testing::TempSettingsDir settings;
    SetRegRoot("quelmont");
    SetRegUser("alice@tradesrv");
    UserRights.Clear();
    qm::testing::ResetOptions();
    qm::Installation installed;
    InstallDealer(installed);
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteString("MarginAlert", "Level1", "0.4");
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    // "<missing>" is the fallback, returned when no save has written the key.
    auto savedLevel2 = [] { return OpenUserIni()->ReadString("MarginAlert", "Level2", "<missing>"); };

    ReadUserOptions();
    // The planted 0.4 is passed over and the default stays.
    EXPECT_DOUBLE_EQ(MarginAlert.Level1, 0.5);
    SaveUserOptions();
    EXPECT_EQ(savedLevel2(), "<missing>");

    SetRight(Right::Administrator, true);
    ReadUserOptions();
    EXPECT_DOUBLE_EQ(MarginAlert.Level1, 0.4);
    SaveUserOptions();
    // Level2 was never changed, so the save writes its default.
    EXPECT_EQ(savedLevel2(), "0.3");

    UserRights.Clear();
    qm::testing::ResetOptions();
    EXPECT_DOUBLE_EQ(MarginAlert.Level1, 0.5) << "a reset puts the registered rows back to their defaults";
    SetRegUser("");
}

} // namespace
