// Feeds an arbitrary byte stream to the link framing as a server could send
// it: once parsed as a whole, and once through the socket client's own
// receive path (over a local socket pair, in chunks, with its fixed receive
// buffer). Every frame must lie inside the bytes it came from, depend on
// nothing after it, re-encode to what it says, and the client must deliver
// exactly the frames that the whole stream holds, however the bytes arrive,
// and refuse bytes that no further bytes can make a frame of as soon as it
// holds enough of them to tell.
//
// Input: byte 0 picks the encoding (bit 0), the form of the rest (bit 1)
// and the chunk size (bits 2-7). The rest is the stream as it stands, or
// the records of a stream to compose (see ComposeStream), so that whole
// frames are there from the start and mutations work on their fields.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Kvtframe.h"
#include "core/Kvtsockcli.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Message {
    uint16_t id = 0;
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    bool operator==(const Message&) const = default;
};

Message MessageOf(const qm::Frame& frame)
{
    return {frame.id, frame.type, std::vector<uint8_t>(frame.payload, frame.payload + frame.payloadLength)};
}

qm::FrameStatus Parse(const uint8_t* data, size_t length, uint8_t encoding, qm::Frame* frame)
{
    uint32_t claimed = 0;
    return qm::ParseFrame(data, length, encoding, frame, &claimed);
}

bool Parse(const std::vector<uint8_t>& bytes, uint8_t encoding, qm::Frame* frame)
{
    return Parse(bytes.data(), bytes.size(), encoding, frame) == qm::FrameStatus::Complete;
}

// A frame found at `data` must be the same frame when only its own bytes are
// there, must be waited for (neither complete nor refused) one byte short and
// half there, and must re-encode to itself
// (byte for byte in binary, where a field has exactly one form).
void CheckFrame(const uint8_t* data, size_t length, uint8_t encoding, const qm::Frame& frame)
{
    Check(frame.size > 0 && frame.size <= length);
    Check(frame.payload >= data && frame.payload + frame.payloadLength <= data + frame.size);
    const Message message = MessageOf(frame);

    std::vector<uint8_t> own(data, data + frame.size);
    qm::Frame alone;
    Check(Parse(own, encoding, &alone));
    Check(alone.size == frame.size && MessageOf(alone) == message &&
          alone.payload - own.data() == frame.payload - data);
    Check(Parse(own.data(), own.size() - 1, encoding, &alone) == qm::FrameStatus::Partial);
    Check(Parse(own.data(), own.size() / 2, encoding, &alone) == qm::FrameStatus::Partial);

    std::vector<uint8_t> encoded;
    Check(qm::AppendFrame(&encoded, encoding, frame.id, frame.type, frame.payload, frame.payloadLength) == 0);
    qm::Frame decoded;
    Check(Parse(encoded, encoding, &decoded));
    Check(decoded.size == encoded.size() && MessageOf(decoded) == message);
    if (encoding == kFrameBinary)
        Check(std::equal(encoded.begin(), encoded.end(), data, data + frame.size));
}

struct WholeStream {
    std::vector<qm::Frame> frames; // up to the first that is not complete
    // Bytes of what follows them that make it malformed (0 when it is not):
    // every shorter part of it is the start of a frame still.
    size_t malformedAt = 0;
};

// The shortest malformed start of `data` (which is malformed as a whole):
// once malformed, no further bytes make a frame of it.
size_t MalformedAt(const uint8_t* data, size_t length, uint8_t encoding)
{
    size_t partial = 0, malformed = length;
    while (malformed - partial > 1) {
        const size_t middle = partial + (malformed - partial) / 2;
        qm::Frame frame;
        const qm::FrameStatus status = Parse(data, middle, encoding, &frame);
        Check(status != qm::FrameStatus::Complete);
        (status == qm::FrameStatus::Malformed ? malformed : partial) = middle;
    }
    return malformed;
}

WholeStream ParseWholeStream(const std::vector<uint8_t>& stream, uint8_t encoding)
{
    WholeStream whole;
    size_t consumed = 0;
    while (consumed < stream.size()) {
        const uint8_t* data = stream.data() + consumed;
        const size_t length = stream.size() - consumed;
        qm::Frame frame;
        const qm::FrameStatus status = Parse(data, length, encoding, &frame);
        if (status == qm::FrameStatus::Malformed)
            whole.malformedAt = MalformedAt(data, length, encoding);
        if (status != qm::FrameStatus::Complete)
            break;
        CheckFrame(data, length, encoding, frame);
        whole.frames.push_back(frame);
        consumed += frame.size;
    }
    return whole;
}

struct ClientRun {
    std::vector<Message> delivered;
    bool connected = false;
    bool refused = false;   // a frame claimed more than the receive buffer holds
    bool malformed = false; // bytes that break the framing were refused
    int32_t bufferSize = 0;
};

