/*
 * Checks the key openers in a temporary settings directory and SafeRegKeyName against a table of
 * texts. The fixture starts each test with a root name and no user; the test then sets the user
 * and later clears the root to see which openers return null.
 */
#include "core/Regini.h"

#include "base/registry/Regtestdir.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

namespace {

class ReginiTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("");
    }
    qm::testing::TempSettingsDir temp_;
    // Initialised from temp_, so it must stay declared after it.
    const std::string dir_ = temp_.Path();
};

TEST_F(ReginiTest, UserKeysNeedAUserName)
{
    EXPECT_EQ(OpenUserIni(), nullptr);
    EXPECT_EQ(OpenUserSubIni("DesktopForms"), nullptr);
    TRegIniPtr root = OpenRootIni();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->KeyPath(), "Software\\quelmont");

    SetRegUser("U1@tradesrv.test");
    TRegIniPtr user = OpenUserIni();
    ASSERT_NE(user, nullptr);
    user->WriteString("General", "Lang", "2");
    // Commits the value before it is read back through two other ways to the same key.
    EXPECT_TRUE(CloseIni(std::move(user)));
    TRegIniPtr sub = OpenUserSubIni("General");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->ReadString("", "Lang", ""), "2");
    EXPECT_EQ(OpenRegIni("\\quelmont\\User\\U1@tradesrv.test")->ReadString("General", "Lang", ""), "2");
    EXPECT_TRUE(CloseIni(nullptr));

    // The user name is still set, so the null from OpenUserIni below comes from the empty root
    // alone.
    SetRegRoot("");
    EXPECT_EQ(OpenRootIni(), nullptr);
    EXPECT_EQ(OpenUserIni(), nullptr);
}

TEST(SafeRegKeyNameTest, OutsideTextsBecomePlainNames)
{
    struct Case {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"tradesrv.broker.test", 100, "tradesrv.broker.test"},
        {"a\\b\\..\\c", 100, "a_b_.._c"},
        {"line\nbreak\ttab\x7f", 100, "line_break_tab_"},
        {"abcdef", 3, "abc"},
        {"ab\xe8\xa1\x8c", 4, "ab"}, // a character cut in half is dropped
        {"ab\xe8\xa1\x8c", 5, "ab\xe8\xa1\x8c"},
        {"", 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeRegKeyName(c.text, c.max), c.expected) << c.text;
}

} // namespace
