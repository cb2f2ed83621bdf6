/*
 * Builds the script editor window and connects its buttons, desktop events and stored settings to
 * one TScriptRunner, runner_, which does the compiling and running. The window is also the
 * runner's view: the runner reads the source from the editor and reports log lines, error places
 * and button states through the private overrides. StrategyNo decides the mode, so start, stop,
 * layout and closing each branch on StandAlone(). Polls reach the script through Tick. SetUp has
 * to run before stored settings are loaded, and closing waits until neither the debugger nor the
 * script engine is still active.
 */
#include "strategy/ui/Scripterbox.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "platform/basic/Scriptdebugger.h"
#include "platform/basic/Scripteditor.h"
#include "platform/basic/Sourceexplorer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/web/Webbrowser.h"
#include "services/Weblinks.h"
#include "services/Websession.h"
#include "session/Webquery.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Scripterhelp.h"
#include "strategy/Strategychart.h"
#include "strategy/Strategymanagertbl.h"
#include "strategy/ui/Addstrategybox.h"
#include "strategy/ui/Riskmanagerbox.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// Serves as the grid's first splitter size, as its minimum width, and as the lower bound for a
// stored TableWidth.
constexpr int kValueGridWidth = 280;
// Added to the window's width when the help pane opens and taken off when it closes, so both
// directions must use the same value.
constexpr int kHelpPaneWidth = 250;

QString ScripterText(TextId id)
{
    return QString::fromUtf8(GetLangText(id));
}

} // namespace

// Each opening makes a new window, and setUp only queues the name question. The event answers are
// registered once for the class and receive the window concerned as their argument.
void TfrmScripter::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmScripter>(
        {.required = {Right::Strategies}, .instances = Instances::New, .setUp = [](qm::gui::Form& form) {
             static_cast<TfrmScripter&>(form).AskNameAndStart();
         }});
    // Before the strategy engine's own poll, which follows the window walk.
    Answer<PollDataChgEvent, TfrmScripter>([](TfrmScripter& w, PollDataChgEvent&) { w.Tick(); });
    Answer<LanguageEvent, TfrmScripter>([](TfrmScripter& w, LanguageEvent&) { w.UpdateLanguage(); });
    // The || keeps a skip already set by another answer. A strategy's window always sets it, so
    // only stand-alone windows can be saved with the desktop.
    Answer<DesktopSaveQueryEvent, TfrmScripter>(
        [](TfrmScripter& w, DesktopSaveQueryEvent& e) { e.skip = e.skip || !w.StandAlone(); });
    Answer<SaveDesktopEvent, TfrmScripter>(
        [](TfrmScripter& w, SaveDesktopEvent& e) { w.SaveSingleModeSettings(*e.file, e.section); });
    Answer<LoadDesktopEvent, TfrmScripter>([](TfrmScripter& w, LoadDesktopEvent& e) {
        // Cancels the name question that AskNameAndStart has queued; its timer then finds the flag
        // false and does nothing.
        w.askName_ = false;
        // SetUp lays out the window for its mode first; the load then replaces the table width,
        // source, timer and name with the stored ones.
        w.SetUp();
        w.LoadSingleModeSettings(*e.file, e.section);
    });
}

