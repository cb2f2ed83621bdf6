/*
 * Runs the store on real files in a temporary folder and checks it from outside: what the view was
 * last told, which prompts appeared and which bytes are on disk. The fixture sets up an empty
 * folder for each test and restores the language afterwards. Tests that need groups first call
 * Init or Loaded, because constructing a store reads nothing. Where a change must have reached the
 * file, a second store is opened on the same path and asked for it.
 */
#include "orders/Bulkordertbl.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The window's side of the store: what it was last told to show.
struct RecordedBulkView final : TBulkOrderView {
    void SetGroupNames(const std::vector<std::string>& list) override { names = list; }
    void SetGroupText(const std::string& text) override { groupText = text; }
    void ShowRows(const std::vector<TBulkRow>& list) override { rows = list; }
    // Switches are collected, whereas the other calls overwrite the last value, so a test can also
    // see an unwanted extra switch.
    void SwitchAccount(const std::string& account) override { switched.push_back(account); }
    void SetEdits(const std::string& account, const std::string& ratio) override { edits = {account, ratio}; }

    std::vector<std::string> names;
    // A start value the store never sends, which lets a test tell a call with empty text from no
    // call.
    std::string groupText = "unchanged";
    std::vector<TBulkRow> rows;
    std::vector<std::string> switched;
    TBulkRow edits;
};

// Binary mode keeps CR LF visible to the byte comparisons. A file that can't be opened reads as an
// empty string.
std::string ReadBulkFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBulkFile(const fs::path& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a store opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class BulkGroups : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart; remove_all clears what an
        // earlier run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("qm-bulkgroups-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        language_ = CurrentLanguage();
    }
    void TearDown() override
    {
        qm::testing::RestoreLanguage(language_);
        fs::remove_all(dir_);
    }
    fs::path File() const { return dir_ / TBulkOrderTbl::kFileName; }
    // Built with GetLangText, as the store's own message is, so the expected text follows the
    // current language.
    std::string Popup(TextId id) const { return "popup: " + std::string(GetLangText(id)); }
    // A store over a file holding `text`, loaded.
    TBulkOrderTbl& Loaded(const std::string& text)
    {
        WriteBulkFile(File(), text);
        store_.Init();
        return store_;
    }

    fs::path dir_;
    int32_t language_ = 0;
    qm::test::PromptRecorder prompts_;
    RecordedBulkView view_;
    // Repeats the path from SetUp because dir_ is still empty when the members are built; the two
    // must stay equal. It is declared after view_, which it refers to.
    TBulkOrderTbl store_{view_, (fs::temp_directory_path() / ("qm-bulkgroups-" + std::to_string(::getpid())) /
                                 TBulkOrderTbl::kFileName)
                                    .string()};
};

TEST_F(BulkGroups, AMissingFileIsCreatedAsTheNewFileOwnerOnly)
{
    store_.Init();
    // The bytes must still be the fixed new text: loading swaps the declaration in memory only and
    // does not save.
    const std::string bytes = ReadBulkFile(File());
    EXPECT_EQ(bytes.size(), 84u);
    EXPECT_EQ(
        bytes,
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<root>\r\n<Groups def=\"\">\r\n</Groups>\r\n</root>");
    EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(view_.names.empty());
}

TEST_F(BulkGroups, GroupsAndAccountsAreSavedAsEnteredAndReadBack)
{
    store_.Init();
    store_.AddGroup("GRP");
    // "1,000" and "+5" are both valid quantities whose text differs from the plain number, so they
    // show that the typed text is kept.
    store_.AddAccount("GRP", "A001", "1,000");
    store_.AddAccount("GRP", "B002", "+5");
    EXPECT_EQ(view_.names, std::vector<std::string>{"GRP"});
    EXPECT_EQ(view_.rows, (std::vector<TBulkRow>{{"A001", "1,000"}, {"B002", "+5"}}));
    EXPECT_NE(ReadBulkFile(File()).find("<item acc=\"A001\" vol=\"1,000\""), std::string::npos);

    RecordedBulkView again;
    TBulkOrderTbl reread(again, File().string());
    reread.Init();
    std::vector<std::string> entries;
    EXPECT_EQ(reread.GetGroupAccounts("GRP", entries), 1);
    EXPECT_EQ(entries, (std::vector<std::string>{"A001,1,000", "B002,+5"}));
    EXPECT_EQ(reread.GetGroupAccounts("grp", entries), 0) << "the file's names are compared exactly";
    // The streamed front() is evaluated only if the check fails, that is, when `seen` has an
    // entry.
    EXPECT_TRUE(prompts_.seen.empty()) << prompts_.seen.front();
}

