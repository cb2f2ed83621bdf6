#include "platform/gui/Menus.h"

#include "platform/gui/Guard.h"

namespace qm::gui {
namespace {

constexpr const char* kCheckedProperty = "qmChecked";

} // namespace

QAction* AddMenuItem(QMenu* menu, const QString& caption, std::function<void()> onClick)
{
    QAction* item = menu->addAction(caption);
    QObject::connect(item, &QAction::triggered, item, [item, onClick = std::move(onClick)] {
        // A checkable item must keep the mark its code set; Qt toggled it already.
        const QVariant checked = item->property(kCheckedProperty);
        if (checked.isValid())
            item->setChecked(checked.toBool());
        if (onClick)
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
