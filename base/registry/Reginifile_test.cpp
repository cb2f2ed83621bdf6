/*
 * Tests the settings objects together with the store beneath them, using a temporary settings
 * folder for each test. Most write through a TRegIniFile, let it commit, and then look either
 * through a second object or straight into the file with ReadStoredTree, which goes round the
 * store's cache. Others fork real processes to show that commits stay whole and merge when
 * programs run side by side or are killed. The last two tests need no file and check the tree's
 * text form and path splitting alone.
 */
#include "base/registry/Reginifile.h"

#include "base/registry/Regstore.h"

#include "base/registry/Regerrtestkit.h"
#include "base/registry/Regtestdir.h"
#include "tests/support/Diewithparent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RegistryTest : public ::testing::Test {
  protected:
    // The stored file as a fresh program start would read it.
    static qm::RegKey ReadStoredTree(bool* complete = nullptr)
    {
        // Read directly and not through LoadRegistry, whose cached tree could hide that the file
        // was not written. A file that does not exist gives an empty text and so an empty tree.
        std::ifstream in(qm::RegistryFilePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        qm::RegKey root;
        bool ok = qm::ParseRegTree(text.str(), root);
        if (complete)
            *complete = ok;
        return root;
    }

    // A missing key and a missing value both give "<missing>", so neither can be taken for a
    // stored empty string.
    static std::string StoredValue(const qm::RegKey& root, const std::string& path, const std::string& name)
    {
        const qm::RegKey* key = root.Find(qm::SplitRegPath(path));
        const std::string* value = key ? key->Value(name) : nullptr;
        return value ? *value : "<missing>";
    }

    // Declared before dir_, whose initializer calls temp_.Path(); members are built in the order
    // they are declared.
    qm::testing::TempSettingsDir temp_;
    const std::string dir_ = temp_.Path();
};

TEST_F(RegistryTest, TypedValuesFollowTheIniRules)
{
    {
        // The inner block ends this object, and its destructor commits, so the object below reads
        // what was really stored.
        TRegIniFile ini("Software\\quelmont");
        ini.WriteInteger("General", "Count", -42);
        ini.WriteBool("General", "On", true);
        ini.WriteBool("General", "Off", false);
        ini.WriteString("General", "Word", "abc");
        ini.WriteString("General", "Spaced", " 17 ");
        ini.WriteString("General", "Huge", "99999999999");
        ini.WriteString("", "", "default value of the key itself");
    }
    // Another case than above on purpose: both spellings must reach the same key.
    TRegIniFile ini("software\\QUELMONT");
    struct Case {
        const char* ident;
        int32_t expected;
    } cases[] = {{"Count", -42}, {"On", 1},   {"Off", 0},    {"Word", 7},
                 {"Spaced", 17}, {"Huge", 7}, {"Missing", 7}};
    // The default 7 is none of the stored numbers, so a 7 shows that the default was used: "abc"
    // is no number, 99999999999 is beyond int32, and "Missing" was never written. " 17 " still
    // reads as 17.
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadInteger("General", c.ident, 7), c.expected) << c.ident;
    EXPECT_EQ(ini.ReadString("General", "On", ""), "1");
    EXPECT_TRUE(ini.ReadBool("General", "on", false));
    EXPECT_FALSE(ini.ReadBool("general", "OFF", true));
    EXPECT_TRUE(ini.ReadBool("General", "Missing", true));
    EXPECT_EQ(ini.ReadString("", "", "x"), "default value of the key itself");
}

// Byte order would put "Form3" before "b"; the expected A, b, Form3 shows that sub-keys are sorted
// without regard to case.
TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstCase)
{
    {
        TRegIniFile ini("Software\\quelmont");
        ini.WriteString("DesktopForms\\Form3", "Left", "10");
        // Finds the key and value of the line above, so it changes "10" to "20" and adds no second
        // name.
        ini.WriteString("DESKTOPFORMS\\form3", "LEFT", "20");
        ini.WriteString("desktopforms", "Zeta", "z");
        ini.WriteString("desktopforms", "alpha", "a");
        ini.WriteString("desktopforms\\b", "x", "1");
        ini.WriteString("desktopforms\\A", "x", "1");
    }
    TRegIniFile ini("Software\\quelmont");
    EXPECT_EQ(ini.ReadString("desktopforms\\FORM3", "left", ""), "20");
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"DesktopForms"});
    // Sub-keys come in name order, values in the order first written.
    EXPECT_EQ(ini.GetKeyNames("DesktopForms"), (std::vector<std::string>{"A", "b", "Form3"}));
    // "Zeta" was written first and stays first, although "alpha" would sort before it.
    EXPECT_EQ(ini.ReadSection("DesktopForms"), (std::vector<std::string>{"Zeta", "alpha"}));
    EXPECT_EQ(ini.ReadSection("DesktopForms\\Form3"), std::vector<std::string>{"Left"});
}

