/*
 * Menu items and the code that runs them meet in one signal, which is used both to ask who answers
 * and to run.
 */
#include "shell/ui/Menucommands.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "shell/ui/Windowfactory.h"

namespace qm::wm {

qm::Signal<void(TMenuCommandCall& call)>& MenuCommands()
{
    // Made on first use, so it exists whenever the first listener connects.
    static qm::Signal<void(TMenuCommandCall & call)> commands;
    return commands;
}

bool HasMenuCommand(const std::string& item)
{
    TMenuCommandCall call{.item = item};
    MenuCommands().Emit(call);
    return call.answered;
}

void RunMenuCommand(const std::string& item)
{
    TMenuCommandCall call{.item = item, .run = true};
    MenuCommands().Emit(call);
}

void BindMenuCommand(QAction* action, QMenu* menu, const std::string& item)
{
    const auto showState = [action = QPointer<QAction>(action), item] {
        if (action)
            HasMenuCommand(item) ? MarkAvailable(action) : MarkNotAvailable(action);
    };
    // Asked once now, so an action without a menu gets a state too.
    showState();
    if (menu)
        QObject::connect(menu, &QMenu::aboutToShow, action, showState);
    QObject::connect(action, &QAction::triggered, action, [item] { RunMenuCommand(item); });
}

} // namespace qm::wm
