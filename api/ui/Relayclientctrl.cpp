/*
 * Holds the control window of the relay follower and the dialog that picks its products. FormShow
 * copies the follower's settings into the fields; on login, logout or a change to Auto or Ask,
 * CheckFields must pass before SaveFields writes them back. The product list takes another path:
 * the dialog edits it directly in the settings. UpdateControls derives colours, the pressed mode
 * button and enabled states from the follower, and runs after the window's own actions as well as
 * from the follower's update callback. The follower is looked up at each use and may be null.
 */
#include "api/ui/Relayclientctrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "api/Relayterminal.h"
#include "api/ui/Relaycontrols.h"
#include "base/registry/Reginifile.h"
#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Statusbar.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"

using namespace qm::gui;

namespace {

// CheckFields and SaveFields both read through this, so the text that is checked is the text that
// is stored, without outer blanks.
std::string EditText(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

std::vector<std::string> TradeClassCodes()
{
    std::vector<std::string> codes;
    for (const TRelayTradeClass& c : RelayTradeClasses())
        codes.push_back(c.instrument);
    return codes;
}

} // namespace

// The right and the opening of the window are passed as functions, so they are evaluated when
// called and not at installation.
void TfrmReqApiCliCtrl::InstallSharedWindow(qm::Installation& program)
{
    using namespace qm::wm;
    // Open when the desktop was saved, it comes back with it where it stood.
    AddRelayControl(program, kSharedName,
                    {.place = {.follows = {"ReqApiSvrCtrl"}},
                     .closeWithAll = TCloseWithAll::Always,
                     .staysOnTop = true,
                     .keepOne = TKeepOne{.section = "MASTERAPICLIENT",
                                         .flagName = "SaveMasterApiClient",
                                         .allowed = [] { return HasRight(Right::MasterApiClient); },
                                         .show = [] { (void)OpenWindow<TfrmReqApiCliCtrl>(); },
                                         .savedWhenShown = true}});
}

void TfrmReqApiCliCtrl::Register()
{
    using namespace qm::wm;
    RegisterRelayControl<TfrmReqApiCliCtrl>(kSharedName);
    // Position alone is stored; the size is set by the constructor.
    Answer<SaveDesktopEvent, TfrmReqApiCliCtrl>([](TfrmReqApiCliCtrl& w, SaveDesktopEvent& e) {
        e.file->WriteInteger(e.section, "Left", w.Left());
        e.file->WriteInteger(e.section, "Top", w.Top());
    });
    // The current position serves as the default, so a missing key leaves the window where it is.
    Answer<LoadDesktopEvent, TfrmReqApiCliCtrl>([](TfrmReqApiCliCtrl& w, LoadDesktopEvent& e) {
        w.SetLeft(e.file->ReadInteger(e.section, "Left", w.Left()));
        w.SetTop(e.file->ReadInteger(e.section, "Top", w.Top()));
    });
}

TfrmReqApiCliCtrl::TfrmReqApiCliCtrl(QWidget* owner) : Form(RelayControlStyle(), owner)
{
    auto* layout = new QVBoxLayout(this);
    grpSettings = new QGroupBox(this);
    auto* grid = new QGridLayout(grpSettings);
    AddRelayEdit(grid, 0, lblHost, txtHost, "txtHost", 100, 3);
    AddRelayEdit(grid, 1, lblAccNo, txtAccNo, "txtAccNo", 16, 3);
    AddRelayEdit(grid, 2, lblRatio, txtRatio, "txtRatio", 12, 3);
    AddRelayEdit(grid, 3, lblMktTol, txtMktTol, "txtMktTol", 12, 3);
    // textEdited is emitted for the user's typing but not for setText, so writing the upper-case
    // text back does not call this again.
    connect(txtAccNo, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end; putting it back lets the user type in the middle of
        // the account.
        const int at = txtAccNo->cursorPosition();
        txtAccNo->setText(text.toUpper());
        txtAccNo->setCursorPosition(at);
    });
    lblInstList = new QLabel(grpSettings);
    lbInst = new QListWidget(grpSettings);
    lbInst->setObjectName("lbInst");
    lbInst->setMaximumHeight(80);
    // A list's mouse events arrive at its viewport, so the filter sits there. It also sees clicks
    // on the empty area below the rows.
    lbInst->viewport()->installEventFilter(this);
    grid->addWidget(lblInstList, 4, 0);
    grid->addWidget(lbInst, 4, 1, 1, 3);
    chkCounterSide = new QCheckBox(grpSettings);
    chkCounterSide->setObjectName("chkCounterSide");
    chkTPlus1 = new QCheckBox(QStringLiteral("T+1"), grpSettings);
    chkTPlus1->setObjectName("chkTPlus1");
    grid->addWidget(chkCounterSide, 5, 1);
    grid->addWidget(chkTPlus1, 5, 2);
    lblSendMode = new QLabel(grpSettings);
    grid->addWidget(lblSendMode, 6, 0);
    sendModes_ = new QButtonGroup(this);
    // Checking one mode button releases the other two; UpdateControls relies on this and checks
    // just the one that matches the mode.
    sendModes_->setExclusive(true);
    int column = 1;
    // Creates the three buttons through pointers to the members and places them in columns 1 to 3,
    // beside the label in column 0.
    for (QToolButton** button : {&btnAuto, &btnPrompt, &btnOff}) {
        *button = new QToolButton(grpSettings);
        (*button)->setCheckable(true);
        sendModes_->addButton(*button);
        grid->addWidget(*button, 6, column++);
    }
    btnAuto->setObjectName("btnAuto");
    btnPrompt->setObjectName("btnPrompt");
    btnOff->setObjectName("btnOff");
    lblTriggerMode = new QLabel(grpSettings);
    rgpTriggerMode = new QGroupBox(grpSettings);
    auto* triggers = new QHBoxLayout(rgpTriggerMode);
    rbTriggerTrade = new QRadioButton(rgpTriggerMode);
    rbTriggerOrder = new QRadioButton(rgpTriggerMode);
    triggers->addWidget(rbTriggerTrade);
    triggers->addWidget(rbTriggerOrder);
    grid->addWidget(lblTriggerMode, 7, 0);
    grid->addWidget(rgpTriggerMode, 7, 1, 1, 3);
    layout->addWidget(grpSettings);
    AddRelayButtons(this, layout, {{&btnLogin, "btnLogin"}, {&btnLogout, "btnLogout"}});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    StatusBar1 = AddRelayStatusBar(layout);

    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(btnLogout, &QPushButton::clicked, this, [this] { btnLogoutClick(); });
    connect(btnAuto, &QToolButton::clicked, this, [this] { btnAutoClick(); });
    connect(btnPrompt, &QToolButton::clicked, this, [this] { btnPromptClick(); });
    connect(btnOff, &QToolButton::clicked, this, [this] { btnOffClick(); });
    connect(rbTriggerTrade, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    connect(rbTriggerOrder, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    // Both callbacks capture this window, so the destructor has to take them back from the
    // follower.
    if (TRelayFollower* follower = RelayFollower()) {
        follower->SetMemo([this](const std::string& line) { Memo1->appendPlainText(FromUtf8(line)); });
        follower->SetUpdate([this] { UpdateControls(); });
    }
    SetBounds(Left(), Top(), 460, 520);
    // Comes last because it writes to the labels, buttons and status bar created above.
    UpdateLanguage();
}

TfrmReqApiCliCtrl::~TfrmReqApiCliCtrl()
{
    // Without this the follower would go on calling into a destroyed window.
    if (TRelayFollower* follower = RelayFollower()) {
        follower->SetMemo(nullptr);
        follower->SetUpdate(nullptr);
    }
}

void TfrmReqApiCliCtrl::UpdateLanguage()
{
    SetCaption(LangText(txt::MasterApiClientControl));
    lblHost->setText(LangText(txt::RelayHost));
    lblAccNo->setText(LangText(txt::RelayAccount));
    lblRatio->setText(LangText(txt::RelayRatio));
    lblMktTol->setText(LangText(txt::RelayTolerance));
    lblInstList->setText(LangText(txt::RelayProductList));
    lblSendMode->setText(LangText(txt::RelaySendMode));
    btnAuto->setText(LangText(txt::RelayAuto));
    btnPrompt->setText(LangText(txt::RelayAsk));
    btnOff->setText(LangText(txt::RelayPause));
    chkCounterSide->setText(LangText(txt::RelayCounterSide));
    // The caption "T+1" is the same in every language; the hint alone is translated.
    chkTPlus1->setToolTip(PlainToolTip(LangText(txt::RelayTPlusHint)));
    lblTriggerMode->setText(LangText(txt::RelayTriggerMode));
    rbTriggerTrade->setText(LangText(txt::RelayTriggerTrade));
    rbTriggerOrder->setText(LangText(txt::RelayTriggerOrder));
    btnLogin->setText(LangText(txt::RelayLogin));
    btnLogout->setText(LangText(txt::RelayLogout));
    ShowStatus();
}

void TfrmReqApiCliCtrl::FormShow()
{
    ShowStatus();
    TRelayFollower* follower = RelayFollower();
    if (follower == nullptr)
        return;
    // Reloads the settings at each show, so text typed earlier but not saved is replaced.
    follower->LoadSettings();
    const TRelayFollowerSettings& s = follower->Settings();
    txtHost->setText(FromUtf8(s.host));
    // With the default precision of 6 a ratio of 1000000 would appear as 1e+06, no longer the
    // plain digits that CheckFields asks for; with 15 it stays 1000000.
    txtRatio->setText(QString::number(s.ratio, 'g', 15));
    txtAccNo->setText(FromUtf8(s.accNo));
    txtMktTol->setText(QString::number(s.marketTol));
    chkCounterSide->setChecked(s.counterSide);
    chkTPlus1->setChecked(s.tPlus);
    rbTriggerTrade->setChecked(s.triggerMode == kRelayTriggerTrade);
    rbTriggerOrder->setChecked(s.triggerMode != kRelayTriggerTrade);
    // Also ends in UpdateControls, so the enabled states follow the settings just shown.
    FillInstruments();
}

// An empty instrument list means all products and is shown as a single line saying so. That line
// exists in the widget alone and does not enter the settings.
void TfrmReqApiCliCtrl::FillInstruments()
{
    lbInst->clear();
    const TRelayFollower* follower = RelayFollower();
    // Gives the reference below something to bind to when there is no follower; the settings' own
    // list is not copied.
    const std::vector<std::string> none;
    const std::vector<std::string>& list = follower ? RelayFollower()->Settings().instruments : none;
    for (const std::string& code : list)
        lbInst->addItem(FromUtf8(code.substr(0, 16)));
    if (list.empty())
        lbInst->addItem(LangText(txt::RelayAllProducts));
    // Has to run before the test below, because it decides whether T+1 is allowed for the new
    // list. SaveFields reads the tick even from a disabled box, so a box left disabled is unticked
    // here.
    UpdateControls();
    if (!chkTPlus1->isEnabled())
        chkTPlus1->setChecked(false);
}

void TfrmReqApiCliCtrl::ShowStatus()
{
    if (const TRelayFollower* follower = RelayFollower())
        StatusBar1->SetPanelText(0, FromUtf8(follower->StatusText()));
}

// Reports the first field that fails, in the order host, account, ratio, tolerance, and shows one
// message at most. The numbers must be whole: a ratio of 0 is refused, while a tolerance of 0 is
// accepted.
bool TfrmReqApiCliCtrl::CheckFields()
{
    TextId failed = txt::NoText;
    const std::string ratio = EditText(txtRatio);
    const std::string tolerance = EditText(txtMktTol);
    if (EditText(txtHost).empty())
        failed = txt::RelayInvalidHost;
    else if (EditText(txtAccNo).empty())
        failed = txt::RelayInvalidAccount;
    else if (!IsIntegerText(ratio.c_str()) || std::atol(ratio.c_str()) <= 0)
        failed = txt::RelayInvalidRatio;
    else if (!IsIntegerText(tolerance.c_str()) || std::atol(tolerance.c_str()) < 0)
        failed = txt::RelayInvalidTolerance;
    if (failed == txt::NoText)
        return true;
    MessageBox(LangText(failed), Caption(), MB_OK);
    return false;
}

// Does no checking of its own: strtod and atol turn unreadable text into 0, so callers run
// CheckFields first.
void TfrmReqApiCliCtrl::SaveFields()
{
    TRelayFollower* follower = RelayFollower();
    if (follower == nullptr)
        return;
    // A reference into the follower, so the assignments take effect there at once; SaveSettings
    // then stores them.
    TRelayFollowerSettings& s = follower->Settings();
    s.host = EditText(txtHost).substr(0, 100);
    s.ratio = std::strtod(EditText(txtRatio).c_str(), nullptr);
    std::string account = EditText(txtAccNo).substr(0, 16);
    // The cut to 16 can leave a blank at the end: "ABCDEFGHIJKLMNO P" becomes 15 letters and a
    // space, and the space is removed here. If nothing but blanks were left, npos + 1 wraps to 0
    // and the whole text is erased.
    account.erase(account.find_last_not_of(' ') + 1);
    s.accNo = account;
    s.marketTol = static_cast<int32_t>(std::atol(EditText(txtMktTol).c_str()));
    s.counterSide = chkCounterSide->isChecked();
    s.tPlus = chkTPlus1->isChecked();
    // The trigger buttons are hidden by UpdateControls, so the trade trigger is stored whatever
    // they hold.
    s.triggerMode = kRelayTriggerTrade;
    follower->SaveSettings();
}

void TfrmReqApiCliCtrl::btnLoginClick()
{
    if (!CheckFields())
        return;
    // Saved before the start, so the follower begins with the values shown in the fields.
    SaveFields();
    // A failed start goes to the debug output; the user sees the follower's status text in the
    // status bar.
    if (TRelayFollower* follower = RelayFollower())
        if (const int32_t result = follower->Start(); result != 0)
            DebugPrint("Rac start failed: %d", result);
    ShowStatus();
    UpdateControls();
}

void TfrmReqApiCliCtrl::btnLogoutClick()
{
    if (!CheckFields())
        return;
    // Ratio, tolerance, products and counter side can be edited while the connected relay is
    // paused; saving here keeps such changes.
    SaveFields();
    if (TRelayFollower* follower = RelayFollower())
        follower->Stop();
    ShowStatus();
    UpdateControls();
}

// Shared by the three mode buttons. With check set, the fields must be valid and are saved along
// with the change; text is the button's label and goes to the client log.
void TfrmReqApiCliCtrl::SendModeClicked(int32_t mode, bool check, TextId text)
{
    TRelayFollower* follower = RelayFollower();
    if (follower == nullptr || (check && !CheckFields())) {
        // The click has already pressed the new button, so a refused change must press the button
        // of the mode still in force again.
        UpdateControls();
        return;
    }
    follower->SetSendMode(mode);
    if (check)
        SaveFields();
    // Needed after the change because the mode also decides the colour and whether the ratio and
    // the fields beside it can be edited.
    UpdateControls();
    follower->LogClientText(GetLangText(text));
}

void TfrmReqApiCliCtrl::btnAutoClick()
{
    SendModeClicked(kRelaySendAuto, true, txt::RelayAuto);
}

void TfrmReqApiCliCtrl::btnPromptClick()
{
    SendModeClicked(kRelaySendAsk, true, txt::RelayAsk);
}

void TfrmReqApiCliCtrl::btnOffClick()
{
    // Skips the check and the save, so the relay can be paused even while a field holds invalid
    // text.
    SendModeClicked(kRelaySendOff, false, txt::RelayPause);
}

void TfrmReqApiCliCtrl::lbInstMouseUp()
{
    TRelayFollower* follower = RelayFollower();
    // While the relay is connected and not paused, the list is disabled and a click must not open
    // the dialog.
    if (follower == nullptr || !lbInst->isEnabled())
        return;
    // Execute edits the settings' list in place and leaves it alone on Cancel, so its result is
    // not needed: refilling is right in both cases. The new list is written to storage with the
    // next SaveFields.
    TfrmMstApiInst chooser(this);
    (void)chooser.Execute(follower->Settings().instruments, TradeClassCodes());
    FillInstruments();
}

// Runs before the list itself gets the release, so the dialog opens and closes first. The event is
// then passed on through the base filter rather than swallowed.
bool TfrmReqApiCliCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbInst->viewport() && event->type() == QEvent::MouseButtonRelease)
        lbInstMouseUp();
    return Form::eventFilter(watched, event);
}

