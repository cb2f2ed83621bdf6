/*
 * Runs the modal dialog that defines a stored order, either a new one or a change to one in the
 * store. The controls themselves hold the order being edited: Fields() reads them into one struct,
 * from which prices are derived and the order is built, and ShowFields() writes such a struct
 * back. For a change, LoadOrder() has to come before Execute(); a Buy or Sell click ends in
 * Store(), and closing resets the controls for the next run. The Apply methods keep the controls
 * consistent, leading from validity to the stop group to the price mode, with derived prices last.
 */
#include "strategy/ui/Ordersetbox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include <climits>
#include <cstring>
#include <ctime>

#include "core/Codemask.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Guard.h"
#include "services/Shareddlgs.h"
#include "strategy/Storeordertbl.h"

using namespace qm::gui;

namespace {

QString Qs(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

// Trimming makes an edit that holds only spaces read as empty, which the checks for empty text
// rely on.
std::string Text(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

QLineEdit* NewEdit(QWidget* parent, int left, int top, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(left, top, width, 22);
    return edit;
}

// The up and down arrows right of an edit; `step` gets kStepUp or kStepDown
// while the edit takes input.
void AddArrows(QLineEdit* edit, const std::function<void(int32_t)>& step)
{
    // The edit must have its place and parent by now. An edit at left 70 and 100 wide has right()
    // 169, so its arrows start at 171; two arrows of 11 fill its height of 22. They share the
    // edit's parent and so hide with its panel or row.
    const QRect at = edit->geometry();
    for (const int32_t direction : {kStepUp, kStepDown}) {
        auto* arrow = new QToolButton(edit->parentWidget());
        arrow->setGeometry(at.right() + 2, direction == kStepUp ? at.top() : at.top() + 11, 16, 11);
        arrow->setArrowType(direction == kStepUp ? Qt::UpArrow : Qt::DownArrow);
        // Without this a click would take the focus from the edit, and the edit would report that
        // its editing has finished.
        arrow->setFocusPolicy(Qt::NoFocus);
        // Disabling an edit does not disable its arrows, so the edit's state is tested at each
        // click. The edit is the context object of the connection, which ends when the edit is
        // destroyed.
        QObject::connect(arrow, &QToolButton::clicked, edit, [edit, step, direction] {
            if (edit->isEnabled())
                RunGuarded([&] { step(direction); });
        });
    }
}

// Qt takes a QDateTime built without a time zone as local time, so the result is the start of that
// day on this machine, in seconds since the epoch.
time_t LocalMidnightOf(const QDate& date)
{
    return static_cast<time_t>(QDateTime(date, QTime(0, 0)).toSecsSinceEpoch());
}

// An offset row: "Offset", its edit and arrows, shown only while following.
QWidget* NewOffsetRow(QWidget* parent, int left, int top, QLabel*& label, QLineEdit*& edit)
{
    // The row is a widget of its own so that ApplyPriceMode can hide label, edit and arrows in one
    // call. The edit covers 44 to 87 and arrows added later cover 89 to 104, which fits the width
    // of 110. The label stays empty until UpdateLanguage.
    auto* row = new QWidget(parent);
    row->setGeometry(left, top, 110, 22);
    label = NewPlainLabel(QString(), row, 0, 3);
    edit = NewEdit(row, 44, 0, 44);
    return row;
}

// The short-cut edit holds one key: a letter or a digit replaces what it
// held (in upper case), Backspace empties it, any other key is dropped.
class HotkeyFilter : public QObject {
  public:
    // The edit becomes the filter's parent and destroys it, so edit_ stays valid as long as the
    // filter exists.
    HotkeyFilter(QLineEdit* edit, std::function<void()> changed)
        : QObject(edit), edit_(edit), changed_(std::move(changed))
    {
    }

    // Returning true keeps the key from the edit, which would otherwise insert it a second time;
    // false lets the edit handle the event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            edit_->clear();
        } else {
            const QByteArray typed = key->text().toLatin1();
            if (typed.size() != 1 || !IsShortCutKey(typed[0]))
                return !key->text().isEmpty(); // navigation keys still move the caret
            edit_->setText(QString::fromLatin1(typed).toUpper());
        }
        // Called after the text has changed, because the callback reads the edit again. It is
        // needed since setText() and clear() do not raise textEdited.
        changed_();
        return true;
    }

  private:
    QLineEdit* edit_;
    std::function<void()> changed_;
};

// Recognises a following price by its first letter. A typed price such as 21000 and an empty text
// both give false, so ApplyPriceMode can leave them alone.
bool IsFollowText(const std::string& text)
{
    return !text.empty() && (text[0] == 'A' || text[0] == 'B' || text[0] == 'L');
}

// A text that is no integer counts as 0 ticks. An empty offset therefore means no offset, and the
// first arrow click on it gives just the step.
int32_t Ticks(const std::string& text)
{
    return IsIntegerText(text) ? static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)) : 0;
}

} // namespace

// The dialog gets the store by reference, so the shared pointer held here is what keeps the store
// alive for it. No parent widget is passed, which leaves the dialog's deletion to the destructor
// below.
TOrderSettingOwner::TOrderSettingOwner(std::shared_ptr<TStoreOrderStore> store)
    : store_(std::move(store)), dialog_(new TOrderSetting(*store_))
{
}

TOrderSettingOwner::~TOrderSettingOwner()
{
    // The installation that owns this may outlive the application at exit,
    // when a widget can no longer be destroyed; the process ends then anyway.
    if (QCoreApplication::instance())
        delete dialog_.data();
}

TOrderSetting::TOrderSetting(TStoreOrderStore& store, QWidget* owner)
    : Form({.style = FormStyle::Dialog,
            .border = BorderStyle::Single,
            .position = FormPosition::MainFormCenter,
            .systemMenuOnly = true},
           owner),
      store_(store)
{
    setObjectName(QStringLiteral("OrderSetting"));
    SetCaption(QStringLiteral("OrderSetting"));
    SetClientSize(410, 470);
    // The controls have to exist before ResetDialog, which also fills in their texts the first
    // time.
    BuildControls();
    ResetDialog();
}

TOrderSetting::~TOrderSetting()
{
    // An empty code releases the subscription still held and opens no new one.
    Subscribe("");
}

