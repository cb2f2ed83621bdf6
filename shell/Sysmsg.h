// The general message window's logic: which messages a window of a kind
// shows, the text of a message's line, the window's caption, and the line
// each shown message appends to "server_message.txt" in the data folder.
#pragma once

#include "core/Commondata.h"
#include "core/Langtext.h"

#include <cstdint>
#include <string>

constexpr int16_t kSysMsgAllKinds = -1;
constexpr int16_t kSysMsgServerKind = 8;
constexpr int16_t kSysMsgOrderTradeKind = 98;
constexpr int16_t kSysMsgMarginAlertKind = 99;

TextId SysMsgCaptionTextId(int16_t kind);
bool SysMsgKindShows(int16_t windowKind, int16_t messageKind);
// Kinds whose window the poll step leaves alone.
bool SysMsgKindFedElsewhere(int16_t kind);
// "yyyy/mm/dd hh:mm:ss text" with a value, "hh:mm:ss text" without; at most
// 80 characters of text.
std::string SysMsgLine(const TGenMsgData& message);
// Appends the message to the message log file; false when it cannot be
// opened (the message is still listed).
bool AppendSysMsgLog(const std::string& systemId, const std::string& userId, int32_t businessDate,
                     const TGenMsgData& message);
// The characters between "[" and a later "]" when there are 1 to 16 of them:
// the account a trade message names; "" otherwise.
std::string SysMsgBracketAccount(const std::string& line);