void TfrmReqApiCliCtrl::FormClose(CloseAction& action)
{
    StopRelayOnClose(&RelayFollower, [this] { btnLogoutClick(); });
    // Hidden, not destroyed: the follower's callbacks stay valid and its log lines still reach
    // Memo1.
    action = CloseAction::Hide;
}

// Computes the whole state afresh from the follower and the login, so it can be called at any time
// and in any order. Without a follower the mode counts as off and the relay as not connected.
void TfrmReqApiCliCtrl::UpdateControls()
{
    const TRelayFollower* follower = RelayFollower();
    const bool logged = IsUserLoggedIn();
    const bool connected = follower != nullptr && follower->IsConnected();
    const int32_t mode = follower != nullptr ? follower->Settings().sendMode : kRelaySendOff;
    const bool off = mode == kRelaySendOff;
    TColor colour = clBtnFace;
    // The mode colours appear once the follower is logged in; until then the window keeps the
    // normal face colour, whatever mode is set.
    if (follower != nullptr && follower->LoggedIn())
        colour = mode == kRelaySendAuto  ? kRelayAutoColour
                 : mode == kRelaySendAsk ? kRelayAskColour
                                         : kRelayOffColour;
    SetColor(colour);
    (mode == kRelaySendAuto ? btnAuto : mode == kRelaySendAsk ? btnPrompt : btnOff)->setChecked(true);
    btnLogin->setEnabled(logged && !connected);
    btnLogout->setEnabled(logged && connected);
    grpSettings->setEnabled(logged);
    // Read back instead of reusing logged, because a Qt widget also counts as disabled when a
    // parent is.
    const bool group = grpSettings->isEnabled();
    txtHost->setEnabled(group && !connected);
    txtAccNo->setEnabled(group && !connected);
    // Host and account are locked for the whole connection, the others just while orders may flow.
    // Connected in Auto, the ratio is locked; after Pause it can be edited, but the host still
    // cannot.
    const bool tunable = group && (!connected || off);
    for (QWidget* w : std::initializer_list<QWidget*>{txtRatio, txtMktTol, lbInst, chkCounterSide})
        w->setEnabled(tunable);
    // Stays empty when there is no follower or no chosen product; the class table is fetched only
    // for a list that has entries.
    std::vector<TRelayTradeClass> classes;
    if (follower != nullptr && !follower->Settings().instruments.empty())
        classes = RelayTradeClasses();
    chkTPlus1->setEnabled(tunable && follower != nullptr &&
                          RelayTPlusAllowed(follower->Settings().instruments, classes));
    for (QToolButton* b : {btnAuto, btnPrompt, btnOff})
        b->setEnabled(group && connected);
    // Repeated at each update so that the trigger choice stays out of sight; SaveFields stores a
    // fixed mode to match.
    rgpTriggerMode->setVisible(false);
    rgpTriggerMode->setEnabled(false);
    lblTriggerMode->setVisible(false);
    lblTriggerMode->setEnabled(false);
    chkCounterSide->setVisible(true);
    lblHost->setEnabled(txtHost->isEnabled());
    lblAccNo->setEnabled(txtAccNo->isEnabled());
    lblRatio->setEnabled(txtRatio->isEnabled());
    lblMktTol->setEnabled(txtMktTol->isEnabled());
    lblInstList->setEnabled(lbInst->isEnabled());
    lblSendMode->setEnabled(btnAuto->isEnabled());
    ShowStatus();
}