// Creates the controls once, with empty labels that UpdateLanguage fills. The handlers hang on
// signals that Qt raises for user input only (textEdited, clicked, activated, idClicked). Code
// that sets a control therefore starts no handler and must call the matching Apply or Derive
// method itself, and a handler may write to its own edit without calling itself again.
void TOrderSetting::BuildControls()
{
    lblProd_ = NewPlainLabel(QString(), this, 8, 11);
    txtProdCode = NewEdit(this, 70, 8, 120);
    txtProdCode->setObjectName(QStringLiteral("txtProdCode"));
    connect(txtProdCode, &QLineEdit::textEdited, this,
            [this](const QString& text) { txtProdCode->setText(text.toUpper()); });
    connect(txtProdCode, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { ApplyProduct(); }); });
    // This signal comes on Enter as well as when the focus leaves. While the edit still has the
    // focus it was Enter, which the handler above takes.
    connect(txtProdCode, &QLineEdit::editingFinished, this, [this] {
        if (!txtProdCode->hasFocus())
            RunGuarded([this] { ApplyProduct(); });
    });
    btnInputProduct = new QToolButton(this);
    btnInputProduct->setGeometry(194, 8, 22, 22);
    btnInputProduct->setText(QStringLiteral("*"));
    connect(btnInputProduct, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            // The copy is cut to the size of the buffer, and a code that fills it has no closing
            // zero; that is why the length is taken with strnlen below.
            qm::wm::Code16 code = {};
            const std::string current = Text(txtProdCode);
            std::memcpy(code, current.data(), std::min(current.size(), sizeof code));
            // Only a new order can choose its product; in a change the button does nothing. A
            // result other than 0 leaves the present product as it is.
            if (mode_ == kAdd && qm::wm::InputProductId(code, nullptr) == 0) {
                txtProdCode->setText(QString::fromUtf8(code, qsizetype(strnlen(code, sizeof code))));
                ApplyProduct();
            }
        });
    });

    lblNote_ = NewPlainLabel(QString(), this, 8, 41);
    followGroup_ = new QButtonGroup(this);
    rbManual = new QRadioButton(this);
    rbFollowAsk = new QRadioButton(this);
    rbFollowBid = new QRadioButton(this);
    rbFollowLast = new QRadioButton(this);
    int left = 70;
    // The button ids count up from kFollowManual, and Fields() uses the checked id as the follow
    // value. The order of the buttons in the loop must match the order of those values.
    uint32_t follow = kFollowManual;
    for (QRadioButton* button : {rbManual, rbFollowAsk, rbFollowBid, rbFollowLast}) {
        button->setGeometry(left, 38, 82, 22);
        followGroup_->addButton(button, static_cast<int>(follow++));
        left += 84;
    }
    connect(followGroup_, &QButtonGroup::idClicked, this,
            [this](int) { RunGuarded([this] { ApplyPriceMode(); }); });

    lblPrice_ = NewPlainLabel(QString(), this, 8, 71);
    txtPrice = NewEdit(this, 70, 68, 100);
    txtPrice->setObjectName(QStringLiteral("txtPrice"));
    AddArrows(txtPrice, [this](int32_t d) {
        StepEdit(txtPrice, [&](std::string& t) { SpinPriceEdit(t, d, product_.c_str(), 0); });
    });
    offsetRows_[0] = NewOffsetRow(this, 200, 68, lblOffsets_[0], txtPriceOffset);
    // The offset counts ticks while the price text needs a price difference: offset 3 with a tick
    // of 5 hands 15 to FollowText. The price is rewritten here because setting the offset by code
    // raises no signal.
    AddArrows(txtPriceOffset, [this](int32_t d) {
        StepEdit(txtPriceOffset, [&](std::string& t) { t = std::to_string(Ticks(t) + d); });
        if (IsIntegerText(Text(txtPriceOffset)))
            txtPrice->setText(
                Qs(FollowText(Fields().follow, Ticks(Text(txtPriceOffset)) * Tick(), Decimals(), Tick())));
    });

    cgbQty = new QGroupBox(this);
    cgbQty->setGeometry(8, 96, 220, 50);
    cgbQty->setCheckable(true);
    lblQty_ = NewPlainLabel(QString(), cgbQty, 8, 23);
    txtQty = NewEdit(cgbQty, 62, 20, 100);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    AddArrows(txtQty, [this](int32_t d) {
        StepEdit(txtQty, [&](std::string& t) { SpinQtyEdit(t, d, product_.c_str(), false); });
    });
    // Unchecking makes Qt disable the group's children before this runs. The quantity is then set
    // to MaxSnapQty, and the edit is enabled again so that the number can still be changed.
    connect(cgbQty, &QGroupBox::clicked, this, [this](bool manual) {
        if (!manual)
            txtQty->setText(QString::number(OrderRequest.MaxSnapQty));
        txtQty->setEnabled(true);
    });

    lblCond_ = NewPlainLabel(QString(), this, 8, 157);
    cboCond = new QComboBox(this);
    cboCond->setGeometry(70, 154, 150, 22);
    cboCond->setObjectName(QStringLiteral("cboCond"));
    connect(cboCond, &QComboBox::activated, this,
            [this](int) { RunGuarded([this] { ShowConditionPanels(); }); });

    // Normal: validity, date and the stop or trigger.
    splValidity = new QWidget(this);
    // The four condition panels take the same rectangle, and ShowConditionPanels shows one of them
    // at a time.
    splValidity->setGeometry(8, 184, 394, 150);
    lblType_ = NewPlainLabel(QString(), splValidity, 0, 3);
    cboType = new QComboBox(splValidity);
    cboType->setGeometry(50, 0, 90, 22);
    cboType->setObjectName(QStringLiteral("cboType"));
    connect(cboType, &QComboBox::activated, this, [this](int) { RunGuarded([this] { ApplyValidity(); }); });
    lblDate_ = NewPlainLabel(QString(), splValidity, 150, 3);
    DateTimePicker = new QDateEdit(splValidity);
    DateTimePicker->setGeometry(190, 0, 120, 22);
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cgbStopPrice = new QGroupBox(splValidity);
    cgbStopPrice->setGeometry(0, 28, 394, 56);
    cgbStopPrice->setCheckable(true);
    cgbStopPrice->setObjectName(QStringLiteral("cgbStopPrice"));
    connect(cgbStopPrice, &QGroupBox::clicked, this,
            [this](bool) { RunGuarded([this] { ApplyStopGroup(); }); });
    cboStopType = new QComboBox(cgbStopPrice);
    cboStopType->setGeometry(8, 22, 110, 22);
    // Choosing a stop type starts an empty stop price at the order price, provided that this is a
    // valid number other than 0. A following price is not copied this way, and a stop price
    // already entered stays.
    connect(cboStopType, &QComboBox::activated, this, [this](int) {
        bool valid = false;
        const int32_t price = ParsePriceText(Text(txtPrice), Decimals(), &valid);
        if (txtStopPrice->text().isEmpty() && valid && price != 0)
            txtStopPrice->setText(Qs(FormatPriceForProduct(price, product_.c_str())));
    });
    txtStopPrice = NewEdit(cgbStopPrice, 124, 22, 90);
    txtStopPrice->setObjectName(QStringLiteral("txtStopPrice"));
    AddArrows(txtStopPrice, [this](int32_t d) {
        const int32_t base = PriceTextToInt(Text(txtPrice), Decimals());
        // With no stop price yet, the first click steps from the order price instead of from
        // nothing.
        StepEdit(txtStopPrice, [&](std::string& t) {
            if (t.empty())
                t = Text(txtPrice);
            SpinPriceEdit(t, d, product_.c_str(), base);
        });
    });
    offsetRows_[1] = NewOffsetRow(cgbStopPrice, 240, 22, lblOffsets_[1], txtOffset);
    AddArrows(txtOffset, [this](int32_t d) {
        StepEdit(txtOffset, [&](std::string& t) { t = std::to_string(Ticks(t) + d); });
        txtStopPrice->setText(
            Qs(FollowText(Fields().follow, Ticks(Text(txtOffset)) * Tick(), Decimals(), Tick())));
    });
    cbInactive = new QCheckBox(splValidity);
    cbInactive->setGeometry(0, 92, 150, 22);

    // Enhanced stop: side, level, tolerance and trailing step.
    splEnhancedStop = new QWidget(this);
    splEnhancedStop->setGeometry(8, 184, 394, 150);
    // The ids of the side buttons are the side letters themselves, so checkedId() can be used as
    // the order's side. With no button checked Qt returns -1, which Fields() turns into 0 for no
    // side.
    stopSideGroup_ = new QButtonGroup(this);
    rbStopBuy = new QRadioButton(splEnhancedStop);
    rbStopBuy->setGeometry(0, 0, 70, 22);
    rbStopSell = new QRadioButton(splEnhancedStop);
    rbStopSell->setGeometry(80, 0, 70, 22);
    stopSideGroup_->addButton(rbStopBuy, 'B');
    stopSideGroup_->addButton(rbStopSell, 'S');
    // In manual mode ApplyPriceMode returns before it derives anything, so the derivation is
    // called here as well. It comes last because it reads the new side and the price mode from the
    // controls.
    connect(stopSideGroup_, &QButtonGroup::idClicked, this, [this](int side) {
        RunGuarded([this, side] {
            ApplySideLock(static_cast<char>(side));
            txtPrice->setEnabled(false);
            txtPriceOffset->setEnabled(false);
            ApplyPriceMode();
            DeriveEnhanced();
        });
    });
    lblLevel_ = NewPlainLabel(QString(), splEnhancedStop, 0, 33);
    txtStopLevel = NewEdit(splEnhancedStop, 50, 30, 90);
    AddArrows(txtStopLevel, [this](int32_t d) {
        const int32_t base = PriceTextToInt(Text(txtPrice), Decimals());
        StepEdit(txtStopLevel, [&](std::string& t) { SpinPriceEdit(t, d, product_.c_str(), base); });
        DeriveEnhanced();
    });
    // Typing derives the price at once. DeriveEnhanced writes with setText(), which does not raise
    // textEdited, so this does not loop.
    connect(txtStopLevel, &QLineEdit::textEdited, this, [this] { DeriveEnhanced(); });
    offsetRows_[2] = NewOffsetRow(splEnhancedStop, 170, 30, lblOffsets_[2], txtStopOffset);
    AddArrows(txtStopOffset, [this](int32_t d) {
        StepEdit(txtStopOffset, [&](std::string& t) { t = std::to_string(Ticks(t) + d); });
        DeriveEnhanced();
    });
    lblToler_ = NewPlainLabel(QString(), splEnhancedStop, 0, 61);
    txtStopToler = NewEdit(splEnhancedStop, 50, 58, 90);
    // The step starts from a price near the stop level. While following, the level edit holds a
    // follow text and not a number, so the best bid takes its place.
    AddArrows(txtStopToler, [this](int32_t d) {
        const bool manual = rbManual->isChecked();
        const int32_t base = manual ? PriceTextToInt(Text(txtStopLevel), Decimals()) : GetDefaultBid();
        StepEdit(txtStopToler, [&](std::string& t) {
            StepPriceEditFrom(t, base, false, d, product_.c_str(), 0, INT32_MAX);
        });
        DeriveEnhanced();
    });
    connect(txtStopToler, &QLineEdit::textEdited, this, [this] { DeriveEnhanced(); });
    cgbTrailingStop = new QGroupBox(splEnhancedStop);
    cgbTrailingStop->setGeometry(0, 86, 250, 52);
    cgbTrailingStop->setCheckable(true);
    lblStep_ = NewPlainLabel(QString(), cgbTrailingStop, 8, 25);
    txtTrailStep = NewEdit(cgbTrailingStop, 50, 22, 90);
    AddArrows(txtTrailStep, [this](int32_t d) {
        StepEdit(txtTrailStep,
                 [&](std::string& t) { StepPriceEditFrom(t, 0, false, d, product_.c_str(), 1, INT32_MAX); });
    });

    // OCO: side, level and tolerance with the second price.
    splOCO = new QWidget(this);
    splOCO->setGeometry(8, 184, 394, 150);
    lblOcoTitle_ = NewPlainLabel(QString(), splOCO, 0, 0);
    ocoSideGroup_ = new QButtonGroup(this);
    rbOcoBuy = new QRadioButton(splOCO);
    rbOcoBuy->setGeometry(0, 20, 70, 22);
    rbOcoSell = new QRadioButton(splOCO);
    rbOcoSell->setGeometry(80, 20, 70, 22);
    ocoSideGroup_->addButton(rbOcoBuy, 'B');
    ocoSideGroup_->addButton(rbOcoSell, 'S');
    // Works like the side buttons of the enhanced stop, but leaves the order price open, because
    // the derived OCO price goes to a label of its own.
    connect(ocoSideGroup_, &QButtonGroup::idClicked, this, [this](int side) {
        RunGuarded([this, side] {
            ApplySideLock(static_cast<char>(side));
            ApplyPriceMode();
            DeriveOco();
        });
    });
    lblOcoLevel_ = NewPlainLabel(QString(), splOCO, 0, 53);
    txtOCOLevel = NewEdit(splOCO, 50, 50, 90);
    AddArrows(txtOCOLevel, [this](int32_t d) {
        const int32_t base = PriceTextToInt(Text(txtPrice), Decimals());
        StepEdit(txtOCOLevel, [&](std::string& t) { SpinPriceEdit(t, d, product_.c_str(), base); });
        DeriveOco();
    });
    connect(txtOCOLevel, &QLineEdit::textEdited, this, [this] { DeriveOco(); });
    offsetRows_[3] = NewOffsetRow(splOCO, 170, 50, lblOffsets_[3], txtOCOOffset);
    AddArrows(txtOCOOffset, [this](int32_t d) {
        StepEdit(txtOCOOffset, [&](std::string& t) { t = std::to_string(Ticks(t) + d); });
        DeriveOco();
    });
    lblOcoToler_ = NewPlainLabel(QString(), splOCO, 0, 81);
    txtOCOTol = NewEdit(splOCO, 50, 78, 90);
    AddArrows(txtOCOTol, [this](int32_t d) {
        const int32_t base =
            rbManual->isChecked() ? PriceTextToInt(Text(txtOCOLevel), Decimals()) : GetDefaultBid();
        StepEdit(txtOCOTol, [&](std::string& t) {
            StepPriceEditFrom(t, base, false, d, product_.c_str(), 0, INT32_MAX);
        });
        DeriveOco();
    });
    connect(txtOCOTol, &QLineEdit::textEdited, this, [this] { DeriveOco(); });
    // This label is more than display: Fields() reads its text back as the OCO price, so it must
    // hold only what DeriveOco or ShowFields put there.
    lblOCOTolPrice = NewPlainLabel(QString(), splOCO, 170, 81);
    lblOCOTolPrice->setMinimumWidth(120);

    // Time to send.
    splTimeToSend = new QWidget(this);
    splTimeToSend->setGeometry(8, 184, 394, 150);
    lblTimeDate_ = NewPlainLabel(QString(), splTimeToSend, 0, 3);
    DatePicker = new QDateEdit(splTimeToSend);
    DatePicker->setGeometry(50, 0, 120, 22);
    DatePicker->setCalendarPopup(true);
    DatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lblTime_ = NewPlainLabel(QString(), splTimeToSend, 0, 33);
    TimePicker = new QTimeEdit(splTimeToSend);
    TimePicker->setGeometry(50, 30, 80, 22);
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm"));
    lblServerTime_ = NewPlainLabel(QString(), splTimeToSend, 140, 33);

    // Short cut and reference.
    cgbHotkey = new QGroupBox(this);
    cgbHotkey->setGeometry(8, 340, 394, 50);
    cgbHotkey->setCheckable(true);
    lblCtrl_ = NewPlainLabel(QStringLiteral("Ctrl+"), cgbHotkey, 8, 23);
    txtHotkey = NewEdit(cgbHotkey, 50, 20, 30);
    txtHotkey->setObjectName(QStringLiteral("txtHotkey"));
    txtHotkey->installEventFilter(new HotkeyFilter(txtHotkey, [this] { ApplyHotkey(); }));
    lblSend_ = NewPlainLabel(QString(), cgbHotkey, 86, 23);
    lblCtrlShift_ = NewPlainLabel(QStringLiteral("Ctrl+Shift+"), cgbHotkey, 170, 23);
    lblDelete_ = NewPlainLabel(QString(), cgbHotkey, 260, 23);
    lblRef_ = NewPlainLabel(QString(), this, 8, 403);
    txtRef = NewEdit(this, 70, 400, 150);
    // The reference comes from the short-cut key through ApplyHotkey, or from the loaded order,
    // and is not typed.
    txtRef->setReadOnly(true);

    btBuy = new QPushButton(this);
    btBuy->setObjectName(QStringLiteral("btBuy"));
    btSell = new QPushButton(this);
    btSell->setObjectName(QStringLiteral("btSell"));
    connect(btBuy, &QPushButton::clicked, this, [this] { RunGuarded([this] { Store('B'); }); });
    connect(btSell, &QPushButton::clicked, this, [this] { RunGuarded([this] { Store('S'); }); });
    // Both labels share one place; ApplySideLock shows at most one of them.
    lblCancelBuy = NewPlainLabel(QString(), this, 250, 440);
    lblCancelSell = NewPlainLabel(QString(), this, 250, 440);
}

