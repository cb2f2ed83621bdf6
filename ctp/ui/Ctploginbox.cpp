/*
 * Runs the futures login, from choosing a broker to a finished, refused or abandoned session. Open
 * resets the box, loads the broker directory and fills the lists; btnLoginClick checks the
 * entries, copies them to the shared CtpData() and starts the connection. The outcome comes back
 * through LoginCompleted, LoginRefused or the time-out. Two fields steer this: timeOutAt_ is the
 * deadline, with 0 for no wait, and completed_ tells FormClose whether to keep the session or shut
 * it down.
 */
#include "ctp/ui/Ctploginbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctpbrokers.h"
#include "ctp/Ctpconfig.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctpchoices.h"
#include "ctp/ui/Ctpproxy.h"
#include "ctp/ui/Ctpsettlement.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Statusbar.h"
#include "platform/gui/Timer.h"
#include "services/Webopeners.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

using qm::gui::LangText;

namespace {

// The broker id of the futures record: 10 characters and the terminator.
constexpr size_t kCtpBrokerIdMax = 10;

// The stored broker directory group named `group` of broker `brokerId`.
const qm::xml::Node* ChosenGroup(const std::string& brokerId, const std::string& group)
{
    // Walks from the broker to its "Servers" element and on to the "item" of that group. A missing
    // step gives null, which callers must check. The node returned stays part of the directory.
    const qm::xml::Node* broker = FindConfigNode(GetBrokerNodes(), "Broker", brokerId);
    const qm::xml::Node* servers = broker ? broker->FirstElement("Servers") : nullptr;
    return servers ? FindConfigNode(servers, "item", group) : nullptr;
}

} // namespace

void TfrmCtpLoginBox::Register()
{
    // The constructor just builds the controls. Loading the directory and showing the box is the
    // work of Open, which is hooked in here through onFound.
    qm::wm::RegisterWindowClass<TfrmCtpLoginBox>(
        {.forbiddenBy = {Right::NoCtpLoginBox},
         .instances = qm::wm::Instances::KeepOne,
         .onFound = [](qm::gui::Form& window) { static_cast<TfrmCtpLoginBox&>(window).Open(); }});
    qm::wm::Answer<qm::wm::LanguageEvent, TfrmCtpLoginBox>(
        [](TfrmCtpLoginBox& w, qm::wm::LanguageEvent&) { w.UpdateLanguage(); });
}

TfrmCtpLoginBox::TfrmCtpLoginBox(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::TopLevel, .position = qm::gui::FormPosition::MainFormCenter}, owner)
{
    setObjectName("frmCtpLoginBox");
    auto* layout = new QVBoxLayout(this);
    btnHelp = new qm::gui::CaptionButtons(this);
    btnHelp->Add("?", QString());
    btnHelp->OnClick = [](int, bool) { OpenWebHelp("help=16010000"); };
    layout->addWidget(btnHelp, 0, Qt::AlignRight);
    auto* grid = new QGridLayout;
    // Takes the label member by reference and creates it here, so the field has to exist before
    // the call. As the label's buddy, the field gets the focus when the label's shortcut key is
    // used.
    const auto row = [&](int at, QLabel*& label, QWidget* field) {
        label = new QLabel(this);
        label->setBuddy(field);
        grid->addWidget(label, at, 0);
        grid->addWidget(field, at, 1);
    };
    cboHost = new QComboBox(this);
    cboHost->setObjectName("cboHost");
    cboHost->setMinimumContentsLength(24);
    row(0, lblServer, cboHost);
    cboNetwork = new QComboBox(this);
    cboNetwork->setObjectName("cboNetwork");
    row(1, lblNetWork, cboNetwork);
    txtUserId = new QLineEdit(this);
    txtUserId->setObjectName("txtUserId");
    txtUserId->setMaxLength(15);
    row(2, lblUserId, txtUserId);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName("txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setMaxLength(40);
    row(3, lblPassword, txtPassword);
    chkCtpProxy = new QCheckBox(this);
    chkCtpProxy->setObjectName("chkCtpProxy");
    grid->addWidget(chkCtpProxy, 4, 1);
    layout->addLayout(grid);

    mmoDisclaimer = new QPlainTextEdit(this);
    mmoDisclaimer->setObjectName("mmoDisclaimer");
    mmoDisclaimer->setReadOnly(true);
    layout->addWidget(mmoDisclaimer, 1);

    auto* buttons = new QHBoxLayout;
    btnSet = new QPushButton(this);
    btnSet->setObjectName("btnSet");
    btnLogin = new QPushButton(this);
    btnLogin->setObjectName("btnLogin");
    btnClose = new QPushButton(this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnSet);
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    sbCtpStatus = new qm::gui::StatusBar(this);
    sbCtpStatus->setObjectName("sbCtpStatus");
    sbCtpStatus->AddPanel(0);
    layout->addWidget(sbCtpStatus);

    tmrCtpLoginTimeOut = new qm::gui::Timer(this, 250);
    // The timer just polls. The moment that counts is timeOutAt_, which the handler compares with
    // the clock.
    tmrCtpLoginTimeOut->OnTimer = [this] { tmrCtpLoginTimeOutTimer(); };
    // Lets the broker directory code fill the two combo boxes without knowing about Qt widgets.
    brokers_ = std::make_unique<TCtpComboChoices>(cboHost);
    groups_ = std::make_unique<TCtpComboChoices>(cboNetwork);

    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    // Enter gets here even while the Login button is disabled, which is why btnLoginClick tests
    // the button's state itself.
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { btnLoginClick(); });
    // activated is emitted for a user's choice only. Filling or selecting in code therefore does
    // not run cboHostChange, which would replace the user id and clear the password.
    connect(cboHost, &QComboBox::activated, this, [this] { cboHostChange(); });
    SetBounds(Left(), Top(), 420, 420);
    UpdateLanguage();
}

