// Whole-file replacement in a folder of its own.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/os/Atomicfile.h"

namespace {

// The fixture shares its name with the function under test, so the tests must call
// qm::os::ReplaceFile by its full name: unqualified, the name means this class.
class ReplaceFile : public testing::Test {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qm-atomicfile-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Names starting with a dot are left out. A leftover temporary is still seen, since its name
    // begins with the target's own. The order is whatever readdir gives.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(dir_.c_str());
        while (const dirent* entry = dir ? readdir(dir) : nullptr)
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        if (dir)
            closedir(dir);
        return names;
    }

    std::string dir_;
};

TEST_F(ReplaceFile, TheTargetHoldsTheBytesWithTheGivenModeAndNoTemporaryIsLeft)
{
    const std::string target = dir_ + "/settings";
    // Longer than the 9 new bytes, so writing over the old file without cutting it would leave a
    // tail that the comparison shows.
    std::ofstream(target) << "old contents, longer than the new";
    // 0664 is beyond the usual umask: the mode is set, not masked.
    ASSERT_TRUE(qm::os::ReplaceFile(target, std::string("new\0bytes", 9), 0664));
    EXPECT_EQ(Contents(target), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(Names(), std::vector<std::string>{"settings"});
}

TEST_F(ReplaceFile, ALinkAtTheNameIsReplacedNotWrittenThrough)
{
    const std::string other = dir_ + "/other";
    const std::string target = dir_ + "/report.html";
    std::ofstream(other) << "kept";
    ASSERT_EQ(symlink(other.c_str(), target.c_str()), 0);
    ASSERT_TRUE(qm::os::ReplaceFile(target, "report", 0600));
    EXPECT_EQ(Contents(other), "kept");
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Contents(target), "report");
}

TEST_F(ReplaceFile, AFailureLeavesTheFolderAsItWasAndSaysWhy)
{
    std::ofstream(dir_ + "/file") << "kept";
    ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0700), 0);
    // The first two fail when the temporary file is created, the third only at the rename, when
    // there is a temporary to remove.
    const struct {
        const char* target;
        int error;
    } cases[] = {
        {"/missing/settings", ENOENT}, // no folder to write in
        {"/file/settings", ENOTDIR},   // the folder is a file
        {"/folder", EISDIR},           // written, but a folder cannot be renamed over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Cleared so that a value left by the previous case cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(qm::os::ReplaceFile(dir_ + c.target, "bytes", 0600));
        EXPECT_EQ(errno, c.error);
        // Just "file" and "folder" may remain. The third case's temporary would be created beside
        // "folder" and make it three.
        EXPECT_EQ(Names().size(), 2u) << "a temporary file was left";
    }
    EXPECT_EQ(Contents(dir_ + "/file"), "kept");
}

} // namespace
