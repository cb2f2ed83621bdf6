// The owner of one file descriptor: it is closed when the owner goes, unless
// released first. Code that must know whether the close succeeded (a write's
// last error can surface only there) calls close().
#pragma once

#include <unistd.h>

#include <utility>

namespace qm::os {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now: true when there was a descriptor and its close succeeded.
    [[nodiscard]] bool close()
    {
        const int fd = release();
        return fd >= 0 && ::close(fd) == 0;
    }

  private:
    int fd_ = -1;
};

} // namespace qm::os
