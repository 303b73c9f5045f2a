// The script injected at document start into every page of the internal origin. It defines
// window.__veloran, the one global through which pages reach commands, window operations
// and the event bus; the interface's typed facade and the manual pages both use it.
#pragma once

namespace veloran {

extern const char* const shell_bridge_script;

}  // namespace veloran
