#pragma once
// The program's own exception for internal and user-facing failures, apart from the standard
// library's: handlers that show messages tell the two apart by type.
#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

} // namespace platform
