/*
 * Pins down what TMsgData writes and reads by filling small messages through its puts and
 * comparing the raw bytes or the values read back. Expected encodings are spelled out byte by
 * byte, so a put and a getter that were wrong in the same way would still be noticed. Binary
 * look-ups run mostly on readers wrapped around the bytes of a shared fixture record, and a plain
 * field walk is the reference that indexed answers are held against. Limits are tested from both
 * sides: the largest accepted input and the first refused one. Malformed and truncated messages
 * must come back as absent fields, with sequential positions left where they were.
 */
#include "core/Msgdata.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The string is built from an explicit length, so NULs inside field data survive the comparison
// and unwritten buffer bytes stay out of it.
std::string Written(const TMsgData& msg)
{
    return std::string(reinterpret_cast<const char*>(msg.Buffer()), msg.WritePos());
}

std::vector<uint8_t> MsgdataBytes(const TMsgData& msg)
{
    return {msg.Buffer(), msg.Buffer() + msg.WritePos()};
}

// ---------------------------------------------------------------- encodings

TEST(MsgDataEncoding, BinaryFieldsAreTagLengthDataLittleEndian)
{
    TMsgData msg;
    ASSERT_EQ(msg.PutInt32(32, -1), 0);
    ASSERT_EQ(msg.PutUInt16(0x1234, 0xABCD), 0);
    ASSERT_EQ(msg.PutString(7, "hi", 2), 0);
    // Tag 32 is 20 00, length 4 is 04 00, and -1 is four FF bytes. Fields follow each other
    // without padding, so the second starts at offset 8 and the third at offset 14.
    const std::vector<uint8_t> expected = {0x20, 0x00, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, //
                                           0x34, 0x12, 0x02, 0x00, 0xCD, 0xAB,             //
                                           0x07, 0x00, 0x02, 0x00, 'h',  'i'};
    EXPECT_EQ(MsgdataBytes(msg), expected);
}

TEST(MsgDataEncoding, TypedPutsWriteTheirWidthInBinary)
{
    TMsgData msg;
    ASSERT_EQ(msg.PutUInt8(1, 200), 0);
    ASSERT_EQ(msg.PutInt8(2, -3), 0);
    ASSERT_EQ(msg.PutInt16(3, -2), 0);
    ASSERT_EQ(msg.PutUInt32(4, 7), 0);
    ASSERT_EQ(msg.PutLong(5, 8), 0);
    ASSERT_EQ(msg.PutInt64(6, 9), 0);
    ASSERT_EQ(msg.PutDouble(7, 1.5), 0);
    // Indexed by tag minus one, in the order of the puts above. PutLong writes 4 bytes whatever
    // the platform's long is.
    const uint32_t widths[] = {1, 1, 2, 4, 4, 8, 8};
    for (uint16_t tag = 1; tag <= 7; ++tag) {
        uint32_t length = 0;
        ASSERT_NE(msg.FindField(tag, &length), nullptr) << tag;
        EXPECT_EQ(length, widths[tag - 1]) << tag;
    }
    double d = 0;
    ASSERT_EQ(msg.GetDouble(7, &d), 0);
    EXPECT_EQ(d, 1.5);
}

TEST(MsgDataEncoding, TextFieldsAreMarkerTagLengthData)
{
    // The lambdas capture nothing, so they convert to the plain function pointer and each row can
    // name its own put.
    struct Case {
        const char* name;
        int (*put)(TMsgData&);
        const char* expected;
    };
    // The declared length counts characters, sign and point included: -32768 gives 6. Doubles
    // carry 15 significant digits, so 1/3 becomes "0." plus 15 threes, 17 characters, while 0.1
    // stays at 3. PutString gets 7 bytes but stops at the NUL after "abc", hence length 3.
    const Case cases[] = {
        {"hello", [](TMsgData& m) { return m.PutText(12, "hello", 5); }, "&12,5,hello"},
        {"int32", [](TMsgData& m) { return m.PutInt32(32, -1); }, "&32,2,-1"},
        {"uint16", [](TMsgData& m) { return m.PutUInt16(7, 65535); }, "&7,5,65535"},
        {"uint8", [](TMsgData& m) { return m.PutUInt8(1, 255); }, "&1,3,255"},
        {"int8", [](TMsgData& m) { return m.PutInt8(1, -128); }, "&1,4,-128"},
        {"int16", [](TMsgData& m) { return m.PutInt16(1, -32768); }, "&1,6,-32768"},
        {"uint32", [](TMsgData& m) { return m.PutUInt32(1, 4294967295u); }, "&1,10,4294967295"},
        {"long", [](TMsgData& m) { return m.PutLong(1, -5); }, "&1,2,-5"},
        {"int64", [](TMsgData& m) { return m.PutInt64(1, -9000000000LL); }, "&1,11,-9000000000"},
        {"double", [](TMsgData& m) { return m.PutDouble(1, 0.1); }, "&1,3,0.1"},
        {"double15", [](TMsgData& m) { return m.PutDouble(1, 1.0 / 3); }, "&1,17,0.333333333333333"},
        {"doubleExp", [](TMsgData& m) { return m.PutDouble(1, 1e20); }, "&1,5,1e+20"},
        {"string", [](TMsgData& m) { return m.PutString(9, "abc\0def", 7); }, "&9,3,abc"},
        {"tag65535", [](TMsgData& m) { return m.PutText(65535, "", 0); }, "&65535,0,"},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, because puts append and Written returns the whole message.
        TMsgData msg(TMsgData::kText);
        ASSERT_EQ(c.put(msg), 0) << c.name;
        EXPECT_EQ(Written(msg), c.expected) << c.name;
    }
}

