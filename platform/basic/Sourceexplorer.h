// The source explorer: the Subs and Functions of the editor's text with
// their rows; a click moves the editor's caret there.
#pragma once

#include <QListWidget>

#include <string>
#include <vector>

namespace qm::basicui {

class ScriptEditor;

struct SourceEntry {
    std::string kind; // "Sub" or "Function"
    std::string name;
    int row = 0;
};
// The declarations of a Basic text, in their order.
std::vector<SourceEntry> ListProcedures(const std::string& text);

class SourceExplorer final : public QListWidget {
  public:
    SourceExplorer(ScriptEditor& editor, QWidget* parent = nullptr);
    void Refresh();

  private:
    ScriptEditor& editor_;
};

} // namespace qm::basicui
