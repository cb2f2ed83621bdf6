// The position strip under the chart: a header row and one row with the
// current account's position in the chart's product, in the columns the
// user's rights show. It is refilled only when the position or the
// product's price is marked updated, when it is shown and after a product
// change; the row keeps what it last showed while the account holds no
// position in the product.
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>
#include <string>
#include <vector>

namespace qm::gui {
class Grid;
}

class TChartPositionStrip : public QWidget {
    Q_OBJECT

  public:
    explicit TChartPositionStrip(QWidget* parent);

    // The columns by the rights and their titles in the current language.
    void SetPositionColumns();
    // The value row of the product's position; nothing without an account,
    // its position list, its information record or a position in it.
    void ShowPositionInfo(const std::string& code);
    // The poll's refill: only when the position or the price is marked updated.
    void PollPositionInfo(const std::string& code);
    // After a product change: an empty row under a fresh header, then the fill.
    void ResetTable(const std::string& code);
    // 0 is the dark scheme.
    void SetBackground(int32_t colour);

    qm::gui::Grid* tblPosition = nullptr;

  private:
    std::vector<int32_t> columns_;
    int32_t background_ = 0;
};
