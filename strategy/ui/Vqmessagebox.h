// The "Strategy Message" window: the value table that every script may
// write to, reached through the window manager's script-value forwards. Its
// values live as long as the window and start empty at every opening.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "strategy/Vqmessagetbl.h"
#include "strategy/ui/Vqmessagegrid.h"

#include <string>

class TRegIniFile;

class TfrmMsgBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmMsgBox(QWidget* owner = nullptr);
    ~TfrmMsgBox() override;
    // Opened by a logged-in user with the strategies' right, one at a time.
    static void Register();

    void InitView();
    void Poll();
    void ApplyColors();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);
    TMessageTbl& Table() { return table_; }

    qm::gui::Grid* tblMsgBox = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    TMessageTbl table_{TMessageTbl::kMessageWindow};
    TMessageGrid grid_;
};
