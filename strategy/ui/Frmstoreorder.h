// "StoreOrderForm": the stored orders window. Lists the stored orders, lets
// the user add, change and delete them through the definition dialog, keeps
// the prices of following orders up to date, and sends them by Ctrl and
// their key (Ctrl+Shift and the key deletes the orders they sent) or by the
// button of their row. The keys work only while this window has the focus.
// The stored orders are loaded when it shows and saved when it closes.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Menus.h"
#include "strategy/Storeordertbl.h"
#include "strategy/ui/Ordersetbox.h"

#include <memory>

class QAction;

class TStoreOrderForm : public qm::gui::Form {
    Q_OBJECT

  public:
    TStoreOrderForm(std::shared_ptr<TStoreOrderStore> store, std::shared_ptr<TOrderSettingOwner> dialog,
                    QWidget* owner = nullptr);
    ~TStoreOrderForm() override;
    // Opened by a logged-in user with the stored-order right; an open one
    // that is not closing gets the focus. Its windows share the store and
    // the dialog.
    static void Register(std::shared_ptr<TStoreOrderStore> store, std::shared_ptr<TOrderSettingOwner> dialog);

    void PollDataChg();
    void Refresh();
    void AddOrder();
    void ChangeRow(int32_t row);
    void DeleteSelected();
    TStoreOrderTbl& Table() { return table_; }
    TStoreOrderStore& Store() { return *store_; }

    QWidget* pnlTbl;
    qm::gui::Grid* StoreOrdTbl;
    qm::gui::PopupMenu* muStoreOrder;
    QAction* muAdd;
    QAction* muChange;
    QAction* muDelete;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    void FormKeyDown(qm::gui::KeyCode& key) override;
    void FormKeyUp(const qm::gui::KeyCode& key) override;

  private:
    void SetupGrid();
    void AutoSize();
    void PlaceButtons();

    std::shared_ptr<TStoreOrderStore> store_;
    std::shared_ptr<TOrderSettingOwner> dialog_;
    TStoreOrderTbl table_;
};
