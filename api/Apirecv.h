// The receive rules that the Trader API ports share: a received chunk is
// dispatched line by line, at most ten lines per call, and the caller is told
// how many bytes were consumed; the socket keeps the rest for the next call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "api/Textapimsg.h"

// What a line handler returns: 0 done (or nothing to do), -1 a field ran into
// the end of the received bytes.
constexpr int kApiLineIncomplete = -1;
constexpr int kApiLinesPerCall = 10;

// One line at the start of `bytes`: the bytes it consumed, 0 while it is
// incomplete. `handle(id, line)` gets the line with its id read; an id
// without a handler returns 0 and its line is consumed. A complete line whose
// handler failed is dropped.
template <class Handler> int32_t DispatchApiLine(const char* bytes, int32_t length, Handler&& handle)
{
    TTextAPIMsg line(bytes, length);
    int32_t id = 0;
    int32_t kind = 0;
    if (line.GetInt(id) != 0 || line.GetInt(kind) != 0)
        return 0;
    int result = handle(id, line);
    bool complete = false;
    int32_t lineLength = line.LineLength(&complete);
    if (result != 0 && !complete)
        return 0;
    return lineLength;
}

// Up to `kApiLinesPerCall` lines from the start of the chunk; the bytes consumed.
template <class Handler> int32_t ReceiveApiLines(const char* bytes, int32_t length, Handler&& handle)
{
    int32_t consumed = 0;
    for (int lines = 0; lines < kApiLinesPerCall && consumed < length; ++lines) {
        int32_t used = DispatchApiLine(bytes + consumed, length - consumed, handle);
        if (used <= 0)
            break;
        consumed += used;
    }
    return consumed;
}

// The line at the start of the reader ends in its LF.
inline bool ApiLineComplete(const TTextAPIMsg& line)
{
    bool complete = false;
    (void)line.LineLength(&complete);
    return complete;
}

// A peer's IPv4 address (host order) as the connection log shows it.
inline std::string ApiPeerText(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

// Local Only lets in peers on this machine alone.
inline bool IsLocalApiPeer(uint32_t address)
{
    return (address >> 24) == 127;
}
