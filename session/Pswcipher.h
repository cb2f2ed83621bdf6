// Passwords and tokens that the terminal keeps. In memory they stay in the
// program cipher's form (the stored form is compared by the screen lock, so
// it must not change from one encryption to the next). Values kept at rest
// (settings, profile files) are sealed with the installation's secret store
// instead; DecryptPassword reads both forms, so old stored values still open.
#pragma once

#include <string>

namespace qm {
class SecretStore;
}

// Base64 program-cipher text of `plain`, cut to `size` - 1 characters.
// Length written; an empty input gives an empty output and 0. On a cipher
// failure the output is empty, the error is logged and shown, and -1 returned.
int EncryptPassword(const char* plain, char* output, int size);

// The plain text of a program-cipher or sealed text, cut to `size` - 1
// characters; the full plain length is returned (a longer one is logged).
// An empty input gives an empty output and 0. On failure the output is
// empty, the error is logged and shown, and -1 returned.
int DecryptPassword(char* output, int size, const char* cipher);

// The sealed form for values kept at rest; -1 (empty output) when no secret
// store is open or the output is too small.
int SealPassword(const char* plain, char* output, int size);

// The login's single-sign-on token (kept in the program cipher's form in the
// login session) in clear text; empty when none is stored. Callers wipe the
// result when done.
std::string DecryptPSW();

namespace qm {

// The installation's secret store, opened by the program at start.
void SetPasswordSecretStore(const SecretStore* store);

} // namespace qm
