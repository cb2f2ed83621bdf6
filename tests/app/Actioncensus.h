// Whether a menu entry does anything when chosen: something listens to its
// own trigger or toggle, or to the trigger of a menu that holds it, and it is
// not an opener whose window class this build lacks.
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>

namespace qm::apptest {

// QObject::receivers is protected; a pointer to it taken through a class of
// our own reads it on any object.
struct TReceiverCount : QObject {
    static int Of(const QObject* object, const char* signal)
    {
        return (object->*(&TReceiverCount::receivers))(signal);
    }
};

// A menu or menu bar listens to the trigger of every entry it holds for its
// own bookkeeping: those listeners do not count.
inline bool EntryActs(const QAction* action)
{
    if (action->property("qmNotAvailable").toBool())
        return false;
    int holders = 0;
    for (const QObject* holder : action->associatedObjects())
        if (qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder))
            ++holders;
    if (TReceiverCount::Of(action, SIGNAL(triggered(bool))) > holders ||
        TReceiverCount::Of(action, SIGNAL(toggled(bool))) > 0)
        return true;
    for (const QObject* holder : action->associatedObjects())
        if (qobject_cast<const QMenu*>(holder) && TReceiverCount::Of(holder, SIGNAL(triggered(QAction*))) > 0)
            return true;
    return false;
}

// Brings the entry's state up to date as a user who opens its menus does.
inline void OpenMenusOf(const QAction* action)
{
    for (QObject* holder : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            emit menu->aboutToShow();
}

} // namespace qm::apptest
