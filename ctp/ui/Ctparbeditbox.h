// "Spreader Product Setting": the modal box in which the user adds a spread
// pair or changes one. It keeps no pair: on confirmation it hands the pair
// to the first open window that keeps a pair list, through the window
// manager, and closes. One box for the program's run.
#pragma once

#include <cstdint>

#include "ctp/Ctparb.h"
#include "platform/gui/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmCtpArbEditBox : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmCtpArbEditBox(QWidget* owner = nullptr);
    static void Register();

    // Both return the modal result.
    int ShowAdd();
    int ShowChange(const TCTPArbPrice& pair);
    int32_t Mode() const { return mode_; }

    void btnSetTimeClick();
    // Checks, builds and (after the user's Yes) hands on the pair; false
    // when the box stays open.
    bool Apply(int32_t mode);
    // The pair the boxes hold, as Apply would hand it on.
    TCTPArbPrice PairOfBoxes() const;

    QLabel* lblTips;
    QGroupBox* grbLeg1;
    QGroupBox* grbLeg2;
    QLabel* lblYId;
    QLabel* lblXId;
    QLineEdit* txtYId;
    QLineEdit* txtXId;
    QLabel* lblBQty;
    QLabel* lblAQty;
    QLineEdit* txtYQty;
    QLineEdit* txtXQty;
    QToolButton* udYQtyUp;
    QToolButton* udYQtyDown;
    QToolButton* udXQtyUp;
    QToolButton* udXQtyDown;
    QLabel* lblTickSize;
    QLabel* lblTickSize1;
    QLineEdit* txtTickSize;
    QLineEdit* txtTickSize1;
    QToolButton* udOffsetUp;
    QToolButton* udOffsetDown;
    QToolButton* udTickSizeUp;
    QToolButton* udTickSizeDown;
    QLabel* lblAutoDelOrder;
    QLabel* lblXTimeBreak;
    QLineEdit* txtAutoDelOrdBreak;
    QLineEdit* txtXTimeBreak;
    QLabel* lblSecond;
    QLabel* lblSecond1;
    QCheckBox* chkYChangeOrder;
    QCheckBox* chkXChangeOrder;
    QLabel* lblAMath;
    QLabel* lblccy;
    QLineEdit* txtAMath;
    QLineEdit* txtCcy;
    QLabel* txtTradeTime;
    QPushButton* btnSetTime;
    QPushButton* btnAdd;
    QPushButton* btnChange;

  protected:
    // The one box stays hidden between showings, through changes of language.
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void UpdateLanguage();
    void ClearBoxes();
    void FillBoxes(const TCTPArbPrice& pair);
    void ShowPeriods(const int32_t (&periods)[4][2]);
    void Refuse(const QString& text);
    void StepQty(QLineEdit* box, int32_t step);
    void StepOffset(QLineEdit* box, double tick);

    int32_t mode_ = 1;
};

// The box opened on a new pair, or on the given pair to change it.
void OpenArbEditBoxToAdd();
void OpenArbEditBoxToChange(const TCTPArbPrice& pair);
