// The script injected at document start into every page of the internal origin. It defines
// window.__veloran, the one global through which pages reach commands, window operations
// and the event bus; the interface's typed facade and the manual pages both use it.
#pragma once

#include <string>

namespace veloran {

// The script for one window, holding that window's bridge token out of reach of any frame.
std::string shell_bridge_script_with_token(const std::string& token);

}  // namespace veloran
