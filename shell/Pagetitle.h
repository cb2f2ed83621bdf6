// The commands that the broker's and the program's own web pages send by
// setting their document title. Each parser takes the whole title and says
// what the page asked; the windows act on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Web order entry: "VQ" ":" time ";" json [";" ...]. The JSON text ends at
// the next ";" (at most 9999 characters).
struct TWebOrderTitle {
    int32_t time = 0; // the page's time stamp (seconds)
    std::string json;
};
// False when the title is not this command or carries no JSON.
bool ParseWebOrderTitle(std::string_view title, TWebOrderTitle& command);

// The help and general web windows' commands (up to 999 characters read).
enum class THelpTitleCommand {
    None,          // no command of these windows
    Pick,          // "VQ" ":" text: the account page's pick or switch
    Reallocate,    // "REALLOCATE" ":" key "," mark { ";" key "," mark }
    SwitchAccount, // "VQ_SWITCH_ACC" ":" account ";" number [";"]
};
struct TTradeMark {
    int32_t key = 0;
    int32_t mark = 0;
};
struct THelpTitle {
    THelpTitleCommand command = THelpTitleCommand::None;
    std::string text;              // Pick: the rest after the first ":" (99 characters)
    std::string account;           // SwitchAccount: trimmed and upper-cased
    int32_t number = 0;            // SwitchAccount: the number token (0 when none)
    std::string numberText;        // SwitchAccount: as the page wrote it
    std::vector<TTradeMark> marks; // Reallocate: up to the first mark lacking a part
};
THelpTitle ParseHelpTitle(std::string_view title);

// An account the page named: the first 99 characters without trailing
// blanks, tabs, CR and LF, a to z upper-cased.
std::string PageAccountText(std::string_view text);

// Sends the trade-confirmation mark (the low byte of `mark`) of the trade
// report record with the key; an unknown key or a missing list does nothing.
void MarkTradeFromPage(int32_t tradeKey, int32_t mark);
