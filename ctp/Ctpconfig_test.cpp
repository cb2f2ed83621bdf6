/*
 * Runs the configuration code against real files in a temporary folder and checks the return
 * codes, the documents in memory, the filled lists and the bytes written back. A test writes a
 * file, loads it with LoadCtpConfig, lists or edits through the directory functions, and often
 * reloads to show that a value came from disk. The fixture points the program's one TCtpConfig at
 * the folder. That object also remembers which lists were filled last, so some later calls name no
 * list. Language and secret store are global state, set for a test and put back after it.
 */
#include "ctp/Ctpconfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/registry/Regtestdir.h"
#include "core/Langtext.h"
#include "ctp/Ctpbrokers.h"
#include "ctp/Ctptestkit.h"
#include "session/Pswcipher.h"
#include "session/Secretstore.h"

namespace {

// A window's list as the directory fills it.
class FakeChoiceList final : public TCtpChoiceList {
  public:
    std::vector<std::string> items;
    // An index into items, or -1 for no selection, as the interface defines it.
    int selected = -1;

    // Drops the selection along with the items, so a refilled list cannot keep an index that
    // belonged to its old contents.
    void Clear() override { items.clear(), selected = -1; }
    void Add(const std::string& text) override { items.push_back(text); }
    int Count() const override { return static_cast<int>(items.size()); }
    // Uses at(), so an index out of range throws and fails the test instead of reading past the
    // items.
    std::string Item(int index) const override { return items.at(static_cast<size_t>(index)); }
    int Selected() const override { return selected; }
    // Stores the index unchecked; one out of range comes to light at the next Item or
    // SelectedText.
    void Select(int index) override { selected = index; }
    // Gives empty text when nothing is selected, so a test can compare the selection without
    // checking the index first.
    std::string SelectedText() const { return selected < 0 ? "" : Item(selected); }
};

// Carries no line end. Loading replaces the broker file's whole first line, so each test decides
// with "\r\n" whether the content starts on a second line and survives.
constexpr const char* kGbDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// A directory of three brokers in GB2312: 9999 (two groups), 1234 (one
// group) and 8888 (no named group).
const std::string kDirectory =
    std::string(kGbDeclaration) +
    "\r\n<root><Brokers defid=\"1234\" defsvr=\"\">"
    "<Broker id=\"9999\" name=\"Demo\" defno=\"DEMOF1\" network=\"Backup\"><Servers>"
    "<item><Name>Main</Name><Trade><item>tcp://127.0.0.1:1</item><item>tcp://127.0.0.1:2</item></Trade>"
    "<Price><item>tcp://127.0.0.1:3</item></Price></item>"
    "<item><Name>Backup</Name><Trade></Trade><Price></Price></item></Servers></Broker>"
    "<Broker id=\"1234\" name=\"\xBE\xAD\xBC\xCD\" defno=\"U1\" network=\"north\"><Servers>"
    "<item><Name>South</Name><Trade/><Price/></item><item><Name>North</Name><Trade/><Price/></item>"
    "</Servers></Broker>"
    "<Broker id=\"8888\" name=\"Empty\"><Servers></Servers></Broker>"
    "</Brokers></root>";

// Gives every test an empty folder, the program's configuration object and two lists. Tests build
// their own files in it, so none depends on what another one saved.
class CtpConfigTest : public qm::ctptest::CtpStoreTest {
  protected:
    // The base class goes first, because the configuration object is fetched from the state that
    // stands after it. Without that object the assertion ends the set-up before Folder is written
    // through a null pointer.
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        config_ = CtpConfig();
        ASSERT_NE(config_, nullptr);
        config_->Folder = dir_.Path();
        // The directory's GB2312 is read as such under Simplified Chinese.
        SetLanguage(LANG_SIMPLIFIED);
    }
    // Puts back the global state while the members still exist: the secret store pointer may refer
    // to store_, which is destroyed after this method, and the next test must not find it.
    void TearDown() override
    {
        SetLanguage(LANG_ENGLISH);
        qm::SetPasswordSecretStore(nullptr);
        CtpStoreTest::TearDown();
    }

