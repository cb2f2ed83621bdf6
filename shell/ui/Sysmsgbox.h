// The general message window: the servers' general messages of one kind, or
// of all kinds, one line each. A server-message window can also sound an
// alarm and pop each new message up. Every line it adds from the poll step
// is appended to the message log file.
#pragma once

#include "core/Langtext.h"
#include "platform/gui/Form.h"

#include <cstdint>
#include <string>
#include <string_view>

class QListWidget;
class QMenu;
class QAction;
class TRegIniFile;
struct TGenMsgData;
namespace qm::gui {
class CaptionButtons;
}

class TfrmSysMsgBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmSysMsgBox(QWidget* owner = nullptr);
    static void Register();

    // The list's colours: the desktop's message colours.
    void ApplyColors();
    void ClearList();
    void SetKind(int16_t kind);
    int16_t Kind() const { return kind_; }
    void LoadMessages();
    void PollDataChg();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, std::string_view section);
    void LoadDesktop(TRegIniFile& file, std::string_view section);

    // The caption buttons' and menu items' actions.
    void SetSoundAlert(bool on);
    void SetPopupAlert(bool on);
    void lbSysMsgDblClick();

    QListWidget* lbSysMsg;
    qm::gui::CaptionButtons* captionButtons;
    QMenu* PopupMenu1;
    QAction* mnuSound;
    QAction* mnuMsg;
    bool showMsgSound = true;
    bool showMsgPopup = true;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }

  private:
    void AddLine(const TGenMsgData& message, bool noAlert);
    void AddNotice(TextId textId);
    void ApplyAlertState();
    void ShowAlertButtons();

    int16_t kind_ = -1;
    int btnHelp_ = 0;
    int btnMsgPopup_ = 0;
    int btnMsgSound_ = 0;
};

// Opens a new general message window of a kind.
void OpenSysMsgBoxKind(int16_t kind);
