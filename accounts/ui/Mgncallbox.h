// The margin-call and loan-call windows: one stay-on-top window per list of
// the margin watch (margin calls, loan calls by market value, loan calls by
// marginable value), each created once and hidden when closed, with a
// settings panel for the six colour levels of its rows.
#pragma once

#include "accounts/Mgncalltbl.h"
#include "base/seam/Installation.h"
#include "platform/gui/Form.h"

#include <array>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class TRegIniFile;

namespace qm::gui {
class Grid;
class PopupMenu;
} // namespace qm::gui

class TfrmMgnCallAccBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmMgnCallAccBox(QWidget* owner = nullptr);
    ~TfrmMgnCallAccBox() override;

    void SetList(int32_t kind, bool follow);
    void LoadSettings();
    void ListChanged(int32_t kind);
    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    // --- Settings panel ---------------------------------------------------------
    void ToggleSettings();
    void Confirm();
    void CancelSettings();
    void ResetToDefaults();
    void UpdateLevelRanges();

    int32_t Kind() const { return table_.Kind(); }
    TMgnCallAccTbl& Table() { return table_; }
    const std::array<int32_t, 6>& Levels() const { return levels_; }
    bool NoColour() const { return noColour_; }
    // The settings section of the window's kind.
    std::string SettingsSection() const;

    qm::gui::Grid* tblMgnCallAcc = nullptr;
    QWidget* pnlSettings = nullptr;
    std::array<QSpinBox*, 6> txtLevel{};
    std::array<QComboBox*, 6> cbxColour{};
    std::array<QLabel*, 6> lblRange{};
    QCheckBox* chkNoColor = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDefault = nullptr;
    qm::gui::PopupMenu* popSettings = nullptr;
    QAction* mnuSettings = nullptr;
    QAction* mnuCopyAllMgnCall = nullptr;
    QMenu* popEditColumn = nullptr;
    QAction* mnuEditColumn = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void UpdateCaption();
    void ReadSettings();
    void SaveSettings();
    void ApplyColours();
    void FillPanel(const std::array<int32_t, 6>& levels, const std::array<TColor, 6>& colours, bool noColour);
    void FillPanelDefaults();
    void ShowTable(bool all);
    void EditColumns();
    void SwitchToRow(int row);
    std::array<int32_t, 6> DefaultLevels() const;

    TMgnCallAccTbl table_;
    std::array<int32_t, 6> levels_{};
    std::array<TColor, 6> colours_{};
    bool noColour_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

// Opens (or refreshes) the window of list slot 0, 2 or 3, creating it once.
TfrmMgnCallAccBox* ShowMgnCallWindow(int list);
// The window of a list slot while it exists.
TfrmMgnCallAccBox* MgnCallWindow(int list);
// Adds the three lists' shared windows, their poll, the desktop's openers
// and the windows' answers for as long as `program` stands.
void InstallMgnCallWindows(qm::Installation& program);
// The margin watch opens and refreshes the windows.
void InstallMgnCallListWindows(qm::Installation& program);
