// Single-window mode and the single window as the program installs them,
// against quelmont-sim: SINGLE1 (right 106) gets the single window maximised
// without the main menu at the business date, trades from its ticket into its
// Order, Position and Done Trade tables, sees the product's quote grids and a
// product the broker's page hands over, and Log Out brings the menu back;
// DEMO1 with Simple Style gets the single-mode toolbar with its clock, placed
// again when the main window is resized; DEMO1's quick-mode ticket stays on
// top below the Advance Order ticket and hides with its tabs kept. The
// broker's trade reset empties the Done Trade table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QToolButton>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/ui/Newsinglewin.h"
#include "accounts/ui/Quickorderentry1.h"
#include "accounts/ui/Tradelogtbl.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Updateacc.h"
#include "orders/ui/Neworderentryforhotkey.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "platform/web/Webbrowser.h"
#include "services/Businessdate.h"
#include "services/Profile.h"
#include "services/Weblinks.h"
#include "session/Loginsettings.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Popupmsg.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Singletoolbar.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"
#include "tests/gui/Textfit.h"

namespace {

// SINGLE1, whose login opens the single window.
class SingleWindowUser : public qm::apptest::DemoBrokerProgram {
  protected:
    // Each test's login is the first of a business date.
    void Reinstalled() override { ResetBusinessDate(); }
    const char* User() const override { return "SINGLE1"; }
    std::string Password() const override { return "single1"; }
    void TearDown() override
    {
        if (frmMain)
            frmMain->ShowMainMenu();
        DemoBrokerProgram::TearDown();
    }
    TfrmNewSingleWin* OpenedSingleWindow()
    {
        PollProgram([] { return qm::wm::LatestWindow<TfrmNewSingleWin>() != nullptr; });
        return qm::wm::LatestWindow<TfrmNewSingleWin>();
    }
};

std::string GridText(qm::gui::Grid* grid)
{
    std::string text;
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col)
            text += grid->Cell(col, row).toStdString() + "|";
    return text;
}