TEST_F(RegistryTest, EraseDeleteAndMove)
{
    {
        TRegIniFile ini("Software\\quelmont");
        ini.WriteString("User\\U1", "Lang", "1");
        ini.WriteString("User\\U1\\PriceList\\Page1", "Col", "5");
        ini.WriteString("User\\Other", "Lang", "2");
        ini.WriteString("Gone\\Deep", "v", "1");
        ini.WriteString("General", "Keep", "1");
        ini.WriteString("General", "Drop", "1");
    }
    {
        // A new object, so that erasing, deleting and moving work on stored keys and not on ones
        // made in the same session.
        TRegIniFile ini("Software\\quelmont");
        // "Gone" holds only the sub-key "Deep", which has to go with it.
        ini.EraseSection("gone");
        ini.DeleteKey("General", "drop");
        ini.MoveKey("User\\U1", "User\\U1@cn");
        ini.MoveKey("User\\Other", "User\\U1@cn");        // the target exists: nothing moves
        ini.MoveKey("User\\Other", "User\\Other\\Inner"); // into itself: nothing moves
        // Read before the commit: the move, with the sub-keys below it, already shows in the
        // object's own tree.
        EXPECT_EQ(ini.ReadString("User\\U1@CN\\PriceList\\Page1", "Col", ""), "5");
    }
    TRegIniFile ini("Software\\quelmont");
    EXPECT_FALSE(ini.SectionExists("Gone"));
    EXPECT_FALSE(ini.ValueExists("General", "Drop"));
    EXPECT_TRUE(ini.ValueExists("General", "Keep"));
    EXPECT_FALSE(ini.SectionExists("User\\U1"));
    EXPECT_EQ(ini.ReadString("User\\U1@cn", "Lang", ""), "1");
    EXPECT_EQ(ini.ReadString("User\\U1@cn\\PriceList\\Page1", "Col", ""), "5");
    // Still "2" after two refused moves, so a refusal loses nothing at the source.
    EXPECT_EQ(ini.ReadString("User\\Other", "Lang", ""), "2");
    EXPECT_FALSE(ini.SectionExists("User\\Other\\Inner"));
}

TEST_F(RegistryTest, AnyBytesSurviveTheFile)
{
    // The file puts one name and value on a line with "=" between them, as the damaged-file test
    // shows, so these strings hold "=", line ends and backslashes. "\x41 literal" must come back
    // as written and not as "A". The length 6 keeps the NUL byte inside its string.
    const std::string odd[] = {"a=b",
                               "line1\nline2\r\n",
                               "back\\slash",
                               std::string("nul\0in", 6),
                               "\xe8\xa1\x8c\xe6\x83\x85",
                               "\\x41 literal",
                               "trailing \\"};
    {
        TRegIniFile ini("Software\\quelmont");
        // Each text serves as name and as value, so both sides of the "=" are tested.
        for (const std::string& text : odd)
            ini.WriteString("Odd", text, text);
    }
    bool complete = false;
    qm::RegKey stored = ReadStoredTree(&complete);
    EXPECT_TRUE(complete);
    for (const std::string& text : odd)
        EXPECT_EQ(StoredValue(stored, "Software\\quelmont\\Odd", text), text);
}

