// What the spread windows build alike: their named boxes and labels, the
// coloured Buy and Sell buttons, the pair grid's two pop-up menus with the
// column editor, and a click-trade window placed beside the window that
// opened it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

class QCheckBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TCtpArbPriceTbl;

namespace qm::gui {
class CaptionButtons;
class Form;
class Grid;
} // namespace qm::gui

// The caption's help button, opening the spread windows' help page.
qm::gui::CaptionButtons* NewArbHelpButton(QWidget* parent);
// A widget of type W under `parent`, found by `name`; `args` come before
// the parent, as a caption does.
template <class W, class... Args> W* NewArbNamed(const char* name, QWidget* parent, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    return widget;
}
// A label never narrower than its text.
QLabel* NewArbEntryLabel(const char* name, QWidget* parent);
// The window's column of panels, `gap` pixels apart and from its edges.
QVBoxLayout* NewArbColumn(QWidget* window, int gap);
// Ticking either leg's order-first box unticks the other's.
void ConnectArbLegFirstBoxes(QWidget* owner, QCheckBox* yFirst, QCheckBox* xFirst);
// The widgets side by side in `row` of the grid, from column 0.
void AddArbGridRow(QGridLayout* grid, int row, std::initializer_list<QWidget*> widgets);
// Bold, Buy in the desktop's bid colour and Sell in its ask colour.
void ColourArbBuySell(QPushButton* buy, QPushButton* sell);

// The row menu (mnuAdd, mnuDelete, mnuChange) and the column menu
// (mnuEditColumn) of a pair grid, calling their handlers: a right click on
// a row selects it and shows the row menu, on the titles the column menu.
// Both menus belong to `owner`.
struct TArbPairMenus {
    QMenu* rows = nullptr;
    QMenu* columns = nullptr;
};
struct TArbPairMenuHandlers {
    std::function<void()> add;
    std::function<void()> remove;
    std::function<void()> change;
    std::function<void()> editColumns;
};
TArbPairMenus BuildArbPairMenus(QWidget* owner, qm::gui::Grid* grid, TArbPairMenuHandlers handlers);
// The pair grid's column editor: the chosen columns become the table's.
void EditArbPriceColumns(TCtpArbPriceTbl& table);
// The texts of the two menus, in the current language.
void NameArbPairMenus(const TArbPairMenus& menus);

// Opens the click-trade window of `kind` (1 Leg 1, 2 Leg 2) for `code`; a
// window opened now takes `beside`'s top and height and stands to its left
// (Leg 1) or right (Leg 2). Nothing for an empty code.
void OpenArbClickTradeBeside(qm::gui::Form& beside, int32_t kind, const char* code);
