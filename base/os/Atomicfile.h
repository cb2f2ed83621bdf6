// Whole-file writes that a power cut or a second writer cannot leave half
// done: the bytes go to a new file of their own, are synced to the disk and
// only then take the target's name.
#pragma once

#include "base/os/Uniquefd.h"

#include <sys/types.h>

#include <string>
#include <string_view>

namespace qm::os {

// Writes all of `bytes`, going on after short writes and signals. On failure
// errno says why.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Writes all of `bytes`, syncs them to the disk and closes `fd` (closed on
// failure too): true only when every step succeeded. On failure errno is the
// first step's.
[[nodiscard]] bool WriteSyncClose(UniqueFd& fd, std::string_view bytes);

// Replaces `target` by a file of mode `mode` holding `bytes`: they are
// written to a new file beside it ("<target>.tmp" and six random characters,
// made by this call alone, so that two writers never share one and no link
// prepared in a shared folder is followed), synced, and renamed over the
// target, so a reader sees the old file or the new one, never a part. On
// failure the target is untouched, the new file is gone and errno says why.
[[nodiscard]] bool ReplaceFile(const std::string& target, std::string_view bytes, mode_t mode);

} // namespace qm::os