TEST_F(SingleWindowUser, TheBusinessDateOpensTheDeskMaximisedAndItsOrderFillsIntoItsTables)
{
    TfrmNewSingleWin* single = OpenedSingleWindow();
    ASSERT_NE(single, nullptr) << "the business date of a right-106 login opens the single window";
    EXPECT_EQ(single->WindowState(), qm::gui::wsMaximized);
    EXPECT_FALSE(frmMain->MainMenu1->isVisible()) << "the main window drops its menu";
    EXPECT_TRUE(single->LogoShown()) << "the desk's ticket shows the logo layout";
    EXPECT_FALSE(single->captionButtons->isVisibleTo(single)) << "and neither help nor quick-mode button";
    {
        // The broker's logo page across the desk's top (the login profile
        // names it; the test broker's profile does not, so it is set here).
        const std::string page = WebLink(10);
        const std::string logo = page.substr(0, page.find("/web/")) + "/web/logo.php";
        const std::string kept = std::exchange(ProfileLinks.logoPage, logo);
        single->RefreshWebPane();
        EXPECT_TRUE(single->webLogo && single->pnlLogo->isVisibleTo(single)) << LogoPageLink();
        ProfileLinks.logoPage = kept;
    }

    single->txtProdCode->setText(QStringLiteral("00005"));
    emit single->txtProdCode->editingFinished();
    ASSERT_TRUE(PollProgram([single] { return single->lblProdName->text() == QStringLiteral("Demo Bank"); }))
        << "the product known: " << single->lblProdName->text().toStdString();
    std::string refused;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&refused](const qm::gui::MessageBoxRequest& box) {
                                                  refused += box.text.toStdString() + ";";
                                                  return int(qm::gui::mrYes);
                                              },
                                          .modalForm = [](qm::gui::Form&) { return int(qm::gui::mrYes); }});
    // An inactive buy waits in the Order table.
    single->chkInactive->setChecked(true);
    single->txtPrice->setText(QStringLiteral("61.000"));
    single->txtQty->setText(QStringLiteral("400"));
    QTest::mouseClick(single->btnBuy, Qt::LeftButton);
    ASSERT_TRUE(PollProgram([single] {
        return GridText(single->tblOrder).find("0005.HK") != std::string::npos;
    })) << "the waiting order in the Order table: "
        << GridText(single->tblOrder) << " boxes: " << refused << " sent "
        << (SentOrderList ? SentOrderList->Count() : -1) << " listed "
        << (ClientAcc.AccOrderList ? ClientAcc.AccOrderList->Count() : -1) << " popup "
        << (frmPopupMsg ? frmPopupMsg->lblText->text().toStdString() : std::string());
    // A buy fills at the market: DEMO1's 800 shares become 1,200, and the
    // trade joins the Done Trade table.
    const int trades = single->tabTrade->Tbl->RowCount();
    single->chkInactive->setChecked(false);
    single->txtPrice->setText(QStringLiteral("63.000"));
    single->txtQty->setText(QStringLiteral("400"));
    QTest::mouseClick(single->btnBuy, Qt::LeftButton);
    ASSERT_TRUE(PollProgram([single] { return GridText(single->tblPos).find("1,200") != std::string::npos; }))
        << "the fill in the Position table: " << GridText(single->tblPos) << " boxes: " << refused;
    ASSERT_TRUE(PollProgram([single, trades] { return single->tabTrade->Tbl->RowCount() > trades; }))
        << "the trade in the Done Trade table: " << GridText(single->tabTrade->Tbl);
    if (frmPopupMsg)
        frmPopupMsg->CloseAndClearQueue();

    // Quote shows the ticket's product in the five grids, never beside a page.
    ASSERT_TRUE(single->btnQuote->isEnabled()) << "SINGLE1 holds right 31";
    single->btnQuote->click();
    ASSERT_TRUE(PollProgram([single] { return single->QuoteProduct() == "0005.HK"; }));
    EXPECT_TRUE(single->pnlQuote->isVisibleTo(single));
    EXPECT_FALSE(single->CppWebBrowser1->isVisibleTo(single));
    EXPECT_EQ(single->txtCode->text(), QStringLiteral("0005.HK"));
    EXPECT_TRUE(PollProgram([single] {
        return GridText(single->tblDetail).find("Lot|400|") != std::string::npos;
    })) << GridText(single->tblDetail);

    // Log Out ends the session and brings the menu back.
    single->btnLogout->click();
    EXPECT_TRUE(frmMain->MainMenu1->isVisibleTo(frmMain));
    EXPECT_TRUE(PollProgram([] { return UserLoginStatus != UserStatus::LoggedIn; }));
}

// The broker's trade reset (3176) empties the day's trades, and the open
// Done Trade table follows at once.
TEST_F(SingleWindowUser, TheBrokersTradeResetEmptiesTheDoneTradeTable)
{
    TfrmNewSingleWin* single = OpenedSingleWindow();
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(PollProgram([single] {
        return GridText(single->tabTrade->Tbl).find("HSIZ6") != std::string::npos;
    })) << "DEMO1's filled orders of the day: "
        << GridText(single->tabTrade->Tbl);
    SimCommand("tradereset DEMO1");
    ASSERT_TRUE(PollProgram([] { return TradeLogList && TradeLogList->Count() == 0; }));
    EXPECT_EQ(GridText(single->tabTrade->Tbl).find("HSIZ6"), std::string::npos)
        << "the table still shows the trades: " << GridText(single->tabTrade->Tbl);
}

