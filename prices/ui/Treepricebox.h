// "Price Info": the terminal's main price list window. A market tree on the
// left, from which products are dragged into the list; ten pages of price
// lists on the right, each with its own products, columns and sort, shown
// one at a time in one grid. The pages are the user's "Default" lists: a
// window starts from them and writes them back when it closes.
#pragma once

#include "platform/gui/Form.h"
#include "prices/Ddeprcsvr.h"
#include "prices/Pricepages.h"
#include "prices/Pricetree.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QObject;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TPriceTbl;
class TRegIniFile;
struct TTradeClassData;

namespace qm::gui {
class CaptionButtons;
class Grid;
} // namespace qm::gui
namespace qm::web {
class TCppWebBrowser;
}

class TfrmTreePriceBox : public qm::gui::Form, public TDdeRowSource {
    Q_OBJECT

  public:
    explicit TfrmTreePriceBox(QWidget* owner = nullptr);
    ~TfrmTreePriceBox() override;
    static void Register();

    // --- Opening ----------------------------------------------------------
    // Mode 0: ten price lists; mode 1: the one DDE-linked list of 300.
    void SetListMode(int32_t mode);
    int32_t Mode() const { return mode_; }
    void ApplyDisplaySettings();
    void ShowFirstPage() { ShowPage(0); }

    // --- Entry points -----------------------------------------------------------
    void PollDataChg();
    void PriceReadyUpdate();
    void TradeClassListReady();
    void TradeClassLoaded(const std::string& code);
    void DisplaySettingsChanged();
    void UpdateLanguage();
    void SetPriceLinkState(bool up);
    void InsertProduct(const std::string& code, const std::string& secondCode);
    void SaveSettings(TRegIniFile& ini, const std::string& section);
    void LoadSettings(const TRegIniFile& ini, const std::string& section);

    // --- Pages -------------------------------------------------------------
    void ShowPage(int32_t index);
    int32_t PageIndex() const;
    const TTabPriceList& Pages() const { return pages_; }
    void SaveDefaultLists();
    void LoadDefaultLists();
    // Replaces the shown page's products and name (the market web tab).
    void ReplacePageProducts(const std::vector<std::string>& products, const std::string& name);
    void ClearPriceList();
    void RenamePriceList();

    // --- Drag and drop -------------------------------------------------------
    // Moves the current row's product to grid row `dropRow` (below the rows:
    // to the end); false when the drop is refused.
    bool MoveCurrentRow(int32_t dropRow);
    // Inserts a leaf, or the leaf children of a node, at `dropRow`.
    bool DropTreeNode(TPriceNode& node, int32_t dropRow);
    // Removes grid rows `first` .. `last` from the page.
    void RemoveRows(int32_t first, int32_t last);

    // --- Market tree ---------------------------------------------------------
    void FillMarketCombo();
    void BuildTradeClassTree();
    void BuildInstrumentTree();
    // Builds the node's children when needed; false while its products are
    // still asked from the server (the tree turns silver).
    bool CanExpandNode(TPriceNode& node);
    TPriceNode& TreeRoot() { return *treeRoot_; }
    // The tree item of a node (for tests and drags); null when not shown.
    QTreeWidgetItem* ItemOf(const TPriceNode& node) const;
    void ShowTree(bool show);
    void UpdateCaption();

    // --- Market web tab ("Category") ---------------------------------------------
    // Category 20 is the market information page; others are ignored.
    void WebLinkChanged(int32_t category);
    void NavigateMarketPage();
    // The page's title commands (REPLACE and INSERT of products).
    void MarketTitleChange(const std::string& title);
    QWidget* tabWebSearch;
    // Made at the first navigation: a window without the page keeps no browser.
    qm::web::TCppWebBrowser* CppWebBrowser1 = nullptr;

    // The current row's product when the store knows it; empty otherwise.
    std::string GetSelectedProduct() const;

    TPriceTbl& Table() { return *table_; }
    qm::gui::Grid* tblPrice;
    QTabBar* tbcPrice;
    QTabWidget* PageControl1;
    QWidget* tabTreeFilter;
    QComboBox* cboMarketCode;
    QTreeWidget* tvwPrice;
    QSplitter* splPrice;
    QMenu* popPrice;
    QMenu* mnuPriceChart = nullptr;
    QMenu* popEditColumn;
    QMenu* popTree;
    QAction* mnuSepMM = nullptr;
    QAction* mnuSepChart = nullptr;
    qm::gui::CaptionButtons* captionButtons;
    // The popup's entries shown by the user's rights.
    void ApplyRights();
    // Help on the tree, the grid's product or the window.
    void OpenHelp();

    // --- The DDE price server's product source (DDE-linked list, mode 1) ----------------
    int32_t FindProductRow(const std::string& code) override;
    int32_t DdeRowText(int32_t row, std::string& text) override;
    // On: the server takes this window as its source and page 1's products.
    void SetDdeLink(bool on);
    bool DdeLinked() const { return ddeLinked_; }

  protected:
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The tree `treeWidth` pixels wide, the grid taking the rest.
    void PlaceTreeSplit(int32_t treeWidth);

    TTabPriceItem* CurrentPage();
    void FillPageTabs();
    void ApplyCaptions();
    void OnPageColumnsChanged(const std::vector<int32_t>& ids, int32_t lockCount);
    void OnPageProductsChanged(const std::vector<std::string>& products);
    void SortPage(const std::vector<std::string>& products, int32_t columnId, int32_t state);
    void ShowPageProducts();
    void BuildMenus();
    // Mirrors the node's children into its tree item.
    void SyncChildren(QTreeWidgetItem* item, TPriceNode& node);
    void SyncTopLevel();
    bool ExpandItem(QTreeWidgetItem* item);
    TPriceNode* NodeOf(QTreeWidgetItem* item) const;
    int32_t DropIndex(int32_t dropRow) const;
    void AdjustTreePanel();

    std::unique_ptr<TPriceTbl> table_;
    TTabPriceList pages_;
    std::unique_ptr<TPriceNode> treeRoot_;
    int32_t mode_ = 0;
    bool ddeLinked_ = false;
    std::string selectedMarket_ = "HKIF";
    bool syncing_ = false;
    int32_t dragStartRow_ = -1;
    // The market page's address as loaded: only its origin may command.
    std::string marketPageAddress_;
    std::string lastWebTitle_;
    // The viewports this window filters, compared only (never followed).
    QObject* gridViewport_ = nullptr;
    QObject* treeViewport_ = nullptr;
};

// "DDE Program Price": while a user is logged in, brings the DDE-linked list
// forward, or opens it when there is none. The window, or null.
TfrmTreePriceBox* OpenDdePriceInfo();
