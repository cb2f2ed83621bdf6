/*
 * Finds each row's target by object name and sets its text or tool tip, trying actions first, then
 * menus, then widgets. Panel1 rows bypass the search and go to the callback, if there is one. For
 * a widget's text, its class decides the setter.
 */
#include "charts/ui/Chartcaptions.h"

#include "core/Langtext.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>

void ApplyCaptionRows(QWidget& root, std::span<const TCaptionRow> rows,
                      const std::function<void(const QString&)>& panel1)
{
    for (const TCaptionRow& row : rows) {
        const QString text = QString::fromUtf8(GetLangText(row.text));
        // The name is passed with its length, so it needs no terminating zero.
        const QString name = QString::fromUtf8(row.control.data(), static_cast<int>(row.control.size()));
        if (row.property == TCaptionProperty::Panel1) {
            if (panel1)
                panel1(text);
            continue;
        }
        if (QAction* item = root.findChild<QAction*>(name)) {
            if (row.property == TCaptionProperty::Hint)
                item->setToolTip(text);
            else
                item->setText(text);
            continue;
        }
        // A QMenu is a widget too, so it must be tried before the general search. It gets a title
        // whatever the row's property.
        if (auto* menu = root.findChild<QMenu*>(name)) {
            menu->setTitle(text);
            continue;
        }
        QWidget* control = root.findChild<QWidget*>(name);
        if (!control)
            continue; // a control this window does not have
        if (row.property == TCaptionProperty::Hint) {
            control->setToolTip(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text);
        } else if (auto* pages = qobject_cast<QTabWidget*>(
                       control->parentWidget() ? control->parentWidget()->parentWidget() : nullptr)) {
            // QTabWidget keeps its pages in an inner stacked widget, which makes the tab widget
            // the page's grandparent.
            pages->setTabText(pages->indexOf(control), text);
        }
    }
}
