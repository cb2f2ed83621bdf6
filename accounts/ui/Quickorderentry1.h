// A design variant of the Quick Order Entry window that the test menu
// opens: the window as it stands, plus the customised hit buttons, the
// customised stop buttons, the position figures and the order and
// clear-trade boxes of a layout under trial. None of the added controls does
// anything yet; the window is reached by no fan-out.
#pragma once

#include "accounts/ui/Quickorder.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TfrmQuickOrderEntry1 : public TfrmQuickOrderEntry {
    Q_OBJECT

  public:
    explicit TfrmQuickOrderEntry1(QWidget* owner = nullptr);
    static void Register();

    QGroupBox* grpQtyBuySell;
    std::array<QPushButton*, 6> btnHitBuy{};
    std::array<QPushButton*, 6> btnHitSell{};
    QGroupBox* grpStop;
    std::array<QPushButton*, 4> btnStopHitBuy{};
    QGroupBox* grpPos;
    QLineEdit* posTPL;
    QLineEdit* posUPL;
    QLineEdit* posRPL;
    QLineEdit* posDL;
    QLineEdit* posDS;
    QLineEdit* posNET;
    QLineEdit* posOPP;
    QPushButton* btnReverse;
    QPushButton* btnClose;
    QGroupBox* grpOrder;
    QGroupBox* grpCTrade;
    // The index of the trial's own caption button, which does nothing.
    int btnShowJoin1 = -1;

  protected:
    void FormShow() override;

  private:
    void BuildCustomise();
    void BuildPosition();
};
