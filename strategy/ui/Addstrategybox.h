// The dialog that asks a strategy's product and name; in name-only mode
// (AskName) it asks a stand-alone script's name alone.
#pragma once

#include "platform/gui/Form.h"

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TStrategyTbl;

class TfrmAddStrategy : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmAddStrategy(QWidget* owner = nullptr);

    // Name-only mode: the product is hidden; Confirm answers the name as
    // typed, Cancel or closing an empty text. The dialog leaves the mode
    // when it closes.
    QString AskName();
    // Add mode: Confirm checks the product and the name and adds the
    // strategy, or tells why not and stays; the new number, or -1.
    int32_t AddStrategy(TStrategyTbl& tbl);

    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QLabel* lblRef;
    QLineEdit* txtRef;
    QPushButton* txtConfirm;
    QPushButton* txtCancel;

  private:
    void SetNameOnly(bool nameOnly);
    std::function<bool()> confirmCheck_;
};
