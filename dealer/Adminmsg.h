// The administrator's free-text message to one user or to all users,
// through the trade server: the checks before it goes, the request with the
// text in the server's character set, and the result line the server's
// answer becomes. The window is dealer/ui/Adminmsg.h. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/Langtext.h"

// The shortest message refused as too long, in characters.
constexpr size_t kAdminMsgTooLong = 1000;

struct TAdminMsg {
    std::string text; // UTF-8, lines joined with CR LF
    bool allUsers = false;
    std::string userId; // ignored for all users
};

// The first check that fails: txt::MessageTooLong (1000 characters or
// more), txt::InvalidUser (no user id for one user); txt::NoText when the
// message may go.
TextId AdminMsgError(const TAdminMsg& message);

// Sends the message (3140, type 0) with the text in the server language's
// character set, to 16 zero bytes for all users. False, with the one
// message "not sent: trade link not connected" titled `caption`, when the
// link refuses it.
bool SendAdminMessage(const TAdminMsg& message, const char* caption);

// The status line of the server's answer: "OK!" for code 0, else
// "Error:<code> - <text>!" with at most 100 characters of the server's
// text (in its code page).
std::string AdminMsgResultText(int32_t code, const char* serverText);
