/*
 * Tests the binding with a fake library whose functions record what they are given. The table
 * holds plain function pointers, which cannot carry an object, so the recordings and the result to
 * answer sit in globals.
 */
#include "core/Httport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Call {
    int32_t id;
    std::vector<std::string> texts;
};
std::vector<Call> calls;
THttportMapping lastMapping;
int32_t mappingResult = 0;

int32_t RecordOption(int32_t id, const char* const* texts, int32_t count)
{
    // The texts are copied into strings because the binding builds some of them in local buffers
    // that are gone once its call returns.
    calls.push_back({id, std::vector<std::string>(texts, texts + count)});
    return 0;
}

int32_t RecordMapping(THttportMapping* mapping)
{
    // The request is copied before the id is written, so `lastMapping` shows what the binding
    // sent. The id is written whatever the result, which lets a test see that the binding drops it
    // on failure.
    lastMapping = *mapping;
    mapping->mappingId = 42;
    return mappingResult;
}

int32_t Zero()
{
    return 0;
}

// The null entries are calls this library does not offer: listening port, destroy mapping, poll
// and waits.
const THttportExports kRecording = {Zero,    RecordOption, RecordMapping, nullptr,
                                    nullptr, Zero,         nullptr,       nullptr};

class HttportTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // Both steps are needed: unloading clears the bound copy, and withdrawing the table makes
        // HttportLoad fail again, as the test without a library expects in whatever order the
        // tests run.
        HttportUnload();
        HttportProvide(nullptr);
        calls.clear();
        mappingResult = 0;
    }
};

TEST_F(HttportTest, EveryCallAnswersMinusOneWithoutTheLibrary)
{
    EXPECT_EQ(HttportLoad(), -1);
    EXPECT_FALSE(HttportLoaded());
    int32_t id = 7;
    EXPECT_EQ(HttportStart(), -1);
    EXPECT_EQ(HttportStop(), -1);
    EXPECT_EQ(HttportSetOptionInt(0), -1);
    EXPECT_EQ(HttportSetOptionTextInt("proxy", 80), -1);
    EXPECT_EQ(HttportSetOptionTexts("u", "p", "a"), -1);
    EXPECT_EQ(HttportSetProxy("tunnel", 443), -1);
    EXPECT_EQ(HttportCreateMapping(&id, 8083, "host", 8083, 0, 1), -1);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(HttportDestroyMapping(1), -1);
    EXPECT_EQ(HttportGetListeningPort(1), -1);
    HttportPoll();
}

TEST_F(HttportTest, OptionCallsCarryTheirIdsAndTexts)
{
    HttportProvide(&kRecording);
    ASSERT_EQ(HttportLoad(), 0);
    // A call the library does not offer still answers -1.
    EXPECT_EQ(HttportDestroyMapping(1), -1);

    // The host of 150 characters must arrive cut to 100, and the fourth proxy must be dropped.
    std::string longHost(150, 'h');
    const char* hosts[] = {longHost.c_str(), "b", "c", "d"};
    const int32_t ports[] = {80, 81, 82, 83};
    HttportSetOptionInt(0);
    HttportSetOptionTextInt("proxy.example", 3128);
    HttportSetOptionTexts("user", "secret", "agent/1");
    HttportSetProxyList(hosts, ports, 4);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].id, kHttportOptionInt);
    EXPECT_EQ(calls[0].texts, std::vector<std::string>{"0"});
    EXPECT_EQ(calls[1].id, kHttportOptionHostPort);
    EXPECT_EQ(calls[1].texts, (std::vector<std::string>{"proxy.example", "3128"}));
    EXPECT_EQ(calls[2].id, kHttportOptionCredentials);
    EXPECT_EQ(calls[2].texts, (std::vector<std::string>{"user", "secret", "agent/1"}));
    EXPECT_EQ(calls[3].id, kHttportOptionProxyList);
    EXPECT_EQ(calls[3].texts, (std::vector<std::string>{std::string(100, 'h') + ":80", "b:81", "c:82"}));
}

TEST_F(HttportTest, MappingRecordAndItsId)
{
    HttportProvide(&kRecording);
    ASSERT_EQ(HttportLoad(), 0);
    int32_t id = 0;
    ASSERT_EQ(HttportCreateMapping(&id, 8083, "trade.example", 8084, 2, 1), 0);
    EXPECT_EQ(id, 42);
    EXPECT_EQ(lastMapping.size, sizeof(THttportMapping));
    EXPECT_EQ(lastMapping.localPort, 8083);
    EXPECT_STREQ(lastMapping.remoteHost, "trade.example");
    EXPECT_EQ(lastMapping.remotePort, 8084);
    EXPECT_EQ(lastMapping.option, 2);
    EXPECT_EQ(lastMapping.flag, 1u);

    // The fake still writes 42 into the request, so an id of 0 shows that it was not passed on.
    mappingResult = 5;
    id = 0;
    EXPECT_EQ(HttportCreateMapping(&id, 8083, "trade.example", 8084, 0, 1), 5);
    EXPECT_EQ(id, 0);
}

} // namespace
