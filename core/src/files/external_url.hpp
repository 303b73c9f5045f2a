// Opening a web address in the desktop's browser. Only plain web addresses pass, and the
// opener gets the address as its single argument: no shell ever sees it.
#pragma once

#include <string>
#include <variant>

#include "veloran/result.hpp"

namespace veloran {

using Done = std::monostate;

// Hands `url` to "xdg-open" and waits for it to end.
Result<Done> open_external_url(const std::string& url);

// The same with another opener program, looked up on PATH; the tests substitute a script.
Result<Done> open_url_with(const std::string& opener, const std::string& url);

}  // namespace veloran
