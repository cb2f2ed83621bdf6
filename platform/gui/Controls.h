// Small helpers every window uses to build its controls.
#pragma once

#include <QLabel>
#include <QString>

#include <cstdint>
#include <string_view>

#include "core/Langtext.h"

namespace qm::gui {

// A label that never interprets its text as markup: every text that may come
// from outside (server messages, product names, page titles) goes in one.
QLabel* NewPlainLabel(const QString& text, QWidget* parent, int left = 0, int top = 0);

// Room a push button leaves around its text.
constexpr int kButtonTextPadding = 8;

// Sizes the labels, check boxes and push buttons of `root` placed by
// position to their texts: a window calls it after changing texts (a
// language switch), since Qt sizes such a control to its text only once, at
// the first show. A control without a size of its own takes its text's
// size; one the window sized is widened when its text needs more. Controls
// that a layout places and word-wrapped labels are left alone.
void FitTexts(QWidget* root);

// A tool tip that shows `text` as it is: Qt would take a tip that looks like
// markup for rich text, so the text is escaped inside a plain paragraph.
QString PlainToolTip(const QString& text);

// The text of `id` from the three-language table, in the current language.
QString LangText(TextId id);

// The program's UTF-8 texts as Qt strings.
inline QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace qm::gui