// Members are initialised in the order the class declares them, not in the order of this list.
// mmoSource must stay declared before SourceExplorer and ScripterDebugger, which take a reference
// to it, and tblMsgBox and table_ before grid_.
TfrmScripter::TfrmScripter(QWidget* owner, int32_t strategyNo)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner), StrategyNo(strategyNo),
      btnOpenFile(new QPushButton(this)), btnSaveFile(new QPushButton(this)), btnRun(new QPushButton(this)),
      btnCompile(new QPushButton(QStringLiteral("Compile"), this)), btnDebug(new QPushButton(this)),
      btnStart(new QPushButton(this)), btnStop(new QPushButton(this)),
      btnSetting(new QPushButton(ScripterText(txt::Settings), this)), lblSetTimer(new QLabel(this)),
      txtRunTimer(new QLineEdit(QStringLiteral("500"), this)),
      lblMSecond(new QLabel(QStringLiteral("ms"), this)), mmoSource(new qm::basicui::ScriptEditor(this)),
      SourceExplorer(new qm::basicui::SourceExplorer(*mmoSource, this)),
      ScripterDebugger(new qm::basicui::ScriptDebugger(*mmoSource, this)), lbxError(new QListWidget(this)),
      tblMsgBox(new qm::gui::Grid(this)), btnHelp(new QPushButton(ScripterText(txt::HelpButton), this)),
      captionButtons(new qm::gui::CaptionButtons(this)), grid_(tblMsgBox, table_),
      runner_(*this, *this, strategyNo)
{
    setObjectName(QStringLiteral("frmScripter"));
    const std::pair<QWidget*, const char*> names[] = {
        {btnOpenFile, "btnOpenFile"}, {btnSaveFile, "btnSaveFile"}, {btnRun, "btnRun"},
        {btnCompile, "btnCompile"},   {btnDebug, "btnDebug"},       {btnStart, "btnStart"},
        {btnStop, "btnStop"},         {btnSetting, "btnSetting"},   {lblSetTimer, "lblSetTimer"},
        {txtRunTimer, "txtRunTimer"}, {lblMSecond, "lblMSecond"},   {lbxError, "lbxError"},
        {tblMsgBox, "tblMsgBox"},     {btnHelp, "btnHelp"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));
    txtRunTimer->setMaximumWidth(60);

    auto* pnlTop = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnOpenFile, btnSaveFile, btnRun, btnCompile, btnDebug, btnStart,
                                         btnStop, btnSetting, lblSetTimer, txtRunTimer, lblMSecond})
        pnlTop->addWidget(w);
    pnlTop->addStretch();
    btnHelp->setCheckable(true);
    acbtnStrategy = captionButtons->Add(QStringLiteral("S"), QStringLiteral("Strategy"));
    // Hidden until ShowStrategyButton gives it a colour; a stand-alone window, numbered -1, has no
    // chart to show, hence the check in the click handler.
    captionButtons->SetVisible(acbtnStrategy, false);
    captionButtons->OnClick = [this](int, bool) {
        if (StrategyNo >= 0)
            StrategyChartWindows->Show(StrategyNo);
    };
    pnlTop->addWidget(captionButtons);
    pnlTop->addWidget(btnHelp);

    auto* editing = new QSplitter(Qt::Vertical, this);
    editing->addWidget(mmoSource);
    editing->addWidget(ScripterDebugger);
    editing->addWidget(lbxError);
    // Only the editor gets a stretch factor here, so extra height goes to it and not to the
    // debugger or the error list.
    editing->setStretchFactor(0, 4);
    editing->setSizes({300, 110, 90});
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(SourceExplorer);
    body->addWidget(editing);
    body->addWidget(tblMsgBox);
    body->setStretchFactor(1, 1);
    body->setSizes({140, 600, kValueGridWidth});
    // Kept because the help pane is added to this splitter later, on its first use.
    body_ = body;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(pnlTop);
    layout->addWidget(body);

    connect(btnOpenFile, &QPushButton::clicked, this, [this] { btnOpenFileClick(); });
    connect(btnSaveFile, &QPushButton::clicked, this, [this] { btnSaveFileClick(); });
    connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
    connect(btnCompile, &QPushButton::clicked, this, [this] { btnCompileClick(); });
    connect(btnDebug, &QPushButton::clicked, this, [this] { btnDebugClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnSetting, &QPushButton::clicked, this, [this] { btnSettingClick(); });
    connect(btnHelp, &QPushButton::toggled, this, [this](bool down) { btnHelpButtonClick(down); });
    // A button in the value table runs the script's subroutine that has the button's label as its
    // name.
    table_.OnButton = [this](const std::string& label) { RunSubroutine(label); };
    resize(900, 520);
    UpdateLanguage();
    UpdateButtons(false);
}

TfrmScripter::~TfrmScripter() = default;

void TfrmScripter::AskNameAndStart()
{
    // The desktop restore follows the opener at once with the window's
    // settings; only a window opened by the user asks its name.
    askName_ = true;
    // A zero timer fires only once control is back in the event loop, which gives a desktop
    // restore the chance to clear askName_ first. With this as the context object, the call is
    // dropped if the window is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        if (!askName_)
            return;
        askName_ = false;
        TfrmAddStrategy dialog(this);
        const QString name = dialog.AskName();
        if (name.isEmpty()) {
            Close();
            return;
        }
        ScriptName = name.toStdString();
        UpdateLanguage();
        // The text goes in before SetUp, whose last step refreshes the source explorer.
        mmoSource->SetText(kScriptTemplate);
        SetUp();
    });
}

