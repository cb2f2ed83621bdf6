// The trade blotter's broadcasts to the open blotter and account windows,
// while a user is logged in: a record was added or changed, a bulk load
// starts, the blotter's load is complete, the blotter was reset.
#pragma once

#include <cstdint>

namespace qm::wm {

struct BlotterRecordEvent {
    int32_t index;
    int32_t flag;
};
struct BlotterPackedEvent {};
struct BlotterReplyEvent {};
struct BlotterResetEvent {};

} // namespace qm::wm

void OnBlotterRecord(int32_t index, int32_t flag);
void OnBlotterPacked();
void OnBlotterReply();
void OnBlotterReset();
