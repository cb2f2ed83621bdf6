/*
 * Runs the login dialog: choosing a profile and server, entering the user and password, and the
 * trial login. Choosing a profile reads its section of the profile file into the widgets and into
 * shared state such as LoginSettings, ServerNav and CloudState. The login button then hands host,
 * user and password to the login state machine, which reports back through SetStatus, SetProgress
 * and CloseLoggedIn. A language change refills texts and profiles but keeps the typed user id.
 * Whatever changes a panel's height has to be followed by LayoutPanels, which stacks the panels
 * and sizes the window.
 */
#include "session/ui/Loginbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/ini/Inifile.h"
#include "base/registry/Regstore.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Statusbar.h"
#include "platform/web/Webbrowser.h"
#include "session/Cloudstate.h"
#include "session/Demologin.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Servernav.h"
#include "session/ui/Loginprofile.h"
#include "session/ui/Proxysettingbox.h"

// Becomes null by itself when the dialog is destroyed, so the hooks test it before each use.
QPointer<TfrmLoginBox> frmLoginBox;

namespace {

using namespace qm::gui;

// The cloud profile client is fetching the profile before a login can start.
constexpr uint8_t kLoginRequestCloudLoading = 1;
// A system switch that the server refused quietly: the dialog stays disabled.
constexpr int32_t kSwitchRefusedQuietly = -11460009;
constexpr int kPasswordLength = 16;
constexpr int kUserIdLength = 16;
constexpr const char* kProfileWriteError = "Cannot write to login profile!";
constexpr int kDemoAnswerPollMs = 50;
// The trial button sits on the help button's row when that is hidden.
constexpr int kDemoTopWithHelp = 3;
constexpr int kDemoTopAlone = 31;
constexpr int kDialogWidth = 392;
constexpr int kWebLoginHeight = 122;
constexpr int kDisclaimerHeight = 133;
constexpr int kMinDisclaimerHeight = 22;
constexpr int kStatusHeight = 24;
// A main window at most this high is a small screen: the disclaimer shrinks
// to one line there.
constexpr int kSmallScreenHeight = 720;
constexpr size_t kLoginPageMax = 499;

// A page file counts only when it exists and is not empty.
bool IsPageFile(const std::string& path)
{
    std::error_code error;
    // The error is tested last because a failing file_size returns the largest value of its type,
    // which would pass the "> 0" test.
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0 &&
           !error;
}

std::string FileAddress(const std::string& path)
{
    // Goes through QUrl so that spaces and other special characters in the path are written as a
    // file URL needs them.
    return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}

void SetBackground(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    // Base is the role behind entry fields and lists; the label colours in SetTextColor use
    // WindowText instead.
    palette.setColor(QPalette::Base, ToQColor(color, QApplication::palette()));
    widget->setPalette(palette);
}

void SetTextColor(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(color, QApplication::palette()));
    widget->setPalette(palette);
}

template <typename Widget> Widget* Place(Widget* widget, int left, int top, int width, int height)
{
    // Returns the widget, so that creating, placing and storing it fit in one expression.
    widget->setGeometry(left, top, width, height);
    return widget;
}

QCheckBox* NewCheckBox(QWidget* parent, int left, int top, int width)
{
    return Place(new QCheckBox(parent), left, top, width, 20);
}

} // namespace