TfrmCtpLoginBox::~TfrmCtpLoginBox()
{
    // The configuration outlives each closing of the box, because FormClose merely hides it; it is
    // released with the window.
    FreeCtpConfig();
}

void TfrmCtpLoginBox::UpdateLanguage()
{
    SetCaption(LangText(txt::CtpLogin));
    lblServer->setText(LangText(txt::CtpBrokerageFirm));
    lblNetWork->setText(LangText(txt::Server));
    lblUserId->setText(LangText(txt::CtpUserId));
    lblPassword->setText(LangText(txt::CtpPassword));
    // "&&" shows one "&".
    chkCtpProxy->setText(LangText(txt::CtpProxy));
    btnLogin->setText(LangText(txt::AcceptLogin));
    btnClose->setText(LangText(txt::CtpLoginCancel));
    btnSet->setText(LangText(txt::CtpSettings));
    // The file name contains the language, so the text has to be read again on every change.
    LoadDisclaimer();
}

void TfrmCtpLoginBox::LoadDisclaimer()
{
    // Read from the program folder only, never from whatever folder the
    // program was started in.
    char name[32];
    // Language value 2 gives "ctp_disclaimer2.txt". The longest 32-bit number has 11 characters,
    // making 14 + 11 + 4 and the terminator, 30 in all, which fits the buffer.
    std::snprintf(name, sizeof name, "ctp_disclaimer%d.txt", static_cast<int>(CurrentLanguage()));
    QFile file(QString::fromStdString(GetExePath() + name));
    // Reads at most 1 << 20 bytes, which is 1,048,576, so a huge file cannot flood the box.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        mmoDisclaimer->setPlainText(QString::fromUtf8(file.read(1 << 20)));
    else
        mmoDisclaimer->setPlainText(LangText(txt::DisclaimerFileMissing));
}

bool TfrmCtpLoginBox::Open()
{
    // Clears the mark of an earlier successful login. Left set, it would make FormClose skip the
    // shutdown when this new attempt is abandoned.
    completed_ = false;
    sbCtpStatus->SetPanelText(0, QString());
    EnableLoginControls(true);
    txtPassword->clear();
    // Without the directory there is no broker to choose, so the box is hidden and false tells the
    // caller that it did not open.
    if (LoadCtpConfig() != 0) {
        Hide();
        qm::gui::MessageBox(LangText(txt::CtpConfigLoadError), LangText(txt::CtpBrokerCaption));
        return false;
    }
    LoadLoginBrokerLists(*brokers_, *groups_);
    ReadCtpSettings();
    if (const TCtpConfig* config = CtpConfig())
        txtUserId->setText(qm::gui::FromUtf8(config->Values.LoginUserID));
    Show();
    BringToFront();
    (txtUserId->text().isEmpty() ? txtUserId : txtPassword)->setFocus();
    return true;
}

