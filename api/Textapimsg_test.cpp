/*
 * Checks the text line writer and reader, and the loop that cuts received bytes into lines and
 * hands them to a handler. The writer tests compare whole texts, the reader tests walk one line
 * with a shared cursor, so their reads depend on the order of the fields. The receive tests use
 * LineLog as the handler and compare two things: how many bytes were consumed and which lines were
 * dispatched.
 */
#include "api/Textapimsg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/Apirecv.h"

namespace {

// Runs the fill on a cleared buffer of the size senders use. The result is copied into a string
// before the local buffer goes away.
std::string Written(const std::function<void(TTextAPIMsg&)>& fill)
{
    char buffer[TTextAPIMsg::kWriteBufferSize];
    TTextAPIMsg msg(buffer, sizeof buffer);
    msg.Clear();
    fill(msg);
    return msg.Text();
}

TEST(TextApiWriter, FieldEncodings)
{
    struct Case {
        const char* name;
        std::function<void(TTextAPIMsg&)> fill;
        const char* line;
    };
    // The cases for empty fields write a number first, because a comma is added only when the text
    // already holds something.
    const Case cases[] = {
        {"int and int64", [](TTextAPIMsg& m) { m.AddInt(-7), m.AddInt64(700000123456); }, "-7,700000123456"},
        {"price scaled by its decimals", [](TTextAPIMsg& m) { m.AddPrice(12345, 2); }, "123.45"},
        {"price of 1000000 at 4 and at 0 decimals",
         [](TTextAPIMsg& m) { m.AddPrice(1000000, 4), m.AddPrice(1000000, 0); }, "100,1000000"},
        {"no-value marker scaled like any value", [](TTextAPIMsg& m) { m.AddPrice(INT_MAX, 3); },
         "2147483.647"},
        {"double in its shortest form", [](TTextAPIMsg& m) { m.AddDouble(0.1), m.AddDouble(8.8); },
         "0.1,8.8"},
        {"zero char is an empty field", [](TTextAPIMsg& m) { m.AddInt(1), m.AddChar('\0'), m.AddChar('B'); },
         "1,,B"},
        {"text cut at its width", [](TTextAPIMsg& m) { m.AddText("ACC0000100000000XYZ", 16); },
         "ACC0000100000000"},
        {"text ends at its zero byte", [](TTextAPIMsg& m) { m.AddText("AB\0CD", 16); }, "AB"},
        {"empty text leaves an empty field",
         [](TTextAPIMsg& m) { m.AddInt(3), m.AddText("", 16), m.AddInt(4); }, "3,,4"},
        {"free text loses commas and line breaks",
         [](TTextAPIMsg& m) { m.AddFreeText("No, not\r\nnow", 100); }, "No  not  now"},
        {"line end", [](TTextAPIMsg& m) { m.AddInt(3101), m.AddInt(3), m.EndLine(); }, "3101,3\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.fill), c.line) << c.name;
}

TEST(TextApiWriter, NeverRunsPastItsBuffer)
{
    char buffer[8];
    TTextAPIMsg msg(buffer, sizeof buffer);
    msg.Clear();
    // Seven characters and the terminator fill the 8 bytes, so the line end that follows finds no
    // room and adds nothing.
    msg.AddText("0123456789", 100);
    msg.EndLine();
    EXPECT_STREQ(msg.Text(), "0123456");
}

// Reads every field of `line` as text, then one more past its end.
std::vector<std::string> Fields(const std::string& line, int count)
{
    TTextAPIMsg msg(line.data(), static_cast<int32_t>(line.size()));
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i) {
        char field[100];
        fields.push_back(msg.ReadField(field, sizeof field) == 0 ? field : "<incomplete>");
    }
    return fields;
}

TEST(TextApiReader, FieldsEmptyFieldsAndTheEndOfTheLine)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Fields("3101,0,DEMO1\r\n", 4), (V{"3101", "0", "DEMO1", ""}));
    // The comma after 3 leaves the cursor on the CR. That reads as an empty field and does not
    // move the cursor, so the fifth read is empty as well.
    EXPECT_EQ(Fields("1,,3,\r\n", 5), (V{"1", "", "3", "", ""}));
    EXPECT_EQ(Fields("1,2\n", 3), (V{"1", "2", ""})) << "a bare LF ends a line";
    // Nothing follows the last comma, so the third field cannot be told from one still on its way,
    // while the first two are already readable.
    EXPECT_EQ(Fields("1,2,", 3), (V{"1", "2", "<incomplete>"}));
    EXPECT_EQ(Fields("31", 1), (V{"<incomplete>"}));
}