TEST_F(BulkGroups, GroupNamesIgnoreCaseWhenCheckedButNotWhenFound)
{
    Loaded(
        "<?xml?>\r\n<root><Groups def=\"\"><Group name=\"grp\"><item acc=\"A1\" vol=\"1\"/></Group></Groups>"
        "</root>");
    store_.AddGroup("GRP");
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{Popup(txt::BulkGroupExists)});
    prompts_.seen.clear();
    // "GRP" passes the check that ignores case, but the exact lookup finds neither accounts to ask
    // about nor a node to remove.
    store_.DeleteGroup("GRP");
    EXPECT_TRUE(prompts_.seen.empty()) << "no group named GRP exactly holds accounts";
    EXPECT_EQ(view_.names, std::vector<std::string>{"grp"}) << "nor is one removed";
    store_.AddGroup("");
    store_.DeleteGroup("OTHER");
    EXPECT_EQ(prompts_.seen.back(), Popup(txt::BulkInvalidGroup));
}

TEST_F(BulkGroups, DeletingAGroupWithAccountsAsksFirst)
{
    store_.Init();
    store_.AddGroup("GRP");
    store_.AddAccount("GRP", "A1", "2");
    prompts_.answers = {false};
    store_.DeleteGroup("GRP");
    EXPECT_EQ(view_.names, std::vector<std::string>{"GRP"}) << "No keeps the group";
    prompts_.answers = {true};
    store_.DeleteGroup("GRP");
    EXPECT_TRUE(view_.names.empty());
    // Differs from the start value "unchanged", so SetGroupText really was called.
    EXPECT_EQ(view_.groupText, "");
    EXPECT_TRUE(view_.rows.empty());
}

TEST_F(BulkGroups, AccountsAreCheckedInOrderBeforeTheyAreAdded)
{
    store_.Init();
    store_.AddGroup("GRP");
    store_.AddAccount("GRP", "A1", "1");
    // Each row has one thing wrong, so its pop-up points to a single check. "-1" and "0" are
    // well-formed but below 1, and 1000000000 is one above the limit.
    struct Case {
        const char* group;
        const char* account;
        const char* ratio;
        TextId refusal;
    } cases[] = {
        {"NONE", "A2", "1", txt::BulkInvalidGroup},
        {"", "A2", "1", txt::BulkInvalidGroup},
        {"GRP", "", "1", txt::BulkInvalidAccount},
        {"GRP", "A,2", "1", txt::BulkInvalidAccount},
        {"GRP", "A2", "abc", txt::InvalidVolRatio},
        {"GRP", "A2", "1.5", txt::InvalidVolRatio},
        {"GRP", "A2", "-1", txt::OrderInvalidQuantity},
        {"GRP", "A2", "0", txt::OrderInvalidQuantity},
        {"GRP", "A2", "1000000000", txt::OrderInvalidQuantity},
        {"GRP", "A1", "3", txt::BulkAccExists},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the comparison also proves that no second pop-up followed.
        prompts_.seen.clear();
        store_.AddAccount(c.group, c.account, c.ratio);
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{Popup(c.refusal)}) << c.account << " " << c.ratio;
    }
    // 999999999 is the largest ratio allowed, so the checks pass; the account is lost only because
    // "grp" is not found exactly.
    store_.AddAccount("grp", "A2", "999999999");
    std::vector<std::string> entries;
    store_.GetGroupAccounts("GRP", entries);
    EXPECT_EQ(entries, (std::vector<std::string>{"A1,1"}))
        << "a group found without case has no place in the file";
}

TEST_F(BulkGroups, AccountsAreChangedAndDeletedByTheirExactText)
{
    store_.Init();
    store_.AddGroup("GRP");
    for (const char* account : {"A1", "A2", "A3", "A4"})
        store_.AddAccount("GRP", account, "1");
    store_.ChangeAccount("GRP", "A2", "7");
    store_.ChangeAccount("GRP", "a3", "9");
    // Listed against file order to show that accounts are matched by text, not position. From A1
    // to A4, A3 and then A1 go, leaving A2 with its new 7 and A4.
    store_.DeleteAccounts("GRP", {"A3", "A1"});
    EXPECT_EQ(view_.rows, (std::vector<TBulkRow>{{"A2", "7"}, {"A4", "1"}}));
    store_.DeleteAllAccounts("GRP");
    EXPECT_TRUE(view_.rows.empty());
    EXPECT_EQ(view_.names, std::vector<std::string>{"GRP"});
}

TEST_F(BulkGroups, AGridClickSwitchesTheAccountOrFillsTheEdits)
{
    // No Init here: ClickCell uses only its arguments and the view. The 19 characters are cut to
    // 16.
    store_.ClickCell(TBulkOrderTbl::kAccountColumn, {"ACCOUNT-OF-20-CHARS", "3"});
    store_.ClickCell(TBulkOrderTbl::kRatioColumn, {"A1", "3"});
    store_.ClickCell(5, {"A9", "9"});
    EXPECT_EQ(view_.switched, std::vector<std::string>{"ACCOUNT-OF-20-CH"});
    EXPECT_EQ(view_.edits, (TBulkRow{"A1", "3"}));
}

