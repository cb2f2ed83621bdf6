// The proxy and broker window ("Proxy And Broker Set"): edits the broker
// directory (brokers, their server groups and each group's trade and price
// fronts) in the loaded document at once, and the proxy the fronts are
// reached through; Save asks, writes both files and refreshes the login
// box's lists. Opened modally from the login box's Settings; one window,
// created once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Langtext.h"
#include "platform/gui/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;
class TCtpComboChoices;
class TCtpListChoices;

namespace qm::gui {
class Grid;
}

// The model of the address grid: one row per address line of the selected
// group, its type and address.
class TCtpProxyTbl {
  public:
    explicit TCtpProxyTbl(qm::gui::Grid* grid);

    void ApplyColors();
    void SetupGrid();
    void SetRowCount(int rows);
    void ShowTitles();
    void Refresh();
    void ShowRow(int row, const std::string& line);
    // The address and type (0 Trade, 1 Price) of the first selected row.
    std::string SelectedAddress() const;
    int SelectedType() const;
    void OnRowClick(int gridRow);

    // The owner's handler of a clicked data row (0-based).
    std::function<void(int row)> RowClicked;

  private:
    qm::gui::Grid* grid_;
};

class TfrmProxy : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr int kEditPanelHeight = 58;
    static constexpr int kAddPanelHeight = 26;

    explicit TfrmProxy(QWidget* owner = nullptr);
    ~TfrmProxy() override;

    static void Register();

    // Fills the window from the loaded directory and settings and shows it
    // modally; the modal result.
    int Execute();
    // Fills the window without showing it (Execute's steps 1 to 4).
    void Prepare();
    void UpdateLanguage();
    void ShowBroker(bool withGroups);
    void ShowProxySettings();
    bool CheckInput(int kind);
    void EditGroup(int mode);
    void EditAddress(int mode);
    void AddressRowClicked(int row);
    void Save();

    void btnBrokerageAddClick();
    void btnBrokerageEditClick();
    void btnBrokerageDelClick();
    void btnAddGroupClick();
    void btnSvrGrpCancelClick();

    QGroupBox* grpBrokers;
    QLabel* lblBroker;
    QComboBox* cboBrokers;
    QLabel* lblNumber;
    QLineEdit* txtNumber;
    QLabel* lblName;
    QLineEdit* txtName;
    QPushButton* btnBrokerageAdd;
    QPushButton* btnBrokerageEdit;
    QPushButton* btnBrokerageDel;
    QGroupBox* grpSvrGroup;
    QListWidget* lbBrokerSevGroup;
    QWidget* pnlSvrEdit;
    QWidget* pnlAdd;
    QPushButton* btnAddGroup;
    QPushButton* btnDelGroup;
    QWidget* pnlEdit;
    QLineEdit* txtSvrGroupName;
    QPushButton* btnAddSvrGroup;
    QPushButton* btnSvrGrpCancel;
    QGroupBox* grpSvrAddress;
    qm::gui::Grid* tblProxy;
    QGroupBox* rgpType;
    QRadioButton* rbTrade;
    QRadioButton* rbPrice;
    QLabel* lblAddress;
    QLineEdit* txtAddress;
    QPushButton* btnAddressAdd;
    QPushButton* btnAddressEdit;
    QPushButton* btnAddressDel;
    QPushButton* btnSave;
    QGroupBox* grpProxy;
    QLabel* lblProxyType;
    QComboBox* cboProxyType;
    QLabel* lblProxyAddr;
    QLineEdit* txtProxyAddr;
    QLabel* lblProxyPort;
    QLineEdit* txtProxyPort;
    QLabel* lblProxyUser;
    QLineEdit* txtProxyUser;
    QLabel* lblProxyPw;
    QLineEdit* txtProxyPw;

  protected:
    // The one window stays hidden between showings, through changes of language.
    // Closing keeps the one window; the directory edits stay in the
    // document unsaved.
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    // The rgpType index: 0 Trade, 1 Price, -1 none.
    int TypeIndex() const;
    void SetTypeIndex(int index);
    void Say(TextId text);
    std::string SelectedBrokerText() const;

    std::unique_ptr<TCtpProxyTbl> table_;
    std::unique_ptr<TCtpComboChoices> brokers_;
    std::unique_ptr<TCtpListChoices> groups_;
};
