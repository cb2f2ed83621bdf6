// The upgrade download against the sim's web service: only a whole answer
// replaces the setup file, and a failed one leaves the older file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "core/Kvtsslsock.h"
#include "session/Upgradedownload.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Testpki.h"

namespace {

namespace fs = std::filesystem;
using qm::sim::SimWebSwitch;

// Each test puts one answer on the local web server, runs a download to its end through Download,
// and compares the reported path or failure code with what is on disk. Server and client take
// turns in the test's own thread, so nothing moves unless the wait loop polls both. SetUp writes a
// setup file with known text first, so a replaced file can be told from an untouched one.
constexpr const char* kSetupPath = "/download/setup.exe";
constexpr const char* kOlderSetup = "older setup";

// A file that cannot be opened reads as an empty string, which matches none of the texts the tests
// expect.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class UpgradeDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SetBrokerCaFile(pki_.CaFile().c_str());
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        qm::sim::SimWebOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        ASSERT_EQ(server_.Start(options), "");
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and holds the real folder name afterwards.
        char pattern[] = "/tmp/qm_upgrade_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::ofstream(folder_ / qm::kSetupFileName) << kOlderSetup;
    }

    void TearDown() override
    {
        SetBrokerCaFile("");
        fs::remove_all(folder_);
    }

    struct Result {
        std::optional<std::string> path;
        std::optional<int> failCode;
    };

    Result Download(const SimWebSwitch& answer, std::string link = {})
    {
        if (link.empty())
            link = server_.Base() + kSetupPath;
        server_.SetSwitch(kSetupPath, answer);
        // Declared before the download, so it outlives the object whose callbacks write into it by
        // reference.
        Result result;
        qm::UpgradeDownload download;
        download.onDone = [&](const std::string& path) { result.path = path; };
        download.onFail = [&](int code) { result.failCode = code; };
        EXPECT_TRUE(download.Start(link, folder_.string()));
        EXPECT_FALSE(download.Start(link, folder_.string())) << "one at a time";
        // Either callback ends the wait. What counts is that a code is present, not its value, so
        // a failure with code 0 also finishes.
        EXPECT_TRUE(qm::testsupport::PollUntil([&] { return result.path || result.failCode; },
                                               [&] {
                                                   server_.Poll();
                                                   download.Poll();
                                               },
                                               30));
        return result;
    }

    qm::testsupport::TestPki pki_;
    qm::sim::SimWebServer server_;
    fs::path folder_;
};

TEST_F(UpgradeDownloadTest, WholeAnswerReplacesTheSetupFileInTheDataFolder)
{
    const std::string program(70000, '\x4d');
    const Result result = Download(qm::sim::TextAnswer(program));
    ASSERT_TRUE(result.path.has_value());
    EXPECT_EQ(*result.path, (folder_ / qm::kSetupFileName).string());
    EXPECT_EQ(ReadFile(*result.path), program);
    EXPECT_FALSE(fs::exists(*result.path + ".part"));
    EXPECT_EQ(server_.Received().back().method, "GET");
}

TEST_F(UpgradeDownloadTest, FailedAnswersLeaveTheOlderFileAlone)
{
    SimWebSwitch cutShort = qm::sim::TextAnswer(std::string(5000, 'x'));
    cutShort.fault = qm::sim::SimWebFault::Short;
    const struct {
        const char* name;
        SimWebSwitch answer;
        int code;
    } cases[] = {
        {"http error", qm::sim::StatusAnswer(404), qm::kCurlHttpError},
        {"cut short", cutShort, -18},
        {"empty body", qm::sim::FaultAnswer(qm::sim::SimWebFault::Empty), 0},
    };
    for (const auto& c : cases) {
        const Result result = Download(c.answer);
        EXPECT_FALSE(result.path.has_value()) << c.name;
        // An empty optional equals no int, so this also proves that onFail ran, even for the empty
        // body whose code is 0.
        EXPECT_EQ(result.failCode, c.code) << c.name;
        EXPECT_EQ(ReadFile(folder_ / qm::kSetupFileName), kOlderSetup) << c.name;
        // One entry means the setup file alone; a partial file left behind would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << c.name;
    }
}

TEST_F(UpgradeDownloadTest, PlainHttpOfferIsFetchedOverHttps)
{
    std::string link = server_.Base() + kSetupPath;
    // Swaps the five characters of "https" for the four of "http"; host, port and path stay, so
    // the answer set for the path still applies.
    link.replace(0, 5, "http");
    const Result result = Download(qm::sim::TextAnswer("setup"), link);
    EXPECT_TRUE(result.path.has_value()) << result.failCode.value_or(1);
    EXPECT_EQ(ReadFile(folder_ / qm::kSetupFileName), "setup");
}

} // namespace
