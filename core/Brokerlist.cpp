/*
 * Keeps broker names and colours in memory and answers lookups by broker number. Names come from
 * two separate sources, a fixed-column text file and a JSON file that may need decoding, and each
 * source has its own lookup. InitBrokerLists must run before the loaders, which fail without the
 * shared Lists object. Colours are read from and written to the user's ini store, while the
 * highlighted number and its colour live outside Lists and outlast FreeBrokerLists.
 */
#include "core/Brokerlist.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Regini.h"

// Raised to 1 by LoadBrokerNames when the JSON list could not be loaded; a successful load leaves
// it as it was.
int32_t BrokerListNeeded = 0;
// Local midnight of the JSON list's update day, as mktime returns it. It keeps its earlier value
// when a file has no usable updateTime.
int64_t BrokerListUpdateDate = 0;

namespace {

constexpr size_t kNameCapacity = 1000;
constexpr size_t kNumberCapacity = 10000;
constexpr size_t kColourCapacity = 100;
constexpr size_t kJsonFileMax = 200000;
constexpr size_t kLineMax = 999;

// The same struct serves both lists, but nameIndex means something different in each, so entries
// must not be passed from one list to the other.
struct TBrokerNo {
    int16_t number;
    int16_t nameIndex; // text list: position; JSON list: name id
};
struct TBrokerJsonName {
    int16_t id;
    char name[101];
};
struct TBrokerColour {
    int16_t number;
    int32_t colour;
};

struct TBrokerLists {
    std::vector<std::string> textNames;
    std::vector<TBrokerNo> textNumbers;
    std::vector<TBrokerColour> colours;
    std::vector<TBrokerJsonName> jsonNames;
    std::vector<TBrokerNo> jsonNumbers;
};

// Null before InitBrokerLists and after FreeBrokerLists, so public functions test it first.
// AddRange does not, and relies on the check in LoadBrokerText.
std::unique_ptr<TBrokerLists> Lists;
// 0 means that no broker is highlighted.
int16_t HighlightNumber = 0;
int32_t HighlightColour = 0;

// Frees the whole parsed tree, including its strings, so anything kept from it has to be copied
// first.
struct JsonFree {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};

// Returns the first match, so the earlier of two entries with the same number wins. The number is
// narrowed just as it was when stored: 40000 becomes -25536 on both sides and still matches.
const TBrokerNo* FindNumber(const std::vector<TBrokerNo>& list, int32_t number)
{
    for (const TBrokerNo& entry : list) {
        if (entry.number == static_cast<int16_t>(number))
            return &entry;
    }
    return nullptr;
}

// Digits of `text` at 1-based columns [first, first + count); -1 when none.
int32_t Column(const std::string& line, size_t first, size_t count)
{
    if (line.size() < first)
        return -1;
    // substr counts from 0, hence first - 1. strtol skips leading blanks and stops at the first
    // other character, so "  12" and "12/3" both give 12.
    const std::string field = line.substr(first - 1, count);
    char* end = nullptr;
    const long value = std::strtol(field.c_str(), &end, 10);
    return end == field.c_str() ? -1 : static_cast<int32_t>(value);
}

// A number and the end of its range: "1234/7" stands for 1234 to 1237.
void AddRange(const std::string& line, size_t first, int16_t nameIndex)
{
    const int32_t start = Column(line, first, 4);
    if (start <= 0)
        return;
    int32_t end = start;
    // The digit after the slash replaces the last digit of the start: 1234 - 4 + 7 = 1237. For
    // first = 1 the slash is at index 4 and the digit at index 5, so the line needs six
    // characters.
    if (line.size() >= first + 5 && line[first + 3] == '/' &&
        std::isdigit(static_cast<unsigned char>(line[first + 4])))
        end = start - start % 10 + (line[first + 4] - '0');
    // max keeps the start number even when the end digit is lower: "1238/2" gives an end of 1232
    // and adds 1238 alone.
    for (int32_t n = start; n <= std::max(start, end) && Lists->textNumbers.size() < kNumberCapacity; ++n)
        Lists->textNumbers.push_back({static_cast<int16_t>(n), nameIndex});
}

// The pattern must contain exactly one integer conversion, which receives the language.
std::string BrokerFile(const char* pattern, int32_t language)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, language);
    return name;
}

} // namespace

