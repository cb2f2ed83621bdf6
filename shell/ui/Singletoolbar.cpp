/*
 * Builds the toolbar of single-window mode: buttons that switch the main view or open windows and
 * pages, a logo pane, a connection light and a clock. The constructor creates every button before
 * it connects, captions and sizes them, because those steps use the button members without
 * checking them. Afterwards events run the caption, rights and logo methods again, and two timers
 * refresh the light and the clock. View changes go through ShowView, which keeps the chosen view
 * in the shared single-mode state.
 */
#include "shell/ui/Singletoolbar.h"

#include "base/registry/Reginifile.h"
#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvtsockcli.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Timer.h"
#include "platform/web/Webbrowser.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Weblinks.h"
#include "services/Webopeners.h"
#include "session/Cloudstate.h"
#include "session/Loginreq.h"
#include "session/Switchsystem.h"
#include "shell/Conninfo.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Windowfactory.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

using namespace qm::gui;

namespace {

constexpr int kToolbarLogoWidth = 240;
constexpr int kToolbarLightPanelWidth = 153;
constexpr int kToolbarClockWidth = 121;
constexpr int kToolbarLightSize = 24;
// Used by both timers, so the light and the clock follow a change by about a tenth of a second.
constexpr int kToolbarPollMs = 100;
constexpr int kToolbarTextButtonWidth = 80;
constexpr int kToolbarTextButtonHeight = 66;
constexpr int kToolbarButtonWidth = 70;
constexpr int32_t kToolbarTradeLogCategory = 9;
// The light judges at most this many rows of the connection status; PollLinks ignores further
// ones.
constexpr int kLinksOfTheLight = 6;
// The radius is half of kToolbarLightSize (24 / 2 = 12), which makes the label round, so the two
// change together. ShowLight puts the colour in place of %1.
constexpr const char* kLightStyle = "border: 1px solid purple; border-radius: 12px; background: %1;";

// True while a link is between states: connecting, in a TLS handshake or closing. PollLinks passes
// it to SingleLinkState beside the plain connected flag.
bool LinkMoving(const KvtSockCli& link)
{
    switch (link.State()) {
    case kSockStateConnecting:
    case kSockStateTlsConnecting:
    case kSockStateTlsAccepting:
    case kSockStateClosing:
        return true;
    default:
        return false;
    }
}

} // namespace

void TfrmSingleWinToolbarBox::Register()
{
    using namespace qm::wm;
    using W = TfrmSingleWinToolbarBox;
    RegisterWindowClass<W>({.instances = Instances::Restore});
    // This event and the next both lead to RefreshWebPane, which returns at once when the logo is
    // loaded, so their order and number do not matter.
    Answer<AccountLoadedEvent, W>([](W& w, AccountLoadedEvent&) { w.RefreshWebPane(); });
    Answer<RefreshWebPaneEvent, W>([](W& w, RefreshWebPaneEvent&) { w.RefreshWebPane(); });
    Answer<LanguageEvent, W>([](W& w, LanguageEvent&) { w.SetCaptions(); });
    Answer<ApplyPreferencesEvent, W>([](W& w, ApplyPreferencesEvent&) { w.ApplyRights(); });
    Answer<SaveDesktopEvent, W>([](W& w, SaveDesktopEvent& e) { w.SaveDesktop(*e.file, e.section); });
}

