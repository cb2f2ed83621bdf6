// The button panel over a position grid of the Account Info window: Close
// Position (or OneKey CLS All), Target Qty, REV and Quick Close of the
// grid's selected position, the quick close's hit ticks with their arrows,
// the selected product's code and name, and the totals line. The Position
// tab and the Order tab's position grid each have one, acting on their own
// position table.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TPosTbl;
struct TAccBoxControls;

class TAccBoxPosPanel : public QWidget {
  public:
    TAccBoxPosPanel(TPosTbl& table, QWidget* parent);

    void SetTexts();
    // Shows the buttons the user's rights and the options allow.
    void ApplyRights(const TAccBoxControls& controls);
    // Enables the close buttons by the selected position, captions the quick
    // close with its price and colours both by the side that closes.
    void UpdateCloseButtons();
    // The selected product's code and name; both emptied without one.
    void ShowSelectedProduct();
    void ShowTotals();

    QPushButton* btnClosePos = nullptr;
    QPushButton* btnTargetPos = nullptr;
    QPushButton* btnReverse = nullptr;
    QPushButton* btnQuickClosePos = nullptr;
    QLineEdit* txtHitTicks = nullptr;
    QToolButton* udHitTicksUp = nullptr;
    QToolButton* udHitTicksDown = nullptr;
    QLabel* lblPosProdCode = nullptr;
    QLabel* lblPosProdInfo = nullptr;
    QLabel* lblPosTotal = nullptr;

  private:
    // The button is disabled while its command runs.
    void RunCommand(QPushButton* button, void (*command)(TPosTbl&));
    void StepHitTicks(int32_t delta);

    TPosTbl& table_;
};
