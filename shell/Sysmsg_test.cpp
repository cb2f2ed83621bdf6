/*
 * Checks the message window's logic as plain functions on messages built in the test, then the log
 * file by reading back what two appends wrote. The last test points the process-wide data folder
 * at a temporary folder and puts the old one back at its end.
 */
#include "shell/Sysmsg.h"

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Textids.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The message starts zeroed and the copy stops one byte short of the field, so a text that fills
// it still ends in a zero.
TGenMsgData Message(int32_t value, int32_t time, int16_t type, const char* text)
{
    TGenMsgData message{};
    message.value = value;
    message.time = time;
    message.type = type;
    std::strncpy(message.text, text, sizeof message.text - 1);
    return message;
}

class Sysmsg : public qm::testsupport::ProgramStateTest {};

TEST_F(Sysmsg, LineShowsTheDateOnlyWithAValue)
{
    // The time falls on 31 January while the value below says the 30th, so the expected date can
    // come from the value alone.
    const int32_t at = int32_t(MakeTime(2024, 1, 31, 9, 5, 7));
    EXPECT_EQ(SysMsgLine(Message(20240130, at, 0, "Market opens")), "2024/01/30 09:05:07 Market opens");
    EXPECT_EQ(SysMsgLine(Message(0, at, 8, "Server restart")), "09:05:07 Server restart");
}

TEST_F(Sysmsg, KindsCaptionsAndWindowsThatShowThem)
{
    EXPECT_EQ(SysMsgCaptionTextId(-1), txt::AllMessages);
    EXPECT_EQ(SysMsgCaptionTextId(6), txt::TradeMessageHistory);
    EXPECT_EQ(SysMsgCaptionTextId(8), txt::SystemMessageServer);
    EXPECT_EQ(SysMsgCaptionTextId(98), txt::OrderTradeMessage);
    EXPECT_EQ(SysMsgCaptionTextId(42), txt::SystemMessageGeneral);
    EXPECT_TRUE(SysMsgKindShows(-1, 3));
    EXPECT_TRUE(SysMsgKindShows(3, 3));
    EXPECT_FALSE(SysMsgKindShows(3, 8));
    EXPECT_TRUE(SysMsgKindFedElsewhere(98));
    EXPECT_FALSE(SysMsgKindFedElsewhere(8));
}

TEST_F(Sysmsg, BracketAccountHasOneToSixteenCharacters)
{
    EXPECT_EQ(SysMsgBracketAccount("09:00:00 Trade [ABC123] done"), "ABC123");
    EXPECT_EQ(SysMsgBracketAccount("[" + std::string(16, 'A') + "]"), std::string(16, 'A'));
    EXPECT_EQ(SysMsgBracketAccount("[" + std::string(17, 'A') + "]"), "");
    // The "]" stands before the "[", so they form no pair.
    EXPECT_EQ(SysMsgBracketAccount("no bracket ] ["), "");
}

TEST_F(Sysmsg, EachShownMessageIsAppendedToTheLogFile)
{
    // The process id keeps test runs at the same moment out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-sysmsg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string saved = GetDataFolder();
    SetDataFolder(folder.string());
    ASSERT_TRUE(AppendSysMsgLog("SYS", "USER1", 1706630400, Message(0, 1706662800, 8, "first")));
    ASSERT_TRUE(AppendSysMsgLog("SYS", "USER1", 1706630400, Message(0, 1706662801, 8, "second")));
    std::ifstream file(folder / "server_message.txt");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The letter "m" separates the fields: system id, user id, business date, time, kind and text.
    // Two lines show that the second call added to the file instead of replacing it.
    EXPECT_EQ(text, "SYSmUSER1m1706630400m1706662800m8mfirst\nSYSmUSER1m1706630400m1706662801m8msecond\n");
    std::filesystem::remove_all(folder);
    SetDataFolder(saved);
}

} // namespace