TfrmLoginBox::TfrmLoginBox(QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner)
{
    // The height is left at 0 here; LayoutPanels computes it from the panels inside.
    pnlLogin = Place(new QWidget(this), 0, 0, kDialogWidth, 0);
    pnlHost = Place(new QWidget(pnlLogin), 0, 0, 392, 96);
    pnlServer = Place(new QWidget(pnlHost), 0, 0, 392, 32);
    lblChangeServer = NewPlainLabel("", pnlServer, 12, 8);
    cboChangeServer = Place(new QComboBox(pnlServer), 110, 4, 170, 24);
    chkAutoNav = NewCheckBox(pnlServer, 290, 6, 100);

    pnlProfile = Place(new QWidget(pnlHost), 0, 0, 392, 32);
    lblProfile = NewPlainLabel("", pnlProfile, 12, 8);
    cboProfile = Place(new QComboBox(pnlProfile), 110, 4, 240, 24);
    imgAdd = Place(new QToolButton(pnlProfile), 356, 4, 24, 24);
    imgAdd->setText(QStringLiteral("+"));
    pmuProfile = new PopupMenu(this);
    mnuDeleteProfile = AddMenuItem(pmuProfile, "", [this] { mnuDeleteProfileClick(); });
    cboProfile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cboProfile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmuProfile->Popup(cboProfile->mapToGlobal(at)); });

    pnlHosts = Place(new QWidget(pnlHost), 0, 32, 392, 64);
    lblNewHost = NewPlainLabel("", pnlHosts, 12, 8);
    cboNewHost = Place(new QComboBox(pnlHosts), 110, 4, 270, 24);
    // Lies exactly over cboNewHost. ShowHostInput shows one of the two: this one for a host typed
    // without a profile, the box for a profile's own servers.
    txtNewHost = Place(new QLineEdit(pnlHosts), 110, 4, 270, 24);
    txtNewHost->setMaxLength(255);
    txtNewHost->hide();
    pmuHost = new PopupMenu(this);
    mnuDeleteHost = AddMenuItem(pmuHost, "", [this] { mnuDeleteHostClick(); });
    cboNewHost->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cboNewHost, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmuHost->Popup(cboNewHost->mapToGlobal(at)); });
    chkDefPort80 = NewCheckBox(pnlHosts, 110, 36, 90);
    chkUseProxy = NewCheckBox(pnlHosts, 210, 36, 24);
    btnProxy = Place(new QPushButton(pnlHosts), 236, 34, 80, 24);

    pnlInputs = Place(new QWidget(pnlLogin), 0, 96, 392, 210);
    lblUserId = NewPlainLabel("", pnlInputs, 12, 12);
    cboUserId = Place(new QComboBox(pnlInputs), 110, 8, 180, 24);
    cboUserId->setEditable(true);
    cboUserId->setMaxVisibleItems(5);
    cboUserId->setInsertPolicy(QComboBox::NoInsert);
    // User ids are upper case, as the form's edit makes them while typing.
    connect(cboUserId->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        QLineEdit* edit = cboUserId->lineEdit();
        // setText moves the cursor to the end, so its place is saved and put back; otherwise
        // typing in the middle of an id would jump. setText does not emit textEdited, so this does
        // not call itself.
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    chkLoadUserId = NewCheckBox(pnlInputs, 300, 10, 90);
    lblPassword = NewPlainLabel("", pnlInputs, 12, 44);
    txtPassword = Place(new QLineEdit(pnlInputs), 110, 40, 180, 24);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(kPasswordLength);
    aclForgotPsw = NewPlainLabel("", pnlInputs, 300, 44);
    aclForgotPsw->setTextFormat(Qt::RichText);
    aclForgotPsw->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    aclForgotPsw->hide();
    chkAutoRelogin = NewCheckBox(pnlInputs, 110, 72, 200);
    chkAutoRelogin->setChecked(true);
    lblLang = NewPlainLabel("", pnlInputs, 12, 104);
    tbcLang = Place(new QTabBar(pnlInputs), 110, 100, 270, 26);
    tbcLang->setExpanding(false);
    // The tab's index is the language number passed to SetLanguage. The captions follow in
    // ApplyLanguageTexts.
    for (int i = 0; i < 3; ++i)
        tbcLang->addTab(QString());

    pnlBottom = Place(new QWidget(pnlInputs), 0, 136, 392, 72);
    btnLogin = Place(new QPushButton(pnlBottom), 110, 6, 140, 28);
    btnCancel = Place(new QPushButton(pnlBottom), 260, 6, 120, 28);
    btnHelp = Place(new QToolButton(pnlBottom), 356, 42, 24, 24);
    btnHelp->setText(QStringLiteral("?"));
    btnHelp->setAutoRaise(true);
    chkSingle = NewCheckBox(pnlBottom, 110, 42, 200);
    btnDemoLogin = Place(new QPushButton(pnlBottom), 8, kDemoTopWithHelp, 94, 26);
    btnSeekHelp = Place(new QPushButton(pnlBottom), 8, kDemoTopAlone, 94, 26);
    btnSeekHelp->hide();
    tmrDemoAnswer = new QTimer(this);
    tmrDemoAnswer->setInterval(kDemoAnswerPollMs);

    pnlMemo = Place(new QWidget(pnlLogin), 0, 306, kDialogWidth, kDisclaimerHeight);
    mmoDisclaimer = Place(new QPlainTextEdit(pnlMemo), 8, 0, kDialogWidth - 16, kDisclaimerHeight - 4);
    mmoDisclaimer->setReadOnly(true);
    mmoDisclaimer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnlWeb = Place(new QWidget(pnlMemo), 8, 0, kDialogWidth - 16, kDisclaimerHeight - 4);
    pnlWeb->hide();
    pnlMinMeno = Place(new QWidget(pnlMemo), 0, 0, kDialogWidth, kMinDisclaimerHeight);
    pnlMinMeno->hide();
    lblInfo = NewPlainLabel("", pnlMinMeno, 12, 3);
    lblMinDisclaimer = NewPlainLabel("", pnlMinMeno, 12, 3);
    lblMinDisclaimer->setTextFormat(Qt::RichText);
    lblMinDisclaimer->setTextInteractionFlags(Qt::LinksAccessibleByMouse);

    sbStatus = new StatusBar(this);
    sbStatus->setGeometry(0, 306, 392, kStatusHeight);
    sbStatus->setSizeGripEnabled(false);
    lblStatus = NewPlainLabel("", sbStatus, 3, 4);
    lblStatus->setGeometry(3, 4, sbStatus->width() - 1, 15);

    SetDefaultButton(btnLogin);
    SetCancelButton(btnCancel);
    connect(btnLogin, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnLoginClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCancelClick(); }); });
    connect(imgAdd, &QToolButton::clicked, this, [this] { RunGuarded([this] { imgAddClick(); }); });
    // Connected only after the tabs exist, because adding the first tab already emits
    // currentChanged and would switch the language during construction.
    connect(tbcLang, &QTabBar::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { tbcLangChange(index); }); });
    // activated comes only from the user's choice, so filling the list or setting its index in
    // code does not reload the profile. The check boxes below use clicked for the same reason:
    // setChecked does not emit it.
    connect(cboProfile, &QComboBox::activated, this, [this] { RunGuarded([this] { cboProfileChange(); }); });
    connect(chkAutoNav, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chkAutoNavClick(); }); });
    connect(chkLoadUserId, &QCheckBox::clicked, this,
            [this] { RunGuarded([this] { chkLoadUserIdClick(); }); });
    connect(chkUseProxy, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chkUseProxyClick(); }); });
    connect(btnProxy, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { TfrmProxyTunnel(this).ShowProxyTunnel(); }); });
    connect(chkSingle, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chkSingleClick(); }); });
    connect(btnDemoLogin, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnDemoLoginClick(); }); });
    connect(btnSeekHelp, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSeekHelpClick(); }); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnHelpButtonClick(); }); });
    // Opens the stored address, not the one in the label's link text, which is there to make the
    // label clickable.
    connect(aclForgotPsw, &QLabel::linkActivated, this, [this] { qm::web::OpenWebLink(resetUrl_); });
    connect(tmrDemoAnswer, &QTimer::timeout, this, [this] { RunGuarded([this] { tmrDemoAnswerTimer(); }); });
    connect(lblMinDisclaimer, &QLabel::linkActivated, this, [] { LoginBoxHost->ShowDisclaimer(); });
    ApplyLanguageTexts();
    LayoutPanels();
}

TfrmLoginBox::~TfrmLoginBox()
{
    // The request's callbacks point to this dialog, so it goes before the widgets do. The status
    // sink is cleared only if it is still this dialog, so that one set later by others is kept.
    demoRequest.reset();
    if (LoginStatusSink == this)
        LoginStatusSink = nullptr;
}

QString TfrmLoginBox::StatusText() const
{
    return lblStatus->text();
}

// ---- Showing ----

