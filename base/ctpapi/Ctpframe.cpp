/*
 * Turns messages into bytes for the front and back again. A message is a JSON object with its type
 * under "t", and a frame is four length bytes, highest first, followed by that JSON text. Outgoing
 * messages start in NewMessage and end in EncodeFrame; incoming bytes wait in buffer_, from which
 * FrameReader::Next cuts one frame per call.
 */
#include "base/ctpapi/Ctpframe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm::ctpapi {

void Log(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Fifteen digits keep common numbers short: 0.1 goes out as 0.1. Where they do not read back the
// same, as for 0.1 + 0.2, seventeen do: 0.30000000000000004. JSON has no infinity or NaN, so these
// become null.
void detail::PutField(cJSON* object, const char* name, const double& value)
{
    if (!std::isfinite(value)) {
        cJSON_AddItemToObject(object, name, cJSON_CreateNull());
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    if (std::strtod(text, nullptr) != value)
        std::snprintf(text, sizeof text, "%.17g", value);
    cJSON_AddItemToObject(object, name, cJSON_CreateRaw(text));
}

Json NewMessage(const char* type, int requestId)
{
    Json message(cJSON_CreateObject());
    cJSON_AddStringToObject(message.get(), "t", type);
    if (requestId != 0)
        cJSON_AddNumberToObject(message.get(), "id", requestId);
    return message;
}

std::string MessageType(const cJSON* message)
{
    const cJSON* type = cJSON_GetObjectItemCaseSensitive(message, "t");
    return cJSON_IsString(type) ? type->valuestring : "";
}

int MessageRequestId(const cJSON* message)
{
    const cJSON* id = cJSON_GetObjectItemCaseSensitive(message, "id");
    return cJSON_IsNumber(id) ? id->valueint : 0;
}

bool MessageIsLast(const cJSON* message)
{
    const cJSON* last = cJSON_GetObjectItemCaseSensitive(message, "last");
    // A message without "last" counts as the last one.
    return !cJSON_IsFalse(last);
}

std::string EncodeFrame(const cJSON* message)
{
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(message), cJSON_free);
    const size_t length = text ? std::strlen(text.get()) : 0;
    std::string frame(4, '\0');
    frame[0] = static_cast<char>((length >> 24) & 0xff);
    frame[1] = static_cast<char>((length >> 16) & 0xff);
    frame[2] = static_cast<char>((length >> 8) & 0xff);
    frame[3] = static_cast<char>(length & 0xff);
    frame.append(text ? text.get() : "", length);
    return frame;
}

FrameReader::Result FrameReader::Next(Json& message, std::string& error)
{
    if (buffer_.size() < 4)
        return Result::NeedMore;
    const auto byte = [this](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(buffer_[i]));
    };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // Checked before waiting for the body, so an oversized length is refused at once; the buffer
    // stays as it is.
    if (length > kMaxFrameBytes) {
        error = "frame of " + std::to_string(length) + " bytes";
        return Result::Broken;
    }
    if (buffer_.size() < 4 + static_cast<size_t>(length))
        return Result::NeedMore;
    message.reset(cJSON_ParseWithLength(buffer_.data() + 4, length));
    // The frame leaves the buffer before its content is judged, so after Skipped the next call
    // goes on with the frame behind it.
    buffer_.erase(0, 4 + static_cast<size_t>(length));
    if (!cJSON_IsObject(message.get()) || MessageType(message.get()).empty()) {
        message.reset();
        error = "frame is no message";
        return Result::Skipped;
    }
    return Result::Message;
}

} // namespace qm::ctpapi