    std::string Path(const char* name) const { return dir_.Path() + "/" + name; }
    void Write(const char* name, const std::string& bytes) const
    {
        // Binary mode keeps "\r\n" and the GB2312 bytes as given. The stream is a temporary, so
        // the file is flushed and closed at the end of this statement, before a load opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Returns the file's bytes without any conversion, for byte-for-byte comparison. A file that
    // cannot be opened gives empty text.
    std::string Read(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Writes the broker file and loads both files. A failed assertion here leaves only this
    // helper; the calling test is marked failed but runs on.
    void LoadDirectory(const std::string& bytes = kDirectory)
    {
        Write(kCtpBrokerFile, bytes);
        ASSERT_EQ(LoadCtpConfig(), 0);
    }
    // Keeps the key file in the temporary folder and makes store_ the one used for sealing
    // passwords. Tests that skip this call run without a secret store.
    void OpenSecretStore()
    {
        std::string error;
        ASSERT_TRUE(store_.Open(dir_.Path() + "/secret.key", &error)) << error;
        qm::SetPasswordSecretStore(&store_);
    }

    // Declared ahead of store_, so it is destroyed after it and the folder outlives the store that
    // has its key file there.
    qm::testing::TempSettingsDir dir_;
    TCtpConfig* config_ = nullptr;
    qm::SecretStore store_;
    // Members rather than locals, because the configuration holds on to the login lists after
    // filling them, and later calls reach them through it.
    FakeChoiceList brokers_, groups_;
};

TEST_F(CtpConfigTest, MissingFilesAreWrittenFromTheirSkeletonsByteForByte)
{
    // One load writes two skeletons, the broker and the settings file. The trading-time file is
    // made by its own opening further down.
    ASSERT_EQ(LoadCtpConfig(), 0);
    // The broker skeleton alone is expected to have a line break after the declaration: its first
    // line is replaced at each load, which would otherwise take the root element along.
    EXPECT_EQ(Read(kCtpBrokerFile),
              std::string(kGbDeclaration) + "\r\n<root><Brokers defid=\"\" defsvr=\"\"></Brokers></root>");
    EXPECT_EQ(Read(kCtpSettingsFile), CtpConfigSkeleton(2));
    EXPECT_EQ(OpenTradingTimeFile(), 0);
    EXPECT_EQ(Read(kCtpTradingTimeFile),
              std::string(kGbDeclaration) + "<root><TradingTime></TradingTime></root>");
    // A Brokers element without children is a valid directory: both lists end up empty.
    LoadLoginBrokerLists(brokers_, groups_);
    EXPECT_EQ(brokers_.Count(), 0);
    EXPECT_EQ(groups_.Count(), 0);
}

TEST_F(CtpConfigTest, TheBrokerFilesFirstLineIsReplacedByTheLanguagesDeclaration)
{
    // A GB2312 name read under the big5 declaration is another text.
    const struct {
        int language;
        const char* name;
    } cases[] = {
        {LANG_SIMPLIFIED, "\xE7\xBB\x8F\xE7\xBA\xAA"},
        {LANG_TRADITIONAL, nullptr},
    };
    for (const auto& c : cases) {
        SetLanguage(c.language);
        LoadDirectory();
        // The file names GB2312 in both cases, so a document in big5 shows that the declaration
        // came from the language and not from the file.
        EXPECT_EQ(config_->BrokerDoc.Encoding(), c.language == LANG_TRADITIONAL ? "big5" : "GB2312");
        // Child 1 is broker 1234. Its name bytes BE AD BC CD become the expected UTF-8 text only
        // when they are decoded as GB2312.
        const std::string name = *GetBrokersNode()->Child(1)->FindAttribute("name");
        if (c.name)
            EXPECT_EQ(name, c.name);
        else
            EXPECT_NE(name, "\xE7\xBB\x8F\xE7\xBA\xAA");
    }
    // Content on the first line goes with it: the load fails.
    Write(kCtpBrokerFile, std::string(kGbDeclaration) + "<root><Brokers/></root>");
    // Here the declaration and the whole document share one line, so nothing is left to parse once
    // that line is replaced.
    EXPECT_EQ(LoadCtpConfig(), -1);
    // The bad first line would be replaced and do no harm; the load fails because the elements on
    // the second line are never closed.
    Write(kCtpBrokerFile, "garbage\r\n<root><Brokers>");
    EXPECT_EQ(LoadCtpConfig(), -1);
}

TEST_F(CtpConfigTest, TheLoginListsTakeEachBrokerOnceAtItsFirstNamedGroup)
{
    LoadDirectory();
    // Broker 8888 has an empty Servers element and so is missing from the login list, while 9999
    // appears once despite its two groups.
    LoadLoginBrokerLists(brokers_, groups_);
    EXPECT_EQ(brokers_.items, (std::vector<std::string>{"Demo(9999)", "\xE7\xBB\x8F\xE7\xBA\xAA(1234)"}));
    // The default broker is selected, its groups listed and its last server
    // chosen without regard to case.
    EXPECT_EQ(brokers_.selected, 1);
    EXPECT_EQ(groups_.items, (std::vector<std::string>{"South", "North"}));
    // The broker's network attribute is "north" and its group is called "North", at index 1 behind
    // "South".
    EXPECT_EQ(groups_.SelectedText(), "North");
    EXPECT_EQ(config_->Values.defid, "1234");

    // Names no list: the groups go into the one remembered from LoadLoginBrokerLists, which must
    // therefore have run first.
    FillServerGroupCombo("Demo(9999)");
    std::string network = "untouched";
    // The return value is the broker's defno, and network receives the attribute of that name,
    // here "Backup", which then picks the group.
    EXPECT_EQ(GetBrokerLoginDefaults("9999", network), "DEMOF1");
    SelectServerGroup(network);
    EXPECT_EQ(groups_.items, (std::vector<std::string>{"Main", "Backup"}));
    EXPECT_EQ(groups_.SelectedText(), "Backup");
    network = "untouched";
    // An unknown broker gives empty text and leaves the caller's network alone, so the caller must
    // not take an old value there for an answer.
    EXPECT_EQ(GetBrokerLoginDefaults("0000", network), "");
    EXPECT_EQ(network, "untouched");
}

// Covers how far the login and the proxy listing get in a damaged directory. Ids "ab" and "AB"
// count as one broker for the login list but as two for the proxy list. A broker without Servers
// ends only the login listing, so broker 3 is lost there but still shown in the proxy list. A
// missing id or name ends both.
TEST_F(CtpConfigTest, ListingsStopWhereTheDirectoryIsIncomplete)
{
    const std::string head = std::string(kGbDeclaration) + "\r\n<root><Brokers>";
    const std::string named = "<Servers><item><Name>G</Name></item></Servers>";
    const struct {
        const char* what;
        std::string brokers;
        std::vector<std::string> login;
        std::vector<std::string> proxy;
    } cases[] = {
        {"ids differing in case",
         "<Broker id=\"ab\" name=\"A\">" + named + "</Broker><Broker id=\"AB\" name=\"B\">" + named +
             "</Broker>",
         {"A(ab)"},
         {"A(ab)", "B(AB)"}},
        {"no Servers in the middle",
         "<Broker id=\"1\" name=\"A\">" + named + "</Broker><Broker id=\"2\" name=\"B\"/>" +
             "<Broker id=\"3\" name=\"C\">" + named + "</Broker>",
         {"A(1)"},
         {"A(1)", "B(2)", "C(3)"}},
        {"a broker without id",
         "<Broker id=\"1\" name=\"A\">" + named + "</Broker><Broker name=\"B\">" + named +
             "</Broker><Broker id=\"3\" name=\"C\">" + named + "</Broker>",
         {"A(1)"},
         {"A(1)"}},
        {"a broker without name", "<Broker id=\"1\">" + named + "</Broker>", {}, {}},
    };
    for (const auto& c : cases) {
        LoadDirectory(head + c.brokers + "</Brokers></root>");
        // The same list is reused for each case without clearing, so this also requires the
        // filling to empty it first: the last case expects nothing where "A(1)" stood before.
        LoadLoginBrokerLists(brokers_, groups_);
        EXPECT_EQ(brokers_.items, c.login) << c.what;
        FakeChoiceList proxy;
        FillBrokerCombo(proxy);
        EXPECT_EQ(proxy.items, c.proxy) << c.what;
        // The missing default attributes are made empty.
        EXPECT_EQ(*GetBrokersNode()->FindAttribute("defsvr"), "") << c.what;
    }
    // Edits meet a broker without its id as a missing element.
    LoadDirectory(head + "<Broker name=\"B\">" + named + "</Broker></Brokers></root>");
    // Adding has to compare the new id with those present, and the search meets a broker without
    // one: the answer is -4, not the -1 of a duplicate.
    EXPECT_EQ(EditBroker(1, "9", "N", "", "", ""), -4);
}

TEST_F(CtpConfigTest, BrokerGroupAndAddressEditsAnswerWithTheirCodes)
{
    LoadDirectory();
    FakeChoiceList groups;
    // Reads a group's addresses as the proxy window does: list the broker's groups, select one by
    // its text, then call again with false to collect the lines for the selection. The lines are
    // returned by value, so a later call does not change an earlier result.
    const auto addresses = [&](const char* group) {
        groups.Clear();
        LoadBrokerGroups(groups, "9999", true);
        for (int i = 0; i < groups.Count(); ++i)
            if (groups.Item(i) == group)
                groups.Select(i);
        LoadBrokerGroups(groups, "9999", false);
        return config_->GroupAddressLines;
    };
    EXPECT_EQ(addresses("Main"), (std::vector<std::string>{"1,tcp://127.0.0.1:1", "1,tcp://127.0.0.1:2",
                                                           "2,tcp://127.0.0.1:3"}));

    // The steps run in order on one document, and each relies on what the earlier ones left. Mode
    // 1 adds, 2 deletes and 3 changes; 0 means done, -1 refused and -4 that a parent element is
    // missing. An address line starting with "1," belongs to Trade, and "0," as well as "2," to
    // Price. Reordering the steps changes the expected codes.
    const struct {
        const char* what;
        int result;
        std::function<int()> edit;
    } steps[] = {
        {"add an existing id", -1, [] { return EditBroker(1, "9999", "X", "", "", ""); }},
        {"change to its own id", 0, [] { return EditBroker(3, "9999", "Demo", "Demo(9999)", "", ""); }},
        {"change to another's id", -1, [] { return EditBroker(3, "1234", "Demo", "Demo(9999)", "", ""); }},
        {"change a missing broker", -1, [] { return EditBroker(3, "7", "X", "X(7)", "", ""); }},
        {"delete a missing broker", -1, [] { return EditBroker(2, "7", "", "", "", ""); }},
        {"unknown mode", -1, [] { return EditBroker(4, "7", "", "", "", ""); }},
        {"add a group", 0, [] { return EditServerGroup(1, "Third", "Demo(9999)"); }},
        {"add it again", -1, [] { return EditServerGroup(1, "Third", "Demo(9999)"); }},
        {"group of a missing broker", -4, [] { return EditServerGroup(1, "G", "X(7)"); }},
        {"add an address", 0, [] { return EditFrontAddress(1, "9999", "Backup", "1,tcp://h:1", ""); }},
        {"add it twice", -1, [] { return EditFrontAddress(1, "9999", "Backup", "1,tcp://h:1", ""); }},
        {"same address as price", 0, [] { return EditFrontAddress(1, "9999", "Backup", "0,tcp://h:1", ""); }},
        {"change to itself", 0,
         [] { return EditFrontAddress(3, "9999", "Backup", "1,tcp://h:1", "tcp://h:1"); }},
        {"change it", 0, [] { return EditFrontAddress(3, "9999", "Backup", "1,tcp://h:2", "tcp://h:1"); }},
        {"change a missing one", -1,
         [] { return EditFrontAddress(3, "9999", "Backup", "1,tcp://h:3", "tcp://x"); }},
        {"delete from the other section", -1,
         [] { return EditFrontAddress(2, "9999", "Main", "2,tcp://127.0.0.1:1", "tcp://127.0.0.1:1"); }},
        {"delete the only price", 0,
         [] { return EditFrontAddress(2, "9999", "Main", "2,tcp://127.0.0.1:3", "tcp://127.0.0.1:3"); }},
        {"delete in an empty section", 0,
         [] { return EditFrontAddress(2, "9999", "Main", "2,tcp://x", "tcp://x"); }},
        {"address of a missing group", -4,
         [] { return EditFrontAddress(1, "9999", "None", "1,tcp://x", ""); }},
        {"add a broker", 0, [] { return EditBroker(1, "5555", "New", "", "", ""); }},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.edit(), step.result) << step.what;

    // Follows from the steps: "h:1" was added to both sections, then the trade entry alone was
    // changed to "h:2". The price entry, added with "0,", is listed with "2,".
    EXPECT_EQ(addresses("Backup"), (std::vector<std::string>{"1,tcp://h:2", "2,tcp://h:1"}));
    EXPECT_EQ(addresses("Main"), (std::vector<std::string>{"1,tcp://127.0.0.1:1", "1,tcp://127.0.0.1:2"}));
    // Deleting the only price address leaves the empty Price element in place, which is why the
    // later deletion in that section could answer 0.
    EXPECT_NE(GetBrokersNode()->Child(0)->FirstElement("Servers")->Child(0)->FirstElement("Price"), nullptr);
    // The new broker: its attributes in their order and an empty Servers.
    const qm::xml::Node* added = GetBrokersNode()->Child(3);
    // Stops the test on a wrong count, because the lines below index the attributes up to 3.
    ASSERT_EQ(added->Attributes().size(), 4u);
    EXPECT_EQ(added->Attributes()[0].name, "id");
    EXPECT_EQ(added->Attributes()[3].name, "network");
    EXPECT_NE(added->FirstElement("Servers"), nullptr);

    // A group goes by its position in the proxy window's list.
    groups.Clear();
    LoadBrokerGroups(groups, "9999", true);
    // Position 1 is "Backup" in the fresh list. The selection has to be made before the deletion,
    // which goes by it.
    groups.Select(1);
    EXPECT_EQ(EditServerGroup(2, "Backup", "Demo(9999)"), 0);
    groups.Clear();
    LoadBrokerGroups(groups, "9999", true);
    EXPECT_EQ(groups.items, (std::vector<std::string>{"Main", "Third"}));
    EXPECT_EQ(EditBroker(2, "9999", "", "", "", ""), 0);
    FillBrokerCombo(brokers_);
    // Broker 8888 is shown here although the login list leaves it out: the proxy window's list
    // does not ask for a named group. The new broker stands last, where it was added.
    EXPECT_EQ(brokers_.items,
              (std::vector<std::string>{"\xE7\xBB\x8F\xE7\xBA\xAA(1234)", "Empty(8888)", "New(5555)"}));
}

TEST_F(CtpConfigTest, TraditionalNamesAreKeptSimplifiedAndFoundByTheTypedName)
{
    SetLanguage(LANG_TRADITIONAL);
    LoadDirectory(std::string(kGbDeclaration) + "\r\n<root><Brokers></Brokers></root>");
    const std::string typed = "\xE7\xB6\x93\xE7\xB4\x80"; // Traditional, as typed
    ASSERT_EQ(EditBroker(1, "77", typed, "", "", ""), 0);
    // Only the id in the brackets finds the broker; the "x" before it matches no name in the
    // directory.
    ASSERT_EQ(EditServerGroup(1, typed, "x(77)"), 0);
    const qm::xml::Node* broker = GetBrokersNode()->FirstChild();
    EXPECT_EQ(*broker->FindAttribute("name"), "\xE7\xBB\x8F\xE7\xBA\xAA");
    // The group is stored in Simplified characters, so the second attempt is refused only because
    // the typed name is converted before it is compared.
    EXPECT_EQ(EditServerGroup(1, typed, "x(77)"), -1);
    FakeChoiceList groups;
    LoadBrokerGroups(groups, "77", true);
    // Listing converts the stored name back, so the user sees the characters that were typed.
    EXPECT_EQ(groups.items, (std::vector<std::string>{typed}));
}

TEST_F(CtpConfigTest, BrokerTextsAreCutAndReadBack)
{
    // The id runs from behind "(" to the first ")", the name up to "(". In "a)b(c" the ")" comes
    // too early, so there is no id, but the name is still "a)b". In "only close)" the missing "("
    // makes the id start at the first character and leaves the name empty.
    const struct {
        std::string text, id, name;
    } cases[] = {
        {"Demo(9999)", "9999", "Demo"},
        {"no brackets", "", ""},
        {"a)b(c", "", "a)b"},
        {"only close)", "only close", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrokerIdOfText(c.text), c.id) << c.text;
        EXPECT_EQ(BrokerNameOfText(c.text), c.name) << c.text;
    }
    // The name is cut to 30 characters before the id is added, so a long name cannot push the id
    // out of the text.
    EXPECT_EQ(BrokerDisplayText(std::string(40, 'n'), "1"), std::string(30, 'n') + "(1)");
}

TEST_F(CtpConfigTest, SettingsAreReadWrittenAndThePasswordKeptSealed)
{
    OpenSecretStore();
    Write(kCtpSettingsFile, std::string(kGbDeclaration) +
                                "<root><ProxyIP>10.0.0.1</ProxyIP><ProxyUseProxy>1</ProxyUseProxy>"
                                "<ProxyUseType>socks5</ProxyUseType><ProxyPassword>plain-pw</ProxyPassword>"
                                "<LoginUserID>DEMOF1</LoginUserID></root>");
    ASSERT_EQ(LoadCtpConfig(), 0);
    config_->Values.ProxyPort = "1080"; // no ProxyPort element: kept
    ReadCtpSettings();
    EXPECT_EQ(config_->Values.ProxyIP, "10.0.0.1");
    EXPECT_EQ(config_->Values.ProxyUseType, "socks5");
    EXPECT_EQ(config_->Values.LoginUserID, "DEMOF1");
    EXPECT_EQ(config_->Values.ProxyPort, "1080");
    EXPECT_EQ(config_->Values.ProxyPassword, "plain-pw");
    // The plain password found once is saved sealed at once.
    EXPECT_EQ(Read(kCtpSettingsFile).find("plain-pw"), std::string::npos);
    // The marker shows that the password was stored in sealed form and not merely removed.
    EXPECT_NE(Read(kCtpSettingsFile).find("QS1:"), std::string::npos);

    config_->Values.ProxyPassword = "new-pw";
    config_->Values.ProxyIP = "proxy.host";
    ASSERT_TRUE(SaveBrokersAndSettings());
    const std::string saved = Read(kCtpSettingsFile);
    // The value "1080" is set, but the file has no ProxyPort element, and saving does not make
    // one.
    EXPECT_EQ(saved.find("ProxyPort"), std::string::npos);
    EXPECT_EQ(saved.find("new-pw"), std::string::npos);
    EXPECT_NE(saved.find("<ProxyIP>proxy.host</ProxyIP>"), std::string::npos);

    // Emptied so that the values checked next can only come from the reloaded file.
    config_->Values = {};
    ASSERT_EQ(LoadCtpConfig(), 0);
    ReadCtpSettings();
    EXPECT_EQ(config_->Values.ProxyPassword, "new-pw");
    EXPECT_EQ(config_->Values.ProxyUseType, "socks5");

    // Without a secret store the stored value stays as it was.
    qm::SetPasswordSecretStore(nullptr);
    config_->Values.ProxyPassword = "third";
    // Saving still succeeds when the password cannot be sealed. The other values have not changed,
    // so the file must come out identical to the earlier one.
    ASSERT_TRUE(SaveBrokersAndSettings());
    EXPECT_EQ(Read(kCtpSettingsFile), saved);
}

TEST_F(CtpConfigTest, LoginDefaultsAreSavedIntoBothFiles)
{
    // The only line is replaced by the declaration, which leaves no root element; the load fails,
    // and no broker document is there for SaveLoginDefaults.
    Write(kCtpBrokerFile, "not xml\r\n");
    EXPECT_EQ(LoadCtpConfig(), -1);
    SaveLoginDefaults("9999", "x", "U"); // no broker document: nothing saved
    EXPECT_EQ(Read(kCtpBrokerFile), "not xml\r\n");

    LoadDirectory();
    SaveLoginDefaults("9999", "Main", "DEMOF1");
    // Loads again from disk, so the defaults checked below were really saved. The listing fills
    // defid and defsvr, and ReadCtpSettings fills LoginUserID, so both calls are needed.
    ASSERT_EQ(LoadCtpConfig(), 0);
    LoadLoginBrokerLists(brokers_, groups_);
    EXPECT_EQ(config_->Values.defid, "9999");
    EXPECT_EQ(config_->Values.defsvr, "Main");
    ReadCtpSettings();
    EXPECT_EQ(config_->Values.LoginUserID, "DEMOF1");
}

TEST_F(CtpConfigTest, TradingTimesAreReadOnceWithTheirPositions)
{
    Write(kCtpTradingTimeFile, std::string(kGbDeclaration) +
                                   "<root><TradingTime><note/><item><TraTimeProd>IF_LONG_CODE</TraTimeProd>"
                                   "<OpenTime1>33300.9</OpenTime1><CloseTime1>41400</CloseTime1></item>"
                                   "<item><TraTimeProd>AU</TraTimeProd><OpenTime2>x</OpenTime2></item>"
                                   "</TradingTime></root>");
    ASSERT_EQ(OpenTradingTimeFile(), 0);
    const std::vector<TCTPTraTime> times = LoadTradingTimes();
    // The second item's time is not a number: the reading ends there.
    ASSERT_EQ(times.size(), 1u);
    // The position counts every child element from 1, so the note element takes 1 and the first
    // item gets 2.
    EXPECT_EQ(times[0].No, 2);
    // The product text is cut to nine characters to fit its field.
    EXPECT_STREQ(times[0].TraTimeProd, "IF_LONG_C");
    // The fraction is dropped, not rounded: 33300.9 becomes 33300.
    EXPECT_EQ(times[0].OpenTime[0], 33300);
    EXPECT_EQ(times[0].CloseTime[0], 41400);
    // The item has no OpenTime2 element, and a missing time stays 0 without ending the reading.
    EXPECT_EQ(times[0].OpenTime[1], 0);
    // Read once per run: a changed file is not read again.
    Write(kCtpTradingTimeFile, "broken");
    EXPECT_EQ(OpenTradingTimeFile(), 0);
    // The items still come from the document in memory, which the broken file has not replaced.
    EXPECT_EQ(LoadTradingTimes().size(), 1u);
}

} // namespace