bool TfrmLoginBox::ShowLogin(const char* userId, bool autoRelogin, bool defPort80)
{
    ApplyLanguageTexts();
    ClearInputs();
    // At most 16 bytes of the id are read, so it need not end within them. With saved ids in use,
    // the profile chosen in FormShow can still replace this text by its own saved id.
    if (LoginSettings.loadSaveUserId && userId)
        cboUserId->setEditText(
            QString::fromUtf8(userId, static_cast<qsizetype>(strnlen(userId, kUserIdLength))));
    chkAutoRelogin->setChecked(autoRelogin);
    chkDefPort80->setChecked(defPort80);
    chkUseProxy->setChecked(LoginSettings.useProxyTunnel);
    btnProxy->setEnabled(chkUseProxy->isChecked());
    chkDefPort80->setEnabled(!chkUseProxy->isChecked());
    {
        // Without the blocker a changed index would run tbcLangChange, which sets the language
        // again and reloads the profiles.
        const QSignalBlocker block(tbcLang);
        tbcLang->setCurrentIndex(CurrentLanguage());
    }
    statusCode_ = 0;
    // FormShow does the rest of the filling inside this call. The result is true only when
    // CloseLoggedIn ended the dialog with mrOk.
    return ShowModal() == mrOk;
}

void TfrmLoginBox::FormShow()
{
    // The order matters. PrepareOptions resets the server choice, so it comes before
    // ShowServerChoice; the groups are filled before an index is set among them; and a profile is
    // chosen before ReadLoginHome looks up its section.
    PrepareOptions();
    FocusInput();
    FillServerGroups();
    ShowServerChoice(ServerNav.useManualServer, ServerNav.manualServerIndex);
    FillProfiles(LoginSettings.saveProfileName);
    ReadLoginHome();
    Arrange();
    NewDemoRequest();
    DebugPrint("PublicFolder:%s", qm::RegistryFolder().c_str());
}

bool TfrmLoginBox::FormCloseQuery()
{
    // A trial answer still awaited is given up, as its callbacks would write to a closed dialog.
    // Closing itself is never refused.
    tmrDemoAnswer->stop();
    demoRequest.reset();
    return true;
}

void TfrmLoginBox::ApplyLanguageTexts()
{
    SetCaption(LangText(txt::SslLogin));
    lblProfile->setText(LangText(txt::Profile));
    mnuDeleteProfile->setText(LangText(txt::DeleteProfile));
    lblChangeServer->setText(LangText(txt::ChangeServer));
    chkAutoNav->setText(LangText(txt::ManualMode));
    lblUserId->setText(LangText(txt::UserId));
    chkLoadUserId->setText(LangText(txt::LoginSave));
    lblPassword->setText(LangText(txt::Password));
    // The same label names either input, so its text depends on which one ShowHostInput has shown.
    // isVisibleTo gives the right answer even while the dialog itself is hidden.
    lblNewHost->setText(LangText(txtNewHost->isVisibleTo(this) ? txt::Host : txt::Server));
    mnuDeleteHost->setText(LangText(txt::DeleteServer));
    chkDefPort80->setText(LangText(txt::Port80));
    btnProxy->setText(LangText(txt::Proxy));
    chkAutoRelogin->setText(LangText(txt::AutoReconnect));
    chkSingle->setText(LangText(txt::SimpleStyle));
    btnDemoLogin->setText(LangText(txt::Trial));
    btnSeekHelp->setText(LangText(txt::LoginHelp));
    aclForgotPsw->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(QString::fromUtf8(resetUrl_).toHtmlEscaped(), LangText(txt::ResetPassword)));
    // "&&" is a literal ampersand in a button caption.
    btnLogin->setText(LangText(txt::AcceptLogin));
    btnCancel->setText(LangText(txt::Cancel));
    btnHelp->setToolTip(LangText(txt::Help));
    lblLang->setText(LangText(txt::Lang));
    tbcLang->setTabText(0, LangText(txt::LoginEnglish));
    tbcLang->setTabText(1, LangText(txt::TraditionalChinese));
    tbcLang->setTabText(2, LangText(txt::SimplifiedChinese));
    // A label shows "&&" as it stands; the button's caption means one "&".
    lblInfo->setText(
        LangText(txt::TapAgreeLoginButtonAccept).replace(QStringLiteral("&&"), QStringLiteral("&")));
    lblInfo->adjustSize();
    lblMinDisclaimer->setText(
        QStringLiteral("<a href=\"#\">%1</a>").arg(LangText(txt::Disclaimer).toHtmlEscaped()));
    lblMinDisclaimer->adjustSize();
    // The link follows the text on its line, or starts the next when the
    // language's text leaves no room.
    const bool sameLine = lblInfo->x() + lblInfo->width() + 4 + lblMinDisclaimer->width() <= kDialogWidth - 8;
    // The limit is 392 - 8 = 384. With the info text at x 12 and 300 wide, a link 60 wide ends at
    // 12 + 300 + 4 + 60 = 376 and stays on the line at x 316; one 70 wide would end at 386 and
    // moves below.
    lblMinDisclaimer->move(sameLine ? lblInfo->x() + lblInfo->width() + 4 : lblInfo->x(),
                           sameLine ? lblInfo->y() : lblInfo->y() + lblInfo->height() + 2);
    // The panel's height follows the one or two lines of text. Arrange takes it as the height of
    // the disclaimer area on a small screen.
    pnlMinMeno->resize(kDialogWidth, lblMinDisclaimer->y() + lblMinDisclaimer->height() + 3);
    FitTexts(this);
}

void TfrmLoginBox::ClearInputs()
{
    {
        const QSignalBlocker block(cboProfile);
        cboProfile->setCurrentIndex(-1);
    }
    cboUserId->clear();
    cboUserId->setEditText(QString());
    txtPassword->clear();
    chkAutoRelogin->setChecked(false);
    chkDefPort80->setChecked(false);
    lblStatus->clear();
    cboChangeServer->clear();
    chkAutoNav->setChecked(false);
    // A login attempt may have left the buttons disabled, so a cleared dialog has to enable them
    // again.
    pnlBottom->setEnabled(true);
}

