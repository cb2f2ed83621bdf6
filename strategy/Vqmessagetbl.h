// The grid model of a value table, apart from the grid: in form 1 (the
// "Strategy Message" window) the columns No., Label and Data; in form 2 (a
// strategy script window) also a button per entry that runs the script
// subroutine named by the entry's label. The window copies the texts into
// its grid and hands its double clicks and button presses here.
//
// The table owns its value list: the values live as long as the table.
#pragma once

#include "strategy/Vqmessagedata.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TMessageTbl {
  public:
    enum Form : int32_t { kMessageWindow = 1, kScriptWindow = 2 };
    static constexpr int32_t kRows = kMessageEntries + 1; // the header and the entries
    static constexpr int32_t kDefaultColWidth = 60;
    static constexpr int32_t kButtonWidth = 60;
    static constexpr int32_t kButtonHeight = 20;

    explicit TMessageTbl(Form form);

    Form GetForm() const { return form_; }
    TMessageList& List() { return ctrl_.List(); }

    int32_t ColCount() const;
    int32_t ColWidth(int32_t col) const;
    // The header texts, the entry numbers, labels and data (row n: entry n).
    std::string Cell(int32_t col, int32_t row);
    // Form 2: the caption of the entry's button: its label, or "Func<n>".
    std::string ButtonCaption(int32_t row);

    // The rows (1..20) of the entries marked updated since the last poll,
    // once each, when the list reports a change; clears the list's flags.
    std::vector<int32_t> Poll();

    // A double click on (col, row): the input box's prompt and text for the
    // label (column 1) and the data (column 2) of an entry; none elsewhere.
    struct Edit {
        std::string caption;
        std::string prompt;
        std::string text;
    };
    std::optional<Edit> EditFor(int32_t col, int32_t row);
    // The text confirmed in the input box, stored as ShowDataByNo stores it
    // (the data is not checked for digits).
    void ApplyEdit(int32_t col, int32_t row, const std::string& text);

    // Form 2: a button pressed; the owner runs the subroutine of that name.
    void PressButton(int32_t row);
    std::function<void(const std::string& label)> OnButton;

  private:
    TMessageData* EntryOfRow(int32_t row);

    TMessageCtrl ctrl_;
    Form form_;
};
