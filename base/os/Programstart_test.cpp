/*
 * Runs TProgramStarter against real files in a temporary folder. The fixture writes a small shell
 * script whose only effect is to create the file "started" beside it, so a test can see from
 * outside whether the program ran. One test starts it and polls until it is reaped; the other goes
 * through refused paths and checks that nothing was started or counted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/os/Programstart.h"

namespace {

namespace fs = std::filesystem;

class ProgramStartTest : public ::testing::Test {
  public:
    void SetUp() override
    {
        // Process id and test name keep the folders of tests running side by side apart.
        dir_ = fs::temp_directory_path() / ("qm-programstart-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A program that leaves a mark beside itself, with the given mode.
    std::string Program(mode_t mode)
    {
        const fs::path path = dir_ / "chartprog";
        // The unnamed stream closes at the end of this statement, so the script is complete before
        // it is started.
        std::ofstream(path) << "#!/bin/sh\n: > '" << (dir_ / "started").string() << "'\n";
        // Set by chmod because the umask would take bits such as group write from a mode given at
        // creation.
        chmod(path.c_str(), mode);
        return path.string();
    }
    bool Started() const { return fs::exists(dir_ / "started"); }

    fs::path dir_;
};

TEST_F(ProgramStartTest, StartsAnOwnerOnlyProgramByItsAbsolutePathAndReapsIt)
{
    qm::os::TProgramStarter starter;
    std::string error;
    ASSERT_EQ(starter.Start(Program(0700), error), 0) << error;
    EXPECT_EQ(starter.RunningCount(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The mark appears before the child is reaped, so both are awaited; the deadline turns a hang
    // into a failure.
    while ((!Started() || starter.RunningCount() > 0) && std::chrono::steady_clock::now() < deadline) {
        starter.Reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(Started());
    EXPECT_EQ(starter.RunningCount(), 0u);
}

TEST_F(ProgramStartTest, RefusesWhatItMustNotRun)
{
    const struct {
        const char* what;
        std::function<std::string(ProgramStartTest&)> path;
    } cases[] = {
        {"group may write", [](ProgramStartTest& t) { return t.Program(0770); }},
        {"others may write", [](ProgramStartTest& t) { return t.Program(0702); }},
        {"relative path", [](ProgramStartTest&) { return std::string("chartprog"); }},
        {"missing file", [](ProgramStartTest& t) { return (t.dir_ / "none").string(); }},
        {"a folder", [](ProgramStartTest& t) { return t.dir_.string(); }},
        {"not executable", [](ProgramStartTest& t) { return t.Program(0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qm::os::TProgramStarter starter;
        std::string error;
        EXPECT_EQ(starter.Start(c.path(*this), error), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(starter.RunningCount(), 0u);
    }
    EXPECT_FALSE(Started());
}

} // namespace