void TfrmScripter::ShowStrategyButton(int32_t colorSlot)
{
    captionButtons->SetColor(acbtnStrategy, QColor::fromRgb(TStrategyTbl::SlotColor(colorSlot)));
    captionButtons->SetVisible(acbtnStrategy, true);
}

// A stand-alone window shows the timer field because it sets its own interval; a strategy's window
// shows the Settings button instead, as its run condition comes from the risk dialog.
void TfrmScripter::SetUp()
{
    const bool standAlone = StandAlone();
    lblSetTimer->setVisible(standAlone);
    txtRunTimer->setVisible(standAlone);
    lblMSecond->setVisible(standAlone);
    btnSetting->setVisible(!standAlone);
    grid_.SetupGrid();
    grid_.UpdateLanguage();
    tblMsgBox->setMinimumWidth(kValueGridWidth);
    SetCaption(ScriptName);
    SourceExplorer->Refresh();
}

void TfrmScripter::SetCaption(const std::string& name)
{
    const QString editor = ScripterText(txt::StrategyEditor);
    if (name.empty()) {
        Form::SetCaption(editor);
        return;
    }
    // Each part is cut to 100 bytes, so the longest caption is 100 + 2 + 100 + 1 = 203 bytes plus
    // the terminator, which fits in 220.
    char caption[220];
    std::snprintf(caption, sizeof caption, "%.100s-[%.100s]", editor.toUtf8().constData(), name.c_str());
    Form::SetCaption(QString::fromUtf8(caption));
}

// Also called after ScriptName changes, since its last step rebuilds the caption from that name.
void TfrmScripter::UpdateLanguage()
{
    btnRun->setText(ScripterText(txt::PoRun));
    btnStart->setText(ScripterText(txt::StrategyRun));
    btnStop->setText(ScripterText(txt::StrategyStop));
    btnOpenFile->setText(ScripterText(txt::LoadSgy));
    btnSaveFile->setText(ScripterText(txt::SaveSgy));
    lblSetTimer->setText(ScripterText(txt::ScriptRunInterval));
    btnDebug->setText(ScripterText(txt::ScriptDebug));
    btnHelp->setText(ScripterText(txt::HelpButton));
    ScripterDebugger->UpdateLanguage();
    grid_.UpdateLanguage();
    SetCaption(ScriptName);
}

// --- Buttons -----------------------------------------------------------------

void TfrmScripter::btnOpenFileClick()
{
    qm::gui::FileRequest request;
    request.filter = QStringLiteral("txt|*.txt|Visual Basic Files (*.bas)|*.bas");
    if (!qm::gui::FileDialog(request))
        return;
    // A name without a dot gets the default extension: demo becomes demo.txt, while demo.bas stays
    // as it is.
    if (!request.fileName.contains(QLatin1Char('.')))
        request.fileName += QStringLiteral(".txt");
    if (!mmoSource->LoadFromFile(request.fileName)) {
        qm::gui::MessageBox(QStringLiteral("The file cannot be read: %1").arg(request.fileName),
                            QStringLiteral("Error"));
        return;
    }
    SourceExplorer->Refresh();
}

void TfrmScripter::btnSaveFileClick()
{
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("txt|*.txt|Visual Basic Files (*.bas)|*.bas");
    if (!qm::gui::FileDialog(request))
        return;
    if (!request.fileName.contains(QLatin1Char('.')))
        request.fileName += QStringLiteral(".txt");
    if (!mmoSource->SaveToFile(request.fileName))
        qm::gui::MessageBox(QStringLiteral("The file cannot be written: %1").arg(request.fileName),
                            QStringLiteral("Error"));
}

void TfrmScripter::btnCompileClick()
{
    Compile();
}

// Runs the script once and only if it compiles; the repeated runs belong to Start.
void TfrmScripter::btnRunClick()
{
    if (Compile())
        ExecuteScript();
}

void TfrmScripter::btnDebugClick()
{
    if (!Compile())
        return;
    // Locks the editor and the run buttons for the whole session. Stop stays enabled, and it is
    // what ends the debugger from the toolbar.
    UpdateButtons(true);
    const bool ok = ScripterDebugger->Debug(runner_.Engine());
    // Asks the runner instead of passing false, so the buttons stay locked if the runner itself
    // still counts as running.
    UpdateButtons(runner_.Running());
    if (!ok) {
        runner_.ShowRuntimeError(runner_.Engine().LastError());
        // The error display gets the whole error; the log line takes at most the first 100 bytes
        // of its message.
        WriteLog("Debug Error, " + runner_.Engine().LastError().message.substr(0, 100));
    }
    // FormClose refused an earlier close because Debug was still on the call stack. The close is
    // repeated here, after Debug has returned and its error has been reported.
    if (closeAfterDebug_)
        Close();
}