TfrmSingleWinToolbarBox::TfrmSingleWinToolbarBox(QWidget* owner)
    : Form({.style = FormStyle::MdiChild, .border = BorderStyle::Single}, owner)
{
    setObjectName(QStringLiteral("frmSingleWinToolbarBox"));
    SetClientSize(1024, 104);
    SetColor(clBlack);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setStyleSheet(QStringLiteral("background: black;"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    pnlLogo = new QWidget(bar);
    pnlLogo->setFixedWidth(kToolbarLogoWidth);
    // Made now, while the pane is still empty, because RefreshWebPane adds the browser through
    // `pnlLogo->layout()`.
    new QHBoxLayout(pnlLogo);
    pnlLogo->layout()->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(pnlLogo);
    // AddButton appends to the bar's layout, so the order of these calls is the order of the
    // buttons from left to right.
    sbtnCatagroy = AddButton(bar, "sbtnCatagroy");
    sbtnCustom = AddButton(bar, "sbtnCustom");
    sbtnChart = AddButton(bar, "sbtnChart");
    sbtnOptMaster = AddButton(bar, "sbtnOptMaster");
    sbtnProdInfo = AddButton(bar, "sbtnProdInfo");
    sbtnTrade = AddButton(bar, "sbtnTrade");
    sbtnChgPsw = AddButton(bar, "sbtnChgPsw");
    sbtnDevice = AddButton(bar, "sbtnDevice");
    sbtnSettings = AddButton(bar, "sbtnSettings");
    sbtnSwitchSys = AddButton(bar, "sbtnSwitchSys");
    sbtnCustomer = AddButton(bar, "sbtnCustomer");
    sbtnTeaching = AddButton(bar, "sbtnTeaching");
    sbtnLogout = AddButton(bar, "sbtnLogout");
    // The two test buttons sit in a panel of their own so that ApplyRights can show or hide them
    // together.
    pnlTest = new QWidget(bar);
    auto* test = new QHBoxLayout(pnlTest);
    test->setContentsMargins(0, 0, 0, 0);
    test->setSpacing(0);
    sbtnConn = AddButton(pnlTest, "sbtnConn", 72);
    sbtTest = AddButton(pnlTest, "sbtTest", 72);
    for (QToolButton* button : {sbtnConn, sbtTest}) {
        button->setText(QStringLiteral(" "));
        test->addWidget(button);
    }
    buttons->addWidget(pnlTest);
    sbtnQuote = AddButton(bar, "sbtnQuote");
    sbtnHelp = AddButton(bar, "sbtnHelp");
    // Takes up the spare width, so the buttons stay together at the left when some are hidden.
    buttons->addStretch();
    row->addWidget(bar, 1);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("pnlConnect"));
    // At least the design's width, and as wide as the light and the clock.
    status->setMinimumWidth(kToolbarLightPanelWidth);
    status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    status->setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(5, 0, 0, 0);
    shpConnect = new QLabel(status);
    shpConnect->setObjectName(QStringLiteral("shpConnect"));
    shpConnect->setFixedSize(kToolbarLightSize, kToolbarLightSize);
    // A QLabel has no clicked signal; eventFilter picks up the mouse press instead.
    shpConnect->installEventFilter(this);
    statusRow->addWidget(shpConnect);
    pnlClock = new QLabel(QStringLiteral("24:00:00"), status);
    pnlClock->setObjectName(QStringLiteral("pnlClock"));
    pnlClock->setFixedWidth(kToolbarClockWidth);
    pnlClock->setAlignment(Qt::AlignCenter);
    statusRow->addWidget(pnlClock);
    row->addWidget(status);

    BuildTextButtons();
    row->addWidget(pnlTextButtons);
    ConnectButtons();

    tmrPoll = new Timer(this, kToolbarPollMs);
    tmrPoll->OnTimer = [this] {
        // Off during the poll, so a tick that falls due while it runs cannot start a second poll
        // inside the first.
        tmrPoll->SetEnabled(false);
        PollLinks();
        tmrPoll->SetEnabled(true);
    };
    tmrClock = new Timer(this, kToolbarPollMs);
    tmrClock->OnTimer = [this] { TickClock(); };
    // Captions come before ApplyRights, which fits the customer-service button to its text.
    SetCaptions();
    SetCaptionBarVisible(false);
    FitSingleWindowArea();
    ApplyRights();
    tmrPoll->SetEnabled(true);
    tmrClock->SetEnabled(true);
    // The logo pane stays hidden until RefreshWebPane has an address for it.
    pnlLogo->hide();
    // No link has been looked at yet, so no colour is shown until the first poll.
    ShowLight(LinkLight::Hidden);
    // Puts the real time in place of the placeholder text without waiting for the first tick.
    TickClock();
}

QToolButton* TfrmSingleWinToolbarBox::AddButton(QWidget* bar, const char* name, int width)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFixedSize(width, kSingleToolbarHeight);
    button->setStyleSheet(QStringLiteral("color: white;"));
    // A parent with a layout gets the button appended to it. The cast needs that layout to be a
    // QHBoxLayout, as it is for both parents used here.
    if (bar->layout())
        static_cast<QHBoxLayout*>(bar->layout())->addWidget(button);
    return button;
}

