// The Price Alert window: the active alerts in the upper grid, the
// triggered ones in the lower, with the menus that add, change, run, stop
// and delete them. The window owns the alerts' life: it loads them (all
// stopped) when it is created and saves and drops them when it closes, which
// it refuses while any alert runs. At most one exists.
#pragma once

#include "platform/gui/Form.h"
#include "prices/Pricealerttbl.h"

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
class PopupMenu;
} // namespace qm::gui

// One grid of the window over its rows (prices/Pricealerttbl.h).
class TPriceAlertTbl {
  public:
    TPriceAlertTbl(qm::gui::Grid* grid, TAlertTableMode mode);

    void SetupGrid();
    void ApplyColors();
    void UpdateLanguage();
    void AutoSize();
    // Every row afresh.
    void RefreshAll();
    // The data-change poll: the rows of products that moved, or every row
    // when alerts came or went.
    void RefreshChanged();
    // The alert a grid row shows (-1: the header, the empty row or none).
    int32_t NumberOfRow(int row) const;
    int32_t SelectedNumber() const;
    TPriceAlertTable& Rows() { return rows_; }

  private:
    void FillRow(int32_t index);
    void ShowRowCount(int32_t count);

    qm::gui::Grid* grid_;
    TPriceAlertTable rows_;
    std::vector<std::string> captions_;
    std::vector<std::vector<std::string>> cells_;
};

class TfrmPriceAlert : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPriceAlert(QWidget* owner = nullptr);
    ~TfrmPriceAlert() override;
    static void Register();

    void UpdateLanguage();
    void ApplyColors();
    void PollDataChg();
    // Both grids afresh (after a pass of the alert poll that changed the lists).
    void ReloadGrids();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // The menus' actions.
    void mnuAddClick();
    void mnuChangeClick();
    void mnuDeleteClick();
    void SetSelectedRunning(uint8_t running);
    void SetAllRunning(uint8_t running);
    void mnuDeleteAlertedClick();
    void mnuDeleteAllClick();
    // Stops the alert of the row, then lets the user change it.
    void ChangeRow(int row);

    TPriceAlertTbl& Active() { return active_; }
    TPriceAlertTbl& Triggered() { return triggered_; }

    qm::gui::Grid* tblPriceAlert = nullptr;
    qm::gui::Grid* tblPriceAlerted = nullptr;
    qm::gui::CaptionButtons* btnHelp = nullptr;
    qm::gui::PopupMenu* PriceAlertMenu = nullptr;
    qm::gui::PopupMenu* pumPriceAlerted = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuChange = nullptr;
    QAction* mnuRun = nullptr;
    QAction* mnuStop = nullptr;
    QAction* mnuRunAll = nullptr;
    QAction* mnuStopAll = nullptr;
    QAction* mnuDeleteAlerted = nullptr;
    QAction* mnuDeleteAll = nullptr;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildMenus();
    void RefreshActive();

    TPriceAlertTbl active_;
    TPriceAlertTbl triggered_;
};

// The open Price Alert window; null while none is open.
TfrmPriceAlert* PriceAlertWindow();
// A price list's "Add Price Alert": the setting dialog on the product, while
// a user is logged in and the Price Alert window is open; else nothing.
void OpenPriceAlertSettingFor(const std::string& code);
