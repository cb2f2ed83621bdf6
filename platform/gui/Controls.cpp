#include "platform/gui/Controls.h"

#include "core/Langtext.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace qm::gui {

QLabel* NewPlainLabel(const QString& text, QWidget* parent, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    return label;
}

namespace {

// The size a control placed by position needs to show its whole text; an
// empty size for controls that are not sized to their text.
QSize TextSize(const QWidget* widget)
{
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QCheckBox*>(widget) ||
        qobject_cast<const QRadioButton*>(widget))
        return widget->sizeHint();
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // Not the hint: that keeps a style's minimum width, which the
        // window's own button sizes may be below.
        const QFontMetrics metrics(button->font());
        return QSize(metrics.horizontalAdvance(button->text()) + kButtonTextPadding, metrics.height());
    }
    return {};
}

} // namespace

void FitTexts(QWidget* root)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QWidget* parent = widget->parentWidget();
        const auto* label = qobject_cast<const QLabel*>(widget);
        if ((parent && parent->layout()) || (label && label->wordWrap()))
            continue;
        const QSize needed = TextSize(widget);
        if (needed.isEmpty())
            continue;
        if (!widget->testAttribute(Qt::WA_Resized)) {
            // Sized by its text alone (as the first show sizes it), and it stays so.
            widget->resize(needed);
            widget->setAttribute(Qt::WA_Resized, false);
            continue;
        }
        widget->resize(std::max(widget->width(), needed.width()),
                       std::max(widget->height(), needed.height()));
    }
}

QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString LangText(TextId id)
{
    return QString::fromUtf8(GetLangText(id));
}

} // namespace qm::gui