TEST(MsgDataEncoding, FramingSeparatorsAreUsed)
{
    TMsgData msg(TMsgData::kText);
    // The separators go in before the put, since both writing and parsing use them: the getter
    // below finds the field only because the record still holds '@' and ';'.
    msg.SetSeparators('@', ';');
    ASSERT_EQ(msg.PutUInt16(1, 3101), 0);
    EXPECT_EQ(Written(msg), "@1;4;3101");
    uint16_t id = 0;
    EXPECT_EQ(msg.GetUInt16(1, &id), 0);
    EXPECT_EQ(id, 3101);
}

TEST(MsgDataEncoding, TextDataWithNulIsWrittenAsDeclared)
{
    // The declared length must match the bytes that follow, or a reader of
    // the next field would start inside this one.
    TMsgData msg(TMsgData::kText);
    ASSERT_EQ(msg.PutText(1, "ab\0cd", 5), 0);
    ASSERT_EQ(msg.PutInt32(2, 77), 0);
    // The length 17 is needed because a plain literal would end at the NUL: the first field takes
    // 10 bytes ("&1,5," plus 5) and the second takes 7.
    EXPECT_EQ(Written(msg), std::string("&1,5,ab\0cd&2,2,77", 17));
    EXPECT_EQ(msg.IntValue(2), 77);
    char text[8];
    ASSERT_EQ(msg.GetBytes(1, text, sizeof text), 0);
    EXPECT_STREQ(text, "ab");
}