// Gives 0 when no product is chosen or the code is not found, so callers need no check of their
// own.
int32_t TOrderSetting::GetDefaultBid() const
{
    const TProduct* product = FindProduct(product_.c_str());
    return product != nullptr ? GetBestBid(*product) : 0;
}

// Sets the texts in the current language. Execute calls it at each opening, after an order may
// have been loaded, so it must leave the state of the controls as it finds it.
void TOrderSetting::UpdateLanguage()
{
    lblNote_->setText(LangText(txt::OrderSettingSetPrice));
    rbManual->setText(LangText(txt::OrderSettingManual));
    rbFollowAsk->setText(LangText(txt::OrderSettingFollowAsk));
    rbFollowBid->setText(LangText(txt::OrderSettingFollowBid));
    rbFollowLast->setText(LangText(txt::OrderSettingFollowLast));
    lblProd_->setText(LangText(txt::OrderSettingId));
    lblPrice_->setText(LangText(txt::OrderSettingPrice));
    lblQty_->setText(LangText(txt::OrderSettingQty));
    for (QLabel* label : lblOffsets_)
        label->setText(LangText(txt::OrderSettingOffset));
    cgbQty->setTitle(LangText(txt::OrderSettingManual));
    lblCond_->setText(LangText(txt::OrderSettingCond));
    lblType_->setText(LangText(txt::OrderSettingType));
    lblDate_->setText(LangText(txt::OrderSettingDate));
    cgbStopPrice->setTitle(LangText(txt::OrderSettingStopTrigger));
    cbInactive->setText(LangText(txt::OrderSettingInactive));
    lblRef_->setText(LangText(txt::OrderSettingRef));
    cgbHotkey->setTitle(LangText(txt::FunctionKey));
    lblSend_->setText(LangText(txt::OrderSettingSend));
    lblDelete_->setText(LangText(txt::OrderSettingDelete));
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(btBuy), static_cast<QAbstractButton*>(rbStopBuy),
          static_cast<QAbstractButton*>(rbOcoBuy)})
        button->setText(LangText(txt::OrderSettingBuy));
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(btSell), static_cast<QAbstractButton*>(rbStopSell),
          static_cast<QAbstractButton*>(rbOcoSell)})
        button->setText(LangText(txt::OrderSettingSell));
    lblCancelBuy->setText(LangText(txt::OrderSettingUnlockBuy));
    lblCancelSell->setText(LangText(txt::OrderSettingUnlockSell));
    lblLevel_->setText(LangText(txt::OrderSettingLevel));
    lblOcoLevel_->setText(LangText(txt::OrderSettingLevel));
    lblToler_->setText(LangText(txt::OrderSettingToler));
    lblOcoToler_->setText(LangText(txt::OrderSettingToler));
    cgbTrailingStop->setTitle(LangText(txt::OrderSettingTrailingStop));
    lblStep_->setText(LangText(txt::OrderSettingStep));
    lblTimeDate_->setText(LangText(txt::OrderSettingDate));
    lblTime_->setText(LangText(txt::OrderSettingTime));
    lblServerTime_->setText(LangText(txt::OrderSettingServerTime));
    lblOcoTitle_->setText(LangText(txt::OrderSettingOneCancelsOther));
    // Clearing a combo loses its selection, and adding the first item selects that one. The old
    // index is put back afterwards, including -1, which means that nothing is chosen in
    // cboStopType.
    const auto refill = [](QComboBox* combo, std::initializer_list<TextId> ids) {
        const int index = combo->currentIndex();
        combo->clear();
        for (TextId id : ids)
            combo->addItem(LangText(id));
        combo->setCurrentIndex(index);
    };
    // The position of an item is its meaning: the index is cast to TSettingCond, so the texts must
    // keep the order of that enum.
    refill(cboCond, {txt::OrderSettingNormal, txt::OrderSettingEnhancedStop, txt::OrderSettingOco,
                     txt::OrderSettingTimeToSend});
    // ApplyValidity relies on these positions: index 0 is today and index 4 the validity date. A
    // text added in between would shift them.
    refill(cboType, {txt::OrderSettingToday, txt::OrderSettingFak, txt::OrderSettingFok, txt::OrderSettingGtc,
                     txt::OrderSettingValidDate});
    refill(cboStopType,
           {txt::OrderSettingStopLimit, txt::OrderSettingUpTrigger, txt::OrderSettingDownTrigger});
    FitTexts(this);
}