TEST_F(SingleWindowUser, OnlyTheLoadedPageHandsAProductToTheTicket)
{
    TfrmNewSingleWin* single = OpenedSingleWindow();
    ASSERT_NE(single, nullptr);
    single->btnAastock->click();
    const std::string page = single->CurrentUrl();
    ASSERT_EQ(page.rfind(WebLink(10), 0), 0u) << "the streaming page of web category 10: " << page;
    EXPECT_FALSE(single->pnlQuote->isVisibleTo(single));

    // The broker's page hands the demo bank over through its title.
    ASSERT_TRUE(PollProgram([single] {
        return single->CurProdCode() == "0005.HK" && single->txtPrice->text() == QStringLiteral("12.340");
    })) << single->CurProdCode()
        << " at " << single->txtPrice->text().toStdString();

    struct Case {
        const char* text;
        std::string from;
        bool handed;
    };
    const Case cases[] = {
        {"vq:5;B;12.5", page, false},                           // the prefix is case-sensitive
        {"VQ:5;B;12.5", "https://outside.invalid/page", false}, // another origin
        {"VQ:5;B;62.5", page, true},
    };
    for (const Case& c : cases) {
        single->txtProdCode->setText(QStringLiteral("HSIZ6"));
        emit single->txtProdCode->editingFinished();
        ASSERT_TRUE(PollProgram([single] { return single->CurProdCode() == "HSIZ6"; }));
        // Both products are known: a hand-over reaches the ticket at once.
        single->HandOverFromPage(c.text, c.from);
        EXPECT_EQ(single->CurProdCode() == "0005.HK", c.handed) << c.text << " from " << c.from;
        if (c.handed) {
            EXPECT_EQ(single->txtPrice->text(), QStringLiteral("62.500"));
        }
    }
}

// The provider host names a page of the sim's web server.
class ProviderHostSetting {
  public:
    explicit ProviderHostSetting(const std::string& host)
    {
        TRegIniPtr root = OpenRootIni();
        EXPECT_TRUE(root);
        root->WriteString("General", "ProviderQuoteHost", host);
        EXPECT_TRUE(CloseIni(std::move(root)));
    }
    ~ProviderHostSetting()
    {
        TRegIniPtr root = OpenRootIni();
        root->DeleteKey("General", "ProviderQuoteHost");
        EXPECT_TRUE(CloseIni(std::move(root)));
    }
};

TEST_F(SingleWindowUser, TheProviderPageComesFromTheSetHostAndFollowsTheTicketsProduct)
{
    TfrmNewSingleWin* single = OpenedSingleWindow();
    ASSERT_NE(single, nullptr);
    const std::string page = WebLink(10);
    const std::string host = page.substr(0, page.find('/', page.find("://") + 3));
    ASSERT_EQ(host.rfind("https://127.0.0.1:", 0), 0u) << page;
    const ProviderHostSetting setting(host);

    single->txtProdCode->setText(QStringLiteral("00005"));
    emit single->txtProdCode->editingFinished();
    ASSERT_TRUE(PollProgram([single] { return single->CurProdCode() == "0005.HK"; }));
    single->rbtQQ->click();
    EXPECT_EQ(single->CurrentUrl().rfind(host + "/quelmont/quote.php?type=qq&symbol=0005.HK&lang=", 0), 0u)
        << single->CurrentUrl();
    EXPECT_FALSE(single->pnlQuote->isVisibleTo(single));
    EXPECT_TRUE(PollProgram([single] {
        return single->CppWebBrowser1->DocumentTitle().rfind("Sim quote.php qq 0005.HK", 0) == 0;
    })) << "the sim's provider page: "
        << single->CppWebBrowser1->DocumentTitle();

    // The page follows the ticket's product.
    single->txtProdCode->setText(QStringLiteral("HSIZ6"));
    emit single->txtProdCode->editingFinished();
    EXPECT_TRUE(PollProgram([single] {
        return single->CppWebBrowser1->DocumentTitle().rfind("Sim quote.php qq HSIZ6", 0) == 0;
    })) << single->CurrentUrl()
        << " titled " << single->CppWebBrowser1->DocumentTitle();
}

// SINGLE1 with the login's Simple Style: the business date still opens the
// single window maximised, in single-window mode, where each resize of the
// main window places the desktop's windows.
class SimpleStyleSingleWindowUser : public SingleWindowUser {
  protected:
    void Reinstalled() override
    {
        SingleWindowUser::Reinstalled();
        LoginSettings.singleMode = true;
    }
};

