// "Orders": the current account's order list in a window of its own, with
// the order actions on its pop-up menu, the keys of the order grid (Insert
// changes, Delete deletes) and the record count in its status bar.
#pragma once

#include "platform/gui/Form.h"

#include <memory>

class QAction;
class QStatusBar;
class TOrderTbl;

namespace qm::gui {
class Grid;
class PopupMenu;
} // namespace qm::gui

class TfrmOrderList : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOrderList(QWidget* owner = nullptr);
    ~TfrmOrderList() override;

    void AccountLoaded();
    void PollDataChg();
    void UpdateLanguage();
    void DisplaySettingsChanged();

    TOrderTbl& Table() const { return *table_; }
    qm::gui::Grid* grid;
    QStatusBar* statusBar;
    qm::gui::PopupMenu* rowMenu;
    QAction* mnuChange;
    QAction* mnuDelete;
    QAction* mnuActivate;
    QAction* mnuInactivate;
    QAction* mnuDeleteAll;
    QAction* mnuActivateAll;
    QAction* mnuInactivateAll;
    QAction* mnuReport;
    QAction* mnuColumns;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    std::unique_ptr<TOrderTbl> table_;
    bool setUp_ = false;
};
