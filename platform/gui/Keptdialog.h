// A dialog made once, when first asked for, and kept by its owner widget:
// the owner's Qt children hold it, so it is found there again and goes with
// the owner. A dialog without an owner is kept among the application's
// windows for the program's life.
#pragma once

#include <QApplication>
#include <QWidget>

namespace qm::gui {

namespace detail {

inline constexpr char kKeptDialogProperty[] = "qmKeptDialog";

template <class Dialog> Dialog* KeptAmong(const auto& widgets)
{
    for (auto* widget : widgets)
        if (auto* dialog = dynamic_cast<Dialog*>(widget);
            dialog && dialog->property(kKeptDialogProperty).toBool())
            return dialog;
    return nullptr;
}

} // namespace detail

// The kept dialog of its class under `owner` (null: a window of its own);
// null while none was made. Only dialogs made by KeptDialog are found: one a
// caller makes itself of the same class is not taken for it.
template <class Dialog> Dialog* FindKeptDialog(QWidget* owner)
{
    return owner ? detail::KeptAmong<Dialog>(owner->children())
                 : detail::KeptAmong<Dialog>(QApplication::topLevelWidgets());
}

// The kept dialog of its class under `owner`, made there when first asked for.
template <class Dialog> Dialog& KeptDialog(QWidget* owner)
{
    Dialog* dialog = FindKeptDialog<Dialog>(owner);
    if (dialog == nullptr) {
        dialog = new Dialog(owner);
        dialog->setProperty(detail::kKeptDialogProperty, true);
    }
    return *dialog;
}

} // namespace qm::gui
