/*
 * Puts the widgets of the product query dialog in front of a TPriceQuery object, which keeps the
 * catalogue position and receives SendQuery for sending its requests. Button clicks, double clicks
 * and keys become calls on query_. A reply takes the other way: TPriceQueryReplies finds the
 * current dialog through Instance(), and OnReply updates query_ first and then the list and the
 * buttons. focus_ records whether the user is typing or picking, and this decides what Add hands
 * over and which buttons are enabled.
 */
#include "prices/ui/Pricequerydlg.h"

#include "core/Desktopprop.h"
#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Linktable.h"
#include "links/Loginstate.h"
#include "links/Pricewatch.h"
#include "links/Qpclink.h"
#include "platform/gui/Controls.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace qm::wm;

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so Instance() can't return a
// dangling pointer.
QPointer<TfrmPriceQuery> instance;

// The query goes out only over a logged-in price link.
int32_t SendQuery(const std::string& text, uint8_t excludeOptions)
{
    TQpcLink* link = QpcLinks[kLinkPrice];
    if (!link || !IsLinkLoggedIn(kLinkPrice))
        return -1;
    // The casts keep the bits but can change the sign: an excludeOptions of 200 becomes -56.
    return link->SendProductQuery(text.c_str(), static_cast<int8_t>(excludeOptions),
                                  static_cast<int8_t>(CurrentLanguage()));
}

} // namespace

void TfrmPriceQuery::Register()
{
    RegisterWindowClass<TfrmPriceQuery>({.instances = Instances::KeepOne});
    Answer<LanguageEvent, TfrmPriceQuery>([](TfrmPriceQuery& w, LanguageEvent&) { w.UpdateLanguage(); });
}

// A reply that arrives while no dialog exists is dropped. The result must not be null, because
// OnReply takes a std::string built from it.
void TPriceQueryReplies::Reply(const char* result, uint8_t /*language*/, int32_t returnCode)
{
    if (TfrmPriceQuery* dialog = TfrmPriceQuery::Instance())
        dialog->OnReply(result, returnCode);
}

TfrmPriceQuery* TfrmPriceQuery::Instance()
{
    return instance.data();
}

