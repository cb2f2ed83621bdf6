#include "platform/gui/Controls.h"

#include "core/Langtext.h"

namespace qm::gui {

QLabel* NewPlainLabel(const QString& text, QWidget* parent, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    return label;
}

QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

QString LangText(int32_t id)
{
    return QString::fromUtf8(GetLangText(id));
}

} // namespace qm::gui
