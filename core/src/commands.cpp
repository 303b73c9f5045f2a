// The table of registered commands. Each subsystem contributes one register function; a
// command appears here only once its real handler exists.
#include "veloran/commands.hpp"

namespace veloran {

void register_all_commands(Dispatcher& /*dispatcher*/, const CommandServices& /*services*/) {}

}  // namespace veloran