// Brings the dialog to the state of an empty new order. It runs at construction and at each close,
// so whatever LoadOrder or the user changed must be undone here.
void TOrderSetting::ResetDialog()
{
    txtProdCode->setEnabled(true);
    txtProdCode->setVisible(true);
    lblProd_->setEnabled(true);
    txtProdCode->clear();
    for (QLineEdit* edit :
         {txtPrice, txtQty, txtPriceOffset, txtStopPrice, txtRef, txtHotkey, txtStopLevel, txtStopToler,
          txtTrailStep, txtOCOLevel, txtOCOTol, txtOffset, txtStopOffset, txtOCOOffset})
        edit->clear();
    lblOCOTolPrice->clear();
    cgbTrailingStop->setChecked(false);
    cboCond->setEnabled(true);
    cboType->setEnabled(true);
    // True only during construction. The items must be there before index 0 can be selected below.
    if (cboCond->count() == 0)
        UpdateLanguage();
    cboCond->setCurrentIndex(0);
    cboType->setCurrentIndex(0);
    DateTimePicker->setMinimumDate(QDate::currentDate());
    DateTimePicker->setEnabled(false);
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted while the sides are cleared and then restored.
    stopSideGroup_->setExclusive(false);
    ocoSideGroup_->setExclusive(false);
    for (QRadioButton* side : {rbStopBuy, rbStopSell, rbOcoBuy, rbOcoSell}) {
        side->setEnabled(true);
        side->setChecked(false);
    }
    stopSideGroup_->setExclusive(true);
    ocoSideGroup_->setExclusive(true);
    cgbStopPrice->setChecked(false);
    cboStopType->setEnabled(false);
    cboStopType->setCurrentIndex(-1);
    txtStopPrice->setEnabled(false);
    txtPrice->setEnabled(true);
    txtQty->setEnabled(true);
    cgbQty->setChecked(true);
    cgbHotkey->setChecked(true);
    rbManual->setChecked(true);
    // LoadOrder shrinks one of the two buttons, so both get their full size of 97 by 33 back here.
    btBuy->setGeometry(22, 430, 97, 41 - 8);
    btSell->setGeometry(139, 430, 97, 41 - 8);
    btBuy->setVisible(true);
    btSell->setVisible(true);
    cbInactive->setChecked(false);
    ApplySideLock(0);
    mode_ = kAdd;
    number_ = 0;
    ShowConditionPanels();
}

