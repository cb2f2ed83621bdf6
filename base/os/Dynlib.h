// A shared library loaded by its full path and freed with its owner. Symbols
// are looked up in the library itself only: a name that one of its
// dependencies happens to export does not count as the library's own.
#pragma once

#include <string>

namespace qm::os {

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
