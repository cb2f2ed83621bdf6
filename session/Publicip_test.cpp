/*
 * Tests the public address lookup with a real HTTP exchange on the loopback interface, so no
 * outside network is needed. LoopbackPage plays the web server for one request, and the fixture
 * gives each test its own temporary folder for the cache file. Run drives a lookup the way a
 * poller does, repeating TakeResult until it yields a result. ReadPublicIpFile is also tested
 * directly on a file written by hand.
 */
#include "session/Publicip.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/Commonio.h"
#include "tests/support/Programstate.h"

namespace {

namespace fs = std::filesystem;

// A loopback HTTP page that answers one request with `body`.
class LoopbackPage {
  public:
    explicit LoopbackPage(std::string body) : body_(std::move(body))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port is left 0, so the system picks a free one; getsockname below reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, once the listener is ready, as Serve uses listener_ at once.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackPage()
    {
        // Wakes a Serve that still waits in accept, which then fails and lets the thread end;
        // without it the join could hang when no request came. The descriptor is closed only after
        // the join because the thread uses it until then.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    uint16_t Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ip"; }

  private:
    void Serve()
    {
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        char request[2048];
        // The content of the request does not matter, since the answer is the same whatever was
        // asked.
        ssize_t ignored = read(client, request, sizeof request);
        (void)ignored;
        std::string answer =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body_.size()) +
            "\r\n\r\n" + body_;
        ignored = write(client, answer.data(), answer.size());
        close(client);
    }

    std::string body_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// The lookup's own time limit, generous: no case here is about it, and a
// busy machine running the sanitizer build can take seconds to answer.
constexpr long kPublicipLookupMs = 30000;

class PublicIpTest : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm_publicip_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        cache_ = folder_ + "/" + qm::kPublicIpCacheName;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Polls as the program's poll step would, until the lookup has ended.
    std::string Run(const std::string& url)
    {
        qm::PublicIpLookup lookup;
        EXPECT_TRUE(lookup.Start(url, cache_, kPublicipLookupMs));
        std::string address;
        while (!lookup.TakeResult(&address))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return address;
    }

    std::string folder_;
    std::string cache_;
};

TEST_F(PublicIpTest, TakesTheTextInBracketsAndDeletesThePage)
{
    LoopbackPage page("<html><body>Current IP Address: [203.0.113.7] ok</body></html>");
    EXPECT_EQ(Run(page.Url()), "203.0.113.7");
    EXPECT_FALSE(fs::exists(cache_));
}

TEST_F(PublicIpTest, PageWithoutBracketGivesEmptyAndStays)
{
    // With no "[" the reader returns before the deletion, so the file stays.
    LoopbackPage page("no address here");
    EXPECT_EQ(Run(page.Url()), "");
    EXPECT_TRUE(fs::exists(cache_));
}

TEST_F(PublicIpTest, FetchFailures)
{
    uint16_t closed_port;
    {
        // Leaving this block closes the listener, so its port then refuses connections and serves
        // as the dead address below.
        LoopbackPage page("unused");
        closed_port = page.Port();
        EXPECT_EQ(Run(page.Url()), ""); // the page serves once
    }
    struct Case {
        std::string url;
        const char* why;
    } cases[] = {
        {"", "no address set"},
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/ip", "nothing listens"},
        {"file:///etc/hostname", "not http"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.url), "error url") << c.why;
}

TEST_F(PublicIpTest, OneLookupAtATime)
{
    LoopbackPage page("[198.51.100.1]");
    qm::PublicIpLookup lookup;
    std::string address;
    // Nothing was started yet, so there is no result.
    EXPECT_FALSE(lookup.TakeResult(&address));
    ASSERT_TRUE(lookup.Start(page.Url(), cache_, kPublicipLookupMs));
    // The thread stays joinable until the result is taken, so this is refused even if the page has
    // already arrived.
    EXPECT_FALSE(lookup.Start(page.Url(), cache_, kPublicipLookupMs));
    while (!lookup.TakeResult(&address))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(address, "198.51.100.1");
    // The result was handed out once already.
    EXPECT_FALSE(lookup.TakeResult(&address));
}

TEST_F(PublicIpTest, SettingAndCacheLocation)
{
    SetDataFolder(folder_);
    EXPECT_EQ(qm::PublicIpCachePath(), cache_);
    SetDataFolder("");
    EXPECT_EQ(qm::PublicIpUrlSetting(), ""); // no settings root: no address
}

TEST_F(PublicIpTest, ReadPageFile)
{
    EXPECT_EQ(qm::ReadPublicIpFile(folder_ + "/missing.ini"), "error ini");
    // Without a closing bracket: the rest of the first 256 bytes, file kept.
    std::ofstream(cache_) << "x[10.0.0.1" << std::string(300, 'z');
    std::string address = qm::ReadPublicIpFile(cache_);
    // The two characters "x[" come before the address, which leaves 254 of the 256 bytes read.
    EXPECT_EQ(address.size(), 256u - 2);
    EXPECT_EQ(address.substr(0, 8), "10.0.0.1");
    EXPECT_TRUE(fs::exists(cache_));
}

} // namespace
