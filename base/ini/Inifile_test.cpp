/*
 * Checks how INI files are read, rewritten and guarded, and how delimited lists are split, against
 * real files in a temporary folder. A test puts raw bytes on disk or starts with no file, calls a
 * TIniFile on the same path, and compares the values returned or the bytes left behind. Comparing
 * whole file texts also catches lost comments, moved blank lines and changed line ends. The list
 * splitter needs no file, so its cases run from a plain table without the fixture.
 */
#include "base/ini/Inifile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "base/registry/Regtestdir.h"

namespace {

// The constructor only works out the path and does not create "sub", so a test that skips Put
// starts without a file and leaves it to the first write to create the folder.
class IniFileTest : public ::testing::Test {
  protected:
    IniFileTest() : folder_(dir_.Path()), path_((folder_ / "sub" / "VQLogin.ini").string()) {}

    // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end
    // of its statement, before a TIniFile opens the path. Binary mode keeps CR LF as given.
    void Put(const std::string& text)
    {
        std::filesystem::create_directories(folder_ / "sub");
        std::ofstream(path_, std::ios::binary) << text;
    }
    std::string Text() const
    {
        std::ifstream file(path_, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Must stay ahead of folder_ and path_: members are initialised in order of declaration, and
    // both paths are derived from this one.
    qm::testing::TempSettingsDir dir_;
    std::filesystem::path folder_;
    std::string path_;
};

TEST_F(IniFileTest, ReadsAsWindowsDoes)
{
    // "name=second..." loses to the earlier "Name", because FindValue stops at its first match.
    // "[SYS1]" ends the range of "[Sys1]", so a lookup under either spelling does not get to the
    // values of the second section.
    Put("; broker profiles\r\n"
        "[Sys1]\r\n"
        "  Name =  First System  \r\n"
        "Quoted=\"  kept blanks \"\r\n"
        "Single='x'\r\n"
        "Half=\"open\r\n"
        "HostList=[\"a:1\",\"b:2\"]\r\n"
        "Count=12\r\n"
        "Hex=0x1F\r\n"
        "Bad=12a\r\n"
        "name=second of the same name\r\n"
        "[SYS1]\r\n"
        "Name=duplicate section\r\n"
        "[Other]\r\n"
        "; Name=commented\r\n");
    TIniFile ini(path_);
    // The listing keeps equal names, unlike the lookups, which stop at the first.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Sys1", "SYS1", "Other"}));
    EXPECT_TRUE(ini.SectionExists("sys1"));
    EXPECT_EQ(ini.ReadString("sys1", "NAME", "-"), "First System");
    EXPECT_EQ(ini.ReadString("Sys1", "Quoted", "-"), "  kept blanks ");
    EXPECT_EQ(ini.ReadString("Sys1", "Single", "-"), "x");
    // The value starts with a quote but ends in "n", so there is no pair to strip and the quote
    // stays.
    EXPECT_EQ(ini.ReadString("Sys1", "Half", "-"), "\"open");
    EXPECT_EQ(ini.ReadString("Sys1", "HostList", "-"), "[\"a:1\",\"b:2\"]");
    EXPECT_EQ(ini.ReadInteger("Sys1", "Count", -1), 12);
    // After "0x" the digits count in base 16: 1 * 16 + 15 = 31. "12a" below has no prefix, so its
    // "a" is no digit and the default comes back.
    EXPECT_EQ(ini.ReadInteger("Sys1", "Hex", -1), 31);
    EXPECT_EQ(ini.ReadInteger("Sys1", "Bad", -1), -1);
    EXPECT_TRUE(ini.ReadBool("Sys1", "Count", false));
    EXPECT_EQ(ini.ReadString("Other", "Name", "-"), "-");
    EXPECT_FALSE(ini.ValueExists("Other", "Name"));
    EXPECT_EQ(ini.ReadString("Missing", "Name", "default"), "default");
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt)
{
    TIniFile ini(path_);
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_TRUE(ini.WriteString("A", "Host", "h:1"));
    EXPECT_TRUE(ini.WriteInteger("A", "ManualServerIndex", -1));
    EXPECT_TRUE(ini.WriteBool("B", "UseManualServer", true));
    // A blank line goes before a new section only when the last line has text: none before "[A]"
    // in the empty file, one before "[B]".
    EXPECT_EQ(Text(), "[A]\nHost=h:1\nManualServerIndex=-1\n\n[B]\nUseManualServer=1\n");
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    Put("; head\n[A]\nhost=old\nUserId=U1\n\n[B]\nX=1\n");
    TIniFile ini(path_);
    // The name is matched without regard to case and the spelling in the file wins, so the line
    // becomes "host=new", not "HOST=new".
    EXPECT_TRUE(ini.WriteString("a", "HOST", "new"));
    // A new value goes in after the last non-blank line of its section, here after UserId and
    // ahead of the blank line before "[B]".
    EXPECT_TRUE(ini.WriteString("A", "Extra", "e"));
    EXPECT_EQ(Text(), "; head\n[A]\nhost=new\nUserId=U1\nExtra=e\n\n[B]\nX=1\n");
    // Erasing runs from the header up to the next header, so the blank line between the sections
    // goes too, while "; head" before the header stays.
    EXPECT_TRUE(ini.EraseSection("a"));
    EXPECT_EQ(Text(), "; head\n[B]\nX=1\n");
    EXPECT_TRUE(ini.EraseSection("none"));
    // A second object on the same file sees the first one's writes at once.
    TIniFile other(path_);
    EXPECT_TRUE(other.WriteString("B", "X", "2"));
    EXPECT_EQ(ini.ReadInteger("B", "X", 0), 2);
}

TEST_F(IniFileTest, LongValuesAreNotCut)
{
    // 5004 characters in all. The value starts with "[", so reading strips no quotes and must give
    // back exactly what was written.
    const std::string list = "[\"" + std::string(5000, 'h') + "\"]";
    TIniFile ini(path_);
    ASSERT_TRUE(ini.WriteString("A", "HostList", list));
    EXPECT_EQ(ini.ReadString("A", "HostList", ""), list);
}

// Lines end at LF, a CR before it is dropped, and the last line needs no LF:
// a value reads the same either way, and a write saves every line with LF.
TEST_F(IniFileTest, LineEndsReadAndRewriteTheSame)
{
    // Each case starts from the bytes in `before`, sets section/ident to "2" and expects exactly
    // `after`. A is present with X=1 in all of them, which the read ahead of the write relies on.
    const struct {
        const char* name;
        std::string before;
        const char *section, *ident;
        std::string after;
    } cases[] = {
        {"last line without LF", "[A]\nX=1", "A", "Y", "[A]\nX=1\nY=2\n"},
        {"new section after a last line without LF", "[A]\nX=1", "B", "Y", "[A]\nX=1\n\n[B]\nY=2\n"},
        {"CR LF", "[A]\r\nX=1\r\n\r\n[B]\r\nY=0\r\n", "B", "Y", "[A]\nX=1\n\n[B]\nY=2\n"},
        {"blank lines kept", "\n\n[A]\n\nX=1\n\n\n", "A", "X", "\n\n[A]\n\nX=2\n\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        TIniFile ini(path_);
        EXPECT_EQ(ini.ReadInteger("A", "X", -1), 1);
        ASSERT_TRUE(ini.WriteString(c.section, c.ident, "2"));
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(ini.ReadInteger(c.section, c.ident, -1), 2);
    }
}

// A file whose size is not known before it is read (a pipe) reads whole.
TEST_F(IniFileTest, AFileOfUnknownSizeReadsWhole)
{
    std::filesystem::create_directories(folder_ / "sub");
    // A pipe reports size 0, so ReadText starts with room for 4096 bytes and doubles it: the 20009
    // bytes written here need 8192, 16384 and then 32768.
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    const std::string padding(20000, 'p');
    // Opening a pipe waits for the other end, so writer and reader need a thread each. The reader
    // finds the end of the file once the writer's stream is closed.
    std::thread writer([&] { std::ofstream(path_, std::ios::binary) << "[A]\nPad=" << padding << "\n"; });
    TIniFile ini(path_);
    const std::string value = ini.ReadString("A", "Pad", "");
    writer.join();
    EXPECT_EQ(value.size(), padding.size());
    EXPECT_EQ(value.find_first_not_of('p'), std::string::npos);
}

TEST_F(IniFileTest, WritesThatWouldBreakTheFileAreRefused)
{
    Put("[A]\nHost=h\n");
    TIniFile ini(path_);
    // The first three break the value, the next three a name, and the last two leave a name empty.
    // The explicit length 3 keeps the NUL in the text; a plain literal would stop at "x".
    const struct {
        std::string section, ident, value;
    } refused[] = {
        {"A", "Host", "x\nCLOUD1=https://elsewhere"},
        {"A", "Host", "x\rHomeHelp=y"},
        {"A", "Host", std::string("x\0y", 3)},
        {"A", "Ho=st", "x"},
        {"A]", "Host", "x"},
        {"A\n[B", "Host", "x"},
        {"A", "", "x"},
        {"", "Host", "x"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(ini.WriteString(c.section, c.ident, c.value)) << c.section << "/" << c.ident;
    // The checks come before the file is loaded or saved, so a refused write leaves its bytes
    // alone.
    EXPECT_EQ(Text(), "[A]\nHost=h\n");
}

TEST_F(IniFileTest, WritesKeepTheFileToItsOwner)
{
    // The profile file holds the user ids of the logins: a new one is the
    // user's alone, and a write never widens who may read an existing one.
    TIniFile ini(path_);
    ASSERT_TRUE(ini.WriteString("A", "UserId", "U1"));
    EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Save replaces the file by a new one, so the group's read access survives only because the
    // old mode is read first and passed on.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read);
    ASSERT_TRUE(ini.WriteString("A", "UserId", "U2"));
    EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

TEST_F(IniFileTest, UnwritableFileIsReported)
{
    // Nothing is opened yet: the constructor just keeps the name. By the time of the write a plain
    // file stands where a folder is needed, so neither the folder "x" nor the temporary file can
    // be made, whatever rights the user has.
    TIniFile ini((folder_ / "missing-parent-is-a-file").string() + "/x/VQLogin.ini");
    std::ofstream((folder_ / "missing-parent-is-a-file").string()) << "file";
    EXPECT_FALSE(ini.WriteString("A", "Host", "h"));
}

TEST(DelimitedTextTest, SplitsAsTheClassLibrary)
{
    // Blanks around a delimiter add no items, but two delimiters in a row do. A closing quote ends
    // its item, so "a"b;c gives three, and an unclosed quote runs to the end of the text.
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"U1;U2;U3", {"U1", "U2", "U3"}},
        {" U1 ; U2 ", {"U1", "U2"}},
        {"U1 U2", {"U1", "U2"}},
        {"U1;;U2", {"U1", "", "U2"}},
        {"U1;", {"U1", ""}},
        {"\"a b\";c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\";x", {"say \"hi\"", "x"}},
        {"\"open", {"open"}},
        {"\"a\"b;c", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitDelimitedText(c.text, ';'), c.items) << c.text;
    // The view's length of 6 takes in the NUL and what follows it; only "a;b" before the NUL is
    // split.
    EXPECT_EQ(SplitDelimitedText(std::string_view("a;b\0;c", 6), ';'), (std::vector<std::string>{"a", "b"}));
}

} // namespace