TEST(MsgDataEncoding, LongTextIsCutTo5000AndDeclaresIt)
{
    // An owned buffer has only 1024 bytes, so the 5000-byte limit can be reached only in a
    // wrapped, larger one. The non-const pointer selects the writable constructor.
    std::vector<uint8_t> buffer(8000);
    TMsgData msg(TMsgData::kText, buffer.data(), static_cast<uint32_t>(buffer.size()));
    const std::string text(6000, 'x');
    ASSERT_EQ(msg.PutText(3, text.data(), 6000), 0);
    EXPECT_EQ(Written(msg), "&3,5000," + std::string(5000, 'x'));

    // A second record over the same bytes starts writing at position 0 and overwrites the first
    // message, which has been compared by then.
    TMsgData longString(TMsgData::kText, buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(longString.PutString(3, text.c_str(), 6000), 0);
    EXPECT_EQ(Written(longString), "&3,4999," + std::string(4999, 'x'));
}

TEST(MsgDataEncoding, PutStringNeverReadsBeyondItsLength)
{
    // Passing sizeof as the length is what bounds the search for a NUL here; a strlen on this
    // array would run past its end.
    const char full[4] = {'A', 'B', 'C', 'D'}; // a full fixed field, no NUL
    TMsgData msg(TMsgData::kText);
    ASSERT_EQ(msg.PutString(5, full, sizeof full), 0);
    EXPECT_EQ(Written(msg), "&5,4,ABCD");
}

// ---------------------------------------------------------------- limits

TEST(MsgDataLimits, FieldIsWrittenOnlyWhenItFits)
{
    TMsgData msg;
    // 1016 data bytes plus the 4-byte header end at 1020 and leave 4 of the 1024. A one-byte field
    // needs 5 and is refused without moving the write position, while an empty field needs just
    // its header and fits.
    std::vector<uint8_t> filler(1016);
    ASSERT_EQ(msg.PutBinary(1, filler.data(), 1016), 0);
    ASSERT_EQ(msg.WritePos(), 1020u);
    EXPECT_EQ(msg.PutUInt8(2, 1), -1);
    EXPECT_EQ(msg.WritePos(), 1020u);
    EXPECT_EQ(msg.PutBinary(2, nullptr, 0), 0); // exactly fills the buffer
    EXPECT_EQ(msg.WritePos(), 1024u);
    EXPECT_EQ(msg.PutBinary(3, nullptr, 0), -1);

    TMsgData text(TMsgData::kText);
    // PutBinary ignores the encoding, so it fills the text record to the same 1020 bytes.
    ASSERT_EQ(text.PutBinary(1, filler.data(), 1016), 0);
    EXPECT_EQ(text.PutText(2, "a", 1), -1); // "&2,1,a" needs six bytes
    EXPECT_EQ(text.WritePos(), 1020u);
}

TEST(MsgDataLimits, BinaryDataAbove65535IsRefused)
{
    // 70000 bytes leave room for 65536 plus a header, so the refusal below comes from the 16-bit
    // length and not from a full buffer.
    std::vector<uint8_t> buffer(70000);
    TMsgData msg(buffer.data(), static_cast<uint32_t>(buffer.size()));
    std::vector<uint8_t> data(65536, 1);
    EXPECT_EQ(msg.PutBinary(1, data.data(), 65536), -1);
    EXPECT_EQ(msg.WritePos(), 0u);
    EXPECT_EQ(msg.PutBinary(1, data.data(), 65535), 0);
    uint32_t length = 0;
    EXPECT_NE(msg.FindField(1, &length), nullptr);
    EXPECT_EQ(length, 65535u);
}

TEST(MsgDataLimits, ReadOnlyWrapRefusesPuts)
{
    // The const array selects the read-only constructor. Its 8 bytes would hold the 5-byte field,
    // so only the missing write permission can make the put fail.
    const uint8_t bytes[8] = {};
    TMsgData msg(bytes, sizeof bytes);
    EXPECT_EQ(msg.PutUInt8(1, 1), -1);
}

// ---------------------------------------------------------------- binary lookups

class BinaryLookup : public ::testing::Test {
  protected:
    // Builds 9 fields in 86 bytes, mixing widths, with tag 63 repeated three times. The tests rely
    // on this layout: the 3-byte field must stay last, because the truncation tests cut bytes off
    // the end and expect to damage that field alone.
    void SetUp() override
    {
        ASSERT_EQ(writer.PutUInt8(1, 0xFE), 0);
        ASSERT_EQ(writer.PutInt16(2, -2), 0);
        ASSERT_EQ(writer.PutInt32(4, -4), 0);
        ASSERT_EQ(writer.PutInt64(8, -8), 0);
        const uint8_t twenty[20] = {1, 2, 3};
        ASSERT_EQ(writer.PutBinary(20, twenty, 20), 0);
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(writer.PutInt32(63, 100 + i), 0);
        ASSERT_EQ(writer.PutBinary(3, "xyz", 3), 0);
    }
    // A reader over the received bytes, as a link sees them.
    TMsgData Reader() { return TMsgData(static_cast<const void*>(writer.Buffer()), writer.WritePos()); }

    // Readers point into this record's buffer without owning it, so it has to outlive them.
    // Putting more fields here does not lengthen an existing reader, which was given its length
    // when it was made.
    TMsgData writer;
};

TEST_F(BinaryLookup, NthOccurrence)
{
    TMsgData msg = Reader();
    int32_t value = 0;
    // Occurrences count from 0, so 2 is the third and last field with tag 63, holding 102. Index 3
    // and a negative index are both absent.
    ASSERT_EQ(msg.GetNthInt32(63, 2, &value), 0);
    EXPECT_EQ(value, 102);
    EXPECT_EQ(msg.GetNthInt32(63, 3, &value), -1);
    EXPECT_EQ(msg.GetNthInt32(63, -1, &value), -1);
    uint32_t length = 0;
    EXPECT_EQ(msg.FindNthField(63, 3, &length), nullptr);
}

TEST_F(BinaryLookup, ExactWidthGettersAndAnyInt)
{
    TMsgData msg = Reader();
    int32_t i32 = 1;
    EXPECT_EQ(msg.GetInt32(2, &i32), -1); // a 2-byte field
    EXPECT_EQ(msg.IntValue(2), -2);       // sign-extended
    EXPECT_EQ(msg.IntValue(1), -2);       // 0xFE as a signed byte
    EXPECT_EQ(msg.IntValue(4), -4);
    EXPECT_EQ(msg.IntValue(8), 0); // 8 bytes are not an int
    EXPECT_EQ(msg.Int64Value(8), -8);
    EXPECT_EQ(msg.IntValue(3), 0); // length 3
    EXPECT_EQ(msg.IntValue(99), 0);

    // The same byte 0xFE reads as 254 here and as -2 through IntValue above: the exact getters
    // keep the bits, the value form sign-extends.
    uint8_t u8 = 0;
    EXPECT_EQ(msg.GetUInt8(1, &u8), 0);
    EXPECT_EQ(u8, 0xFE);
    int16_t i16 = 0;
    EXPECT_EQ(msg.GetInt16(2, &i16), 0);
    EXPECT_EQ(i16, -2);
    int64_t i64 = 0;
    EXPECT_EQ(msg.GetInt64(8, &i64), 0);
    EXPECT_EQ(i64, -8);
    EXPECT_EQ(msg.GetInt64(4, &i64), -1);
    EXPECT_EQ(msg.GetLong(99, &i32), -1);
    // Starts at 5 so that the 0 below proves the getter stored a value for the absent field
    // instead of leaving the destination alone.
    int16_t shortValue = 5;
    EXPECT_EQ(msg.GetShortValue(99, &shortValue), 0);
    EXPECT_EQ(shortValue, 0);
}

TEST_F(BinaryLookup, NthIntegersZeroExtendShortFieldsAndRefuseLongOnes)
{
    TMsgData msg = Reader();
    // Starting from all one bits shows that the upper two bytes are cleared: the field FE FF
    // becomes 0x0000FFFE, 65534, where IntValue gives -2 for the same field.
    int32_t value = -1;
    ASSERT_EQ(msg.GetNthInt32(2, 0, &value), 0);
    EXPECT_EQ(value, 0xFFFE);
    int16_t small = 0;
    EXPECT_EQ(msg.GetNthInt16(4, 0, &small), -1);
}

TEST_F(BinaryLookup, BytesIntoSmallerDestinationFail)
{
    TMsgData msg = Reader();
    uint8_t out[24];
    // A non-zero filler makes the zeros checked below attributable to the getter.
    std::memset(out, 0xAA, sizeof out);
    // 20 bytes into 16 fail outright in binary, unlike text data, which is cut to fit.
    EXPECT_EQ(msg.GetBinaryBytes(20, out, 16), -1);
    ASSERT_EQ(msg.GetBytes(20, out, 24), 0);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[23], 0); // zero-filled beyond the field
}

