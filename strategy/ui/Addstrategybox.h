// The dialog that asks a strategy's product and name; in name-only mode
// (AskName) it asks a stand-alone script's name alone.
#pragma once

#include "platform/gui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAddStrategy : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAddStrategy(QWidget* owner = nullptr);

    // Name-only mode: the product is hidden; Confirm answers the name as
    // typed, Cancel or closing an empty text. The dialog leaves the mode
    // when it closes.
    QString AskName();

    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QLabel* lblRef;
    QLineEdit* txtRef;
    QPushButton* txtConfirm;
    QPushButton* txtCancel;

  private:
    void SetNameOnly(bool nameOnly);
};
