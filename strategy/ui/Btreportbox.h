// "Backtesting Report": one strategy's back-test summary and its trades
// (all, winning, losing) on four tabs. A page is built when the window is
// made and at every tab change, so a newer back-test shows after the next
// tab change.
#pragma once

#include "platform/gui/Form.h"
#include "strategy/Btreporttbl.h"

#include <cstdint>

class QTabBar;
class QTableWidget;

class TfrmBTReport : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmBTReport(QWidget* owner = nullptr);
    static void Register();

    // Repaints the chart of the strategy shown before when it changes.
    void SetStrategy(int32_t no);
    int32_t StrategyNo() const { return strategyNo_; }
    void TabControl1Change(int index);
    const TBTReportTbl& Table() const { return tbl_; }

    QTabBar* TabControl1;
    QTableWidget* tblBTReport;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void DrawPage();

    TBTReportTbl tbl_;
    int32_t strategyNo_ = -1;
};

// The strategy list's Report button.
void OpenBacktestReport(int32_t no);
