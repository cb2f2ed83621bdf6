// The settings file: one key tree per user, in $XDG_CONFIG_HOME/quelmont/
// (~/.config/quelmont/ when unset). Readers take the file as it stands;
// writers commit their changes under an exclusive lock by re-reading the
// file, replaying the changes on it, and renaming a fully written copy over
// it, so that a crash leaves the old or the new file and a second running
// copy of the program loses no write.
#pragma once

#include "base/registry/Regtree.h"
#include "base/seam/Seam.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

// The folder of the settings file; read from the environment at each call,
// so that tests can point it elsewhere.
std::string RegistryFolder();
std::string RegistryFilePath();

// The stored tree (empty when there is no file yet). The tree is shared and
// must not change; it is read again only when the file changed.
std::shared_ptr<const RegKey> LoadRegistry();

// Replays `changes` on the newest stored tree and replaces the file. False
// when the file could not be read or written, or when a change would nest a
// key too deeply (see kMaxRegDepth); the stored file is then as it was.
bool CommitRegistry(const std::vector<RegChange>& changes);

// Receives a text for the program log when settings could not be saved. The
// settings layer sits below the log, so the program installs the log's
// consumer; none installed, the text is dropped.
class TRegistryErrorSink {
  public:
    virtual ~TRegistryErrorSink() = default;
    virtual void RegistryError(const std::string& /*text*/) {}
};
inline Seam<TRegistryErrorSink> RegistryErrorSink{"RegistryErrorSink"};

} // namespace qm
