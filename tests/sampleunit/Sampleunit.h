// A sample unit for the tests of the program's structure: a folder of its
// own that joins the program only through its install function, as every
// new unit does. What it runs records its name in one trace, so that a test
// sees where the program runs it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Options.h"

class TMsgData;
class TQpcLink;
class TTccLink;

namespace qm::sample {

std::vector<std::string>& Trace();

void SampleInit();
void SamplePoll();
void SampleFree();
// Clears the unit's change flags after every window polled.
void SampleClearFlags();

// The unit's option, in a section of the user's set of its own.
struct TSampleOptions {
    int32_t RefreshSeconds = 30;
};
extern TSampleOptions SampleOptions;
std::span<const TOptionRow> SampleOptionRows();

// A push of the trade server and one of the price servers that only this
// unit handles.
inline constexpr uint16_t kMsgSampleTradeNotice = 3999;
inline constexpr uint16_t kMsgSamplePriceNotice = 4199;
void OnSampleTradeNotice(TTccLink& link, const TMsgData& body);
void OnSamplePriceNotice(TQpcLink& link, uint16_t id, const uint8_t* body, uint16_t length);

} // namespace qm::sample
