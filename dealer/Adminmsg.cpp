/*
 * Checks, sends and reports the administrator's message. AdminMsgError is a separate step that the
 * caller runs first, as SendAdminMessage doesn't repeat it. Lengths are counted in UTF-8
 * characters, both for the limit and for the result line.
 */
#include "dealer/Adminmsg.h"

#include <algorithm>
#include <cstring>

#include "core/Commonio.h"
#include "core/Langconv.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"

namespace {

// The most characters of each text the result line shows.
constexpr size_t kAdminResultPart = 100;

size_t Utf8Characters(const std::string& text)
{
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and aren't counted, so a three-byte Chinese
    // character adds 1.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The first `limit` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t limit)
{
    // The cut falls where character limit + 1 starts, so it never splits a character.
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == limit)
            return text.substr(0, at);
    return text;
}

} // namespace

TextId AdminMsgError(const TAdminMsg& message)
{
    if (Utf8Characters(message.text) >= kAdminMsgTooLong)
        return txt::MessageTooLong;
    if (!message.allUsers && message.userId.empty())
        return txt::InvalidUser;
    return txt::NoText;
}

bool SendAdminMessage(const TAdminMsg& message, const char* caption)
{
    // Stays all zero for all users; the 17th byte ends a full 16-character id.
    char userId[17] = {};
    if (!message.allUsers)
        std::memcpy(userId, message.userId.data(), std::min<size_t>(message.userId.size(), 16));
    const std::string text = qm::Utf8ToServerText(message.text, ServerLanguage());
    if (TccLink != nullptr && TccLink->SendAdminMsg(userId, 0, text.c_str()) >= 0)
        return true;
    AppMessageBox(GetLangText(txt::NotSentLinkDown), caption, kMbOk);
    return false;
}

std::string AdminMsgResultText(int32_t code, const char* serverText)
{
    if (code == 0)
        return FirstCharacters(GetLangText(txt::AdminMsgOk), kAdminResultPart) + "!";
    const std::string text = FirstCharacters(qm::ServerTextToUtf8(serverText), kAdminResultPart);
    return FirstCharacters(GetLangText(txt::AdminMsgError), kAdminResultPart) + ":" + std::to_string(code) +
           " - " + text + "!";
}
