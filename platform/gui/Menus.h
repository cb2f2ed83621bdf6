// Menus the way the windows drive them: items with a caption ("&" marks the
// accelerator, "&&" a literal ampersand), Visible, Enabled, Checked set by
// code only (a click never toggles the mark by itself), a tag, and pop-up
// menus with an open event in which items are shown, hidden or re-captioned.
#pragma once

#include <QMenu>

#include <functional>

namespace qm::gui {

// Adds an item whose click runs `onClick` (guarded against exceptions).
QAction* AddMenuItem(QMenu* menu, const QString& caption, std::function<void()> onClick = {});
QAction* AddMenuSeparator(QMenu* menu);
// Sets the check mark; only code changes it.
void SetMenuItemChecked(QAction* item, bool checked);

class PopupMenu : public QMenu {
    Q_OBJECT

  public:
    explicit PopupMenu(QWidget* parent = nullptr);

    // Runs just before the menu opens (item visibility and captions).
    std::function<void()> OnPopup;
    // Free for the window's use (which grid row or header the menu serves).
    int Tag = 0;
    // Opens at the global position; returns when the menu is closed.
    void Popup(const QPoint& globalPos);
};

} // namespace qm::gui
