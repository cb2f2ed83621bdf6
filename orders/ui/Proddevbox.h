// "Price Deviation / Max Lots": the modal window in which the user edits the
// price-deviation table, one grid row per rule. Every change goes straight
// into the table, and closing the window in any way saves it.
#pragma once

#include "platform/gui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmProdDev : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmProdDev(QWidget* owner = nullptr);

    // Sets the texts, lists, inputs and grid afresh, then shows the window modally.
    void ShowProdDevBox();
    // Texts, lists and grid as the opener sets them (the modal part apart).
    void Prepare();
    void AddOrUpdateRule();
    void DeleteRule();
    void ShowRule(int row);

    QTableWidget* Tbl;
    QLabel* lblInstCode;
    QComboBox* cboInstCode;
    QLabel* lblProdType;
    QComboBox* cboProdType;
    QLabel* lblAction;
    QComboBox* cboAction;
    QLabel* lblPriceDevRate;
    QLineEdit* txtPriceDevRate;
    QLabel* lblPriceDevAmt;
    QLineEdit* txtPriceDevAmt;
    QLabel* lblMaxLots;
    QLineEdit* txtMaxLots;
    QPushButton* btnUpdate;
    QPushButton* btnDelete;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void RefreshGrid();
    void WriteRow(int row);
};