void TfrmLoginBox::PrepareOptions()
{
    // The proxy controls are offered only when the tunnel library is loaded.
    const bool tunnel = HttportLoaded();
    chkUseProxy->setVisible(tunnel);
    btnProxy->setVisible(tunnel);
    chkLoadUserId->setChecked(LoginSettings.loadSaveUserId);
    chkSingle->setVisible(!MachineOptions.DisableSimpleStyle);
    // A saved simple style does not count where the machine's options hide the box. isVisibleTo is
    // used because isVisible would be false as long as the dialog is not on screen.
    chkSingle->setChecked(LoginSettings.singleMode && chkSingle->isVisibleTo(this));
    // Called directly to bring the server list in line with the check box, as setting the box in
    // code runs no click handler.
    chkAutoNavClick();
}

void TfrmLoginBox::FocusInput()
{
    if (cboUserId->currentText().isEmpty())
        cboUserId->setFocus();
    else
        txtPassword->setFocus();
}

// The server row shows only where the profile offers manual server groups.
void TfrmLoginBox::ShowServerPanel()
{
    const bool shown = ServerNav.showManualNavBox;
    pnlServer->setVisible(shown);
    // With the server row, the profile starts at 32, the hosts at 64 and the panel is 128 high;
    // without it they start at 0 and 32 and the panel is 96 high. LayoutPanels then moves
    // everything below.
    const int top = shown ? pnlServer->height() : 0;
    pnlProfile->move(0, top);
    pnlHosts->move(0, top + pnlProfile->height());
    pnlHost->resize(pnlHost->width(), top + pnlProfile->height() + pnlHosts->height());
    LayoutPanels();
    if (!shown) {
        // A hidden manual mode must not stay on, or CheckInputs would ask for a server the user
        // cannot choose.
        chkAutoNav->setChecked(false);
        cboChangeServer->setCurrentIndex(-1);
    }
}

void TfrmLoginBox::FillServerGroups()
{
    // Clearing the list loses the choice, so its index is kept and set again. If the new list is
    // shorter, for example index 3 with three groups, nothing is chosen.
    const int chosen = cboChangeServer->currentIndex();
    cboChangeServer->clear();
    for (int32_t i = 0; i < ServerNav.groups.Count(); ++i)
        cboChangeServer->addItem(QString::fromUtf8(NavGroupName(*ServerNav.groups.At(i))).toUpper());
    cboChangeServer->setCurrentIndex(chosen < cboChangeServer->count() ? chosen : -1);
    ShowServerPanel();
}

void TfrmLoginBox::ShowServerChoice(bool manual, int32_t index)
{
    chkAutoNav->setChecked(manual);
    cboChangeServer->setEnabled(manual);
    SetBackground(cboChangeServer, manual ? clWindow : clGrayText);
    // Does not fire chkAutoNavClick, which would clear the choice. An index beyond the list
    // becomes -1, so the groups have to be filled before.
    cboChangeServer->setCurrentIndex(index < cboChangeServer->count() ? index : -1);
}

void TfrmLoginBox::WriteManualServers()
{
    const std::string section = FindSection();
    // Without a profile section there is nowhere to store the groups, and that is not reported as
    // an error. A failed write is.
    if (section.empty())
        return;
    TIniFile ini = ProfileFile();
    if (!WriteProfileServerGroups(ini, section))
        QueuePopupMsg(kProfileWriteError, "Write Manual Server Host Error");
}

void TfrmLoginBox::ApplyLanguage()
{
    // Reloading the profile for the new language would put its saved user id
    // over the one typed beside the typed password, and the next login would
    // pair the wrong id with that password.
    const QString typedUserId = cboUserId->currentText();
    ApplyLanguageTexts();
    // The argument is worked out before FillProfiles clears the list, while the old name is still
    // in the box. The section is passed because the display name changes with the language and the
    // section does not.
    FillProfiles(FindSection());
    if (!typedUserId.isEmpty()) {
        // Selects the matching saved id if there is one. An unknown id gives -1, which empties the
        // edit, so the typed text has to be set after it.
        cboUserId->setCurrentIndex(cboUserId->findText(typedUserId));
        cboUserId->setEditText(typedUserId);
    }
    ReadLoginHome();
    Arrange();
}

// ---- Status, as the login state machine reports it ----

void TfrmLoginBox::SetStatus(const char* text, int32_t code)
{
    // Kept for later calls: SetProgress tests it when a login fails, and the help button adds it
    // to its address.
    statusCode_ = code;
    // Every failure leaves the dialog usable, whatever the sign of its code;
    // only a quietly refused system switch keeps it disabled.
    if (code != 0 && code != kSwitchRefusedQuietly)
        pnlBottom->setEnabled(true);
    SetTextColor(lblStatus, code != 0 ? clRed : clBtnText);
    lblStatus->setText(QString::fromUtf8(text ? text : ""));
}

void TfrmLoginBox::SetProgress(TLoginStep step)
{
    // Reads the code of the last SetStatus, so a quiet refusal has to be reported there before the
    // step fails, or the buttons would come back.
    if (step == TLoginStep::Failed && statusCode_ != kSwitchRefusedQuietly)
        pnlBottom->setEnabled(true);
}

void TfrmLoginBox::CloseLoggedIn()
{
    // Ends the ShowModal call in ShowLogin, which then returns true.
    SetModalResult(mrOk);
}

void TfrmLoginBox::OnLoginRequest()
{
    // Login and the new-profile button are blocked while the cloud profile loads. Afterwards the
    // loading text is cleared, but a notice from the session that has since taken its place stays.
    // Calls with the button already enabled leave the status alone.
    if (LoginRequest == kLoginRequestCloudLoading) {
        SetStatus(GetLangText(txt::OddLotLoading), 0);
        btnLogin->setEnabled(false);
    } else if (!btnLogin->isEnabled()) {
        if (lblStatus->text().toStdString() != LoginSession.lastNotice)
            SetStatus("", 0);
        btnLogin->setEnabled(true);
    }
    imgAdd->setEnabled(btnLogin->isEnabled());
}

// ---- Event handlers ----

