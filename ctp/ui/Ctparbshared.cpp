/*
 * Builds the controls the spread windows share and wires the behaviour behind them.
 * BuildArbPairMenus creates the pair grid's menus without texts, so NameArbPairMenus has to run
 * afterwards, and again when the language changes. EditArbPriceColumns passes the price table's
 * columns through a dialog and back, and OpenArbClickTradeBeside lines a window up with the one
 * that opened it. No state is kept here between calls.
 */
#include "ctp/ui/Ctparbshared.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Desktopprop.h"
#include "core/Textids.h"
#include "core/ui/Basetbl.h"
#include "ctp/Ctparbtbl.h"
#include "ctp/Ctpscriptfuncs.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "services/Webopeners.h"

#include <utility>

using qm::gui::LangText;

qm::gui::CaptionButtons* NewArbHelpButton(QWidget* parent)
{
    auto* help = new qm::gui::CaptionButtons(parent);
    help->Add("?", QString());
    help->OnClick = [](int, bool) { OpenWebHelp("help=15010000"); };
    return help;
}

QLabel* NewArbEntryLabel(const char* name, QWidget* parent)
{
    auto* label = NewArbNamed<QLabel>(name, parent);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return label;
}

QVBoxLayout* NewArbColumn(QWidget* window, int gap)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    return layout;
}

void ConnectArbLegFirstBoxes(QWidget* owner, QCheckBox* yFirst, QCheckBox* xFirst)
{
    // Each box gets a handler holding the opposite box. Qt emits clicked for a user's click and
    // not for setChecked, so the two handlers cannot set each other off. Unticking does nothing,
    // so both boxes may be off; code that ticks one has to untick the other itself.
    for (auto [box, other] : {std::pair{yFirst, xFirst}, std::pair{xFirst, yFirst}})
        QObject::connect(box, &QCheckBox::clicked, owner, [other](bool on) {
            if (on)
                other->setChecked(false);
        });
}

void AddArbGridRow(QGridLayout* grid, int row, std::initializer_list<QWidget*> widgets)
{
    int col = 0;
    for (QWidget* widget : widgets)
        grid->addWidget(widget, row, col++);
}

void ColourArbBuySell(QPushButton* buy, QPushButton* sell)
{
    // Works on copies of the button's own font and palette, so their other settings survive. The
    // colours are read at the call: after a change of desktop colours it has to be called again.
    const auto bold = [](QPushButton* button, TColor color) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        QPalette p = button->palette();
        p.setColor(QPalette::ButtonText, qm::gui::ToQColor(color));
        button->setPalette(p);
    };
    bold(buy, DesktopColors.bid);
    bold(sell, DesktopColors.ask);
}

TArbPairMenus BuildArbPairMenus(QWidget* owner, qm::gui::Grid* grid, TArbPairMenuHandlers handlers)
{
    TArbPairMenus menus;
    menus.rows = new QMenu(owner);
    menus.rows->setObjectName("popArbProduct");
    // NameArbPairMenus finds the actions by position: add 0, remove 1, change 2. A new or moved
    // action must be matched there.
    menus.rows->addAction(QString(), owner, std::move(handlers.add))->setObjectName("mnuAdd");
    menus.rows->addAction(QString(), owner, std::move(handlers.remove))->setObjectName("mnuDelete");
    menus.rows->addAction(QString(), owner, std::move(handlers.change))->setObjectName("mnuChange");
    menus.columns = new QMenu(owner);
    menus.columns->setObjectName("popArbEditColumn");
    menus.columns->addAction(QString(), owner, std::move(handlers.editColumns))
        ->setObjectName("mnuEditColumn");
    grid->SetPopupMenu(menus.rows);
    // Captures the two menu pointers by value, as the local struct is gone by the time of a click.
    // Row 0 holds the titles, so it leaves the selection alone.
    grid->OnRightClickCell = [grid, menus](int col, int row) {
        if (row >= 1) {
            grid->SetRow(row);
            grid->SetCol(col);
        }
        grid->SetPopupMenu(row >= 1 ? menus.rows : menus.columns);
    };
    return menus;
}

void EditArbPriceColumns(TCtpArbPriceTbl& table)
{
    TEditColumnsRequest request;
    request.titles = table.AllColumnTitles();
    request.shownIds = table.Columns();
    request.maxShown = kArbPriceColumnCount;
    request.lockCount = 0;
    request.defaultIds = ArbPriceDefaultColumns();
    // shownIds goes in as the current columns and comes out as the chosen ones. On a result other
    // than 1 the table is left untouched.
    if (RunEditColumnsDialog(request) == 1)
        table.SetColumns(request.shownIds);
}

void NameArbPairMenus(const TArbPairMenus& menus)
{
    const QList<QAction*> items = menus.rows->actions();
    items[0]->setText(LangText(txt::AddSpreaderProduct));
    items[1]->setText(LangText(txt::DelSpreaderProduct));
    items[2]->setText(LangText(txt::ChangeSpreaderProduct));
    menus.columns->actions()[0]->setText(LangText(txt::EditColumns));
}

void OpenArbClickTradeBeside(qm::gui::Form& beside, int32_t kind, const char* code)
{
    // code must not be null, since its first character is read at once.
    if (code[0] == '\0' || !OpenClickTradeFor(kind, code))
        return;
    // The new click-trade window is the one on top.
    qm::gui::Form* opened = qm::gui::MdiChildAt(0);
    // If the opener itself is still on top there is no other window to place, and going on would
    // move the opener.
    if (!opened || opened == &beside)
        return;
    // With beside at 500 and 300 wide, an opened window 200 wide goes to 300 for kind 1 and to 800
    // for any other kind.
    const int left = kind == 1 ? beside.Left() - opened->Width() : beside.Left() + beside.Width();
    opened->SetBounds(left, beside.Top(), opened->Width(), beside.Height());
}
