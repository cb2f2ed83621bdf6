// The script editor: a text editor with line numbers, Basic highlighting
// (keywords, strings, numbers, comments), a gutter of breakpoints and the
// debugger's current line, the caret moved to a row and column, text
// inserted at the caret as one undoable edit, and loading and saving text
// files.
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

#include <functional>
#include <set>
#include <string>

namespace qm::basicui {

class BasicHighlighter final : public QSyntaxHighlighter {
  public:
    explicit BasicHighlighter(QTextDocument* document);

  protected:
    void highlightBlock(const QString& text) override;
};

class ScriptEditor final : public QPlainTextEdit {
  public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    std::string Text() const;
    void SetText(const std::string& text);
    // Rows and columns are 1-based; out-of-range values are clamped.
    void MoveCaret(int row, int col);
    // The text goes in at the caret as one edit that Undo takes back, and
    // stays selected so that the user sees what came in.
    void InsertAtCaret(const std::string& text);
    // False when the file cannot be read or written.
    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path) const;

    // The rows marked in the gutter, and the debugger's current row (0: none).
    const std::set<int>& Breakpoints() const { return breakpoints_; }
    void SetBreakpoints(std::set<int> rows);
    void SetCurrentRow(int row);
    int CurrentRow() const { return currentRow_; }
    // A click in the gutter asks to toggle the row's breakpoint.
    std::function<void(int row)> OnGutterClick;

    int GutterWidth() const;
    void PaintGutter(QPaintEvent* event);
    void GutterClicked(int y);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateGutter();

    QWidget* gutter_;
    BasicHighlighter* highlighter_;
    std::set<int> breakpoints_;
    int currentRow_ = 0;
};

} // namespace qm::basicui
