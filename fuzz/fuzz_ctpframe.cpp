// Feeds an arbitrary byte stream to the futures front's framing as a front
// could send it, one chunk size chosen by the first byte: every message
// that comes out is decoded into every record of the API. A text field
// always ends inside its width, and a record written out and read back is
// the record again (doubles that the text form cannot carry aside).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ctpapi/Ctpapi.h"
#include "base/ctpapi/Ctpframe.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Kept out of line: inlined, the checks of every record made one function
// whose code generation took most of a minute.
template <class Record> [[gnu::noinline]] void CheckRecord(const cJSON* json, const char* name)
{
    Record record;
    if (!qm::ctpapi::JsonToRecord(json, record, name))
        return;
    qm::ctpapi::VisitFields(record, [](const char*, const auto& member) {
        if constexpr (std::is_array_v<std::remove_cvref_t<decltype(member)>>)
            Check(strnlen(member, sizeof member) < sizeof member);
    });
    qm::ctpapi::Json again(qm::ctpapi::RecordToJson(record));
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(again.get()), cJSON_free);
    qm::ctpapi::Json parsed(cJSON_Parse(text.get()));
    Record back;
    Check(qm::ctpapi::JsonToRecord(parsed.get(), back, name));
    qm::ctpapi::VisitFields(record, [&back](const char* field, const auto& member) {
        qm::ctpapi::VisitFields(back, [&](const char* other, const auto& copy) {
            using T = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_same_v<T, std::remove_cvref_t<decltype(copy)>>) {
                if (std::strcmp(field, other) != 0)
                    return;
                if constexpr (std::is_same_v<T, double>)
                    Check(!std::isfinite(member) || member == copy);
                else if constexpr (std::is_array_v<T>)
                    Check(std::strcmp(member, copy) == 0);
                else
                    Check(member == copy);
            }
        });
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t chunk = 1 + data[0] % 64;
    qm::ctpapi::FrameReader reader;
    for (size_t at = 1; at < size; at += chunk) {
        reader.Append(reinterpret_cast<const char*>(data + at), std::min(chunk, size - at));
        for (;;) {
            qm::ctpapi::Json message;
            std::string error;
            const auto result = reader.Next(message, error);
            if (result == qm::ctpapi::FrameReader::Result::NeedMore)
                break;
            if (result == qm::ctpapi::FrameReader::Result::Broken)
                return 0;
            if (result != qm::ctpapi::FrameReader::Result::Message)
                continue;
            Check(!qm::ctpapi::MessageType(message.get()).empty());
            const cJSON* record = cJSON_GetObjectItemCaseSensitive(message.get(), "rec");
#define QM_FUZZ_CTP_RECORD(name, fields) CheckRecord<CThostFtdc##name##Field>(record, #name);
            QM_CTP_RECORDS(QM_FUZZ_CTP_RECORD)
#undef QM_FUZZ_CTP_RECORD
        }
    }
    return 0;
}
