// "Margin Check": the dealer's and AE's view of the margin watch. The
// account margin grid with a switcher that makes any account current, the AE
// margin grid whose choice loads that AE's accounts, the list of margin
// alerts (the last 1,000 lines), the two margin-call shapes, the buttons of
// the two cut reports, account reload and the grid's export. Every opening
// makes a new window; all of them show the one account list of the watch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dealer/Accmgntbl.h"
#include "dealer/Aemgntbl.h"
#include "dealer/Mgngridsizing.h"
#include "dealer/ui/Aegrid.h"
#include "platform/gui/Form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

class TfrmAccMgn : public qm::gui::Form {
    Q_OBJECT

  public:
    // The caption buttons, left to right.
    enum : int { kBtnHelp = 0, kBtnMgnAlert = 1, kBtnAEChange = 2 };
    static constexpr int kMaxAlertLines = 1000;

    explicit TfrmAccMgn(QWidget* owner = nullptr);
    ~TfrmAccMgn() override;

    // The window class, its opener and its entry points.
    static void Register();

    // --- Entry points ------------------------------------------------------------
    void OpenAccMgn();
    void PollDataChg();
    void UserLoggedIn();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void ShowCurrentAccount();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    void ReloadAccountList();
    void MarginLinkState(bool up);
    void ShowAccMgnAccount(const std::string& account);
    // Stores and loads an AE that differs from the window's own.
    void SelectAccMgnAccount(const std::string& aeCode);
    void AddAlertLine(int64_t time, const std::string& text);
    void CaptionCutReports();

    // --- Actions -----------------------------------------------------------------
    void AccessAccount();
    void ReleaseAccount();
    // The account between the brackets of an alert line, when it is one.
    void AlertLineChosen(int row);
    void ReloadSelectedAccount();
    void SaveUserData();
    void OpenCutReport(int entry);
    void SnapshotAE();
    void ShowAlertPart(bool down);
    void ShowAEPart(bool visible);

    const TAccMgnTbl& AccountTable() const { return accounts_; }
    const TAEMgnTbl& AETable() const { return aes_; }
    const std::string& AECode() const { return aeCode_; }
    bool AccMarginCall() const { return accMarginCall_; }
    bool AEMarginCall() const { return aeMarginCall_; }

    QWidget* pnlAccMargin = nullptr;
    qm::gui::Grid* tblAccMgn = nullptr;
    QWidget* pnlTop = nullptr;
    QFrame* shpAccMarginCall = nullptr;
    QLabel* lblToAccNo = nullptr;
    QComboBox* cboNewAccNo = nullptr;
    QPushButton* btnAccessAcc = nullptr;
    QPushButton* btnReleaseAcc = nullptr;
    QCheckBox* chkLockAccCol = nullptr;
    QCheckBox* chkShowMgnAccName = nullptr;
    QSplitter* splMgn = nullptr;
    QWidget* pnlAEMargin = nullptr;
    qm::gui::Grid* tblAEMgn = nullptr;
    QWidget* pnlTop2 = nullptr;
    QFrame* shpAEMarginCall = nullptr;
    QPushButton* btnSnapshotAE = nullptr;
    QSplitter* splMgnAlert = nullptr;
    QWidget* pnlMgnAlert = nullptr;
    QListWidget* lbMgnAlert = nullptr;
    QWidget* pnlTop3 = nullptr;
    QPushButton* btnMarginCutReport1 = nullptr;
    QPushButton* btnMarginCutReport2 = nullptr;
    QMenu* popAccMgn = nullptr;
    QAction* mnuReloadAcc = nullptr;
    QAction* mnuSaveUserData = nullptr;
    QMenu* popEditColumn = nullptr;
    QAction* mnuAEEditColumn = nullptr;
    qm::gui::CaptionButtons* captionButtons = nullptr;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    // A double click in the account box opens the account's preferences; a
    // mouse over the grids counts as the user's action for the idle tracker.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetTexts();
    void SetupAccountGrid();
    void SetupAEGrid();
    void ShowAccounts(bool all);
    void ShowAEs(bool all);
    void ApplyRights();
    void UpdateShapes();
    void EditColumns(int tag);
    void SelectAERow(int row);
    void SortAccounts(int col);
    void SortAEs(int col);
    void SetShape(QFrame* shape, bool red);
    void ReadAccountList();

    TAccMgnTbl accounts_;
    TAEMgnTbl aes_;
    TAEGrid accountLook_;
    TAEGrid aeLook_;
    TMgnGridSizing accountSizing_{true};
    TMgnGridSizing aeSizing_{false};
    std::string aeCode_;
    bool accMarginCall_ = false;
    bool aeMarginCall_ = false;
    bool shapesPainted_ = false;
    bool accountListLoaded_ = false;
    int editColumnTag_ = 0;
    int accountSortCol_ = -1;
    bool accountSortAscending_ = true;
    int aeSortCol_ = -1;
    bool aeSortAscending_ = true;
};

// The Margin Check window opened last, while it is open.
TfrmAccMgn* frmAccMgn();
// A margin alert's line for every open Margin Check window.
void ShowMarginAlert(int64_t time, const char* text);
// Every open Margin Check window whose AE differs loads this one.
void SelectAccMgnAE(const std::string& aeCode);
