#include "strategy/ui/Install.h"

#include "shell/ui/Windowfactory.h"
#include "strategy/ui/Vqmessagebox.h"

void InstallStrategyUi(qm::Installation& program)
{
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmMsgBox"))
        TfrmMsgBox::Register();
}