TEST_F(BinaryLookup, TruncatedLastFieldIsNotFound)
{
    // These cuts leave the last header whole, declaring 3 bytes with 2, 1 or 0 of them present.
    // The damage must not hide the fields before it, which the look-up of tag 1 checks.
    for (uint32_t cut = 1; cut <= 3; ++cut) {
        TMsgData msg(static_cast<const void*>(writer.Buffer()), writer.WritePos() - cut);
        uint32_t length = 0;
        EXPECT_EQ(msg.FindField(3, &length), nullptr) << cut;
        EXPECT_NE(msg.FindField(1, &length), nullptr) << cut;
    }
}

TEST_F(BinaryLookup, WalkVisitsEveryField)
{
    TMsgData msg = Reader();
    int count = 0;
    for (const uint8_t* f = msg.FirstField(); f; f = msg.NextField(f))
        ++count;
    EXPECT_EQ(count, 9);
}

// The n-th field with the tag by the plain walk, which every look-up must
// match however often a message is asked.
const uint8_t* WalkedNthField(const TMsgData& msg, uint16_t tag, int n, uint32_t* length)
{
    for (const uint8_t* f = msg.FirstField(); f; f = msg.NextField(f)) {
        // The count goes down only on a tag match, because && skips n-- otherwise. For n = 2 the
        // three fields with tag 63 see 2, 1 and 0, and the third is returned.
        if ((f[0] | f[1] << 8) == tag && n-- == 0) {
            *length = TMsgData::FieldSize(f) - TMsgData::kHeaderSize;
            return f + TMsgData::kHeaderSize;
        }
    }
    // The length is left untouched when nothing matches, so callers may use it only with a
    // non-null result.
    return nullptr;
}