TEST_F(RegistryTest, OpeningCreatesTheKeyAndTheFileIsPrivate)
{
    {
        // Nothing is written; the constructor queues the creation of the key and the destructor
        // saves it.
        TRegIniFile ini("Software\\quelmont\\User\\U1@cn");
    }
    EXPECT_NE(ReadStoredTree().Find(qm::SplitRegPath("software\\quelmont\\user\\u1@CN")), nullptr);
    struct stat st;
    ASSERT_EQ(stat(qm::RegistryFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, ChangesAreSavedOnlyWhenCommitted)
{
    TRegIniFile ini("Software\\quelmont");
    ini.WriteString("General", "Language", "2");
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "2"); // seen by the object at once
    // Nothing was committed yet, so there is not even a file and the lookup runs on an empty tree.
    EXPECT_EQ(StoredValue(ReadStoredTree(), "Software\\quelmont\\General", "Language"), "<missing>");
    ASSERT_TRUE(ini.Commit());
    EXPECT_EQ(StoredValue(ReadStoredTree(), "Software\\quelmont\\General", "Language"), "2");
}

TEST_F(RegistryTest, SettingsSurviveARestart)
{
    // Taken before the fork, because getpid() in the child would give the child's own id.
    const pid_t parent = getpid();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qm::testsupport::DieWithParent(parent);
        TRegIniFile ini("Software\\quelmont");
        ini.WriteString("General", "Language", "2");
        // _exit leaves without running destructors or the rest of the test run in the child, so
        // the commit has to be called by name, and its result becomes the exit status.
        _exit(ini.Commit() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TRegIniFile ini("Software\\quelmont");
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "2");
}

// Whoever reads the file while another program commits, and whenever that
// program is killed, finds the old or the new file: always complete, and the
// two values written together always agree.
TEST_F(RegistryTest, ReadersAndKillsSeeOldOrNewFileOnly)
{
    // A failed ASSERT in here leaves only this lambda; the test goes on with its next read.
    auto expectWhole = [](const std::string& when) {
        bool complete = false;
        qm::RegKey stored = ReadStoredTree(&complete);
        ASSERT_TRUE(complete) << when;
        std::string a = StoredValue(stored, "Software\\quelmont\\Pair", "A");
        EXPECT_NE(a, "<missing>") << when;
        EXPECT_EQ(a, StoredValue(stored, "Software\\quelmont\\Pair", "B")) << when;
    };
    const std::string padding(50000, 'p'); // makes each write take a while
    // Later rounds read more often before the kill, from 10 times in round 0 to 24 in round 7, so
    // the kill falls at different moments of the child's work.
    for (int round = 0; round < 8; ++round) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t parent = getpid();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            qm::testsupport::DieWithParent(parent);
            // Has no end of its own: the child writes until it is killed or a commit fails.
            for (int n = 0;; ++n) {
                TRegIniFile ini("Software\\quelmont");
                ini.WriteInteger("Pair", "A", n);
                ini.WriteString("Pair", "Padding", padding);
                ini.WriteInteger("Pair", "B", n);
                if (!ini.Commit())
                    _exit(1);
                // Sent once, after the first commit, so that the parent starts reading only when a
                // pair is stored.
                if (n == 0 && write(started[1], "x", 1) != 1)
                    _exit(1);
            }
        }
        // With the parent's write end closed, a child that dies early makes the read below return
        // 0 and fail, where it would otherwise wait forever.
        close(started[1]);
        char byte;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        for (int read = 0; read < 10 + round * 2; ++read)
            expectWhole("round " + std::to_string(round) + ", read " + std::to_string(read));
        // SIGKILL cannot be caught, so the child may stop in the middle of a commit. The system
        // drops its file lock with it, which lets the commit below go through.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        expectWhole("after the kill of round " + std::to_string(round));
        // The survivor of a kill is still usable.
        TRegIniFile ini("Software\\quelmont");
        ini.WriteString("After", "Round", std::to_string(round));
        ASSERT_TRUE(ini.Commit());
    }
}

