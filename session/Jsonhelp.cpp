/*
 * Reads JSON answers through cJSON so that bad input gives a default value instead of a crash. One
 * group of functions works on an object already parsed; the other takes the raw answer, parses it
 * anew on each call through ParseJson, and copies the result out before the tree is freed. For
 * several values of one answer, parsing once and using the first group saves work.
 */
#include "session/Jsonhelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Commonio.h"

namespace qm {
namespace {

void CopyCut(char* target, size_t size, const char* text)
{
    // A null text is written as "", and a size of 0 leaves the target untouched.
    if (size > 0)
        std::snprintf(target, size, "%s", text ? text : "");
}

} // namespace

JsonPtr ParseJson(std::string_view text)
{
    const char* end = nullptr;
    // The length is passed, so the text needs no terminating NUL. cJSON stops after the first
    // value and reports its end, which lets the loop below reject input such as "{} x".
    JsonPtr root(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, 0));
    if (!root)
        return nullptr;
    // Only blanks (and a terminating NUL) may follow the value.
    for (const char* p = end; p && p < text.data() + text.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\0')
            return nullptr;
    }
    return root;
}

std::string PrintJson(const cJSON* item)
{
    if (!item)
        return "";
    // cJSON allocates the printed text, so it must go back through cJSON_free.
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(item), cJSON_free);
    return text ? std::string(text.get()) : std::string();
}

std::string JsonString(const cJSON* object, const char* name, std::string_view def)
{
    // cJSON ignores the case of names in this lookup. A null object or a missing member leads to
    // the default.
    const cJSON* item = cJSON_GetObjectItem(object, name);
    return cJSON_IsString(item) && item->valuestring ? std::string(item->valuestring) : std::string(def);
}

double JsonNumber(const cJSON* object, const char* name, double def)
{
    const cJSON* item = cJSON_GetObjectItem(object, name);
    if (cJSON_IsNumber(item))
        return item->valuedouble;
    // Numbers sent as strings are accepted if the whole string is one: "12.5" gives 12.5, "12x"
    // the default. The empty string is excluded first, as strtod would make it 0.
    if (cJSON_IsString(item) && item->valuestring && item->valuestring[0]) {
        char* end = nullptr;
        const double value = std::strtod(item->valuestring, &end);
        if (*end == '\0')
            return value;
    }
    return def;
}

int64_t JsonInteger(const cJSON* object, const char* name, int64_t def)
{
    const double value = JsonNumber(object, name, static_cast<double>(def));
    // Out of range (or not a number) gives the default, never an undefined cast.
    if (!(value > -9.2e18 && value < 9.2e18))
        return def;
    // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int64_t>(value);
}

std::string JsonText(const cJSON* object, const char* name)
{
    const cJSON* item = cJSON_GetObjectItem(object, name);
    // A string comes back without quotes, other kinds as their JSON text, and a missing member as
    // "".
    if (cJSON_IsString(item))
        return item->valuestring ? item->valuestring : "";
    return PrintJson(item);
}

bool CheckJson(std::string_view answer, const char* label)
{
    JsonPtr root = ParseJson(answer);
    const cJSON* code = root ? cJSON_GetObjectItem(root.get(), "resultCode") : nullptr;
    const std::string message = root ? JsonString(root.get(), "resultMsg") : "";
    // Both conditions must hold; a code sent as the string "0" fails. The log shows -1 when the
    // code is not a number.
    if (cJSON_IsNumber(code) && code->valueint == 0 && message == "SUCCESS")
        return true;
    WriteLog("Check Json  Error, %s : %d : %s", label ? label : "",
             cJSON_IsNumber(code) ? code->valueint : -1, root ? message.c_str() : "not JSON");
    return false;
}

std::string GetJsonText(std::string_view answer, const char* name)
{
    JsonPtr root = ParseJson(answer);
    // "-1" marks an answer that is not JSON, while a missing member gives "". Strings keep their
    // quotes here, unlike in JsonText.
    if (!root)
        return "-1";
    return PrintJson(cJSON_GetObjectItem(root.get(), name));
}

int GetJsonArraySize(std::string_view answer)
{
    JsonPtr root = ParseJson(answer);
    // An object's members are counted too; -1 tells bad JSON from an empty array's 0.
    return root ? cJSON_GetArraySize(root.get()) : -1;
}

std::string GetJsonArrayText(std::string_view answer, int index)
{
    JsonPtr root = ParseJson(answer);
    if (!root || index < 0)
        return "";
    return PrintJson(cJSON_GetArrayItem(root.get(), index));
}

bool GetJsonArrayNameValue(std::string_view answer, int index, char* name, size_t nameSize, char* value,
                           size_t valueSize)
{
    JsonPtr root = ParseJson(answer);
    // The position also works on an object's members, which is where the name comes from; array
    // elements have none and give "".
    const cJSON* item = root && index >= 0 ? cJSON_GetArrayItem(root.get(), index) : nullptr;
    if (!item)
        return false;
    CopyCut(name, nameSize, item->string);
    // A value that is not a string is written as "", yet the call still succeeds. On failure
    // neither buffer is touched.
    CopyCut(value, valueSize, cJSON_IsString(item) ? item->valuestring : "");
    return true;
}

std::string GetJsonString(std::string_view answer, const char* name)
{
    JsonPtr root = ParseJson(answer);
    return root ? JsonString(root.get(), name) : "";
}

std::string GetJsonFirstName(std::string_view answer)
{
    JsonPtr root = ParseJson(answer);
    // Empty for an empty object and for an array, whose elements carry no names.
    const cJSON* first = root ? root->child : nullptr;
    return first && first->string ? first->string : "";
}

} // namespace qm