// The maximised desk fills its frame as the login leaves it and through the
// main window's resizes, on the smallest and the usual screen: it stays where
// its frame puts it, never where a lone ticket stands, with its texts whole.
TEST_F(SimpleStyleSingleWindowUser, TheMaximisedDeskFillsItsFrameThroughTheMainWindowsResizes)
{
    TfrmNewSingleWin* single = OpenedSingleWindow();
    ASSERT_NE(single, nullptr);
    struct KeptSize {
        int32_t width = MainClientWidth, height = MainClientHeight;
        ~KeptSize()
        {
            MainClientWidth = width;
            MainClientHeight = height;
        }
    } kept;
    for (const QSize area : {area_.size(), QSize(1358, 700), QSize(1592, 932)}) {
        area_.resize(area);
        MainClientWidth = area.width();
        MainClientHeight = area.height();
        SetSingleWinSize(MainClientWidth, MainClientHeight);
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        const auto text = [](const QRect& place) {
            return std::to_string(place.x()) + "," + std::to_string(place.y()) + " " +
                   std::to_string(place.width()) + "x" + std::to_string(place.height());
        };
        const QWidget* frame = single->Frame();
        const std::string where = "area " + text(QRect(QPoint(), area));
        EXPECT_EQ(single->WindowState(), qm::gui::wsMaximized) << where;
        EXPECT_EQ(text(frame->geometry()), text(area_.viewport()->rect())) << where;
        EXPECT_EQ(text(single->geometry()), text(frame->contentsRect())) << where;
        for (const std::string& cut : qm::testing::CutTexts(single))
            ADD_FAILURE() << where << ": " << cut;
    }
}

// DEMO1 with the login's Simple Style.
class SimpleStyleUser : public qm::apptest::DemoBrokerProgram {
  protected:
    void Reinstalled() override
    {
        ResetBusinessDate();
        LoginSettings.singleMode = true;
    }
};

TEST_F(SimpleStyleUser, TheToolbarOpensWithItsClockAndIsRefittedOnResize)
{
    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmSingleWinToolbarBox>() != nullptr; }))
        << "the single desktop opens the toolbar; mode " << LoginSettings.singleMode << ", windows "
        << qm::gui::MdiChildCount();
    auto* toolbar = qm::wm::LatestWindow<TfrmSingleWinToolbarBox>();
    EXPECT_FALSE(toolbar->CaptionBarVisible());
    EXPECT_TRUE(MainWindowHooks().isSingleWindow());
    const QString clock = toolbar->pnlClock->text();
    EXPECT_TRUE(QTime::fromString(clock, QStringLiteral("hh:mm:ss")).isValid()) << clock.toStdString();
    EXPECT_FALSE(toolbar->sbtnOptMaster->isHidden() == HasRight(Right::OptionTrading));

    struct KeptSize {
        int32_t width = MainClientWidth, height = MainClientHeight;
        ~KeptSize()
        {
            MainClientWidth = width;
            MainClientHeight = height;
        }
    } kept;
    MainClientWidth = 1000;
    MainClientHeight = 700;
    SetSingleWinSize(MainClientWidth, MainClientHeight);
    EXPECT_EQ(toolbar->Width(), 990);
    EXPECT_EQ(toolbar->Height(), 65);

    // A saved desktop naming the option view opens it through the factory
    // only once its window is built; the toolbar opens either way.
    TRegIniPtr ini = OpenUserIni();
    ASSERT_TRUE(ini);
    ini->WriteInteger("SingleDesktopForms", "Count", 1);
    ini->WriteInteger("SingleDesktopForms", "SingleKey", 2);
    ini->WriteString("SingleDesktopForms", "Type1", "OPTPRICE");
    ASSERT_TRUE(CloseIni(std::move(ini)));
    LoadSingleDesktop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmSingleWinToolbarBox>() != nullptr; }));
    EXPECT_EQ(qm::wm::LatestWindow("TfrmOptPrice") != nullptr,
              qm::wm::IsWindowClassBuilt("TfrmOptPrice") && HasRight(Right::OptionTrading));
}