TEST_F(RegistryTest, TwoRunningCopiesLoseNoWrite)
{
    constexpr int kWriters = 2, kWrites = 40;
    pid_t children[kWriters];
    const pid_t parent = getpid();
    for (int w = 0; w < kWriters; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            qm::testsupport::DieWithParent(parent);
            // Each keeps its object open a while, so that the other commits
            // meanwhile: every commit must merge into what was saved since.
            for (int n = 0; n < kWrites; ++n) {
                // Opened anew for each write, so each commit starts from a tree that the other
                // process may since have made old.
                TRegIniFile ini("Software\\quelmont");
                ini.WriteInteger("Shared", "W" + std::to_string(w) + "_" + std::to_string(n), n);
                // Both processes write this one name, so it adds a single value whoever comes
                // last.
                ini.WriteInteger("Shared", "Last", n);
                usleep(2000);
                if (!ini.Commit())
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegIniFile ini("Software\\quelmont");
    // 2 * 40 names of their own plus the shared "Last" make 81.
    EXPECT_EQ(ini.ReadSection("Shared").size(), size_t(kWriters * kWrites + 1));
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kWrites; ++n)
            EXPECT_EQ(ini.ReadInteger("Shared", "W" + std::to_string(w) + "_" + std::to_string(n), -1), n);
}

// Both objects open before either saves, so the second knows nothing of "A". It survives because a
// commit applies the queued changes to the file as it is then, and does not store the object's own
// tree.
TEST_F(RegistryTest, ObjectsOpenAtTheSameTimeMergeTheirChanges)
{
    TRegIniFile first("Software\\quelmont");
    TRegIniFile second("Software\\quelmont");
    first.WriteString("General", "A", "1");
    second.WriteString("General", "B", "2");
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
    TRegIniFile after("Software\\quelmont");
    EXPECT_EQ(after.ReadString("General", "A", ""), "1");
    EXPECT_EQ(after.ReadString("General", "B", ""), "2");
}

TEST_F(RegistryTest, FailedCommitKeepsTheChangesForALaterTry)
{
    qm::testing::RecordedRegistryErrors errors;
    std::string folder = dir_ + "/quelmont";
    std::ofstream(folder) << "a file where the settings folder belongs";
    TRegIniFile ini("Software\\quelmont");
    ini.WriteString("General", "Language", "2");
    // mkdir reports that the name exists, which MakeFolders accepts, but the lock file cannot be
    // opened below a plain file, so the commit fails there.
    EXPECT_FALSE(ini.Commit());
    EXPECT_FALSE(errors.texts.empty());
    ASSERT_EQ(unlink(folder.c_str()), 0);
    // The folder can be made now, and the changes kept from the failed try are saved without being
    // written again.
    EXPECT_TRUE(ini.Commit());
    EXPECT_EQ(StoredValue(ReadStoredTree(), "Software\\quelmont\\General", "Language"), "2");
}

TEST_F(RegistryTest, DamagedFileIsKeptAside)
{
    std::vector<std::string> errors;
    ASSERT_EQ(mkdir((dir_ + "/quelmont").c_str(), 0700), 0);
    // Stops in the middle of a value, as a file cut short would.
    std::ofstream(qm::RegistryFilePath()) << "quelmont-settings 1\nK1 Software\nV Half=writ";
    {
        // Lives longer than the object inside, whose destructor commits and reports; the texts are
        // copied out before the recorder goes.
        qm::testing::RecordedRegistryErrors recorded;
        {
            TRegIniFile ini("Software");
            ini.WriteString("", "New", "1");
        }
        errors = recorded.texts;
    }
    std::ifstream damaged(qm::RegistryFilePath() + ".damaged");
    std::string first;
    std::getline(damaged, first);
    EXPECT_EQ(first, "quelmont-settings 1");
    bool complete = false;
    EXPECT_EQ(StoredValue(ReadStoredTree(&complete), "Software", "New"), "1");
    EXPECT_TRUE(complete);
    // Just one message: loading the damaged file says nothing, and only the commit reports it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("damaged"), std::string::npos);
}

TEST(RegTreeTest, CutFileIsReportedIncomplete)
{
    qm::RegKey root;
    root.FindOrCreate(qm::SplitRegPath("a\\b")).SetValue("v", "1");
    std::string text = qm::SerializeRegTree(root);
    qm::RegKey parsed;
    EXPECT_TRUE(qm::ParseRegTree(text, parsed));
    // The cuts run from an empty text to one that lacks only its last byte; even that one must
    // count as incomplete.
    for (size_t cut : {size_t(0), size_t(5), text.size() / 2, text.size() - 1}) {
        qm::RegKey partial;
        EXPECT_FALSE(qm::ParseRegTree(text.substr(0, cut), partial)) << cut;
    }
}

TEST(RegTreeTest, PathsDropEmptyLevels)
{
    // The leading, doubled and trailing separators each make an empty level, and none of them may
    // become a key.
    EXPECT_EQ(qm::SplitRegPath("\\Software\\\\quelmont\\"), (qm::RegPath{"Software", "quelmont"}));
    EXPECT_EQ(qm::JoinRegPath({"a", "..", "b"}), "a\\..\\b"); // names are data, never file paths
    EXPECT_TRUE(qm::SplitRegPath("").empty());
}

} // namespace
