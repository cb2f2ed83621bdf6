/*
 * Writes and reads the label and data texts of a value list by entry number. Each access looks the
 * entry up first, so a null list or an unknown number ends in no change, 0 or an empty text. Texts
 * are cut and terminated on the way in, which is why the readers can take both fields as plain C
 * strings.
 */
#include "strategy/Vqmessagedata.h"

#include "links/Valuetext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The first bytes of `text` that fit `size` - 1 bytes without splitting a
// UTF-8 character, written with a terminating zero.
void CopyCut(char* out, size_t size, const std::string& text)
{
    size_t length = std::min(text.size(), size - 1);
    // text[length] is the first byte left out. While it is a continuation byte the cut lies inside
    // a character, so it moves back to that character's first byte.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(out, text.data(), length);
    // Filling the whole rest also wipes what a longer earlier text left behind.
    std::memset(out + length, 0, size - length);
}

TMessageData* Entry(TMessageList* list, int32_t no)
{
    return list != nullptr ? list->FindRecord(&no) : nullptr;
}

} // namespace

TMessageCtrl::TMessageCtrl() : list_(kMessageEntries, 0)
{
    for (int32_t no = 1; no <= kMessageEntries; ++no)
        list_.AddKey(&no);
}

void ShowMessageDataByNo(TMessageList* list, int32_t no, const std::string& label, const std::string& data)
{
    TMessageData* entry = Entry(list, no);
    if (entry == nullptr)
        return;
    CopyCut(entry->Label, sizeof entry->Label, label);
    CopyCut(entry->Data, sizeof entry->Data, data);
    list->MarkUpdatedByKey(&no);
}

double GetMessageDataByNo(TMessageList* list, int32_t no)
{
    const TMessageData* entry = Entry(list, no);
    if (entry == nullptr || !IsNumberText(entry->Data))
        return 0;
    return std::strtod(entry->Data, nullptr);
}

std::string GetMessageLabelByNo(TMessageList* list, int32_t no)
{
    const TMessageData* entry = Entry(list, no);
    return entry != nullptr ? entry->Label : std::string();
}
