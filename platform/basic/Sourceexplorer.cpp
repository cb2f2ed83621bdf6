/*
 * Finds procedure declarations by matching the text line by line, without the compiler, so the
 * list also works on a script that does not compile, and rebuilds it whenever the editor's
 * document changes.
 */
#include "platform/basic/Sourceexplorer.h"

#include "platform/basic/Scripteditor.h"

#include <regex>
#include <sstream>

namespace qm::basicui {

std::vector<SourceEntry> ListProcedures(const std::string& text)
{
    // Anchored at the line's start, so End Sub, Exit Function and calls do not match; icase
    // accepts Basic's free use of capitals.
    const std::regex declaration(R"(^\s*(sub|function)\s+([A-Za-z_][A-Za-z0-9_]*))", std::regex::icase);
    std::vector<SourceEntry> entries;
    std::istringstream lines(text);
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before the match is tried, so that lines without a declaration count too.
        ++row;
        std::smatch match;
        if (!std::regex_search(line, match, declaration))
            continue;
        // Of the two keywords only sub has three letters, which settles the kind however it was
        // typed.
        const bool isSub = match[1].str().size() == 3;
        entries.push_back({isSub ? "Sub" : "Function", match[2].str(), row});
    }
    return entries;
}

SourceExplorer::SourceExplorer(ScriptEditor& editor, QWidget* parent) : QListWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("SourceExplorer"));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        editor_.MoveCaret(item->data(Qt::UserRole).toInt(), 1);
        editor_.setFocus();
    });
    connect(editor_.document(), &QTextDocument::contentsChanged, this, [this] { Refresh(); });
}

void SourceExplorer::Refresh()
{
    clear();
    for (const SourceEntry& entry : ListProcedures(editor_.Text())) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 %2 (%3)")
                .arg(QString::fromStdString(entry.kind), QString::fromStdString(entry.name))
                .arg(entry.row),
            this);
        item->setData(Qt::UserRole, entry.row);
    }
}

} // namespace qm::basicui