void InitBrokerLists()
{
    // A repeated call replaces the object, so loaded names and colours are dropped.
    Lists = std::make_unique<TBrokerLists>();
}

void FreeBrokerLists()
{
    Lists.reset();
}

int LoadBrokerNames()
{
    // A missing JSON list only raises the flag. The result depends on the text list alone, so 0
    // can be returned while the flag is set.
    if (LoadJSONBrokerNo() < 0)
        BrokerListNeeded = 1;
    return LoadBrokerText();
}

int LoadJSONBrokerNo()
{
    if (!Lists)
        return -1;
    const int32_t language = CurrentLanguage();
    std::ifstream file(GetDataFolder() + "/" + BrokerFile("broker_json%d.txt", language), std::ios::binary);
    if (!file)
        return -1;
    std::string text(kJsonFileMax, '\0');
    file.read(text.data(), static_cast<std::streamsize>(kJsonFileMax));
    text.resize(static_cast<size_t>(file.gcount()));
    // A full buffer may mean that the file was cut off, so a file of 200000 bytes or more is
    // refused.
    if (text.size() >= kJsonFileMax)
        return -1;
    // Plain JSON such as {"data" has its first "d", "a" or "t" at index 2.
    if (!text.empty() && text.find_first_of("dat") != 2) {
        WriteLog("AESDecrypt>LoadJSONBrokerNo.");
        // Taken before Decode is handed the text, so that the log reports the size read from the
        // file.
        const size_t length = text.size();
        if (!BrokerListDecoder->Decode(text)) {
            // Not fatal: the list is downloaded again.
            WriteLog("AESDecrypt>LoadJSONBrokerNo:%d,%s", static_cast<int>(length),
                     BrokerListDecoder.Installed() ? text.c_str() : "");
            return -1;
        }
        WriteLog("AESDecrypt>LoadJSONBrokerNo End.");
    }
    std::unique_ptr<cJSON, JsonFree> root(cJSON_Parse(text.c_str()));
    if (!root)
        return -1;
    const cJSON* code = cJSON_GetObjectItem(root.get(), "resultCode");
    // A missing or non-numeric resultCode counts as an error too. Both this -2 and the -1 of the
    // other failures are negative, which is what LoadBrokerNames tests.
    if (!cJSON_IsNumber(code) || code->valueint != 0) {
        const cJSON* message = cJSON_GetObjectItem(root.get(), "resultMsg");
        WriteLog("Broker Query Error: %d : %s", cJSON_IsNumber(code) ? code->valueint : -1,
                 cJSON_IsString(message) ? message->valuestring : "");
        return -2;
    }
    const cJSON* data = cJSON_GetObjectItem(root.get(), "data");
    const cJSON* update = cJSON_GetObjectItem(data, "updateTime");
    // Expects the year at characters 0-3, the month at 5-6 and the day at 8-9. tm counts years
    // from 1900 and months from 0, so "03" becomes 2. With tm_isdst at -1, mktime works out
    // daylight saving itself.
    if (cJSON_IsString(update) && std::strlen(update->valuestring) > 10) {
        tm date{};
        date.tm_year = std::atoi(std::string(update->valuestring, 4).c_str()) - 1900;
        date.tm_mon = std::atoi(std::string(update->valuestring + 5, 2).c_str()) - 1;
        date.tm_mday = std::atoi(std::string(update->valuestring + 8, 2).c_str());
        date.tm_isdst = -1;
        BrokerListUpdateDate = mktime(&date);
    }
    // The old names are cleared only after the file has been read, parsed and accepted, so an
    // earlier failure leaves the previous list usable.
    Lists->jsonNames.clear();
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, cJSON_GetObjectItem(data, "nameList"))
    {
        // The member's key is the name id and its value is the name. Entries without a key, such
        // as plain array elements, are skipped.
        if (Lists->jsonNames.size() >= kNameCapacity || !item->string || !cJSON_IsString(item))
            continue;
        TBrokerJsonName name{};
        name.id = static_cast<int16_t>(std::atoi(item->string));
        // Copies the name out of the tree and cuts it to 100 bytes plus the NUL.
        std::snprintf(name.name, sizeof name.name, "%s", item->valuestring);
        Lists->jsonNames.push_back(name);
    }
    Lists->jsonNumbers.clear();
    cJSON_ArrayForEach(item, cJSON_GetObjectItem(data, "idList"))
    {
        if (Lists->jsonNumbers.size() >= kNumberCapacity || !item->string)
            continue;
        // Here the key is the broker number and the value is the name id, written either as a
        // string or as a number.
        const int id = cJSON_IsString(item) ? std::atoi(item->valuestring) : item->valueint;
        Lists->jsonNumbers.push_back(
            {static_cast<int16_t>(std::atoi(item->string)), static_cast<int16_t>(id)});
    }
    return 1;
}

