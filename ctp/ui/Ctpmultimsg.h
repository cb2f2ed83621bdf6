// The paged message window: a small stay-on-top window that collects up to
// 100 messages and shows one at a time with Previous and Next. The futures
// order and trade drains send messages carrying an order or trade number,
// whose details are read from the store each time their page shows; the
// own price store sends plain messages for failed price requests. One
// window for the whole program, made at start and hidden until a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/Form.h"

class QLabel;
class QPushButton;

struct TMultiMsgData {
    int32_t number; // the order's BrokerOrderSeq, the trade's number, or the running number
    char title[51];
    char text[501];
    char kind; // 0 plain, '1' futures order, '2' futures trade
    char reserved[1];
};
static_assert(sizeof(TMultiMsgData) == 560);

class TfrmMultiMsg : public qm::gui::Form {
    Q_OBJECT

  public:
    static constexpr int32_t kCapacity = 100;

    explicit TfrmMultiMsg(QWidget* owner = nullptr);

    void AddMessage(const std::string& text, const std::string& title);
    void AddCtpMessage(const std::string& text, const std::string& title, int32_t number, char kind);

    void btnOKClick();
    void btnNextClick();
    void btnPreviousClick();

    int32_t PageIndex() const { return page_; }
    int32_t MessageCount() const { return static_cast<int32_t>(messages_.size()); }
    void UpdateLanguage();

    QLabel* lblText;
    QLabel* lblOrderId;
    QLabel* lblOffSetFlag;
    QLabel* lblProdCode;
    QLabel* lblBuySell;
    QLabel* lblPrice;
    QLabel* lblQty;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnOK;

  protected:
    void FormClose(qm::gui::CloseAction& action) override;

  private:
    void Store(const TMultiMsgData& message);
    void ShowPage(int32_t index);
    void ShowOrderDetails(int32_t number);
    void ShowTradeDetails(int32_t number);

    std::vector<TMultiMsgData> messages_;
    int32_t page_ = 0;
    int32_t runningNumber_ = 0;
    TColor defaultColor_{};
};