void ExpectLookupsMatchTheWalk(const TMsgData& msg, const char* what)
{
    // Each round asks every question again: the later rounds are answered
    // by the message's index where it has one.
    for (int round = 0; round < 3; ++round) {
        // The list serves all the messages passed in: 64 occurs in the empty-field message, 200 in
        // the large one, 99 only after a later put, and 0xFFFF in none. Asking for five
        // occurrences also goes past the end of the three fields with tag 63.
        for (uint16_t tag : {1, 2, 3, 4, 8, 20, 63, 64, 99, 200, 0xFFFF}) {
            for (int n = 0; n < 5; ++n) {
                uint32_t length = 12345;
                uint32_t walkedLength = 12345;
                const uint8_t* found = msg.FindNthField(tag, n, &length);
                // Comparing pointers demands the very same field, not merely equal data, and also
                // covers absence, where both sides are null.
                ASSERT_EQ(found, WalkedNthField(msg, tag, n, &walkedLength))
                    << what << " tag " << tag << " n " << n << " round " << round;
                // Only a found field has its length compared; what an absent one leaves in the
                // variable is not tested.
                if (found) {
                    EXPECT_EQ(length, walkedLength) << what << " tag " << tag << " n " << n;
                }
            }
        }
    }
}

TEST_F(BinaryLookup, RepeatedLookupsMatchTheWalk)
{
    TMsgData whole = Reader();
    ExpectLookupsMatchTheWalk(whole, "whole");
    // Cut inside the last field's data and inside its header.
    for (uint32_t cut : {1u, 3u, 5u, 6u}) {
        TMsgData msg(static_cast<const void*>(writer.Buffer()), writer.WritePos() - cut);
        ExpectLookupsMatchTheWalk(msg, ("cut " + std::to_string(cut)).c_str());
    }

    // Without data the fields start 4 bytes apart, and the data pointer of the last equals the end
    // of the message. It must still count as found.
    TMsgData empties;
    for (uint16_t tag : {64, 1, 64, 64})
        ASSERT_EQ(empties.PutBinary(tag, nullptr, 0), 0);
    ExpectLookupsMatchTheWalk(empties, "empty fields");

    // More fields than an index holds: look-ups past them still find them.
    TMsgData many(TMsgData::kBinary);
    // 200 fields of 5 bytes take 1000 of the 1024 bytes, against the 64 an index can hold. Odd i
    // share tag 63, giving 100 occurrences; even i get the distinct tags 200 to 398.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(many.PutUInt8(static_cast<uint16_t>(i % 2 ? 63 : 200 + i), static_cast<uint8_t>(i)), 0);
    ExpectLookupsMatchTheWalk(many, "many fields");
    uint32_t length = 0;
    // Occurrence 99 of tag 63 is the field put at i = 199, the last in the message.
    const uint8_t* last = many.FindNthField(63, 99, &length);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[0], 199);
}

TEST_F(BinaryLookup, FieldsPutAfterLookupsAreFound)
{
    // Repeated look-ups come first so that an index may exist before the message grows. Occurrence
    // 3 of tag 63 and tag 99 are absent in this pass, so an answer taken from the old index would
    // fail in the pass after the puts.
    ExpectLookupsMatchTheWalk(writer, "before");
    ASSERT_EQ(writer.PutInt32(63, 103), 0);
    ASSERT_EQ(writer.PutInt32(99, 7), 0);
    ExpectLookupsMatchTheWalk(writer, "after");
    int32_t value = 0;
    ASSERT_EQ(writer.GetNthInt32(63, 3, &value), 0);
    EXPECT_EQ(value, 103);
    EXPECT_EQ(writer.IntValue(99), 7);
}

