// The get_physical_memory command: the machine's physical memory in bytes, from which the
// interface sizes its caches. It reports nothing about free or used memory, which change.
#pragma once

#include "veloran/dispatcher.hpp"

namespace veloran {

void register_machine_commands(Dispatcher& dispatcher);

}  // namespace veloran
