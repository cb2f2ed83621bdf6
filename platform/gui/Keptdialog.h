// A dialog made once, when first asked for, and kept by its owner widget:
// the owner's Qt children hold it, so it is found there again and goes with
// the owner. A dialog without an owner is kept among the application's
// windows for the program's life.
#pragma once

#include <QApplication>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace qm::gui {

namespace detail {

inline constexpr char kKeptDialogProperty[] = "qmKeptDialog";

template <class Dialog> Dialog* KeptAmong(const auto& widgets, const QString& key)
{
    for (auto* widget : widgets) {
        auto* dialog = dynamic_cast<Dialog*>(widget);
        if (dialog == nullptr)
            continue;
        const QVariant kept = dialog->property(kKeptDialogProperty);
        if (kept.isValid() && kept.toString() == key)
            return dialog;
    }
    return nullptr;
}

} // namespace detail

// The kept dialog of its class under `owner` (null: a window of its own);
// null while none was made. `key` tells apart the kept dialogs of one class
// under one owner. Only dialogs made by KeptDialog are found: one a caller
// makes itself of the same class is not taken for it.
template <class Dialog> Dialog* FindKeptDialog(QWidget* owner, const char* key = "")
{
    const QString name = QString::fromUtf8(key);
    return owner ? detail::KeptAmong<Dialog>(owner->children(), name)
                 : detail::KeptAmong<Dialog>(QApplication::topLevelWidgets(), name);
}

// The kept dialog of its class and key under `owner`, made there when first
// asked for.
template <class Dialog> Dialog& KeptDialog(QWidget* owner, const char* key = "")
{
    Dialog* dialog = FindKeptDialog<Dialog>(owner, key);
    if (dialog == nullptr) {
        dialog = new Dialog(owner);
        dialog->setProperty(detail::kKeptDialogProperty, QString::fromUtf8(key));
    }
    return *dialog;
}

} // namespace qm::gui