bool TfrmLoginBox::CheckInputs()
{
    // Only the first problem is reported, in the order host, user id, password, server group. Of
    // the two host inputs, just the one shown is tested.
    TextId failure = txt::NoText;
    if ((txtNewHost->isVisibleTo(this) && txtNewHost->text().isEmpty()) ||
        (cboNewHost->isVisibleTo(this) && cboNewHost->currentText().isEmpty()))
        failure = txt::InvalidHost;
    else if (cboUserId->currentText().isEmpty())
        failure = txt::InvalidUserId;
    else if (txtPassword->text().isEmpty())
        failure = txt::InvalidPassword;
    else if (chkAutoNav->isChecked() && cboChangeServer->currentIndex() < 0)
        failure = txt::SelectServerFirst;
    if (failure == txt::NoText)
        return true;
    MessageBox(LangText(failure), Caption(), MB_OK);
    return false;
}

void TfrmLoginBox::btnLoginClick()
{
    DebugPrint("Login...");
    // Runs before the inputs are checked, so an attempt that CheckInputs turns down has reset the
    // session's data as well.
    if (LoginMainHooks.resetSessionData)
        LoginMainHooks.resetSessionData();
    if (!CheckInputs())
        return;
    // Blocks a second click while the login runs. SetStatus or SetProgress enables the buttons
    // again on failure.
    pnlBottom->setEnabled(false);
    demoLogin_ = false;
    // Set before SaveProfileChoice, which writes manualServerIndex into the profile. Outside
    // manual mode the index is -1.
    ServerNav.useManualServer = chkAutoNav->isChecked();
    ServerNav.manualServerIndex = chkAutoNav->isChecked() ? cboChangeServer->currentIndex() : -1;
    const bool typed = txtNewHost->isVisibleTo(this);
    // A typed host is used as it is. The box shows display names, which HostOfName turns into a
    // host by means of the lists kept in SetNewHost.
    const std::string host = typed ? txtNewHost->text().toStdString()
                                   : HostOfName(cboNewHost->currentText().toStdString(), hostList_,
                                                hostNameList_, CurrentLanguage());
    SaveProfileChoice(host);
    SetNavigationTradeHosts(host.c_str(), "", "");
    const std::string user = cboUserId->currentText().toStdString().substr(0, 100);
    char password[101];
    QByteArray typedPassword = txtPassword->text().toUtf8();
    // The field holds at most 16 characters, which take no more than 48 bytes in UTF-8, so the
    // buffer of 101 does not cut the password.
    std::snprintf(password, sizeof(password), "%s", typedPassword.constData());
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on a buffer that is not
    // read again. The converted bytes are wiped here, the local buffer once SetLoginHosts has
    // returned.
    OPENSSL_cleanse(typedPassword.data(), static_cast<size_t>(typedPassword.size()));
    LoginSettings.singleMode = chkSingle->isChecked();
    // A last-used host shown after the profile's own list is no entry of
    // that list: it is connected by itself.
    const int32_t index = typed ? -1 : cboNewHost->currentIndex();
    // With three hosts in the profile, indexes 0 to 2 are from the list. Index 3 is the added
    // last-used host, so an empty list and -1 are passed with it.
    const bool fromList = index >= 0 && index < ProfileHostCount(hostList_, hostNameList_);
    SetLoginHosts(host.c_str(), "", "", user.c_str(), password, chkAutoRelogin->isChecked(),
                  chkDefPort80->isChecked(), fromList ? hostList_.c_str() : "", fromList ? index : -1, false);
    OPENSSL_cleanse(password, sizeof(password));
    txtPassword->clear();
    // A profile already read can connect at once. Otherwise the request is marked as pending and
    // the loading text shown; no connection is started here.
    if (LoginRequest == kLoginRequestProfileReady) {
        Connect2();
    } else {
        LoginRequest = kLoginRequestPending;
        SetStatus(GetLangText(txt::OddLotLoading), 0);
    }
}

void TfrmLoginBox::btnCancelClick()
{
    // Cancel ends the program through the main window's own closing rules;
    // when they keep it open, the dialog stays.
    QWidget* main = MainForm();
    auto* mainForm = qobject_cast<Form*>(main);
    // A main window that is a Form is closed by the Form's own Close, any other by Qt's close.
    // With no main window there is nothing to refuse, so the dialog may end.
    const bool closing = mainForm ? mainForm->Close() : (main ? main->close() : true);
    if (closing && IsModal())
        SetModalResult(mrCancel);
}

void TfrmLoginBox::tbcLangChange(int index)
{
    // QTabBar reports -1 when no tab is current, and that is no language.
    if (index < 0 || index > 2)
        return;
    SetLanguage(index);
    ApplyLanguage();
}

void TfrmLoginBox::chkAutoNavClick()
{
    // Each switch of the mode drops the server chosen before, so turning manual mode on always
    // asks for a new choice.
    cboChangeServer->setCurrentIndex(-1);
    cboChangeServer->setEnabled(chkAutoNav->isChecked());
    SetBackground(cboChangeServer, chkAutoNav->isChecked() ? clWindow : clGrayText);
}

void TfrmLoginBox::chkLoadUserIdClick()
{
    LoginSettings.loadSaveUserId = chkLoadUserId->isChecked();
}

void TfrmLoginBox::chkUseProxyClick()
{
    LoginSettings.useProxyTunnel = chkUseProxy->isChecked();
    btnProxy->setEnabled(chkUseProxy->isChecked());
    // The proxy tunnel and port 80 exclude each other in the dialog: using the proxy disables the
    // port's box but leaves its check mark.
    chkDefPort80->setEnabled(!chkUseProxy->isChecked());
}

void TfrmLoginBox::chkSingleClick()
{
    LoginSettings.singleMode = chkSingle->isChecked();
}

// ---- Login profiles ----

TIniFile TfrmLoginBox::ProfileFile() const
{
    return TIniFile(LoginProfilePath(LoginSettings.loginProfileIni));
}

