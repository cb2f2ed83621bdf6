/*
 * Pins down what the JSON readers return for answers that parse, for text that does not, and for
 * members that are missing or of another type. The tests pass literal answers straight to the free
 * functions, or parse once with `ParseJson` and query the tree, and they share no state.
 */
#include "session/Jsonhelp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(JsonhelpTest, CheckJsonPassesOnlyACleanSuccessEnvelope)
{
    struct Case {
        const char* answer;
        bool passes;
    };
    const Case cases[] = {
        {R"({"resultCode":0,"resultMsg":"SUCCESS","data":{}})", true},
        {R"({"resultCode":0,"resultMsg":"success"})", false}, // case matters
        {R"({"resultCode":5,"resultMsg":"SUCCESS"})", false},
        {R"({"resultMsg":"SUCCESS"})", false}, // no code: not settled, so refused
        {"not json at all", false},            // never taken as valid
        {R"({"resultCode":0,"resultMsg":"SUCCESS"} trailing)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::CheckJson(c.answer, "test"), c.passes) << c.answer;
}

TEST(JsonhelpTest, GettersOfAnswerAndOfTextThatIsNotJson)
{
    const char* answer = R"({"name":"Ann","count":3,"list":[1,2],"obj":{"a":"x"}})";
    EXPECT_EQ(qm::GetJsonText(answer, "name"), "\"Ann\"");
    EXPECT_EQ(qm::GetJsonString(answer, "NAME"), "Ann"); // looked up without regard to case
    EXPECT_EQ(qm::GetJsonText(answer, "count"), "3");
    EXPECT_EQ(qm::GetJsonText(answer, "list"), "[1,2]");
    EXPECT_EQ(qm::GetJsonText(answer, "missing"), "");
    EXPECT_EQ(qm::GetJsonString(answer, "count"), "");
    // Only top-level members count: name, count, list and obj make 4, so 3 is the last valid
    // index.
    EXPECT_EQ(qm::GetJsonArraySize(answer), 4);
    EXPECT_EQ(qm::GetJsonArrayText(answer, 3), R"({"a":"x"})");
    EXPECT_EQ(qm::GetJsonArrayText(answer, 4), ""); // index equal to the count
    EXPECT_EQ(qm::GetJsonArrayText(answer, -1), "");
    EXPECT_EQ(qm::GetJsonFirstName(answer), "name");

    // Cut off after the colon, so it does not parse. `GetJsonText` then gives "-1", which keeps a
    // bad answer apart from the "" of a missing member.
    const char* broken = "{\"name\":";
    EXPECT_EQ(qm::GetJsonText(broken, "name"), "-1");
    EXPECT_EQ(qm::GetJsonArraySize(broken), -1);
    EXPECT_EQ(qm::GetJsonArrayText(broken, 0), "");
    EXPECT_EQ(qm::GetJsonString(broken, "name"), "");
    EXPECT_EQ(qm::GetJsonFirstName(broken), "");
}

TEST(JsonhelpTest, NameValueIsCutToTheCallersBuffers)
{
    const char* answer = R"({"first":"one","averyveryverylongname":"averyveryverylongvalue"})";
    char name[8] = "keep";
    char value[8] = "keep";
    // Index 2 is one past the second member, so the name buffer must still hold "keep".
    EXPECT_FALSE(qm::GetJsonArrayNameValue(answer, 2, name, sizeof name, value, sizeof value));
    EXPECT_STREQ(name, "keep");
    EXPECT_TRUE(qm::GetJsonArrayNameValue(answer, 1, name, sizeof name, value, sizeof value));
    // A buffer of 8 holds 7 characters and the terminator.
    EXPECT_STREQ(name, "averyve");
    EXPECT_STREQ(value, "averyve");
}

TEST(JsonhelpTest, NumbersOutsideTheirRangeGiveTheDefault)
{
    // 1e300 does not fit an int64_t and "4x" is a number only in part, so both give the default;
    // -7.9 loses its fraction and becomes -7, not -8.
    qm::JsonPtr root = qm::ParseJson(R"({"big":1e300,"text":"42","bad":"4x","neg":-7.9})");
    ASSERT_TRUE(root);
    EXPECT_EQ(qm::JsonInteger(root.get(), "big", -5), -5);
    EXPECT_EQ(qm::JsonInteger(root.get(), "text"), 42);
    EXPECT_EQ(qm::JsonInteger(root.get(), "bad", -5), -5);
    EXPECT_EQ(qm::JsonInteger(root.get(), "neg"), -7);
}

} // namespace
