// "DDE Program Order": program orders driven by the cells of a spreadsheet
// reached over the local DDE service (Open Link), their grid with its row
// menu, the add and change dialog, the message list and the log. The engine
// runs in the data-change poll five times a second while the link is open;
// the link never waits on its socket. While the window is shown the
// "ProgramOrder" topic of the program's DDE service carries its rows.
#pragma once

#include "base/dde/Ddelink.h"
#include "platform/gui/Form.h"
#include "strategy/Programorderddesvr.h"
#include "strategy/Programorderengine.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TRegIniFile;
class TTccLink;
class TfrmDdeOrder2;

namespace qm::gui {
class CaptionButtons;
class Grid;
class PopupMenu;
} // namespace qm::gui

// What the program keeps for the window: the topic's server and the one
// open window, which the trade link's replies and order updates reach.
struct TProgramOrderDesk {
    TDdeOrderSvr server;
    TfrmDdeOrder2* window = nullptr;
};

// Adds or changes one program order (mode 1 add, 2 change).
class TfrmAddDdeOrder : public qm::gui::Form {
    Q_OBJECT

  public:
    TfrmAddDdeOrder(TProgramOrder& po, int mode, QWidget* owner);
    ~TfrmAddDdeOrder() override;

    QLineEdit* txtProdCode;
    QRadioButton* radBuy;
    QRadioButton* radSell;
    QLineEdit* txtPriceLink;
    QLineEdit* txtPriceMax;
    QLineEdit* txtPriceMin;
    QLineEdit* txtQtyLink;
    QLineEdit* txtQtyMax;
    QLineEdit* txtQtyMin;
    QLineEdit* txtPosLink;
    QLineEdit* txtPosMax;
    QLineEdit* txtPosMin;
    QComboBox* cboValidType;
    QCheckBox* chkTPlus1;
    QPushButton* btnAction;

    void btnActionClick();
    // The product's price follows the code entered.
    void txtProdCodeExit();

  private:
    void FillFromOrder();

    TProgramOrder& po_;
    int mode_;
    std::string subscribed_;
};

class TfrmDdeOrder2 : public qm::gui::Form, public TProgramOrderView, public TProgramOrderRows {
    Q_OBJECT

  public:
    TfrmDdeOrder2(std::shared_ptr<TProgramOrderDesk> desk, QWidget* owner = nullptr);
    ~TfrmDdeOrder2() override;
    static void Register(std::shared_ptr<TProgramOrderDesk> desk);
    // The program's trade link: its replies and updates reach the open window.
    static void AttachTradeLink(const std::shared_ptr<TProgramOrderDesk>& desk, TTccLink& link);

    void Poll();
    void SetLanguage();
    void SaveDesktop(TRegIniFile& file, const std::string& section);
    void LoadDesktop(TRegIniFile& file, const std::string& section);

    void btnOpenLinkClick();
    void btnCloseLinkClick();
    void RunSelected() { SetSelectedState(kPoRunning); }
    void TestSelected() { SetSelectedState(kPoTesting); }
    void StopSelected() { SetSelectedState(kPoStop); }
    void AddProgramOrder();
    void DeleteSelected();
    void EditRow(int row);
    // Selects a data row and sets the menu for it.
    void ShowRowMenu(int row);

    TProgramOrderEngine& Engine() { return engine_; }
    const qm::dde::Link& Link() const { return link_; }

    // TProgramOrderView
    void RedrawRow(int32_t index) override;
    void LogLine(const std::string& line) override;
    // TProgramOrderRows
    const TProgramOrderList& ProgramOrders() const override { return engine_.Orders(); }
    int StatusText(int32_t progOrderNo, std::string& text) const override;

    qm::gui::Grid* tblDdeOrder;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txtService;
    QLineEdit* txtTopic;
    QPushButton* btnOpenLink;
    QPushButton* btnCloseLink;
    QPushButton* btnStopAll;
    QPushButton* btnRunAll;
    QPushButton* btnUpdateQty;
    QCheckBox* chkAutoUpdateQty;
    QCheckBox* cbxOrderError;
    QGroupBox* gbxGetOrderError;
    QLabel* lblSec;
    QLineEdit* txtTimeout;
    QCheckBox* chkCheckPos;
    QCheckBox* chkCheckDoneTrade;
    QListWidget* DdeMsgList;
    QLabel* stbar;
    qm::gui::PopupMenu* PopupMenu1;
    QAction* mnuRunDdeOrder;
    QAction* mnuTestDdeOrder;
    QAction* mnuStopDdeOrder;
    QAction* mnuAddDdeOrder;
    QAction* mnuDeleteDdeOrder;
    qm::gui::CaptionButtons* btnHelp;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void BuildControls();
    void LoadOrders();
    void SaveOrders();
    void RefreshAll();
    int32_t SelectedIndex() const;
    void SetSelectedState(uint8_t state);
    void EnableRowMenu();
    void LinkClosed();
    void ShowLinkControls(bool open);
    int32_t ErrorTimeout() const;

    std::shared_ptr<TProgramOrderDesk> desk_;
    TProgramOrderEngine engine_;
    qm::dde::Link link_;
    TDdeLinkCells cells_{link_};
    // The products of the program orders loaded at the showing.
    std::vector<std::string> subscribed_;
};
