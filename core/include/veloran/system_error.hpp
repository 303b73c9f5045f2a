// The text of an operating-system error as commands report it:
// the system's description, a space, then "(os error N)".
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace veloran {

inline std::string system_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) +
         ")";
}

inline std::string last_system_error_text() { return system_error_text(errno); }

}  // namespace veloran
