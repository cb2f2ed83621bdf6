/*
 * Holds the sample unit's option and the functions the program calls back. Each step and message
 * handler appends one fixed name to a shared trace, so the order of entries is the order of calls.
 */
#include "tests/sampleunit/Sampleunit.h"

namespace qm::sample {

TSampleOptions SampleOptions;

namespace {
const TSampleOptions kSampleDefaults{};
const TOptionRow kSampleOptionRows[] = {
    OptionRow(TOptionSet::User, "SampleUnit", "RefreshSeconds", SampleOptions.RefreshSeconds,
              kSampleDefaults.RefreshSeconds),
};
} // namespace

std::span<const TOptionRow> SampleOptionRows()
{
    return kSampleOptionRows;
}

std::vector<std::string>& Trace()
{
    // Built on the first call and kept until the process ends, so entries add up across callers
    // until one clears them.
    static std::vector<std::string> trace;
    return trace;
}

void SampleInit()
{
    Trace().push_back("SampleInit");
}

void SamplePoll()
{
    Trace().push_back("SamplePoll");
}

void SampleFree()
{
    Trace().push_back("SampleFree");
}

void SampleClearFlags()
{
    Trace().push_back("SampleClearFlags");
}

void OnSampleTradeNotice(TTccLink&, const TMsgData&)
{
    Trace().push_back("SampleTradeNotice");
}

void OnSamplePriceNotice(TQpcLink&, uint16_t, const uint8_t*, uint16_t)
{
    Trace().push_back("SamplePriceNotice");
}

} // namespace qm::sample
