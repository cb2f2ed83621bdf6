/*
 * Turns a web page's document title into a typed command. Both parsers copy a bounded part of the
 * title and take it apart with NextToken, each call going on from the rest that the last one
 * returned, so tokens must be taken in the order written. The trade keys and marks found in a help
 * title are of the kind MarkTradeFromPage takes, one trade at a time.
 */
#include "shell/Pagetitle.h"

#include "core/Commonio.h"
#include "core/Vqlib.h"
#include "links/Clientlog.h"

#include <cstdlib>
#include <vector>

namespace {

// What the web order window keeps of a title.
constexpr size_t kWebOrderTitleMax = 9999;
constexpr size_t kTokenSize = 100;

} // namespace

bool ParseWebOrderTitle(std::string_view title, TWebOrderTitle& command)
{
    // A string_view need not end in NUL, so the copy gives NextToken a terminated string; rest
    // points into it.
    const std::string text(title.substr(0, kWebOrderTitleMax));
    char word[kTokenSize];
    const char* rest = NextToken(text.c_str(), ':', word, sizeof word);
    if (rest == nullptr || std::string_view(word) != "VQ")
        return false;
    char time[kTokenSize];
    rest = NextToken(rest, ';', time, sizeof time);
    // One more than the title's limit, so that the longest JSON and its closing NUL fit.
    std::vector<char> json(kWebOrderTitleMax + 1);
    NextToken(rest, ';', json.data(), json.size());
    // command is written only after this check, so a refused title such as VQ:12; leaves the
    // caller's values alone.
    if (json[0] == 0)
        return false;
    command.time = int32_t(std::strtol(time, nullptr, 10));
    command.json = json.data();
    return true;
}

namespace {

constexpr size_t kHelpTitleMax = 999;
constexpr size_t kMarkTokenSize = 200;

std::vector<TTradeMark> ParseMarks(const char* rest)
{
    std::vector<TTradeMark> marks;
    while (rest != nullptr && *rest != '\0') {
        char mark[kMarkTokenSize];
        rest = NextToken(rest, ';', mark, sizeof mark);
        char key[kTokenSize];
        const char* value = NextToken(mark, ',', key, sizeof key);
        // A mark needs both parts: 5,1;7;9,1 gives only {5, 1}, since 7 has no value, and 9,1 is
        // not reached. A mark of 0 is kept because the text is tested, not the number.
        if (key[0] == '\0' || value == nullptr || *value == '\0')
            break;
        marks.push_back({int32_t(std::strtol(key, nullptr, 10)), int32_t(std::strtol(value, nullptr, 10))});
    }
    return marks;
}

} // namespace

std::string PageAccountText(std::string_view text)
{
    std::string account(text.substr(0, kTokenSize - 1));
    while (!account.empty() && (account.back() == ' ' || account.back() == '\t' || account.back() == '\r' ||
                                account.back() == '\n'))
        account.pop_back();
    for (char& c : account)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return account;
}

THelpTitle ParseHelpTitle(std::string_view title)
{
    const std::string text(title.substr(0, kHelpTitleMax));
    THelpTitle parsed;
    char word[kTokenSize];
    const char* rest = NextToken(text.c_str(), ':', word, sizeof word);
    if (rest == nullptr)
        return parsed;
    const std::string_view command(word);
    if (command == "VQ") {
        parsed.command = THelpTitleCommand::Pick;
        // Taken whole and not as a token, so a later ; or : stays in the text.
        parsed.text = std::string(rest).substr(0, kTokenSize - 1);
    } else if (command == "REALLOCATE") {
        parsed.command = THelpTitleCommand::Reallocate;
        parsed.marks = ParseMarks(rest);
    } else if (command == "VQ_SWITCH_ACC") {
        parsed.command = THelpTitleCommand::SwitchAccount;
        char account[kTokenSize];
        rest = NextToken(rest, ';', account, sizeof account);
        char number[kTokenSize];
        NextToken(rest, ';', number, sizeof number);
        parsed.account = PageAccountText(account);
        parsed.numberText = number;
        parsed.number = int32_t(std::strtol(number, nullptr, 10));
    }
    return parsed;
}

void MarkTradeFromPage(int32_t tradeKey, int32_t mark)
{
    if (!AeTradeList)
        return;
    const int index = AeTradeList->Find(&tradeKey);
    if (index < 0)
        return;
    const TTradeLogData* trade = AeTradeList->At(index);
    // The mask keeps the low byte, so a mark of 257 is sent as 1.
    if (trade != nullptr && SendTradeConfMark(*trade, int8_t(mark & 0xFF)) != 0)
        WriteLog("Reallocate: mark of trade key %d not sent", tradeKey);
}
