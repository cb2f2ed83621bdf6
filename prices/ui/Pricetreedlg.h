// "Select Product": the small dialog in which the user picks one product code
// from a tree of the store's products (instruments or trade classes, product
// groups, expiry months, calls and puts). Made once and reused; the product
// prompt opens it from its browse button.
#pragma once

#include "platform/gui/Form.h"
#include "prices/Pricetree.h"

#include <cstdint>
#include <memory>
#include <string>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmPriceTree : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPriceTree(QWidget* owner = nullptr);
    static void Register();

    // Shows the dialog; 0 with the chosen code in `code`, -1 (and `code`
    // unchanged) when the user chose none.
    int32_t SelectProduct(char (&code)[16]);
    // The products of a trade class arrived: its node opens.
    void TradeClassLoaded(const std::string& code);

    QTreeWidget* tvwPrice;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  protected:
    void FormShow() override;

  private:
    bool ExpandItem(QTreeWidgetItem* item);
    void SyncChildren(QTreeWidgetItem* item, TPriceNode& node);
    void SyncTopLevel();
    TPriceNode* NodeOf(QTreeWidgetItem* item) const;
    void Choose();

    std::unique_ptr<TPriceNode> root_;
    bool syncing_ = false;
};

// Makes the dialog, hands it to the window manager and to the product prompt.
void InstallPriceTreeDialog();
