// The Position Book window: the current account's positions grouped by
// underlying (summary, left) and the positions of the chosen underlying
// (detail, right), with the P/L table and chart of an underlying on the
// summary's menu. It fills only for users with the position book right.
#pragma once

#include "accounts/Posbook.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"

#include <string>

class QAction;
class QMenu;
class QSplitter;
class TRegIniFile;
namespace qm::gui {
class CaptionButtons;
}

class TfrmPosBookBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPosBookBox(QWidget* owner = nullptr);
    ~TfrmPosBookBox() override;
    static void Register();

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void AccountLoaded();
    void PriceReadyUpdate();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    void Refresh();
    // The summary's chosen row (a double click or Enter).
    void OnUnderlyingChosen();

    TBookSummaryTbl& Summary() { return summary_; }
    TBookDetailTbl& Detail() { return detail_; }

    qm::gui::Grid* tblBookSummary = nullptr;
    qm::gui::Grid* tblBookDetail = nullptr;
    QSplitter* splBook = nullptr;
    // "?": the window's help page.
    qm::gui::CaptionButtons* captionButtons = nullptr;
    QMenu* popSummary = nullptr;
    QAction* mnuBookPLTable = nullptr;
    QAction* mnuBookPLChart = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetCaption();
    void ApplyColors(qm::gui::Grid* grid);
    void ShowGrids();

    TBookSummaryTbl summary_;
    TBookDetailTbl detail_;
    bool shown_ = false;
};