bool SendAll(int sock, const uint8_t* bytes, size_t length)
{
    while (length > 0) {
        ssize_t sent = send(sock, bytes, length, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

int Pending(int sock)
{
    int pending = 0;
    return ioctl(sock, FIONREAD, &pending) == 0 ? pending : 0;
}

// The stream through an accepted client connection, `chunk` bytes at a time.
// One client serves every run, reset as the socket server resets it for each
// accepted connection (a fresh receive buffer per run would cost more than
// the run).
ClientRun RunClient(const std::vector<uint8_t>& stream, uint8_t encoding, size_t chunk)
{
    static KvtSockCli client;
    ClientRun run;
    int pair[2];
    Check(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) == 0);
    {
        client.Reset(true, SOCK_STREAM);
        client.SetFrameEncoding(encoding);
        client.SetHeartbeat(false, 30);
        client.Events().OnMsgReceived = [&run](int, uint16_t id, uint8_t type, const uint8_t* payload,
                                               uint16_t length) {
            run.delivered.push_back({id, type, std::vector<uint8_t>(payload, payload + length)});
        };
        client.Events().OnLog = [&run](int, int, const char* text) {
            if (std::strstr(text, "exceeds the receive buffer") != nullptr)
                run.refused = true;
            if (std::strstr(text, "Malformed message refused!") != nullptr)
                run.malformed = true;
        };
        client.StartAccepted(pair[0], 0x7F000001, 1);
        bool readable = false, writable = true, error = false;
        client.PollEvents(&readable, &writable, &error);
        Check(client.IsConnected());
        run.bufferSize = client.RecvBufferSize();

        for (size_t sent = 0; sent < stream.size() && client.IsConnected(); sent += chunk) {
            const size_t length = std::min(chunk, stream.size() - sent);
            Check(SendAll(pair[1], stream.data() + sent, length));
            while (client.IsConnected() && Pending(pair[0]) > 0) {
                readable = true;
                writable = error = false;
                client.PollEvents(&readable, &writable, &error);
            }
        }
        run.connected = client.IsConnected();
        client.Close();
    }
    close(pair[1]);
    return run;
}

struct Composed {
    std::vector<uint8_t> stream;
    std::vector<Message> messages; // what was framed, in order
    bool raw = false;              // bytes outside frames were added
};

// Records: a byte h, then
//   h & 0x80: (h & 0x7F) bytes added as they are;
//   h & 0x40: id (2 bytes), type, filler byte: a message of (h & 0x3F) * 1024 filler bytes;
//   else:     id (2 bytes), type, h payload bytes.
// A message too long for the encoding is left out, as the sender refuses it.
Composed ComposeStream(const uint8_t* data, size_t size, uint8_t encoding)
{
    Composed composed;
    size_t pos = 0;
    while (pos < size) {
        const uint8_t head = data[pos++];
        if (head & 0x80) {
            const size_t length = std::min<size_t>(head & 0x7F, size - pos);
            composed.stream.insert(composed.stream.end(), data + pos, data + pos + length);
            composed.raw = true;
            pos += length;
            continue;
        }
        const size_t fields = (head & 0x40) ? 4 : 3;
        if (size - pos < fields)
            break;
        Message message{static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8)), data[pos + 2], {}};
        if (head & 0x40) {
            message.payload.assign(static_cast<size_t>(head & 0x3F) * 1024, data[pos + 3]);
            pos += fields;
        } else {
            pos += fields;
            const size_t length = std::min<size_t>(head, size - pos);
            message.payload.assign(data + pos, data + pos + length);
            pos += length;
        }
        if (qm::AppendFrame(&composed.stream, encoding, message.id, message.type, message.payload.data(),
                            static_cast<int32_t>(message.payload.size())) == 0)
            composed.messages.push_back(std::move(message));
    }
    return composed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    const uint8_t encoding = (data[0] & 1) ? kFrameText : kFrameBinary;
    const Composed composed = (data[0] & 2) ? ComposeStream(data + 1, size - 1, encoding) : Composed{};
    // Exactly the stream's size, so that any read beyond it is caught.
    const std::vector<uint8_t> stream =
        (data[0] & 2) ? composed.stream : std::vector<uint8_t>(data + 1, data + size);
    // At most 64 chunks: the client re-parses what it holds at every read.
    const size_t chunk = std::max<size_t>(1 + (data[0] >> 2) * 16, (stream.size() + 63) / 64);

    std::vector<Message> all;
    std::vector<Message> expected;
    size_t largest = 0;
    const WholeStream whole = ParseWholeStream(stream, encoding);
    for (const qm::Frame& frame : whole.frames) {
        largest = std::max(largest, frame.size);
        all.push_back(MessageOf(frame));
        if (frame.type != kHeartbeatMsgType) // the client keeps heartbeats to itself
            expected.push_back(all.back());
    }
    // Frames made by the sender's own framing read back as they were sent.
    if ((data[0] & 2) && !composed.raw)
        Check(all == composed.messages);

    const ClientRun run = RunClient(stream, encoding, chunk);
    Check(run.delivered.size() <= expected.size());
    Check(std::equal(run.delivered.begin(), run.delivered.end(), expected.begin()));
    if (run.connected)
        Check(run.delivered.size() == expected.size());
    // Only a frame that truly does not fit may be refused.
    if (run.refused && run.delivered.size() < expected.size())
        Check(largest > static_cast<size_t>(run.bufferSize));
    // Malformed bytes are refused as soon as the client holds enough of them
    // to tell, after every frame before them; nothing else is called malformed.
    const bool tellable = whole.malformedAt > 0 && whole.malformedAt <= static_cast<size_t>(run.bufferSize);
    if (run.malformed)
        Check(tellable);
    if (tellable)
        Check(!run.connected && (run.malformed || run.refused) && run.delivered.size() == expected.size());
    return 0;
}
