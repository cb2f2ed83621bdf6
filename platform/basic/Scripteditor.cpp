/*
 * Combines a plain-text edit with a gutter widget laid over its left viewport margin. The gutter
 * holds no data: it sends its painting and clicks back to the editor, which owns the breakpoint
 * rows and the current row. Block count, resize and scroll events keep the gutter's width and
 * position matched to the text. A gutter click is only reported through OnGutterClick; the marks
 * change when the listener calls SetBreakpoints. The highlighter colours the text one line at a
 * time.
 */
#include "platform/basic/Scripteditor.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>

namespace qm::basicui {

namespace {

// Painting is done by the editor because the block geometry it needs is protected in
// QPlainTextEdit.
class EditorGutter final : public QWidget {
  public:
    explicit EditorGutter(ScriptEditor* editor) : QWidget(editor), editor_(editor) {}
    QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

  protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override
    {
        editor_->GutterClicked(event->position().toPoint().y());
    }

  private:
    ScriptEditor* editor_;
};

// Entries must be in lower case, since IsKeyword lowers the word before comparing.
const char* const kKeywords[] = {
    "and",      "as",      "boolean", "byref",  "byval",  "call", "case",     "const", "dim",    "do",
    "double",   "else",    "elseif",  "empty",  "end",    "exit", "explicit", "false", "for",    "function",
    "if",       "integer", "is",      "long",   "loop",   "mod",  "next",     "not",   "option", "or",
    "preserve", "redim",   "rem",     "select", "single", "step", "string",   "sub",   "then",   "to",
    "true",     "until",   "variant", "wend",   "while",  "xor"};

bool IsKeyword(const QString& word)
{
    const std::string lower = word.toLower().toStdString();
    return std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return lower == k; });
}

} // namespace

BasicHighlighter::BasicHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Scans from left to right, each branch colouring one token and moving i past it. A quote mark
// inside a string therefore starts no comment, and a digit inside a name starts no number. No
// state passes from line to line, so no token spans two lines.
void BasicHighlighter::highlightBlock(const QString& text)
{
    QTextCharFormat keyword, string, number, comment;
    keyword.setForeground(QColor(0, 0, 160));
    keyword.setFontWeight(QFont::Bold);
    string.setForeground(QColor(160, 0, 160));
    number.setForeground(QColor(0, 128, 128));
    comment.setForeground(QColor(0, 128, 0));
    comment.setFontItalic(true);

    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == '\'') {
            setFormat(i, n - i, comment);
            return;
        }
        if (c == '"') {
            // A doubled quote is part of the string and is skipped as a pair: in "a""b" j goes 1,
            // 2, 4, 5 and stops at the last quote, so six characters are coloured. Without a
            // closing quote j reaches n and the colour runs to the end of the line.
            int j = i + 1;
            while (j < n) {
                if (text[j] == '"' && !(j + 1 < n && text[j + 1] == '"'))
                    break;
                j += text[j] == '"' ? 2 : 1;
            }
            setFormat(i, std::min(j + 1, n) - i, string);
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == '.' && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            // Letters are taken as well, so that 1e5 is coloured as one number.
            while (j < n && (text[j].isLetterOrNumber() || text[j] == '.'))
                ++j;
            setFormat(i, j - i, number);
            i = j;
            continue;
        }
        if (c.isLetter() || c == '_') {
            int j = i;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == '_'))
                ++j;
            const QString word = text.mid(i, j - i);
            // The whole word is compared, so a name such as remark is not taken for a comment.
            if (word.compare(QStringLiteral("rem"), Qt::CaseInsensitive) == 0) {
                setFormat(i, n - i, comment);
                return;
            }
            if (IsKeyword(word))
                setFormat(i, j - i, keyword);
            i = j;
            continue;
        }
        ++i;
    }
}