void TfrmScripter::btnStartClick()
{
    if (StandAlone())
        StartScript();
    else
        StartStrategy();
}

void TfrmScripter::btnStopClick()
{
    // The debugger comes first: while it is active, Stop ends only the debugging session and
    // leaves the runner's own start and stop state alone.
    if (ScripterDebugger->Debugging()) {
        ScripterDebugger->Stop();
        return;
    }
    if (StandAlone())
        StopScript();
    else
        StopStrategy();
}

void TfrmScripter::btnSettingClick()
{
    TfrmRiskManager dialog(this);
    dialog.Execute(*this, true);
}

// Follows the button's checked state. The pane is created on the first press and afterwards only
// hidden and shown; a window 900 wide grows to 1150 and returns to 900.
void TfrmScripter::btnHelpButtonClick(bool down)
{
    if (!down) {
        if (pnlWeb != nullptr && pnlWeb->isVisible()) {
            pnlWeb->hide();
            SetWidth(Width() - kHelpPaneWidth);
        }
        return;
    }
    const std::string& link = WebLink(kWebHelpLink);
    if (link.empty()) {
        // Without a help address the button springs back. Its signals are blocked so that
        // setChecked does not call this handler again through toggled.
        const QSignalBlocker quiet(btnHelp);
        btnHelp->setChecked(false);
        return;
    }
    if (pnlWeb == nullptr) {
        webHelp = new qm::web::TCppWebBrowser(this);
        webHelp->setObjectName(QStringLiteral("webHelp"));
        webHelp->OnTitleChange = [this](const std::string& title) {
            // The address is read when the title changes, so it belongs to the page shown then and
            // not to the one first opened.
            webHelpTitleChange(title, webHelp->LocationURL());
        };
        pnlWeb = webHelp;
        pnlWeb->setFixedWidth(kHelpPaneWidth);
        body_->addWidget(pnlWeb);
    }
    char full[kWebQuerySize];
    char query[kWebQuerySize];
    BuildWebQuery(link.c_str(), full, query, WebSessionValues().userId.c_str(), false, true, false, false);
    // Set before Navigate, because the title changes that follow are checked against it. It holds
    // the link without the query that BuildWebQuery adds.
    helpAddress_ = link;
    SetWidth(Width() + kHelpPaneWidth);
    pnlWeb->show();
    // Only the masked form is logged, as the full address is built with session values; Navigate
    // below gets the unmasked one.
    DebugPrint("Script Help: %s", MaskWebSecrets(full).c_str());
    webHelp->Navigate(full);
}

void TfrmScripter::webHelpTitleChange(const std::string& title, const std::string& pageUrl)
{
    // Never into a running or debugged script: the text waits for the user.
    if (mmoSource->isReadOnly())
        return;
    // ScripterPageInsert decides from the title and both addresses whether the page offers text;
    // without a result the script is left unchanged.
    if (const std::optional<std::string> text = ScripterPageInsert(title, pageUrl, helpAddress_))
        mmoSource->InsertAtCaret(*text);
}

// --- Operations --------------------------------------------------------------

bool TfrmScripter::Compile()
{
    return runner_.Compile();
}

void TfrmScripter::ExecuteScript()
{
    runner_.ExecuteScript();
}

void TfrmScripter::RunSubroutine(const std::string& name)
{
    runner_.RunSubroutine(name);
}

// Hands over the timer field as typed; reading it as a number is left to the runner.
void TfrmScripter::StartScript()
{
    runner_.StartScript(txtRunTimer->text().toStdString());
}

void TfrmScripter::StopScript()
{
    runner_.StopScript();
}

void TfrmScripter::StartStrategy()
{
    runner_.StartStrategy();
}

void TfrmScripter::StopStrategy()
{
    runner_.StopStrategy();
}

// Called for every PollDataChgEvent: the value grid is polled first, then the runner gets its turn
// to run the script.
void TfrmScripter::Tick()
{
    grid_.Poll();
    runner_.Tick();
}

void TfrmScripter::WriteLog(const std::string& text)
{
    runner_.WriteLog(text);
}

void TfrmScripter::StopRunning()
{
    runner_.Stop();
}

