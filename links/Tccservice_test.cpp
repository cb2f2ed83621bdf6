// The business-date and web-category pushes, from bodies written byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/Tcctestkit.h"

namespace {

using qm::test::Wire;

class TccService : public ::testing::Test {
  protected:
    void SetUp() override
    {
        TTccDataHooks& data = tcc_.Data();
        data.businessDate = [this](int32_t date) { events_.push_back("date " + std::to_string(date)); };
        data.webCategory = [this](const char* text, int32_t category) {
            events_.push_back("link " + std::to_string(category) + " " + text);
        };
        data.webLinksChanged = [this] { events_.push_back("links done"); };
    }

    qm::test::RecordingTccLink tcc_;
    std::vector<std::string> events_;
};

TEST_F(TccService, PushesReachTheirHooksWithMissingFieldsAsDefaults)
{
    struct Case {
        uint16_t id;
        std::string body;
        std::string event;
    };
    const Case cases[] = {
        {kMsgBusinessDate, std::string("\x09\x02\x04\x00\x09\x25\x35\x01", 8), "date 20260105"},
        {kMsgBusinessDate, "", "date 0"},
        {kMsgBusinessDate, Wire().U16(521, 7), "date 0"}, // of another width
        {kMsgWebCategory,
         std::string("\x0e\x02\x09\x00"
                     "https://x"
                     "\x10\x02\x04\x00\x17\x00\x00\x00",
                     21),
         "link 23 https://x"},
        {kMsgWebCategory, Wire().I32(528, 4), "link 4 "},
        {kMsgWebCategory, Wire().Text(526, std::string(255, 'a')).I32(528, 5),
         "link 5 " + std::string(255, 'a')},
        {kMsgWebCategory, Wire().Text(526, std::string(256, 'a')).I32(528, 5), "link 5 "}, // too long
    };
    for (const Case& c : cases) {
        events_.clear();
        tcc_.Receive(c.id, kMsgClassRequest, c.body);
        ASSERT_FALSE(events_.empty()) << c.event;
        EXPECT_EQ(events_.front(), c.event);
    }
}

TEST_F(TccService, TheDateAfterARunOfLinksEndsTheRun)
{
    tcc_.Receive(kMsgWebCategory, kMsgClassRequest, Wire().Text(526, "https://a").I32(528, 1));
    tcc_.Receive(kMsgWebCategory, kMsgClassRequest, Wire().Text(526, "https://b").I32(528, 2));
    tcc_.Receive(kMsgBusinessDate, kMsgClassRequest, Wire().I32(521, 20260105));
    EXPECT_EQ(events_, (std::vector<std::string>{"link 1 https://a", "link 2 https://b", "date 20260105",
                                                 "links done"}));
    // A reply with the same id is not the push.
    events_.clear();
    tcc_.Receive(kMsgBusinessDate, kMsgClassReply, Wire().I32(521, 20260106));
    EXPECT_TRUE(events_.empty());
}

} // namespace
