// The machine command handler: sysconf counts the physical pages, which the kernel knows at
// once, so the answer needs no file read.
#include "machine/machine_commands.hpp"

#include <unistd.h>

#include <cstdint>

namespace veloran {

void register_machine_commands(Dispatcher& dispatcher) {
  dispatcher.add_blocking("get_physical_memory", [](CommandArgs& /*args*/) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) {
      return CommandResult::error("The machine's physical memory is unknown.");
    }
    Json answer;
    answer["bytes"] = static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(page_size);
    return CommandResult::json(std::move(answer));
  });
}

}  // namespace veloran
