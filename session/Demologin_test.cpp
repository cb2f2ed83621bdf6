/*
 * Pins down the text formats of the demo login: the answer read, the request body written and the
 * home links built. The functions take their input as arguments, so no service is contacted. Only
 * the answer tests need the program-state fixture, because one of them sets the program's
 * language.
 */
#include "session/Demologin.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Langtext.h"
#include "tests/support/Programstate.h"

namespace {

class DemoAnswerTest : public qm::testsupport::ProgramStateTest {};

TEST_F(DemoAnswerTest, OnlyAThreeMemberObjectWithCodeZeroGivesAnAccount)
{
    // The expected status texts are those of language 0.
    SetLanguage(0);
    const struct {
        const char* body;
        bool accepted;
        const char* status;
        int32_t code;
    } cases[] = {
        {"not json", false, "Demo AccInfo Analyze Error!", -1},
        {"[1,2,3]", false, "Demo AccInfo Analyze Error!", -1},
        {R"({"resultCode":0,"resultMsg":"OK"})", false, "Demo AccInfo Size Error!", -1},
        {R"({"resultCode":0,"resultMsg":"OK","data":{},"extra":1})", false, "Demo AccInfo Size Error!", -1},
        {R"({"resultCode":12,"resultMsg":"No trial today","data":{}})", false, "12 : No trial today", 12},
        {R"({"resultCode":-3,"resultMsg":"試用已滿","data":{}})", false, "-3 : 試用已滿", -3},
        // Without "resultCode" nothing names a failure.
        {R"({"resultMsg":"OK","data":{"userId":"D1"},"other":0})", true, "", 0},
        {R"({"resultCode":0,"resultMsg":"OK","data":{"userId":"D1"}})", true, "", 0},
    };
    for (const auto& c : cases) {
        const qm::TDemoAnswer answer = qm::ReadDemoAnswer(c.body);
        EXPECT_EQ(answer.accepted, c.accepted) << c.body;
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_EQ(answer.code, c.code) << c.body;
    }
}

TEST_F(DemoAnswerTest, AccountFieldsAreCutAndMissingOnesStayEmpty)
{
    // 300 characters exceed the 255 a host may have, so exactly 45 must go.
    const std::string longHost(300, 'h');
    const qm::TDemoAnswer answer =
        qm::ReadDemoAnswer(R"({"resultCode":0,"resultMsg":"OK","data":{"systemId":"SYS1","host1":")" +
                           longHost + R"(","userId":"DEMO1","loginPsw":"D1","expiry":""}})");
    // Stops here on a refusal, as the account fields mean nothing then.
    ASSERT_TRUE(answer.accepted);
    EXPECT_EQ(answer.account.systemId, "SYS1");
    EXPECT_EQ(answer.account.host1, std::string(255, 'h'));
    EXPECT_EQ(answer.account.host2, "");
    EXPECT_EQ(answer.account.userId, "DEMO1");
    EXPECT_EQ(answer.account.password, "D1");
}

TEST(DemoRequestTest, BodyNamesSystemUserAndLanguage)
{
    // Compared byte for byte, spaces included; the language number travels as a string.
    EXPECT_EQ(qm::DemoRequestBody("ZA_R", "", 0), R"({"systemId": "ZA_R", "userId": "", "langid":"0"})");
    // A stored demo user id cannot add members to the request.
    EXPECT_EQ(qm::DemoRequestBody("S", "A\",\"x\":\"1", 2),
              R"({"systemId": "S", "userId": "A\",\"x\":\"1", "langid":"2"})");
}

TEST(HomeLinkTest, LinksNeedAnAddressAndASystem)
{
    // The release value is left open, so the full link is checked by its start only.
    const std::string query = "?system_id=SYS1&langid=1&app_id=3&app_rel=";
    EXPECT_EQ(qm::HomeLinkUrl("", "SYS1", 1), "");
    EXPECT_EQ(qm::HomeLinkUrl("https://h/help", "", 1), "");
    EXPECT_TRUE(qm::HomeLinkUrl("https://h/help", "SYS1", 1).starts_with("https://h/help" + query));
    // The limit covers the whole link: with a path of 2000 characters the query is cut off
    // entirely.
    EXPECT_EQ(qm::HomeLinkUrl("https://h/" + std::string(2000, 'p'), "SYS1", 1).size(), 1000u);
}

} // namespace