int LoadBrokerText()
{
    if (!Lists)
        return -1;
    const int32_t language = CurrentLanguage();
    std::ifstream file(GetExePath() + BrokerFile("broker%d.txt", language));
    // Falls back to the file of language 0. A successful open also resets the failed state, so the
    // test below covers both attempts.
    if (!file && language != 0)
        file.open(GetExePath() + BrokerFile("broker%d.txt", 0));
    if (!file)
        return -1;
    Lists->textNames.clear();
    Lists->textNumbers.clear();
    int16_t nameIndex = 0;
    std::string previous;
    std::string line;
    while (std::getline(file, line)) {
        line.resize(std::min(line.size(), kLineMax));
        // Removes the carriage return of Windows line ends and trailing blanks, so that equal
        // names compare equal.
        while (!line.empty() && std::strchr(" \t\r\n", line.back()))
            line.pop_back();
        // The name starts at column 17. A line without one keeps the current nameIndex, so its
        // numbers belong to the name above it.
        const std::string name = line.size() > 16 ? line.substr(16, 80) : "";
        // Consecutive lines with the same name share one entry in textNames.
        if (!name.empty() && name != previous) {
            if (Lists->textNames.size() < kNameCapacity) {
                Lists->textNames.push_back(name);
                nameIndex = static_cast<int16_t>(Lists->textNames.size() - 1);
            }
            previous = name;
        }
        // A line can hold two numbers or ranges, at columns 1 and 9; blank or zero fields add
        // nothing.
        AddRange(line, 1, nameIndex);
        AddRange(line, 9, nameIndex);
    }
    return 0;
}

std::string GetBrokerName(int32_t number)
{
    const TBrokerNo* entry = Lists ? FindNumber(Lists->textNumbers, number) : nullptr;
    if (!entry || entry->nameIndex < 0 || static_cast<size_t>(entry->nameIndex) >= Lists->textNames.size())
        return "";
    return Lists->textNames[static_cast<size_t>(entry->nameIndex)];
}

std::string GetBrokerNameJSON(int32_t number)
{
    if (!Lists)
        return "";
    const TBrokerNo* entry = FindNumber(Lists->jsonNumbers, number);
    // A number without an entry in the id list is itself tried as a name id.
    const int16_t id = entry ? entry->nameIndex : static_cast<int16_t>(number);
    for (const TBrokerJsonName& name : Lists->jsonNames) {
        if (name.id == id)
            return name.name;
    }
    return "";
}