TEST(TextApiReader, NumbersCharsAndFixedTexts)
{
    const std::string line = "  42,-5,12abc,x,99999999999,-2147483648,,SELL,ABCDEFGHIJKLMNOPQR\r\n";
    TTextAPIMsg msg(line.data(), static_cast<int32_t>(line.size()));
    // Six numbers come first in the line. The empty field, SELL and the 18 letters after them are
    // left for the character and text reads below.
    int32_t values[6] = {};
    for (int32_t& v : values)
        ASSERT_EQ(msg.GetInt(v), 0);
    EXPECT_EQ(values[0], 42);
    EXPECT_EQ(values[1], -5);
    EXPECT_EQ(values[2], 12) << "digits up to the first other character";
    EXPECT_EQ(values[3], 0) << "no number";
    EXPECT_EQ(values[4], 0) << "beyond 32 bits";
    EXPECT_EQ(values[5], INT_MIN);
    char empty = 'z';
    char side = 0;
    ASSERT_EQ(msg.GetChar(empty), 0);
    ASSERT_EQ(msg.GetChar(side), 0);
    EXPECT_EQ(empty, '\0');
    EXPECT_EQ(side, 'S');
    char code[16];
    // Filled with a visible character, so that a byte GetText left untouched would show up in the
    // comparison.
    std::memset(code, 'z', sizeof code);
    ASSERT_EQ(msg.GetText(code, 16), 0);
    EXPECT_EQ(std::string(code, 16), "ABCDEFGHIJKLMNOP") << "a full field fills the array without terminator";
    char tail[16];
    std::memset(tail, 'z', sizeof tail);
    // The cursor now rests on the CR, so this read succeeds with an empty field and all 16 bytes
    // become zero.
    ASSERT_EQ(msg.GetText(tail, 16), 0);
    EXPECT_EQ(std::string(tail, 16), std::string(16, '\0')) << "past the end: zero bytes";
}

TEST(TextApiReader, SeekCountsSeparatorsFromTheLineStart)
{
    const std::string line = "3121,0,ACC2,0\r\n3103,0,1\r\n";
    TTextAPIMsg msg(line.data(), static_cast<int32_t>(line.size()));
    char field[20];
    ASSERT_EQ(msg.SeekField(2), 0);
    ASSERT_EQ(msg.ReadField(field, sizeof field), 0);
    EXPECT_STREQ(field, "ACC2");
    // Seeking back works because the count begins at the start of the buffer, not at the cursor.
    ASSERT_EQ(msg.SeekField(1), 0);
    ASSERT_EQ(msg.ReadField(field, sizeof field), 0);
    EXPECT_STREQ(field, "0");
    EXPECT_EQ(msg.SeekField(4), -1) << "the next line's separators do not count";
    bool complete = false;
    // 13 characters and the CR LF make 15; the second line is not counted.
    EXPECT_EQ(msg.LineLength(&complete), 15);
    EXPECT_TRUE(complete);
}

// Records every line dispatched: its id and its third field.
struct LineLog {
    std::vector<std::string> lines;
    // Chooses what a line with fewer than two commas does: logged with an empty third field when
    // false, reported as incomplete when true.
    bool seekFails = false;

    int operator()(int32_t id, TTextAPIMsg& line)
    {
        char field[32] = {};
        if (line.SeekField(2) != 0) {
            if (seekFails)
                return kApiLineIncomplete;
        } else if (line.ReadField(field, sizeof field) != 0) {
            // The third field has begun but has no separator yet, so nothing is logged and the
            // line can be offered again.
            return kApiLineIncomplete;
        }
        lines.push_back(std::to_string(id) + ":" + field);
        return 0;
    }
};

TEST(TextApiReceive, ConsumesWholeLinesOnly)
{
    struct Case {
        const char* name;
        std::string chunk;
        int32_t consumed;
        std::vector<std::string> lines;
    };
    // The consumed count includes the line ends: the line of garbage takes 13 bytes and the one
    // after it 10, which makes 23. The case with a NUL gives its length of 11 explicitly, since a
    // string built from a plain literal would end at the zero byte.
    const Case cases[] = {
        {"two requests in one chunk", "9000,0,a\r\n3186,0,b\r\n", 20, {"9000:a", "3186:b"}},
        {"a chunk ending in the id waits", "31", 0, {}},
        {"a field running into the end waits", "3101,0,DEM", 0, {}},
        {"fields ended by commas are carried out at once", "3101,0,DEMO1,", 13, {"3101:DEMO1"}},
        {"the CR LF that follows is an empty line", "\r\n", 2, {"0:"}},
        {"bare LF ends a line", "9000,0,a\n9001,0,b\n", 18, {"9000:a", "9001:b"}},
        {"a line of garbage is ignored", "hello world\r\n9000,0,x\r\n", 23, {"0:", "9000:x"}},
        {"NUL bytes inside a line",
         std::string("90\0"
                     "00,0,a\r\n",
                     11),
         11,
         {"90:a"}},
    };
    for (const Case& c : cases) {
        LineLog log;
        EXPECT_EQ(ReceiveApiLines(c.chunk.data(), static_cast<int32_t>(c.chunk.size()), log), c.consumed)
            << c.name;
        EXPECT_EQ(log.lines, c.lines) << c.name;
    }
}

TEST(TextApiReceive, TenLinesPerCallAndTheRestNextTime)
{
    std::string chunk;
    for (int i = 1; i <= 11; ++i)
        chunk += "9000,0," + std::to_string(i) + "\r\n";
    LineLog log;
    int32_t consumed = ReceiveApiLines(chunk.data(), static_cast<int32_t>(chunk.size()), log);
    EXPECT_EQ(log.lines.size(), 10u);
    EXPECT_EQ(chunk.substr(static_cast<size_t>(consumed)), "9000,0,11\r\n");
}

TEST(TextApiReceive, ACompleteLineWhoseHandlerFailedIsDropped)
{
    LineLog log;
    // The first line has no comma, so the handler calls it incomplete although its CR LF has
    // arrived. Waiting could never complete it, so its 6 bytes must be consumed together with the
    // 10 of the next line.
    log.seekFails = true;
    const std::string chunk = "3121\r\n9000,0,x\r\n";
    EXPECT_EQ(ReceiveApiLines(chunk.data(), static_cast<int32_t>(chunk.size()), log), 16);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"9000:x"}));
}

} // namespace
