// The Positions window: the position table of the current account filling a
// small window, live from the account updates and the price feed, with the
// column editor on the title row's menu. Its close commands run from the
// owner's timer step (a close waiting for cancellations).
#pragma once

#include "accounts/Postbl.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <string>

class QAction;
class QMenu;
class TRegIniFile;
namespace qm::gui {
class CaptionButtons;
}

class TfrmPos : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPos(QWidget* owner = nullptr);
    ~TfrmPos() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void AccountLoaded();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    TPosTbl& Table() { return table_; }
    // Copies the model into the grid: every cell, or the rows it rewrote.
    void ShowTable(bool all);

    qm::gui::Grid* tblPos = nullptr;
    // "?": the window's help page.
    qm::gui::CaptionButtons* captionButtons = nullptr;
    QMenu* popEditColumn = nullptr;
    QAction* mnuEditColumn = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetTexts();
    void SetCaption();
    void ApplyColors();
    void ApplyAccessColor();
    void EditColumns();
    void ClickCell(int col, int row);
    void RightClickCell(int col, int row);
    void ShowRowColors();

    TPosTbl table_;
    bool shown_ = false;
    bool productListSeen_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};
