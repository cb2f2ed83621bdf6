// The wire between the API objects and a front: frames of a 4-byte
// big-endian length and a JSON object, e.g.
//   {"t":"ReqQryOrder","id":9,"rec":{"BrokerID":"9999",...}}
//   {"t":"RspQryOrder","id":9,"last":true,"info":null,"rec":null}
//   {"t":"RtnOrder","rec":{...}}
// A record travels as an object of its field names; codes as one-character
// texts, texts as their bytes. Decoding fills a zeroed record: a text longer
// than its field is cut and terminated, a field of the wrong kind or an
// unknown name is logged and skipped.
#pragma once

#include <cJSON.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/ctpapi/Ctprecords.h"

namespace qm::ctpapi {

// Longest frame body either side accepts; a longer length ends the connection.
inline constexpr uint32_t kMaxFrameBytes = 256 * 1024;

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// One line for the log: standard error, as the vendor's library writes it.
void Log(const std::string& line);

namespace detail {

template <size_t N> void PutField(cJSON* object, const char* name, const char (&text)[N])
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(std::string(text, strnlen(text, N)).c_str()));
}
inline void PutField(cJSON* object, const char* name, const char& code)
{
    const char text[2] = {code, '\0'};
    cJSON_AddItemToObject(object, name, cJSON_CreateString(text));
}
inline void PutField(cJSON* object, const char* name, const int& value)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateNumber(value));
}
// Written with as many digits as it takes to read back the same double
// (the parser's own printing loses the largest one, the empty price).
void PutField(cJSON* object, const char* name, const double& value);

template <size_t N> bool TakeField(const cJSON* item, char (&text)[N])
{
    if (!cJSON_IsString(item))
        return false;
    SetText(text, item->valuestring);
    return true;
}
inline bool TakeField(const cJSON* item, char& code)
{
    if (!cJSON_IsString(item))
        return false;
    code = item->valuestring[0];
    return true;
}
inline bool TakeField(const cJSON* item, int& value)
{
    if (!cJSON_IsNumber(item))
        return false;
    value = item->valueint; // saturated at the int range by the parser
    return true;
}
inline bool TakeField(const cJSON* item, double& value)
{
    // A record made by RecordToJson and not printed yet holds its doubles as raw text.
    if (cJSON_IsRaw(item)) {
        value = std::strtod(item->valuestring, nullptr);
        return true;
    }
    if (!cJSON_IsNumber(item))
        return false;
    value = item->valuedouble;
    return true;
}

} // namespace detail

template <class Record> cJSON* RecordToJson(const Record& record)
{
    cJSON* object = cJSON_CreateObject();
    VisitFields(record,
                [object](const char* name, const auto& member) { detail::PutField(object, name, member); });
    return object;
}

// Fills `record` (zeroed first) from a JSON object; false when `json` is no
// object. A field skipped (unknown name, wrong kind) is described in
// `problems` when given.
template <class Record>
bool JsonToRecord(const cJSON* json, Record& record, std::string_view recordName,
                  std::vector<std::string>* problems = nullptr)
{
    std::memset(&record, 0, sizeof record);
    if (!cJSON_IsObject(json))
        return false;
    for (const cJSON* item = json->child; item; item = item->next) {
        bool known = false;
        bool taken = false;
        VisitFields(record, [&](const char* name, auto& member) {
            if (!known && item->string && std::strcmp(name, item->string) == 0) {
                known = true;
                taken = detail::TakeField(item, member);
            }
        });
        if (problems && !known)
            problems->push_back(std::string(recordName) + " has no field " +
                                (item->string ? item->string : "?"));
        else if (problems && !taken)
            problems->push_back(std::string(recordName) + "." + item->string + " has the wrong kind");
    }
    return true;
}

// A message of kind `type`, with its request id when not 0.
Json NewMessage(const char* type, int requestId = 0);
// The message's kind ("" when missing), request id (0), last flag (true when missing).
std::string MessageType(const cJSON* message);
int MessageRequestId(const cJSON* message);
bool MessageIsLast(const cJSON* message);

// The frame of a message: length and text.
std::string EncodeFrame(const cJSON* message);

// Collects bytes from a stream and cuts them into messages.
class FrameReader {
  public:
    void Append(const char* bytes, size_t count) { buffer_.append(bytes, count); }
    enum class Result { Message, NeedMore, Skipped, Broken };
    // The next whole message. Skipped (with `error`) for a body that is no
    // JSON object with a kind: the frames around it still stand. Broken
    // (with `error`) for a length beyond the bound: nothing after it can be
    // trusted.
    Result Next(Json& message, std::string& error);

  private:
    std::string buffer_;
};

} // namespace qm::ctpapi
