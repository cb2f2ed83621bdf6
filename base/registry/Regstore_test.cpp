/*
 * Runs the settings store on files and changes at the depth limit and past it. Each test works in
 * a settings folder of its own with a recorder for the error texts, and compares the bytes on
 * disk, the loaded tree and the recorded messages. The deep files are written directly, not
 * through the store, because a commit refuses to make keys below kMaxRegDepth.
 */
#include "base/registry/Regstore.h"

#include "base/registry/Regerrtestkit.h"
#include "base/registry/Regtestdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class RegStoreDepthTest : public ::testing::Test {
  protected:
    // A settings file with one key per level, as a damaged or hostile file could hold it.
    static void WriteDeepFile(size_t levels, bool framed)
    {
        std::string text = framed ? "quelmont-settings 1\n" : "";
        // The names are empty, so level 2 gives the line "K2 "; the space must stay, since the
        // parser passes over a K line without one.
        for (size_t level = 1; level <= levels; ++level)
            text += "K" + std::to_string(level) + " \n";
        if (framed)
            text += "end\n";
        std::filesystem::create_directories(qm::RegistryFolder());
        std::ofstream out(qm::RegistryFilePath(), std::ios::binary);
        out << text;
        ASSERT_TRUE(out.flush());
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool SetValue(const qm::RegPath& path)
    {
        return qm::CommitRegistry({{qm::RegChange::SetValue, path, {}, "v", "1"}});
    }

    // Built before the test body runs, so RegistryFolder(), which reads the environment at each
    // call, already points into the temporary folder.
    qm::testing::TempSettingsDir temp_;
    qm::testing::RecordedRegistryErrors errors_;
};

// Reading and committing over such a file once overflowed the stack: it is
// damaged, kept aside, and the settings go on without the keys too deep.
TEST_F(RegStoreDepthTest, FileDeeperThanTheLimitIsKeptAsideAsDamaged)
{
    for (bool framed : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(WriteDeepFile(50000, framed));
        const std::string original = ReadFile(qm::RegistryFilePath());
        // Without the header nothing of it is read; with it, the keys to the limit.
        EXPECT_EQ(qm::LoadRegistry()->Child("") != nullptr, framed);
        ASSERT_TRUE(SetValue({"Software"})) << framed;
        EXPECT_EQ(ReadFile(qm::RegistryFilePath() + ".damaged"), original) << framed;
        ASSERT_FALSE(errors_.texts.empty());
        EXPECT_NE(errors_.texts.back().find("is damaged"), std::string::npos) << errors_.texts.back();
        qm::RegKey stored;
        EXPECT_TRUE(qm::ParseRegTree(ReadFile(qm::RegistryFilePath()), stored)) << framed;
        EXPECT_NE(stored.Find({"Software"}), nullptr);
        ASSERT_EQ(unlink(qm::RegistryFilePath().c_str()), 0);
    }
}

TEST_F(RegStoreDepthTest, FileAtTheLimitIsKeptWhole)
{
    ASSERT_NO_FATAL_FAILURE(WriteDeepFile(qm::kMaxRegDepth, true));
    // The path is 512 empty names and matches the chain of nameless keys, so the value lands on
    // the deepest key already in the file and no level is added.
    ASSERT_TRUE(SetValue(qm::RegPath(qm::kMaxRegDepth, "")));
    EXPECT_TRUE(errors_.texts.empty());
    EXPECT_NE(access((qm::RegistryFilePath() + ".damaged").c_str(), F_OK), 0);
    const qm::RegKey* deepest = qm::LoadRegistry()->Find(qm::RegPath(qm::kMaxRegDepth, ""));
    ASSERT_NE(deepest, nullptr);
    EXPECT_NE(deepest->Value("v"), nullptr);
}

TEST_F(RegStoreDepthTest, ChangeBelowTheLimitIsNotSaved)
{
    ASSERT_TRUE(SetValue({"Software"}));
    const std::string stored = ReadFile(qm::RegistryFilePath());
    // With 513 levels the change is refused before a key is created, so the file must keep its
    // exact bytes.
    EXPECT_FALSE(SetValue(qm::RegPath(qm::kMaxRegDepth + 1, "k")));
    EXPECT_EQ(ReadFile(qm::RegistryFilePath()), stored);
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("deeper than 512 levels; changes not saved"), std::string::npos)
        << errors_.texts[0];
}

} // namespace