// The tool bar's captions stand whole and apart in each language, the
// longer ones ("Opt Master", "Information") too.
TEST_F(SimpleStyleUser, TheToolbarShowsEachCaptionWholeAndApartInEachLanguage)
{
    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmSingleWinToolbarBox>() != nullptr; }));
    auto* toolbar = qm::wm::LatestWindow<TfrmSingleWinToolbarBox>();
    struct Kept {
        int32_t language = CurrentLanguage();
        int32_t width = MainClientWidth, height = MainClientHeight;
        ~Kept()
        {
            SetLanguage(language);
            MainClientWidth = width;
            MainClientHeight = height;
        }
    } kept;
    // The desk on the smallest screen.
    MainClientWidth = 1366;
    MainClientHeight = 700;
    SetSingleWinSize(MainClientWidth, MainClientHeight);
    for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        std::vector<const QToolButton*> shown;
        for (const QToolButton* button : toolbar->findChildren<QToolButton*>())
            if (button->isVisibleTo(toolbar) && !button->text().trimmed().isEmpty() && button->width() > 1)
                shown.push_back(button);
        ASSERT_GE(shown.size(), 5u) << "language " << language;
        for (const QToolButton* button : shown) {
            const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 4;
            EXPECT_GE(button->width(), needed)
                << "'" << button->text().toStdString() << "' in language " << language;
            for (const QToolButton* other : shown)
                if (other != button && other->parentWidget() == button->parentWidget())
                    EXPECT_FALSE(button->geometry().intersects(other->geometry()))
                        << "'" << button->text().toStdString() << "' over '" << other->text().toStdString()
                        << "'";
        }
    }
}

TEST_F(SimpleStyleUser, TheHiddenTextButtonsShareTheirSpeedButtonsHandlers)
{
    ASSERT_TRUE(PollProgram([] { return qm::wm::LatestWindow<TfrmSingleWinToolbarBox>() != nullptr; }));
    auto* toolbar = qm::wm::LatestWindow<TfrmSingleWinToolbarBox>();
    EXPECT_FALSE(toolbar->pnlTextButtons->isVisibleTo(toolbar)) << "the older row stays hidden";
    EXPECT_EQ(toolbar->btnTradeLog->text(), QStringLiteral("Trade Log"));
    EXPECT_EQ(toolbar->btnAAStock->text(), QStringLiteral("Streaming"));
    EXPECT_EQ(toolbar->btnQuote->isVisibleTo(toolbar->pnlTextButtons), HasRight(Right::PriceDetail));
    EXPECT_EQ(toolbar->btnWebPrice->isVisibleTo(toolbar->pnlTextButtons), HasRight(Right::Securities));

    // Each text button switches the desk's view as its speed twin would.
    TSingleModeState* state = SingleModeState();
    ASSERT_NE(state, nullptr);
    const int32_t keptKey = state->singleKey;
    const struct {
        QPushButton* button;
        int32_t key;
    } switches[] = {{toolbar->btnQuote, kSingleViewPriceDetail},
                    {toolbar->btnWebPrice, kSingleViewWebPrice},
                    {toolbar->btnAAStock, kSingleViewQuoteSite},
                    {toolbar->btnChartAnalysis, kSingleViewChart}};
    for (const auto& [button, key] : switches) {
        button->click();
        EXPECT_EQ(state->singleKey, key) << button->objectName().toStdString();
    }
    state->singleKey = keptKey;
}

} // namespace