void TfrmLoginBox::FillProfiles(const std::string& wantedSection)
{
    // Clearing and filling the list changes the index several times; the blocker keeps these steps
    // from being reported. The profile is loaded once, below.
    const QSignalBlocker block(cboProfile);
    cboProfile->clear();
    QString wantedName;
    for (const TLoginProfileName& profile : ReadProfileNames(ProfileFile(), CurrentLanguage())) {
        const QString name = QString::fromUtf8(profile.displayName);
        // A sorted list, as the form's.
        int at = 0;
        // Each name goes before the first one not smaller than it: "C" into "A", "D" stops at
        // index 1. The order is that of QString's plain comparison, not of the user's language.
        while (at < cboProfile->count() && cboProfile->itemText(at) < name)
            ++at;
        cboProfile->insertItem(at, name);
        if (!wantedSection.empty() && profile.section == wantedSection)
            wantedName = name;
    }
    // Selected by name after the loop, because later insertions would shift an index remembered
    // earlier. A wanted section that was not found falls back to the first profile, and an empty
    // list to a new one.
    cboProfile->setCurrentIndex(wantedName.isEmpty() ? -1 : cboProfile->findText(wantedName));
    if (cboProfile->count() > 0 && cboProfile->currentIndex() < 0)
        cboProfile->setCurrentIndex(0);
    if (cboProfile->currentIndex() >= 0)
        ChooseProfile();
    else
        NewProfile();
}

std::string TfrmLoginBox::FindSection()
{
    std::string text = cboProfile->currentText().toStdString();
    // With no name chosen the last system id is looked up instead. The call also has an effect: it
    // stores the id it found, so callers can read LoginSettings.profileSystemId right after it.
    if (text.empty())
        text = LoginSettings.profileSystemId;
    const TProfileSection found = FindProfileSection(ProfileFile(), text);
    LoginSettings.profileSystemId = found.systemId.substr(0, 100);
    return found.section;
}

void TfrmLoginBox::cboProfileChange()
{
    ChooseProfile();
}

void TfrmLoginBox::ChooseProfile()
{
    // FindSection runs first because it updates profileSystemId, which is tested two lines below.
    // Marking the profile as ready lets btnLoginClick connect at once.
    ReadServerHost(FindSection());
    ReadLoginHome();
    LoginSettings.profileBySystemId = !LoginSettings.profileSystemId.empty();
    LoginRequest = kLoginRequestProfileReady;
    ShowHostInput();
}

void TfrmLoginBox::ShowHostInput()
{
    // No profile name means a host typed by hand; the profile box is then grey to show that it is
    // not in use.
    const bool typed = cboProfile->currentText().isEmpty();
    txtNewHost->setVisible(typed);
    cboNewHost->setVisible(!typed);
    lblNewHost->setText(LangText(typed ? txt::Host : txt::Server));
    SetBackground(cboProfile, typed ? clSilver : clWindow);
}

void TfrmLoginBox::ReadServerHost(const std::string& section)
{
    const TIniFile ini = ProfileFile();
    if (section.empty()) {
        DebugPrint("ReadServerHost : No profile ");
        return;
    }
    // A section missing from the file leaves hosts, user ids and groups as they were.
    if (!ini.SectionExists(section))
        return;
    try {
        const TProfileHosts hosts = ReadProfileHosts(ini, section);
        SetNewHost(hosts.host, hosts.hostList, hosts.nameList);
        if (LoginSettings.loadSaveUserId) {
            // The saved id is set before the list is filled, because FillUserIds keeps whatever id
            // the edit shows at that moment.
            cboUserId->setEditText(QString::fromUtf8(ini.ReadString(section, "UserId", "")));
            FillUserIds(ini.ReadString(section, "UserIdList", ""));
            if (cboUserId->currentText().isEmpty())
                cboUserId->setFocus();
        }
        // The groups are read first, then listed, and the saved choice is set last, since
        // ShowServerChoice checks its index against the filled list.
        ReadProfileServerGroups(ini, section);
        FillServerGroups();
        ShowServerChoice(ini.ReadBool(section, "UseManualServer", false),
                         ini.ReadInteger(section, "ManualServerIndex", -1));
        // The probes after the login race the chosen profile's cloud links.
        const std::array<std::string, 5> cloud = ReadProfileCloudLinks(ini, section);
        std::copy(cloud.begin(), cloud.end(), std::begin(CloudState.cloudLinks));
    } catch (const std::exception& exception) {
        FatalError("ReadServerHost Exception![%s]", exception.what());
    }
}

void TfrmLoginBox::SetNewHost(const std::string& host, const std::string& hostList,
                              const std::string& nameList)
{
    cboNewHost->clear();
    hostList_.clear();
    hostNameList_.clear();
    // One list without the other gives no choices: the box stays empty and CheckInputs then
    // reports an invalid host.
    if (hostList.empty() || nameList.empty())
        return;
    const THostChoices choices = ProfileHostChoices(host, hostList, nameList, CurrentLanguage());
    for (const std::string& name : choices.names)
        cboNewHost->addItem(QString::fromUtf8(name));
    // The lists are kept as the profile has them, because the login needs them again to find the
    // host of the chosen name and to tell whether it belongs to the list.
    hostList_ = hostList;
    hostNameList_ = nameList;
    cboNewHost->setCurrentIndex(choices.chosen);
}

void TfrmLoginBox::FillUserIds(const std::string& userIdList)
{
    // Clearing the box also empties its edit, so the id shown is saved and put back, whether or
    // not it is in the new list.
    const QString current = cboUserId->currentText();
    cboUserId->clear();
    for (const std::string& id : SplitDelimitedText(userIdList, ';'))
        cboUserId->addItem(QString::fromUtf8(id));
    cboUserId->setCurrentIndex(cboUserId->findText(current));
    cboUserId->setEditText(current);
}

void TfrmLoginBox::SaveProfileChoice(const std::string& host)
{
    std::string section;
    if (!cboProfile->currentText().isEmpty()) {
        section = FindSection();
        TIniFile ini = ProfileFile();
        // The writes are joined by "&&", so the first one to fail skips the rest and a single
        // message is shown. The login goes on either way.
        if (!section.empty() &&
            !(ini.WriteString(section, "UserId", cboUserId->currentText().toStdString()) &&
              ini.WriteBool(section, "UseManualServer", chkAutoNav->isChecked()) &&
              ini.WriteInteger(section, "ManualServerIndex", ServerNav.manualServerIndex) &&
              ini.WriteString(section, "Host", host.substr(0, 200))))
            QueuePopupMsg(kProfileWriteError, "Write Server Host Error");
    }
    // Holds the section, not the display name, as FormShow passes it to FillProfiles. Without a
    // profile it becomes empty.
    LoginSettings.saveProfileName = section.substr(0, 200);
}

void TfrmLoginBox::imgAddClick()
{
    NewProfile();
}