int LoadBrokerColors()
{
    TRegIniPtr user = OpenUserIni();
    if (!user || !Lists)
        return -1;
    Lists->colours.clear();
    for (const std::string& name : user->ReadSection("BrokerColor")) {
        const int32_t number = std::atoi(name.c_str());
        const int32_t colour = user->ReadInteger("BrokerColor", name, 0);
        // The entry "0" holds the highlight colour; the others pass through SetBrokerColor and its
        // limits.
        if (number == 0)
            HighlightColour = colour;
        else
            SetBrokerColor(number, colour);
    }
    return 0;
}

int SaveBrokerColors()
{
    TRegIniPtr user = OpenUserIni();
    if (!user || !Lists)
        return -1;
    // Without erasing first, colours deleted in memory would remain in the store and return at the
    // next load.
    user->EraseSection("BrokerColor");
    user->WriteInteger("BrokerColor", "0", HighlightColour);
    for (const TBrokerColour& entry : Lists->colours)
        user->WriteInteger("BrokerColor", std::to_string(entry.number), entry.colour);
    return CloseIni(std::move(user)) ? 0 : -1;
}

void SetBrokerColor(int32_t number, int32_t colour)
{
    if (!Lists || number <= 0)
        return;
    // Updating in place keeps one entry per number. Once 100 entries exist, a new number is
    // ignored, but existing ones can still be changed.
    for (TBrokerColour& entry : Lists->colours) {
        if (entry.number == static_cast<int16_t>(number)) {
            entry.colour = colour;
            return;
        }
    }
    if (Lists->colours.size() < kColourCapacity)
        Lists->colours.push_back({static_cast<int16_t>(number), colour});
}

void SetHighlightBrokerNo(int32_t number)
{
    HighlightNumber = static_cast<int16_t>(number);
}

void SetHighlightColor(int32_t colour)
{
    HighlightColour = colour;
}

int32_t GetBrokerColor(int32_t number)
{
    if (number == 0)
        return -1;
    // The highlight takes precedence over the broker's own colour and works even without Lists.
    if (HighlightNumber != 0 && static_cast<int16_t>(number) == HighlightNumber)
        return HighlightColour;
    if (Lists) {
        for (const TBrokerColour& entry : Lists->colours) {
            if (entry.number == static_cast<int16_t>(number))
                return entry.colour;
        }
    }
    return -1;
}

int32_t GetHighlightColor()
{
    return HighlightColour;
}

bool HasBrokerColorList()
{
    return Lists != nullptr;
}

int32_t BrokerColorCount()
{
    return Lists ? static_cast<int32_t>(Lists->colours.size()) : 0;
}

bool BrokerColorAt(int32_t index, int32_t& number, int32_t& colour)
{
    // BrokerColorCount is 0 without Lists, so this check also prevents a null access. On false the
    // two outputs stay untouched.
    if (index < 0 || index >= BrokerColorCount())
        return false;
    number = Lists->colours[size_t(index)].number;
    colour = Lists->colours[size_t(index)].colour;
    return true;
}

void DeleteBrokerColorAt(int32_t index)
{
    // Later entries move down by one, so a caller that deletes several should go from the highest
    // index to the lowest.
    if (index >= 0 && index < BrokerColorCount())
        Lists->colours.erase(Lists->colours.begin() + index);
}

void DumpBrokerList()
{
    if (!Lists)
        return;
    DebugPrint("*** Broker List (No=%d, Name=%d):", static_cast<int>(Lists->textNumbers.size()),
               static_cast<int>(Lists->textNames.size()));
    // Prints at most 50 numbers, although the heading gives the full counts.
    for (size_t i = 0; i < Lists->textNumbers.size() && i < 50; ++i)
        DebugPrint("%4d %s", Lists->textNumbers[i].number,
                   GetBrokerName(Lists->textNumbers[i].number).c_str());
    DebugPrint("*** End of Broker List");
}
