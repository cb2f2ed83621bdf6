// The questions asked before an order request goes out: the confirmation of
// an order or a spread order with its details, the approval question of an
// order the server held back, and the Yes/No question they share. They are
// asked on the shell's pop-ups through ReplyMsgHost, coloured by the side.
#pragma once

#include <cstdint>
#include <string_view>

#include "links/Clientacc.h"
#include "links/Replymsg.h"

// 0 with answer 1 on Yes or 0 on No; -1 with answer 0 when the question was closed.
int AskYesNoBySide(std::string_view text, std::string_view caption, char side, int* answer);

// True when the request may go on (the confirmation is off, or the user said Yes).
bool ConfirmRequest(uint8_t requestType, const char* account, const TAccOrder& order);
// Asks even with the confirmation switched off.
bool ConfirmRequestDialog(uint8_t requestType, const char* account, const TAccOrder& order);
// True when the user sends the held order for approval; `note` is the server's reason.
bool ConfirmApprovalRequest(uint8_t requestType, const char* account, const TAccOrder& order,
                            const char* note);
bool ConfirmRequestCustom(uint8_t requestType, const TSpreadOrder& order);
bool ConfirmSpreadRequest(uint8_t requestType, const TSpreadOrder& order);
