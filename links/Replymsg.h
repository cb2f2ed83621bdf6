// The short texts the user sees for every answer of the trade server, every
// done trade and every order confirmation: pop-ups, Yes/No questions and
// event sounds. The texts are built here in the current language; showing
// them and playing sounds is left to the shell through the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Options.h"
#include "links/Clientacc.h"

// The pop-up windows the questions go to.
enum class TReplyPopup : uint8_t { Question, Approval, Challenge, MainWindow };

struct TReplyMsgHooks {
    // The main pop-up's queue: text, caption, colour, language (-1 as it
    // stands) and the server message number to acknowledge (0 none).
    std::function<void(std::string_view text, std::string_view caption, int32_t colour, int32_t language,
                       int32_t messageNo)>
        queueMessage;
    // A modal Yes/No on one of the pop-ups: 6 Yes, 7 No, anything else closed.
    std::function<int32_t(TReplyPopup popup, std::string_view text, std::string_view caption, int32_t colour)>
        showYesNo;
    std::function<void(std::string_view text)> showText;
    // The desktop's colour of a side ('B' bid, 'S' ask); black otherwise.
    std::function<int32_t(char side)> sideColour;
    std::function<void(TSoundIndex sound)> playSound;
    std::function<std::string()> currentUserId;
    // A general message of the message list (type, time in seconds, text).
    std::function<void(int16_t type, std::string_view text)> addGeneralMessage;
};
void SetReplyMsgHooks(TReplyMsgHooks hooks);

constexpr int32_t kColourBlack = 0;

// Plays the sound when its switch is on; the player decides whether the wave file exists.
void PlayEventSound(TSoundIndex sound);

void QueueReplyPopup(std::string_view text, char side);
void QueueGeneralMsgPopup(std::string_view text, int32_t messageNo);
// 0 with answer 1 on Yes or 0 on No; -1 with answer 0 when the question was closed.
int AskYesNoBySide(std::string_view text, std::string_view caption, char side, int* answer);

std::string FormatOrderDetails(const char* account, const TAccOrder& order);
void ShowReplyOk(std::string_view typeText, std::string_view details, char side);
void ShowServerError(std::string_view typeText, int32_t code, std::string_view serverText, char side);

// True when the request may go on (the confirmation is off, or the user said Yes).
bool ConfirmRequest(uint8_t requestType, const char* account, const TAccOrder& order);
bool ConfirmRequestDialog(uint8_t requestType, const char* account, const TAccOrder& order);
bool ConfirmApprovalRequest(uint8_t requestType, const char* account, const TAccOrder& order,
                            const char* note);

void ShowOrderReply(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                    const char* serverText);
void ShowTradeReplyPopup(const char* account, const TAccOrder& order, bool ownAccount);
void PlayTradeSound(const TAccOrder& order);

// The replies of the account commands; with code 0 the success text, else the server's error.
void ShowAmountReply(int32_t typeTextId, const char* account, double amount, int32_t code,
                     const char* serverText);
void ShowPswChangeReply(int32_t code, const char* serverText);
void ShowAccControlReply(const char* account, int32_t code, const char* serverText);
