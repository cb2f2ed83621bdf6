/*
 * Turns the requests and replies of the DDE socket protocol into text and back. The Format
 * functions return a whole message with its LF; ParseRequest reads one line already cut off, while
 * TakeReply works on a growing buffer and removes what it has read. Nothing is kept between calls,
 * so an unfinished reply stays in the caller's buffer until more bytes arrive.
 */
#include "base/dde/Ddeproto.h"

#include <charconv>
#include <strings.h>
#include <vector>

namespace qm::dde {

namespace {

bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxName)
        return false;
    // The cast keeps UTF-8 bytes valid: where char is signed, 0xC3 would be negative and count as
    // a control character.
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

// A run of blanks gives no empty words: "a  b" yields "a" and "b". The views point into the
// caller's text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = line.find(' ', at);
        const size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at)
            words.push_back(line.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

std::string Line(std::string_view verb, std::string_view topic, std::string_view item)
{
    std::string text(verb);
    text += ' ';
    text += topic;
    text += ' ';
    text += item;
    text += '\n';
    return text;
}

} // namespace

bool SameName(std::string_view a, std::string_view b)
{
    // Equal sizes come first, as strncasecmp reads up to a.size() bytes of both and the views need
    // not end in NUL.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<Request> ParseRequest(std::string_view line, std::string& error)
{
    // Accepts CRLF too; a CR left on the item would fail ValidName.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (words.size() != 3) {
        error = "expected: VERB topic item";
        return std::nullopt;
    }
    Request request{};
    if (words[0] == "REQUEST")
        request.verb = Verb::Request;
    else if (words[0] == "ADVISE")
        request.verb = Verb::Advise;
    else if (words[0] == "UNADVISE")
        request.verb = Verb::Unadvise;
    else {
        error = "unknown verb";
        return std::nullopt;
    }
    if (!ValidName(words[1]) || !ValidName(words[2])) {
        error = "bad topic or item name";
        return std::nullopt;
    }
    request.topic = words[1];
    request.item = words[2];
    return request;
}

std::string FormatRequest(Verb verb, std::string_view topic, std::string_view item)
{
    const char* name = verb == Verb::Request ? "REQUEST" : verb == Verb::Advise ? "ADVISE" : "UNADVISE";
    return Line(name, topic, item);
}

std::string FormatData(std::string_view topic, std::string_view item, std::string_view value)
{
    std::string text = "DATA ";
    text += topic;
    text += ' ';
    text += item;
    text += ' ';
    text += std::to_string(value.size());
    text += '\n';
    text += value;
    text += '\n';
    return text;
}

std::string FormatNack(std::string_view topic, std::string_view item)
{
    return Line("NACK", topic, item);
}

std::string FormatAck(std::string_view topic, std::string_view item)
{
    return Line("ACK", topic, item);
}

std::string FormatError(std::string_view reason)
{
    return "ERROR " + std::string(reason) + "\n";
}

// A nullopt with `error` untouched means wait for more bytes, so `error` must be empty before the
// call.
std::optional<Reply> TakeReply(std::string& buffer, std::string& error)
{
    const size_t end = buffer.find('\n');
    if (end == std::string::npos) {
        if (buffer.size() > kMaxLine)
            error = "reply line too long";
        return std::nullopt;
    }
    const std::string_view line(buffer.data(), end);
    // Tested before the split into words, since a reason may hold blanks of its own.
    if (line.starts_with("ERROR ")) {
        Reply reply{ReplyKind::Error, "", "", std::string(line.substr(6))};
        buffer.erase(0, end + 1);
        return reply;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.size() == 3 && (words[0] == "NACK" || words[0] == "ACK")) {
        Reply reply{words[0] == "ACK" ? ReplyKind::Ack : ReplyKind::Nack, std::string(words[1]),
                    std::string(words[2]), ""};
        buffer.erase(0, end + 1);
        return reply;
    }
    size_t length = 0;
    // The bound on length also keeps the sums below from overflowing.
    if (words.size() != 4 || words[0] != "DATA" ||
        std::from_chars(words[3].data(), words[3].data() + words[3].size(), length).ec != std::errc() ||
        length > kMaxValue) {
        error = "malformed reply";
        return std::nullopt;
    }
    // "DATA last vqHSIZ6 5" has its LF at 19, so the whole reply takes 19 + 1 + 5 + 1 = 26 bytes.
    // With fewer, the header stays and is parsed again next time.
    if (buffer.size() < end + 1 + length + 1)
        return std::nullopt;
    if (buffer[end + 1 + length] != '\n') {
        error = "malformed reply";
        return std::nullopt;
    }
    Reply reply{ReplyKind::Data, std::string(words[1]), std::string(words[2]),
                buffer.substr(end + 1, length)};
    buffer.erase(0, end + 1 + length + 1);
    return reply;
}

} // namespace qm::dde