// Tests its cases in a fixed order: debugger, strategy window not yet released, running engine.
// Each of them answers None, which keeps the window alive; only the path past all three frees it.
void TfrmScripter::FormClose(qm::gui::CloseAction& action)
{
    // A paused debugger first ends its run; the window closes after it.
    if (ScripterDebugger->Debugging()) {
        closeAfterDebug_ = true;
        ScripterDebugger->Stop();
        action = qm::gui::CloseAction::None;
        return;
    }
    if (!StandAlone() && !CloseAllowed) {
        // The close button of a strategy's window ends here until CloseAllowed is set; the
        // strategy and its record stay as they are.
        SetWindowState(qm::gui::wsMinimized);
        action = qm::gui::CloseAction::None;
        return;
    }
    if (runner_.Engine().Running()) {
        // Closed from inside its own script: the run ends first.
        runner_.Engine().RequestHalt();
        // The engine cannot finish while this call is still inside it, so the close is repeated
        // from the event loop. If the engine is still running then, the same branch queues another
        // attempt.
        QTimer::singleShot(0, this, [this] { Close(); });
        action = qm::gui::CloseAction::None;
        return;
    }
    // The runner is marked as stopped before the strategy's record is removed, and the record goes
    // only with a window that really closes.
    runner_.SetStopped();
    if (!StandAlone())
        RemoveStrategyRecord(StrategyNo);
    action = qm::gui::CloseAction::Free;
}

// --- The runner's view -------------------------------------------------------

std::string TfrmScripter::SourceText()
{
    return mmoSource->Text();
}

void TfrmScripter::ClearLog()
{
    lbxError->clear();
}

// Inserts at the top, so the newest line is the first one in the list.
void TfrmScripter::InsertLogLine(const std::string& line)
{
    lbxError->insertItem(0, QString::fromStdString(line));
}

void TfrmScripter::ShowErrorPlace(int row, int col)
{
    // A row of zero or less means the error has no place in the text, so caret and focus stay
    // where they are.
    if (row <= 0)
        return;
    mmoSource->MoveCaret(row, col);
    mmoSource->setFocus();
}

void TfrmScripter::ShowMessage(const std::string& text, const std::string& caption)
{
    qm::gui::MessageBox(QString::fromStdString(text), QString::fromStdString(caption));
}

// Called by the runner as well as by the debug button. The read-only state set here is also what
// keeps webHelpTitleChange from inserting text during a run.
void TfrmScripter::UpdateButtons(bool running)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btnRun, btnCompile, btnDebug, btnStart, btnSetting,
                                                      lblSetTimer, txtRunTimer, lblMSecond})
        w->setEnabled(!running);
    mmoSource->setReadOnly(running);
}

// --- Settings ----------------------------------------------------------------

void TfrmScripter::SaveSingleModeSettings(TRegIniFile& ini, const std::string& section)
{
    SaveFormPlace(*this, ini, section);
    // The help pane's width is not the window's own.
    ini.WriteInteger(section, "Width",
                     Width() - (pnlWeb != nullptr && pnlWeb->isVisible() ? kHelpPaneWidth : 0));
    ini.WriteInteger(section, "Height", Height());
    ini.WriteInteger(section, "TableWidth", tblMsgBox->width());
    SaveSource(ini, section);
    SaveSettings(ini, section);
    ini.WriteString(section, "SingleModeTimer", txtRunTimer->text().toStdString());
    ini.WriteString(section, "SingleModeCaption", ScriptName);
}

void TfrmScripter::LoadSingleModeSettings(TRegIniFile& ini, const std::string& section)
{
    LoadFormBounds(*this, ini, section);
    // The stored width returns as a minimum and never goes below the default: 200 gives 280, 350
    // gives 350.
    tblMsgBox->setMinimumWidth(
        std::max(kValueGridWidth, ini.ReadInteger(section, "TableWidth", kValueGridWidth)));
    LoadSource(ini, section);
    // The empty product code makes LoadSettings take the stored one.
    LoadSettings(ini, section, "");
    txtRunTimer->setText(QString::fromStdString(ini.ReadString(section, "SingleModeTimer", "500")));
    // The current name is the fallback if none is stored; UpdateLanguage below then puts the
    // result in the caption.
    ScriptName = ini.ReadString(section, "SingleModeCaption", ScriptName);
    UpdateLanguage();
}

