/*
 * Checks the scrambling, the naming of the copy and both file decoders. The file tests write a log
 * into the fixture's folder, run a decoder on it and compare the whole "_decode" copy with the
 * expected text. Message boxes are read back from boxes_, so a test can count them as well as
 * check their words.
 */
#include "session/Logdecode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Cipherkeys.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "session/Sessiontestfixture.h"

namespace {

namespace fs = std::filesystem;

using LogDecodeTest = qm::testing::FolderAndBoxesTest;

TEST(ScrambleLogText, UndoesItselfAndKeepsNulAndNewline)
{
    // 'K'^'K' would be NUL and 'A'^'K' a newline: both stay; 'A'^'1' is 'p'.
    EXPECT_EQ(ScrambleLogText("KAK", "K1"), "KpK");
    // 0x41 ^ 0x4B is 0x0A, the newline, so the letter is left alone.
    EXPECT_EQ(ScrambleLogText("A", "K1"), "A");
    EXPECT_EQ(ScrambleLogText("abc", ""), "abc");
    // The text holds no NUL or newline, which the way back relies on.
    const std::string text = "Order 3103 sent: HSIZ6 buy 2 @ 17000";
    std::string scrambled = ScrambleLogText(text, "QmLog#88");
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(ScrambleLogText(scrambled, "QmLog#88"), text);
}

TEST(DecodedFileName, InsertedIntoTheNamePart)
{
    // With log_first false, "quelmont_1.log" has no ".txt" to find and gets the prefix; in the
    // last case the ".log" belongs to a folder and is passed over.
    struct Case {
        const char* name;
        bool log_first;
        const char* expected;
    } cases[] = {
        {"old.txt", false, "old_decode.txt"},
        {"/data/run.d/old.txt", false, "/data/run.d/old_decode.txt"},
        {"quelmont_1.log", true, "quelmont_1_decode.log"},
        {"quelmont_1.log", false, "_decodequelmont_1.log"},
        {"x.txt.log", true, "x.txt_decode.log"},
        {"/var/a.log/plain", true, "/var/a.log/_decodeplain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::DecodedFileName(c.name, c.log_first), c.expected) << c.name;
}

TEST_F(LogDecodeTest, OldLogOfDatedLinesIsAnIdenticalCopy)
{
    const std::string text = "2026/01/05 09:30:00 [0011223344556677] [NotLoggedIn] Start\n"
                             "2026/01/05 09:30:01 [8899AABBCCDDEEFF] [NotLoggedIn] Shutdown!\n";
    Write("old.txt", text);
    DecodeOldLog((folder_ + "old.txt").c_str());
    EXPECT_EQ(Read("old_decode.txt"), text);
}

TEST_F(LogDecodeTest, OldLogUnscramblesOtherLines)
{
    const std::string key = qm::GetCipherKeys().log_scramble_key;
    // The scrambled line ends in "\r\n" and the expected copy in "\n" alone, so this also covers
    // the removal of the carriage return.
    Write("old.txt", "2026/01/05 09:30:00 dated\n" + ScrambleLogText("secret-free text", key) + "\r\n");
    DecodeOldLog((folder_ + "old.txt").c_str());
    EXPECT_EQ(Read("old_decode.txt"), "2026/01/05 09:30:00 dated\nsecret-free text\n");
}

TEST_F(LogDecodeTest, EncryptedLogDecryptsAndKeepsBadLines)
{
    // The empty line disappears, the two base64 lines are decrypted and the two bad ones stay in
    // their places.
    Write("quelmont_1.log", "2026/01/05 09:30:00 dated\n"
                            "\n"
                            "NJriP1FmQ1fUpVx77803qA==\n"
                            "not base64 cipher\n"
                            "at29tGAH/xkvnicdcshiHQ==\n"
                            "also bad\n");
    DecodeLogFile((folder_ + "quelmont_1.log").c_str());
    EXPECT_EQ(Read("quelmont_1_decode.log"),
              "2026/01/05 09:30:00 dated\nabc123\nnot base64 cipher\npassword1234\nalso bad\n");
    // Two lines fail to decrypt, yet just one box is shown.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Decrypt Error(log), Please Contact Broker(provide log)!");
}

TEST_F(LogDecodeTest, MissingFileIsReported)
{
    DecodeLogFile((folder_ + "missing.log").c_str());
    DecodeOldLog((folder_ + "missing.txt").c_str());
    // One box from each decoder, as both fail when opening the input.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], GetLangText(txt::LoadDesktopFromCloudFailed));
    EXPECT_FALSE(fs::exists(folder_ + "missing_decode.log"));
}

} // namespace
