// Broker numbers and their names, for the depth and order-queue windows: the
// fixed-column text file beside the program ("broker<language>.txt") and the
// newer JSON list the cloud client keeps in the data folder
// ("broker_json<language>.txt", program cipher), the user's broker colours
// and the highlighted broker number.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"

// Creates and frees the lists (the program's start-up and shut-down).
void InitBrokerLists();
void FreeBrokerLists();

// The JSON list, then the text list; a failed JSON list asks for a download
// (`BrokerListNeeded` = 1). The text list's result.
int LoadBrokerNames();
// 1 when loaded; -1 when the lists, the file, its text or its cipher fail;
// -2 when the answer's resultCode is not 0 (the lists stay as they were).
int LoadJSONBrokerNo();
// 0, or -1 without lists or without a file.
int LoadBrokerText();

std::string GetBrokerName(int32_t number);
std::string GetBrokerNameJSON(int32_t number);

// Section "BrokerColor" of the user's key; -1 without one.
int LoadBrokerColors();
int SaveBrokerColors();
void SetBrokerColor(int32_t number, int32_t colour);
void SetHighlightBrokerNo(int32_t number);
void SetHighlightColor(int32_t colour);
// -1 for 0 and for numbers without a colour; the highlight colour for the
// highlighted number.
int32_t GetBrokerColor(int32_t number);
int32_t GetHighlightColor();
// The colour list in its order, for the colour editor: false without lists.
bool HasBrokerColorList();
int32_t BrokerColorCount();
// False outside the list.
bool BrokerColorAt(int32_t index, int32_t& number, int32_t& colour);
void DeleteBrokerColorAt(int32_t index);
void DumpBrokerList();

// 1 when a fresh list has to be downloaded.
extern int32_t BrokerListNeeded;
// Midnight of the JSON list's update date; 0 when none.
extern int64_t BrokerListUpdateDate;

// Turns the JSON file's text into plain JSON (the program cipher lives above
// core); false when it cannot be decrypted. None installed: the text must be
// plain.
class TBrokerListDecoder {
  public:
    virtual ~TBrokerListDecoder() = default;
    virtual bool Decode(std::string& /*text*/) { return false; }
};
inline qm::Seam<TBrokerListDecoder> BrokerListDecoder{"BrokerListDecoder"};
