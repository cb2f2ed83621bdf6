// Feeds arbitrary bytes to the settings file reader, as a file cut short,
// edited by hand or damaged on disk could hold them. Whatever tree it reads
// must be stored again in a form that reads back to the very same tree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/registry/Regtree.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadAndStore(const std::string& text)
{
    qm::RegKey root;
    qm::ParseRegTree(text, root);
    const std::string stored = qm::SerializeRegTree(root);
    qm::RegKey again;
    Check(qm::ParseRegTree(stored, again));
    Check(qm::SerializeRegTree(again) == stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of exactly the input, so that a read past it is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAndStore(text);
    // The same lines as the body of a whole file, so that the fuzzer need
    // not find the header and the end mark first.
    const std::string empty = qm::SerializeRegTree(qm::RegKey());
    const std::string header = empty.substr(0, empty.find('\n') + 1);
    ReadAndStore(header + text + "\nend\n");
    return 0;
}
