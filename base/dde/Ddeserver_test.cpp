/*
 * Tests the service over a real socket in a temporary folder, with the server and its clients in
 * one thread. Nothing moves on the server until a test polls it, so the helpers alternate between
 * polling the server and looking at the client, with a time limit. The first tests use Client to
 * check answers, bounds, access modes and renames; the DdeLink tests drive both ends of a Link.
 * Each test starts with one topic, "last", holding one item.
 */
#include "base/dde/Ddeclient.h"
#include "base/dde/Ddelink.h"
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
        // The process id keeps test processes that run at the same time in separate folders.
        folder_ = std::filesystem::temp_directory_path() / ("qm-dde-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left; Start then creates
        // the folder itself with mode 0700.
        std::filesystem::remove_all(folder_);
        path_ = (folder_ / "quelmont.sock").string();
        ASSERT_EQ(server_.Start(path_), "");
        // The topic has to come first, as SetItem returns -1 for an unknown one.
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
            // Without this poll the server would neither read the request nor send the answer, as
            // no other thread runs it.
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
        // Waits until the server has at least one client. For a second client the loop ends at
        // once, and the polls in Await accept it.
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
    // The request used another case, yet the answer carries the server's spelling.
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
    // The value holds a LF, so only the length in the header, 31 bytes here, tells the reader
    // where it ends.
    server_.SetItem("last", "vqHSIZ6", "20001\twith a tab\nand a line end");
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "20001\twith a tab\nand a line end");

    ASSERT_EQ(client.Send(Verb::Unadvise, "last", "vqHSIZ6"), 0);
    reply = Await(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->kind, ReplyKind::Ack);
    server_.SetItem("last", "vqHSIZ6", "20002");
    // Passes only after the full 300 ms, since nothing is expected to arrive.
    EXPECT_FALSE(Await(client, std::chrono::milliseconds(300))) << "no update after UNADVISE";
}

TEST_F(DdeService, AClientLeavingMidAdviseLeavesTheOthersServed)
{
    Client leaving;
    Client staying;
    Connect(leaving);
    Connect(staying);
    // Waiting for each first value makes sure both advise links exist before the change below.
    for (Client* client : {&leaving, &staying}) {
        ASSERT_EQ(client->Send(Verb::Advise, "last", "vqHSIZ6"), 0);
        ASSERT_TRUE(Await(*client));
    }
    server_.SetItem("last", "vqHSIZ6", "20001");
    // The update is still in the server's output, as SetItem only queues it. The next Poll finds
    // the connection ended and drops this client while serving the other.
    leaving.Close(); // gone before its update was written
    std::optional<Reply> reply = Await(staying);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value, "20001");
    // The polls inside Await have already removed the client that left.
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
    // An ERROR for each line, on the same connection, shows that a refusal neither closes it nor
    // disturbs the next line.
    for (const char* line : lines) {
        ASSERT_EQ(client.SendRaw(line), 0);
        const std::optional<Reply> reply = Await(client);
        ASSERT_TRUE(reply) << line;
        EXPECT_EQ(reply->kind, ReplyKind::Error) << line;
    }
    // The line has 13 + 256 + 1 = 270 bytes. Read with its LF, it is refused with an ERROR; 256
    // bytes or more still lacking an LF would cost the client its connection.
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
    // These 1024 bytes without an LF pass the limit of 256, so Read reports failure and Poll drops
    // the client.
    ASSERT_EQ(endless.SendRaw(std::string(kMaxLine * 4, 'x')), 0); // never a line end
    EXPECT_FALSE(Await(endless));
    EXPECT_TRUE(endless.Closed());

    Client deaf; // advised, never reads
    Connect(deaf);
    ASSERT_EQ(deaf.Send(Verb::Advise, "last", "vqHSIZ6"), 0);
    const std::string big(kMaxValue, 'v');
    // The 64 rounds offer about 4 MiB, against the 1 MiB the server holds for a client, beyond
    // what the socket buffers take. The loop ends as soon as the client is dropped.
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
    // Stopped first, because the folder is checked in Start alone. Mode 0755 leaves 055 under the
    // mask 077, which is refused.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    EXPECT_NE(server_.Start(path_), "") << "a folder others may enter is refused";
}

