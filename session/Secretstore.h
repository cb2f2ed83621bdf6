// Secrets that must be kept at rest (stored passwords, tokens, the pinning
// token, the remembered device registration) are sealed with a random key of
// this installation, kept in a file that only the user can read, and a fresh
// random nonce per value (AES-256-GCM), so that neither a copy of the settings
// nor the program itself is enough to read them.
#pragma once

#include <string>
#include <string_view>

namespace qm {

class SecretStore {
  public:
    SecretStore() = default;
    ~SecretStore();
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;

    // Loads the installation key from `key_path`, creating it (mode 0600, its
    // folder 0700) when missing. A key file that others may read, or of the
    // wrong size, is refused. False with `error` set on failure.
    bool Open(const std::string& key_path, std::string* error);
    bool IsOpen() const { return open_; }

    // "QS1:" and the base64 of nonce, cipher text and tag; empty on failure.
    std::string Seal(std::string_view plain) const;
    // False for a text this store did not seal or that was changed.
    bool Unseal(std::string_view sealed, std::string* plain) const;

    // Whether a stored text is in the sealed form (older values are not).
    static bool IsSealed(std::string_view text);

  private:
    unsigned char key_[32] = {};
    bool open_ = false;
};

// The key file beside the settings file.
std::string DefaultSecretKeyPath();

} // namespace qm