TEST_F(BulkGroups, NamesWithMarkupCharactersSurviveTheFile)
{
    store_.Init();
    store_.AddGroup("A&\"<'>");
    store_.AddAccount("A&\"<'>", "X<&>\"", "2");
    RecordedBulkView again;
    // Only a second store shows that the markup characters were escaped on saving and restored on
    // reading; the first still has the names in memory.
    TBulkOrderTbl reread(again, File().string());
    reread.Init();
    EXPECT_EQ(again.names, std::vector<std::string>{"A&\"<'>"});
    std::vector<std::string> entries;
    reread.GetGroupAccounts("A&\"<'>", entries);
    EXPECT_EQ(entries, std::vector<std::string>{"X<&>\",2"});
}

TEST_F(BulkGroups, ChineseNamesAreWrittenInTheLanguagesCharacterSet)
{
    // Sets language 1 despite its name, and must come before Init, which picks the character set
    // while loading. TearDown puts the old language back.
    qm::testing::RestoreLanguage(1);
    store_.Init();
    store_.AddGroup("\xe7\xb5\x84"); // a traditional character
    const std::string bytes = ReadBulkFile(File());
    EXPECT_EQ(bytes.substr(0, bytes.find('\r')), "<?xml version=\"1.0\" encoding=\"big5\"?>");
    // The name is three UTF-8 bytes in memory and two big5 bytes in the file.
    EXPECT_NE(bytes.find("name=\"\xb2\xd5\""), std::string::npos) << "big5 bytes of the name";
    TBulkOrderTbl reread(view_, File().string());
    // This Init overwrites view_.names, so the last check sees what was read from the file.
    reread.Init();
    EXPECT_EQ(view_.names, std::vector<std::string>{"\xe7\xb5\x84"});
}

TEST_F(BulkGroups, HostileOrBrokenFilesLeaveAnEmptyStore)
{
    // In turn: no text, an entity declared in a DOCTYPE, an undeclared entity, an unclosed group,
    // a root without a group list, and a second root element. What is tested stands after the
    // first line, which the store replaces.
    const char* files[] = {
        "",
        ("<?xml version=\"1.0\"?>\r\n<!DOCTYPE root [<!ENTITY x \"GRP\">]><root><Groups><Group name=\"&x;\"/>"
         "</Groups></root>"),
        "<?xml version=\"1.0\"?>\r\n<root><Groups><Group name=\"&unknown;\"/></Groups></root>",
        "<?xml version=\"1.0\"?>\r\n<root><Groups><Group name=\"GRP\"></Groups></root>",
        "<?xml version=\"1.0\"?>\r\n<root/>",
        "<?xml version=\"1.0\"?>\r\n<root><Groups><Group name=\"GRP\"/></Groups></root><root/>",
    };
    for (const char* text : files) {
        // Proves that a failed load still sends the view an empty list.
        view_.names = {"stale"};
        Loaded(text);
        EXPECT_TRUE(view_.names.empty()) << text;
        store_.AddGroup("NEW");
        std::vector<std::string> entries;
        EXPECT_LE(store_.GetGroupAccounts("GRP", entries), 0) << text;
    }
}

TEST_F(BulkGroups, AForeignFirstLineIsReplacedAtLoad)
{
    // The unknown character set never reaches the parser, because the store puts its own first
    // line in place.
    Loaded("<?xml version=\"1.0\" encoding=\"no-such-set\"?>\r\n<root><Groups def=\"\"><Group "
           "name=\"G\"/></Groups>"
           "</root>");
    EXPECT_EQ(view_.names, std::vector<std::string>{"G"});
}

TEST_F(BulkGroups, AFileInTheWorkingDirectoryMovesToTheDataFolderOnce)
{
    const std::string folder = GetDataFolder();
    const fs::path cwd = fs::current_path();
    fs::create_directories(dir_ / "data");
    // The working directory and the data folder belong to the whole process, so both are saved
    // above and put back at the end.
    fs::current_path(dir_);
    SetDataFolder((dir_ / "data").string());
    WriteBulkFile(dir_ / TBulkOrderTbl::kFileName,
                  "<?xml?>\r\n<root><Groups def=\"\"><Group name=\"OLD\"/></Groups></root>");
    RecordedBulkView view;
    // Without a path the store picks its file at the first load, after the data folder was set.
    TBulkOrderTbl moved(view);
    moved.Init();
    const fs::path target = dir_ / "data" / TBulkOrderTbl::kFileName;
    EXPECT_EQ(moved.Path(), target.string());
    EXPECT_EQ(view.names, std::vector<std::string>{"OLD"});
    EXPECT_FALSE(fs::exists(dir_ / TBulkOrderTbl::kFileName));
    // The old file was written with default permissions, so the move must also narrow them to the
    // owner.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    WriteBulkFile(dir_ / TBulkOrderTbl::kFileName,
                  "<?xml?>\r\n<root><Groups><Group name=\"NEW\"/></Groups></root>");
    TBulkOrderTbl again(view);
    again.Init();
    EXPECT_EQ(view.names, std::vector<std::string>{"OLD"}) << "the data folder's file wins";
    // Has to happen before TearDown deletes the folder the process is standing in. EXPECT checks
    // don't leave the test, so a failed one still gets here.
    fs::current_path(cwd);
    SetDataFolder(folder);
}

} // namespace
