#include "tests/sampleunit/Sampleunit.h"

namespace qm::sample {

std::vector<std::string>& Trace()
{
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

} // namespace qm::sample
