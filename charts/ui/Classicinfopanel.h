// The classic chart's info panel: the book's five levels a side with the
// user's own orders at those prices, the day figures and the last ten
// trades of the chart's product. A click (or a double click, by the
// "ClickMethod" option) on a level starts an order entry from it or opens
// the change dialog of the user's orders at that price.
#pragma once

#include "charts/Classicinfobox.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <string>

namespace qm::gui {
class Grid;
}

class TClassicInfoPanel : public QWidget {
    Q_OBJECT

  public:
    // `code` names the chart's product at the time of a call.
    TClassicInfoPanel(QWidget* parent, std::function<std::string()> code);

    // Captions, the merged gap row, the trade rows emptied; 0 is a black background.
    void Setup(int32_t background);
    // The book, the day figures and the user's orders; nothing without the
    // store or the product (the cells keep their texts).
    void Refresh();
    // Only the user's orders at the shown prices.
    void ShowOwnOrders();
    // A trade of the ticker feed: the chart's product only, while shown.
    void AddTicker(const TTickerData& trade);
    // The data-change poll: a refresh when the product's record changed.
    void Poll();

    qm::gui::Grid* tblInfoBox = nullptr;

  private:
    void CellClicked(int col, int row, bool doubleClick);
    void Show(const TCellTexts& cells, int32_t fromRow, int32_t toRow);
    TProduct* Product() const;

    std::function<std::string()> code_;
    std::string shownCode_;
    TInfoBoxTrades trades_;
    TCellTexts cells_{kInfoBoxCols, kInfoBoxRows};
    int32_t background_ = 0;
};
