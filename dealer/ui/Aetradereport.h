// The web trade confirmation windows. "Trade Confirmation" (Admin > Trade
// Confirmation(Web)) lists the broker's done-trade report of the day, the
// trades not yet marked as reported to their clients or the marked ones,
// all of them or the user's own; a double click opens "Trade Confirmation
// Details" for the trade's order, which marks the order's trades reported
// (or takes the mark back) on the broker's web service. The marks show in
// the report after the next download, which a mark asks for.
#pragma once

#include <memory>
#include <string>

#include "core/Vcltimer.h"
#include "dealer/Tradereport.h"
#include "dealer/ui/Aegrid.h"
#include "dealer/ui/Confdialog.h"
#include "platform/gui/Form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TRegIniFile;

namespace qm {
class CurlRequest;
}
namespace qm::gui {
class Grid;
class PopupMenu;
} // namespace qm::gui

class TfrmAETradeRepConf : public TConfDialog {
    Q_OBJECT

  public:
    explicit TfrmAETradeRepConf(QWidget* owner = nullptr);
    ~TfrmAETradeRepConf() override;

    // The one dialog, made at its first use.
    static TfrmAETradeRepConf& Instance();

    // Shows the trade's order (the trade alone without an order number);
    // the modal result. `account2` and `orderNo2` are the record's copies,
    // which the summary and the order log take when they are set.
    int ShowTrade(const std::string& account, const std::string& product, int32_t orderNo, int32_t logNo,
                  const std::string& account2, int32_t orderNo2);
    // While shown: the rows, the buttons and the web service's answer.
    void Poll();

    const TAETradeRepConfRows& Rows() const { return rows_; }
    // A mark is on its way to the web service.
    bool Posting() const;

    void btnMarkAllClick() override;
    void btnUnmarkAllClick() override;
    void btnOrderLogClick() override;

  private:
    void ShowRows();
    void ShowSummary();
    void UpdateButtons();
    void PostMarkedTrade(bool reported);
    void MarkAnswered(const char* body, size_t length);
    void MarkFailed(int code);
    std::string TradeCell(int col, int row) const override;
    void DoubleClickTrade(int col, int row) override;

    TConfTradeList* list_ = nullptr;
    TAETradeRepConfRows rows_{nullptr};
    std::string account_;
    int32_t orderNo_ = 0;
    std::unique_ptr<qm::CurlRequest> web_;
};

class TfrmAETradeReport : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAETradeReport(QWidget* owner = nullptr);
    ~TfrmAETradeReport() override;

    // The window class, its opener's rule and its entry points.
    static void Register();

    void PollDataChg();
    void ApplyDisplaySettings();
    void UpdateLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    const TAETradeReportRows& Rows() const { return rows_; }
    // The double click on a data row.
    void OpenConfirmation(int32_t row);
    bool HideConfirmedTrade() const { return hideConfirmed_; }

    QPushButton* btnReload = nullptr;
    QPushButton* btnReloadMraked = nullptr;
    QLabel* lblLimit = nullptr;
    QLineEdit* txtLimit = nullptr;
    QCheckBox* chkAutoFollow = nullptr;
    QCheckBox* chkOwn = nullptr;
    qm::gui::Grid* tblTradeReport = nullptr;
    qm::gui::PopupMenu* popTrade = nullptr;
    QAction* mnuTradeChgAcc = nullptr;
    QAction* mnuReload = nullptr;
    QLabel* stbDoneTrade = nullptr;

    void mnuReloadClick();
    void btnReloadMrakedClick();
    void txtLimitExit();

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void SetTexts();
    void ShowMode();
    void Reload();
    void DrawRows();

    TAETradeReportRows rows_;
    TAEGrid look_;
    TVclIntervalTimer newRecordTimer_;
    TVclIntervalTimer reloadTimer_;
    bool reloadPending_ = false;
    bool hideConfirmed_ = false;
    bool autoFollow_ = false;
    int32_t doneTradeInterval_ = 5;
    bool confirmationOpen_ = false;
};