// Switches to the panel of the chosen condition and drops the side, since a side picked for one
// condition must not lock the buttons under another. It clears several edits, so a caller that
// fills the dialog has to write its values afterwards.
void TOrderSetting::ShowConditionPanels()
{
    for (QWidget* panel : {splValidity, splEnhancedStop, splOCO, splTimeToSend})
        panel->setVisible(false);
    const auto cond = static_cast<TSettingCond>(cboCond->currentIndex());
    stopSideGroup_->setExclusive(false);
    ocoSideGroup_->setExclusive(false);
    for (QRadioButton* side : {rbStopBuy, rbStopSell, rbOcoBuy, rbOcoSell})
        side->setChecked(false);
    stopSideGroup_->setExclusive(true);
    ocoSideGroup_->setExclusive(true);
    ApplySideLock(0);
    switch (cond) {
    case TSettingCond::Normal:
        splValidity->setVisible(true);
        cboType->setEnabled(true);
        // A stop or trigger can be set only with the validity today, which is index 0.
        cgbStopPrice->setEnabled(cboType->currentIndex() == 0);
        break;
    // The order price of an enhanced stop is derived from its side, level and tolerance, so the
    // user cannot type it and an earlier price is dropped.
    case TSettingCond::EnhancedStop:
        splEnhancedStop->setVisible(true);
        for (QLineEdit* edit : {txtStopLevel, txtStopOffset, txtStopToler})
            edit->clear();
        txtPrice->clear();
        txtPrice->setEnabled(false);
        txtPriceOffset->clear();
        txtPriceOffset->setEnabled(false);
        break;
    case TSettingCond::Oco:
        splOCO->setVisible(true);
        for (QLineEdit* edit : {txtOCOLevel, txtOCOOffset, txtOCOTol})
            edit->clear();
        lblOCOTolPrice->setVisible(false);
        break;
    case TSettingCond::TimeToSend:
        splTimeToSend->setVisible(true);
        DatePicker->setMinimumDate(QDate::currentDate());
        DatePicker->setDate(QDate::currentDate());
        TimePicker->setTime(QTime::currentTime());
        break;
    }
    ApplyPriceMode();
}

