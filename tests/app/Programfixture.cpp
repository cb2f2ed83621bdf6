#include "tests/app/Programfixture.h"

#include <array>

#include "shell/app/Folders.h"
#include "shell/ui/Autoforms.h"
#include "shell/ui/Mainwin.h"

namespace {

using qm::loop::TLoopTable;

std::array<std::vector<std::string>, 4>& InstalledOrders()
{
    static std::array<std::vector<std::string>, 4> orders;
    return orders;
}

} // namespace

void InstallProgramOnce()
{
    static const bool installed = [] {
        auto* main = new TfrmMain;
        CreateAutoForms(main);
        InstallFolders();
        for (TLoopTable table :
             {TLoopTable::Init, TLoopTable::Poll, TLoopTable::RequestPoll, TLoopTable::Free})
            InstalledOrders()[static_cast<size_t>(table)] = qm::loop::Table(table).Names();
        return true;
    }();
    (void)installed;
}

const std::vector<std::string>& InstalledLoopOrder(TLoopTable table)
{
    InstallProgramOnce();
    return InstalledOrders()[static_cast<size_t>(table)];
}
