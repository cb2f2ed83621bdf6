// The sound player against a stand-in player script.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/os/Eventsound.h"

namespace {

// Gives each test a folder of its own with a player script and a wave file. The script adds its
// arguments as a line to the calls file, which Calls reads back, and then becomes sleep through
// exec, so the process id stays the same and the stop signal reaches the sleeping process itself.
class EventSound : public testing::Test {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        player_ = dir_ + "/player";
        // Writes its arguments, then plays for a long time.
        std::ofstream(player_) << "#!/bin/sh\necho \"$@\" >> " << dir_ << "/calls\nexec sleep 30\n";
        // The script is started as a program, so it needs the execute bit.
        chmod(player_.c_str(), 0700);
        // The blank, the semicolon and the command substitution would each change the call if a
        // shell read the name. As one argument they arrive unchanged.
        wave_ = dir_ + "/a b;$(touch x).wav";
        std::ofstream(wave_) << "RIFF";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The player's calls once `expected` of them are written, or those there
    // are after a generous wait: each call starts a process of its own.
    std::vector<std::string> Calls(size_t expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::string> lines;
        for (;;) {
            // Every round reads the file again from its start, so lines of the round before must
            // go.
            lines.clear();
            std::ifstream in(dir_ + "/calls");
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= expected || std::chrono::steady_clock::now() > deadline)
                return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string dir_;
    std::string player_;
    std::string wave_;
};

TEST_F(EventSound, ANewSoundStopsThePlayingOneAndTheNameIsNeverShellText)
{
    qm::os::TSoundPlayer player(player_, "-q");
    ASSERT_EQ(player.PlayFile(wave_), 0);
    const pid_t first = player.PlayingPid();
    ASSERT_GT(first, 0);
    // Waits until the first script has written its line. The next PlayFile could otherwise end it
    // before it does, and the second count would never be reached.
    ASSERT_EQ(Calls(1).size(), 1u);
    ASSERT_EQ(player.PlayFile(wave_), 0);
    EXPECT_NE(player.PlayingPid(), first);
    // Signal 0 only asks whether the process exists. An ended but uncollected child still does, so
    // this also shows that Stop waited for it.
    EXPECT_NE(kill(first, 0), 0) << "the first player still runs";
    EXPECT_EQ(Calls(2), (std::vector<std::string>{"-q " + wave_, "-q " + wave_}));
    EXPECT_NE(access((dir_ + "/x").c_str(), F_OK), 0);
    player.Stop();
    EXPECT_EQ(player.PlayingPid(), -1);
}

// A player that keeps the failures it logs.
class LoggingPlayer final : public qm::os::TSoundPlayer {
  public:
    // The empty option makes the file name the only argument. The list is held by reference and
    // has to outlive the player.
    LoggingPlayer(std::string program, std::vector<std::string>& logged)
        : TSoundPlayer(std::move(program), ""), logged_(logged)
    {
    }

  protected:
    void LogFailure(const std::string& line) override { logged_.push_back(line); }

  private:
    std::vector<std::string>& logged_;
};

TEST_F(EventSound, MissingFileOrPlayerFailsAtOnceAndIsLoggedOnce)
{
    std::vector<std::string> logged;
    LoggingPlayer noPlayer(dir_ + "/no-such-player", logged);
    EXPECT_EQ(noPlayer.PlayFile(wave_), -1);
    EXPECT_EQ(noPlayer.PlayFile(wave_), -1);
    // The second call fails as well but adds no line.
    EXPECT_EQ(logged.size(), 1u);

    LoggingPlayer player(player_, logged);
    EXPECT_EQ(player.PlayFile(dir_ + "/missing.wav"), -1);
    EXPECT_EQ(player.PlayFile(""), -1);
    // The list is shared, but each player reports its own first failure: one line from noPlayer
    // and one from player.
    EXPECT_EQ(logged.size(), 2u);
    EXPECT_EQ(player.PlayingPid(), -1);
}

} // namespace
