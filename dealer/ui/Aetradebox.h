// The "Trade Confirmation" window of a dealer or AE: the working orders of
// every account he serves above their done trades, the order actions and the
// account switch on a tool panel, and the one switch of all such windows,
// AutoChangeAcc, that makes every row action first switch the current
// account to the row's. Several may be open; each is freed when closed.
#pragma once

#include <memory>
#include <string>

#include "dealer/ui/Aeordertbl.h"
#include "dealer/ui/Aetradetbl.h"
#include "platform/gui/Form.h"

class QAction;
class QCheckBox;
class QPushButton;
class QSplitter;
class TRegIniFile;

namespace qm::gui {
class Grid;
class PopupMenu;
} // namespace qm::gui

class TfrmAETrade : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAETrade(QWidget* owner = nullptr);
    ~TfrmAETrade() override;

    // The window class, its opener's rule and its entry points.
    static void Register();

    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void PriceReadyUpdate();
    void RefreshProduct(const std::string& code);
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    TAEOrderTbl& OrderTable() { return *orderTbl_; }
    TAETradeTbl& TradeTable() { return *tradeTbl_; }
    // The height of the order grid.
    int SplitPosition() const;
    void SetSplitPosition(int height);
    // Which grid "Change Acc" acts on: the one clicked last.
    bool OrderGridClickedLast() const { return orderClickedLast_; }

    QWidget* pnlTop = nullptr;
    QPushButton* btnDeleteOrder = nullptr;
    QPushButton* btnActivateOrder = nullptr;
    QPushButton* btnInactivateOrder = nullptr;
    QPushButton* btnDeleteAll = nullptr;
    QPushButton* btnActivateAll = nullptr;
    QPushButton* btnInactivateAll = nullptr;
    QCheckBox* chkOwn = nullptr;
    QCheckBox* chkShowAE = nullptr;
    QPushButton* btnChangeAcc = nullptr;
    QCheckBox* chkAutoChgAcc = nullptr;
    QSplitter* splAEOrder = nullptr;
    qm::gui::Grid* tblOrder = nullptr;
    qm::gui::Grid* tblTrade = nullptr;
    qm::gui::PopupMenu* popOrder = nullptr;
    QAction* mnuChangeOrder = nullptr;
    QAction* mnuDeleteOrder = nullptr;
    QAction* mnuChangeAcc = nullptr;
    qm::gui::PopupMenu* popTrade = nullptr;
    QAction* mnuHideConfirmedTrade = nullptr;
    QAction* mnuShowConfirmedTrade = nullptr;
    QAction* mnuGroupTrade = nullptr;
    QAction* mnuTradeChgAcc = nullptr;

    // The panel's and menus' handlers.
    void OwnClicked();
    void ShowAEClicked();
    void ChangeAccClicked();
    void AutoChangeAccClicked();
    void HideConfirmedClicked(bool hide);
    void GroupTradeClicked();

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    TAEOrderButtons OrderButtons()
    {
        return {&btnDeleteOrder, &btnActivateOrder, &btnInactivateOrder,
                &btnDeleteAll,   &btnActivateAll,   &btnInactivateAll};
    }
    void SetCaptions();
    void UpdateControlStates();
    // Remembers the grid clicked last, then runs what the grid's table set.
    void WatchClicks(qm::gui::Grid* grid, bool orderGrid);

    std::unique_ptr<TAEOrderTbl> orderTbl_;
    std::unique_ptr<TAETradeTbl> tradeTbl_;
    bool orderClickedLast_ = true;
};
