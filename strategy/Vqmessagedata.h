// The value tables that scripts publish into: twenty numbered entries, each
// a label and a data text. Every strategy script window has one, and the
// "Strategy Message" window shows one that every script may write to.
#pragma once

#include "core/Keylist.h"

#include <cstdint>
#include <string>

// One published value.
struct TMessageData {
    int32_t No;      // 1..20, the key
    char Label[100]; // at most 99 characters
    char Data[30];   // at most 29 characters, normally a number
    char Reserved[2];
};
static_assert(sizeof(TMessageData) == 136);

using TMessageList = __TSingleKeyList<TMessageData, 136, int32_t, 4, 0, kKeyUnique, 1>;

constexpr int32_t kMessageEntries = 20;

// Owns one value list, filled with the entries 1 to 20 (empty label and
// data) when it is made; entries are never added or removed afterwards.
class TMessageCtrl {
  public:
    TMessageCtrl();
    TMessageList& List() { return list_; }

  private:
    TMessageList list_;
};

// The entry gets the label and the data, cut to 99 and 29 bytes (never
// inside a character), and is marked updated; a number without an entry,
// or a missing list, changes nothing.
void ShowMessageDataByNo(TMessageList* list, int32_t no, const std::string& label, const std::string& data);
// The entry's data as a number when it is a number text (a sign, digits and
// one point, fewer than 16 digits), else 0; 0 also without an entry or list.
double GetMessageDataByNo(TMessageList* list, int32_t no);
// The entry's label; empty without an entry or list.
std::string GetMessageLabelByNo(TMessageList* list, int32_t no);
