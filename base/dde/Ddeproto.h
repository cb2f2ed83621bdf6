// The wire of our local DDE stand-in: a conversation is a connection to the
// service's Unix domain stream socket; the client names the topic and item in
// every request. UTF-8 text; topic and item names have no blanks or control
// characters and at most 100 bytes each.
//
// Client to server, one line each, ended by LF, at most 256 bytes with it:
//   REQUEST <topic> <item>    the item's value once
//   ADVISE <topic> <item>     the value now, then every change until UNADVISE
//   UNADVISE <topic> <item>   ends the advise link (ACK, or NACK without one)
// Server to client:
//   DATA <topic> <item> <length>\n<length bytes>\n   a value (answer or change)
//   NACK <topic> <item>\n     no such topic or item: no data
//   ACK <topic> <item>\n      an advise link ended
//   ERROR <reason>\n          a line refused; the connection stays open
// A value may hold TABs and line ends, hence its length. A client whose line
// grows beyond 256 bytes, or who leaves more than 1 MiB of answers unread, is
// disconnected. Names compare without case for clients; answers carry the
// server's spelling.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm::dde {

constexpr size_t kMaxLine = 256;
constexpr size_t kMaxName = 100;
constexpr size_t kMaxPending = 1 << 20;
constexpr size_t kMaxValue = 64 * 1024;

enum class Verb { Request, Advise, Unadvise };

struct Request {
    Verb verb;
    std::string topic;
    std::string item;
};

// A request line without its LF; the reason of the refusal in `error`.
std::optional<Request> ParseRequest(std::string_view line, std::string& error);
std::string FormatRequest(Verb verb, std::string_view topic, std::string_view item);

enum class ReplyKind { Data, Nack, Ack, Error };

struct Reply {
    ReplyKind kind;
    std::string topic;
    std::string item;
    std::string value; // the data, or the reason of an ERROR
};

std::string FormatData(std::string_view topic, std::string_view item, std::string_view value);
std::string FormatNack(std::string_view topic, std::string_view item);
std::string FormatAck(std::string_view topic, std::string_view item);
std::string FormatError(std::string_view reason);

// Takes one whole reply off the front of `buffer`; nullopt while it is
// incomplete. A malformed reply sets `error` and leaves the buffer alone.
std::optional<Reply> TakeReply(std::string& buffer, std::string& error);

bool SameName(std::string_view a, std::string_view b);

} // namespace qm::dde