void TfrmSingleWinToolbarBox::BuildTextButtons()
{
    pnlTextButtons = new QWidget(this);
    pnlTextButtons->setObjectName(QStringLiteral("pnlTextButtons"));
    auto* texts = new QHBoxLayout(pnlTextButtons);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    // Each row holds the address of a member pointer, and the loop below fills the member through
    // it. A new text button needs a row here before ConnectButtons or SetCaptions may use it.
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&btnChartAnalysis, "btnChartAnalysis"},
        {&btnDezivaDevevo, "btnDezivaDevevo"},
        {&btnQuote, "btnQuote"},
        {&btnSettings, "btnSettings"},
        {&btnOrderLog, "btnOrderLog"},
        {&btnTradeLog, "btnTradeLog"},
        {&btnHelp, "btnHelp"},
        {&btnLogOut, "btnLogOut"},
        {&btnDevice, "btnDevice"},
        {&btnWebPrice, "btnWebPrice"},
        {&btnAAStock, "btnAAStock"},
        {&btnChgPsw, "btnChgPsw"},
    };
    for (const auto& [button, name] : buttons) {
        *button = new QPushButton(pnlTextButtons);
        (*button)->setObjectName(QString::fromLatin1(name));
        (*button)->setFixedSize(kToolbarTextButtonWidth, kToolbarTextButtonHeight);
        texts->addWidget(*button);
    }
    // While the panel is hidden its buttons stay unseen, even those that ApplyRights sets visible.
    pnlTextButtons->hide();
}

void TfrmSingleWinToolbarBox::ConnectButtons()
{
    // A speed button and its hidden text twin run one handler.
    const std::pair<std::vector<QAbstractButton*>, std::function<void()>> actions[] = {
        {{sbtnChart, btnChartAnalysis}, [this] { ShowChartPage(0); }},
        {{sbtnCatagroy}, [this] { ShowChartPage(1); }},
        {{sbtnCustom}, [this] { ShowChartPage(2); }},
        {{sbtnOptMaster, btnDezivaDevevo}, [this] { ShowView(kSingleViewOptPrice); }},
        {{sbtnQuote, btnQuote}, [this] { ShowView(kSingleViewPriceDetail); }},
        {{btnWebPrice}, [this] { ShowView(kSingleViewWebPrice); }},
        {{btnAAStock}, [this] { ShowView(kSingleViewQuoteSite); }},
        {{sbtnProdInfo}, [this] { OpenProductInfo(); }},
        {{sbtnTrade},
         [] {
             // The state can be null, and then the click does nothing. Otherwise each click flips
             // the trading panels on or off and applies the result.
             if (TSingleModeState* state = SingleModeState()) {
                 state->tradingPanels = !state->tradingPanels;
                 ApplySingleModePanels();
             }
         }},
        {{sbtnChgPsw, btnChgPsw}, [] { ChangePasswordUnlessDemo(); }},
        {{sbtnDevice, btnDevice}, [] { (void)qm::wm::OpenWindow("TfrmDeviceList"); }},
        {{sbtnSettings, btnSettings}, [] { qm::wm::ShowPreferences(); }},
        {{sbtnSwitchSys}, [this] { SwitchSystem(); }},
        {{sbtnCustomer}, [this] { OpenCustomerService(); }},
        {{sbtnTeaching}, [] { OpenOnlineTeaching(LoginSession.userId, 1); }},
        {{sbtnLogout, btnLogOut},
         [] {
             // Logging out is closing the main window. close() sends it a close event, so its own
             // close handling runs first and can still refuse.
             if (QWidget* main = MainForm())
                 main->close();
         }},
        {{sbtnHelp, btnHelp}, [] { OpenWebHelp("help=00000000"); }},
        {{btnOrderLog}, [this] { OpenOrderLog(); }},
        {{btnTradeLog}, [this] { OpenTradeLog(); }},
        {{sbtnConn}, [] { (void)qm::wm::OpenWindow("TfrmConStatus"); }},
        {{sbtTest}, [] { qm::wm::ShowDebugWindow(); }},
    };
    // The inner lambda copies the action, because the table is gone when this method returns. With
    // `this` as the context, the connections end with the toolbar.
    for (const auto& [buttons, action] : actions)
        for (QAbstractButton* button : buttons)
            connect(button, &QAbstractButton::clicked, this, [action] { RunGuarded(action); });
}

