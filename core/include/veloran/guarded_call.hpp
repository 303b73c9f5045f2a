// The catch-all at every boundary where GTK, GLib or WebKit calls into the core: nothing
// thrown may unwind through their C frames, which would end the process and lose the
// user's unsaved work. The caller turns a failure into its own error answer.
#pragma once

#include <functional>
#include <string_view>

namespace veloran {

// Runs `body`; if it throws anything, writes "Veloran: <boundary> failed: <cause>" on standard
// error and returns false. Never throws.
bool run_guarded(std::string_view boundary, const std::function<void()>& body) noexcept;

}  // namespace veloran