void TfrmCtpLoginBox::cboHostChange()
{
    // The groups of the new broker must be in the list before one can be selected.
    // GetBrokerLoginDefaults returns the stored user id and hands back the group through network,
    // which SelectServerGroup then picks.
    const std::string display = cboHost->currentText().toStdString();
    FillServerGroupCombo(display);
    std::string network;
    txtUserId->setText(qm::gui::FromUtf8(GetBrokerLoginDefaults(BrokerIdOfText(display), network)));
    SelectServerGroup(network);
    txtPassword->clear();
    (txtUserId->text().isEmpty() ? txtUserId : txtPassword)->setFocus();
}

bool TfrmCtpLoginBox::Refuse(TextId text)
{
    // The result is always false. The login handler, which returns nothing, casts it away so that
    // it can show the message and leave in one statement.
    qm::gui::MessageBox(LangText(text), Caption());
    return false;
}

void TfrmCtpLoginBox::btnLoginClick()
{
    TCtpDataLink* data = CtpData();
    // The button's state doubles as the "login under way" mark: it is disabled at the end of this
    // method, so a second Enter stops here.
    const TCtpConfig* config = CtpConfig();
    if (!data || !config || !btnLogin->isEnabled())
        return;
    const bool useProxy = chkCtpProxy->isChecked();
    data->UseProxy = useProxy;
    const std::string brokerId = BrokerIdOfText(cboHost->currentText().toStdString());
    if (txtUserId->text().isEmpty())
        return (void)Refuse(txt::CtpInvalidUserId);
    if (txtPassword->text().isEmpty())
        return (void)Refuse(txt::CtpInvalidPassword);
    // A broker id longer than the record holds would log in elsewhere.
    if (cboHost->currentIndex() < 0 || brokerId.size() > kCtpBrokerIdMax)
        return (void)Refuse(txt::CtpInvalidServer);
    // The proxy address and port are required only when the proxy box is ticked.
    if (useProxy && config->Values.ProxyIP.empty())
        return (void)Refuse(txt::CtpInvalidProxyAddr);
    if (useProxy && config->Values.ProxyPort.empty())
        return (void)Refuse(txt::CtpInvalidProxyPort);

    qm::ctpapi::SetText(data->UserId, txtUserId->text().toStdString().substr(0, 13).c_str());
    std::string password = txtPassword->text().toStdString();
    qm::ctpapi::SetText(data->Password, password.c_str());
    std::fill(password.begin(), password.end(), '\0');
    CtpClearData();
    CtpStartTimers();
    // Broker id, fronts and proxy are all written before the connection starts below, so they are
    // in place when it does.
    if (LoadCtpBridge() == 0 && IsCtpBridgeLoaded()) {
        qm::ctpapi::SetText(data->BrokerId, brokerId.c_str());
        FillFronts();
        data->Proxy = {.UseType = config->Values.ProxyUseType,
                       .Ip = config->Values.ProxyIP,
                       .Port = config->Values.ProxyPort,
                       .Username = config->Values.ProxyUsername,
                       .Password = config->Values.ProxyPassword};
        // With the front already connected the login request can go out at once. Otherwise the
        // trader is started first and no request is sent from here.
        if (data->FrontConnected)
            CtpReqUserLogin();
        else
            CtpTraderStart();
    }
    // Stands outside the bridge test, so the wait also ends with a message when the bridge did not
    // load and nothing was started.
    ArmTimeOut();
    sbCtpStatus->SetPanelText(0, LangText(txt::LoggingIn));
    EnableLoginControls(false);
}

void TfrmCtpLoginBox::FillFronts()
{
    TCtpDataLink* data = CtpData();
    const qm::xml::Node* group = ChosenGroup(BrokerIdOfText(cboHost->currentText().toStdString()),
                                             cboNetwork->currentText().toStdString());
    // With no matching group the front lists are left as they are.
    if (!data || !group)
        return;
    // A "Trade" section feeds TradeFronts and a "Price" section PriceFronts; other sections are
    // skipped. Two "item" elements under "Trade" add two trade fronts, in document order. The
    // lists are appended to, not emptied here.
    for (size_t i = 0; i < group->ChildCount(); ++i) {
        const qm::xml::Node* section = group->Child(i);
        std::vector<std::string>* fronts = section->Name() == "Trade"   ? &data->TradeFronts
                                           : section->Name() == "Price" ? &data->PriceFronts
                                                                        : nullptr;
        if (!fronts)
            continue;
        for (size_t a = 0; a < section->ChildCount(); ++a)
            if (section->Child(a)->Name() == "item")
                fronts->push_back(section->Child(a)->Text());
    }
}

