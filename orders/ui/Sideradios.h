// A Buy/Sell pair of radio buttons that may also have neither chosen: the
// order forms ask the user to pick a side before a stop or OCO order is sent.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QRadioButton;

class TSideRadios : public QWidget {
  public:
    explicit TSideRadios(QWidget* parent);

    // 0 Buy, 1 Sell, -1 none.
    int32_t ItemIndex() const;
    // -1 clears the choice.
    void SetItemIndex(int32_t index);
    void SetCaptions(const QString& buy, const QString& sell);
    // Runs when the user picks an item.
    std::function<void(int32_t)> OnClick;

    QRadioButton* buy;
    QRadioButton* sell;

  private:
    QButtonGroup* group_;
};