void TfrmSingleWinToolbarBox::OpenOrderLog()
{
    // An account number that starts with a zero byte is empty, which means that no account is
    // logged in.
    if (ClientAcc.AccNo[0] == '\0') {
        MessageBox(LangText(txt::AccountNotLoggedIn), Caption());
        return;
    }
    OpenAllOrderLog(LoginSession.userId, qm::CodeText(ClientAcc.AccNo).c_str());
}

void TfrmSingleWinToolbarBox::OpenTradeLog()
{
    // An empty link for this category is taken as the user not being allowed the report, so the
    // user gets a message and no page opens.
    if (WebLink(kToolbarTradeLogCategory).empty()) {
        MessageBox(LangText(txt::CurrentUserNotAllowed), Caption());
        return;
    }
    OpenTradeReportPage(LoginSession.userId);
}

// Runs at construction and again at each ApplyPreferencesEvent. It therefore sets each state both
// ways instead of only hiding, so that a right gained later brings its button back.
void TfrmSingleWinToolbarBox::ApplyRights()
{
    sbtnChart->setVisible(HasRight(Right::ProChart));
    sbtnOptMaster->setVisible(HasRight(Right::OptionTrading));
    // This button and the help button stay hidden whatever the rights are; the text twin btnQuote
    // follows the PriceDetail right instead.
    sbtnQuote->setVisible(false);
    sbtnHelp->setVisible(false);
    // Either right is enough, and the result goes to both the speed button and its text twin.
    const bool device = HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity);
    sbtnDevice->setVisible(device);
    sbtnSwitchSys->setVisible(HasRight(Right::SwitchSystem));
    // Without a customer-service page the button stays, one pixel wide.
    sbtnCustomer->setEnabled(!CloudState.brokerPortalLink.empty());
    // Both branches set the width, since the link may appear or vanish between two calls: a button
    // that was one pixel wide must grow back to its caption.
    if (sbtnCustomer->isEnabled())
        FitToCaption(*sbtnCustomer);
    else
        sbtnCustomer->setFixedWidth(1);
    sbtnTeaching->setVisible(!ProfileLinks.eLearningPage.empty());
    pnlTest->setVisible(MachineOptions.EnableTestMenu);
    btnDezivaDevevo->setVisible(HasRight(Right::OptionTrading));
    btnDevice->setVisible(device);
    btnQuote->setVisible(HasRight(Right::PriceDetail));
    btnWebPrice->setVisible(HasRight(Right::Securities));
    btnAAStock->setVisible(HasRight(Right::Securities));
}

