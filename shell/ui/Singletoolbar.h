// The single-mode toolbar ("Single Mode"): the command bar across the top of
// the single-window desktop, without a caption bar. Its buttons switch the
// main view, open the shared dialogs and web pages and flip the trading
// panels of the chart and option windows; a light shows the links' state,
// a clock the time, and a panel at the left the broker's logo page.
#pragma once

#include "platform/gui/Form.h"
#include "shell/Singlemode.h"

#include <cstdint>
#include <string_view>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class TRegIniFile;

namespace qm::gui {
class Timer;
}
namespace qm::web {
class TCppWebBrowser;
}

class TfrmSingleWinToolbarBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmSingleWinToolbarBox(QWidget* owner = nullptr);
    static void Register();

    void ApplyRights();
    void SetCaptions();
    void FitSingleWindowArea();
    void RefreshWebPane();
    void SaveDesktop(TRegIniFile& file, std::string_view section) const;
    // The light's state and the clock's text as last drawn.
    LinkLight Light() const { return light_; }
    void PollLinks();
    void TickClock();

    QToolButton* sbtnCatagroy;
    QToolButton* sbtnCustom;
    QToolButton* sbtnChart;
    QToolButton* sbtnOptMaster;
    QToolButton* sbtnProdInfo;
    QToolButton* sbtnTrade;
    QToolButton* sbtnChgPsw;
    QToolButton* sbtnDevice;
    QToolButton* sbtnSettings;
    QToolButton* sbtnSwitchSys;
    QToolButton* sbtnCustomer;
    QToolButton* sbtnTeaching;
    QToolButton* sbtnLogout;
    QToolButton* sbtnConn;
    QToolButton* sbtTest;
    QToolButton* sbtnQuote;
    QToolButton* sbtnHelp;
    // The older row of text buttons, kept hidden: each shares its handler
    // with its speed button, and the rights and captions still reach it.
    QWidget* pnlTextButtons;
    QPushButton* btnChartAnalysis;
    QPushButton* btnDezivaDevevo;
    QPushButton* btnQuote;
    QPushButton* btnSettings;
    QPushButton* btnOrderLog;
    QPushButton* btnTradeLog;
    QPushButton* btnHelp;
    QPushButton* btnLogOut;
    QPushButton* btnDevice;
    QPushButton* btnWebPrice;
    QPushButton* btnAAStock;
    QPushButton* btnChgPsw;
    QWidget* pnlLogo;
    QWidget* pnlTest;
    QLabel* shpConnect;
    QLabel* pnlClock;
    qm::web::TCppWebBrowser* webLogo = nullptr;
    qm::gui::Timer* tmrPoll;
    qm::gui::Timer* tmrClock;

  protected:
    void FormClose(qm::gui::CloseAction& action) override { action = qm::gui::CloseAction::Free; }
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QToolButton* AddButton(QWidget* bar, const char* name, int width = 70);
    // At least the design's width, and as wide as its caption.
    static void FitToCaption(QToolButton& button);
    void BuildTextButtons();
    void ConnectButtons();
    void OpenOrderLog();
    void OpenTradeLog();
    void ShowView(int32_t kind);
    void ShowChartPage(int32_t page);
    void OpenProductInfo();
    void SwitchSystem();
    void OpenCustomerService();
    void ShowLight(LinkLight light);

    LinkLight light_ = LinkLight::Hidden;
    bool logoLoaded_ = false;
    time_t shownSecond_ = -1;
};
