#include "base/dde/Ddeclient.h"
#include "base/dde/Ddeserver.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace qm::dde {
namespace {

class DdeService : public ::testing::Test {
  protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-dde-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        path_ = (folder_ / "quelmont.sock").string();
        ASSERT_EQ(server_.Start(path_), "");
        server_.AddTopic("last");
        ASSERT_EQ(server_.SetItem("last", "vqHSIZ6", "20000"), 0);
    }
    void TearDown() override
    {
        server_.Stop();
        std::filesystem::remove_all(folder_);
    }
    // The next reply of `client`, the server polled meanwhile.
    std::optional<Reply> Await(Client& client, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            server_.Poll();
            if (std::optional<Reply> reply = client.Next(5))
                return reply;
            if (client.Closed())
                return std::nullopt;
        }
        return std::nullopt;
    }
    void Connect(Client& client)
    {
        ASSERT_EQ(client.Connect(path_), "");
        for (int i = 0; i < 100 && server_.ClientCount() == 0; ++i)
            server_.Poll();
    }

    std::filesystem::path folder_;
    std::string path_;
    Server server_;
};

TEST_F(DdeService, RequestAdviseAndUnadvise)
{
    Client client;
    Connect(client);
    ASSERT_EQ(client.Send(Verb::Request, "LAST", "VQhsiz6"), 0); // names are atoms: any case
    std::optional<Reply> reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Data);
    EXPECT_EQ(reply->item, "vqHSIZ6");
    EXPECT_EQ(reply->value, "20000");

    ASSERT_EQ(client.Send(Verb::Request, "last", "vqNOSUCH"), 0);
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Nack);

    ASSERT_EQ(client.Send(Verb::Advise, "last", "vqHSIZ6"), 0);
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "20000") << "an advise answers the value at once";
    server_.SetItem("last", "vqHSIZ6", "20001\twith a tab\nand a line end");
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "20001\twith a tab\nand a line end");

    ASSERT_EQ(client.Send(Verb::Unadvise, "last", "vqHSIZ6"), 0);
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Ack);
    server_.SetItem("last", "vqHSIZ6", "20002");
    EXPECT_FALSE(Await(client, std::chrono::milliseconds(300))) << "no update after UNADVISE";
}

TEST_F(DdeService, AClientLeavingMidAdviseLeavesTheOthersServed)
{
    Client leaving;
    Client staying;
    Connect(leaving);
    Connect(staying);
    for (Client* client : {&leaving, &staying}) {
        ASSERT_EQ(client->Send(Verb::Advise, "last", "vqHSIZ6"), 0);
        ASSERT_TRUE(Await(*client));
    }
    server_.SetItem("last", "vqHSIZ6", "20001");
    leaving.Close(); // gone before its update was written
    std::optional<Reply> reply = Await(staying);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "20001");
    EXPECT_EQ(server_.ClientCount(), 1);
    server_.SetItem("last", "vqHSIZ6", "20002");
    reply = Await(staying);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "20002");
}

TEST_F(DdeService, MalformedLinesAreRefusedAndTheConnectionStays)
{
    Client client;
    Connect(client);
    const char* lines[] = {
        "HELLO last vqHSIZ6\n",   // unknown verb
        "REQUEST last\n",         // item missing
        "REQUEST last vq a b\n",  // too many words
        "REQUEST la\x01st vqX\n", // control character in a name
        "request last vqHSIZ6\n", // verbs are upper case
    };
    for (const char* line : lines) {
        ASSERT_EQ(client.SendRaw(line), 0);
        const std::optional<Reply> reply = Await(client);
        ASSERT_TRUE(reply) << line;
        EXPECT_EQ(reply->kind, ReplyKind::Error) << line;
    }
    ASSERT_EQ(client.SendRaw("REQUEST last " + std::string(kMaxLine, 'x') + "\n"), 0);
    std::optional<Reply> reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Error) << "a line beyond the bound";
    ASSERT_EQ(client.Send(Verb::Request, "last", "vqHSIZ6"), 0);
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Data);
}

TEST_F(DdeService, ClientsThatBreakTheBoundsAreDropped)
{
    Client endless;
    Connect(endless);
    ASSERT_EQ(endless.SendRaw(std::string(kMaxLine * 4, 'x')), 0); // never a line end
    EXPECT_FALSE(Await(endless));
    EXPECT_TRUE(endless.Closed());

    Client deaf; // advised, never reads
    Connect(deaf);
    ASSERT_EQ(deaf.Send(Verb::Advise, "last", "vqHSIZ6"), 0);
    const std::string big(kMaxValue, 'v');
    for (int i = 0; i < 64 && server_.ClientCount() > 0; ++i) {
        server_.SetItem("last", "vqHSIZ6", big);
        server_.Poll();
    }
    EXPECT_EQ(server_.ClientCount(), 0);
}

TEST_F(DdeService, OnlyTheUserMayConnect)
{
    struct stat info {};
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    server_.Stop();
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    EXPECT_NE(server_.Start(path_), "") << "a folder others may enter is refused";
}

} // namespace
} // namespace qm::dde
