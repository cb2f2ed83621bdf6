/*
 * Owns the one DDE server through a file-local pointer that init fills, poll uses and free
 * empties.
 */
#include "core/Ddeservice.h"

#include "core/Commonio.h"

#include <memory>

namespace {

std::unique_ptr<qm::dde::Server> gService;

} // namespace

int DdeServiceInit()
{
    gService = std::make_unique<qm::dde::Server>();
    gService->onOpen = [](int32_t client) { DebugPrint("Open Link %d", client); };
    gService->onClose = [](int32_t client) { DebugPrint("Close Link %d", client); };
    if (const std::string error = gService->Start(qm::dde::DefaultSocketPath(kDdeServiceName));
        !error.empty()) {
        WriteLog("DDE service not started: %s", error.c_str());
        // gService is kept after a failed start, so DdeService() still returns a server and topics
        // can be added to it.
        return -1;
    }
    return 0;
}

void DdeServicePoll()
{
    if (gService)
        gService->Poll();
}

void DdeServiceFree()
{
    gService.reset();
}

qm::dde::Server* DdeService()
{
    return gService.get();
}