ScriptEditor::ScriptEditor(QWidget* parent)
    : QPlainTextEdit(parent), gutter_(new EditorGutter(this)), highlighter_(new BasicHighlighter(document()))
{
    setObjectName(QStringLiteral("mmoSource"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);
    // The gutter needs more room when the number of lines gains a digit, as from 99 to 100.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateGutter(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        // A scroll moves the pixels already painted; otherwise the strip beside the changed text
        // is painted again.
        if (dy != 0)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    UpdateGutter();
}

std::string ScriptEditor::Text() const
{
    return toPlainText().toStdString();
}

void ScriptEditor::SetText(const std::string& text)
{
    // setPlainText also resets the undo history, so unlike InsertAtCaret this cannot be undone.
    setPlainText(QString::fromStdString(text));
}

void ScriptEditor::MoveCaret(int row, int col)
{
    QTextBlock block = document()->findBlockByNumber(std::clamp(row, 1, blockCount()) - 1);
    QTextCursor cursor(block);
    // The step count is limited to the line's length, so a column that is too large stops at the
    // line's end instead of running into the next line.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::clamp(col - 1, 0, static_cast<int>(block.text().size())));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void ScriptEditor::InsertAtCaret(const std::string& text)
{
    QTextCursor cursor = textCursor();
    // A selection is replaced by the insertion, so the new text begins at the selection's start,
    // wherever the caret stood.
    const int start = cursor.selectionStart();
    cursor.beginEditBlock();
    cursor.insertText(QString::fromStdString(text));
    cursor.endEditBlock();
    // After insertText the anchor is at the end of the new text; moving only the position back to
    // start selects exactly that text.
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool ScriptEditor::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setPlainText(QString::fromUtf8(file.readAll()));
    return true;
}

bool ScriptEditor::SaveToFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = toPlainText().toUtf8();
    // QFile buffers its writes, so an error such as a full disk may show only at the flush.
    return file.write(bytes) == bytes.size() && file.flush();
}

void ScriptEditor::SetBreakpoints(std::set<int> rows)
{
    breakpoints_ = std::move(rows);
    gutter_->update();
}

void ScriptEditor::SetCurrentRow(int row)
{
    currentRow_ = row;
    QList<QTextEdit::ExtraSelection> marks;
    // For row 0 the list stays empty, and since setExtraSelections replaces the whole set, that
    // removes the old highlight. The caret then stays where it was.
    if (row > 0) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(255, 255, 150));
        // The cursor selects no text; this property makes the background fill the full line, even
        // a blank one.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(document()->findBlockByNumber(row - 1));
        marks.append(mark);
        MoveCaret(row, 1);
    }
    setExtraSelections(marks);
    gutter_->update();
}

int ScriptEditor::GutterWidth() const
{
    // For 120 lines n goes 120, 12, 1 and digits ends at 3, giving 16 pixels for the breakpoint
    // and arrow marks plus four digit widths, one of them spare.
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 16 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 1);
}

void ScriptEditor::UpdateGutter()
{
    // The margin keeps the text clear of the gutter, which is a child of the editor and not of the
    // viewport.
    setViewportMargins(GutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    gutter_->setGeometry(QRect(area.left(), area.top(), GutterWidth(), area.height()));
}

void ScriptEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    UpdateGutter();
}

void ScriptEditor::PaintGutter(QPaintEvent* event)
{
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    const int lineHeight = fontMetrics().height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        // contentOffset turns document coordinates into viewport ones. Gutter and viewport start
        // at the same height, so the value serves for both.
        const int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
        if (top > event->rect().bottom())
            break;
        const int row = block.blockNumber() + 1;
        if (breakpoints_.count(row) != 0) {
            painter.setBrush(QColor(200, 0, 0));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRect(2, top + (lineHeight - 10) / 2, 10, 10));
        }
        // Drawn after the breakpoint dot, so the arrow stays visible on a row that has both.
        if (row == currentRow_) {
            painter.setPen(QColor(0, 0, 200));
            painter.drawText(QRect(2, top, 12, lineHeight), Qt::AlignCenter, QStringLiteral("\u25B6"));
        }
        painter.setPen(QColor(120, 120, 120));
        painter.drawText(QRect(0, top, gutter_->width() - 4, lineHeight), Qt::AlignRight,
                         QString::number(row));
    }
}

void ScriptEditor::GutterClicked(int y)
{
    const QTextBlock block = cursorForPosition(QPoint(0, y)).block();
    // Calling an empty std::function throws, so a click does nothing while no listener is set.
    if (block.isValid() && OnGutterClick)
        OnGutterClick(block.blockNumber() + 1);
}

} // namespace qm::basicui
