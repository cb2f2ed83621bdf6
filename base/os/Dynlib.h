// A shared library loaded by its full path and freed with its owner. Symbols
// are looked up in the library itself only: a name that one of its
// dependencies happens to export does not count as the library's own.
#pragma once

#include <string>

namespace qm::os {

// Empty when the library at `path` may be loaded into this program: an
// absolute path to a regular file that, like its folder, belongs to this
// user (or to root) and that neither group nor others may write. Else why
// not: whoever could change the file or put another in its place would run
// code as this user.
std::string LibraryLoadRefusal(const std::string& path);

class Dynlib {
  public:
    Dynlib() = default;
    ~Dynlib();
    Dynlib(Dynlib&& other) noexcept;
    Dynlib& operator=(Dynlib&& other) noexcept;
    Dynlib(const Dynlib&) = delete;
    Dynlib& operator=(const Dynlib&) = delete;

    // Frees the library held, then loads the one at `path` with every
    // symbol bound at once; false (nothing held) with Error() set when the
    // file is missing or is no loadable library.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // The address of the library's own export `name`, or null.
    void* Symbol(const char* name) const;
    const std::string& Error() const { return error_; }

  private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace qm::os