// Every integer getter against fields of every length from 0 to 9 bytes:
// the exact getters want their width, the n-th getters take shorter fields
// zero-extended, the value forms sign-extend 1, 2, 4 (and 8) bytes.
TEST(MsgDataBinary, IntegerGettersByFieldLength)
{
    for (uint32_t length = 0; length <= 9; ++length) {
        SCOPED_TRACE(length);
        TMsgData msg;
        // All bits set make the two extensions easy to tell apart: sign extension gives -1 at
        // every width, zero extension gives a run of ones as long as the field.
        const uint8_t ones[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        ASSERT_EQ(msg.PutBinary(5, ones, length), 0);

        int8_t i8 = 0;
        int16_t i16 = 0;
        int32_t i32 = 0;
        int64_t i64 = 0;
        EXPECT_EQ(msg.GetInt8(5, &i8), length == 1 ? 0 : -1);
        EXPECT_EQ(msg.GetInt16(5, &i16), length == 2 ? 0 : -1);
        EXPECT_EQ(msg.GetInt32(5, &i32), length == 4 ? 0 : -1);
        EXPECT_EQ(msg.GetInt64(5, &i64), length == 8 ? 0 : -1);

        // Length 3 gives 0xFFFFFF and length 0 gives 0. Eight and more are handled apart because
        // shifting a 64-bit value by 64 is undefined.
        const uint64_t lowBits = length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
        EXPECT_EQ(msg.GetNthInt16(5, 0, &i16), length <= 2 ? 0 : -1);
        if (length <= 2) {
            EXPECT_EQ(static_cast<uint16_t>(i16), static_cast<uint16_t>(lowBits));
        }
        // An empty field succeeds with value 0, which keeps it distinct from the absent tag 6
        // below, where the result is -1.
        EXPECT_EQ(msg.GetNthInt32(5, 0, &i32), length <= 4 ? 0 : -1);
        if (length <= 4) {
            EXPECT_EQ(static_cast<uint32_t>(i32), static_cast<uint32_t>(lowBits));
        }
        EXPECT_EQ(msg.GetNthInt64(5, 0, &i64), length <= 8 ? 0 : -1);
        if (length <= 8) {
            EXPECT_EQ(static_cast<uint64_t>(i64), lowBits);
        }

        // Lengths 0, 3, 5, 6 and 7 have no value form: a 3-byte field gives 0x00FFFFFF through
        // GetNthInt32 but 0 through IntValue.
        const bool intWidth = length == 1 || length == 2 || length == 4;
        EXPECT_EQ(msg.IntValue(5), intWidth ? -1 : 0);
        EXPECT_EQ(msg.Int64Value(5), intWidth || length == 8 ? -1 : 0);
        EXPECT_EQ(msg.GetInt32(6, &i32), -1); // absent
        EXPECT_EQ(msg.GetNthInt32(6, 0, &i32), -1);
    }
}

TEST(MsgDataText, NumbersAreReadFromTheFirst100Characters)
{
    std::vector<uint8_t> buffer(400);
    TMsgData msg(TMsgData::kText, buffer.data(), static_cast<uint32_t>(buffer.size()));
    // Here the digit is the 100th character and is still read. In the next string it is the 101st,
    // so the conversion sees nothing but blanks and yields 0.
    const std::string within = std::string(99, ' ') + "7";
    const std::string beyond = std::string(100, ' ') + "7";
    ASSERT_EQ(msg.PutText(1, within.data(), static_cast<uint32_t>(within.size())), 0);
    ASSERT_EQ(msg.PutText(2, beyond.data(), static_cast<uint32_t>(beyond.size())), 0);
    ASSERT_EQ(msg.PutText(3, "-1", 2), 0);
    ASSERT_EQ(msg.PutText(4, "300", 3), 0);
    EXPECT_EQ(msg.IntValue(1), 7);
    EXPECT_EQ(msg.IntValue(2), 0);
    uint16_t u16 = 0;
    // Unsigned text getters accept a minus sign and keep the low bits of the destination's width,
    // so -1 becomes 65535 here and all ones in 8 bytes.
    ASSERT_EQ(msg.GetUInt16(3, &u16), 0);
    EXPECT_EQ(u16, 65535);
    uint64_t u64 = 0;
    ASSERT_EQ(msg.GetTextUIntN(3, &u64, 8), 0);
    EXPECT_EQ(u64, ~uint64_t{0});
    uint8_t u8 = 0;
    // Text is not range-checked against the destination: 300 leaves 44 in one byte, and the call
    // still succeeds.
    ASSERT_EQ(msg.GetUInt8(4, &u8), 0);
    EXPECT_EQ(u8, 300 % 256);
    EXPECT_EQ(msg.GetTextIntN(4, &u8, 3), -1); // no such width
}

TEST(MsgDataBinary, FieldLongerThanMessageIsNotFound)
{
    // Tag 1 declares 65535 bytes while two follow. With no complete first field the walk has
    // nowhere to go, so the whole message reads as empty.
    const uint8_t bytes[] = {1, 0, 0xFF, 0xFF, 9, 9};
    TMsgData msg(bytes, sizeof bytes);
    EXPECT_EQ(msg.FirstField(), nullptr);
    EXPECT_EQ(msg.IntValue(1), 0);
}

// ---------------------------------------------------------------- text lookups

TEST(MsgDataText, ValuesReadBackThroughTheTypedGetters)
{
    TMsgData msg(TMsgData::kText);
    ASSERT_EQ(msg.PutInt64(1, 5000000000LL), 0);
    ASSERT_EQ(msg.PutUInt32(2, 4000000000u), 0);
    ASSERT_EQ(msg.PutInt8(3, -7), 0);
    ASSERT_EQ(msg.PutDouble(4, 12.25), 0);
    ASSERT_EQ(msg.PutUInt16(5, 65535), 0);

    int64_t i64 = 0;
    ASSERT_EQ(msg.GetInt64(1, &i64), 0);
    EXPECT_EQ(i64, 5000000000LL);
    uint32_t u32 = 0;
    ASSERT_EQ(msg.GetUInt32(2, &u32), 0);
    EXPECT_EQ(u32, 4000000000u); // wraps like the writer's bits
    // The value exceeds the signed range and wraps to -294967296, that is 4000000000 minus 2^32.
    EXPECT_EQ(msg.IntValue(2), static_cast<int32_t>(4000000000u));
    int8_t i8 = 0;
    ASSERT_EQ(msg.GetInt8(3, &i8), 0);
    EXPECT_EQ(i8, -7);
    double d = 0;
    ASSERT_EQ(msg.GetDouble(4, &d), 0);
    // 12.25 is exact in binary, as a float too, so both comparisons can demand equality.
    EXPECT_EQ(d, 12.25);
    float f = 0;
    ASSERT_EQ(msg.GetFloat(4, &f), 0);
    EXPECT_EQ(f, 12.25f);
    uint16_t u16 = 0;
    ASSERT_EQ(msg.GetUInt16(5, &u16), 0);
    EXPECT_EQ(u16, 65535);

    EXPECT_EQ(msg.GetInt64(9, &i64), -1);
    EXPECT_EQ(msg.GetDouble(9, &d), -1);
    EXPECT_EQ(msg.IntValue(9), 0);
    int32_t i32 = 3;
    EXPECT_EQ(msg.GetIntValue(9, &i32), 0);
    EXPECT_EQ(i32, 0);
}

TEST(MsgDataText, ConversionReadsLikeAtol)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    // Leading white space and one sign are accepted and the first non-digit ends the number. Large
    // values keep their low 32 bits: 4294967295 becomes -1, and 4294967296, which is 2^32, becomes
    // 0.
    const Case cases[] = {{"  -12abc", -12},  {"+7", 7},         {"abc", 0},    {"", 0},
                          {"4294967295", -1}, {"4294967296", 0}, {"\t\n42", 42}};
    for (const Case& c : cases) {
        TMsgData msg(TMsgData::kText);
        ASSERT_EQ(msg.PutText(1, c.text, static_cast<uint32_t>(std::strlen(c.text))), 0);
        EXPECT_EQ(msg.IntValue(1), c.value) << c.text;
    }
}

