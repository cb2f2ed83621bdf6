/*
 * Runs LibraryLoadRefusal over real files whose modes are set case by case, and looks for the
 * matching part of the reason. The content is a single letter, since the check looks at the path,
 * kind, owner and mode and never loads the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/os/Dynlib.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryLoadRefusal, OnlyALibraryNoOneElseCanChangeIsLoaded)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("qm-dynlib-" + std::to_string(getpid()));
    struct Case {
        const char* what;
        mode_t folderMode;
        mode_t fileMode;
        bool relative;
        bool missing;
        const char* refusal; // part of the reason, or empty when loaded
    };
    const Case cases[] = {
        {"owner-only file and folder", 0755, 0755, false, false, ""},
        {"file others may write", 0755, 0757, false, false, "group or others may write it"},
        {"file the group may write", 0755, 0775, false, false, "group or others may write it"},
        {"folder others may write", 0777, 0755, false, false, "group or others may write it"},
        {"relative path", 0755, 0755, true, false, "not an absolute path"},
        {"missing file", 0755, 0755, false, true, "No such file"},
    };
    for (const Case& c : cases) {
        const fs::path folder = root / "plugins";
        fs::create_directories(folder);
        const fs::path library = folder / "libind.so";
        if (!c.missing) {
            std::ofstream(library) << "x";
            // Set explicitly because the mode of a newly created file depends on the umask.
            ASSERT_EQ(chmod(library.c_str(), c.fileMode), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        // A relative path is refused before the file system is asked, so the current folder does
        // not matter.
        const std::string path = c.relative ? "plugins/libind.so" : library.string();
        const std::string refusal = qm::os::LibraryLoadRefusal(path);
        if (*c.refusal == '\0')
            EXPECT_EQ(refusal, "") << c.what;
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
        // Starting each case from nothing keeps an earlier library from turning up in the
        // missing-file case.
        fs::remove_all(root);
    }
}

TEST(LibraryLoadRefusal, AFolderInPlaceOfTheFileIsRefused)
{
    // The kind is tested before owner and mode, so the folder's open permissions do not change the
    // reason.
    EXPECT_NE(qm::os::LibraryLoadRefusal("/tmp").find("not a regular file"), std::string::npos);
}

} // namespace
