// The ten custom price lists of a chart window's Custom page: the tabs above
// the product grid name them, the grid shows the chosen one, and the user's
// edits (insert, delete, clear, rename, columns, drag and drop) change the
// list in memory. The settings copy is read when the window sets up and at a
// desktop load, and written when it closes and at a desktop save.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "charts/Chartpricelists.h"

class QTabBar;
class TRegIniFile;
class TVQChartCategoryTbl;

namespace qm::gui {
class Grid;
}

class TChartCustomLists : public QObject {
    Q_OBJECT

  public:
    // `customPage` tells whether the Custom page is the active one;
    // `firstProduct` hands a shown list's first product to the window.
    TChartCustomLists(TVQChartCategoryTbl& table, QTabBar& tabs, qm::gui::Grid& grid,
                      std::function<bool()> customPage, std::function<void(const std::string&)> firstProduct);
    ~TChartCustomLists() override;

    const TChartPriceLists& Lists() const { return lists_; }
    int32_t RememberedTab() const { return rememberedTab_; }
    void SetRememberedTab(int32_t tab) { rememberedTab_ = tab; }

    // --- Settings ----------------------------------------------------------
    void LoadPriceLists(const TRegIniFile& ini, const std::string& section);
    void SavePriceLists(TRegIniFile& ini, const std::string& section) const;
    // The copy the chart windows share ("Default"); nothing while no user
    // is logged in.
    void LoadDefaultPriceLists();
    void SaveDefaultPriceLists() const;

    // --- The Custom page ---------------------------------------------------
    // The tabs named after the lists, the remembered one chosen and shown.
    // `addTab` adds a tab without running the tab-change handler.
    void LoadPriceListTabs(const std::function<void(const QString&)>& addTab);
    // The list of tab `index` in the grid, its first product to the window.
    void ShowList(int32_t index);
    // The tab change on the Custom page.
    void tbcPriceChange(int32_t index);

    // --- Edits -------------------------------------------------------------
    // The grid's list after an insert or delete.
    void OnCategoryListChanged(const std::vector<std::string>& codes);
    // The column editor's choice for the current list; -1 without one.
    int OnCategoryColumnsChanged(const std::vector<int32_t>& ids, int32_t lockCount);
    // Empties the current list after the user agrees.
    void mnuClearPriceListClick();
    // Renames the current list through an input box.
    void mnuRenamePriceListClick();
    // A left press on the tabs at `nowMs` of a monotonic clock.
    void TabPressed(int64_t nowMs);
    // The catalogue node's products replace the current list, which takes
    // the node's title, after the user agrees.
    void ReplacePriceListFromCatalog(const std::string& id, const std::vector<std::string>& lines);
    // Moves the grid's current product to the drop row (-1: below the last
    // row); false when nothing moved.
    bool DropOnRow(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TChartPriceList* Current();

    TVQChartCategoryTbl& table_;
    QTabBar& tabs_;
    qm::gui::Grid& grid_;
    std::function<bool()> customPage_;
    std::function<void(const std::string&)> firstProduct_;
    TChartPriceLists lists_ = MakeChartPriceLists();
    int32_t rememberedTab_ = 0;
    TChartTabDoublePress tabPress_;
    int dragStartRow_ = -1;
};