void TfrmCtpLoginBox::ArmTimeOut()
{
    // Arming again replaces the deadline, so each attempt gets the full time.
    timeOutAt_ = qm::NowMilliseconds() + kLoginTimeOutMs;
    tmrCtpLoginTimeOut->SetEnabled(true);
}

void TfrmCtpLoginBox::tmrCtpLoginTimeOutTimer()
{
    if (timeOutAt_ == 0 || qm::NowMilliseconds() < timeOutAt_)
        return;
    // Disarmed before the message is shown. The timer could otherwise fire again while the message
    // is open and put up a second one.
    timeOutAt_ = 0;
    tmrCtpLoginTimeOut->SetEnabled(false);
    const TCtpDataLink* data = CtpData();
    // A session state of 13 or more has got far enough to be left running; 12 or less counts as
    // timed out.
    if (data && data->SessionState > 12)
        return;
    sbCtpStatus->SetPanelText(0, LangText(txt::CtpLoginTimeOut));
    qm::gui::MessageBox(LangText(txt::CtpLoginTimeOut), Caption());
    // The attempt is torn down before the controls are enabled, so a new login does not start on
    // top of the old one.
    CtpShutdown();
    EnableLoginControls(true);
}

void TfrmCtpLoginBox::SetStatusText(const QString& text, bool enable)
{
    // Passing false does not disable anything; it leaves the buttons as they are.
    if (enable)
        EnableLoginControls(true);
    sbCtpStatus->SetPanelText(0, text);
}

QString TfrmCtpLoginBox::StatusText() const
{
    return sbCtpStatus->PanelText(0);
}

void TfrmCtpLoginBox::LoginCompleted()
{
    // Has to be set before Close below, as FormClose would otherwise shut down the session that
    // has just logged in.
    completed_ = true;
    timeOutAt_ = 0;
    tmrCtpLoginTimeOut->SetEnabled(false);
    sbCtpStatus->SetPanelText(0, LangText(txt::LoginOk));
    const std::string display = cboHost->currentText().toStdString();
    const std::string userId = txtUserId->text().toStdString();
    const std::string brokerId = BrokerIdOfText(display);
    (void)EditBroker(3, brokerId, BrokerNameOfText(display), display, userId,
                     cboNetwork->currentText().toStdString());
    // The name saved is what follows the first dash: "12-North-East" gives "North-East", and a
    // text without a dash is saved whole.
    const size_t dash = display.find('-');
    SaveLoginDefaults(brokerId, dash == std::string::npos ? display : display.substr(dash + 1), userId);
    Close();
}

void TfrmCtpLoginBox::LoginRefused()
{
    // Stops the wait but does not call CtpShutdown. The box stays open, and a retry that finds the
    // front still connected sends its request directly.
    timeOutAt_ = 0;
    tmrCtpLoginTimeOut->SetEnabled(false);
    EnableLoginControls(true);
    // The same literal in every language.
    sbCtpStatus->SetPanelText(0, "Login Error:Please Re-login...");
}

void TfrmCtpLoginBox::btnCloseClick()
{
    // Makes FormClose treat this as an abandoned login, which closes the statement window and
    // shuts the session down.
    completed_ = false;
    EnableLoginControls(false);
    sbCtpStatus->SetPanelText(0, LangText(txt::CtpLoginCancelRelease));
    Close();
}

void TfrmCtpLoginBox::btnSetClick()
{
    if (auto* proxy = qm::wm::OpenWindow<TfrmProxy>()) {
        // Takes the window off the screen first, so that Execute is what shows it.
        proxy->Hide();
        proxy->Execute();
    }
}

void TfrmCtpLoginBox::FormClose(qm::gui::CloseAction& action)
{
    action = qm::gui::CloseAction::Hide;
    // The wait is ended on every way out, a finished login included, so no time-out message can
    // appear for a hidden box.
    timeOutAt_ = 0;
    tmrCtpLoginTimeOut->SetEnabled(false);
    if (completed_)
        return;
    // A login left unfinished: the statement goes with it.
    if (auto* settlement = qm::wm::LatestWindow<TfrmCtpSettlementInfo>())
        settlement->CloseQuietly();
    CtpShutdown();
}

void TfrmCtpLoginBox::EnableLoginControls(bool enabled)
{
    // The Close button is left out on purpose of the rule that a running login can be cancelled at
    // any time.
    btnLogin->setEnabled(enabled);
    btnSet->setEnabled(enabled);
}
