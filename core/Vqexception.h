// The program's exception base class. Poll steps catch it; every exception
// the program throws on purpose derives from it.
#pragma once

#include <exception>
#include <string>
#include <utility>

class VQException : public std::exception {
  public:
    explicit VQException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// The message of the exception being handled; "" for one without a message.
// Only inside a catch block.
inline std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& exception) {
        return exception.what() ? exception.what() : "";
    } catch (...) {
        return "";
    }
}
