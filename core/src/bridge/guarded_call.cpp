// The catch-all for callbacks from C libraries. Logging goes straight to standard error with
// fprintf, which cannot throw, so the guard itself never fails.
#include "veloran/guarded_call.hpp"

#include <cstdio>
#include <exception>

namespace veloran {
namespace {

void log_failure(std::string_view boundary, const char* cause) noexcept {
  std::fprintf(stderr, "Veloran: %.*s failed: %s\n", static_cast<int>(boundary.size()),
               boundary.data(), cause);
}

}  // namespace

bool run_guarded(std::string_view boundary, const std::function<void()>& body) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    log_failure(boundary, error.what());
  } catch (...) {
    log_failure(boundary, "an exception of unknown type");
  }
  return false;
}

}  // namespace veloran