// Decides from the manual button, the condition and the stop group which price edits take input,
// and fills them while following. Whatever changes one of these three calls it afterwards.
void TOrderSetting::ApplyPriceMode()
{
    const bool manual = rbManual->isChecked();
    const bool enhanced = cboCond->currentIndex() == static_cast<int>(TSettingCond::EnhancedStop);
    for (QWidget* row : offsetRows_)
        row->setVisible(!manual);
    txtPriceOffset->setEnabled(true);
    if (manual) {
        txtPrice->setEnabled(!enhanced);
        txtStopPrice->setEnabled(cgbStopPrice->isChecked());
        txtStopLevel->setEnabled(true);
        txtOCOLevel->setEnabled(true);
        // A follow text left from before the switch to manual is no usable price, so the four
        // edits are emptied. A price already typed, such as 21000, starts with no follow letter
        // and stays.
        if (IsFollowText(Text(txtPrice)))
            for (QLineEdit* edit : {txtPrice, txtStopPrice, txtStopLevel, txtOCOLevel})
                edit->clear();
        return;
    }
    // The offsets are read before the edits are overwritten. An offset of 2 ticks with a tick of 5
    // gives a difference of 10 in the follow text.
    const TOrderSettingFields f = Fields();
    for (QLineEdit* edit : {txtPrice, txtStopPrice, txtStopLevel, txtOCOLevel})
        edit->setEnabled(false);
    txtPrice->setText(Qs(FollowText(f.follow, Ticks(f.priceOffset) * Tick(), Decimals(), Tick())));
    txtStopPrice->setText(Qs(FollowText(f.follow, Ticks(f.stopOffset) * Tick(), Decimals(), Tick())));
    // The two levels start with offset 0; the derivation below reads them and then writes its own
    // level text for the condition in use.
    txtStopLevel->setText(Qs(FollowText(f.follow, 0, Decimals(), Tick())));
    txtOCOLevel->setText(Qs(FollowText(f.follow, 0, Decimals(), Tick())));
    if (enhanced)
        DeriveEnhanced();
    else if (cboCond->currentIndex() == static_cast<int>(TSettingCond::Oco))
        DeriveOco();
}

// Each change of validity takes the stop off, even a change back to today. setChecked() raises no
// click, so ApplyStopGroup has to be called for the edits to follow.
void TOrderSetting::ApplyValidity()
{
    const int validity = cboType->currentIndex();
    DateTimePicker->setEnabled(validity == 4);
    const bool today = validity == 0;
    cgbStopPrice->setEnabled(today);
    cgbStopPrice->setChecked(false);
    if (!today) {
        cboStopType->setCurrentIndex(-1);
        txtStopPrice->clear();
    }
    ApplyStopGroup();
}

// While the stop is on, the validity combo is locked, which keeps the order at today. Checking
// selects the first stop type, so code that restores another type must set it after this call.
void TOrderSetting::ApplyStopGroup()
{
    const bool checked = cgbStopPrice->isChecked();
    cboType->setEnabled(!checked);
    cboStopType->setEnabled(checked);
    if (checked) {
        cboStopType->setCurrentIndex(0);
    } else {
        cboStopType->setCurrentIndex(-1);
        txtStopPrice->clear();
    }
    ApplyPriceMode();
}

// Side 'B' hides the Sell button, 'S' hides the Buy button, and 0 shows both. The price and
// quantity edits take the colour of the side, and the label that tells how to unlock appears with
// it.
void TOrderSetting::ApplySideLock(char side)
{
    btBuy->setVisible(side != 'S');
    btSell->setVisible(side != 'B');
    lblCancelBuy->setVisible(side == 'B');
    lblCancelSell->setVisible(side == 'S');
    QPalette palette = txtPrice->palette();
    const QColor colour = side == 'B'   ? palette.color(QPalette::Inactive, QPalette::Highlight)
                          : side == 'S' ? QColor(255, 152, 208)
                                        : QWidget::palette().color(QPalette::Base);
    // Each edit's own palette is copied so that only its background changes.
    for (QLineEdit* edit : {txtPrice, txtQty}) {
        QPalette own = edit->palette();
        own.setColor(QPalette::Base, colour);
        edit->setPalette(own);
    }
    lblOCOTolPrice->setVisible(side != 0);
}

