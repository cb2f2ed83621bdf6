#include "platform/gui/Menus.h"

#include "platform/gui/Guard.h"

namespace qm::gui {
namespace {

constexpr const char* kCheckedProperty = "qmChecked";
// Set on an item of AddMenuItem made without a click: nothing listens to it
// until a mark of its own needs keeping.
constexpr const char* kMarkUnkeptProperty = "qmMarkUnkept";

// A checkable item must keep the mark its code set; Qt toggled it already.
void KeepMark(QAction* item)
{
    const QVariant checked = item->property(kCheckedProperty);
    if (checked.isValid())
        item->setChecked(checked.toBool());
}

} // namespace

QAction* AddMenuItem(QMenu* menu, const QString& caption, std::function<void()> onClick)
{
    QAction* item = menu->addAction(caption);
    // An item without a click has no listener, so that it shows as one that
    // does nothing until its owner binds a command to it.
    if (!onClick) {
        item->setProperty(kMarkUnkeptProperty, true);
        return item;
    }
    QObject::connect(item, &QAction::triggered, item, [item, onClick = std::move(onClick)] {
        KeepMark(item);
        RunGuarded(onClick);
    });
    return item;
}

QAction* AddMenuSeparator(QMenu* menu)
{
    return menu->addSeparator();
}

void SetMenuItemChecked(QAction* item, bool checked)
{
    if (item->property(kMarkUnkeptProperty).toBool()) {
        item->setProperty(kMarkUnkeptProperty, false);
        QObject::connect(item, &QAction::triggered, item, [item] { KeepMark(item); });
    }
    item->setCheckable(true);
    item->setProperty(kCheckedProperty, checked);
    item->setChecked(checked);
}

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            RunGuarded(OnPopup);
    });
}

void PopupMenu::Popup(const QPoint& globalPos)
{
    exec(globalPos);
}

} // namespace qm::gui
