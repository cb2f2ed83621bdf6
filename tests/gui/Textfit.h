// Finds texts that a window shows cut: a label, check box or push button
// narrower or lower than its text needs, or whose text runs into a
// neighbouring control. Glyph buttons ("+", "...") are left out, and so is a
// control that lies whole under a sibling stacked above it.
#pragma once

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

namespace qm::testing {

inline QString ShownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QPushButton*>(widget))
        return static_cast<const QAbstractButton*>(widget)->text();
    return {};
}

// What the control needs: its size hint, but for a push button only its
// text and a few pixels (the hint holds a style's minimum width).
inline QSize NeededSize(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // Measured as shown: each line of a caption, without its mnemonic marks.
        const QSize text = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
        return QSize(text.width() + 4, text.height());
    }
    return widget->sizeHint();
}

// A control stacked below a sibling that covers it whole shows only where
// that sibling is hidden (a hint under a button).
inline bool LiesUnder(const QObjectList& siblings, const QWidget* lower, const QWidget* upper)
{
    return siblings.indexOf(lower) < siblings.indexOf(upper) && upper->geometry().contains(lower->geometry());
}

// One line per cut text of the visible controls of `root`: "class 'text': why".
inline std::vector<std::string> CutTexts(const QWidget* root)
{
    std::vector<std::string> cut;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        const QString text = ShownText(widget);
        if (text.isEmpty() || !widget->isVisibleTo(root))
            continue;
        const std::string name =
            std::string(widget->metaObject()->className()) + " '" + text.toStdString() + "'";
        const QSize needed = NeededSize(widget);
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            cut.push_back(name + ": " + std::to_string(widget->width()) + "x" +
                          std::to_string(widget->height()) + " for " + std::to_string(needed.width()) + "x" +
                          std::to_string(needed.height()));
            continue;
        }
        const QRect textArea(widget->pos(), QSize(needed.width(), widget->height()));
        const QObjectList& siblings = widget->parentWidget()->children();
        for (const QObject* child : siblings) {
            const auto* neighbour = qobject_cast<const QWidget*>(child);
            if (neighbour && neighbour != widget && neighbour->isVisibleTo(root) && !neighbour->isWindow() &&
                neighbour->geometry().intersects(textArea) && !LiesUnder(siblings, widget, neighbour) &&
                !LiesUnder(siblings, neighbour, widget))
                cut.push_back(name + ": runs into " + neighbour->metaObject()->className());
        }
    }
    return cut;
}

} // namespace qm::testing
