#include "core/Install.h"

#include <string>

#include "base/registry/Regstore.h"
#include "core/Brokerlist.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Datachgsteps.h"
#include "core/Ddeservice.h"
#include "core/Langtext.h"
#include "core/Loopsteps.h"
#include "core/Options.h"

namespace {

// Settings that cannot be saved are worth a line in the program log.
class TRegistryErrorLog final : public qm::TRegistryErrorSink {
  public:
    void RegistryError(const std::string& text) override { WriteLog("%s", text.c_str()); }
};

} // namespace

void InstallCore(qm::Installation& program)
{
    program.Install<TRegistryErrorLog>(qm::RegistryErrorSink);
    using namespace qm::loop;
    // The settings are read before any module starts.
    AddInitStep(program, "ReadGeneralSettings", {.first = true}, ReadGeneralSettings);
    AddInitStep(program, "InitLanguage", {}, InitLanguage);
    AddInitStep(program, "InitGenMsg", {}, InitGenMsg);
    AddInitStep(program, "InitBrokerLists", {}, InitBrokerLists);
    AddInitStep(program, "LoadBrokerNames", {}, LoadBrokerNames);
    AddFreeStep(program, "FreeBrokerLists", {}, FreeBrokerLists);
    AddFreeStep(program, "FreeGenMsg", {}, FreeGenMsg);
    // Its topics' owners place themselves around it.
    AddInitStep(program, "DdeServiceInit", {}, [] { (void)DdeServiceInit(); });
    AddDataChgSharedStep(program, "DdeServicePoll", {}, DdeServicePoll);
    AddFreeStep(program, "DdeServiceFree", {}, DdeServiceFree);
}
