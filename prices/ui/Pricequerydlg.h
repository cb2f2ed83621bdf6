// The Insert Product dialog: the price server's catalogue browsed level by
// level, and the codes typed or picked handed to the price list that owns
// the dialog, which polls its result.
#pragma once

#include "links/Qpchooks.h"
#include "platform/gui/Form.h"
#include "prices/Pricequery.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmPriceQuery : public qm::gui::Form {
    Q_OBJECT

  public:
    explicit TfrmPriceQuery(QWidget* owner = nullptr);
    ~TfrmPriceQuery() override;
    static void Register();
    // The dialog that takes the replies; null while none exists.
    static TfrmPriceQuery* Instance();

    void OnReply(const std::string& text, int32_t returnCode);
    void Pick();
    void Add();
    void Exit();

    TPriceQuery& Query() { return query_; }
    TQueryFocus Focus() const { return focus_; }

    QLabel* lblInputCode;
    QLineEdit* txtInputCode;
    QLabel* lblSelectCode;
    QLineEdit* txtQueryLevel;
    QListWidget* lbSelectCode;
    QPushButton* btnHome;
    QPushButton* btnBack;
    QPushButton* btnSelectAll;
    QPushButton* btnClearAll;
    QPushButton* btnAdd;
    QPushButton* btnExit;

  protected:
    void FormShow() override;
    void FormClose(qm::gui::CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateLanguage();
    void SetFocusMode(TQueryFocus focus);
    void UpdateButtons();
    void FillList();

    TPriceQuery query_;
    TQueryFocus focus_ = TQueryFocus::Typing;
};

// Hands the price link's query replies to the dialog while one exists.
class TPriceQueryReplies final : public TProductQueryReplies {
  public:
    void Reply(const char* result, uint8_t language, int32_t returnCode) override;
};