TEST(MsgDataText, TextBytesAreCutToTheDestinationWithoutError)
{
    TMsgData msg(TMsgData::kText);
    ASSERT_EQ(msg.PutText(4, "abcdefghijklmnopqrst", 20), 0);
    char out[16];
    ASSERT_EQ(msg.GetTextBytes(4, out, sizeof out), 0);
    // Filled to the last byte, the destination has no terminating NUL, so the string is built with
    // an explicit length.
    EXPECT_EQ(std::string(out, 16), "abcdefghijklmnop");
    EXPECT_EQ(msg.GetTextBytes(5, out, sizeof out), -1);
}

TEST(MsgDataText, LeadingGarbageBeforeTheFirstMarkerIsSkipped)
{
    const char text[] = "garbage,12;&12,5,hello&13,1,x";
    TMsgData msg(TMsgData::kText, text, sizeof text - 1);
    char out[8];
    // Tag 13 is asked for before tag 12 to show that each look-up searches from the start,
    // whatever was read before. The parser has to step over the garbage, its comma and digits
    // included, and then over field 12.
    ASSERT_EQ(msg.GetBytes(13, out, sizeof out), 0);
    EXPECT_STREQ(out, "x");
    ASSERT_EQ(msg.GetBytes(12, out, sizeof out), 0);
    EXPECT_STREQ(out, "hello");
}

TEST(MsgDataText, MalformedHeadersAreNoField)
{
    // Each of these once made a reader copy with a length it had not checked.
    const char* const texts[] = {
        "&1,-5,abc",        // negative length
        "&1,0x3,abc",       // not decimal
        "&1, 3,abc",        // blank in the length
        "&1,,abc",          // empty length
        "&1,5001,abc",      // above the text limit
        "&1,99999999999,a", // would overflow
        "&65536,1,a",       // tag above 16 bits
        "&-1,1,a",          // negative tag
        "&,1,a",            // empty tag
        "&1,4,abc",         // shorter than declared
        "&1,3",             // no second separator
    };
    for (const char* text : texts) {
        TMsgData msg(TMsgData::kText, text, static_cast<uint32_t>(std::strlen(text)));
        char out[8];
        EXPECT_EQ(msg.GetBytes(1, out, sizeof out), -1) << text;
        // 65535 is what a tag of -1 would turn into if it were merely cut to 16 bits, so this
        // look-up catches a parser that accepts the sign.
        EXPECT_EQ(msg.GetBytes(65535, out, sizeof out), -1) << text;
        uint32_t position = 0;
        uint32_t length = 0;
        // Sequential reads must reject the same headers, and a failed read must not advance, so
        // the caller still knows where the bad field starts.
        EXPECT_EQ(msg.ReadField(1, &length, &position), nullptr) << text;
        EXPECT_EQ(position, 0u) << text;
    }
}