// Builds the dialog with the products left out on the left, the chosen ones on the right and the
// move buttons between them. It is filled by Execute, not here.
TfrmMstApiInst::TfrmMstApiInst(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::OwnerFormCenter},
           owner)
{
    auto* layout = new QGridLayout(this);
    lblUnselected = new QLabel(this);
    lbUnselected = new QListWidget(this);
    lbUnselected->setObjectName("lbUnselected");
    lblSelected = new QLabel(this);
    lbSelected = new QListWidget(this);
    lbSelected->setObjectName("lbSelected");
    btnSelect = new QPushButton(this);
    btnSelect->setObjectName("btnSelect");
    btnUnselect = new QPushButton(this);
    btnUnselect->setObjectName("btnUnselect");
    chkSelectAll = new QCheckBox(this);
    chkSelectAll->setObjectName("chkSelectAll");
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName("btnCancel");
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(btnSelect);
    moves->addWidget(btnUnselect);
    moves->addStretch();
    layout->addWidget(lblUnselected, 0, 0);
    layout->addWidget(lblSelected, 0, 2);
    layout->addWidget(lbUnselected, 1, 0);
    layout->addLayout(moves, 1, 1);
    layout->addWidget(lbSelected, 1, 2);
    layout->addWidget(chkSelectAll, 2, 0);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btnOK);
    closing->addWidget(btnCancel);
    layout->addLayout(closing, 3, 0, 1, 3);
    SetCaption(LangText(txt::RelayChangeProductList));
    lblUnselected->setText(LangText(txt::RelayUnselected));
    lblSelected->setText(LangText(txt::RelaySelected));
    btnSelect->setText(LangText(txt::RelaySelect));
    btnUnselect->setText(LangText(txt::RelayUnselect));
    chkSelectAll->setText(LangText(txt::RelayAll));
    btnOK->setText(LangText(txt::Ok));
    btnCancel->setText(LangText(txt::Cancel));
    // These results end the modal loop; Execute takes mrOk as consent and everything else as a
    // cancel.
    SetButtonResult(btnOK, mrOk);
    SetButtonResult(btnCancel, mrCancel);
    SetDefaultButton(btnOK);
    SetCancelButton(btnCancel);
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnUnselect, &QPushButton::clicked, this, [this] { btnUnselectClick(); });
    // The press of a double click makes its row current, and the current row is the one that the
    // button handlers move.
    connect(lbUnselected, &QListWidget::itemDoubleClicked, this, [this] { btnSelectClick(); });
    connect(lbSelected, &QListWidget::itemDoubleClicked, this, [this] { btnUnselectClick(); });
    // toggled also fires for setChecked, but not when the state stays the same, which is why
    // Execute calls UpdateEnabling itself.
    connect(chkSelectAll, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
}

