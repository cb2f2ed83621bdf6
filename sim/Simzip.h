// The sim's zip writer: the broker's data pages answer with one text zipped
// into an archive. Entries are stored, not compressed; every reader takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::sim {

std::vector<uint8_t> StoredZip(const std::string& name, const std::string& text);

} // namespace qm::sim
