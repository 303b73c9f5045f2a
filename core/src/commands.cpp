// The table of registered commands. Each subsystem contributes one register function; a
// command appears here only once its real handler exists.
#include "veloran/commands.hpp"

#include "files/file_commands.hpp"
#include "files/stream_save_commands.hpp"
#include "lookup/lookup_commands.hpp"
#include "machine/machine_commands.hpp"
#include "update/update_command.hpp"
#include "wav/wav_commands.hpp"

namespace veloran {

void register_all_commands(Dispatcher& dispatcher, const CommandServices& services) {
  register_file_commands(dispatcher, services.dialogs);
  register_stream_save_commands(dispatcher, services.dialogs);
  register_lookup_commands(dispatcher);
  register_machine_commands(dispatcher);
  register_update_command(dispatcher);
  register_wav_commands(dispatcher);
}

}  // namespace veloran
