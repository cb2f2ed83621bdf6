// The sim's zip writer: the broker's data pages answer with one text zipped
// into an archive. Entries are stored, not compressed; every reader takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::sim {

std::vector<uint8_t> StoredZip(const std::string& name, const std::string& text);

// `tail` after the decimal length of the whole text, that length included.
std::string WithAnnouncedLength(const std::string& tail);
// The text a data page zips: "length:0:0:" before the record lines, the
// length counting the whole text.
std::string DataPageText(const std::string& records);

} // namespace qm::sim