void TfrmLoginBox::NewProfile()
{
    // ForgetProfile has to run before ShowHostInput, which offers the typed host only once the
    // profile box is empty.
    ClearInputs();
    ForgetProfile();
    ShowHostInput();
    txtNewHost->setFocus();
}

void TfrmLoginBox::ForgetProfile()
{
    LoginSettings.saveProfileName.clear();
    LoginSettings.profileSystemId.clear();
    {
        const QSignalBlocker block(cboProfile);
        cboProfile->setCurrentIndex(-1);
    }
    cboNewHost->clear();
    hostList_.clear();
    hostNameList_.clear();
    cboUserId->clear();
    cboUserId->setEditText(QString());
    // No profile is ready any more, so a login from here is marked as pending instead of
    // connecting at once.
    LoginRequest = kLoginRequestNone;
    LoginSettings.profileBySystemId = false;
}

void TfrmLoginBox::mnuDeleteProfileClick()
{
    if (!cboProfile->currentText().isEmpty()) {
        const std::string section = FindSection();
        TIniFile ini = ProfileFile();
        if (!ini.EraseSection(section))
            QueuePopupMsg(kProfileWriteError, "Delete Server List Error");
    }
    // Forgets the deleted profile before the list is read again. The saved name is empty by then,
    // so FillProfiles chooses the first profile left, or starts a new one.
    ForgetProfile();
    FillProfiles(LoginSettings.saveProfileName);
}

void TfrmLoginBox::mnuDeleteHostClick()
{
    if (cboNewHost->count() == 0)
        return;
    const std::string section = FindSection();
    TIniFile ini = ProfileFile();
    if (!DeleteProfileHost(ini, section, cboNewHost->currentText().toStdString(), CurrentLanguage()))
        QueuePopupMsg(kProfileWriteError, "Delete Server List Error");
    // Reads the whole profile again, so the server box and the kept host lists match the file
    // after the deletion.
    ReadServerHost(section);
}

// ---- Home links and the trial login ----

int32_t TfrmLoginBox::ReadLoginHome()
{
    const std::string section = FindSection();
    const TIniFile ini = ProfileFile();
    // Without a section the links stay as they are. A section missing from the file sets only the
    // default trial address. Just a section that was read returns 0.
    if (section.empty()) {
        DebugPrint("ReadLoginHome : No profile ");
        return -1;
    }
    if (!ini.SectionExists(section)) {
        DebugPrint("Set Demo Login : ReadLoginHome SectionExists");
        SetDemoLink(qm::kDefaultDemoUrl, "");
        return -1;
    }
    const std::string demo = ini.ReadString(section, "DemoLogin", "");
    SetHomeLinks(ini.ReadString(section, "HomeHelp", ""), demo, ini.ReadString(section, "LoginLogo", ""),
                 ini.ReadString(section, "LoginSysName", ""), ini.ReadString(section, "ResetPsw", ""));
    DebugPrint("Set Demo Login : ReadLoginHome : ---------");
    DebugPrint("Set Demo Login : ReadLoginHome : %s", demo.c_str());
    return 0;
}

void TfrmLoginBox::SetHomeLinks(const std::string& help, const std::string& demo, const std::string& page,
                                const std::string& systemId, const std::string& reset)
{
    const int32_t lang = CurrentLanguage();
    helpUrl = qm::HomeLinkUrl(help, systemId, lang);
    // Has to be set before SetDemoLink, which places the trial button according to whether this
    // one is shown.
    btnSeekHelp->setVisible(!helpUrl.empty());
    SetDemoLink(demo, systemId);
    loginPageUrl_ = qm::HomeLinkUrl(page, systemId, lang);
    if (!loginPageUrl_.empty()) {
        char version[32];
        // "%g" drops trailing zeros, so a version of 2.50 is sent as "&app_ver=2.5".
        std::snprintf(version, sizeof version, "&app_ver=%g", kTerminalVersion);
        loginPageUrl_ += version;
    }
    // An address that does not fit the page's buffer is not loaded half.
    if (loginPageUrl_.size() > kLoginPageMax) {
        WriteLog("Login page address too long");
        loginPageUrl_.clear();
    }
    LoadLoginPage();
    resetUrl_ = qm::HomeLinkUrl(reset, systemId, lang);
    aclForgotPsw->setVisible(!resetUrl_.empty());
    // The reset link's text contains resetUrl_, so the labels are built again once the address is
    // known.
    ApplyLanguageTexts();
}

void TfrmLoginBox::SetDemoLink(const std::string& url, const std::string& systemId)
{
    demoUrl = url;
    demoSystemId = systemId;
    DebugPrint("Set Demo Login : %s", url.c_str());
    const bool shown = !url.empty();
    btnDemoLogin->setVisible(shown);
    btnDemoLogin->move(btnDemoLogin->x(),
                       shown && !btnSeekHelp->isVisibleTo(this) ? kDemoTopAlone : kDemoTopWithHelp);
}

void TfrmLoginBox::NewDemoRequest()
{
    // The old timer is stopped first, so it does not poll the new request before that has been
    // started. Assigning the new request destroys the one before it.
    tmrDemoAnswer->stop();
    demoRequest = std::make_unique<qm::TDemoLogin>();
    demoRequest->onStatus = [this](const std::string& text, int32_t code) { SetStatus(text.c_str(), code); };
    demoRequest->onAccount = [this](qm::TDemoAccount& account) { DemoLoginInfo(account); };
}

void TfrmLoginBox::btnDemoLoginClick()
{
    if (!demoRequest)
        NewDemoRequest();
    // Polling starts only when the request could be started, which a result of 0 tells.
    if (demoRequest->Start(demoUrl, demoSystemId, CurrentLanguage()) == 0)
        tmrDemoAnswer->start();
}

void TfrmLoginBox::tmrDemoAnswerTimer()
{
    // Keeps polling while the request is busy and Poll has nothing final. Once it is done, or the
    // request is gone, the timer stops.
    if (demoRequest && demoRequest->Busy() && !demoRequest->Poll())
        return;
    tmrDemoAnswer->stop();
}

