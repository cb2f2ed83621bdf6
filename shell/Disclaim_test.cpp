/*
 * Checks the search order by adding sources from a low priority upward, so each new one must win
 * while the earlier ones still exist. The fixture builds a temporary folder with a data folder
 * inside, makes it the current folder and sets the profile id. TearDown undoes these global
 * settings for later tests.
 */
#include "shell/Disclaim.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Commonio.h"
#include "links/Loginstate.h"
#include "services/Weblinks.h"
#include "tests/support/Programstate.h"

namespace {

namespace fs = std::filesystem;

class DisclaimerSourceTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/qm-disclaimer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "data");
        previousFolder_ = GetDataFolder();
        SetDataFolder((dir_ / "data").string());
        previousCwd_ = fs::current_path();
        // The text file is looked up by a bare relative name, which makes the current folder part
        // of the test's input.
        fs::current_path(dir_);
        std::strcpy(LoginSystemId, "SYS/1");
    }
    void TearDown() override
    {
        // Leaves the temporary folder before it is deleted.
        fs::current_path(previousCwd_);
        SetDataFolder(previousFolder_);
        WebCategoryLinks[kWebDisclaimerServer].clear();
        LoginSystemId[0] = '\0';
        fs::remove_all(dir_);
    }
    static void Touch(const fs::path& path) { std::ofstream(path) << "text"; }

    fs::path dir_;
    fs::path previousCwd_;
    std::string previousFolder_;
};

TEST_F(DisclaimerSourceTest, TheProfilesPageWinsThenTheServerThenTheTextFile)
{
    EXPECT_EQ(FindDisclaimer(0).kind, TDisclaimerSource::Missing);

    // A relative path, so it lands in the folder that SetUp made current.
    Touch("disclaimer1.txt");
    EXPECT_EQ(FindDisclaimer(0).kind, TDisclaimerSource::Missing) << "the file of another language";
    const TDisclaimerSource text = FindDisclaimer(1);
    EXPECT_EQ(text.kind, TDisclaimerSource::Text);
    EXPECT_EQ(text.location, "disclaimer1.txt");

    WebCategoryLinks[kWebDisclaimerServer] = "https://broker.example";
    const TDisclaimerSource server = FindDisclaimer(1);
    EXPECT_EQ(server.kind, TDisclaimerSource::Address);
    EXPECT_EQ(server.location, "https://broker.example/disclaimer.php?langid=1");

    // The profile id's slash is filtered as in the cloud client's file name.
    Touch(dir_ / "data" / "SYS_1_disclaimer1.html");
    const TDisclaimerSource page = FindDisclaimer(1);
    EXPECT_EQ(page.kind, TDisclaimerSource::Page);
    EXPECT_EQ(page.location, (dir_ / "data" / "SYS_1_disclaimer1.html").string());
}

} // namespace