void TfrmSingleWinToolbarBox::SetCaptions()
{
    SetCaption(QStringLiteral("Single Mode"));
    const std::pair<QToolButton*, TextId> captions[] = {
        {sbtnSettings, txt::Settings},
        {sbtnChart, txt::ChartButton},
        {sbtnCatagroy, txt::CategoryLabel},
        {sbtnCustom, txt::Custom},
        {sbtnOptMaster, txt::OptMaster},
        {sbtnQuote, txt::Quote},
        {sbtnChgPsw, txt::PasswordButton},
        {sbtnHelp, txt::HelpButton},
        {sbtnDevice, txt::Device},
        {sbtnLogout, txt::LogoutButton},
        {sbtnSwitchSys, txt::LoginSwitch},
        {sbtnTrade, txt::Trade},
        {sbtnCustomer, txt::CustomerServiceShort},
        {sbtnTeaching, txt::ELearning},
        {sbtnProdInfo, txt::Information},
    };
    const std::pair<QPushButton*, TextId> texts[] = {
        {btnChartAnalysis, txt::ChartAnalysis},
        {btnDezivaDevevo, txt::DetailDezivaDevevo},
        {btnQuote, txt::Quote},
        {btnSettings, txt::Settings},
        {btnOrderLog, txt::OrderLogButton},
        {btnTradeLog, txt::TradeLog},
        {btnHelp, txt::HelpButton},
        {btnLogOut, txt::LogoutButton},
        {btnDevice, txt::Device},
        {btnWebPrice, txt::WebPriceButton},
        {btnAAStock, txt::Streaming},
        {btnChgPsw, txt::ChangePasswordTitle},
    };
    // The text buttons keep the fixed size from BuildTextButtons, so unlike the speed buttons
    // below they are not fitted to their captions.
    for (const auto& [button, id] : texts)
        button->setText(LangText(id));
    for (const auto& [button, id] : captions) {
        button->setText(LangText(id));
        // A disabled customer-service button is skipped; fitting it would undo the one-pixel width
        // that ApplyRights gave it, and a change of language would make it appear.
        if (button != sbtnCustomer || sbtnCustomer->isEnabled())
            FitToCaption(*button);
    }
    shpConnect->setToolTip(LangText(txt::ConnectionStatusTitle));
}

void TfrmSingleWinToolbarBox::FitToCaption(QToolButton& button)
{
    // The text must be set first, as the size hint comes from it. A hint of 55 gives the minimum
    // of 70, and a hint of 96 gives 96. A shorter caption later narrows the button again.
    button.setFixedWidth(std::max(kToolbarButtonWidth, button.sizeHint().width()));
}

void TfrmSingleWinToolbarBox::FitSingleWindowArea()
{
    SetBounds(1, 1, MainClientWidth - 10, kSingleToolbarHeight);
}

void TfrmSingleWinToolbarBox::RefreshWebPane()
{
    // The logo is loaded once. Anyone but an administrator also has to wait until the account
    // information has arrived; until then the call does nothing and a later event tries again.
    if (logoLoaded_ || (!HasRight(Right::Administrator) && !AccLoadFlags.info))
        return;
    const std::string address = SingleLogoAddress(LogoPageLink(), WebSessionValues(),
                                                  HasRight(Right::Administrator), CurrentAccountAeId(), true);
    // Returns without setting logoLoaded_, so the next event asks for the address again.
    if (address.empty()) {
        pnlLogo->hide();
        return;
    }
    // The browser is created only when there is a first address to show, and it belongs to the
    // pane.
    if (!webLogo) {
        webLogo = new qm::web::TCppWebBrowser(pnlLogo);
        webLogo->setObjectName(QStringLiteral("webLogo"));
        pnlLogo->layout()->addWidget(webLogo);
        // Runs after each completed document and turns off scrolling in the page, so that no
        // scroll bars cover the small pane. A failed load has no page to adjust.
        webLogo->OnDocumentComplete = [this](bool ok) {
            if (ok)
                webLogo->RunScript("document.body.scroll = 'no'; document.body.style.overflow = 'hidden';");
        };
    }
    pnlLogo->show();
    // Only the masked address goes to the log; the browser gets the full one.
    DebugPrint("Single Logo:%s", MaskWebSecrets(address).c_str());
    webLogo->Navigate(address);
    // Set as soon as the navigation starts, without waiting for the document, so events that
    // arrive meanwhile do not start it again.
    logoLoaded_ = true;
}

void TfrmSingleWinToolbarBox::SaveDesktop(TRegIniFile& file, std::string_view section) const
{
    SaveFormBounds(*this, file, section);
}

