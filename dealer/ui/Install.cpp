#include "dealer/ui/Install.h"

#include "dealer/ui/Aetradebox.h"
#include "shell/ui/Windowfactory.h"

void InstallDealerUi(qm::Installation& program)
{
    // Again after the window registry was emptied (the tests do).
    if (!qm::wm::IsWindowClassBuilt("TfrmAETrade"))
        TfrmAETrade::Register();
}