void TfrmLoginBox::DemoLoginInfo(qm::TDemoAccount& account)
{
    demoLogin_ = true;
    LoginSettings.singleMode = chkSingle->isChecked();
    qm::ApplyDemoAccount(account, chkAutoRelogin->isChecked(), chkDefPort80->isChecked());
}

// ---- Login page, disclaimer and size ----

void TfrmLoginBox::LoadLoginPage()
{
    std::string page = loginPageUrl_;
    if (page.empty()) {
        // The local page depends on the language number, for example "login0.htm" for language 0.
        // A missing or empty file means no login page at all.
        const std::string file = GetExePath() + "login" + std::to_string(CurrentLanguage()) + ".htm";
        if (IsPageFile(file))
            page = FileAddress(file);
    }
    webLoginShown_ = !page.empty();
    // The browser is made only when a page is first needed. Later it is hidden and shown again,
    // not created anew.
    if (webLoginShown_ && !webLogin) {
        webLogin = new qm::web::TCppWebBrowser(this);
        webLogin->setGeometry(0, 0, kDialogWidth, kWebLoginHeight);
        webLogin->OnStatusTextChange = [this](const std::string& text) { webStatusText = text; };
        // A page's new window opens the link under the pointer in the desktop's browser.
        webLogin->OnNewWindow = [this]() -> qm::web::TCppWebBrowser* {
            if (!webStatusText.empty())
                qm::web::OpenWebLink(webStatusText);
            // Returning null keeps the browser from opening a window of its own, as the link has
            // already gone to the desktop's browser.
            return nullptr;
        };
    }
    if (webLogin)
        webLogin->setVisible(webLoginShown_);
    LayoutPanels();
    if (webLoginShown_) {
        webLogin->Navigate("about:blank");
        webLogin->Navigate(page);
    }
}

void TfrmLoginBox::Arrange()
{
    const QWidget* main = MainForm();
    // A main window 720 high still counts as small, one 721 high does not. Without a main window
    // the small form is used.
    const bool small = !main || main->height() <= kSmallScreenHeight;
    pnlMinMeno->setVisible(small);
    mmoDisclaimer->setVisible(false);
    pnlWeb->setVisible(false);
    // Sized before LoadLoginPage, which calls LayoutPanels and so needs the final height of this
    // panel.
    pnlMemo->resize(pnlMemo->width(), small ? pnlMinMeno->height() : kDisclaimerHeight);
    LoadLoginPage();
    if (!small)
        LoadDisclaimer();
}

// The first that exists: the system's page in the data folder, the broker's
// disclaimer address, a page beside the program, the text file.
void TfrmLoginBox::LoadDisclaimer()
{
    const int32_t lang = CurrentLanguage();
    const std::string dataPage = GetDataFolder() + "/" + qm::SafeSystemId(LoginSettings.profileSystemId) +
                                 "_disclaimer" + std::to_string(lang) + ".html";
    const std::string base = LoginBoxHost->DisclaimerBaseAddress();
    const std::string programPage = GetExePath() + "disclaimer" + std::to_string(lang) + ".html";
    // With an empty data folder the path would begin at the root directory, so the folder is
    // tested before the file.
    if (!GetDataFolder().empty() && IsPageFile(dataPage))
        ShowWebDisclaimer(FileAddress(dataPage));
    else if (!base.empty())
        ShowWebDisclaimer(base + "/disclaimer.php?langid=" + std::to_string(lang));
    else if (IsPageFile(programPage))
        ShowWebDisclaimer(FileAddress(programPage));
    else
        ShowTextDisclaimer();
}

void TfrmLoginBox::ShowWebDisclaimer(const std::string& address)
{
    // Made on first use and kept. If a page fails to load, the handler falls back to the text
    // file, whichever of the web sources it was.
    if (!webDisclaimer) {
        webDisclaimer = new qm::web::TCppWebBrowser(pnlWeb);
        webDisclaimer->setGeometry(0, 0, pnlWeb->width(), pnlWeb->height());
        webDisclaimer->OnDocumentComplete = [this](bool ok) {
            if (!ok)
                ShowTextDisclaimer();
        };
    }
    mmoDisclaimer->hide();
    pnlWeb->show();
    webDisclaimer->Navigate(address);
}

void TfrmLoginBox::ShowTextDisclaimer()
{
    pnlWeb->hide();
    mmoDisclaimer->show();
    // The name has no folder, so the file is looked for in the working directory, unlike the page
    // beside the program. If it cannot be opened, a message takes its place.
    const std::string file = "disclaimer" + std::to_string(CurrentLanguage()) + ".txt";
    std::ifstream in(file);
    if (!in) {
        mmoDisclaimer->setPlainText(LangText(txt::DisclaimerFileMissing));
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    mmoDisclaimer->setPlainText(QString::fromUtf8(text.str()));
}

// Login page on top, then the inputs (the server row only when shown) and
// the disclaimer, then the status line.
void TfrmLoginBox::LayoutPanels()
{
    // With panels of 96, 210 and 133, the inputs start at 96, the memo at 306 and pnlLogin is 439
    // high. Without a login page the window is 439 + 24 = 463 high; the page adds 122, which makes
    // 585.
    pnlInputs->move(0, pnlHost->height());
    pnlMemo->move(0, pnlInputs->y() + pnlInputs->height());
    pnlLogin->resize(kDialogWidth, pnlMemo->y() + pnlMemo->height());
    const int top = webLoginShown_ ? kWebLoginHeight : 0;
    pnlLogin->move(0, top);
    sbStatus->move(0, top + pnlLogin->height());
    SetClientSize(kDialogWidth, sbStatus->y() + kStatusHeight);
}

void TfrmLoginBox::btnHelpButtonClick()
{
    // The longer form takes 25 characters plus at most 11 for the number, so it fits the buffer.
    char help[64];
    if (statusCode_ != 0)
        std::snprintf(help, sizeof help, "help=01010000&error_code=%d", statusCode_);
    else
        std::snprintf(help, sizeof help, "help=01010000");
    LoginBoxHost->OpenHelp(help);
}

void TfrmLoginBox::btnSeekHelpClick()
{
    qm::web::OpenWebLink(helpUrl);
}

void RegisterLoginBox()
{
    // The main window becomes the owner, so it has to exist before this call.
    frmLoginBox = new TfrmLoginBox(MainForm());
}
