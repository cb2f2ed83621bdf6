/*
 * Tests the export of a user's desktop settings to a text file and the import back into the user's
 * settings. The fixture gives each test a temporary folder, a settings root and a current user;
 * tests seed values with Write or a hand-made file, run the export or import on file_, then
 * compare the file's text or the stored values. In the file "!" opens a section, "@" names a value
 * and "#" carries its data, so a line's meaning depends on the lines before it. Both calls return
 * 0 on success and -1 on failure.
 */
#include "shell/Desktopfile.h"

#include "core/Regini.h"

#include "base/registry/Regtestdir.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class DesktopFileTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("U1@srv");
        file_ = dir_ + "/desk.sdt";
    }

    // Opens the settings anew on each call, so after a SetRegUser the same helper reaches the new
    // user's values.
    static void Write(const std::string& section, const std::string& name, const std::string& value)
    {
        OpenUserIni()->WriteString(section, name, value);
    }
    static std::string Read(const std::string& section, const std::string& name)
    {
        return OpenUserIni()->ReadString(section, name, "<none>");
    }
    std::string FileText() const
    {
        std::ifstream in(file_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Binary mode keeps "\r\n" and NUL bytes as given. The temporary stream closes at the end of
    // the statement, so the file is complete before an import opens it.
    void WriteFile(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

    qm::testing::TempSettingsDir temp_;
    // Must stay declared after temp_, because members are initialised in declaration order.
    const std::string dir_ = temp_.Path();
    std::string file_;
};

TEST_F(DesktopFileTest, NoUserKeyNoDesktop)
{
    SetRegUser("");
    EXPECT_EQ(ExportDesktopSettings(file_.c_str()), 0);
    // FileText gives "" both for an empty file and for one that cannot be opened.
    EXPECT_EQ(FileText(), "");
    EXPECT_FALSE(HasDesktopSettings());
    EXPECT_EQ(ImportDesktopSettings(file_.c_str()), -1);
    EXPECT_EQ(ImportDesktopSettings((dir_ + "/missing").c_str()), -1);
    EXPECT_EQ(ExportDesktopSettings((dir_ + "/no/such/dir").c_str()), -1);
}

TEST_F(DesktopFileTest, ExportWritesFiveLevelsInOrder)
{
    EXPECT_FALSE(HasDesktopSettings());
    Write("PriceList", "Pages", "2");
    Write("DesktopForms", "Count", "1");
    Write("DesktopForms\\L1\\L2\\L3\\L4\\L5", "Five", "5");
    // L5 is the deepest level exported, so neither L6 nor its value may appear in the expected
    // text.
    Write("DesktopForms\\L1\\L2\\L3\\L4\\L5\\L6", "Six", "6");
    EXPECT_TRUE(HasDesktopSettings());
    ASSERT_EQ(ExportDesktopSettings(file_.c_str()), 0);
    EXPECT_EQ(FileText(), "!DesktopForms\n@Count\n#1\n"
                          "!DesktopForms\\L1\n!DesktopForms\\L1\\L2\n!DesktopForms\\L1\\L2\\L3\n"
                          "!DesktopForms\\L1\\L2\\L3\\L4\n!DesktopForms\\L1\\L2\\L3\\L4\\L5\n@Five\n#5\n"
                          "!DesktopProperties\n"
                          "!PriceList\n@Pages\n#2\n"
                          "!SingleDesktopForms\n");
    // Looking did not create the keys that were missing.
    EXPECT_FALSE(OpenUserIni()->SectionExists("DesktopProperties"));
}

TEST_F(DesktopFileTest, RoundTripToAnotherUserReproducesTheDesktopOnly)
{
    Write("DesktopForms\\Form1", "Left", "10");
    Write("DesktopForms\\Form1\\Columns", "Order", "1,2,3");
    Write("DesktopProperties\\SystemColor", "Bid", "16711680");
    // An empty name addresses the section's default value, which has to survive the trip too.
    Write("SingleDesktopForms", "", "default value");
    Write("Login", "LastUser", "U1");
    ASSERT_EQ(ExportDesktopSettings(file_.c_str()), 0);

    SetRegUser("U2@srv");
    Write("DesktopForms\\Form9", "Left", "99"); // stays: nothing is deleted first
    ASSERT_EQ(ImportDesktopSettings(file_.c_str()), 0);
    EXPECT_EQ(Read("DesktopForms\\Form1", "Left"), "10");
    EXPECT_EQ(Read("DesktopForms\\Form1\\Columns", "Order"), "1,2,3");
    EXPECT_EQ(Read("DesktopProperties\\SystemColor", "Bid"), "16711680");
    EXPECT_EQ(Read("SingleDesktopForms", ""), "default value");
    EXPECT_EQ(Read("DesktopForms\\Form9", "Left"), "99");
    EXPECT_EQ(Read("Login", "LastUser"), "<none>");
}

TEST_F(DesktopFileTest, ImportWritesOnlyBelowTheDesktopKeys)
{
    // The first headers name no desktop section: "DesktopFormsX" merely shares a prefix, and the
    // ".." path only ends in an accepted name. Values under them must be dropped, not added to the
    // last accepted section. "desktopforms\\Form2" counts despite its case and trailing blanks.
    WriteFile("!Login\r\n@Password\r\n#stolen\r\n"
              "!DesktopFormsX\n@a\n#1\n"
              "!\n@b\n#2\n"
              "@c\n#3\n"
              "!TraderAPI\\..\\DesktopForms\n@d\n#4\n"
              "!desktopforms\\Form2  \t\r\n@Top\n#20  \r\n"
              "ignored line\n"
              "!PriceList\n@Long\n#" +
              std::string(1200, 'v') + "\n@After\n#ok\n");
    ASSERT_EQ(ImportDesktopSettings(file_.c_str()), 0);
    TRegIniPtr user = OpenUserIni();
    EXPECT_EQ(user->ReadSections(), (std::vector<std::string>{"desktopforms", "PriceList"}));
    EXPECT_EQ(user->ReadSection(""), std::vector<std::string>{});
    EXPECT_EQ(user->ReadString("DesktopForms\\Form2", "Top", ""), "20");
    // "#" and 1200 letters make 1201 characters; 999 are kept, and without the "#" 998 remain. The
    // excess must not be read as further lines, so "After" still arrives.
    EXPECT_EQ(user->ReadString("PriceList", "Long", "").size(), 998u); // the line's first 999 characters
    EXPECT_EQ(user->ReadString("PriceList", "After", ""), "ok");
}

TEST_F(DesktopFileTest, ANulEndsTheTextOfItsLineButNotTheLine)
{
    const char text[] = "!DesktopForms\n@Count\n#2\0junk\n!DesktopForms\\Form1\n@Left\n#10\n";
    // The explicit length keeps the NUL inside the text and drops only the literal's closing one;
    // the pointer alone would end the string at "#2".
    WriteFile(std::string(text, sizeof text - 1));
    ASSERT_EQ(ImportDesktopSettings(file_.c_str()), 0);
    EXPECT_EQ(Read("DesktopForms", "Count"), "2");
    EXPECT_EQ(Read("DesktopForms\\Form1", "Left"), "10");
    // If the header after the NUL line were lost, Left would land here.
    EXPECT_EQ(Read("DesktopForms", "Left"), "<none>");
}

TEST_F(DesktopFileTest, ImportThatCannotBeSavedFails)
{
    WriteFile("!DesktopForms\n@Count\n#1\n");
    // Takes the name of the root set in SetUp.
    std::ofstream(dir_ + "/quelmont") << "a file where the settings folder belongs";
    EXPECT_EQ(ImportDesktopSettings(file_.c_str()), -1);
}

} // namespace