// Escape gives up the chosen side, so that both order buttons return. For the normal and timed
// conditions there is no side to clear, and only the lock and the price mode are refreshed.
void TOrderSetting::FormKeyUp(const KeyCode& key)
{
    if (key.code != vk::Escape)
        return;
    const auto cond = static_cast<TSettingCond>(cboCond->currentIndex());
    if (cond == TSettingCond::EnhancedStop) {
        stopSideGroup_->setExclusive(false);
        rbStopBuy->setChecked(false);
        rbStopSell->setChecked(false);
        stopSideGroup_->setExclusive(true);
        txtPrice->setEnabled(false);
        txtPriceOffset->clear();
    } else if (cond == TSettingCond::Oco) {
        ocoSideGroup_->setExclusive(false);
        rbOcoBuy->setChecked(false);
        rbOcoSell->setChecked(false);
        ocoSideGroup_->setExclusive(true);
    }
    ApplySideLock(0);
    ApplyPriceMode();
}

void TOrderSetting::ApplyHotkey()
{
    txtRef->setText(Qs(StoredOrderRef(Text(txtHotkey))));
}

// Works on a copy of the controls' contents and writes the results back. The level is rewritten
// only while following; in manual mode it is the user's input, and writing it would disturb the
// typing that led here.
void TOrderSetting::DeriveEnhanced()
{
    TOrderSettingFields f = Fields();
    DeriveEnhancedStop(f, Tick(), Decimals());
    txtPrice->setText(Qs(f.price));
    txtPriceOffset->setText(Qs(f.priceOffset));
    txtStopOffset->setText(Qs(f.levelOffset));
    if (f.Following())
        txtStopLevel->setText(Qs(f.level));
}

// As for the enhanced stop, a manual level is left to the user. The result goes to the label and
// the offset, and the order price stays untouched.
void TOrderSetting::DeriveOco()
{
    TOrderSettingFields f = Fields();
    DeriveOcoPrice(f, Tick(), Decimals());
    lblOCOTolPrice->setText(Qs(f.ocoPriceLabel));
    txtOCOOffset->setText(Qs(f.ocoOffset));
    if (f.Following())
        txtOCOLevel->setText(Qs(f.ocoLevel));
}

// Passes the trimmed text through the step and writes it back. This raises no textEdited, so the
// arrow handlers derive dependent prices themselves.
void TOrderSetting::StepEdit(QLineEdit* edit, const std::function<void(std::string&)>& step)
{
    std::string text = Text(edit);
    step(text);
    edit->setText(Qs(text));
}

// Takes over the typed code and empties prices, offsets and quantity, which belonged to the
// product before. LoadOrder must therefore call it before it shows the order's values.
void TOrderSetting::ApplyProduct()
{
    char code[kCodeSize + 1] = {};
    NormalizeProdCode(code, txtProdCode->text().trimmed().toUpper().toStdString().c_str());
    const std::string normalised(code, strnlen(code, kCodeSize));
    // An unchanged code keeps its subscription. The change has to come before ApplyPriceMode,
    // because tick and decimals of a new order are looked up by product_.
    if (normalised != product_)
        Subscribe(normalised);
    txtProdCode->setText(Qs(product_));
    for (QLineEdit* edit : {txtPrice, txtQty, txtPriceOffset, txtStopPrice, txtStopLevel, txtStopToler,
                            txtTrailStep, txtOCOLevel, txtOCOTol, txtOffset, txtStopOffset, txtOCOOffset})
        edit->clear();
    lblOCOTolPrice->clear();
    ApplyPriceMode();
    // The price edit is disabled while following and for an enhanced stop; the quantity is then
    // the next thing to enter.
    if (txtPrice->isEnabled())
        txtPrice->setFocus();
    else if (txtQty->isEnabled())
        txtQty->setFocus();
}

// The only place that changes product_, so that each subscription is matched by one release. The
// old code must be released before it is overwritten; an empty code stands for no subscription.
void TOrderSetting::Subscribe(const std::string& code)
{
    if (!product_.empty())
        ReleasePrice(product_.c_str(), kPriceKindFull);
    product_ = code;
    if (!product_.empty())
        SubscribePrice(product_.c_str(), kPriceKindFull);
}

// A change counts with the tick stored in the order, so its offsets keep their meaning even if the
// product's tick is different now. A tick of 0 or less becomes 1, which keeps offsets from
// collapsing to 0.
int32_t TOrderSetting::Tick() const
{
    const int32_t tick = mode_ == kChange ? storedTick_ : GetProductTickByCode(product_.c_str());
    return tick > 0 ? tick : 1;
}

int32_t TOrderSetting::Decimals() const
{
    return mode_ == kChange ? storedDecimals_ : GetProductDecimals(product_.c_str());
}

// Reads the hidden panels as well, so the result may hold leftovers of another condition; cond
// tells which part counts. Button groups with nothing checked give 0, while validity and stop type
// keep -1 for no selection.
TOrderSettingFields TOrderSetting::Fields() const
{
    TOrderSettingFields f;
    f.product = product_;
    f.follow = static_cast<uint32_t>(std::max(0, followGroup_->checkedId()));
    f.price = Text(txtPrice);
    f.priceOffset = Text(txtPriceOffset);
    f.qty = Text(txtQty);
    f.cond = static_cast<TSettingCond>(std::max(0, cboCond->currentIndex()));
    f.validity = cboType->currentIndex();
    f.validDate = LocalMidnightOf(DateTimePicker->date());
    f.inactive = cbInactive->isChecked();
    f.stopChecked = cgbStopPrice->isChecked();
    f.stopTypeIndex = cboStopType->currentIndex();
    f.stopPrice = Text(txtStopPrice);
    f.stopOffset = Text(txtOffset);
    f.stopSide = static_cast<char>(std::max(0, stopSideGroup_->checkedId()));
    f.level = Text(txtStopLevel);
    f.toler = Text(txtStopToler);
    f.levelOffset = Text(txtStopOffset);
    f.trailing = cgbTrailingStop->isChecked();
    f.step = Text(txtTrailStep);
    f.ocoSide = static_cast<char>(std::max(0, ocoSideGroup_->checkedId()));
    f.ocoLevel = Text(txtOCOLevel);
    f.ocoToler = Text(txtOCOTol);
    f.ocoOffset = Text(txtOCOOffset);
    f.ocoPriceLabel = lblOCOTolPrice->text().toStdString();
    // The picker shows hours and minutes but may hold the seconds of the time it was set to. They
    // are dropped, so 09:30:45 becomes 09:30:00.
    f.schedTime = QDateTime(DatePicker->date(), QTime(TimePicker->time().hour(), TimePicker->time().minute()))
                      .toSecsSinceEpoch();
    f.functionKey = cgbHotkey->isChecked();
    f.hotkey = Text(txtHotkey);
    f.ref = Text(txtRef);
    return f;
}