namespace {

// DEMO1 with the Advance Order ticket and its quick-mode copy.
class QuickModeTicket : public qm::apptest::DemoBrokerProgram {
  protected:
    void TearDown() override
    {
        if (qm::gui::Form* quick = qm::wm::SharedWindow(kHotKeyOrderTicket))
            quick->Close();
        DemoBrokerProgram::TearDown();
    }
};

TEST_F(QuickModeTicket, ItStaysOnTopFollowsThePollAndHidesWithItsTabsKept)
{
    auto* quick = static_cast<TfrmNewOrderEntry1*>(qm::wm::SharedWindow(kHotKeyOrderTicket));
    ASSERT_NE(quick, nullptr) << "created at start by the orders folder";
    EXPECT_FALSE(quick->Visible());
    EXPECT_EQ(quick->Style(), qm::gui::FormStyle::StayOnTop) << "a window of its own, above the others";

    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    ASSERT_NE(ticket, nullptr);
    // The plain ticket's layout: help shown, no logo, and its "Q" button
    // hidden; the button's click is the one way to the quick-mode ticket.
    EXPECT_FALSE(ticket->LogoShown());
    EXPECT_FALSE(ticket->pnlLogo->isVisibleTo(ticket));
    EXPECT_TRUE(ticket->captionButtons->IsVisible(TfrmNewOrderEntry::kEntryHelpButton));
    EXPECT_FALSE(ticket->captionButtons->IsVisible(TfrmNewOrderEntry::kQuickModeButton));
    ticket->captionButtons->Click(TfrmNewOrderEntry::kQuickModeButton);
    ASSERT_TRUE(quick->Visible());
    EXPECT_FALSE(quick->captionButtons->IsVisible(TfrmNewOrderEntry::kQuickModeButton));

    quick->txtProdCode->setText(QStringLiteral("00005"));
    emit quick->txtProdCode->editingFinished();
    ASSERT_TRUE(PollProgram([quick] { return quick->Caption().contains(QStringLiteral("Demo Bank")); }))
        << "the data-change poll reaches the visible quick-mode ticket: " << quick->Caption().toStdString();

    quick->Close();
    EXPECT_FALSE(quick->Visible()) << "closing hides it";
    EXPECT_EQ(qm::wm::SharedWindow(kHotKeyOrderTicket), quick) << "the one instance lives on";
    ticket->captionButtons->Click(TfrmNewOrderEntry::kQuickModeButton);
    EXPECT_EQ(quick->tabProduct->tabText(0), QStringLiteral("0005.HK")) << "its tabs survive the close";
    // Shown again (its first show keeps it on the screen), it opens where the
    // ticket stands in the main window, 48 pixels down and 1 right.
    const QPoint mainAt = qm::gui::MainForm()->geometry().topLeft();
    EXPECT_EQ(quick->Top(), ticket->Top() + mainAt.y() + 48);
    EXPECT_EQ(quick->Left(), ticket->Left() + mainAt.x() + 1);
}

TEST_F(QuickModeTicket, TheTestMenuOpensTheQuickOrderEntryTrialOutsideTheFanOuts)
{
    frmMain->MenuItem("mnuQuickOrderEntry")->trigger();
    auto* trial = qm::wm::LatestWindow<TfrmQuickOrderEntry1>();
    ASSERT_NE(trial, nullptr) << "the test menu's QuickOrderEntry1 opens the trial window";
    EXPECT_EQ(trial->grpQtyBuySell->title(), QStringLiteral("Customize"));
    EXPECT_EQ(trial->btnHitSell[5]->text(), QStringLiteral("Hit Sell"));
    EXPECT_EQ(trial->grpPos->title(), QStringLiteral("Position"));

    // Its own caption button reaches no command of the base window.
    const bool joinShown = trial->grpJoin->isVisibleTo(trial);
    trial->captionButtons->Click(trial->btnShowJoin1);
    EXPECT_EQ(trial->grpJoin->isVisibleTo(trial), joinShown);

    // The fan-outs pick windows by their exact class: a plain Quick Order
    // Entry takes the product, the trial does not.
    auto* plain = qm::wm::OpenWindow<TfrmQuickOrderEntry>();
    ASSERT_NE(plain, nullptr);
    ShowProductInOrderEntries("0005.HK");
    EXPECT_EQ(plain->txtProdCode->text(), QStringLiteral("0005.HK"));
    EXPECT_TRUE(trial->txtProdCode->text().isEmpty());
    plain->Close();
    trial->Close();
}

} // namespace