// Returns 0 after OK with chosen replaced, or -1 with chosen untouched. An empty chosen stands for
// all products, both on entry and on return.
int TfrmMstApiInst::Execute(std::vector<std::string>& chosen, const std::vector<std::string>& tradeClasses)
{
    lbSelected->clear();
    lbUnselected->clear();
    for (const std::string& code : chosen)
        lbSelected->addItem(FromUtf8(code));
    chkSelectAll->setChecked(chosen.empty());
    // Chosen codes are kept at 16 bytes at most, so a class code is cut the same way before the
    // comparison; otherwise a longer one would appear in both lists. A chosen code that matches no
    // class still stays on the right.
    for (const std::string& code : tradeClasses)
        if (std::find(chosen.begin(), chosen.end(), code.substr(0, 16)) == chosen.end())
            lbUnselected->addItem(FromUtf8(code.substr(0, 16)));
    UpdateEnabling();
    if (ShowModal() != mrOk)
        return -1;
    // Cleared only after OK. If All is ticked it stays empty, and the same happens when All is off
    // but the right-hand list has no rows, so that too means all products. Rows beyond
    // kRelayInstrumentCapacity are dropped from the end.
    chosen.clear();
    if (!chkSelectAll->isChecked())
        for (int i = 0; i < lbSelected->count() && chosen.size() < kRelayInstrumentCapacity; ++i)
            chosen.push_back(lbSelected->item(i)->text().toStdString().substr(0, 16));
    return 0;
}

void TfrmMstApiInst::UpdateEnabling()
{
    // Ticking All disables the lists but keeps their rows, so unticking it brings the earlier
    // choice back.
    const bool lists = !chkSelectAll->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lbUnselected, lbSelected, btnSelect, btnUnselect})
        w->setEnabled(lists);
    lblUnselected->setEnabled(lbUnselected->isEnabled());
    lblSelected->setEnabled(lbSelected->isEnabled());
}

namespace {

void MoveSelected(QListWidget* from, QListWidget* to)
{
    // currentRow is -1 when no row is current, for example in an empty list.
    if (from->currentRow() < 0)
        return;
    // takeItem hands the item over to the caller and addItem gives it to the other list, so
    // nothing has to be deleted here. The item lands at the end, and the order on the right is the
    // order in which Execute returns the codes.
    QListWidgetItem* item = from->takeItem(from->currentRow());
    to->addItem(item);
}

} // namespace

void TfrmMstApiInst::btnSelectClick()
{
    MoveSelected(lbUnselected, lbSelected);
}

void TfrmMstApiInst::btnUnselectClick()
{
    MoveSelected(lbSelected, lbUnselected);
}
