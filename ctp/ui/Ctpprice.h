// "CTP Market Price": price lists of futures instruments. On the left an
// exchange filter and a tree of the store's instruments by product and
// product class (built as nodes open); on the right ten named lists on
// tabs, each with its own columns, filled by dragging from the tree, typing
// a code, reordering rows and dropping rows back on the tree. The lists are
// kept per futures user in the settings and with the desktop.
#pragma once

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

#include "ctp/Ctppricelists.h"
#include "ctp/Ctppricetbl.h"
#include "platform/gui/Form.h"

class QComboBox;
class QObject;
class QMenu;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TRegIniFile;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui

class TfrmCtpPrice : public qm::gui::Form, private TCtpPriceGridView {
    Q_OBJECT

  public:
    explicit TfrmCtpPrice(QWidget* owner = nullptr);
    ~TfrmCtpPrice() override;
    static void Register();

    // --- Entry points ----------------------------------------------------
    void Setup();
    void UpdateLanguage();
    void RefreshAll();
    void SaveDesktop(TRegIniFile& ini, const std::string& section);
    void LoadDesktop(const TRegIniFile& ini, const std::string& section);
    // The store's instrument list is complete.
    void InstrumentsLoaded();

    // --- Lists -----------------------------------------------------------
    const TTabCtpPriceList& Lists() const { return lists_; }
    int32_t ListIndex() const;
    void ShowList(int32_t index);
    TCtpPriceTbl& Table() { return *table_; }
    void InsertByInput();
    void DeleteSelected();
    void ClearPriceList();
    void RenamePriceList();
    void EditColumns();

    // --- Tree and drops --------------------------------------------------
    void FillExchangeFilter();
    void BuildTree();
    // Builds the children of a product or class node when it has none.
    void ExpandNode(QTreeWidgetItem* item);
    // A tree node dropped on grid row `gridRow` (-1: below the rows);
    // false when the drop is refused.
    bool CanDropNode(QTreeWidgetItem* item);
    void DropNode(QTreeWidgetItem* item, int32_t gridRow);
    // The current row dropped on grid row `gridRow` (-1: below the rows).
    void MoveCurrentRow(int32_t gridRow);
    // The selected grid rows dropped on the tree.
    void RemoveSelectedRows();

    QTabWidget* PageControl1;
    QWidget* tabTreeFilter;
    QComboBox* cboCtpMarketCode;
    QTreeWidget* tvwPrice;
    QSplitter* splPrice;
    QTabBar* tbcPrice;
    qm::gui::Grid* tblPrice;
    QMenu* popPrice;
    QMenu* popEditColumn;
    qm::gui::CaptionButtons* btnHelp;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The grid view of the model.
    void LayoutChanged() override;
    void CellChanged(int32_t col, int32_t dataRow) override;
    void AutoSizeColumns() override;

    void ApplyCaptions();
    void BuildTabs();
    void ApplyCurrentList();
    void ApplyColours();
    void BuildMenus();
    TTabCtpPriceItem& CurrentItem();
    void LoadUserLists();
    void SaveUserLists();
    std::vector<std::string> ChildCodes(QTreeWidgetItem* item);
    // Starts a drag of the node with the cursor of one instrument or of several.
    void DragTreeNode(QTreeWidgetItem* item);
    bool DropAccepted(bool onGrid, const QObject* source, int gridRow);
    void Dropped(bool onGrid, const QObject* source, int gridRow);

    std::unique_ptr<TCtpPriceTbl> table_;
    TTabCtpPriceList lists_;
    bool building_ = false;
    int32_t dragStartRow_ = -1;
    QPoint treePressAt_{-1, -1}; // where a left press on the tree may start a drag
    QObject* gridViewport_ = nullptr;
    QObject* treeViewport_ = nullptr;
};
