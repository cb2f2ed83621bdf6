// Small helpers every window uses to build its controls.
#pragma once

#include <QLabel>
#include <QString>

#include <cstdint>
#include <string_view>

namespace qm::gui {

// A label that never interprets its text as markup: every text that may come
// from outside (server messages, product names, page titles) goes in one.
QLabel* NewPlainLabel(const QString& text, QWidget* parent, int left = 0, int top = 0);

// A tool tip that shows `text` as it is: Qt would take a tip that looks like
// markup for rich text, so the text is escaped inside a plain paragraph.
QString PlainToolTip(const QString& text);

// The text of `id` from the three-language table, in the current language.
QString LangText(int32_t id);

// The program's UTF-8 texts as Qt strings.
inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace qm::gui
