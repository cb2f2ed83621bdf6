#include "shell/ui/Menucommands.h"

#include <QAction>
#include <QPointer>

#include <string>

#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"

namespace qm::wm {

void RegisterMenuCommand(qm::Installation& program, std::string_view name, std::function<void()> command)
{
    QAction* action = frmMain ? frmMain->MenuItem(std::string(name)) : nullptr;
    if (!action)
        return;
    const QMetaObject::Connection connection =
        QObject::connect(action, &QAction::triggered, action, [command = std::move(command)] { command(); });
    MarkAvailable(action);
    program.OnUninstall([bound = QPointer<QAction>(action), connection] {
        if (!bound)
            return;
        QObject::disconnect(connection);
        MarkNotAvailable(bound);
    });
}

} // namespace qm::wm
