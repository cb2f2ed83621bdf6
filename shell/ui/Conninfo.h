// "Connection Status": one grid row per server link (name, status, host
// index, host) refreshed every 100 ms, with title-bar buttons to reconnect
// closed links, to move the price-side links to the next price server, to
// open help and to show the panel that moves them to another price server
// group. A double click (or Enter) on a row opens "Connection Information",
// the modal box with that link's details, TLS cipher and certificate.
//
// TfrmConStatus1 is the same window as a plain top-level window, which the
// single-window user's status button opens.
#pragma once

#include "platform/gui/Form.h"
#include "shell/Conninfo.h"

#include <functional>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Timer;
} // namespace qm::gui

class TfrmConInfo : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmConInfo(QWidget* owner = nullptr);

    // Shows the link's details modally; nothing without a link.
    void ShowLink(const QString& name, KvtSockCli* link);

    QPlainTextEdit* mmoText;

  protected:
    void FormShow() override;

  private:
    QString name_;
    KvtSockCli* link_ = nullptr;
};

class TfrmConStatus : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmConStatus(QWidget* owner = nullptr);
    // Registers both window classes with the window factory.
    static void Register();
    // What the window opens beside itself; an unset opener hides its button.
    static std::function<void(const char* page)>& WebHelpOpener();

    void UpdateLanguage();
    // Refills the server-group list and selects the current group.
    void Refresh();
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);
    // One status poll (the timer's step).
    void tmrPollTimer();
    // The information box of a grid row (row 0 is the first link).
    void ShowLinkInfo(int row);
    void btnConfirmClick();

    qm::gui::CaptionButtons* captionButtons;
    QTableWidget* tblConStatus;
    QWidget* pnlTop;
    QLabel* lblChangeServer;
    QComboBox* cboChangeServer;
    QPushButton* btnConfirm;
    qm::gui::Timer* tmrPoll;

    // Caption button indexes.
    enum : int { kBtnHelp, kBtnConnect, kBtnSwitch, kBtnShowChangeServer };

  protected:
    TfrmConStatus(const qm::gui::FormOptions& options, QWidget* owner);
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;

  private:
    void CaptionButtonClick(int index, bool down);
    void FillServerGroups();
    void SelectCurrentGroup();
    void ShowServerPanel();
    void FitGrid();
    void PlaceWindow();

    std::vector<TConLinkRow> rows_;
    bool closed_ = false;
};

// The top-level form of the same window.
class TfrmConStatus1 : public TfrmConStatus {
    Q_OBJECT

  public:
    explicit TfrmConStatus1(QWidget* owner = nullptr);
};

// The shared information box, created on first use.
TfrmConInfo* ConInfoBox();
