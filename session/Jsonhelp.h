// Small readers over cJSON for the JSON answers of the broker's web
// services. The free functions each parse the whole answer anew and return
// one text or number, so callers never hold a tree; the cloud client's own
// readers use `JsonPtr` and the member readers below.
//
// Answers that do not parse are never taken as valid: `CheckJson` refuses
// them, and the getters give their "nothing" results.
#pragma once

#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

struct JsonFree {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonFree>;

// Null when the text is not JSON (or has bytes after the value).
JsonPtr ParseJson(std::string_view text);
// The item printed without formatting; "" for null.
std::string PrintJson(const cJSON* item);
// A member's string value; `def` when missing or not a string.
std::string JsonString(const cJSON* object, const char* name, std::string_view def = "");
// A member's number (a string holding a number counts too); `def` otherwise.
int64_t JsonInteger(const cJSON* object, const char* name, int64_t def = 0);
double JsonNumber(const cJSON* object, const char* name, double def = 0);
// A member as text: a string as it stands, anything else printed as JSON.
std::string JsonText(const cJSON* object, const char* name);

// True for an envelope with "resultCode" 0 and "resultMsg" "SUCCESS". A text
// that does not parse, or that has no "resultCode", fails and is logged as
// "Check Json  Error, <label> : <code> : <message>".
bool CheckJson(std::string_view answer, const char* label);
// The named top-level item printed as JSON; "" when missing; "-1" when the
// answer does not parse.
std::string GetJsonText(std::string_view answer, const char* name);
// Items of the top-level value; -1 when the answer does not parse.
int GetJsonArraySize(std::string_view answer);
// The item at `index` printed as JSON; "" when out of range or not JSON.
std::string GetJsonArrayText(std::string_view answer, int index);
// The member name and string value of the item at `index`, each cut to its
// buffer; both untouched when out of range or not JSON. Whether copied.
bool GetJsonArrayNameValue(std::string_view answer, int index, char* name, size_t nameSize, char* value,
                           size_t valueSize);
// The named top-level string as received; "" otherwise.
std::string GetJsonString(std::string_view answer, const char* name);
// The member name of the first top-level item; "" otherwise.
std::string GetJsonFirstName(std::string_view answer);

} // namespace qm
