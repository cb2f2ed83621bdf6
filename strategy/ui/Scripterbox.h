// The strategy script window: the editor with its source explorer and
// debugger, the error and log list, the window's value table, and the
// buttons that load, save, compile, run, debug, start and stop the script.
// A stand-alone window (strategy number -1) runs its script's Init, Main on
// its own timer and Uninit; a strategy's window runs the whole script
// whenever the strategy's run condition holds and closes only when the
// strategy manager allows it (its close button minimises it).
#pragma once

#include "platform/gui/Captionbtns.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "strategy/Scriptrunner.h"
#include "strategy/Vqmessagetbl.h"
#include "strategy/ui/Scriptlink.h"
#include "strategy/ui/Vqmessagegrid.h"

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class TRegIniFile;

namespace qm::web {
class TCppWebBrowser;
} // namespace qm::web

namespace qm::basicui {
class ScriptDebugger;
class ScriptEditor;
class SourceExplorer;
} // namespace qm::basicui

class TfrmScripter : public qm::gui::Form, private TScriptRunnerView, private TProgramScriptLink {
    Q_OBJECT

  public:
    explicit TfrmScripter(QWidget* owner = nullptr, int32_t strategyNo = -1);
    ~TfrmScripter() override;
    // The stand-alone window: a new one per call for a user with the
    // strategies' right, its name asked first.
    static void Register();

    // The new stand-alone script's name question, then the template; an
    // empty name closes the window. Skipped when the desktop restores it.
    void AskNameAndStart();
    void SetUp();
    void SetCaption(const std::string& name);
    void UpdateLanguage();

    void btnOpenFileClick();
    void btnSaveFileClick();
    void btnCompileClick();
    void btnRunClick();
    void btnDebugClick();
    void btnStartClick();
    void btnStopClick();
    void btnSettingClick();
    // Shows the script help pane (when the broker gave a help address) or
    // hides it.
    void btnHelpButtonClick(bool down);
    // A help page's title; `pageUrl` is the address the pane shows.
    void webHelpTitleChange(const std::string& title, const std::string& pageUrl);

    bool Compile();
    void ExecuteScript();
    void RunSubroutine(const std::string& name);
    void StartScript();
    void StopScript();
    void StartStrategy();
    void StopStrategy();
    void Tick();
    void WriteLog(const std::string& text);

    void SaveSingleModeSettings(TRegIniFile& ini, const std::string& section);
    void LoadSingleModeSettings(TRegIniFile& ini, const std::string& section);
    void SaveSettings(TRegIniFile& ini, const std::string& section);
    void LoadSettings(TRegIniFile& ini, const std::string& section, const std::string& prodCode);
    void SaveSource(TRegIniFile& ini, const std::string& section);
    void LoadSource(TRegIniFile& ini, const std::string& section);

    TScriptRunner& Runner() { return runner_; }
    bool StandAlone() const { return runner_.StandAlone(); }
    bool Running() const { return runner_.Running(); }

    const int32_t StrategyNo;
    std::string ProdCode;
    std::string ScriptName;
    bool CloseAllowed = false;

    QPushButton* btnOpenFile;
    QPushButton* btnSaveFile;
    QPushButton* btnRun;
    QPushButton* btnCompile;
    QPushButton* btnDebug;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QPushButton* btnSetting;
    QLabel* lblSetTimer;
    QLineEdit* txtRunTimer;
    QLabel* lblMSecond;
    qm::basicui::ScriptEditor* mmoSource;
    qm::basicui::SourceExplorer* SourceExplorer;
    qm::basicui::ScriptDebugger* ScripterDebugger;
    QListWidget* lbxError;
    qm::gui::Grid* tblMsgBox;
    QPushButton* btnHelp;
    // The title-bar button of a strategy's script window, in the strategy's
    // colour; its click brings the strategy's chart to the front.
    qm::gui::CaptionButtons* captionButtons;
    int acbtnStrategy = -1;
    void ShowStrategyButton(int32_t colorSlot);
    QWidget* pnlWeb = nullptr;
    qm::web::TCppWebBrowser* webHelp = nullptr;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    // TScriptRunnerView
    std::string SourceText() override;
    void ClearLog() override;
    void InsertLogLine(const std::string& line) override;
    void ShowErrorPlace(int row, int col) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void UpdateButtons(bool running) override;
    // TScriptWindowLink
    void StopRunning() override;
    TMessageList* OwnValues() override { return &table_.List(); }

    TMessageTbl table_{TMessageTbl::kScriptWindow};
    TMessageGrid grid_;
    TScriptRunner runner_;
    QSplitter* body_ = nullptr;
    std::string helpAddress_; // the help page shown, without its query
    bool askName_ = false;
    bool closeAfterDebug_ = false;
};

// The stand-alone script's first text.
inline constexpr const char* kScriptTemplate =
    "Sub Init\r\n\r\nEnd Sub\r\n\r\nSub Main\r\n\r\nEnd Sub\r\n\r\nSub Uninit\r\n\r\nEnd Sub";