// The reverse of Fields(). Setting a control here starts no handler, so the Apply methods are
// called explicitly, and values they clear or recompute are written after them.
void TOrderSetting::ShowFields(const TOrderSettingFields& f)
{
    if (QAbstractButton* button = followGroup_->button(static_cast<int>(f.follow)))
        button->setChecked(true);
    txtPrice->setText(Qs(f.price));
    txtPriceOffset->setText(Qs(f.priceOffset));
    txtQty->setText(Qs(f.qty));
    cboCond->setCurrentIndex(static_cast<int>(f.cond));
    ShowConditionPanels();
    // Written again because ShowConditionPanels empties both for an enhanced stop and rebuilds the
    // price text while following.
    txtPrice->setText(Qs(f.price));
    txtPriceOffset->setText(Qs(f.priceOffset));
    switch (f.cond) {
    case TSettingCond::Normal:
        cboType->setCurrentIndex(f.validity);
        // Must come before the stop is restored, since it unchecks the stop group and clears its
        // values.
        ApplyValidity();
        if (f.validity == 4 && f.validDate != 0)
            DateTimePicker->setDate(QDateTime::fromSecsSinceEpoch(f.validDate).date());
        cbInactive->setChecked(f.inactive);
        if (f.stopChecked) {
            cgbStopPrice->setChecked(true);
            // This selects stop type 0 and, while following, rebuilds the stop price from the
            // offset edit, so type, offset and price are set only afterwards.
            ApplyStopGroup();
            cboStopType->setCurrentIndex(f.stopTypeIndex);
            txtOffset->setText(Qs(f.stopOffset));
            txtStopPrice->setText(Qs(f.stopPrice));
        }
        break;
    case TSettingCond::EnhancedStop:
        txtStopLevel->setText(Qs(f.level));
        txtStopToler->setText(Qs(f.toler));
        txtStopOffset->setText(Qs(f.levelOffset));
        cgbTrailingStop->setChecked(f.trailing);
        txtTrailStep->setText(Qs(f.step));
        (f.stopSide == 'B' ? rbStopBuy : rbStopSell)->setChecked(true);
        // Checking a side button by code raises no idClicked, so the lock is applied here.
        ApplySideLock(f.stopSide);
        txtPrice->setText(Qs(f.price));
        txtPriceOffset->setText(Qs(f.priceOffset));
        break;
    case TSettingCond::Oco:
        txtOCOLevel->setText(Qs(f.ocoLevel));
        txtOCOTol->setText(Qs(f.ocoToler));
        txtOCOOffset->setText(Qs(f.ocoOffset));
        (f.ocoSide == 'B' ? rbOcoBuy : rbOcoSell)->setChecked(true);
        ApplySideLock(f.ocoSide);
        lblOCOTolPrice->setText(Qs(f.ocoPriceLabel));
        break;
    case TSettingCond::TimeToSend: {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(f.schedTime);
        DatePicker->setDate(at.date());
        TimePicker->setTime(at.time());
        break;
    }
    }
    cgbHotkey->setChecked(f.functionKey);
    txtHotkey->setText(Qs(f.hotkey));
    txtRef->setText(Qs(f.ref));
}

// Fills the dialog from a stored order. The number is kept as the key under which Store() finds
// the order again.
void TOrderSetting::LoadOrder(const TStoreOrder& order)
{
    number_ = order.StoredOrderNo;
    // Set before the controls are touched, because in a change Tick() and Decimals() answer from
    // these two.
    storedTick_ = order.TickSize;
    storedDecimals_ = order.Order.DecInPrice;
    const TOrderSettingFields f = LoadOrderSetting(order);
    // ApplyProduct ends in ApplyPriceMode, which needs the order's follow mode and not the one
    // left from before.
    if (QAbstractButton* button = followGroup_->button(static_cast<int>(f.follow)))
        button->setChecked(true);
    txtProdCode->setText(Qs(f.product));
    ApplyProduct();
    txtProdCode->setEnabled(false);
    // Has to precede the lock of the validity combo, because ApplyStopGroup enables that combo
    // again on the way.
    ShowFields(f);
    // A change keeps the stored validity; the combo only shows it.
    cboType->setEnabled(false);
    // The button of the other side becomes smaller, 70 by 30 instead of 97 by 33, so that the
    // order's own side stands out. It stays usable.
    QPushButton* other = order.Order.BuySell == 'B' ? btSell : btBuy;
    other->resize(70, 30);
}

// Shows the dialog and returns its modal result. The callback replaces that of the run before and
// is called by Store().
int TOrderSetting::Execute(std::function<void()> stored)
{
    stored_ = std::move(stored);
    UpdateLanguage();
    return ShowModal();
}

// Stores the order with the side of the clicked button. If the confirmation is refused, nothing is
// changed and the dialog stays open with its values.
void TOrderSetting::Store(char side)
{
    const TOrderSettingFields f = Fields();
    if (!ConfirmOrderSetting(f))
        return;
    if (mode_ == kAdd) {
        TStoreOrder order{};
        if (BuildStoreOrder(f, side, store_.NewStoredOrderNo(), order))
            (void)store_.AddStoreOrder(order); // a full list keeps what it has
    } else if (TStoreOrderList* list = store_.StoreOrderList()) {
        TStoreOrder order{};
        // The order is read afresh from the list, so that UpdateStoreOrder starts from its present
        // state. If it has been deleted meanwhile, the lookup fails and it is not put back. The
        // calls get a local copy of the key, so number_ cannot change through the pointer.
        int32_t number = number_;
        if (list->GetByKey(&number, order) == kListOk && UpdateStoreOrder(f, side, order))
            (void)list->ReplaceByKey(&number, order);
    }
    // The callback runs after the store was updated and before the modal result is set.
    if (stored_)
        stored_();
    SetModalResult(mrOk);
}

// The dialog is hidden, not destroyed, since its owner keeps it for the next run. Resetting here
// means that the next run starts as a new order unless one is loaded.
void TOrderSetting::FormClose(CloseAction& action)
{
    ResetDialog();
    action = CloseAction::Hide;
}
