#include "core/Brokerlist.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Commonio.h"
#include "tests/support/Programstate.h"

namespace {

// A folder that is both the program's folder (text lists) and the data
// folder (JSON lists), entered for the test.
class BrokerListTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-broker-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        SetDataFolder(folder_.string());
        InitBrokerLists();
    }
    void TearDown() override
    {
        FreeBrokerLists();
        SetDataFolder("");
        BrokerListNeeded = 0;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

TEST_F(BrokerListTest, TextColumnsRangesAndSharedNames)
{
    Write("broker0.txt", "0012/4  0020    First Broker  \r\n"
                         "0030            First Broker\n"
                         "0040/2          Second Broker\n"
                         "0000            Nobody\n"
                         "short\n");
    ASSERT_EQ(LoadBrokerText(), 0);
    for (int number : {12, 13, 14, 20, 30})
        EXPECT_EQ(GetBrokerName(number), "First Broker") << number;
    EXPECT_EQ(GetBrokerName(15), "");
    EXPECT_EQ(GetBrokerName(41), "Second Broker");
    EXPECT_EQ(GetBrokerName(43), "");
    EXPECT_EQ(GetBrokerName(0), ""); // a number of 0 is never entered
}

TEST_F(BrokerListTest, JsonListResolvesThroughIdsAndRefusesFailures)
{
    // Plain JSON is known by "data" leading the text.
    const std::string good = R"({"data":{"updateTime":"2026-12-11 08:00","nameList":{"1":"One","7":"Seven"},)"
                             R"("idList":{"12":"1","13":"1"}},"resultCode":0,"resultMsg":""})";
    Write("broker_json0.txt", good);
    ASSERT_EQ(LoadJSONBrokerNo(), 1);
    EXPECT_EQ(GetBrokerNameJSON(13), "One");
    EXPECT_EQ(GetBrokerNameJSON(7), "Seven"); // no id entry: the number names the name id
    EXPECT_EQ(GetBrokerNameJSON(99), "");
    EXPECT_NE(BrokerListUpdateDate, 0);

    // A refused answer leaves the lists as they were.
    Write("broker_json0.txt", R"({"data":{"nameList":{}},"resultCode":5,"resultMsg":"no"})");
    EXPECT_EQ(LoadJSONBrokerNo(), -2);
    EXPECT_EQ(GetBrokerNameJSON(13), "One");

    // A file that cannot be decrypted is not fatal: the list is fetched again.
    Write("broker_json0.txt", "bm90IGEgY2lwaGVy");
    struct TRefusingDecoder : TBrokerListDecoder {
        bool Decode(std::string&) override { return false; }
    } refusing;
    qm::SeamToken decoder = BrokerListDecoder.Install(refusing);
    EXPECT_EQ(LoadBrokerNames(), -1); // and there is no text file either
    EXPECT_EQ(BrokerListNeeded, 1);
    EXPECT_FALSE(IsFatalErrorSet());

    Write("broker_json0.txt", std::string(200000, ' '));
    EXPECT_EQ(LoadJSONBrokerNo(), -1);
}

TEST_F(BrokerListTest, HighlightedNumberTakesTheHighlightColour)
{
    SetBrokerColor(12, 0x00FF00);
    SetHighlightColor(0x0000FF);
    EXPECT_EQ(GetBrokerColor(12), 0x00FF00);
    SetHighlightBrokerNo(12);
    EXPECT_EQ(GetBrokerColor(12), 0x0000FF);
    EXPECT_EQ(GetBrokerColor(13), -1);
    EXPECT_EQ(GetBrokerColor(0), -1);
}

} // namespace