TEST(MsgDataText, ParseTextFieldCopyGivesThePositionAfterTheField)
{
    const char text[] = "&1,3,abc&2,2,de";
    TMsgData msg(TMsgData::kText, text, sizeof text - 1);
    uint32_t remaining = sizeof text - 1;
    uint16_t tag = 0;
    char out[4];
    const uint8_t* next =
        msg.ParseTextFieldCopy(reinterpret_cast<const uint8_t*>(text), &remaining, &tag, out, sizeof out);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(tag, 1);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(reinterpret_cast<const char*>(next), text + 8);
    // The copying form also takes the data off the count: 15 bytes minus the 8 of "&1,3,abc" leave
    // the 7 of the next field.
    EXPECT_EQ(remaining, 7u);
}

// ---------------------------------------------------------------- sequential reads

TEST(MsgDataSequential, FramedMessageReadsInOrderInBothEncodings)
{
    for (uint8_t encoding : {TMsgData::kBinary, TMsgData::kText}) {
        TMsgData msg(encoding);
        ASSERT_EQ(msg.PutUInt16(1, 3101), 0);
        ASSERT_EQ(msg.PutUInt8(3, 0), 0);
        ASSERT_EQ(msg.PutField(2, "body", 4), 0);

        uint32_t position = 0;
        uint16_t id = 0;
        uint8_t type = 9;
        uint32_t length = 0;
        // Sequential reads do not search ahead: field 3 exists, but the next field has tag 1, so
        // the read fails and can be retried with the right tag.
        EXPECT_EQ(msg.ReadUInt8(3, &type, &position), -1); // field 1 comes first
        EXPECT_EQ(position, 0u);
        ASSERT_EQ(msg.ReadUInt16(1, &id, &position), 0);
        EXPECT_EQ(msg.ReadField(2, &length, &position), nullptr); // field 3 is next
        ASSERT_EQ(msg.ReadUInt8(3, &type, &position), 0);
        const uint8_t* body = msg.ReadField(2, &length, &position);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(id, 3101);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(body), length), "body");
        // Reading every field ends exactly at the write position, 19 bytes in binary and 24 in
        // text. The read after it finds nothing left.
        EXPECT_EQ(position, msg.WritePos());
        EXPECT_EQ(msg.ReadField(2, &length, &position), nullptr);
    }
}

TEST(MsgDataSequential, IncompleteFieldLeavesThePosition)
{
    TMsgData writer;
    ASSERT_EQ(writer.PutBinary(2, "abcdef", 6), 0);
    // One byte short: the header still declares 6 bytes but only 5 follow.
    TMsgData msg(static_cast<const void*>(writer.Buffer()), writer.WritePos() - 1);
    uint32_t position = 0;
    uint32_t length = 0;
    EXPECT_EQ(msg.ReadField(2, &length, &position), nullptr);
    EXPECT_EQ(position, 0u);
    // The message has 9 bytes, so an unsigned "end minus position" would wrap to a huge count; the
    // position has to be checked against the end first.
    position = 1000; // beyond the message
    EXPECT_EQ(msg.ReadField(2, &length, &position), nullptr);
}

TEST(MsgDataSequential, TextNumberOf100CharactersIsRefused)
{
    std::vector<uint8_t> buffer(400);
    TMsgData msg(TMsgData::kText, buffer.data(), static_cast<uint32_t>(buffer.size()));
    // The sequential limit is one character tighter than that of the look-ups, which read a
    // 100-character number: here 100 characters are already refused with -2.
    const std::string digits(100, '1');
    ASSERT_EQ(msg.PutText(7, digits.data(), 100), 0);
    ASSERT_EQ(msg.PutText(7, digits.data(), 99), 0);
    uint32_t position = 0;
    uint16_t value = 0;
    EXPECT_EQ(msg.ReadTextUInt16(7, &value, &position), -2);
    // Both fields carry tag 7, so tag 8 is a mismatch whether or not the refused read moved the
    // position.
    EXPECT_EQ(msg.ReadTextUInt16(8, &value, &position), -1);
}

} // namespace
