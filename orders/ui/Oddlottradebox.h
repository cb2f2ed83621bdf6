// "Odd Lot Market": looks up the odd-lot orders the trade server holds for
// one stock and trades against one of them ("You Sell" against a bid, "You
// Buy" against an ask) with an add-trade action on the trade link. One form
// for the program's whole life; closing only hides it.
#pragma once

#include "orders/Oddlot.h"
#include "platform/gui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qm::gui {
class Grid;
}

class TfrmOddLotTrade : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmOddLotTrade(QWidget* owner = nullptr);

    // --- Entry points -----------------------------------------------------------
    // Shows the form with the code (empty from the main menu); sends nothing.
    void ShowProduct(const char* product);
    // From the trade link.
    void OnQueryReply(int32_t code, const char* text);
    void AddOddLotOrder(const TOddLotOrder& order);
    void OnListComplete();

    const qm::oddlot::Book& Book() const { return book_; }

    QLabel* lblProdCode;
    QLineEdit* txtProdCode;
    QPushButton* btnQuery;
    QLabel* lblQueryStatus;
    qm::gui::Grid* tblOddLot;
    QWidget* pnlTrade;
    QLabel* lblOrderText;
    QPushButton* btnTrade;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyTexts();
    void btnQueryClick();
    void btnTradeClick();
    void tblOddLotClickCell();
    void NormalizeProduct();
    void ClearGrid();
    void FillGrid();
    void ClearTradePanel();
    void SetPanelColours(TColor background, TColor buttonFont);

    qm::oddlot::Book book_;
};
