// quelmont-sim as the program that demos and scripts start: its options, the
// listening line it prints, and a login against it as a child process.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Kvtsslsock.h"
#include "links/Tcclink.h"
#include "session/Loginkey.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

using qm::testsupport::SimProcess;

// Room for a loaded two-core machine running the sanitizer build.
constexpr int kSimprogramWaitSeconds = 30;

// Whether a user login with the demo password ("demo1") is accepted at the port.
void ExpectLoginAccepted(unsigned port, bool tls, const char* user)
{
    TTccLink link;
    link.EnableSsl(tls);
    link.AllowUnencryptedPassword(!tls);
    ASSERT_EQ(link.ConnectIp(TextToIp("127.0.0.1"), static_cast<uint16_t>(port), 0), 0);
    auto waitFor = [&](uint8_t event) {
        return qm::testsupport::PollUntil([&] { return link.LinkEvent == event; }, [&] { link.Poll(); },
                                          kSimprogramWaitSeconds);
    };
    ASSERT_TRUE(waitFor(kLinkEventConnected));
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    char key[101] = {};
    LoginKey(user, now, key, sizeof(key));
    TUserLoginRequest request{};
    std::snprintf(request.userId, sizeof(request.userId), "%s", user);
    request.readPassword = [](char(&field)[16]) { std::strncpy(field, "demo1", sizeof(field)); };
    request.terminalInfo = request.macAddress = request.publicIp = request.localIp = "";
    request.time = now;
    request.loginKey = key;
    request.deviceId = "D";
    ASSERT_EQ(link.SendUserLogin(request), 0);
    EXPECT_TRUE(waitFor(kLinkEventLoginAccepted)) << user;
}

TEST(SimProgramTest, ServesALoginAndStopsOnSigterm)
{
    qm::testsupport::TestPki pki;
    const qm::testsupport::TestCert cert = pki.IssueLoopbackServer();
    SetBrokerCaFile(pki.CaFile().c_str());
    SimProcess sim(QM_SIM_PROGRAM, {"--data", QM_SIM_DEMO_DATA, "--cert", cert.certFile, "--key",
                                    cert.keyFile, "--trade-port", "0"});
    const std::string line = sim.ReadLine();
    unsigned port = 0;
    char tls[8] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u tls=%7s", &port, tls), 2)
        << line;
    EXPECT_STREQ(tls, "on");
    ExpectLoginAccepted(port, true, "DEMO1");

    EXPECT_EQ(sim.Stop(true), 0);
    SetBrokerCaFile("");
}

// A second trading system: its own trade server with the users of its file.
TEST(SimProgramTest, SecondDataFileIsASecondTradingSystem)
{
    const std::string second = ::testing::TempDir() + "qm-second-system.dat";
    std::ofstream(second) << "[server]\nsystem_id = SYS2\n[user SECOND1]\npassword = demo1\naccounts = B1\n"
                             "[account B1]\nname = Second\n";
    SimProcess sim(QM_SIM_PROGRAM,
                   {"--data", QM_SIM_DEMO_DATA, "--plain", "--trade-port", "0", "--second-data", second});
    const std::string line = sim.ReadLine();
    const size_t at = line.find(" second_trade=127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << line;
    const unsigned port = static_cast<unsigned>(std::stoul(line.substr(at + 24)));
    ExpectLoginAccepted(port, false, "SECOND1");
    EXPECT_EQ(sim.Stop(true), 0);
    std::remove(second.c_str());
}

// Idle, the broker sleeps until a socket needs it instead of waking to look.
TEST(SimProgramTest, SleepsWhileIdle)
{
    SimProcess sim(QM_SIM_PROGRAM, {"--data", QM_SIM_DEMO_DATA, "--plain", "--trade-port", "0"});
    ASSERT_FALSE(sim.ReadLine().empty());
    const long before = sim.Wakeups();
    ASSERT_GE(before, 0);
    usleep(300 * 1000); // a stretch of idleness, long enough for hundreds of polling wake-ups
    EXPECT_LE(sim.Wakeups() - before, 3);
    EXPECT_EQ(sim.Stop(true), 0);
}

// A test program that dies (a crash, an abort, a sanitizer's halt) runs no
// destructor: the broker it started goes with it all the same, instead of
// holding ctest's output pipe until ctest's timeout. The program here is a
// child that starts a broker, tells its pid and is killed.
TEST(SimProgramTest, DiesWithTheProgramThatStartedIt)
{
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(told[0]);
        SimProcess sim(QM_SIM_PROGRAM, {"--data", QM_SIM_DEMO_DATA, "--plain", "--trade-port", "0"});
        const pid_t simPid = sim.ReadLine().empty() ? -1 : sim.Pid();
        if (write(told[1], &simPid, sizeof simPid) != ssize_t(sizeof simPid))
            _exit(1);
        for (;;)
            pause();
    }
    close(told[1]);
    pid_t simPid = -1;
    const bool read = ::read(told[0], &simPid, sizeof simPid) == ssize_t(sizeof simPid);
    close(told[0]);
    // Held before the kill: the broker's end shows on it, and its pid
    // cannot name another process meanwhile.
    const int simFd = read && simPid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, simPid, 0)) : -1;
    kill(program, SIGKILL);
    ASSERT_EQ(waitpid(program, nullptr, 0), program);
    ASSERT_GE(simFd, 0) << "the program started no broker";

    pollfd ended{simFd, POLLIN, 0};
    const bool gone = poll(&ended, 1, kSimprogramWaitSeconds * 1000) == 1;
    if (!gone)
        syscall(SYS_pidfd_send_signal, simFd, SIGKILL, nullptr, 0);
    close(simFd);
    EXPECT_TRUE(gone) << "the broker outlived the program that started it";
}

TEST(SimProgramTest, RefusesBadStarts)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{}, 2},                                                 // no data file
        {{"--data", "/nonexistent/quelmont.dat", "--plain"}, 2}, // unreadable data
        {{"--data", QM_SIM_DEMO_DATA}, 1},                       // TLS without a certificate
        {{"--data", QM_SIM_DEMO_DATA, "--trade-port", "70000"}, 2},
        {{"--data", QM_SIM_DEMO_DATA, "--plain", "--cert", "x.pem"}, 2},
        {{"--data", QM_SIM_DEMO_DATA, "--plain", "--second-data", "/nonexistent/second.dat"}, 2},
    };
    for (const Case& c : cases) {
        SimProcess sim(QM_SIM_PROGRAM, c.args);
        EXPECT_EQ(sim.Stop(false), c.exitCode) << (c.args.empty() ? "" : c.args.back());
    }
}

} // namespace