TfrmPriceQuery::TfrmPriceQuery(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::StayOnTop,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter},
           owner),
      query_(SendQuery)
{
    // Set in the constructor, so replies find the dialog even before it is shown. A second dialog
    // would take the replies over from the first.
    instance = this;
    SetCaption(QStringLiteral("Insert Product"));
    auto* layout = new QGridLayout(this);
    lblInputCode = new QLabel(this);
    txtInputCode = new QLineEdit(this);
    lblSelectCode = new QLabel(QStringLiteral("Select Product"), this);
    txtQueryLevel = new QLineEdit(this);
    txtQueryLevel->setReadOnly(true);
    lbSelectCode = new QListWidget(this);
    btnHome = new QPushButton(QStringLiteral("<< Home"), this);
    btnBack = new QPushButton(QStringLiteral("< Back"), this);
    btnSelectAll = new QPushButton(QStringLiteral("Select All"), this);
    btnClearAll = new QPushButton(this);
    btnAdd = new QPushButton(this);
    btnExit = new QPushButton(this);
    layout->addWidget(lblInputCode, 0, 0);
    layout->addWidget(txtInputCode, 0, 1, 1, 3);
    layout->addWidget(lblSelectCode, 1, 0);
    layout->addWidget(txtQueryLevel, 1, 1, 1, 3);
    layout->addWidget(btnHome, 2, 0);
    layout->addWidget(btnBack, 2, 1);
    layout->addWidget(btnSelectAll, 2, 2);
    layout->addWidget(btnClearAll, 2, 3);
    layout->addWidget(lbSelectCode, 3, 0, 1, 4);
    layout->addWidget(btnAdd, 4, 2);
    layout->addWidget(btnExit, 4, 3);
    SetDefaultButton(btnAdd);
    SetCancelButton(btnExit);
    // Fills in the label and buttons created without a text above, so it has to follow their
    // creation.
    UpdateLanguage();

    // Both inputs share one filter, which lets a focus change on either side switch the mode.
    txtInputCode->installEventFilter(this);
    lbSelectCode->installEventFilter(this);
    connect(btnHome, &QPushButton::clicked, this, [this] { query_.Home(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { query_.Back(); });
    connect(btnSelectAll, &QPushButton::clicked, lbSelectCode, &QListWidget::selectAll);
    connect(btnClearAll, &QPushButton::clicked, lbSelectCode, &QListWidget::clearSelection);
    connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { Exit(); });
    connect(lbSelectCode, &QListWidget::itemDoubleClicked, this, [this] { Pick(); });
    // The buttons read their state from query_, so the reset comes before UpdateButtons.
    query_.Reset();
    UpdateButtons();
}

TfrmPriceQuery::~TfrmPriceQuery() = default;

// Renews just the texts taken from the language table; the caption and the remaining labels keep
// the wording given in the constructor.
void TfrmPriceQuery::UpdateLanguage()
{
    lblInputCode->setText(qm::gui::LangText(txt::InputProduct));
    btnClearAll->setText(qm::gui::LangText(txt::ClearAll));
    btnAdd->setText(qm::gui::LangText(txt::ProductQueryAdd));
    btnExit->setText(qm::gui::LangText(txt::ExitButton));
}

void TfrmPriceQuery::FormShow()
{
    (focus_ == TQueryFocus::Typing ? static_cast<QWidget*>(txtInputCode) : lbSelectCode)->setFocus();
    txtInputCode->clear();
    UpdateButtons();
}

// Ends the query but hides the form instead of destroying it, so focus_ and the registered
// instance survive until the next show.
void TfrmPriceQuery::FormClose(qm::gui::CloseAction& action)
{
    query_.Exit();
    action = qm::gui::CloseAction::Hide;
}

bool TfrmPriceQuery::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on two widgets, so a focus gain that isn't the list's belongs to the text
    // box. The event still goes on to normal handling.
    if (event->type() == QEvent::FocusIn)
        SetFocusMode(watched == lbSelectCode ? TQueryFocus::Picking : TQueryFocus::Typing);
    if (watched == lbSelectCode && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key and Enter the one on the keypad. Returning true consumes the key,
        // so it doesn't go on to the list as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Pick();
            return true;
        }
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            lbSelectCode->selectAll();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void TfrmPriceQuery::SetFocusMode(TQueryFocus focus)
{
    focus_ = focus;
    UpdateButtons();
}

// While typing, Add is enabled and the catalogue buttons are off. While picking, Home and Back
// need a level below the root, and Add needs a list of products rather than groups.
void TfrmPriceQuery::UpdateButtons()
{
    const bool picking = focus_ == TQueryFocus::Picking;
    // White marks the side in use, and the button colour marks the other one.
    const QString window = QStringLiteral("background: white;");
    const QString face = QStringLiteral("background: palette(button);");
    txtInputCode->setStyleSheet(picking ? face : window);
    lbSelectCode->setStyleSheet(picking ? window : face);
    const bool multi = lbSelectCode->selectionMode() == QAbstractItemView::ExtendedSelection;
    btnHome->setEnabled(picking && !query_.AtRoot());
    btnBack->setEnabled(picking && !query_.AtRoot());
    btnSelectAll->setEnabled(picking && multi);
    btnClearAll->setEnabled(picking && multi);
    btnAdd->setEnabled(!picking || query_.ProductLevel());
}

void TfrmPriceQuery::OnReply(const std::string& text, int32_t returnCode)
{
    query_.OnReply(text, returnCode);
    FillList();
}

void TfrmPriceQuery::FillList()
{
    lbSelectCode->clear();
    for (const std::string& line : query_.ListLines())
        lbSelectCode->addItem(QString::fromUtf8(line.c_str()));
    // Making the first row current lets Enter pick at once. An empty reply leaves no current row,
    // and Pick then does nothing.
    if (lbSelectCode->count() > 0)
        lbSelectCode->setCurrentRow(0);
    // Nothing in this system allows picking several at once.
    lbSelectCode->setSelectionMode(QAbstractItemView::SingleSelection);
    txtQueryLevel->setText(QString::fromUtf8(query_.PathText().c_str()));
    UpdateButtons();
}

// Opens the chosen entry one level down, or adds it when the list already shows products. The row
// number serves as the index into the query's lines, so the list must keep the order of
// ListLines().
void TfrmPriceQuery::Pick()
{
    const int row = lbSelectCode->currentRow();
    if (row < 0)
        return;
    focus_ = TQueryFocus::Picking; // a pick always comes from the list
    if (query_.ProductLevel())
        Add();
    else
        query_.Pick(size_t(row));
}

// Typed text goes through AddTyped, and the box is emptied for the next code. Otherwise the
// selected rows go to AddPicked as indexes, and clearing the selection keeps the same pick from
// being added again by the next click.
void TfrmPriceQuery::Add()
{
    if (focus_ == TQueryFocus::Typing) {
        query_.AddTyped(txtInputCode->text().toStdString());
        txtInputCode->clear();
        txtInputCode->setFocus();
        return;
    }
    std::vector<size_t> picked;
    for (const QModelIndex& index : lbSelectCode->selectionModel()->selectedIndexes())
        picked.push_back(size_t(index.row()));
    query_.AddPicked(picked);
    lbSelectCode->clearSelection();
    lbSelectCode->setFocus();
}

void TfrmPriceQuery::Exit()
{
    query_.Exit();
    Hide();
}
