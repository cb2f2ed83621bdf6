// The catalogue browser list on a chart window's Custom page: it shows one
// level of the catalogue at a time and opens, goes back, adds a product to
// the current custom list or replaces that list on a double click. The
// line's data travel as item data, never parsed back from its text.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "charts/Chartbrowser.h"

class QListWidget;
class TChartCatalogue;

class TChartCatalogueBrowser : public QObject {
    Q_OBJECT

  public:
    struct Actions {
        std::function<void(const std::string& code)> addProduct;
        std::function<void(const std::string& id, const std::vector<std::string>& lines)> replaceList;
    };
    TChartCatalogueBrowser(QListWidget& list, TChartCatalogue& catalogue, Actions actions);

    // Fills the list with level (kind, id).
    void ShowCatalogNode(const std::string& kind, const std::string& id, const std::string& backId);
    void lbCustomDblClick();
    const std::vector<TBrowserLine>& Lines() const { return lines_; }

  private:
    TNodeProducts Products() const;

    QListWidget& list_;
    TChartCatalogue& catalogue_;
    Actions actions_;
    std::vector<TBrowserLine> lines_;
};
