// "Financial Inspector": the account value alerts. One stay-on-top window,
// made at the first opening and hidden when closed, in which the user adds,
// changes and deletes alerts and sees each watched account's NAV against its
// alert value: red at or below it, green above.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Installation.h"
#include "dealer/Fialert.h"
#include "platform/gui/Form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TRegIniFile;

namespace qm::gui {
class Grid;
}

// The rows of the alert table: one per node in list order, or one blank row.
class TFinanInspectorTbl {
  public:
    enum : int32_t { kColAcc, kColNav, kColAlertValue, kColNo, kColumnCount };
    static std::string Title(int32_t col);
    int32_t DataRowCount() const;
    bool HasRows() const;
    std::string Cell(int32_t col, int32_t row) const;
    // The node number of a data row, -1 for none.
    int32_t NumberOfRow(int32_t row) const;
    // Red at or below the value, green above, none before a NAV came.
    enum class Shade { None, Red, Green };
    Shade ShadeOfRow(int32_t row) const;
};

class TfrmFinanInspectorBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmFinanInspectorBox(QWidget* owner = nullptr);
    ~TfrmFinanInspectorBox() override;

    static void Register();

    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    void ShowCurrentAccount();
    void ReloadAccountList();

    // Add mode (tag 0) adds the node and asks for its account at once;
    // change mode changes the value of the node whose number is the tag.
    void AddOrChange();
    void ChangeRow(int row);
    void DeleteRow(int row);
    int32_t ChangingNumber() const { return changingNumber_; }
    const TFinanInspectorTbl& Table() const { return table_; }

    QLabel* LabelAcc = nullptr;
    QComboBox* cboAccNo = nullptr;
    QPushButton* btnAccInfo = nullptr;
    QLabel* LabelAlertVlue = nullptr;
    QLineEdit* txtAlertValue = nullptr;
    QPushButton* btnAdd = nullptr;
    QCheckBox* chkSound = nullptr;
    QCheckBox* chkMsg = nullptr;
    qm::gui::Grid* tblFIAlert = nullptr;
    QMenu* pumFIAlert = nullptr;
    QAction* mnuDel = nullptr;
    QAction* mnuChange = nullptr;
    QAction* mnuDelAll = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetTexts();
    void SetupGrid();
    void Refresh();
    void ApplyAccountText(bool moveOn);
    double AlertValue() const;

    TFinanInspectorTbl table_;
    int32_t changingNumber_ = 0;
};

// Opens the one window (made at the first call) and brings it forward.
void ShowFinanInspector();
// Its place among the shared windows and its data-change poll.
void InstallFinanInspectorWindow(qm::Installation& program);