void TfrmScripter::SaveSettings(TRegIniFile& ini, const std::string& section)
{
    if (!StrategyList)
        return;
    SaveFormBounds(*this, ini, section);
    ini.WriteString(section, "ProdCode", ProdCode);
    ini.WriteInteger(section, "RunTimeInterval", runner_.RunTimeInterval());
    ini.WriteInteger(section, "RunIntervalType", runner_.RunIntervalType());
    // Bounds, product code and run condition are stored even without a record; the limits below
    // exist only in the record.
    const TScriptOrder* record = FindScriptOrder(StrategyNo);
    if (record == nullptr)
        return;
    ini.WriteInteger(section, "PosLimit", record->PosLimit);
    ini.WriteInteger(section, "MaxSize", record->MaxSize);
    ini.WriteInteger(section, "MinSize", record->MinSize);
    // The stop limits are stored as whole numbers. lround rounds halves away from zero, so 250.5
    // is written as 251 and also comes back as 251.
    ini.WriteInteger(section, "PerTradeStopLoss",
                     static_cast<int32_t>(std::lround(record->PerTradeStopLoss)));
    ini.WriteInteger(section, "PerTradeStopProfit",
                     static_cast<int32_t>(std::lround(record->PerTradeStopProfit)));
    ini.WriteInteger(section, "PerDayStopLoss", static_cast<int32_t>(std::lround(record->PerDayStopLoss)));
    ini.WriteInteger(section, "PerDayStopProfit",
                     static_cast<int32_t>(std::lround(record->PerDayStopProfit)));
    ini.WriteBool(section, "PosSync", record->PosSync != 0);
    ini.WriteInteger(section, "DoAction", record->DoAction);
    ini.WriteInteger(section, "PriceType", record->PriceType);
}

// Restores the window's own values first, then creates the strategy's order record if there is
// none. A product code passed by the caller takes precedence over the stored one.
void TfrmScripter::LoadSettings(TRegIniFile& ini, const std::string& section, const std::string& prodCode)
{
    LoadFormBounds(*this, ini, section);
    ProdCode = prodCode.empty() ? ini.ReadString(section, "ProdCode", "") : prodCode;
    // Limits the code to 16 bytes, whichever source it came from; a code of 20 keeps its first 16.
    ProdCode = ProdCode.substr(0, 16);
    const int32_t interval = ini.ReadInteger(section, "RunTimeInterval", 1);
    runner_.LoadRunCondition(ini.ReadInteger(section, "RunIntervalType", kRunEveryPoll), interval);
    // An existing record wins: its limits are not overwritten with stored ones, and no second
    // record is added for the same strategy.
    if (!ScriptOrderList || FindScriptOrder(StrategyNo) != nullptr)
        return;
    // Starts from MakeScriptOrder's values, so fields not read below keep them. Sizes and stop
    // limits missing from the section become 0, and a missing PosSync turns the check on.
    TScriptOrder record = MakeScriptOrder(StrategyNo, ProdCode.c_str());
    record.PosLimit = ini.ReadInteger(section, "PosLimit", 0);
    record.MaxSize = ini.ReadInteger(section, "MaxSize", 0);
    record.MinSize = ini.ReadInteger(section, "MinSize", 0);
    record.PerTradeStopLoss = ini.ReadInteger(section, "PerTradeStopLoss", 0);
    record.PerTradeStopProfit = ini.ReadInteger(section, "PerTradeStopProfit", 0);
    record.PerDayStopLoss = ini.ReadInteger(section, "PerDayStopLoss", 0);
    record.PerDayStopProfit = ini.ReadInteger(section, "PerDayStopProfit", 0);
    record.PosSync = ini.ReadBool(section, "PosSync", true) ? 1 : 0;
    record.DoAction = static_cast<uint8_t>(ini.ReadInteger(section, "DoAction", 1));
    // The price type is a character stored as its integer code: the default 'C' is 67 in ASCII,
    // and the cast turns it back.
    record.PriceType = static_cast<char>(ini.ReadInteger(section, "PriceType", 'C'));
    ScriptOrderList->AddRecord(record);
}

void TfrmScripter::SaveSource(TRegIniFile& ini, const std::string& section)
{
    ini.WriteString(section, "ScriptSource", mmoSource->Text());
}

void TfrmScripter::LoadSource(TRegIniFile& ini, const std::string& section)
{
    // The current text is the fallback, so a section without a source leaves the editor's content
    // in place.
    mmoSource->SetText(ini.ReadString(section, "ScriptSource", mmoSource->Text()));
    SourceExplorer->Refresh();
}