TEST_F(DdeService, ARenamedItemAnswersUnderItsNewNameAndTheOldAdviseWaitsForItsName)
{
    server_.AddTopic("ProgramOrder");
    ASSERT_EQ(server_.SetItem("ProgramOrder", "vqDdeOrderItem1", "row"), 0);
    Client client;
    Connect(client);
    ASSERT_EQ(client.Send(Verb::Advise, "ProgramOrder", "vqDdeOrderItem1"), 0);
    // Takes the first value off the connection, so that a later reply can only come from a change.
    ASSERT_TRUE(Await(client));

    ASSERT_EQ(server_.RenameItem("ProgramOrder", "vqDdeOrderItem1", "programorder_4"), 0);
    EXPECT_EQ(server_.ItemValue("ProgramOrder", "programorder_4"), "row");
    EXPECT_FALSE(server_.HasItem("ProgramOrder", "vqDdeOrderItem1"));
    server_.SetItem("ProgramOrder", "programorder_4", "row 2");
    // The advise link names the old item, and neither the rename nor the new value touches that
    // name.
    EXPECT_FALSE(Await(client, std::chrono::milliseconds(200))) << "advised on the old name";

    // Renaming back goes through SetItem, which finds the kept advise link and queues the current
    // value without a new ADVISE.
    ASSERT_EQ(server_.RenameItem("ProgramOrder", "programorder_4", "vqDdeOrderItem1"), 0);
    const std::optional<Reply> reply = Await(client);
    ASSERT_TRUE(reply) << "the name returned";
    EXPECT_EQ(reply->value, "row 2");

    EXPECT_EQ(server_.RenameItem("ProgramOrder", "nosuch", "x"), -1);
    // An empty value still makes an item, so its name counts as taken.
    ASSERT_EQ(server_.SetItem("ProgramOrder", "taken", ""), 0);
    EXPECT_EQ(server_.RenameItem("ProgramOrder", "vqDdeOrderItem1", "taken"), -1);
    EXPECT_EQ(server_.RenameItem("nosuch", "vqDdeOrderItem1", "x"), -1);

    server_.RemoveTopic("ProgramOrder");
    EXPECT_FALSE(server_.HasTopic("ProgramOrder"));
    EXPECT_TRUE(server_.HasItem("last", "vqHSIZ6")) << "other topics stay";
}

class DdeLink : public DdeService {
  protected:
    // Polls both ends until the link holds a value or a refusal for the item.
    Link::Read AwaitValue(Link& link, const std::string& item, std::string& value)
    {
        Link::Read read = Link::Read::Pending;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The first Value call asks for the item, link.Poll sends the request and server_.Poll
        // answers it; a later link.Poll takes the answer in. Several rounds may therefore pass
        // before the result is no longer Pending.
        while ((read = link.Value(item, value)) == Link::Read::Pending &&
               std::chrono::steady_clock::now() < deadline) {
            link.Poll();
            server_.Poll();
            usleep(1000);
        }
        return read;
    }
};

TEST_F(DdeLink, ReadsTheLatestValuesOfItsAdvisedItemsAndKnowsItsPeer)
{
    Link link;
    ASSERT_EQ(link.Open(path_, "last"), "");
    // Server and link live in one process, so the peer's id is the test's own.
    EXPECT_EQ(link.PeerPid(), getpid()) << "the server of this test";
    EXPECT_FALSE(link.PeerProgram().empty());
    std::string value;
    EXPECT_EQ(link.Value("vqHSIZ6", value), Link::Read::Pending) << "asked, not yet answered";
    // Asked in another case, yet it is the same item; the count of 1 further down confirms it.
    ASSERT_EQ(AwaitValue(link, "vqhsiz6", value), Link::Read::Value);
    EXPECT_EQ(value, "20000");
    server_.SetItem("last", "vqHSIZ6", "20001");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The old value stays readable until the new one arrives, so waiting for Pending to end would
    // stop too early; the loop looks for the new text itself.
    while (value != "20001" && std::chrono::steady_clock::now() < deadline) {
        server_.Poll();
        link.Poll();
        link.Value("vqHSIZ6", value);
    }
    EXPECT_EQ(value, "20001");
    EXPECT_EQ(link.AdvisedCount(), 1) << "one advise link however often it is read";
    EXPECT_EQ(AwaitValue(link, "vqNOSUCH", value), Link::Read::Missing);
    // A name with a blank cannot be sent as one item, and the link reports it missing without any
    // poll.
    EXPECT_EQ(link.Value("two words", value), Link::Read::Missing);
}

TEST_F(DdeLink, APeerThatGoesClosesTheLinkOnce)
{
    Link link;
    int closed = 0;
    link.onClose = [&] { ++closed; };
    ASSERT_EQ(link.Open(path_, "last"), "");
    std::string value;
    ASSERT_EQ(AwaitValue(link, "vqHSIZ6", value), Link::Read::Value);
    // Closes the connection and also unlinks the socket, which is why the Open at the end fails.
    server_.Stop();
    for (int i = 0; i < 1000 && link.IsOpen(); ++i) {
        link.Poll();
        usleep(1000);
    }
    EXPECT_FALSE(link.IsOpen());
    // One more Poll on the closed link must not call onClose again.
    link.Poll();
    EXPECT_EQ(closed, 1);
    EXPECT_NE(link.Open(path_, "last"), "") << "no service any more";
}

} // namespace
} // namespace qm::dde
