/*
 * Turns a value list into grid cells, button captions and input-box texts, and takes edits and
 * button presses back. Row 0 is the header and row n shows the entry at list index n - 1, a
 * mapping that the cell, edit and button paths share through EntryOfRow and that Poll repeats when
 * it reports rows. Edits go through the same store function as other writers, so they are cut and
 * flagged alike and come back with the next Poll.
 */
#include "strategy/Vqmessagetbl.h"

#include "core/Langtext.h"
#include "core/Textids.h"

#include <array>

namespace {

struct TMessageColumn {
    TextId header;
    int32_t width[2]; // form 1, form 2
};
// Indexed by grid column. The last column exists in form 2 alone, so its form 1 width of 0 is
// never handed out: ColWidth checks the column against ColCount first.
constexpr std::array<TMessageColumn, 4> kMessageColumns = {{
    {txt::ValueNo, {50, 50}},
    {txt::ValueLabel, {100, 60}},
    {txt::ValueData, {100, 60}},
    {txt::FunctionKey, {0, 80}},
}};

} // namespace

TMessageTbl::TMessageTbl(Form form) : form_(form) {}

int32_t TMessageTbl::ColCount() const
{
    return form_ == kScriptWindow ? 4 : 3;
}

int32_t TMessageTbl::ColWidth(int32_t col) const
{
    if (col < 0 || col >= ColCount())
        return kDefaultColWidth;
    return kMessageColumns[static_cast<size_t>(col)].width[form_ == kScriptWindow ? 1 : 0];
}

TMessageData* TMessageTbl::EntryOfRow(int32_t row)
{
    // The header row 0 and rows past 20 give null, which the callers take as nothing to show or
    // do.
    return row >= 1 && row <= kMessageEntries ? List().At(row - 1) : nullptr;
}

std::string TMessageTbl::Cell(int32_t col, int32_t row)
{
    if (col < 0 || col >= ColCount())
        return {};
    if (row == 0)
        return GetLangText(kMessageColumns[static_cast<size_t>(col)].header);
    const TMessageData* entry = EntryOfRow(row);
    if (entry == nullptr)
        return {};
    switch (col) {
    case 0:
        return std::to_string(entry->No);
    case 1:
        return entry->Label;
    case 2:
        return entry->Data;
    default:
        return {};
    }
}

std::string TMessageTbl::ButtonCaption(int32_t row)
{
    const TMessageData* entry = EntryOfRow(row);
    if (entry == nullptr)
        return {};
    return entry->Label[0] != 0 ? std::string(entry->Label) : "Func" + std::to_string(entry->No);
}

std::vector<int32_t> TMessageTbl::Poll()
{
    std::vector<int32_t> rows;
    TMessageList& list = List();
    if (!list.IsChanged())
        return rows;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.IsUpdated(i))
            rows.push_back(i + 1);
    // Cleared after the rows are collected, since the loop reads the same flags; the next call
    // then reports later changes only.
    list.ClearAllFlags();
    return rows;
}

std::optional<TMessageTbl::Edit> TMessageTbl::EditFor(int32_t col, int32_t row)
{
    const TMessageData* entry = EntryOfRow(row);
    if (entry == nullptr || (col != 1 && col != 2))
        return std::nullopt;
    if (col == 1)
        return Edit{"Input", "Please input the label:", entry->Label};
    return Edit{"Input", "Please input the data(digital only):", entry->Data};
}

void TMessageTbl::ApplyEdit(int32_t col, int32_t row, const std::string& text)
{
    const TMessageData* entry = EntryOfRow(row);
    if (entry == nullptr || (col != 1 && col != 2))
        return;
    // The store writes both texts at once, so the one not edited is passed along unchanged.
    const std::string label = col == 1 ? text : std::string(entry->Label);
    const std::string data = col == 2 ? text : std::string(entry->Data);
    ShowMessageDataByNo(&List(), entry->No, label, data);
}

void TMessageTbl::PressButton(int32_t row)
{
    const TMessageData* entry = EntryOfRow(row);
    // The handler gets the stored label, not the caption: an unlabelled entry 3 shows "Func3" but
    // passes an empty text.
    if (entry != nullptr && OnButton)
        OnButton(entry->Label);
}
