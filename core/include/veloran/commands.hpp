// Registers every command that has a real handler. Each subsystem adds its own register
// function here; the host and veloran-cmd both call register_all_commands.
#pragma once

#include "veloran/dispatcher.hpp"
#include "veloran/file_dialogs.hpp"

namespace veloran {

struct CommandServices {
  FileDialogs* dialogs = nullptr;  // null where no dialog can be shown
};

void register_all_commands(Dispatcher& dispatcher, const CommandServices& services);

}  // namespace veloran
