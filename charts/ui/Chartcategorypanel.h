// The category panel a chart window shows in place of its chart: the
// broker's catalogue groups, the catalogues of the chosen group, one tab per
// opened catalogue over the product grid with live quotes. A click on a
// product shows it in the window's side panel, a double click charts it.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "charts/Chartcatalogue.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QListWidget;
class QTabBar;
class QTabWidget;
class QToolButton;
class TChartCatalogueBrowser;
class TChartCustomLists;
class TChartFrame;
class TVQChartCategoryTbl;

namespace qm::gui {
class Grid;
}

class TChartCategoryPanel : public QWidget {
    Q_OBJECT

  public:
    // Fills `host` (the frame's category area) and adds the category button
    // to the frame's tool bar.
    TChartCategoryPanel(TChartFrame& frame, QWidget* host, TChartCatalogueSetup setup = {});
    ~TChartCategoryPanel() override;

    // --- Entry points -------------------------------------------------------
    // The catalogue views from the cached catalogue (set-up, a new
    // catalogue, a language change).
    void LoadCataGory();
    // Captions and column titles in the current language.
    void SetLanguage();
    void Poll();
    // The window poll's last step: the tool bar back while a failed
    // catalogue waits for the category button, and the loading note while
    // the catalogue downloads.
    void PollBars();
    // The category button and the back button: panel or chart.
    void btnCataClick();
    // A catalogue that failed at login is asked for again, and every chart
    // window reloads its views once it is analysed; false when none failed.
    bool RetryFailedCatalogue();
    void ApplyColours(bool whiteStyle);
    // The window's table font and the colour scheme to the grid, then the menu.
    void ApplyFont(const QFont& font);
    // The product menu's items by page, rights and window mode (also after
    // every login).
    void UpdateCategoryMenus();
    // F4: panel or chart, loading nothing.
    void actCategoryExecute();

    // --- Parts the tests reach -------------------------------------------------
    TVQChartCategoryTbl& Table() { return *table_; }
    QComboBox* GroupBox() const { return cboCataGroup_; }
    QListWidget* CatalogueList() const { return lbCataLog_; }
    QTabBar* PriceTabs() const { return tbcPrice_; }
    qm::gui::Grid* PriceGrid() const { return tblCataPrice_; }
    QToolButton* CategoryButton() const { return btnCata_; }
    QMenu* PriceMenu() const { return popPrice_; }
    bool CustomPage() const;
    TChartCustomLists& CustomLists() { return *customLists_; }
    TChartCatalogueBrowser& Browser() { return *browser_; }
    QListWidget* BrowserList() const { return lbCustom_; }
    // The fan-out's products into the current custom list, on the Custom page.
    void InsertProductIntoPriceList(const std::string& code, const std::string& second);
    // Brings page `index` (0 catalogue, 1 custom list) up unless it is.
    void ShowPage(int32_t index);

    // Folds the group column to 1 pixel, or opens it again.
    void pnlLinkClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls(QWidget* host);
    void BuildLinkStrip(QHBoxLayout& row);
    void LoadCataGroup();
    void LoadCataLog();
    void LoadTabList();
    void UpdateProductListEvent(const std::vector<std::string>& codes);
    void ResetCatalogTabProducts();
    void ShowCategoryTab(int32_t tab);
    void cboCataGroupChange(int index);
    void lbCataLogDblClick();
    void tbcPriceChange(int index);
    void pgcCatagroyChange(int index);
    void BuildPriceMenu();
    // The selected row's product for the window items, or none when the
    // market-data store does not hold it.
    std::string MenuProduct() const;
    // The category button names the page the panel shows.
    void SetCategoryButtonText();
    // Runs a panel step, logging its failure under `label`.
    template <class F> void Logged(const char* label, F&& step);

    TChartFrame& frame_;
    QTabWidget* pgcCatagroy_ = nullptr;
    QComboBox* cboCataGroup_ = nullptr;
    QListWidget* lbCataLog_ = nullptr;
    QListWidget* lbCustom_ = nullptr;
    QLabel* pnlCataLoading_ = nullptr;
    QToolButton* sbtnBackChart_ = nullptr;
    QToolButton* btnCata_ = nullptr;
    QWidget* pnlCataGroup_ = nullptr;
    QToolButton* imgCataHide_ = nullptr;
    QToolButton* imgCataOpen_ = nullptr;
    QTabBar* tbcPrice_ = nullptr;
    qm::gui::Grid* tblCataPrice_ = nullptr;
    QMenu* popPrice_ = nullptr;
    std::unique_ptr<TVQChartCategoryTbl> table_;
    std::unique_ptr<TChartCustomLists> customLists_;
    std::unique_ptr<TChartCatalogueBrowser> browser_;
    bool fillingTabs_ = false;
};