void TfrmSingleWinToolbarBox::PollLinks()
{
    // Slots without a row stay empty, which SingleConnectionLight can tell from a state. Four rows
    // leave the last two slots empty; of eight rows only the first six count.
    std::array<std::optional<int32_t>, kLinksOfTheLight> states{};
    const std::vector<TConLinkRow> rows = ConStatusRows();
    for (size_t i = 0; i < rows.size() && i < states.size(); ++i) {
        // The link can be null, so each value below is taken from it only when it exists;
        // otherwise SingleLinkState gets false and 0.
        const KvtSockCli* link = rows[i].link();
        states[i] = SingleLinkState(link != nullptr, link && link->IsConnected(),
                                    link ? rows[i].loginState() : 0, link && LinkMoving(*link));
    }
    ShowLight(SingleConnectionLight(states));
}

void TfrmSingleWinToolbarBox::ShowLight(LinkLight light)
{
    light_ = light;
    // Hidden falls through to lime as well, but that colour is never seen, because the label is
    // hidden two lines below.
    const char* colour = light == LinkLight::Red ? "red" : light == LinkLight::Yellow ? "yellow" : "lime";
    shpConnect->setStyleSheet(QString::fromLatin1(kLightStyle).arg(QLatin1String(colour)));
    shpConnect->setVisible(light != LinkLight::Hidden);
}

void TfrmSingleWinToolbarBox::TickClock()
{
    const time_t now = qm::NowSeconds();
    // The timer ticks about ten times a second, while the text changes once; the other ticks end
    // here without touching the label.
    if (now == shownSecond_)
        return;
    shownSecond_ = now;
    pnlClock->setText(QString::fromStdString(SingleClockText(now)));
}

bool TfrmSingleWinToolbarBox::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for mouse events. Returning
    // true ends the handling of a left press here; everything else goes on to the base class.
    if (watched == shpConnect && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RunGuarded([] { (void)qm::wm::OpenWindow("TfrmConStatus"); });
        return true;
    }
    return Form::eventFilter(watched, event);
}

void TfrmSingleWinToolbarBox::ShowView(int32_t kind)
{
    TSingleModeState* state = SingleModeState();
    // Choosing the view that is already open does nothing, so it is not built again.
    if (!state || state->singleKey == kind)
        return;
    state->singleKey = kind;
    SwitchSingleWindow(kind);
}

void TfrmSingleWinToolbarBox::ShowChartPage(int32_t page)
{
    // When the chart is already open ShowView returns early, but the page is still passed on.
    // Going from the category button to the custom one thus changes page 1 to page 2 without
    // switching the view.
    ShowView(kSingleViewChart);
    OnSingleCategoryLoaded(page);
}

void TfrmSingleWinToolbarBox::OpenProductInfo()
{
    // Filled by the call below. The page opens only when that call returns 0 and the code has
    // text.
    qm::wm::ProductCode product;
    // With neither view open there is no product, and no page to open.
    if (GetSingleWindowProduct(product) == 0 && !product.Text().empty())
        OpenProductInfoPage("", "", product.Text().c_str());
}

void TfrmSingleWinToolbarBox::SwitchSystem()
{
    // With no system to switch to, a message takes the place of a window with an empty list.
    if (SwitchSystemRows().empty())
        QueuePopupMsg(GetLangText(txt::NoSystemSwitched), GetLangText(txt::LoginSwitch));
    else
        (void)qm::wm::OpenWindow("TfrmSwitchSystem");
}

void TfrmSingleWinToolbarBox::OpenCustomerService()
{
    // The length is bounded by the array, so an account number that fills it without a closing
    // zero byte is still read only to its end. With no account the string is empty and is passed
    // on as it is.
    const std::string account(ClientAcc.AccNo, strnlen(ClientAcc.AccNo, sizeof ClientAcc.AccNo));
    if (HasRight(Right::OutsideCustomerService))
        OpenCustomerServiceOutside(LoginSession.userId, account.c_str());
    else
        OpenCustomerServicePage(LoginSession.userId, account.c_str());
}
